// Inflating a 32 MiB deflated zip entry: through the zip file system (the inflate-on-demand stream
// and the default inflate-at-open path) against zlib's one-call uncompress of the same deflate
// bytes (wrapped in a zlib header and trailer). Reading the directory of an archive of 20000 files
// in 400 folders: folders listed as entries against folders only implied by the file names.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stream/ZipFileSystem.h"
#include "testkit/ZipBuilder.h"

namespace {

constexpr std::size_t kSize = 32u << 20;

struct BenchArchive {
  BenchArchive() {
    // Text-like content: words from a small vocabulary, so it deflates about as well as game data.
    static const char* words[] = {"level ",  "ring ", "enemy ", "spline ",  "<node id=\"", "\"/>\n",
                                  "camera ", "0.25 ", "1024 ",  "texture ", "jump ",       "boost "};
    content.reserve(kSize);
    std::uint32_t x = 12345;
    while (content.size() < kSize) {
      x = x * 1103515245u + 12345u;
      content += words[(x >> 16) % 12];
      if ((x & 0xFF) < 8) content += std::to_string(x % 100000);
    }
    content.resize(kSize);
    const std::string raw = testkit::ZipBuilder::Deflate(content);
    zlibForm = std::string("\x78\x9C", 2) + raw;
    const uLong adler = adler32(1, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    for (int shift = 24; shift >= 0; shift -= 8) zlibForm.push_back(static_cast<char>((adler >> shift) & 0xFF));
    std::string pattern = (std::filesystem::temp_directory_path() / "brevane-zipbench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    path = folder + "/bench.zip";
    const std::string zip = testkit::ZipBuilder().File("big.bin", content, testkit::ZipBuilder::kDeflated).Build();
    std::ofstream(path, std::ios::binary).write(zip.data(), static_cast<std::streamsize>(zip.size()));
    out.resize(kSize);
  }
  ~BenchArchive() { std::filesystem::remove_all(folder); }
  std::string content;
  std::string zlibForm;
  std::string folder;
  std::string path;
  std::vector<char> out;
};

BenchArchive& Archive() {
  static BenchArchive archive;
  return archive;
}

void BM_ZlibUncompress(benchmark::State& state) {
  BenchArchive& a = Archive();
  for (auto _ : state) {
    uLongf length = kSize;
    const int result = uncompress(reinterpret_cast<Bytef*>(a.out.data()), &length,
                                  reinterpret_cast<const Bytef*>(a.zlibForm.data()), a.zlibForm.size());
    if (result != Z_OK || length != kSize)
      state.SkipWithError(("uncompress failed: " + std::to_string(result) + " " + std::to_string(length)).c_str());
    benchmark::DoNotOptimize(a.out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

void ReadEntry(benchmark::State& state, bool onDemand) {
  BenchArchive& a = Archive();
  kiv::ZipFileSystem zip(a.path.c_str());
  zip.SetInflateOnDemand(onDemand);
  const std::int32_t entry = zip.FindPath(0, "big.bin").index;
  for (auto _ : state) {
    auto s = zip.OpenEntry(entry);
    s->Open();
    const std::uint32_t got = s->Read(a.out.data(), s->GetSize());
    s->Close();
    if (got != kSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(a.out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

// The inflate-on-demand stream, read in one call into the same buffer.
void BM_ZipStreamRead(benchmark::State& state) { ReadEntry(state, true); }
BENCHMARK(BM_ZipStreamRead)->Unit(benchmark::kMillisecond);

// The default path: the entry is inflated at open into an aligned block, then copied out.
void BM_ZipEntryInflatedAtOpen(benchmark::State& state) { ReadEntry(state, false); }
BENCHMARK(BM_ZipEntryInflatedAtOpen)->Unit(benchmark::kMillisecond);

// 20000 one-byte files in 20 x 20 folders two levels deep, with or without the folders' own entries.
struct DirectoryArchives {
  DirectoryArchives() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brevane-zipdirs-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    for (bool listed : {true, false}) {
      testkit::ZipBuilder zip;
      for (int a = 0; a < 20; ++a) {
        const std::string top = "levels" + std::to_string(a);
        if (listed) zip.Directory(top);
        for (int b = 0; b < 20; ++b) {
          const std::string sub = top + "/part" + std::to_string(b);
          if (listed) zip.Directory(sub);
          for (int f = 0; f < 50; ++f) zip.File(sub + "/file" + std::to_string(f) + ".xml", "x");
        }
      }
      const std::string bytes = zip.Build();
      const std::string path = folder + (listed ? "/listed.zip" : "/implied.zip");
      std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      (listed ? listedPath : impliedPath) = path;
    }
  }
  ~DirectoryArchives() { std::filesystem::remove_all(folder); }
  std::string folder, listedPath, impliedPath;
};

DirectoryArchives& Directories() {
  static DirectoryArchives archives;
  return archives;
}

void LoadDirectory(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    kiv::ZipFileSystem zip(path.c_str());
    if (zip.EntryCount() != 1 + 20 + 400 + 20000) state.SkipWithError("the archive did not read whole");
    benchmark::DoNotOptimize(zip.EntryCount());
  }
}

void BM_ZipDirectoryListedFolders(benchmark::State& state) { LoadDirectory(state, Directories().listedPath); }
BENCHMARK(BM_ZipDirectoryListedFolders)->Unit(benchmark::kMillisecond);

void BM_ZipDirectoryImpliedFolders(benchmark::State& state) { LoadDirectory(state, Directories().impliedPath); }
BENCHMARK(BM_ZipDirectoryImpliedFolders)->Unit(benchmark::kMillisecond);

}  // namespace
