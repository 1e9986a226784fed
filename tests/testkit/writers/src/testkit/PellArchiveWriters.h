#pragma once
// Writes the audio engine's archives in memory: the indexed archive ("Pelarch1": a 128-byte
// header, hashed tables of contents by file name and by full path, an information record) and the
// zip-style archive, either with its end index ("ZET_") or as a run of local file headers.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testkit {

// The archives' name hash, written here independently of the engine: two MurmurHash2 values over
// the name's bytes with 'A'..'Z' folded to lower case, one per seed.
struct PellNamePair {
  std::uint32_t h1;
  std::uint32_t h2;
};
PellNamePair PellNameHash(const std::string& name, std::uint32_t seed1, std::uint32_t seed2);

class IndexedArchiveWriter {
 public:
  // Where the pieces of the last Build lie (offsets from the archive's start).
  struct Layout {
    std::uint32_t nameTable = 0;
    std::uint32_t pathTable = 0;
    std::uint32_t info = 0;
    std::map<std::string, std::uint32_t> data;  // full path -> offset of its bytes
  };

  IndexedArchiveWriter& Seeds(std::uint32_t seed1, std::uint32_t seed2);
  // An entry under its full path (its file name is what follows the last '/' or '\\').
  IndexedArchiveWriter& File(const std::string& path, const std::string& bytes);
  IndexedArchiveWriter& Info(const std::string& text, std::int32_t valueA, std::int32_t valueB, bool flag0, bool flag1);
  // Leaves out a table (its header offset stays 0).
  IndexedArchiveWriter& WithoutPathTable();
  std::string Build();
  const Layout& LastLayout() const { return layout_; }

  static constexpr std::size_t kCountAt = 16;
  static constexpr std::size_t kNameTableAt = 24;
  static constexpr std::size_t kPathTableAt = 28;
  static constexpr std::size_t kSeed1At = 44;
  static constexpr std::size_t kSeed2At = 48;
  static constexpr std::size_t kInfoAt = 60;

 private:
  std::string Table(bool fullPaths, const std::vector<std::uint32_t>& offsets) const;

  std::uint32_t seed1_ = 0x1234567u;
  std::uint32_t seed2_ = 0x89ABCDEu;
  std::vector<std::pair<std::string, std::string>> files_;
  bool hasInfo_ = false;
  std::string infoText_;
  std::int32_t infoA_ = 0;
  std::int32_t infoB_ = 0;
  std::uint32_t infoFlags_ = 0;
  bool nameTable_ = true;
  bool pathTable_ = true;
  Layout layout_;
};

class ZetArchiveWriter {
 public:
  struct Entry {
    std::string name;
    std::string bytes;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint16_t extra = 0;  // extra-field length (local headers get that many filler bytes)
  };

  // Entries are stored with their bytes as they are, whatever the method number says.
  ZetArchiveWriter& File(const std::string& name, const std::string& bytes, std::uint16_t method = 0,
                         std::uint16_t extra = 0);
  // The entries' bytes, then the index (count, then per entry: name length, name, data offset,
  // flags, method, compressed and uncompressed size, extra length), then "ZET_" and the total
  // (index + 8).
  std::string BuildEndIndex() const;
  // The entries as local file headers one after another. With sizes after the extra field, flag
  // bit 3 is set, the header's CRC and sizes are 0 and the real ones follow the extra field.
  std::string BuildLocalHeaders(bool sizesAfterExtra = false) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace testkit
