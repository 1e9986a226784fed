/*
 * Answers where a named file's bytes lie, for three kinds of source: a container with a table of
 * name hashes, a zip-like container, and a list of loose files in a folder. The constructors do
 * all the reading and build the lookup tables in memory; the container's path is copied, and later
 * lookups do not touch the file. Lookups in the two container kinds depend on valid_ and pass the
 * recorded offset and size through PlaceEntry, which turns them into a window of the outer file. A
 * name must be stripped or folded at lookup just as it was when the table was built, or it will
 * not be found.
 */
#include "pell_archive.h"

#include <algorithm>
#include <cstring>

namespace pell {
namespace {

constexpr std::int64_t kMaxFile = INT32_MAX;

// Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the sign
// bit of an int.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The archive's real size: its end through the file (a segment file answers its window's size).
std::int64_t ArchiveLength(FileInterface* file) {
  if (file->Seek(0, 2) != 0) return -1;
  const std::int64_t length = file->Tell();
  // Leaves the file at its start, which IndexedArchive::Load relies on when it reads the header
  // without seeking first.
  file->Seek(0, 0);
  return length;
}

// Reads exactly n bytes at the current position; false on a short read.
bool ReadExactly(FileInterface* file, void* destination, std::int64_t n) {
  // Reading nothing succeeds without touching the file or the destination, so an empty name is not
  // taken for a short read.
  if (n == 0) return true;
  if (n < 0 || n > kMaxFile) return false;
  return file->Read(destination, 1, static_cast<std::int32_t>(n)) == n;
}

// Where an entry's bytes lie in the container. The entry is first cut at the archive's real end,
// then placed inside the archive's own segment (an archive may lie inside a larger file): an entry
// beyond the segment gives an empty window at the segment's end, one running past it is cut.
bool PlaceEntry(const FileSegment& own, std::int64_t length, std::uint32_t entryOffset, std::uint32_t entrySize,
                std::int32_t* offset, std::int32_t* size) {
  // Widened to 64 bits so that o + s cannot wrap when both come from the file as large 32-bit
  // values.
  std::int64_t o = entryOffset;
  std::int64_t s = entrySize;
  if (o > length) {
    o = length;
    s = 0;
  } else if (o + s > length) {
    s = length - o;
  }
  std::int64_t start = o;
  // With length 1000, an entry at 900 of size 200 has been cut to 100 by now. In a segment
  // starting at 5000 with size 950 it is placed at 5900 and cut again to 50.
  if (own.active) {
    if (own.size < o) {
      start = static_cast<std::int64_t>(own.start) + own.size;
      s = 0;
    } else {
      start = static_cast<std::int64_t>(own.start) + o;
      if (own.size < o + s) s = own.size - o;
    }
  }
  // The outputs are written only when both values fit a signed 32-bit integer; on false the
  // caller's variables are unchanged.
  if (start < 0 || start > kMaxFile || s < 0 || s > kMaxFile) return false;
  *offset = static_cast<std::int32_t>(start);
  *size = static_cast<std::int32_t>(s);
  return true;
}

}  // namespace

// ---- IndexedArchive ----

IndexedArchive::IndexedArchive(FileInterface* file, const FileSegment& segment, bool useFullPaths, const char* name)
    : useFullPaths_(useFullPaths), segment_(segment) {
  if (file) Load(file, name);
}

void IndexedArchive::Load(FileInterface* file, const char* name) {
  length_ = ArchiveLength(file);
  std::uint8_t header[128];
  if (length_ < 128 || !ReadExactly(file, header, sizeof(header)) || std::memcmp(header, "Pelarch1", 8) != 0) return;
  const std::uint32_t count = Le32(header + 16);
  // The container has one table hashed from full paths and one from bare file names.
  // GetFileSegment picks its key by the same flag, so the two choices must stay in step.
  const std::uint32_t tableOffset = Le32(header + (useFullPaths_ ? 28 : 24));
  if (tableOffset == 0) return;
  // The table must lie inside the archive before anything is reserved for it.
  const std::int64_t tableBytes = static_cast<std::int64_t>(count) * 16;
  if (static_cast<std::int64_t>(tableOffset) + tableBytes > length_) return;
  tables_.Reserve(static_cast<std::int32_t>(tableBytes), 16);
  if (!tables_.Allocate()) return;
  auto* table = static_cast<std::uint8_t*>(tables_.Carve(static_cast<std::int32_t>(tableBytes), 16));
  if (!table) return;
  if (file->Seek(static_cast<std::int32_t>(tableOffset), 0) != 0 || !ReadExactly(file, table, tableBytes)) return;
  if (!containerPath_.Assign(file->GetName()) || !name_.Assign(name)) return;
  // The records stay in their file layout, 16 bytes each: two hashes, then size, then offset. They
  // are decoded at lookup, little-endian whatever the host.
  entries_ = table;
  entryCount_ = static_cast<std::int32_t>(count);
  seed1_ = Le32(header + 44);
  seed2_ = Le32(header + 48);
  // From here on lookups work. What follows is optional, and a failure in it leaves the archive
  // usable.
  valid_ = true;

  const std::uint32_t infoOffset = Le32(header + 60);
  if (infoOffset == 0) return;
  // Set before the text is read, so the values and flags are still reported when the text cannot
  // be.
  hasInfo_ = true;
  infoA_ = static_cast<std::int32_t>(Le32(header + 96));
  infoB_ = static_cast<std::int32_t>(Le32(header + 100));
  const std::uint32_t flags = Le32(header + 104);
  infoFlag0_ = (flags & 1) != 0;
  infoFlag1_ = (flags & 2) != 0;
  // The text runs to its 0 byte, and never past the archive's end.
  if (infoOffset >= length_ || file->Seek(static_cast<std::int32_t>(infoOffset), 0) != 0) return;
  const std::int64_t room = length_ - infoOffset;
  PellArray<char> text;
  char chunk[256];
  // The text may span several chunks: one of 300 characters keeps 256 from the first and 44 from
  // the second, where the 0 byte is found. A short read or failed reservation ends the loop, and
  // the text gathered so far is kept.
  for (std::int64_t done = 0; done < room;) {
    const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(sizeof(chunk), room - done));
    const std::int32_t got = file->Read(chunk, 1, want);
    if (got <= 0) break;
    const void* end = std::memchr(chunk, 0, static_cast<std::size_t>(got));
    const std::int32_t keep = end ? static_cast<std::int32_t>(static_cast<const char*>(end) - chunk) : got;
    if (!text.Reserve(text.Size() + static_cast<std::size_t>(keep))) break;
    for (std::int32_t i = 0; i < keep; ++i) text.PushBack(chunk[i]);
    if (end || got < want) break;
    done += got;
  }
  infoText_.Assign(text.Data(), text.Size());
}

