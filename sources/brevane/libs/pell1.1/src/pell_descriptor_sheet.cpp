/*
 * Turns a descriptor file into compact records in memory and copies single items into caller
 * structures through reader callbacks. Loading checks every section, sorts the items by type and
 * UID, and makes an item's place in that order its position. Parents, name table values and links
 * are then rewritten from UIDs to positions, except set_members lists, which keep UIDs. Reading an
 * item walks its record with a bounds-checked cursor, guided by a field mapping that is built on
 * first use per target and type. Names, types and mappings point into arrays the sheet owns, so a
 * new load or Clear ends them.
 */
#include "pell_descriptor_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pell_filesystem.h"

namespace pell {

namespace {

constexpr const char* kFile = "pell_descriptor_sheet";
// Stands for a UID that no item has. Cast to a signed 32-bit value it is the -1 that the lookups
// return.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool Named(const char* a, const char* b) { return PellEqualsIgnoreCase(a, b); }
// Holds only while the schema has the file's own kinds: the end of LoadBytes changes the kind of
// link fields, after which this and IsArrayLink no longer match them.
bool IsLink(const DescriptorField& f) { return f.kind == kKindWord && Named(f.kindName, "link"); }
bool IsArrayLink(const DescriptorField& f) { return f.kind == kKindWords && Named(f.kindName, "array link"); }
// The length test lets callers read the 32-bit name count at the start of the extra bytes without
// a check of their own.
bool IsEnum(const DescriptorField& f) {
  return f.kind == kKindVarint && Named(f.kindName, "enum") && f.extraLength >= 4;
}

// Writes the highest 7-bit group first, with 0x80 on each byte but the last, the order ReadVarint
// expects. 300 splits into 0x2C and 2 and is written as 0x82 0x2C. A failed append clears ok, and
// later successes do not set it again, so one test after many calls is enough.
void PutVarint(PellArray<std::uint8_t>& out, std::uint32_t v, bool& ok) {
  std::uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<std::uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0 && n < 5);
  for (int i = n - 1; i >= 0; --i) {
    const std::uint8_t b = static_cast<std::uint8_t>(bytes[i] | (i > 0 ? 0x80 : 0));
    ok = out.PushBack(b) && ok;
  }
}

// Indexed by the 5-bit scale of a compact number. The order is part of the file format, and the
// case labels in ReadInteger depend on it too.
const float kScales[32] = {1.0f,    0.1f,    -1.0f, -0.1f, 0.01f,  0.001f, -0.01f, -0.001f, 10000,  1000,   -10000,
                           -1000,   100,     10,    -100,  -10,    1e-8f,  1e-9f,  -1e-8f,  -1e-9f, 1e-10f, 1e-11f,
                           -1e-10f, -1e-11f, 1e-4f, 1e-5f, -1e-4f, -1e-5f, 1e-6f,  1e-7f,   -1e-6f, -1e-7f};
// The same factors in the same order in double precision, for the products that ReadInteger
// truncates.
const double kScalesDouble[32] = {1.0,    0.1,    -1.0, -0.1, 0.01,  0.001, -0.01, -0.001, 10000, 1000,  -10000,
                                  -1000,  100,    10,   -100, -10,   1e-8,  1e-9,  -1e-8,  -1e-9, 1e-10, 1e-11,
                                  -1e-10, -1e-11, 1e-4, 1e-5, -1e-4, -1e-5, 1e-6,  1e-7,   -1e-6, -1e-7};

// Casting a NaN or an out-of-range double to an integer is undefined in C++, so NaN becomes 0 and
// large values stop at the int32 limits. The rest loses its fraction toward zero: -2.7 gives -2.
std::int32_t Truncate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// ---- the cursor ----

bool DescriptorCursor::Take(std::size_t n) {
  // Only checks that n bytes are left; the caller moves at_. Failure is sticky: the cursor jumps
  // to the end and each later read yields zero or an empty string, so callers can read several
  // values and test Failed once.
  if (failed_ || static_cast<std::size_t>(end_ - at_) < n) {
    failed_ = true;
    at_ = end_;
    return false;
  }
  return true;
}

std::uint32_t DescriptorCursor::ReadVarint() {
  std::uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    if (!Take(1)) return 0;
    const std::uint8_t b = *at_++;
    // Four groups give 28 bits, so a fifth byte always ends the number and is taken whole. The
    // bytes 8F FF FF FF 7F give 0xFFFFFFFF, which is how kNone is stored.
    if (i == 4) return (v << 7) | b;
    v = (v << 7) | (b & 0x7Fu);
    if (!(b & 0x80)) return v;
  }
  return v;
}

std::uint8_t DescriptorCursor::ReadU8() { return Take(1) ? *at_++ : 0; }

std::uint16_t DescriptorCursor::ReadU16() {
  if (!Take(2)) return 0;
  const std::uint16_t v = static_cast<std::uint16_t>(at_[0] | at_[1] << 8);
  at_ += 2;
  return v;
}

std::uint32_t DescriptorCursor::ReadU32() {
  if (!Take(4)) return 0;
  const std::uint32_t v = U32(at_);
  at_ += 4;
  return v;
}

std::uint64_t DescriptorCursor::ReadU64() {
  // The low word comes first. Separate statements fix the order of the two reads, which operands
  // of a single expression would not.
  const std::uint64_t lo = ReadU32();
  return lo | static_cast<std::uint64_t>(ReadU32()) << 32;
}

