/*
 * Collects types, items and name tables, and lays them out as one binary pack when Bytes() runs.
 * The Add methods only store their arguments; sorting, hashing and offsets are left to Bytes(),
 * which changes no state and can run again after more is added. Items name their type by the index
 * AddType returned, and their field values arrive already encoded, so nothing here checks a value
 * against its field's kind.
 */
#include "testkit/DescriptorPackWriter.h"

#include <algorithm>
#include <cstring>

#include "testkit/LittleEndian.h"
#include "testkit/PellArchiveWriters.h"

namespace testkit {

int DescriptorPackWriter::AddType(const std::string& name, const std::vector<DescriptorFieldSpec>& fields) {
  types_.push_back({name, fields});
  return static_cast<int>(types_.size()) - 1;
}

void DescriptorPackWriter::AddItem(std::int32_t uid, std::int32_t parent, int type,
                                   const std::vector<std::pair<int, std::string>>& fields) {
  items_.push_back({uid, parent, type, fields});
}

void DescriptorPackWriter::AddNameTable(const std::string& name,
                                        const std::vector<std::pair<std::string, std::int32_t>>& entries,
                                        std::uint32_t seed1, std::uint32_t seed2) {
  tables_.push_back({name, seed1, seed2, entries});
}

// Splits the number into 7-bit groups, highest first, and sets the top bit on every group but the
// last. 300 becomes the groups 2 and 44, written as 82 2C in hex; 0 still gives one byte because
// the loop body runs before its test.
std::string DescriptorPackWriter::Varint(std::uint32_t v) {
  std::string groups;
  do {
    groups.insert(groups.begin(), static_cast<char>(v & 0x7F));
    v >>= 7;
  } while (v != 0);
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) groups[i] = static_cast<char>(groups[i] | 0x80);
  return groups;
}

std::string DescriptorPackWriter::U32(std::uint32_t v) {
  std::string out;
  Put32(out, v);
  return out;
}

// Spreads the number over one to three bytes: 5, 6 and 5 mantissa bits, low bits first, with 2, 1
// and 2 scale bits above them. The top bit says that another byte follows. Mantissa 100 with scale
// 5 takes two bytes, A4 43 in hex: 4 and scale bits 1 plus the top bit, then 3 and scale bit 1.
// Higher bits than these are dropped.
std::string DescriptorPackWriter::Compact(std::uint32_t mantissa, std::uint32_t scale) {
  std::string out;
  std::uint8_t b0 = static_cast<std::uint8_t>((mantissa & 0x1F) | (scale & 0x3) << 5);
  const bool second = mantissa >= 32 || scale >= 4;
  const bool third = mantissa >= 2048 || scale >= 8;
  if (second) b0 |= 0x80;
  out.push_back(static_cast<char>(b0));
  if (second) {
    std::uint8_t b1 = static_cast<std::uint8_t>(((mantissa >> 5) & 0x3F) | ((scale >> 2) & 1) << 6);
    if (third) b1 |= 0x80;
    out.push_back(static_cast<char>(b1));
    if (third) out.push_back(static_cast<char>(((mantissa >> 11) & 0x1F) | ((scale >> 3) & 0x3) << 5));
  }
  return out;
}

// The lead byte has the bits of mantissa 0 with scale 1 in Compact's layout; the float's four raw
// bytes follow it.
std::string DescriptorPackWriter::CompactFloat(float v) {
  std::string out(1, '\x20');
  PutFloat(out, v);
  return out;
}

std::string DescriptorPackWriter::CompactDouble(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  std::string out(1, '\x60');
  Put32(out, static_cast<std::uint32_t>(bits));
  Put32(out, static_cast<std::uint32_t>(bits >> 32));
  return out;
}

std::string DescriptorPackWriter::EnumValues(const std::vector<std::string>& names) {
  std::string out = U32(static_cast<std::uint32_t>(names.size()));
  for (const std::string& n : names) out += Text(n);
  return out;
}

std::string DescriptorPackWriter::Links(const std::vector<std::int32_t>& uids) {
  std::string out = Varint(static_cast<std::uint32_t>(uids.size()));
  for (std::int32_t uid : uids) out += U32(static_cast<std::uint32_t>(uid));
  return out;
}

