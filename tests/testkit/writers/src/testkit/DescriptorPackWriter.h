#pragma once
// Writes descriptor pack data files ("Pelpack1"): the schema of types and their fields, items in
// any order with their parents and present fields, name tables with both hashes, and the UID
// index. Field values are given already encoded; the static encoders write each kind (varints,
// compact numbers of every form, strings, links, enumerations' value lists).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct DescriptorFieldSpec {
  std::string name;
  std::uint32_t kind = 0;
  std::string kindName;
  std::string extra;
};

class DescriptorPackWriter {
 public:
  // The index of the type.
  int AddType(const std::string& name, const std::vector<DescriptorFieldSpec>& fields);
  // An item whose present fields are (field index, encoded value) pairs, in any order.
  void AddItem(std::int32_t uid, std::int32_t parent, int type, const std::vector<std::pair<int, std::string>>& fields);
  void AddNameTable(const std::string& name, const std::vector<std::pair<std::string, std::int32_t>>& entries,
                    std::uint32_t seed1 = 0x1234567u, std::uint32_t seed2 = 0x89ABCDEu);

  std::string Bytes() const;
  // Where the sections' headers lie in Bytes() (for damaged variants).
  static constexpr std::size_t kNamesHeaderAt = 64, kIndexHeaderAt = 68, kSchemaHeaderAt = 72, kItemsHeaderAt = 76;

  static std::string Varint(std::uint32_t v);
  static std::string U32(std::uint32_t v);
  static std::string Text(const std::string& s) { return s + std::string(1, '\0'); }
  // Compact numbers: the scaled form (mantissa below 2^16, scale index 0..31), and the IEEE forms.
  static std::string Compact(std::uint32_t mantissa, std::uint32_t scale);
  static std::string CompactFloat(float v);
  static std::string CompactDouble(double v);
  // The extra bytes of an "enum" field: the value count and the names.
  static std::string EnumValues(const std::vector<std::string>& names);
  // An "array link" value: the count as a varint, then the UIDs.
  static std::string Links(const std::vector<std::int32_t>& uids);

 private:
  struct Type {
    std::string name;
    std::vector<DescriptorFieldSpec> fields;
  };
  struct Item {
    std::int32_t uid;
    std::int32_t parent;
    int type;
    std::vector<std::pair<int, std::string>> fields;
  };
  struct Table {
    std::string name;
    std::uint32_t seed1, seed2;
    std::vector<std::pair<std::string, std::int32_t>> entries;
  };
  std::vector<Type> types_;
  std::vector<Item> items_;
  std::vector<Table> tables_;
};

}  // namespace testkit