const char* DescriptorCursor::ReadString() {
  // The search for the terminator stops at the cursor's end, so an unterminated string fails
  // instead of running on. The result points into the buffer without a copy and lives as long as
  // the buffer; on failure it is an empty string, not null.
  const void* nul = failed_ ? nullptr : std::memchr(at_, 0, static_cast<std::size_t>(end_ - at_));
  if (!nul) {
    failed_ = true;
    at_ = end_;
    return "";
  }
  const char* text = reinterpret_cast<const char*>(at_);
  at_ = static_cast<const std::uint8_t*>(nul) + 1;
  return text;
}

namespace {

// The parts of a compact number: a float or double, or a mantissa and a scale index.
struct CompactNumber {
  int form = 0;  // 0 scaled, 1 single, 2 double
  float single = 0;
  double dbl = 0;
  std::uint32_t mantissa = 0;
  std::uint32_t scale = 0;
};

// Reads one to four bytes, or a marker byte followed by a raw float or double. The mantissa
// collects 5, 6 and 5 bits (16 in all) and the scale 2, 1 and 2 bits, lowest bits first. The byte
// 0x25 has mantissa 5 and scale 1, so it means 5 * 0.1 = 0.5.
CompactNumber ReadCompact(DescriptorCursor& c) {
  CompactNumber n;
  const std::uint8_t b0 = c.ReadU8();
  // As a scaled number this byte would be mantissa 0 with scale 1, a plain zero, so the marker
  // takes no useful value away. The same goes for 0x60, with scale 3.
  if (b0 == 0x20) {
    n.form = 1;
    const std::uint32_t bits = c.ReadU32();
    std::memcpy(&n.single, &bits, 4);
    return n;
  }
  if (b0 == 0x60) {
    n.form = 2;
    const std::uint64_t bits = c.ReadU64();
    std::memcpy(&n.dbl, &bits, 8);
    return n;
  }
  n.mantissa = b0 & 0x1Fu;
  n.scale = (b0 >> 5) & 0x3u;
  if (b0 & 0x80) {
    const std::uint8_t b1 = c.ReadU8();
    n.mantissa |= static_cast<std::uint32_t>(b1 & 0x3F) << 5;
    n.scale |= static_cast<std::uint32_t>((b1 >> 6) & 1) << 2;
    if (b1 & 0x80) {
      const std::uint8_t b2 = c.ReadU8();
      n.mantissa |= static_cast<std::uint32_t>(b2 & 0x1F) << 11;
      n.scale |= static_cast<std::uint32_t>((b2 >> 5) & 0x3) << 3;
      // A fourth byte adds nothing to the value but has to be consumed, or the next field would
      // start one byte early.
      if (b2 & 0x80) c.ReadU8();
    }
  }
  return n;
}

}  // namespace

float DescriptorCursor::ReadFloat() {
  const CompactNumber n = ReadCompact(*this);
  if (n.form == 1) return n.single;
  if (n.form == 2) return static_cast<float>(n.dbl);
  return kScales[n.scale] * static_cast<float>(n.mantissa);
}

std::int32_t DescriptorCursor::ReadInteger() {
  const CompactNumber n = ReadCompact(*this);
  if (n.form == 1) return Truncate(static_cast<double>(n.single));
  if (n.form == 2) return Truncate(n.dbl);
  // Whole-number scales are multiplied as integers and stay exact. The largest product, 65535 *
  // 10000 = 655350000, still fits in 32 bits.
  const auto m = static_cast<std::int64_t>(n.mantissa);
  switch (n.scale) {
    case 0:
      return static_cast<std::int32_t>(m);
    case 2:
      return static_cast<std::int32_t>(-m);
    case 8:
      return static_cast<std::int32_t>(m * 10000);
    case 9:
      return static_cast<std::int32_t>(m * 1000);
    case 10:
      return static_cast<std::int32_t>(-m * 10000);
    case 11:
      return static_cast<std::int32_t>(-m * 1000);
    case 12:
      return static_cast<std::int32_t>(m * 100);
    case 13:
      return static_cast<std::int32_t>(m * 10);
    case 14:
      return static_cast<std::int32_t>(-m * 100);
    case 15:
      return static_cast<std::int32_t>(-m * 10);
    default:
      // Scales below one end here and lose their fraction: mantissa 25 with scale 1 is 2.5 and
      // gives 2.
      return Truncate(kScalesDouble[n.scale] * static_cast<double>(m));
  }
}

// The file stores an index into its own list of value names; BuildMapping has already turned that
// list into the target's numbers. An index past the list, or a field without one, gives the
// default.
std::int32_t DescriptorCursor::ReadEnum(const DescriptorFieldMapping& entry) {
  const std::uint32_t index = ReadVarint();
  if (!entry.values || index >= entry.valueCount) return entry.defaultValue;
  return entry.values[index];
}

std::int32_t DescriptorCursor::ReadLink(const DescriptorFieldMapping& entry) {
  // Converted links are positions written as varints, while others are still four raw bytes.
  // Choosing the wrong form would misread the value.
  return static_cast<std::int32_t>(entry.convertedLink ? ReadVarint() : ReadU32());
}

bool DescriptorCursor::Advance(std::size_t n) {
  if (!Take(n)) return false;
  at_ += n;
  return true;
}