bool IndexedArchive::GetFileSegment(const char* name, std::int32_t* offset, std::int32_t* size) {
  if (!valid_ || !name) return false;
  const char* key = useFullPaths_ ? name : PellStripDirectories(name);
  const NameHash hash = PellHashName(key, seed1_, seed2_);
  // A match rests on the two hashes alone. The names are not stored, so there is nothing to
  // compare afterwards.
  const std::int32_t found = PellFindHash(entryCount_, hash, [this](std::int32_t i) {
    return NameHash{Le32(entries_ + 16 * i), Le32(entries_ + 16 * i + 4)};
  });
  if (found < 0) return false;
  const std::uint8_t* entry = entries_ + 16 * found;
  // The record holds the size at 8 and the offset at 12, the reverse of the order PlaceEntry takes
  // them in.
  return PlaceEntry(segment_, length_, Le32(entry + 12), Le32(entry + 8), offset, size);
}

bool IndexedArchive::GetInfo(ArchiveInfo* info) {
  if (!valid_ || !hasInfo_ || !info) return false;
  info->text = infoText_.CStr();
  info->valueA = infoA_;
  info->valueB = infoB_;
  info->flag0 = infoFlag0_;
  info->flag1 = infoFlag1_;
  return true;
}

// ---- ZipArchive ----

