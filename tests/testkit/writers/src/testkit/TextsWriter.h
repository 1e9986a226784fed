#pragma once
// Builds ".texts" files in memory: a 32-bit count and base, the index (key length, key, text
// offset relative to base), then the text records (text length, text). All numbers little-endian.
//
//   std::string bytes = testkit::TextsWriter().Add("HELLO", "Hello {{NAME}}!").Add("NAME", "World").Bytes();
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class TextsWriter {
 public:
  // An entry with its own text record.
  TextsWriter& Add(std::string key, std::string text);
  // An entry whose offset points at another entry's record (the n-th Add, counted from 0).
  TextsWriter& AddSharing(std::string key, std::size_t record);
  // An entry with a raw text offset, for damaged files.
  TextsWriter& AddRawOffset(std::string key, std::uint32_t textOffset);
  // Writes this count instead of the number of entries.
  TextsWriter& Count(std::uint32_t count);
  // Filler bytes between the index and the records (the base grows by as many).
  TextsWriter& Gap(std::uint32_t bytes);

  std::string Bytes() const;

 private:
  struct Entry {
    std::string key;
    std::size_t record = 0;  // index into records_, or npos for a raw offset
    std::uint32_t rawOffset = 0;
  };
  std::vector<Entry> entries_;
  std::vector<std::string> records_;
  std::optional<std::uint32_t> count_;
  std::uint32_t gap_ = 0;
};

}  // namespace testkit