bool DescriptorCursor::Skip(const DescriptorField& field) { return Skip(field.kind, field.setMembers); }

// Moves past one value without using it. Both the loader and ReadItem find field boundaries this
// way, so the size rule of each kind must agree with what the loader writes.
bool DescriptorCursor::Skip(std::uint32_t kind, bool setMembers) {
  const auto repeat = [this](std::size_t each) {
    const std::uint64_t n = ReadVarint();
    // A 32-bit count times at most 8 cannot overflow 64 bits, so the product can be compared
    // directly with the bytes left before the pointer moves.
    if (n * each > static_cast<std::uint64_t>(end_ - at_)) {
      failed_ = true;
      at_ = end_;
      return false;
    }
    at_ += n * each;
    return !failed_;
  };
  switch (kind) {
    case kKindFlag:
      // A flag has no bytes of its own: its bit in the item's bitmap is the whole value.
      return !failed_;
    case kKindVarint:
      ReadVarint();
      return !failed_;
    case kKindVarints: {
      // set_members lists keep raw four-byte UIDs even after their field is relabelled as varints,
      // so they are skipped by fixed size.
      if (setMembers) return repeat(4);
      const std::uint32_t n = ReadVarint();
      // Each varint takes at least one byte, so a huge count ends as soon as the data runs out and
      // the cursor fails.
      for (std::uint32_t i = 0; i < n && !failed_; ++i) ReadVarint();
      return !failed_;
    }
    case kKindByte:
      return Take(1) && (at_ += 1, true);
    case kKindBytes:
      return repeat(1);
    case kKindShort:
      return Take(2) && (at_ += 2, true);
    case kKindShorts:
      return repeat(2);
    case kKindWord:
      return Take(4) && (at_ += 4, true);
    case kKindWords:
      return repeat(4);
    case kKindLong:
      return Take(8) && (at_ += 8, true);
    case kKindLongs:
      return repeat(8);
    case kKindString:
      ReadString();
      return !failed_;
    case kKindStrings: {
      const std::uint32_t n = ReadVarint();
      for (std::uint32_t i = 0; i < n && !failed_; ++i) ReadString();
      return !failed_;
    }
    case kKindNumber:
      ReadCompact(*this);
      return !failed_;
    case kKindNumbers: {
      const std::uint32_t n = ReadVarint();
      for (std::uint32_t i = 0; i < n && !failed_; ++i) ReadCompact(*this);
      return !failed_;
    }
    case kKindBlob: {
      // The length here is a fixed 32-bit word, unlike the varint counts of the lists above.
      const std::uint32_t n = ReadU32();
      if (!Take(n)) return false;
      at_ += n;
      return true;
    }
    default:
      // The size of an unknown kind cannot be known, so nothing after it could be located; the
      // cursor fails for good.
      failed_ = true;
      at_ = end_;
      return false;
  }
}

// ---- loading ----

DescriptorSheet::DescriptorSheet(const DescriptorTarget* targets) : targets_(targets) {
  while (targets_ && targets_[targetCount_].reader) ++targetCount_;
}

DescriptorSheet::~DescriptorSheet() { Clear(); }

// The cached mappings are owned through raw pointers and must be deleted before the array that
// holds them is emptied. Types, fields and name tables point into the blocks, so all of it goes
// together. The target list stays, and the sheet can be loaded again.
void DescriptorSheet::Clear() {
  for (DescriptorMapping* mapping : cache_) PellDelete(mapping);
  cache_.Clear();
  nameBlock_.Clear();
  keyBlock_.Clear();
  schemaBlock_.Clear();
  items_.Clear();
  offsets_.Clear();
  uids_.Clear();
  types_.Clear();
  fields_.Clear();
  tables_.Clear();
  slots_.Clear();
}

// A null path or a file that cannot be opened returns before anything is touched, so the sheet
// loaded earlier stays. Any later failure leaves the sheet empty.
std::int32_t DescriptorSheet::Load(const char* path) {
  if (!path) return kDescriptorNoPath;
  FileSystemInterface* fs = GetFileSystem();
  FileInterface* file = fs ? fs->OpenFile(path, kPellOpenRead) : nullptr;
  if (!file) return kDescriptorNotFound;
  PellArray<std::uint8_t> bytes;
  std::int32_t result = 0;
  std::uint8_t header[128];
  if (file->Read(header, 1, 128) != 128) {
    result = kDescriptorDamaged;
  } else if (std::memcmp(header, "Pelpack1", 8) != 0) {
    result = kDescriptorBadMagic;
  } else if (U32(header + 8) != 1) {
    result = kDescriptorBadVersion;
  } else if (!bytes.Append(header, 128)) {
    result = kDescriptorNoMemory;
  } else {
    // The rest in pieces: every section is then checked against what was really read.
    std::uint8_t chunk[65536];
    // A result of zero or less ends the loop, so a file cut short passes here and is caught by the
    // range checks in LoadBytes.
    for (std::int32_t n; (n = file->Read(chunk, 1, sizeof(chunk))) > 0;) {
      if (!bytes.Append(chunk, static_cast<std::size_t>(n))) {
        result = kDescriptorNoMemory;
        break;
      }
    }
  }
  fs->CloseFile(file);
  if (result != 0) {
    Clear();
    return result;
  }
  // LoadBytes copies whatever it keeps, so the local buffer may be freed on return.
  return LoadBytes(bytes.Data(), bytes.Size());
}