ZipArchive::ZipArchive(FileInterface* file, const FileSegment& segment, bool lowercase, bool stripDirectories,
                       const char* name)
    : segment_(segment), lowercase_(lowercase), stripDirectories_(stripDirectories) {
  if (!file || !name_.Assign(name)) return;
  length_ = ArchiveLength(file);
  if (length_ < 0) return;
  // The tag is read only when the file has room for it; otherwise "xxx" matches nothing.
  char tag[5] = {'x', 'x', 'x', '\0', '\0'};
  // The last 8 bytes are the tag and then the index total. Reading the tag leaves the file just at
  // the total, which is read next without a seek.
  if (length_ >= 8 && file->Seek(-8, 2) == 0) file->Read(tag, 1, 4);
  if (std::memcmp(tag, "ZET_", 4) == 0) {
    std::uint8_t total[4];
    if (!ReadExactly(file, total, 4)) return;
    ReadEndIndex(file, Le32(total));
  } else {
    WalkLocalHeaders(file);
  }
  // Search is a binary search, so no lookup may come before this sort.
  if (valid_) SortAndMerge();
}

ZipArchive::~ZipArchive() = default;

// Adds one entry, with its name folded here once so that sorting and searching see the final form.
// fileNameStart is the position after the last slash: "snd/ui/a.wav" gives 7. An empty name skips
// both loops, so its data pointer is not used.
bool ZipArchive::Keep(ZipEntry entry, const char* rawName, std::uint32_t length) {
  if (!entry.name.Assign(rawName, length)) return false;
  char* name = entry.name.MutableData();
  if (name && lowercase_) {
    for (std::uint32_t i = 0; i < length; ++i) name[i] = Fold(name[i]);
  }
  entry.fileNameStart = 0;
  for (std::uint32_t i = length; i > 1; --i) {
    if (name[i - 1] == '/') {
      entry.fileNameStart = i;
      break;
    }
  }
  return entries_.PushBack(std::move(entry));
}

void ZipArchive::ReadEndIndex(FileInterface* file, std::uint32_t total) {
  // The index occupies the total less 8 bytes before the tag; the total must lie in the file.
  const std::int64_t indexBytes = static_cast<std::int64_t>(total) - 8;
  // The total counts the tag and itself. A total of 108 means 100 index bytes, starting 108 bytes
  // before the end of the file.
  if (indexBytes <= 0 || total > length_) return;
  if (file->Seek(-static_cast<std::int32_t>(total), 2) != 0) return;
  endIndex_ = true;
  valid_ = containerPath_.Assign(file->GetName());
  if (!valid_) return;
  // Every read stays inside the index; the first short one ends it with the entries read so far.
  std::int64_t left = indexBytes;
  auto take = [&](void* destination, std::int64_t n) {
    if (n > left || !ReadExactly(file, destination, n)) return false;
    left -= n;
    return true;
  };
  std::uint8_t word[4];
  if (take(word, 4)) {
    const std::uint32_t count = Le32(word);
    char name[1024];  // names of at most 1023 bytes; each archive reads with its own buffer
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!take(word, 4)) break;
      const std::uint32_t length = Le32(word);
      // The length is checked before the read because it comes from the file and name has a fixed
      // size. The bytes carry no terminator, so Keep is given the length.
      if (length > 1023 || !take(name, length)) break;
      std::uint8_t fields[18];
      if (!take(fields, sizeof(fields))) break;
      ZipEntry entry;
      // The index record has no version, time, date or CRC, so these get fixed fillers. The data
      // offset is stored directly, unlike in WalkLocalHeaders, which has to work it out.
      entry.signature = 0x05044C51;
      entry.version = 0xFFFF;
      entry.time = 0xFFFF;
      entry.date = 0xFFFF;
      entry.crc = 0xFFFFFFFF;
      entry.dataOffset = Le32(fields);
      entry.flags = Le16(fields + 4);
      entry.method = Le16(fields + 6);
      entry.compressedSize = Le32(fields + 8);
      entry.uncompressedSize = Le32(fields + 12);
      entry.nameLength = static_cast<std::uint16_t>(length);
      entry.extraLength = Le16(fields + 16);
      if (!Keep(std::move(entry), name, length)) break;
    }
  }
  file->Seek(0, 0);
}

