#pragma once
// Plays a decoder of the engine over bytes in memory or a file, and reads the outside tools'
// reference decodes, for the decoder tests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pell_decoder.h"
#include "pell_stream_cfile.h"
#include "pell_stream_memorybuffer.h"
#include "pell_stream_native_segment.h"
#include "testkit/ToolFiles.h"

namespace pell_test {

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Raw signed 16-bit little-endian samples.
inline std::vector<std::int16_t> ReadS16(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                       static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return out;
}

// The bytes of one of the tool-made sounds, and its tool's 16-bit decode ("<name>.s16").
inline std::string ToolSoundBytes(const std::string& name) { return ReadFileBytes(testkit::ToolSound(name)); }
inline std::vector<std::int16_t> ToolReference(const std::string& name) {
  return ReadS16(testkit::ToolSound(name) + ".s16");
}

// The upper 16 bits of raw signed 24-bit little-endian samples.
inline std::vector<std::int16_t> ReadS24High(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  std::vector<std::int16_t> out(bytes.size() / 3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[3 * i + 1]) |
                                       static_cast<std::uint8_t>(bytes[3 * i + 2]) << 8);
  }
  return out;
}

// The largest difference between two sample runs; the length difference when they differ in
// length (so a short decode never passes a tolerance).
inline int MaxDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
  if (a.size() != b.size())
    return 100000 + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

inline std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& v, std::size_t from, std::size_t n) {
  if (from > v.size()) return {};
  return std::vector<std::int16_t>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                   v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), from + n)));
}

// A stream cursor over bytes that stops giving anything after a number of bytes, as a failing
// disk would.
class FailingCursor final : public pell::StreamCursorInterface {
 public:
  FailingCursor(std::string bytes, std::int32_t readable)
      : StreamCursorInterface(nullptr), bytes_(std::move(bytes)), readable_(readable) {}
  std::int32_t Seek(std::int32_t offset, std::int32_t origin) override {
    const std::int64_t target = pell::StreamSeekTarget(position_, GetSize(), offset, origin);
    if (target < 0 || target > GetSize()) return -1;
    position_ = static_cast<std::int32_t>(target);
    return 0;
  }
  bool CanSeek() override { return true; }
  std::int32_t Tell() override { return position_; }
  std::int32_t Read(void* destination, std::int32_t length) override {
    const std::int32_t n = std::max(0, std::min({length, GetSize() - position_, readable_ - position_}));
    if (n > 0) std::memcpy(destination, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }
  bool IsEnd() override { return position_ >= GetSize(); }
  std::int32_t GetSize() override { return static_cast<std::int32_t>(bytes_.size()); }

 private:
  std::string bytes_;
  std::int32_t readable_;
  std::int32_t position_ = 0;
};

// Passes every call to another stream cursor and counts the calls since the last Restart. A
// decoder that goes on reading past `budget` calls is walking the stream without end: the test
// cannot get control back from inside the decoder, so it says so and stops the test program.
class CountingCursor final : public pell::StreamCursorInterface {
 public:
  CountingCursor(pell::StreamCursorInterface* inner, std::int64_t budget)
      : StreamCursorInterface(nullptr), inner_(inner), budget_(budget) {}
  std::int32_t Seek(std::int32_t offset, std::int32_t origin) override {
    Count();
    return inner_->Seek(offset, origin);
  }
  bool CanSeek() override { return inner_->CanSeek(); }
  std::int32_t Tell() override {
    Count();
    return inner_->Tell();
  }
  std::int32_t Read(void* destination, std::int32_t length) override {
    Count();
    return inner_->Read(destination, length);
  }
  bool IsEnd() override { return inner_->IsEnd(); }
  std::int32_t GetSize() override { return inner_->GetSize(); }

  void Restart() { calls_ = 0; }
  std::int64_t Calls() const { return calls_; }

 private:
  void Count() {
    if (++calls_ <= budget_) return;
    std::fprintf(stderr, "the decoder called its stream cursor more than %lld times in one go: it walks on\n",
                 static_cast<long long>(budget_));
    std::abort();
  }

  pell::StreamCursorInterface* inner_;
  std::int64_t budget_;
  std::int64_t calls_ = 0;
};

// A decoder and one cursor over a stream of the given bytes (kept here), of a window of them, or of
// a file. With a call budget above 0 the decoder reads through a CountingCursor.
struct DecoderPlayer {
  std::string bytes;
  pell::StreamMemoryBufferParams memory;
  // The stream a window lies in.
  pell::PellUnique<pell::StreamInterface> parent;
  pell::StreamCursorInterface* parentCursor = nullptr;
  pell::PellUnique<pell::StreamInterface> stream;
  pell::PellUnique<pell::DecoderInterface> decoder;
  pell::StreamCursorInterface* streamCursor = nullptr;
  std::int64_t callBudget = 0;
  pell::PellUnique<CountingCursor> counting;
  pell::DecoderCursorInterface* cursor = nullptr;