namespace {

// A byte range of the file, checked against its size.
bool Range(std::size_t size, std::uint64_t offset, std::uint64_t length) {
  // Subtracting from size, once offset is known to fit, avoids a sum that could wrap. With size
  // 100 and offset 90, a length of 20 fails because only 10 bytes are left.
  return offset <= size && length <= size - offset;
}

}  // namespace

// Validates and converts in one fixed order: name tables, UID index, schema, item walk, sorting,
// rewriting, relabelling. Each step relies on the checks before it. Every failure goes through
// fail or comes right after the first Clear, so a half-loaded sheet is never left behind.
std::int32_t DescriptorSheet::LoadBytes(const std::uint8_t* file, std::size_t size) {
  Clear();
  if (!file || size < 128) return kDescriptorDamaged;
  if (std::memcmp(file, "Pelpack1", 8) != 0) return kDescriptorBadMagic;
  if (U32(file + 8) != 1) return kDescriptorBadVersion;
  const auto fail = [this](std::int32_t code) {
    Clear();
    return code;
  };
  const std::uint32_t namesAt = U32(file + 64);
  const std::uint32_t indexAt = U32(file + 68);
  const std::uint32_t schemaAt = U32(file + 72);
  const std::uint32_t itemsAt = U32(file + 76);
  for (std::uint32_t at : {namesAt, indexAt, schemaAt, itemsAt}) {
    // Each offset leads to a 32-byte section header, whose sizes and data offset are read below
    // without further checks.
    if (!Range(size, at, 32)) return fail(kDescriptorDamaged);
  }

  // Name tables: names, counts and seeds in the name block; keys and values in the key block.
  {
    const std::uint8_t* h = file + namesAt;
    const std::uint32_t nameSize = U32(h), keySize = U32(h + 4), count = U32(h + 8);
    const std::uint32_t nameOff = U32(h + 16), keyOff = U32(h + 20);
    // The smallest table entry is an empty name's terminator and three 32-bit words, 13 bytes.
    // This bounds count by real data before memory is reserved for it.
    if (!Range(size, nameOff, nameSize) || !Range(size, keyOff, keySize) ||
        static_cast<std::uint64_t>(count) * 13 > nameSize) {
      return fail(kDescriptorDamaged);
    }
    // All appends come before the cursor is made, because table names are kept as pointers into
    // nameBlock_ and a growing array may move its data.
    if (!nameBlock_.Append(file + nameOff, nameSize) || !keyBlock_.Append(file + keyOff, keySize) ||
        !nameBlock_.PushBack(0) || !tables_.Reserve(count)) {
      return fail(kDescriptorNoMemory);
    }
    DescriptorCursor names(nameBlock_.Data(), nameBlock_.Data() + nameSize);
    std::uint64_t keyUsed = 0;
    for (std::uint32_t t = 0; t < count; ++t) {
      DescriptorNameTable table;
      table.name = names.ReadString();
      table.count = names.ReadU32();
      table.seed1 = names.ReadU32();
      table.seed2 = names.ReadU32();
      // Each entry has two 32-bit hashes and one 32-bit value. A table of 3 has 24 bytes of keys,
      // then 12 of values, and the next table starts 36 bytes on. keyUsed never passes keySize, so
      // the subtraction below cannot wrap.
      const std::uint64_t need = static_cast<std::uint64_t>(table.count) * 12;
      if (names.Failed() || need > keySize - keyUsed) return fail(kDescriptorDamaged);
      table.keys = reinterpret_cast<const std::uint32_t*>(keyBlock_.Data() + keyUsed);
      table.values = reinterpret_cast<std::int32_t*>(keyBlock_.Data() + keyUsed + 8ull * table.count);
      keyUsed += need;
      tables_.PushBack(table);
    }
  }

  // The UID index: n UIDs sorted ascending (signed), then n values.
  PellArray<std::int32_t> indexUids;
  // Runs parallel to indexUids and holds the position each UID receives. -1 means that no item
  // with this UID has been placed yet.
  PellArray<std::int32_t> indexPositions;
  {
    const std::uint8_t* h = file + indexAt;
    const std::uint32_t n = U32(h), off = U32(h + 16);
    if (!Range(size, off, 8ull * n)) return fail(kDescriptorDamaged);
    if (!indexUids.Reserve(n) || !indexPositions.Reserve(n)) return fail(kDescriptorNoMemory);
    for (std::uint32_t i = 0; i < n; ++i) {
      const auto uid = static_cast<std::int32_t>(U32(file + off + 4ull * i));
      if (i > 0 && uid <= indexUids.Back()) return fail(kDescriptorDamaged);  // sorted, each once
      indexUids.PushBack(uid);
      indexPositions.PushBack(-1);
    }
  }
  // Returns the place in indexUids, not an item position, or -1. The binary search depends on the
  // strict ascending order enforced above.
  const auto findUid = [&](std::int32_t uid) -> std::int32_t {
    const std::int32_t* begin = indexUids.Data();
    const std::int32_t* end = begin + indexUids.Size();
    const std::int32_t* at = std::lower_bound(begin, end, uid);
    return at != end && *at == uid ? static_cast<std::int32_t>(at - begin) : -1;
  };

  // The schema: types one after another, each with its fields.
  {
    const std::uint8_t* h = file + schemaAt;
    const std::uint32_t block = U32(h), typeCount = U32(h + 4), total = U32(h + 8), off = U32(h + 16);
    // A type needs at least 5 bytes (terminator and field count) and a field at least 10 (two
    // terminators and two words), so false counts are refused before memory is reserved.
    if (!Range(size, off, block) || static_cast<std::uint64_t>(typeCount) * 5 > block ||
        static_cast<std::uint64_t>(total) * 10 > block) {
      return fail(kDescriptorDamaged);
    }
    if (!schemaBlock_.Append(file + off, block) || !types_.Reserve(typeCount) || !fields_.Reserve(total)) {
      return fail(kDescriptorNoMemory);
    }
    DescriptorCursor c(schemaBlock_.Data(), schemaBlock_.Data() + block);
    for (std::uint32_t t = 0; t < typeCount; ++t) {
      DescriptorType type;
      type.name = c.ReadString();
      type.fieldCount = c.ReadU32();
      // Keeps fields_ within the total reserved for it, so the array does not grow while it is
      // filled.
      if (c.Failed() || type.fieldCount > total - fields_.Size()) return fail(kDescriptorDamaged);
      for (std::uint32_t f = 0; f < type.fieldCount; ++f) {
        DescriptorField field;
        field.name = c.ReadString();
        field.kind = c.ReadU32();
        field.kindName = c.ReadString();
        field.extraLength = c.ReadU32();
        field.extra = c.Position();
        if (c.Failed() || field.kind < kKindFlag || field.kind > kKindBlob ||
            field.extraLength > static_cast<std::size_t>(c.End() - c.Position())) {
          return fail(kDescriptorDamaged);
        }
        c.Advance(field.extraLength);
        if (IsEnum(field)) {
          // The value names must lie inside the extra bytes.
          DescriptorCursor e(field.extra, field.extra + field.extraLength);
          const std::uint32_t n = e.ReadU32();
          // Each name takes at least its terminator, so a count above the byte length is
          // impossible. BuildMapping later trusts this count and the names without checking them
          // again.
          if (n > field.extraLength) return fail(kDescriptorDamaged);
          for (std::uint32_t i = 0; i < n; ++i) e.ReadString();
          if (e.Failed()) return fail(kDescriptorDamaged);
        }
        fields_.PushBack(field);
      }
      types_.PushBack(type);
    }
    // Fields now live in their final array: point each type at its run.
    std::size_t first = 0;
    for (DescriptorType& type : types_) {
      type.fields = fields_.Data() + first;
      first += type.fieldCount;
    }
  }

  // The items: walk them in file order, noting where each starts and ends.
  const std::uint8_t* h = file + itemsAt;
  const std::uint32_t block = U32(h), count = U32(h + 4), off = U32(h + 16);
  // The index must list exactly as many UIDs as there are items. An item takes at least 9 bytes:
  // UID, parent and a one-byte type.
  if (!Range(size, off, block) || count != indexUids.Size() || static_cast<std::uint64_t>(count) * 9 > block) {
    return fail(kDescriptorDamaged);
  }
  struct Walked {
    std::int32_t uid;
    std::int32_t parent;  // the parent's UID
    std::uint32_t type;
    std::uint32_t start;  // of the bitmap
    std::uint32_t end;
  };
  PellArray<Walked> walked;
  if (!walked.Reserve(count)) return fail(kDescriptorNoMemory);
  {
    const std::uint8_t* base = file + off;
    DescriptorCursor c(base, base + block);
    for (std::uint32_t i = 0; i < count; ++i) {
      Walked w{};
      w.uid = static_cast<std::int32_t>(c.ReadU32());
      w.parent = static_cast<std::int32_t>(c.ReadU32());
      w.type = c.ReadVarint();
      if (c.Failed() || w.type >= types_.Size()) return fail(kDescriptorDamaged);
      const DescriptorType& type = types_[w.type];
      w.start = static_cast<std::uint32_t>(c.Position() - base);
      const std::uint8_t* bitmap = c.Position();
      // One bit per field, rounded up to whole bytes: 9 fields take 2 bytes.
      if (!c.Advance((type.fieldCount + 7) / 8)) return fail(kDescriptorDamaged);
      for (std::uint32_t f = 0; f < type.fieldCount; ++f) {
        // A set bit means that the field has a value, stored in schema order; a clear bit means no
        // bytes at all. Field 10 is bit 2 of byte 1. Links still have their raw four-byte kind
        // here, so the fields must not be relabelled before this walk.
        if ((bitmap[f / 8] >> (f % 8)) & 1) {
          if (!c.Skip(type.fields[f])) return fail(kDescriptorDamaged);
        }
      }
      w.end = static_cast<std::uint32_t>(c.Position() - base);
      walked.PushBack(w);
    }
  }

  // Positions: by type, then UID (signed).
  PellArray<std::uint32_t> order;
  if (!order.Reserve(count)) return fail(kDescriptorNoMemory);
  for (std::uint32_t i = 0; i < count; ++i) order.PushBack(i);
  // Makes each type one unbroken run of positions with ascending UIDs, which GetPosition needs for
  // its binary search and the type runs below need for their first position and count.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Walked& x = walked[a];
    const Walked& y = walked[b];
    return x.type != y.type ? x.type < y.type : x.uid < y.uid;
  });
  // One more offset than items, so that the end of a record is simply the next offset, even for
  // the last one.
  if (!uids_.Reserve(count) || !offsets_.Reserve(count + 1ull) || !slots_.Reserve(count)) {
    return fail(kDescriptorNoMemory);
  }
  for (std::uint32_t p = 0; p < count; ++p) {
    const Walked& w = walked[order[p]];
    // There are as many items as index entries and each item must claim a different one, so after
    // this loop no entry is left at -1.
    const std::int32_t at = findUid(w.uid);
    // Every item is listed in the index, and no two items share a UID.
    if (at < 0 || indexPositions[static_cast<std::size_t>(at)] >= 0) return fail(kDescriptorDamaged);
    indexPositions[static_cast<std::size_t>(at)] = static_cast<std::int32_t>(p);
    uids_.PushBack(w.uid);
    slots_.PushBack(0);
  }
  const auto positionOf = [&](std::int32_t uid) -> std::uint32_t {
    const std::int32_t at = findUid(uid);
    return at < 0 ? kNone : static_cast<std::uint32_t>(indexPositions[static_cast<std::size_t>(at)]);
  };
  // Overwrites the UIDs in the sheet's own key block with positions, or -1 where no item has that
  // UID. It has to wait until all positions are assigned.
  for (DescriptorNameTable& table : tables_) {
    for (std::uint32_t i = 0; i < table.count; ++i) {
      std::int32_t uid;
      std::memcpy(&uid, &table.values[i], 4);
      const auto position = static_cast<std::int32_t>(positionOf(uid));
      std::memcpy(&table.values[i], &position, 4);
    }
  }

  // Compact records: parent position, type, bitmap, fields with links as positions.
  bool ok = true;
  for (std::uint32_t p = 0; p < count; ++p) {
    const Walked& w = walked[order[p]];
    const DescriptorType& type = types_[w.type];
    ok = offsets_.PushBack(static_cast<std::uint32_t>(items_.Size())) && ok;
    // A parent UID that no item has is stored as kNone, which GetItemParent returns as -1. A
    // parent at position 3 takes one byte.
    PutVarint(items_, positionOf(w.parent), ok);
    PutVarint(items_, w.type, ok);
    const std::uint8_t* base = file + off;
    const std::uint32_t bitmapBytes = (type.fieldCount + 7) / 8;
    const std::uint8_t* bitmap = base + w.start;
    ok = items_.Append(bitmap, bitmapBytes) && ok;
    // Walks the same bytes a second time; the first walk has already proved that all fields lie
    // within start and end.
    DescriptorCursor c(bitmap + bitmapBytes, base + w.end);
    for (std::uint32_t f = 0; f < type.fieldCount && ok; ++f) {
      if (!((bitmap[f / 8] >> (f % 8)) & 1)) continue;
      const DescriptorField& field = type.fields[f];
      const std::uint8_t* from = c.Position();
      if (IsLink(field)) {
        PutVarint(items_, positionOf(static_cast<std::int32_t>(c.ReadU32())), ok);
      } else if (IsArrayLink(field)) {
        const std::uint32_t n = c.ReadVarint();
        PutVarint(items_, n, ok);
        // The members of a set stay UIDs in four bytes, lowest byte first, the order in which
        // ReadU32 reads them back on any machine.
        const bool members = Named(field.name, "set_members");
        for (std::uint32_t i = 0; i < n && !c.Failed(); ++i) {
          const std::uint32_t uid = c.ReadU32();
          if (members) {
            const std::uint8_t raw[4] = {static_cast<std::uint8_t>(uid), static_cast<std::uint8_t>(uid >> 8),
                                         static_cast<std::uint8_t>(uid >> 16), static_cast<std::uint8_t>(uid >> 24)};
            ok = items_.Append(raw, 4) && ok;
          } else {
            PutVarint(items_, positionOf(static_cast<std::int32_t>(uid)), ok);
          }
        }
      } else {
        // Skipping finds where the field ends, and its bytes are then copied unchanged.
        c.Skip(field);
        ok = items_.Append(from, static_cast<std::size_t>(c.Position() - from)) && ok;
      }
    }
  }
  // The closing offset marks the end of the last record.
  ok = offsets_.PushBack(static_cast<std::uint32_t>(items_.Size())) && ok;
  if (!ok) return fail(kDescriptorNoMemory);

  // Type runs, and the schema's links relabelled as their converted kinds.
  for (std::uint32_t p = 0; p < count; ++p) {
    DescriptorType& type = types_[walked[order[p]].type];
    if (type.itemCount == 0) type.firstPosition = static_cast<std::int32_t>(p);
    ++type.itemCount;
  }
  // The records now hold links as varints, so Skip must see varint kinds from here on. kindName
  // keeps its old text, which is how BuildMapping still recognises links. This must follow the
  // rewriting loop, which depends on the original kinds.
  for (DescriptorField& field : fields_) {
    if (IsLink(field)) {
      field.kind = kKindVarint;
    } else if (IsArrayLink(field)) {
      field.setMembers = Named(field.name, "set_members");
      field.kind = kKindVarints;
    }
  }
  if (!cache_.Reserve(targetCount_ * types_.Size())) return fail(kDescriptorNoMemory);
  // One entry per pair of target and type, grouped by target and empty until GetTargetData first
  // needs it.
  for (std::size_t i = 0; i < targetCount_ * types_.Size(); ++i) cache_.PushBack(nullptr);
  return 0;
}