void ZipArchive::WalkLocalHeaders(FileInterface* file) {
  if (file->Seek(0, 0) != 0) return;
  valid_ = containerPath_.Assign(file->GetName());
  if (!valid_) return;
  // Tracks the file offset by hand in 64 bits, so each sum can be checked against length_ before
  // it is narrowed for a seek.
  std::int64_t position = 0;
  PellArray<char> name;
  for (;;) {
    std::uint8_t h[30];
    if (position + 30 > length_ || !ReadExactly(file, h, 30)) break;
    ZipEntry entry;
    entry.signature = Le32(h);
    // This is also the normal way out: a zip's central directory starts with a different
    // signature.
    if (entry.signature != 0x04034B50 && entry.signature != 0x05044C51) break;
    entry.version = Le16(h + 4);
    entry.flags = Le16(h + 6);
    entry.method = Le16(h + 8);
    entry.time = Le16(h + 10);
    entry.date = Le16(h + 12);
    entry.crc = Le32(h + 14);
    entry.compressedSize = Le32(h + 18);
    entry.uncompressedSize = Le32(h + 22);
    entry.nameLength = Le16(h + 26);
    entry.extraLength = Le16(h + 28);
    position += 30;
    if (!name.Reserve(entry.nameLength)) break;
    if (position + entry.nameLength > length_ || !ReadExactly(file, name.Data(), entry.nameLength)) break;
    position += entry.nameLength + entry.extraLength;
    // Only the name was read, so this seek is what skips the extra field.
    if (position > length_ || file->Seek(static_cast<std::int32_t>(position), 0) != 0) break;
    // The engine's own archives put CRC and sizes right after the extra field when bit 3 is set.
    if (entry.flags & 0x0008) {
      std::uint8_t sizes[12];
      if (position + 12 > length_ || !ReadExactly(file, sizes, 12)) break;
      entry.crc = Le32(sizes);
      entry.compressedSize = Le32(sizes + 4);
      entry.uncompressedSize = Le32(sizes + 8);
      position += 12;
    }
    // Taken after the optional 12 bytes, so it points at the first data byte. A header at 0 with a
    // 5-byte name, no extra field and bit 3 clear puts the data at 35.
    entry.dataOffset = static_cast<std::uint32_t>(position);
    // Copied out first because the entry is moved into Keep and must not be read after that.
    const std::uint32_t compressed = entry.compressedSize;
    const std::uint32_t nameLength = entry.nameLength;
    if (!Keep(std::move(entry), name.Data(), nameLength)) break;
    // The entry is already kept when its data turns out to run past the end; the walk stops there,
    // and PlaceEntry cuts the entry at lookup.
    position += compressed;
    if (position > length_ || file->Seek(static_cast<std::int32_t>(position), 0) != 0) break;
  }
}

// The one definition of an entry's key. Sorting, merging and searching must all use it, or the
// binary search would run over a differently ordered list.
const char* ZipArchive::KeyOf(const ZipEntry& entry) const {
  return stripDirectories_ ? entry.name.CStr() + entry.fileNameStart : entry.name.CStr();
}

void ZipArchive::SortAndMerge() {
  const std::size_t n = entries_.Size();
  if (n < 2) return;
  // Sorted by key (bytes compared unsigned, as strcmp does); among equal keys the entry read last
  // wins.
  PellArray<std::uint32_t> order;
  PellArray<ZipEntry> merged;
  if (!order.Reserve(n) || !merged.Reserve(n)) {
    valid_ = false;
    return;
  }
  for (std::uint32_t i = 0; i < n; ++i) order.PushBack(i);
  // Breaking ties by index puts equal keys in reading order, which std::sort alone does not
  // promise.
  std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
    const int c = std::strcmp(KeyOf(entries_[a]), KeyOf(entries_[b]));
    return c < 0 || (c == 0 && a < b);
  });
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t i = order[k];
    // An entry is skipped when the next one has the same key. Keys a, b, a read as 0, 1, 2 sort to
    // 0, 2, 1; 0 is dropped and 2, 1 remain. The comparison only looks ahead, so it does not meet
    // an entry already moved from.
    if (k + 1 < n && std::strcmp(KeyOf(entries_[i]), KeyOf(entries_[order[k + 1]])) == 0) continue;
    merged.PushBack(std::move(entries_[i]));
  }
  entries_ = std::move(merged);
}

