#pragma once
// Little-endian output to a writable stream that remembers the first short write, and the byte
// string form (16-bit length, bytes) on both sides. Shared by the mesh and scene writers/readers.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scene/CheckedReader.h"
#include "stream/Stream.h"

namespace kob {

class Out {
 public:
  explicit Out(kiv::IWritableStream& stream) : stream_(stream) {}

  kiv::IWritableStream& Stream() { return stream_; }
  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }

  bool Bytes(const void* data, std::uint64_t n) {
    if (!ok_) return false;
    if (n > 0xFFFFFFFFull || (n != 0 && stream_.Write(data, static_cast<std::uint32_t>(n)) != n)) ok_ = false;
    return ok_;
  }
  bool U8(std::uint8_t v) { return Bytes(&v, 1); }
  bool U16(std::uint16_t v) { return Bytes(&v, 2); }
  bool U32(std::uint32_t v) { return Bytes(&v, 4); }
  bool F32(float v) { return Bytes(&v, 4); }
  bool Floats(const float* v, std::uint32_t n) { return Bytes(v, 4ull * n); }
  bool Zeros(std::uint32_t n) {
    static const std::uint8_t kZero[16] = {};
    while (n > 0 && ok_) {
      const std::uint32_t k = n < 16 ? n : 16;
      Bytes(kZero, k);
      n -= k;
    }
    return ok_;
  }
  // 16-bit length and the bytes. Longer texts do not fit the form: the write fails.
  bool Str(const std::string& text) {
    if (text.size() > 0xFFFF) ok_ = false;
    return U16(static_cast<std::uint16_t>(text.size())) && Bytes(text.data(), text.size());
  }
  // A 16-bit pair count, then each key and value as byte strings. The caller checks the count
  // fits.
  bool Pairs(const std::map<std::string, std::string>& pairs) {
    U16(static_cast<std::uint16_t>(pairs.size()));
    for (const auto& [key, value] : pairs) {
      Str(key);
      Str(value);
    }
    return ok_;
  }

 private:
  kiv::IWritableStream& stream_;
  bool ok_ = true;
};

// Reads from a block in memory (a vertex data or bone block); remembers the first read past its
// end, after which every read gives zeros.
class BlockReader {
 public:
  explicit BlockReader(const std::vector<std::uint8_t>& block) : data_(block.data()), left_(block.size()) {}
  bool Ok() const { return ok_; }
  std::uint64_t Left() const { return left_; }
  bool Has(std::uint64_t n) {
    if (ok_ && left_ < n) ok_ = false;
    return ok_;
  }
  template <typename T>
  T Get() {
    T v{};
    if (!Has(sizeof(T))) return v;
    std::memcpy(&v, data_, sizeof(T));
    data_ += sizeof(T);
    left_ -= sizeof(T);
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::uint64_t left_;
  bool ok_ = true;
};

// Appends to a byte buffer: the vertex data block is built in memory so that its size can precede
// it.
struct BlockWriter {
  std::string bytes;
  template <typename T>
  void Put(T v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof(T));
  }
  void Run(const void* data, std::size_t n) { bytes.append(static_cast<const char*>(data), n); }
};

// A byte string: 16-bit length, then the bytes, kept as they are (zero bytes included).
inline bool ReadStr(kiv::scene::CheckedReader& in, std::string& out) {
  std::uint16_t n = 0;
  if (!in.U16(n) || !in.Has(n)) return false;
  std::string text(n, '\0');
  if (!in.Bytes(text.data(), n)) return false;
  out = std::move(text);
  return true;
}

// Text pairs: a 16-bit count (each pair takes at least its two lengths), then each key and value
// as byte strings; a later pair of the same key replaces the earlier one. False at the first read
// that fails, which is marked on the reader; the pairs read before it are kept.
inline bool ReadPairs(kiv::scene::CheckedReader& in, std::map<std::string, std::string>& pairs) {
  std::uint16_t count = 0;
  if (!in.U16(count) || !in.Has(4ull * count)) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::string key, value;
    if (!ReadStr(in, key) || !ReadStr(in, value)) return false;
    pairs[key] = std::move(value);
  }
  return true;
}

}  // namespace kob