// ---- lookups ----

const std::uint8_t* DescriptorSheet::Record(std::int32_t position, const std::uint8_t** end) const {
  // Lookups report a miss as -1, and this test turns that into a null record, so their results can
  // be passed on unchecked. In that case end is not written.
  if (position < 0 || position >= GetItemCount()) return nullptr;
  *end = items_.Data() + offsets_[static_cast<std::size_t>(position) + 1];
  return items_.Data() + offsets_[static_cast<std::size_t>(position)];
}

const DescriptorType* DescriptorSheet::GetItemType(std::int32_t position) const {
  const std::uint8_t* end = nullptr;
  const std::uint8_t* at = Record(position, &end);
  if (!at) return nullptr;
  DescriptorCursor c(at, end);
  // The parent comes first in every record and must be read to reach the type.
  c.ReadVarint();
  const std::uint32_t type = c.ReadVarint();
  return type < types_.Size() ? &types_[type] : nullptr;
}

std::int32_t DescriptorSheet::GetItemParent(std::int32_t position) const {
  const std::uint8_t* end = nullptr;
  const std::uint8_t* at = Record(position, &end);
  if (!at) return -1;
  DescriptorCursor c(at, end);
  return static_cast<std::int32_t>(c.ReadVarint());
}

std::int32_t DescriptorSheet::GetUid(std::int32_t position) const {
  if (position < 0 || position >= GetItemCount()) return -1;
  return uids_[static_cast<std::size_t>(position)];
}

