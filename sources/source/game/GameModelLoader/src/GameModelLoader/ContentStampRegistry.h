#pragma once
// The stamp registries of the game model loader ("src_opt.rrg", "dst_opt.rrg"): names with the
// CRC-32 of their files' whole content as read through the stream registry, so an unchanged file
// can be told from a changed or missing one.
//
// File (little-endian, no header): entry count (u32), then per entry the stamp (u32) and the name
// (u16 byte count and the bytes). Counts and lengths are checked against the file; a damaged file
// reads as an empty registry.
#include <cstdint>
#include <vector>

#include "core/KivString.h"

namespace kiv {
class IStream;
class IStreamFactory;
class IWritableStream;
}  // namespace kiv

class ContentStampRegistry {
 public:
  struct Entry {
    kiv::String name;
    std::uint32_t stamp = 0;
  };

  // The file is read through `from` when given (a file system of the stream registry whose file
  // is meant, where an earlier mount may hold another of that name), else through the stream
  // registry.
  //
  // 0: the file's stamp equals the recorded one; 1: it differs; 2: the file cannot be opened or
  // the name is not recorded.
  int Check(const kiv::String& name, kiv::IStreamFactory* from = nullptr) const;
  // Refreshes the stream registry's mounts and records the file's stamp. 0: it was recorded
  // already; 1: a different stamp was replaced; 2: the name was appended, or the file cannot be
  // opened (nothing recorded).
  int Refresh(const kiv::String& name, kiv::IStreamFactory* from = nullptr);

  // Reads the registry of that name through the stream registry (its enciphered variants too).
  // False, with an empty registry, when it is missing or damaged.
  bool LoadFromFile(const kiv::String& name);
  // Reads the registry from a stream at its position; false (and empty) when damaged.
  bool Read(kiv::IStream& stream);
  void Write(kiv::IWritableStream& stream) const;
  // Writes the registry to a file path in one write; errors are not reported.
  void SaveToFile(const kiv::String& path) const;

  std::vector<Entry> entries;

 private:
  const Entry* Find(const kiv::String& name) const;
};