std::string DescriptorPackWriter::Bytes() const {
  // Blocks first (after the 128-byte header and the four 32-byte section headers), then patch the
  // headers' offsets.
  std::string names, keys;
  for (const Table& t : tables_) {
    names += Text(t.name);
    Put32(names, static_cast<std::uint32_t>(t.entries.size()));
    Put32(names, t.seed1);
    Put32(names, t.seed2);
    std::vector<std::pair<PellNamePair, std::int32_t>> hashed;
    for (const auto& [name, uid] : t.entries) hashed.push_back({PellNameHash(name, t.seed1, t.seed2), uid});
    // Entries are ordered by first hash, then second. The UIDs written after the hash pairs keep
    // this order, so the same position in both lists means the same entry. The entry names
    // themselves are not stored.
    std::sort(hashed.begin(), hashed.end(), [](const auto& a, const auto& b) {
      return a.first.h1 != b.first.h1 ? a.first.h1 < b.first.h1 : a.first.h2 < b.first.h2;
    });
    for (const auto& [h, uid] : hashed) {
      Put32(keys, h.h1);
      Put32(keys, h.h2);
    }
    for (const auto& [h, uid] : hashed) Put32(keys, static_cast<std::uint32_t>(uid));
  }
  std::string schema;
  std::size_t totalFields = 0;
  for (const Type& type : types_) {
    schema += Text(type.name);
    Put32(schema, static_cast<std::uint32_t>(type.fields.size()));
    for (const DescriptorFieldSpec& f : type.fields) {
      schema += Text(f.name);
      Put32(schema, f.kind);
      schema += Text(f.kindName);
      Put32(schema, static_cast<std::uint32_t>(f.extra.size()));
      schema += f.extra;
    }
    totalFields += type.fields.size();
  }
  std::vector<std::int32_t> uids;
  std::string itemBlock;
  for (const Item& item : items_) {
    uids.push_back(item.uid);
    Put32(itemBlock, static_cast<std::uint32_t>(item.uid));
    Put32(itemBlock, static_cast<std::uint32_t>(item.parent));
    itemBlock += Varint(static_cast<std::uint32_t>(item.type));
    const std::size_t count = static_cast<std::size_t>(item.type) < types_.size()
                                  ? types_[static_cast<std::size_t>(item.type)].fields.size()
                                  : 0;
    // One bit per field of the type, rounded up to whole bytes: 10 fields take 2 bytes, and field
    // 9 is bit 1 of byte 1. Each index must lie inside the type's field list and occur once.
    std::string bitmap((count + 7) / 8, '\0');
    std::vector<std::pair<int, std::string>> present = item.fields;
    // Values must stand in field order, because they carry no index and the bitmap alone tells
    // which field each belongs to.
    std::sort(present.begin(), present.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string values;
    for (const auto& [index, value] : present) {
      bitmap[static_cast<std::size_t>(index) / 8] =
          static_cast<char>(bitmap[static_cast<std::size_t>(index) / 8] | 1 << (index % 8));
      values += value;
    }
    itemBlock += bitmap + values;
  }
  std::sort(uids.begin(), uids.end());
  std::string index;
  for (std::int32_t uid : uids) Put32(index, static_cast<std::uint32_t>(uid));
  for (std::size_t i = 0; i < uids.size(); ++i) Put32(index, 0);

  const std::size_t headers = 128;
  // Each offset is the one before plus that block's size, so this chain must keep the order in
  // which the blocks are joined at the end. The names start at 256.
  const std::size_t namesAt = headers + 4 * 32;
  const std::size_t keysAt = namesAt + names.size();
  const std::size_t indexAt = keysAt + keys.size();
  const std::size_t schemaAt = indexAt + index.size();
  const std::size_t itemsAt = schemaAt + schema.size();
  std::string out = "Pelpack1";
  Put32(out, 1);
  out.resize(64, '\0');
  // The slots at 64, 68, 72 and 76 point to the section headers at 128, 160, 192 and 224.
  for (std::size_t i = 0; i < 4; ++i) Put32(out, static_cast<std::uint32_t>(headers + 32 * i));
  out.resize(128, '\0');
  // One buffer serves all four headers and is zeroed before each reuse; otherwise a later section
  // would inherit slots it does not set, such as the keys offset at 20.
  std::string h(32, '\0');
  // Name tables.
  Set32(h, 0, static_cast<std::uint32_t>(names.size()));
  Set32(h, 4, static_cast<std::uint32_t>(keys.size()));
  Set32(h, 8, static_cast<std::uint32_t>(tables_.size()));
  Set32(h, 16, static_cast<std::uint32_t>(namesAt));
  Set32(h, 20, static_cast<std::uint32_t>(keysAt));
  out += h;
  // UID index.
  h.assign(32, '\0');
  // Slot 0 is the UID count here, but a byte size in the other three headers.
  Set32(h, 0, static_cast<std::uint32_t>(uids.size()));
  Set32(h, 16, static_cast<std::uint32_t>(indexAt));
  out += h;
  // Schema.
  h.assign(32, '\0');
  Set32(h, 0, static_cast<std::uint32_t>(schema.size()));
  Set32(h, 4, static_cast<std::uint32_t>(types_.size()));
  Set32(h, 8, static_cast<std::uint32_t>(totalFields));
  Set32(h, 16, static_cast<std::uint32_t>(schemaAt));
  out += h;
  // Items.
  h.assign(32, '\0');
  Set32(h, 0, static_cast<std::uint32_t>(itemBlock.size()));
  Set32(h, 4, static_cast<std::uint32_t>(items_.size()));
  Set32(h, 16, static_cast<std::uint32_t>(itemsAt));
  out += h;
  return out + names + keys + index + schema + itemBlock;
}

}  // namespace testkit
