// Reading a 64 MiB file through the stream registry's streams against plain read(2) into the same
// buffer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stream/FileStream.h"
#include "stream/StreamManager.h"

namespace {

// 67,108,864 bytes, which fits the 32-bit counts that the streams' Read returns, so comparing
// those with kSize loses nothing.
constexpr std::size_t kSize = 64u << 20;

// Writes the file and mounts its folder on construction, and removes the folder on destruction.
// The path serves the benchmarks that open the file directly, the mount the one that asks for it
// by name.
struct BenchFile {
  BenchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brevane-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    folder = mkdtemp(pattern.data());
    path = folder + "/big.bin";
    std::vector<char> bytes(kSize);
    // 131 is odd, so each run of 256 bytes holds every byte value once. The shifted term moves the
    // pattern on by one every 4096 bytes: byte 0 is 0 and byte 4096 is 1, so neighbouring pages
    // differ.
    for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 12));
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(kSize));
    // Closing flushes the last buffered bytes, so a full disk can still show here; the stream is
    // tested only afterwards.
    out.close();
    written = static_cast<bool>(out);
    kiv::StreamManager::Instance().Mount(folder.c_str(), "bin");
  }
  ~BenchFile() { std::filesystem::remove_all(folder); }
  std::string folder;
  std::string path;
  bool written = false;  // false when the folder's disk could not take the whole file
};

// Built on the first call, which FileReady makes ahead of the timed loops, and then shared by the
// three benchmarks.
BenchFile& File() {
  static BenchFile file;
  return file;
}

// Names the cause instead of timing reads of a truncated file.
bool FileReady(benchmark::State& state) {
  if (File().written) return true;
  state.SkipWithError(("could not write the 64 MiB file in " + File().folder).c_str());
  return false;
}

std::vector<char>& Buffer() {
  static std::vector<char> buffer(kSize);
  return buffer;
}

void BM_ReadSyscall(benchmark::State& state) {
  if (!FileReady(state)) return;
  const std::string& path = File().path;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t done = 0;
    // read may return fewer bytes than asked, so the loop continues from where it stopped. End of
    // file (0) or an error (-1, also after a failed open) leaves done short, which is reported
    // below.
    while (done < kSize) {
      const ssize_t n = ::read(fd, Buffer().data() + done, kSize - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(Buffer().data());
    if (done != kSize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ReadSyscall)->Unit(benchmark::kMillisecond);

// The registry's stream for a mounted folder (a mapped view of the file).
void BM_ReadRegistryStream(benchmark::State& state) {
  if (!FileReady(state)) return;
  for (auto _ : state) {
    // Creating, opening and closing the stream are timed along with the read, as open and close
    // are in the plain loop.
    auto s = kiv::StreamManager::Instance().CreateStream("big.bin");
    s->Open();
    const std::uint32_t got = s->Read(Buffer().data(), s->GetSize());
    s->Close();
    benchmark::DoNotOptimize(Buffer().data());
    if (got != kSize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ReadRegistryStream)->Unit(benchmark::kMillisecond);

// The descriptor-backed file stream.
void BM_ReadFileStream(benchmark::State& state) {
  if (!FileReady(state)) return;
  const kiv::String path(File().path.c_str());
  for (auto _ : state) {
    kiv::FileStream s(path);
    s.Open();
    const std::uint32_t got = s.Read(Buffer().data(), s.GetSize());
    s.Close();
    benchmark::DoNotOptimize(Buffer().data());
    if (got != kSize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ReadFileStream)->Unit(benchmark::kMillisecond);

}  // namespace
