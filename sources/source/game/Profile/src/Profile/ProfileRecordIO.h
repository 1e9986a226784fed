#pragma once
// Reading and writing the save game's records: typed scalars with a stated default, and the binary
// records that hold lists and small structures (little-endian integers; a text is an unsigned
// 16-bit length and the bytes). Binary records come from files and cloud trees: every count is
// checked against the bytes left before anything is allocated, and a list keeps at most
// MaxListEntries entries (the rest is dropped with a log line).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/KivString.h"
#include "mirel/RecordDB.h"

namespace profile_records {

// The most entries one stored list may bring; a setting so tests can try the edge.
std::uint32_t& MaxListEntries();

// The value when the record is of the type, else the default.
std::int32_t Int32(const RecordDB& tree, const char* key, std::int32_t fallback);
std::int64_t Int64(const RecordDB& tree, const char* key, std::int64_t fallback);
// True only for a bool record holding true.
bool IsTrue(const RecordDB& tree, const char* key);
// False only for a bool record holding false.
bool IsNotFalse(const RecordDB& tree, const char* key);
// The text of a string record; empty otherwise.
std::string Text(const RecordDB& tree, const char* key);
bool Exists(const RecordDB& tree, const char* key);
// The bytes of a binary record; null (and size 0) when the record is missing or of another type.
struct Bytes {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  bool present = false;
};
Bytes Binary(const RecordDB& tree, const char* key);
// A nested tree; null when missing or of another type.
const RecordDB* Tree(const RecordDB& tree, const char* key);

// Replaces a record whatever type it had.
void Put(RecordDB& tree, const char* key, const RecordDB::Record& record);

class Writer {
 public:
  void U8(std::uint8_t value) { bytes_.push_back(value); }
  void U16(std::uint16_t value);
  void I32(std::int32_t value);
  void U32(std::uint32_t value) { I32(static_cast<std::int32_t>(value)); }
  void I64(std::int64_t value);
  void F32(float value);
  // The 16-bit length form; a text past 65 535 bytes is cut there.
  void Text(std::string_view text);
  void TextList(const std::vector<kiv::String>& texts);
  void Int32List(const std::vector<std::int32_t>& values);
  RecordDB::Record Record() const { return RecordDB::Record::Binary(bytes_.data(), bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class Reader {
 public:
  // The record's name goes into the log line of a damaged record.
  Reader(const Bytes& bytes, const char* name) : data_(bytes.data), size_(bytes.size), name_(name) {}
  bool U8(std::uint8_t& value);
  bool U16(std::uint16_t& value);
  bool I32(std::int32_t& value);
  bool I64(std::int64_t& value);
  bool F32(float& value);
  bool Text(std::string& text);
  // A count of entries of at least minEntryBytes each: false (logged) when it is negative or the
  // bytes left cannot hold that many; capped at MaxListEntries (logged).
  bool Count(std::int64_t stored, std::size_t minEntryBytes, std::uint32_t& count);
  // The text and int32 lists (int32 count first); false with a log line when damaged, with what
  // was read before the damage kept.
  bool TextList(std::vector<kiv::String>& texts);
  bool Int32List(std::vector<std::int32_t>& values);
  std::size_t Left() const { return size_ - position_; }
  // Logs the damage once for this record; always false.
  bool Damaged();

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  const char* name_;
  bool logged_ = false;
};

}  // namespace profile_records
