#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Writes pack files: a count, an unused word, records (offset, size, name) and the packed bytes.
class PackBuilder {
 public:
  PackBuilder& File(const std::string& name, const std::string& data);
  // A record whose offset and size are given as they are (for records that point anywhere).
  PackBuilder& Record(const std::string& name, std::uint32_t offset, std::uint32_t size);
  std::string Build() const;

 private:
  struct Entry {
    std::string name;
    std::string data;
    bool raw;
    std::uint32_t offset;
    std::uint32_t size;
  };
  std::vector<Entry> entries_;
};

}  // namespace testkit
