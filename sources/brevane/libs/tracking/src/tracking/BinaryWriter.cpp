#include "tracking/BinaryWriter.h"

#include <bit>
#include <cstring>

#include "tracking/Value.h"

namespace vtotv3 {

void BinaryWriter::WriteVarUint64(std::uint64_t value, std::vector<std::uint8_t>& out) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

void BinaryWriter::WriteVarUint(std::uint32_t value, std::vector<std::uint8_t>& out) { WriteVarUint64(value, out); }

void BinaryWriter::WriteVarInt(std::int64_t value, std::vector<std::uint8_t>& out) {
  // The magnitude as unsigned arithmetic, so that the most negative value keeps its own.
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint8_t first = static_cast<std::uint8_t>(magnitude & 0x3F);
  if (negative) first |= 0x40;
  if (magnitude >= 64) first |= 0x80;
  out.push_back(first);
  if (magnitude >= 64) WriteVarUint64(magnitude >> 6, out);
}

void BinaryWriter::WriteUint64(std::uint64_t value, std::vector<std::uint8_t>& out) {
  out.push_back(kUint64Tag);
  WriteVarUint64(value, out);
}

void BinaryWriter::WriteDouble(double value, std::vector<std::uint8_t>& out) {
  out.push_back(kDoubleTag);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void BinaryWriter::WriteString(std::string_view text, std::vector<std::uint8_t>& out) {
  const std::size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  out.push_back(kStringTag);
  WriteVarUint64(text.size(), out);
  out.insert(out.end(), text.begin(), text.end());
}

void BinaryWriter::WriteMapOpening(std::uint32_t count, std::vector<std::uint8_t>& out) {
  out.push_back(kMapTag);
  out.push_back(kUint32Tag);
  WriteVarUint(count, out);
}

void BinaryWriter::WriteValue(const JsonValue& value, std::vector<std::uint8_t>& out) {
  if (value.IsBool()) {
    out.push_back(kBoolTag);
    out.push_back(value.GetBool() ? 1 : 0);
  } else if (value.IsInt()) {
    out.push_back(kInt32Tag);
    WriteVarInt(value.GetInt(), out);
  } else if (value.IsUint()) {
    out.push_back(kUint32Tag);
    WriteVarUint(value.GetUint(), out);
  } else if (value.IsInt64()) {
    out.push_back(kInt64Tag);
    WriteVarInt(value.GetInt64(), out);
  } else if (value.IsUint64()) {
    WriteUint64(value.GetUint64(), out);
  } else if (value.IsDouble()) {
    WriteDouble(value.GetDouble(), out);
  } else if (value.IsString()) {
    WriteString(std::string_view(value.GetString(), value.GetStringLength()), out);
  } else {
    WriteString(kNotAvailable, out);
  }
}

}  // namespace vtotv3