std::int32_t DescriptorSheet::GetTypeIndex(const DescriptorType* type) const {
  // Only a pointer into this sheet's own type array counts; null or a type from another sheet
  // gives -1.
  if (!type || types_.Empty() || type < types_.Data() || type >= types_.Data() + types_.Size()) return -1;
  return static_cast<std::int32_t>(type - types_.Data());
}

// The type is a hint and not a filter: its run is searched first, then all the others, so an item
// of another type is still found. A null or foreign type just means that every run is searched.
std::int32_t DescriptorSheet::GetPosition(std::int32_t uid, const DescriptorType* type) const {
  const auto search = [&](const DescriptorType& t) -> std::int32_t {
    const std::int32_t* begin = uids_.Data() + t.firstPosition;
    const std::int32_t* end = begin + t.itemCount;
    const std::int32_t* at = std::lower_bound(begin, end, uid);
    // The distance is measured from the start of uids_ and not of the run, so a match at index 2
    // of a run starting at 10 gives position 12.
    return at != end && *at == uid ? static_cast<std::int32_t>(at - uids_.Data()) : -1;
  };
  if (uids_.Empty()) return -1;
  if (GetTypeIndex(type) >= 0) {
    const std::int32_t found = search(*type);
    if (found >= 0) return found;
  }
  for (const DescriptorType& t : types_) {
    if (&t == type) continue;
    const std::int32_t found = search(t);
    if (found >= 0) return found;
  }
  return -1;
}