// Only the wanted name is folded, not the stored key, so fold is right only for archives whose
// names Keep has folded.
std::int32_t ZipArchive::Search(const char* name, bool fold) const {
  auto compare = [fold](const char* a, const char* key) {
    for (;; ++a, ++key) {
      const auto ua = static_cast<unsigned char>(fold ? Fold(*a) : *a);
      // Bytes are compared unsigned to agree with the strcmp order of the sort; signed chars would
      // send names with bytes above 127 to the wrong half.
      const auto ub = static_cast<unsigned char>(*key);
      if (ua != ub) return ua < ub ? -1 : 1;
      if (!ua) return 0;
    }
  };
  std::size_t lo = 0;
  std::size_t hi = entries_.Size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int c = compare(name, KeyOf(entries_[mid]));
    if (c == 0) return static_cast<std::int32_t>(mid);
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

// The key must already be in stored form: lowercase if the archive folds, without directories if
// it strips them. Compressed entries are returned too, unlike in GetFileSegment.
const ZipEntry* ZipArchive::FindEntry(const char* key) const {
  const std::int32_t i = key ? Search(key, false) : -1;
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)];
}

bool ZipArchive::GetFileSegment(const char* name, std::int32_t* offset, std::int32_t* size) {
  if (!valid_ || !name) return false;
  const std::int32_t i = Search(stripDirectories_ ? PellStripDirectories(name) : name, lowercase_);
  if (i < 0) return false;
  const ZipEntry& entry = entries_[static_cast<std::size_t>(i)];
  // Compressed entries cannot be opened; the search goes on in the next archive.
  if (entry.method != 0) return false;
  return PlaceEntry(segment_, length_, entry.dataOffset, entry.uncompressedSize, offset, size);
}

// ---- FolderArchive ----

FolderArchive::FolderArchive(const char* folderPath, std::int32_t count, const char* const* names, bool useFullPaths,
                             const char* name)
    : useFullPaths_(useFullPaths) {
  outOfMemory_ = !folderPath_.Assign(folderPath) || !name_.Assign(name);
  if (outOfMemory_ || count <= 0 || !names || !folderPath) return;
  const std::size_t folderLength = std::strlen(folderPath);
  const bool hasSeparator =
      folderLength > 0 && (folderPath[folderLength - 1] == '/' || folderPath[folderLength - 1] == '\\');
  for (std::int32_t i = 0; i < count; ++i) {
    const char* file = names[i];
    if (!file) continue;
    const std::size_t fileLength = std::strlen(file);
    const std::size_t start = paths_.Size();
    const std::size_t needed = start + folderLength + 1 + fileLength + 1;
    // Both arrays get their room before anything is pushed, so a failure cannot leave half a path
    // or a path without its entry. Doubling keeps a long list from reallocating for each name.
    if (needed > UINT32_MAX || !paths_.Reserve(std::max(needed, paths_.Size() * 2)) ||
        !table_.Reserve(table_.Size() + 1)) {
      outOfMemory_ = true;
      break;
    }
    for (std::size_t k = 0; k < folderLength; ++k) paths_.PushBack(folderPath[k]);
    if (!hasSeparator) paths_.PushBack('/');
    for (std::size_t k = 0; k < fileLength; ++k) paths_.PushBack(file[k]);
    paths_.PushBack('\0');
    const NameHash hash =
        PellHashName(useFullPaths_ ? file : PellStripDirectories(file), kFolderArchiveSeed1, kFolderArchiveSeed2);
    // An offset is stored instead of a pointer because paths_ may move as it grows.
    table_.PushBack(Entry{hash.h1, hash.h2, static_cast<std::uint32_t>(start)});
  }
  // Lookup passes this table to PellFindHash, so it is put in order of h1, then h2, once all names
  // are in.
  std::sort(table_.begin(), table_.end(),
            [](const Entry& a, const Entry& b) { return a.h1 < b.h1 || (a.h1 == b.h1 && a.h2 < b.h2); });
}

bool FolderArchive::Find(const char* name, const char** containerPath, FileSegment* segment) {
  if (!name) return false;
  const NameHash hash =
      PellHashName(useFullPaths_ ? name : PellStripDirectories(name), kFolderArchiveSeed1, kFolderArchiveSeed2);
  const std::int32_t found = PellFindHash(static_cast<std::int32_t>(table_.Size()), hash, [this](std::int32_t i) {
    return NameHash{table_[static_cast<std::size_t>(i)].h1, table_[static_cast<std::size_t>(i)].h2};
  });
  if (found < 0 || paths_.Empty()) return false;
  // The path points into paths_, so it must not outlive the archive. Nothing here checks that the
  // file exists on disk; a listed name is enough.
  if (containerPath) *containerPath = paths_.Data() + table_[static_cast<std::size_t>(found)].offset;
  if (segment) *segment = FileSegment{};
  return true;
}

}  // namespace pell
