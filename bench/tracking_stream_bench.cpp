// 100 000 tracking event records appended to a queue file: through vtotv3::StreamWriter (one
// record per Write: deflate at level 9, CRC-32, one write call, no forced sync) against the same
// payloads through zlib's compress2 at level 9 with fwrite and fflush per record into the same
// layout. The ratio of the two times is the figure of interest: what the writer's own steps (its
// lock, the end-offset check, the record buffer, the write without stdio buffering) cost over
// bare zlib and stdio.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tracking/Event.h"
#include "tracking/Stream.h"
#include "tracking/Value.h"

namespace {

constexpr int kRecords = 100000;

// Serialised events as the game sends them: a type, the stamped members and a few parameters.
const std::vector<std::vector<std::uint8_t>>& Payloads() {
  static const std::vector<std::vector<std::uint8_t>> payloads = [] {
    std::vector<std::vector<std::uint8_t>> made(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      vtotv3::Event event;
      event.SetType(51909 + i % 7);
      event.SetStringParameter("ver", "1.0.3");
      event.SetStringParameter("fat", "N/A");
      event.SetStringParameter("screen_name", "lobby_" + std::to_string(i % 40));
      vtotv3::Value session(static_cast<std::uint32_t>(12 + i / 1000));
      event.SetParameter("ses_id", session.ToJson());
      vtotv3::Value seconds(12.75 + i);
      event.SetParameter("time_spent", seconds.ToJson());
      event.Serialize(made[i]);
    }
    return made;
  }();
  return payloads;
}

// A private folder for the benchmark's files, removed at the end.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/tracking_stream_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void BM_StreamWriterAppend(benchmark::State& state) {
  const auto& payloads = Payloads();
  Folder folder;
  const std::string path = folder.File("Stream.bin");
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    std::filesystem::remove(path);
    vtotv3::StreamWriter writer(path);
    if (!writer.Open()) state.SkipWithError("cannot open");
    for (const auto& payload : payloads) {
      if (!writer.Write(payload).Ok()) state.SkipWithError("write failed");
    }
    writer.Close();
    bytes = std::filesystem::file_size(path);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_Compress2FwriteFflush(benchmark::State& state) {
  const auto& payloads = Payloads();
  Folder folder;
  const std::string path = folder.File("Plain.bin");
  std::vector<Bytef> packed;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    std::filesystem::remove(path);
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) state.SkipWithError("cannot open");
    const std::uint64_t header[2] = {vtotv3::kStreamMagic, vtotv3::kStreamVersion};
    std::fwrite(header, sizeof header, 1, file);
    std::fflush(file);
    for (const auto& payload : payloads) {
      uLongf size = compressBound(static_cast<uLong>(payload.size()));
      packed.resize(size);
      if (compress2(packed.data(), &size, payload.data(), static_cast<uLong>(payload.size()), 9) != Z_OK) {
        state.SkipWithError("compress2 failed");
      }
      const std::uint32_t fields[2] = {static_cast<std::uint32_t>(size),
                                       static_cast<std::uint32_t>(crc32(0, packed.data(), static_cast<uInt>(size)))};
      std::fwrite(fields, sizeof fields, 1, file);
      std::fwrite(packed.data(), 1, size, file);
      std::fflush(file);
    }
    std::fclose(file);
    bytes = std::filesystem::file_size(path);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

BENCHMARK(BM_StreamWriterAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2FwriteFflush)->Unit(benchmark::kMillisecond);

}  // namespace