  DecoderPlayer() = default;
  explicit DecoderPlayer(std::int64_t budget) : callBudget(budget) {}
  DecoderPlayer(const DecoderPlayer&) = delete;
  DecoderPlayer& operator=(const DecoderPlayer&) = delete;
  ~DecoderPlayer() { Close(); }

  void Close() {
    if (decoder && cursor) decoder->DestroyCursor(cursor);
    cursor = nullptr;
    counting.reset();
    if (stream && streamCursor) stream->DestroyCursor(streamCursor);
    streamCursor = nullptr;
    if (parent && parentCursor) parent->DestroyCursor(parentCursor);
    parentCursor = nullptr;
  }
  // Over a memory stream of `data`.
  pell::DecoderCursorInterface* OpenMemory(pell::DecoderFactory factory, std::string data,
                                           const void* parameters = nullptr) {
    bytes = std::move(data);
    memory = pell::StreamMemoryBufferParams{bytes.data(), static_cast<std::int32_t>(bytes.size()), false, false};
    stream = pell::StreamMemoryBufferFactory(&memory);
    return Start(factory, parameters);
  }
  // Over the window of `size` bytes at `offset` of a memory stream of `data`, as a native container
  // reads its segments.
  pell::DecoderCursorInterface* OpenWindow(pell::DecoderFactory factory, std::string data, std::int32_t offset,
                                           std::int32_t size) {
    bytes = std::move(data);
    memory = pell::StreamMemoryBufferParams{bytes.data(), static_cast<std::int32_t>(bytes.size()), false, false};
    parent = pell::StreamMemoryBufferFactory(&memory);
    parentCursor = parent ? parent->CreateNewCursor() : nullptr;
    stream = pell::PellMakeUnique<pell::StreamNativeSegment>(PELL_SITE("tests", "DecoderPlayer"),
                                                             pell::NativeSegment{parentCursor, offset, size});
    return Start(factory, nullptr);
  }
  // Over a C-file stream of the path (the engine's file system must exist).
  pell::DecoderCursorInterface* OpenFile(pell::DecoderFactory factory, const std::string& path,
                                         const void* parameters = nullptr) {
    stream = pell::StreamCFileFactory(path.c_str());
    return Start(factory, parameters);
  }
  pell::DecoderCursorInterface* Start(pell::DecoderFactory factory, const void* parameters) {
    streamCursor = stream ? stream->CreateNewCursor() : nullptr;
    if (streamCursor && callBudget > 0)
      counting = pell::PellMakeUnique<CountingCursor>(PELL_SITE("tests", "DecoderPlayer"), streamCursor, callBudget);
    decoder = factory(parameters);
    cursor = decoder ? decoder->CreateNewCursor(counting ? counting.get() : streamCursor) : nullptr;
    return cursor;
  }
  std::int32_t Channels() const { return cursor ? cursor->GetTrackParams().channels : 0; }

  // Decodes `frames` frames in requests of `request_frames` (all at once when 0); stops early
  // when a request gives nothing.
  std::vector<std::int16_t> Decode(std::int64_t frames, std::int32_t requestFrames = 0) {
    const std::int32_t channels = Channels();
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames * channels));
    std::int64_t done = 0;
    while (done < frames) {
      const std::int64_t ask = requestFrames > 0 ? std::min<std::int64_t>(requestFrames, frames - done) : frames - done;
      const std::int32_t n =
          cursor->Decode(out.data() + done * channels, static_cast<std::int32_t>(ask * channels * 2));
      if (n <= 0) break;
      done += n / (channels * 2);
    }
    out.resize(static_cast<std::size_t>(done * channels));
    return out;
  }
  // Everything up to the end, as the engine pulls it: while HasData, in requests of the given size.
  std::vector<std::int16_t> DecodeToEnd(std::int32_t requestFrames, std::int64_t limitFrames = 1 << 24) {
    const std::int32_t channels = Channels();
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(requestFrames * channels));
    while (cursor->HasData() && static_cast<std::int64_t>(out.size()) < limitFrames * channels) {
      const std::int32_t n = cursor->Decode(buffer.data(), requestFrames * channels * 2);
      if (n <= 0) break;
      out.insert(out.end(), buffer.begin(), buffer.begin() + n / 2);
    }
    return out;
  }
};

}  // namespace pell_test
