// Reading a 32 MiB entry of an indexed audio archive through the engine: a C-file stream cursor
// opened through the engine's file system (a segment file over the mapped archive) read in 64 KiB
// requests, against the same bytes read with plain read(2) from the entry's offset.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pell_filesystem.h"
#include "pell_stream_cfile.h"
#include "testkit/PellArchiveWriters.h"

namespace {

constexpr std::size_t kEntry = 32u << 20;
// A whole entry takes 512 requests of this size.
constexpr std::size_t kRequest = 64u << 10;

struct BenchArchive {
  BenchArchive() {
    std::string content(kEntry, '\0');
    // A fixed seed makes the content the same in every run. The top byte of x is used because the
    // low bits of such a generator repeat after short periods.
    std::uint32_t x = 2024;
    for (std::size_t i = 0; i < kEntry; ++i) {
      x = x * 1103515245u + 12345u;
      content[i] = static_cast<char>(x >> 24);
    }
    testkit::IndexedArchiveWriter writer;
    const std::string archive = writer.File("music/small.raw", "tiny").File("music/big.raw", content).Build();
    // Taken from the writer's own layout, this is where BM_PlainRead seeks to reach the entry's
    // first byte.
    offset = writer.LastLayout().data.at("music/big.raw");
    std::string pattern = (std::filesystem::temp_directory_path() / "brevane-pellbench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string.
    folder = mkdtemp(pattern.data());
    path = folder + "/music.pack";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before AddArchive is given its path.
    std::ofstream(path, std::ios::binary).write(archive.data(), static_cast<std::streamsize>(archive.size()));
    pell::GetFileSystem()->AddArchive(path.c_str(), true, true, true);
    // Allocated once and shared by both benchmarks, so neither times a buffer allocation.
    buffer.resize(kRequest);
  }
  ~BenchArchive() { std::filesystem::remove_all(folder); }
  std::string folder;
  std::string path;
  std::uint32_t offset = 0;
  std::vector<char> buffer;
};

// Built on first use, before either timed loop, and its folder is removed at exit.
BenchArchive& Archive() {
  static BenchArchive archive;
  return archive;
}

void BM_CFileStreamCursor(benchmark::State& state) {
  BenchArchive& a = Archive();
  for (auto _ : state) {
    // The entry is opened afresh in each pass, by its name without the music folder, so opening is
    // timed here just as open and lseek are in BM_PlainRead.
    auto stream = pell::StreamCFileFactory("big.raw");
    pell::StreamCursorInterface* cursor = stream->CreateNewCursor();
    if (!cursor) {
      state.SkipWithError("the entry did not open");
      break;
    }
    std::size_t total = 0;
    // Zero or a negative result ends the loop; a failure midway therefore appears as a total below
    // kEntry.
    for (std::int32_t n; (n = cursor->Read(a.buffer.data(), static_cast<std::int32_t>(kRequest))) > 0;) {
      total += static_cast<std::size_t>(n);
    }
    benchmark::DoNotOptimize(a.buffer.data());
    // The cursor goes back to the stream that created it while that stream is still held.
    stream->DestroyCursor(cursor);
    if (total != kEntry) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntry));
}
BENCHMARK(BM_CFileStreamCursor)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
  BenchArchive& a = Archive();
  for (auto _ : state) {
    const int fd = ::open(a.path.c_str(), O_RDONLY);
    ::lseek(fd, a.offset, SEEK_SET);
    std::size_t total = 0;
    while (total < kEntry) {
      // The cap stops the last read at the entry's end, since the archive file may continue past
      // it. read may also return less than asked, hence the running total.
      const ssize_t n = ::read(fd, a.buffer.data(), std::min(kRequest, kEntry - total));
      // End of file and errors both leave the loop, which would otherwise never reach kEntry.
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
    benchmark::DoNotOptimize(a.buffer.data());
    ::close(fd);
    if (total != kEntry) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntry));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