// A value kept for the caller, 0 after loading and also 0 for a position out of range. The sheet
// does not interpret it, and Clear drops it without releasing anything it may refer to.
std::uintptr_t DescriptorSheet::GetSlot(std::int32_t position) const {
  if (position < 0 || position >= GetItemCount()) return 0;
  return slots_[static_cast<std::size_t>(position)];
}

void DescriptorSheet::SetSlot(std::int32_t position, std::uintptr_t value) {
  if (position < 0 || position >= GetItemCount()) return;
  slots_[static_cast<std::size_t>(position)] = value;
}

const DescriptorNameTable* DescriptorSheet::FindNameTable(const char* name) const {
  for (const DescriptorNameTable& table : tables_) {
    if (Named(table.name, name)) return &table;
  }
  return nullptr;
}

std::int32_t DescriptorSheet::FindPosition(const DescriptorNameTable* table, const char* name) const {
  if (!table || !name) return -1;
  // Each table has its own seeds, so a hash computed for one table cannot be used to search
  // another.
  const NameHash key = PellHashName(name, table->seed1, table->seed2);
  return FindPositionByHash(table, key.h1, key.h2);
}

std::int32_t DescriptorSheet::FindPositionByHash(const DescriptorNameTable* table, std::uint32_t h1,
                                                 std::uint32_t h2) const {
  if (!table) return -1;
  const NameHash key{h1, h2};
  const std::int32_t i = PellFindHash(static_cast<std::int32_t>(table->count), key, [&](std::int32_t k) {
    // Keys are pairs of words: entry 3 is at words 6 and 7.
    NameHash e;
    std::memcpy(&e.h1, &table->keys[2 * static_cast<std::size_t>(k)], 4);
    std::memcpy(&e.h2, &table->keys[2 * static_cast<std::size_t>(k) + 1], 4);
    return e;
  });
  if (i < 0) return -1;
  std::int32_t value;
  std::memcpy(&value, &table->values[i], 4);
  // This can be -1 even when the name was found, if its UID belongs to no item.
  return value;
}

const DescriptorType* DescriptorSheet::FindType(const char* name) const {
  for (const DescriptorType& type : types_) {
    if (Named(type.name, name)) return &type;
  }
  return nullptr;
}

// ---- targets ----

