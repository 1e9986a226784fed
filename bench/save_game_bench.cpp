// A 1 MiB save through the save-game library (the write pass with its chunk compressed, checked and
// enciphered, the synced, linked commit, and the read pass that deciphers, inflates and checks it
// back), against the same steps done by hand, and against zlib alone.
//   SaveGameLibraryWriteAndRead   BeginSave, WriteSaveChunk, EndSave (fsync, link, rename),
//                                 OpenSaveForReading, ReadSaveChunk, CloseSave
//   PlainCipherFileRoundTrip      the anchor doing the same work: compress2 at the default level
//                                 and crc32, XXTEA over the packed bytes with the same codec, the
//                                 file written with stdio, flushed and fsynced, the old file kept
//                                 as a hard link and the new one renamed over it; then the file
//                                 read back, deciphered, inflated with uncompress and its crc32
//                                 checked
//   ZlibCompressUncompressCrc     the floor of the codec alone: compress2, uncompress and crc32
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "OnlineBenchClient.h"
#include "Online/SaveGame/SaveGameManager.h"
#include "platform/PlatformLayer.h"
#include "vtwebtools/Codec.h"

namespace {

constexpr std::size_t kSaveSize = 1 << 20;

// Profile-like bytes: records of short names and numbers, so they compress as a save does.
std::vector<std::uint8_t> SaveBytes() {
  std::mt19937 random(102);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kSaveSize);
  static const char* const kNames[] = {"rings", "stars", "buddy", "booster", "mission", "score", "date", "level"};
  while (bytes.size() < kSaveSize) {
    const std::string field = std::string(kNames[random() % 8]) + "_" + std::to_string(random() % 64) + "=" +
                              std::to_string(random() % 100000) + ";";
    bytes.insert(bytes.end(), field.begin(), field.end());
  }
  bytes.resize(kSaveSize);
  return bytes;
}

void SaveGameLibraryWriteAndRead(benchmark::State& state) {
  bench::OnlineBenchClient client("save_game_bench", {}, -1);
  if (!client.Start()) {
    state.SkipWithError("the online client did not start");
    return;
  }
  std::shared_ptr<PlatformLayer> platform = PlatformLayer::Create();
  std::shared_ptr<SaveGameManager> saves = SaveGameManager::Create(Nyra::GetInstance(), platform);
  if (!platform || !saves) {
    state.SkipWithError("no platform layer or save-game library");
    return;
  }
  const std::vector<std::uint8_t> bytes = SaveBytes();
  for (auto _ : state) {
    std::vector<std::uint8_t> back;
    const bool ok = saves->BeginSave("savefile.dat") == 0 &&
                    saves->WriteSaveChunk(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == 0 &&
                    saves->EndSave("bench", false, {}, nullptr) == 0 &&
                    saves->OpenSaveForReading("savefile.dat") == 0 && saves->ReadSaveChunk(back) == 0 &&
                    saves->CloseSave() == 0 && back.size() == bytes.size();
    if (!ok) {
      state.SkipWithError("the save did not round trip");
      break;
    }
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSaveSize));
}
BENCHMARK(SaveGameLibraryWriteAndRead)->Unit(benchmark::kMillisecond);

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brevane-save-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~Folder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  std::string path;
};

bool WriteSynced(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  return std::fclose(file) == 0 && ok;
}

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& out, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  out.resize(size);
  const bool ok = std::fread(out.data(), 1, size, file) == size;
  std::fclose(file);
  return ok;
}

void PlainCipherFileRoundTrip(benchmark::State& state) {
  Folder folder;
  if (folder.path.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string target = folder.path + "/savefile.dat";
  const std::string temporary = folder.path + "/savefile.tmp";
  const std::string backup = folder.path + "/savefile.bak";
  const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::vector<std::uint8_t> bytes = SaveBytes();
  if (!WriteSynced(target, bytes.data(), 0)) {
    state.SkipWithError("the target cannot be made");
    return;
  }
  for (auto _ : state) {
    const uLong bound = compressBound(kSaveSize);
    std::vector<std::uint8_t> packed((bound + 4 + 3) & ~uLong(3));
    uLongf packedSize = bound;
    bool ok = compress2(packed.data(), &packedSize, bytes.data(), kSaveSize, Z_DEFAULT_COMPRESSION) == Z_OK;
    const uLong crc = crc32(0L, bytes.data(), kSaveSize);
    for (int i = 0; i < 4; ++i) packed[packedSize + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    const std::size_t withCrc = packedSize + 4;
    const std::size_t enciphered = (withCrc + 3) & ~std::size_t(3);
    ok = ok && vtwebtools::Codec::EncryptXXTEA(packed.data(), withCrc, packed.data(), packed.size(), key);
    ok = ok && WriteSynced(temporary, packed.data(), enciphered);
    std::filesystem::remove(backup);
    ok = ok && ::link(target.c_str(), backup.c_str()) == 0 && std::rename(temporary.c_str(), target.c_str()) == 0;

    std::vector<std::uint8_t> read;
    std::vector<std::uint8_t> back(kSaveSize);
    uLongf backSize = kSaveSize;
    ok = ok && ReadWhole(target, read, enciphered) &&
         vtwebtools::Codec::DecryptXXTEA(read.data(), read.size(), read.data(), read.size(), key) &&
         uncompress(back.data(), &backSize, read.data(), packedSize) == Z_OK && backSize == kSaveSize;
    uLong stored = 0;
    for (int i = 0; ok && i < 4; ++i) stored |= static_cast<uLong>(read[packedSize + i]) << (8 * i);
    if (!ok || crc32(0L, back.data(), kSaveSize) != stored) {
      state.SkipWithError("the save did not round trip");
      break;
    }
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSaveSize));
}
BENCHMARK(PlainCipherFileRoundTrip)->Unit(benchmark::kMillisecond);

void ZlibCompressUncompressCrc(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = SaveBytes();
  std::vector<std::uint8_t> packed(compressBound(kSaveSize));
  std::vector<std::uint8_t> back(kSaveSize);
  for (auto _ : state) {
    uLongf packedSize = static_cast<uLongf>(packed.size());
    uLongf backSize = static_cast<uLongf>(back.size());
    const bool ok = compress2(packed.data(), &packedSize, bytes.data(), kSaveSize, Z_DEFAULT_COMPRESSION) == Z_OK &&
                    uncompress(back.data(), &backSize, packed.data(), packedSize) == Z_OK && backSize == kSaveSize;
    const uLong crc = crc32(crc32(0L, bytes.data(), kSaveSize), back.data(), kSaveSize);
    if (!ok) {
      state.SkipWithError("zlib did not round trip");
      break;
    }
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSaveSize));
}
BENCHMARK(ZlibCompressUncompressCrc)->Unit(benchmark::kMillisecond);

}  // namespace
