/*
 * Fills "{}" templates from a list of arguments. FormatArgs walks the template once from left to
 * right, copies plain text, and for a placeholder works out an index and a form before AppendArg
 * writes the value. No error is reported: a bad index or placeholder shows only in the resulting
 * text.
 */
#include "Legal/Fmt.h"

#include <limits>

namespace Legal {
namespace {

// Digits written from the last one backwards into a small buffer.
void AppendDecimal(std::string& out, std::uint64_t magnitude, bool negative) {
  // Enough for 18446744073709551615, which has 20 digits; the sign goes straight to out.
  char digits[21];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) out.push_back('-');
  while (count > 0) out.push_back(digits[--count]);
}

void AppendHex(std::string& out, std::uint32_t value, bool upper) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[8];
  std::size_t count = 0;
  // Runs at least once, so 0 gives "0". 26 is stored as "a" then "1" and read back as "1a".
  do {
    digits[count++] = alphabet[value & 0xFu];
    value >>= 4;
  } while (value != 0);
  while (count > 0) out.push_back(digits[--count]);
}

void AppendSigned(std::string& out, std::int64_t value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers the lowest value, whose magnitude does not fit a
  // signed 64-bit integer: -9223372036854775808 gives 9223372036854775808.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  AppendDecimal(out, magnitude, negative);
}

void AppendArg(std::string& out, const FmtArg& arg, char form) {
  const bool hex = form == 'x' || form == 'X';
  switch (arg.kind) {
    case FmtArg::Kind::kSigned32:
      if (hex) {
        // The cast keeps the low 32 bits, so -1 gives "ffffffff" and the value fits the eight
        // digits of AppendHex.
        AppendHex(out, static_cast<std::uint32_t>(arg.integer), form == 'X');
      } else {
        AppendSigned(out, arg.integer);
      }
      break;
    case FmtArg::Kind::kUnsigned32:
      if (hex) {
        AppendHex(out, static_cast<std::uint32_t>(arg.unsignedInteger), form == 'X');
      } else {
        AppendDecimal(out, arg.unsignedInteger, false);
      }
      break;
    // 64-bit values are always decimal.
    case FmtArg::Kind::kSigned64:
      AppendSigned(out, arg.integer);
      break;
    case FmtArg::Kind::kUnsigned64:
      AppendDecimal(out, arg.unsignedInteger, false);
      break;
    case FmtArg::Kind::kText:
      out.append(arg.text);
      break;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatArgs(std::string_view templateText, const FmtArg* args, std::size_t count) {
  std::string out;
  if (templateText.empty()) return out;
  // Without arguments the template comes back unparsed, so even a malformed placeholder is kept.
  if (count == 0) return std::string(templateText);
  out.reserve(128);
  // Counts "{}" only; "{N}" does not move it. With the arguments a and b, "{1}{}" gives "ba".
  std::size_t nextAuto = 0;
  const std::size_t size = templateText.size();
  std::size_t i = 0;
  while (i < size) {
    const char c = templateText[i];
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    // Both braces are taken at once, so the second cannot open a placeholder: "{{}" comes out
    // unchanged.
    if (i + 1 < size && templateText[i + 1] == '{') {
      out.append("{{");
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t index = 0;
    if (j < size && IsDigit(templateText[j])) {
      // An index too large for any argument list stays too large.
      while (j < size && IsDigit(templateText[j])) {
        const std::size_t digit = static_cast<std::size_t>(templateText[j] - '0');
        index = index > (std::numeric_limits<std::size_t>::max() - digit) / 10 ? std::numeric_limits<std::size_t>::max()
                                                                               : index * 10 + digit;
        ++j;
      }
    } else {
      index = nextAuto++;
    }
    char form = 0;
    // Each test checks the length before reading, so a template cut off after "{" or ":" falls to
    // the last branch. "{:}" counts as "{}".
    if (j < size && templateText[j] == '}') {
      j += 1;
    } else if (j + 1 < size && templateText[j] == ':' && templateText[j + 1] == '}') {
      j += 2;
    } else if (j + 2 < size && templateText[j] == ':' && (templateText[j + 1] == 'x' || templateText[j + 1] == 'X') &&
               templateText[j + 2] == '}') {
      form = templateText[j + 1];
      j += 3;
    } else {
      // A malformed placeholder ends the text.
      return out;
    }
    if (index < count) AppendArg(out, args[index], form);
    i = j;
  }
  return out;
}

}  // namespace Legal
