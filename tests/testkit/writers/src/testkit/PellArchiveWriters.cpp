/*
 * Builds two kinds of archive in memory from entries kept in the order they were added. The
 * indexed writer lays down a blank header, the file bytes, the hashed tables and the information
 * text, recording each offset as it goes, and fills in the header last. Its tables hold hashes
 * rather than names, so a lookup must use the same seeds and case folding. The zip-style writer
 * has two independent outputs over the same entries: one puts an index behind the data, the other
 * a header before each entry.
 */
#include "testkit/PellArchiveWriters.h"

#include <zlib.h>

#include <algorithm>

#include "testkit/LittleEndian.h"

namespace testkit {
namespace {

// Goes through unsigned char so that bytes above 127 don't sign-extend into the upper bits of the
// hash word. Only ASCII capitals change: 'A' (65) becomes 97.
std::uint32_t Folded(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  return c >= 'A' && c <= 'Z' ? c + 32u : c;
}

// The length is mixed into the start value, and blocks of four bytes are assembled low byte first,
// so the result doesn't depend on the host's byte order. "abcde" gives one full block and a
// one-byte tail.
std::uint32_t Murmur2(const std::string& s, std::uint32_t seed) {
  const std::uint32_t m = 0x5BD1E995u;
  std::uint32_t h = seed ^ static_cast<std::uint32_t>(s.size());
  std::size_t i = 0;
  for (; i + 4 <= s.size(); i += 4) {
    std::uint32_t k = Folded(s, i) | Folded(s, i + 1) << 8 | Folded(s, i + 2) << 16 | Folded(s, i + 3) << 24;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
  }
  // The cases fall through so that a tail of three bytes folds in all three before the single
  // multiply in the last case; with no bytes left, nothing is mixed in.
  switch (s.size() - i) {
    case 3:
      h ^= Folded(s, i + 2) << 16;
      [[fallthrough]];
    case 2:
      h ^= Folded(s, i + 1) << 8;
      [[fallthrough]];
    case 1:
      h ^= Folded(s, i);
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

// Accepts either separator, so "a/b\c.x" gives "c.x"; a path without one comes back unchanged.
std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos || cut == 0 ? path : path.substr(cut + 1);
}

std::uint32_t Crc(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace

PellNamePair PellNameHash(const std::string& name, std::uint32_t seed1, std::uint32_t seed2) {
  return {Murmur2(name, seed1), Murmur2(name, seed2)};
}

IndexedArchiveWriter& IndexedArchiveWriter::Seeds(std::uint32_t seed1, std::uint32_t seed2) {
  seed1_ = seed1;
  seed2_ = seed2;
  return *this;
}

IndexedArchiveWriter& IndexedArchiveWriter::File(const std::string& path, const std::string& bytes) {
  files_.emplace_back(path, bytes);
  return *this;
}

IndexedArchiveWriter& IndexedArchiveWriter::Info(const std::string& text, std::int32_t valueA, std::int32_t valueB,
                                                 bool flag0, bool flag1) {
  hasInfo_ = true;
  infoText_ = text;
  infoA_ = valueA;
  infoB_ = valueB;
  // The flags share one word: flag0 is bit 0 and flag1 is bit 1, so both set gives 3.
  infoFlags_ = (flag0 ? 1u : 0u) | (flag1 ? 2u : 0u);
  return *this;
}

IndexedArchiveWriter& IndexedArchiveWriter::WithoutPathTable() {
  pathTable_ = false;
  return *this;
}

// Relies on offsets being parallel to files_. Each row is 16 bytes, and the table carries no count
// of its own; the header's file count covers it.
std::string IndexedArchiveWriter::Table(bool fullPaths, const std::vector<std::uint32_t>& offsets) const {
  struct Row {
    PellNamePair hash;
    std::uint32_t size;
    std::uint32_t offset;
  };
  std::vector<Row> rows;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const std::string key = fullPaths ? files_[i].first : FileNameOf(files_[i].first);
    rows.push_back(
        {PellNameHash(key, seed1_, seed2_), static_cast<std::uint32_t>(files_[i].second.size()), offsets[i]});
  }
  // Rows are ordered by the first hash as unsigned, then the second, which allows a binary search.
  // Files sharing a name in different folders hash alike in the name table and stay in the order
  // they were added.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.hash.h1 < b.hash.h1 || (a.hash.h1 == b.hash.h1 && a.hash.h2 < b.hash.h2);
  });
  std::string out;
  for (const Row& r : rows) {
    Put32(out, r.hash.h1);
    Put32(out, r.hash.h2);
    Put32(out, r.size);
    Put32(out, r.offset);
  }
  return out;
}

std::string IndexedArchiveWriter::Build() {
  // Clears the offsets of an earlier Build, so a part now left out reports 0 instead of a stale
  // position.
  layout_ = Layout{};
  std::string out(128, '\0');
  out.replace(0, 8, "Pelarch1");
  std::vector<std::uint32_t> offsets;
  for (const auto& [path, bytes] : files_) {
    // Taken before the bytes are appended: the first file lies at 128, and if it has 10 bytes the
    // second lies at 138.
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    // Adding a path twice stores both copies, but the layout keeps the offset of the later one.
    layout_.data[path] = offsets.back();
    out += bytes;
  }
  if (nameTable_) {
    layout_.nameTable = static_cast<std::uint32_t>(out.size());
    out += Table(false, offsets);
  }
  if (pathTable_) {
    layout_.pathTable = static_cast<std::uint32_t>(out.size());
    out += Table(true, offsets);
  }
  if (hasInfo_) {
    layout_.info = static_cast<std::uint32_t>(out.size());
    out += infoText_;
    out.push_back('\0');
  }
  // The header is patched in place because the table and information offsets are known only now;
  // the text's length isn't stored, its zero byte ends it.
  Set32(out, kCountAt, static_cast<std::uint32_t>(files_.size()));
  Set32(out, kNameTableAt, layout_.nameTable);
  Set32(out, kPathTableAt, layout_.pathTable);
  Set32(out, kSeed1At, seed1_);
  Set32(out, kSeed2At, seed2_);
  Set32(out, kInfoAt, layout_.info);
  Set32(out, 96, static_cast<std::uint32_t>(infoA_));
  Set32(out, 100, static_cast<std::uint32_t>(infoB_));
  Set32(out, 104, infoFlags_);
  return out;
}

ZetArchiveWriter& ZetArchiveWriter::File(const std::string& name, const std::string& bytes, std::uint16_t method,
                                         std::uint16_t extra) {
  entries_.push_back({name, bytes, method, 0, extra});
  return *this;
}

std::string ZetArchiveWriter::BuildEndIndex() const {
  std::string out;
  std::vector<std::uint32_t> offsets;
  for (const Entry& e : entries_) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out += e.bytes;
  }
  std::string index;
  Put32(index, static_cast<std::uint32_t>(entries_.size()));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    Put32(index, static_cast<std::uint32_t>(e.name.size()));
    index += e.name;
    Put32(index, offsets[i]);
    Put16(index, e.flags);
    Put16(index, e.method);
    // Both sizes are the stored length, since nothing is compressed here whatever the method
    // number.
    Put32(index, static_cast<std::uint32_t>(e.bytes.size()));
    Put32(index, static_cast<std::uint32_t>(e.bytes.size()));
    Put16(index, e.extra);
  }
  out += index;
  out += "ZET_";
  // The 8 covers the tag and this word, so stepping back this far from the end reaches the index.
  // One entry named "a" makes a 27-byte index and a total of 35.
  Put32(out, static_cast<std::uint32_t>(index.size() + 8));
  return out;
}

std::string ZetArchiveWriter::BuildLocalHeaders(bool sizesAfterExtra) const {
  std::string out;
  for (const Entry& e : entries_) {
    const auto size = static_cast<std::uint32_t>(e.bytes.size());
    Put32(out, 0x04034B50);
    Put16(out, 20);
    Put16(out, sizesAfterExtra ? 0x0008 : 0);
    Put16(out, e.method);
    Put16(out, 0x6000);
    Put16(out, 0x5021);
    Put32(out, sizesAfterExtra ? 0 : Crc(e.bytes));
    Put32(out, sizesAfterExtra ? 0 : size);
    Put32(out, sizesAfterExtra ? 0 : size);
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, e.extra);
    out += e.name;
    out += std::string(e.extra, 'e');
    // These 12 bytes sit between the extra field and the data, so the data starts 12 bytes later
    // than the header's lengths alone suggest.
    if (sizesAfterExtra) {
      Put32(out, Crc(e.bytes));
      Put32(out, size);
      Put32(out, size);
    }
    out += e.bytes;
  }
  return out;
}

}  // namespace testkit
