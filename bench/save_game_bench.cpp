// A 1 MiB save through the save-game library (the write pass with its chunk compressed, checked and
// enciphered, the synced, linked commit, and the read pass that deciphers, inflates and checks it
// back), against zlib alone over the same bytes: compress2 at the default level, uncompress and
// crc32.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "OnlineBenchClient.h"
#include "Online/SaveGame/SaveGameManager.h"
#include "platform/PlatformLayer.h"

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
