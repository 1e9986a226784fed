#pragma once
// vtotv3::BinaryWriter: the tagged binary form in which packages travel to the tracking service.
// Every value carries a one-byte tag; integers and lengths are variable-length numbers (7 bits a
// byte, least significant group first, bit 7 set on every byte but the last). The writers append
// to the byte vector and leave what it holds in place.
//
//   tag   value                                    payload
//   0x20  boolean                                  unsigned varint 0 or 1
//   0x3B  integer fitting a signed 32-bit number   signed varint
//   0x43  integer fitting an unsigned 32-bit one   unsigned varint
//   0x6F  other signed 64-bit integer              signed varint
//   0x77  integer above the signed 64-bit range    unsigned varint
//   0x87  floating-point number                    IEEE-754 double, most significant byte first
//   0x8B  text                                     unsigned varint length, the bytes
//   0x93  map, or the events array                 0x43, unsigned varint count, the entries
//   0x13  one element of the events array          a map follows
//   0x9B  start of a package                       the root map follows
//
// A signed varint's first byte holds bit 7 when more bytes follow, bit 6 for a negative value and
// the magnitude's low 6 bits; the unsigned varint of the magnitude shifted right by 6 follows. The
// most negative numbers keep their value this way (−2147483648 is 3B C0 80 80 80 10).
#include <cstdint>
#include <string_view>
#include <vector>

#include "tracking/TrackingJson.h"

namespace vtotv3 {

class BinaryWriter {
 public:
  static constexpr std::uint8_t kBoolTag = 0x20;
  static constexpr std::uint8_t kInt32Tag = 0x3B;
  static constexpr std::uint8_t kUint32Tag = 0x43;
  static constexpr std::uint8_t kInt64Tag = 0x6F;
  static constexpr std::uint8_t kUint64Tag = 0x77;
  static constexpr std::uint8_t kDoubleTag = 0x87;
  static constexpr std::uint8_t kStringTag = 0x8B;
  static constexpr std::uint8_t kMapTag = 0x93;
  static constexpr std::uint8_t kElementTag = 0x13;
  static constexpr std::uint8_t kPackageTag = 0x9B;

  // One leaf value with its tag, the tag chosen by the value, not by how it is held; a null, an
  // object or an array is the text "N/A".
  static void WriteValue(const JsonValue& value, std::vector<std::uint8_t>& out);
  // Tag 0x8B, the length and the bytes up to the first NUL.
  static void WriteString(std::string_view text, std::vector<std::uint8_t>& out);
  // 0x93, 0x43 and the count: the opening of a map or of the events array.
  static void WriteMapOpening(std::uint32_t count, std::vector<std::uint8_t>& out);
  // Untagged variable-length numbers.
  static void WriteVarUint(std::uint32_t value, std::vector<std::uint8_t>& out);
  static void WriteVarUint64(std::uint64_t value, std::vector<std::uint8_t>& out);
  static void WriteVarInt(std::int64_t value, std::vector<std::uint8_t>& out);
  // The tagged 0x77 and 0x87 forms.
  static void WriteUint64(std::uint64_t value, std::vector<std::uint8_t>& out);
  static void WriteDouble(double value, std::vector<std::uint8_t>& out);
};

}  // namespace vtotv3
