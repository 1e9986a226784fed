/*
 * Gathers entries in call order and lets Build write the index first, then the bytes of the File
 * entries; Record entries add an index row only.
 */
#include "testkit/PackBuilder.h"

#include "testkit/LittleEndian.h"

namespace testkit {

PackBuilder& PackBuilder::File(const std::string& name, const std::string& data) {
  entries_.push_back({name, data, false, 0, 0});
  return *this;
}

PackBuilder& PackBuilder::Record(const std::string& name, std::uint32_t offset, std::uint32_t size) {
  entries_.push_back({name, "", true, offset, size});
  return *this;
}

std::string PackBuilder::Build() const {
  // Offsets count from the pack's start, so the index length is needed first: files "a" (3 bytes)
  // and "b" give 8 + 11 + 11 = 30, hence offsets 30 and 33.
  std::size_t indexSize = 8;
  for (const Entry& e : entries_) indexSize += 10 + e.name.size();
  std::string index;
  std::string data;
  Put32(index, static_cast<std::uint32_t>(entries_.size()));
  Put32(index, 0);
  for (const Entry& e : entries_) {
    if (e.raw) {
      Put32(index, e.offset);
      Put32(index, e.size);
    } else {
      Put32(index, static_cast<std::uint32_t>(indexSize + data.size()));
      Put32(index, static_cast<std::uint32_t>(e.data.size()));
      data += e.data;
    }
    PutText(index, e.name);
  }
  return index + data;
}

}  // namespace testkit
