#pragma once
// Little-endian reads from a stream that remember the first short read: every read after a failure
// fails too, so a reader can walk a whole record and test once. Sizes are checked against the bytes
// the stream really holds before anything is allocated for them.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/KivString.h"
#include "stream/Stream.h"

namespace kiv::scene {

class CheckedReader {
 public:
  explicit CheckedReader(IStream& stream) : stream_(stream), size_(stream.GetSize()) {}

  IStream& Stream() { return stream_; }
  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }
  std::uint32_t Tell() { return stream_.Tell(); }
  std::uint64_t Size() const { return size_; }
  std::uint64_t Remaining() {
    const std::uint64_t at = stream_.Tell();
    return at < size_ ? size_ - at : 0;
  }
  bool AtEnd() { return Remaining() == 0; }
  // True when n more bytes are there; marks the read failed otherwise.
  bool Has(std::uint64_t n) {
    if (ok_ && Remaining() < n) ok_ = false;
    return ok_;
  }

  bool Bytes(void* out, std::uint64_t n) {
    if (!Has(n)) return false;
    if (n != 0 && stream_.Read(out, static_cast<std::uint32_t>(n)) != n) ok_ = false;
    return ok_;
  }
  bool U8(std::uint8_t& v) { return Bytes(&v, 1); }
  bool U16(std::uint16_t& v) { return Bytes(&v, 2); }
  bool U32(std::uint32_t& v) { return Bytes(&v, 4); }
  bool I16(std::int16_t& v) { return Bytes(&v, 2); }
  bool F32(float& v) { return Bytes(&v, 4); }
  bool Floats(float* v, std::uint32_t n) { return Bytes(v, 4ull * n); }
  // A 16-bit byte count, then the bytes; the text ends at its first zero byte.
  bool Str(String& out) {
    std::string buffer;
    if (!StdStr(buffer)) return false;
    out = String(std::string_view(buffer));
    return true;
  }
  // The same form kept as a standard string (long texts that are not names).
  bool StdStr(std::string& out) {
    std::uint16_t n = 0;
    if (!U16(n) || !Has(n)) return false;
    std::string buffer(n, '\0');
    if (!Bytes(buffer.data(), n)) return false;
    buffer.resize(std::strlen(buffer.c_str()));
    out = std::move(buffer);
    return true;
  }
  // Moves the position forward by n bytes, which must be there.
  bool Skip(std::uint64_t n) {
    if (!Has(n)) return false;
    stream_.Seek(static_cast<std::uint32_t>(stream_.Tell() + n));
    return true;
  }

  // A part of known length inside the data, such as a record body: until Leave, reads end at the
  // part's end (or the outer end, when that comes first). Leave carries on after the part whatever
  // was read of it, with the state from before the part, so a short or damaged part leaves the
  // reads that follow it in step.
  struct Part {
    std::uint64_t end;
    std::uint64_t outerEnd;
    bool outerOk;
  };
  Part Enter(std::uint64_t length) {
    const std::uint64_t at = stream_.Tell();
    const Part part{at + length < size_ ? at + length : size_, size_, ok_};
    size_ = part.end;
    return part;
  }
  void Leave(const Part& part) {
    size_ = part.outerEnd;
    ok_ = part.outerOk;
    if (stream_.Tell() < part.end) stream_.Seek(static_cast<std::uint32_t>(part.end));
  }

 private:
  IStream& stream_;
  std::uint64_t size_;
  bool ok_ = true;
};

}  // namespace kiv::scene
