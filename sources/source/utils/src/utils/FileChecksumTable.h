#pragma once
// FileChecksumTable: the CRC-32 of named files, in insertion order, with which the game's model
// loader notices files that changed. Stream form: pair count (32-bit), then per pair the CRC-32
// (32-bit) and the name (16-bit length and bytes); an empty table writes nothing.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/KivString.h"

namespace kiv {
class IStream;
class IWritableStream;
}  // namespace kiv

class FileChecksumTable {
 public:
  enum Result : int { kSame = 0, kChanged = 1, kMissing = 2 };
  using Entry = std::pair<kiv::String, std::uint32_t>;

  // kMissing when the file cannot be opened; otherwise how its CRC compares with the listed one
  // (kMissing when the name is not listed).
  int Check(const kiv::String& name);
  // Refreshes every mounted file system, then records the file's CRC: kSame when it equals the
  // listed one, kChanged when it differed (now stored), kMissing when the name was new (appended).
  // kMissing also when the file cannot be opened (nothing recorded).
  int Update(const kiv::String& name);

  int CompareEntry(const kiv::String& name, std::uint32_t crc) const;
  int SetEntry(const kiv::String& name, std::uint32_t crc);

  // Replaces the table by the stream's; an empty name, a count the stream cannot hold or a stream
  // that ends early leaves the table empty and answers false.
  bool Read(kiv::IStream& stream);
  void Write(kiv::IWritableStream& stream) const;

  const std::vector<Entry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};
