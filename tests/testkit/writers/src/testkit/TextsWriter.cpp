#include "testkit/TextsWriter.h"

#include "testkit/LittleEndian.h"

namespace testkit {

TextsWriter& TextsWriter::Add(std::string key, std::string text) {
  records_.push_back(std::move(text));
  entries_.push_back({std::move(key), records_.size() - 1, 0});
  return *this;
}

TextsWriter& TextsWriter::AddSharing(std::string key, std::size_t record) {
  entries_.push_back({std::move(key), record, 0});
  return *this;
}

TextsWriter& TextsWriter::AddRawOffset(std::string key, std::uint32_t text_offset) {
  entries_.push_back({std::move(key), std::string::npos, text_offset});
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
  std::size_t index_size = 8;
  for (const auto& e : entries_) index_size += 8 + e.key.size();
  const auto base = static_cast<std::uint32_t>(index_size + gap_);

  // Record offsets relative to base.
  std::vector<std::uint32_t> record_offsets;
  std::uint32_t at = 0;
  for (const auto& r : records_) {
    record_offsets.push_back(at);
    at += 4 + static_cast<std::uint32_t>(r.size());
  }

  std::string out;
  Put32(out, count_ ? *count_ : static_cast<std::uint32_t>(entries_.size()));
  Put32(out, base);
  for (const auto& e : entries_) {
    Put32(out, static_cast<std::uint32_t>(e.key.size()));
    out += e.key;
    Put32(out, e.record == std::string::npos ? e.raw_offset : record_offsets.at(e.record));
  }
  out.append(gap_, '\xEE');
  for (const auto& r : records_) {
    Put32(out, static_cast<std::uint32_t>(r.size()));
    out += r;
  }
  return out;
}

}  // namespace testkit
