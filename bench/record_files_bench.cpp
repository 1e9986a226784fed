// Saving and loading a record database of 10 000 records (ints, floats, strings and small binary
// values, a tenth of them in nested trees) through its file storage, binary, enciphered and
// written as four redundant copies, atomically; against writing and reading a file of the same
// size with plain write(2) and read(2), with and without the fsync the atomic save makes.
// The fair anchor, BM_PlainAtomicCipherWriteRead, does the same steps by hand: one copy's bytes
// enciphered with the same XTEA, the file's bytes written to a temporary file, fsync, rename,
// fsync of the folder, then read back and the copy deciphered.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mirel/RecordDB.h"
#include "mirel/RecordStorage.h"
#include "stream/Xtea.h"

namespace {

constexpr int kRecords = 10000;

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brevane-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

void Configure(RecordDB& db, const Folder& folder) {
  db.directory = (folder.path + "/").c_str();
  db.name = "profile";
  db.redundancyCount = 4;
  db.cipherMode = RecordDB::kCipherXtea;
  db.cipherKey = "a benchmark key of forty-one characters !";
}

void Fill(RecordDB& db) {
  for (int i = 0; i < kRecords; ++i) {
    const std::string name =
        (i % 10 == 0 ? "nested" + std::to_string(i % 100) + "/" : std::string()) + "r" + std::to_string(i);
    switch (i % 4) {
      case 0:
        db.Set(kiv::String(name.c_str()), RecordDB::Record::Int32(i));
        break;
      case 1:
        db.Set(kiv::String(name.c_str()), RecordDB::Record::Float(i * 0.5f));
        break;
      case 2:
        db.Set(kiv::String(name.c_str()), RecordDB::Record::String("value " + std::to_string(i)));
        break;
      default:
        db.Set(kiv::String(name.c_str()), RecordDB::Record::Binary(name.data(), name.size()));
        break;
    }
  }
}

std::uint64_t FileSize(const Folder& folder) { return std::filesystem::file_size(folder.path + "/profile"); }

void BM_RecordDatabaseSaveLoad(benchmark::State& state) {
  Folder folder;
  RecordDB db;
  Configure(db, folder);
  Fill(db);
  for (auto _ : state) {
    db.GetStorage().Save(db);
    RecordDB back;
    Configure(back, folder);
    if (!back.GetStorage().Load(back)) state.SkipWithError("the saved tree does not load");
    benchmark::DoNotOptimize(back.GetRecords().size());
  }
  state.counters["file_bytes"] = static_cast<double>(FileSize(folder));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(folder) * 2));
}
BENCHMARK(BM_RecordDatabaseSaveLoad)->Unit(benchmark::kMillisecond);

// The same number of bytes as the saved file, written to a file and read back.
void PlainWriteRead(benchmark::State& state, bool sync) {
  Folder folder;
  std::uint64_t bytes = 0;
  {
    RecordDB db;
    Configure(db, folder);
    Fill(db);
    db.GetStorage().Save(db);
    bytes = FileSize(folder);
  }
  std::vector<char> data(bytes, 'x'), in(bytes);
  const std::string path = folder.path + "/plain";
  for (auto _ : state) {
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || ::write(out, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
      state.SkipWithError("write failed");
    }
    if (sync) ::fsync(out);
    ::close(out);
    const int back = ::open(path.c_str(), O_RDONLY);
    if (back < 0 || ::read(back, in.data(), in.size()) != static_cast<ssize_t>(in.size())) {
      state.SkipWithError("read failed");
    }
    ::close(back);
    benchmark::DoNotOptimize(in.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes * 2));
}

void BM_PlainAtomicCipherWriteRead(benchmark::State& state) {
  Folder folder;
  std::uint64_t bytes = 0;
  {
    RecordDB db;
    Configure(db, folder);
    Fill(db);
    db.GetStorage().Save(db);
    bytes = FileSize(folder);
  }
  // The file holds four copies of the enciphered body and their headers.
  const std::uint32_t body = static_cast<std::uint32_t>(bytes / 4);
  const std::vector<char> plain(body, 'x');
  std::vector<char> data(bytes, 'x'), in(bytes);
  std::vector<std::uint32_t> words;
  const kiv::String key("a benchmark key of forty-one characters !");
  const std::string path = folder.path + "/plain";
  const std::string temporary = path + "_tmp";
  for (auto _ : state) {
    kiv::XteaEncrypt(plain.data(), body, key, words);
    std::memcpy(data.data(), words.data(), std::min<std::size_t>(words.size() * 4, data.size()));
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0 || ::write(out, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
      state.SkipWithError("write failed");
    }
    ::fsync(out);
    ::close(out);
    ::rename(temporary.c_str(), path.c_str());
    const int dir = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
    const int back = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (back < 0 || ::read(back, in.data(), in.size()) != static_cast<ssize_t>(in.size())) {
      state.SkipWithError("read failed");
    }
    ::close(back);
    std::memcpy(words.data(), in.data(), std::min<std::size_t>(words.size() * 4, in.size()));
    kiv::XteaDecrypt(words.data(), static_cast<std::uint32_t>(words.size()), key);
    benchmark::DoNotOptimize(words.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes * 2));
}
BENCHMARK(BM_PlainAtomicCipherWriteRead)->Unit(benchmark::kMillisecond);

void BM_PlainWriteRead(benchmark::State& state) { PlainWriteRead(state, false); }
void BM_PlainWriteFsyncRead(benchmark::State& state) { PlainWriteRead(state, true); }
BENCHMARK(BM_PlainWriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteFsyncRead)->Unit(benchmark::kMillisecond);

}  // namespace
