// Opening data files by name through the game's 21 mounts inside "data01.kiv" (the registry walks
// the mounts in order, each a folder of the archive's entry tree), against a hashed index of the
// same archive. 1 000 files: 50 in each of the 19 folders, 50 at the root (".json" and ".dat");
// each open reads the file's first 64 bytes.
//   OpenThroughTheMounts  StreamManager::CreateStream by name, Open, Read
//   OpenWithHashedIndex   the anchor: an unordered_map from the names to the entries' data offsets,
//                         read once from the archive's central directory, and a pread at the
//                         entry's offset on the archive kept open
//   OpenWithFopen         fopen, fread and fclose of the same files unpacked (a figure)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Game.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "stream/Stream.h"
#include "stream/StreamManager.h"
#include "testkit/ZipBuilder.h"

namespace {

struct DataFixture {
  std::filesystem::path root;
  std::vector<std::string> names;  // as the game asks for them
  std::vector<std::string> paths;  // the same files in the unpacked folders

  DataFixture() {
    root = std::filesystem::temp_directory_path() / ("brevane_mounts_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "packed" / "documents");
    testkit::ZipBuilder zip;
    const std::string body(512, 'd');
    for (const Game::DataMount& m : Game::DataMounts()) {
      const std::string folder = m.folder;
      if (folder == ".") continue;
      zip.Directory(folder);
      std::filesystem::create_directories(root / "plain" / folder);
      for (int i = 0; i < 50; ++i)
        Add(zip, folder + "/", folder + "_" + std::to_string(i) + "." + Extension(m.pattern), body);
    }
    for (int i = 0; i < 50; ++i) Add(zip, "", "root_" + std::to_string(i) + (i % 2 ? ".json" : ".dat"), body);
    std::ofstream(root / "packed" / Game::kDataArchive, std::ios::binary) << zip.Build();
  }
  ~DataFixture() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  static std::string Extension(const char* pattern) { return std::string(pattern) == "*" ? "bin" : pattern; }
  void Add(testkit::ZipBuilder& zip, const std::string& folder, const std::string& name, const std::string& body) {
    zip.File(folder + name, body);
    std::ofstream(root / "plain" / (folder + name), std::ios::binary) << body;
    names.push_back(name);
    paths.push_back((root / "plain" / (folder + name)).string());
  }
};

DataFixture& Fixture() {
  static DataFixture fixture;
  return fixture;
}

void OpenThroughTheMounts(benchmark::State& state) {
  DataFixture& f = Fixture();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(f.root / "packed");
  kiv::PlatformConfig::Instance().documents = (f.root / "packed" / "documents").string();
  ios::ResetPlatformQueryCache();
  kiv::StreamManager::Destroy();
  std::vector<kiv::String> names;
  for (const std::string& n : f.names) names.emplace_back(n.c_str());
  {
    Game game;
    if (game.PackedArchives().size() != 1 || kiv::StreamManager::Instance().MountCount() != 21)
      state.SkipWithError("the archive did not mount");
    char buffer[64];
    for (auto _ : state) {
      for (const kiv::String& name : names) {
        std::unique_ptr<kiv::IStream> s = kiv::StreamManager::Instance().CreateStream(name);
        if (!s || !s->Open()) {
          state.SkipWithError("a file was not found");
          break;
        }
        benchmark::DoNotOptimize(s->Read(buffer, sizeof buffer));
      }
    }
  }
  kiv::StreamManager::Destroy();
  std::filesystem::current_path(previous);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(OpenThroughTheMounts)->Unit(benchmark::kMicrosecond);

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// The archive's stored entries by their file name (without folder): where the bytes start.
std::unordered_map<std::string, std::uint64_t> IndexArchive(const std::string& zip) {
  std::unordered_map<std::string, std::uint64_t> index;
  const std::size_t end = zip.size() - 22;  // the archive has no comment
  std::size_t at = Le(zip, end + 16, 4);
  const std::uint32_t entries = Le(zip, end + 10, 2);
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::uint32_t nameLength = Le(zip, at + 28, 2);
    const std::size_t next = at + 46 + nameLength + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
    std::string name = zip.substr(at + 46, nameLength);
    const std::uint32_t local = Le(zip, at + 42, 4);
    at = next;
    if (name.empty() || name.back() == '/') continue;
    name = name.substr(name.rfind('/') + 1);
    index.emplace(std::move(name), local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2));
  }
  return index;
}

void OpenWithHashedIndex(benchmark::State& state) {
  DataFixture& f = Fixture();
  const std::filesystem::path archive = f.root / "packed" / Game::kDataArchive;
  std::string zip;
  {
    std::ifstream in(archive, std::ios::binary);
    zip.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::unordered_map<std::string, std::uint64_t> index = IndexArchive(zip);
  const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || index.size() != f.names.size()) {
    state.SkipWithError("the archive did not index");
    if (fd >= 0) ::close(fd);
    return;
  }
  char buffer[64];
  for (auto _ : state) {
    for (const std::string& name : f.names) {
      const auto entry = index.find(name);
      if (entry == index.end()) {
        state.SkipWithError("a file was not found");
        break;
      }
      benchmark::DoNotOptimize(::pread(fd, buffer, sizeof buffer, static_cast<off_t>(entry->second)));
    }
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.names.size()));
}
BENCHMARK(OpenWithHashedIndex)->Unit(benchmark::kMicrosecond);

void OpenWithFopen(benchmark::State& state) {
  DataFixture& f = Fixture();
  char buffer[64];
  for (auto _ : state) {
    for (const std::string& path : f.paths) {
      std::FILE* file = std::fopen(path.c_str(), "rb");
      if (!file) {
        state.SkipWithError("a file was not found");
        break;
      }
      benchmark::DoNotOptimize(std::fread(buffer, 1, sizeof buffer, file));
      std::fclose(file);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.paths.size()));
}
BENCHMARK(OpenWithFopen)->Unit(benchmark::kMicrosecond);

}  // namespace
