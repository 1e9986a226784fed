/*
 * Decodes one tagged package or envelope into JSON text in a single forward pass. The opening tag
 * picks text or integer keys for the root map; maps and values then call each other recursively,
 * appending to one output string while a cursor moves through the input. A false from a nested
 * call ends the whole read, and the half-written text is dropped with it. Bytes after the root map
 * stay unread, and the consumed size tells the caller where they start.
 */
#include "testkit/TrackingBinary.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace testkit {
namespace {

// The root map is level 1, and a plain value counts one level deeper than the map that holds it,
// just as a nested map does.
constexpr int kMaxDepth = 16;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Top(std::string& out) {
    std::uint8_t tag = 0;
    if (!Byte(tag)) return false;
    if (tag == 0x9B) return Map(out, 1, false);
    if (tag == 0xA3) return Map(out, 1, true);
    return false;
  }
  std::size_t Position() const { return at_; }

 private:
  bool Byte(std::uint8_t& b) {
    if (at_ >= bytes_.size()) return false;
    b = bytes_[at_++];
    return true;
  }
  // Seven bits per byte, lowest group first, with the top bit set when more follow: 0xAC 0x02
  // gives 44 + (2 << 7) = 300. The tenth byte has room for a single bit, so a larger group there
  // is refused, and so is a continuation beyond it.
  bool VarUint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      const std::uint64_t group = b & 0x7F;
      if (shift == 63 && group > 1) return false;
      value |= group << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  // The signed form's sign and magnitude.
  bool VarInt(bool& negative, std::uint64_t& magnitude) {
    // Bit 7 announces more bytes, bit 6 is the sign and the low six bits start the magnitude: 0xC1
    // 0x01 is negative with 1 + (1 << 6), so -65.
    std::uint8_t first = 0;
    if (!Byte(first)) return false;
    negative = (first & 0x40) != 0;
    magnitude = first & 0x3F;
    if (first & 0x80) {
      std::uint64_t high = 0;
      // Six bits are already taken, so a high part of more than 58 bits would lose its top in the
      // shift.
      if (!VarUint(high) || high > (std::numeric_limits<std::uint64_t>::max() >> 6)) return false;
      magnitude |= high << 6;
    }
    return true;
  }
  static void Number(std::string& out, bool negative, std::uint64_t magnitude) {
    if (negative && magnitude != 0) out += '-';
    out += std::to_string(magnitude);
  }
  static void Quote(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (u < 0x20) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[u >> 4];
        out += kHex[u & 15];
      } else {
        out += c;
      }
    }
    out += '"';
  }
  bool Text(std::string& out) {
    std::uint64_t length = 0;
    // Comparing with the bytes that remain, instead of adding the length to at_, keeps a huge
    // length from overflowing.
    if (!VarUint(length) || length > bytes_.size() - at_) return false;
    Quote(out, std::string_view(reinterpret_cast<const char*>(bytes_.data() + at_), length));
    at_ += length;
    return true;
  }
  bool Count(std::uint64_t& count) {
    std::uint8_t tag = 0;
    if (!Byte(tag) || tag != 0x43 || !VarUint(count)) return false;
    // Every entry takes at least one byte.
    return count <= bytes_.size() - at_;
  }
  // Reads its own 0x93 opening.
  bool Map(std::string& out, int depth, bool integerKeys) {
    std::uint8_t tag = 0;
    if (depth > kMaxDepth || !Byte(tag) || tag != 0x93) return false;
    std::uint64_t count = 0;
    if (!Count(count)) return false;
    out += '{';
    for (std::uint64_t i = 0; i < count; ++i) {
      if (i > 0) out += ',';
      std::uint8_t keyTag = 0;
      if (!Byte(keyTag)) return false;
      std::string key;
      // The key's tag must suit the kind of map. Nested maps take text keys even inside an
      // envelope, because Value passes false for integerKeys.
      if (keyTag == 0x8B && !integerKeys) {
        if (!Text(key)) return false;
      } else if (keyTag == 0x43 && integerKeys) {
        std::uint64_t number = 0;
        if (!VarUint(number)) return false;
        Quote(key, std::to_string(number));
      } else {
        return false;
      }
      out += key;
      out += ':';
      // The key already carries its JSON quotes here, hence the quoted comparison. 0x93 opens a
      // map as well as this array, so the key's name decides which one is read, at any depth.
      if (key == "\"events\"" && at_ < bytes_.size() && bytes_[at_] == 0x93) {
        if (!Events(out, depth + 1)) return false;
      } else if (!Value(out, depth + 1)) {
        return false;
      }
    }
    out += '}';
    return true;
  }
  bool Events(std::string& out, int depth) {
    ++at_;  // 0x93
    std::uint64_t count = 0;
    if (!Count(count)) return false;
    out += '[';
    for (std::uint64_t i = 0; i < count; ++i) {
      if (i > 0) out += ',';
      std::uint8_t tag = 0;
      if (!Byte(tag) || tag != 0x13 || !Value(out, depth + 1)) return false;
    }
    out += ']';
    return true;
  }
  bool Value(std::string& out, int depth) {
    if (depth > kMaxDepth || at_ >= bytes_.size()) return false;
    const std::uint8_t tag = bytes_[at_];
    // Map reads the 0x93 itself, so the tag is only peeked at above and skipped after this test.
    if (tag == 0x93) return Map(out, depth, false);
    ++at_;
    bool negative = false;
    std::uint64_t magnitude = 0;
    switch (tag) {
      case 0x20:
        if (!VarUint(magnitude) || magnitude > 1) return false;
        out += magnitude ? "true" : "false";
        return true;
      case 0x3B:
        // The negative side reaches one further: magnitude 0x80000000 is valid with a minus sign
        // and refused without one.
        if (!VarInt(negative, magnitude) || magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
        Number(out, negative, magnitude);
        return true;
      case 0x43:
        if (!VarUint(magnitude) || magnitude > 0xFFFFFFFFull) return false;
        Number(out, false, magnitude);
        return true;
      case 0x6F:
        if (!VarInt(negative, magnitude) || magnitude > (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull))
          return false;
        Number(out, negative, magnitude);
        return true;
      case 0x77:
        if (!VarUint(magnitude)) return false;
        Number(out, false, magnitude);
        return true;
      case 0x87: {
        if (bytes_.size() - at_ < 8) return false;
        std::uint64_t bits = 0;
        // The most significant byte comes first.
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | bytes_[at_++];
        const double value = std::bit_cast<double>(bits);
        if (!std::isfinite(value)) {
          out += "null";
          return true;
        }
        // The shortest form of a double fits in 32 characters. 2.0 comes out as "2" and gets ".0"
        // added, while 1e+30 has an "e" and stays as it is.
        std::array<char, 32> text{};
        const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
        out.append(text.data(), result.ptr);
        // A whole number stays a floating-point one in the text.
        if (std::string_view(text.data(), result.ptr).find_first_of(".e") == std::string_view::npos) out += ".0";
        return true;
      }
      case 0x8B:
        return Text(out);
      default:
        return false;
    }
  }

  std::span<const std::uint8_t> bytes_;
  // Never passes bytes_.size(), so the remaining length bytes_.size() - at_ cannot wrap around.
  std::size_t at_ = 0;
};

}  // namespace

std::optional<TrackingBinaryRead> ReadTrackingBinary(std::span<const std::uint8_t> bytes) {
  Reader reader(bytes);
  TrackingBinaryRead read;
  if (!reader.Top(read.json)) return std::nullopt;
  read.consumed = reader.Position();
  return read;
}

}  // namespace testkit