std::int32_t DescriptorSheet::BuildMapping(std::size_t target, std::size_t typeIndex, DescriptorMapping** out) {
  const DescriptorTarget& t = targets_[target];
  const DescriptorType& type = types_[typeIndex];
  std::size_t valueCount = 0;
  for (std::uint32_t f = 0; f < type.fieldCount; ++f) {
    if (IsEnum(type.fields[f])) {
      // The total is needed before any value is added: entries keep pointers into mapping->values,
      // and the space reserved below keeps that array from moving.
      valueCount += U32(type.fields[f].extra);
    }
  }
  auto* mapping = PellNew<DescriptorMapping>(PELL_SITE(kFile, "GetTargetData"));
  if (!mapping || !mapping->entries.Reserve(type.fieldCount) || !mapping->values.Reserve(valueCount)) {
    PellDelete(mapping);
    return kDescriptorNoMemory;
  }
  mapping->reader = t.reader;
  for (std::uint32_t f = 0; f < type.fieldCount; ++f) {
    const DescriptorField& field = type.fields[f];
    DescriptorFieldMapping entry;
    if (!t.fields) {
      // A target without a field list receives only the fields whose names start with '#', all
      // with index 0.
      entry.index = field.name[0] == '#' ? 0 : -1;
    } else {
      for (std::size_t i = 0; i < t.fieldCount; ++i) {
        if (Named(t.fields[i], field.name)) {
          entry.index = static_cast<std::int32_t>(i);
          break;
        }
      }
    }
    if (entry.index >= 0 && t.fields && IsEnum(field)) {
      const DescriptorValueName* table = t.valueTables ? t.valueTables[entry.index] : nullptr;
      const DescriptorValueName* last = table;
      while (last && last->name) ++last;
      // The list ends at an entry without a name, and that entry's value serves as the default for
      // names the target does not know.
      const std::int32_t fallback = last ? last->value : 0;
      entry.defaultValue = fallback;
      DescriptorCursor names(field.extra, field.extra + field.extraLength);
      const std::uint32_t n = names.ReadU32();
      entry.values = mapping->values.Data() + mapping->values.Size();
      entry.valueCount = n;
      for (std::uint32_t i = 0; i < n; ++i) {
        const char* name = names.ReadString();
        // Translates each of the file's names in file order. If the file lists a and b, and the
        // target knows only b as 7 with default 0, the values are 0 and 7, and a stored index of 1
        // reads as 7.
        std::int32_t value = fallback;
        for (const DescriptorValueName* v = table; v && v->name; ++v) {
          if (Named(v->name, name)) value = v->value;
        }
        mapping->values.PushBack(value);
      }
    } else if (entry.index >= 0) {
      // Tests the relabelled kinds together with the old kind names, so it is right only after
      // loading has finished.
      entry.convertedLink = (field.kind == kKindVarint && Named(field.kindName, "link")) ||
                            (field.kind == kKindVarints && Named(field.kindName, "array link"));
    }
    mapping->entries.PushBack(entry);
  }
  *out = mapping;
  return 0;
}

// Leaves data.fields at the first stored value, ready for a walk over the bitmap. On false, data
// may be partly filled. The mapping belongs to the sheet.
bool DescriptorSheet::GetTargetData(std::int32_t position, std::int32_t target, DescriptorItemData& data) {
  const std::uint8_t* end = nullptr;
  const std::uint8_t* at = Record(position, &end);
  if (!at || target < 0 || static_cast<std::size_t>(target) >= targetCount_) return false;
  DescriptorCursor c(at, end);
  data.parent = static_cast<std::int32_t>(c.ReadVarint());
  const std::uint32_t type = c.ReadVarint();
  if (type >= types_.Size()) return false;
  data.type = &types_[type];
  data.bitmap = c.Position();
  c.Advance((data.type->fieldCount + 7) / 8);
  data.fields = c;
  // With 5 types, target 1 and type 2 share entry 1 * 5 + 2 = 7. A failed build leaves it null, so
  // the next call tries again.
  DescriptorMapping*& cached = cache_[static_cast<std::size_t>(target) * types_.Size() + type];
  if (!cached && BuildMapping(static_cast<std::size_t>(target), type, &cached) != 0) cached = nullptr;
  data.mapping = cached;
  return cached != nullptr;
}

std::int32_t DescriptorSheet::ReadItem(std::int32_t position, void* destination, std::int32_t target) {
  DescriptorItemData data;
  const std::uint8_t* end = nullptr;
  // Checked separately so that a bad position has its own code. A bad target and a mapping that
  // could not be built both give kDescriptorNoTarget.
  if (!Record(position, &end)) return kDescriptorNoItem;
  if (!GetTargetData(position, target, data)) return kDescriptorNoTarget;
  DescriptorCursor& c = data.fields;
  for (std::uint32_t f = 0; f < data.type->fieldCount; ++f) {
    if (!((data.bitmap[f / 8] >> (f % 8)) & 1)) continue;
    const DescriptorField& field = data.type->fields[f];
    const DescriptorFieldMapping& entry = data.mapping->entries[f];
    DescriptorCursor value = c;
    // Skips before looking at the mapping, because a field the target does not want still has
    // bytes to pass. The main cursor does not depend on how much the reader consumes, so a reader
    // that stops early cannot shift the fields after it.
    if (!c.Skip(field)) break;
    if (entry.index < 0) continue;
    // The reader sees exactly the field's bytes.
    DescriptorCursor bounded(value.Position(), c.Position());
    data.mapping->reader(bounded, destination, field, entry);
  }
  return 0;
}

}  // namespace pell
