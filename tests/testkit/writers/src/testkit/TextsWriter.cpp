/*
 * Collects index entries and text records through chained calls, then lays them out in one pass
 * for sizes and offsets and one for the bytes.
 */
#include "testkit/TextsWriter.h"

#include "testkit/LittleEndian.h"

namespace testkit {

TextsWriter& TextsWriter::Add(std::string key, std::string text) {
  records_.push_back(std::move(text));
  // The text is already pushed, so its index is the new size minus one.
  entries_.push_back({std::move(key), records_.size() - 1, 0});
  return *this;
}

TextsWriter& TextsWriter::AddSharing(std::string key, std::size_t record) {
  entries_.push_back({std::move(key), record, 0});
  return *this;
}

TextsWriter& TextsWriter::AddRawOffset(std::string key, std::uint32_t textOffset) {
  entries_.push_back({std::move(key), std::string::npos, textOffset});
  return *this;
}

TextsWriter& TextsWriter::Count(std::uint32_t count) {
  count_ = count;
  return *this;
}

TextsWriter& TextsWriter::Gap(std::uint32_t bytes) {
  gap_ = bytes;
  return *this;
}

std::string TextsWriter::Bytes() const {
  // Count and base take 8 bytes, each entry 8 plus its key: "HELLO" alone gives 21.
  std::size_t indexSize = 8;
  for (const auto& e : entries_) indexSize += 8 + e.key.size();
  const auto base = static_cast<std::uint32_t>(indexSize + gap_);

  // Record offsets relative to base.
  std::vector<std::uint32_t> recordOffsets;
  std::uint32_t at = 0;
  for (const auto& r : records_) {
    recordOffsets.push_back(at);
    // The length prefix counts too: after a 2-byte text the next record starts at 6.
    at += 4 + static_cast<std::uint32_t>(r.size());
  }

  std::string out;
  Put32(out, count_ ? *count_ : static_cast<std::uint32_t>(entries_.size()));
  Put32(out, base);
  for (const auto& e : entries_) {
    Put32(out, static_cast<std::uint32_t>(e.key.size()));
    out += e.key;
    // A shared index is checked only here, so it may name a later Add; one without a record throws
    // std::out_of_range.
    Put32(out, e.record == std::string::npos ? e.rawOffset : recordOffsets.at(e.record));
  }
  out.append(gap_, '\xEE');
  for (const auto& r : records_) {
    Put32(out, static_cast<std::uint32_t>(r.size()));
    out += r;
  }
  return out;
}

}  // namespace testkit
