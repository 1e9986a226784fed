#pragma once
// The "{}" placeholder formatters: one function per combination of argument types, each returning
// a new string. A placeholder is "{" [index] [":" ["x" | "X"]] "}": without an index it takes the
// next argument in order; ":x" and ":X" ask for lower- and upper-case hexadecimal where the
// argument's rendering has it. "{{" stays as it is and opens nothing. A placeholder that is not
// closed ends the result just before its "{"; an index without an argument writes nothing.
//
// Format texts may come from data: they are only ever read by these functions, never by printf.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtwebtools {

enum FormatPresentation : std::uint8_t {
  kPresentationDecimal = 0x14,
  kPresentationLowerHex = 0x20,
  kPresentationUpperHex = 0x21,
};

// How one number is written.
struct FormatSpec {
  std::uint8_t width = 0;      // minimum characters of a number
  std::uint8_t precision = 0;  // fraction digits of a double: 0 selects 5, above 10 counts as 10
  std::uint8_t presentation = kPresentationDecimal;
  char fill = ' ';  // written in front of a number to reach the width
};

// Appenders: write at pos in out, growing it as needed, and advance pos.
// Text; null writes nothing.
void FormatAppendText(std::string& out, std::size_t& pos, const char* text, const FormatSpec& spec);
// Hexadecimal: the 32-bit pattern. Decimal: signed, fill characters first, then "-", then digits.
void FormatAppendInt(std::string& out, std::size_t& pos, std::int32_t value, const FormatSpec& spec);
// Hexadecimal as above; otherwise unsigned decimal with width and fill.
void FormatAppendHex64(std::string& out, std::size_t& pos, std::uint32_t value, const FormatSpec& spec);
// Always unsigned decimal with width and fill.
void FormatAppendUnsigned(std::string& out, std::size_t& pos, std::uint64_t value, const FormatSpec& spec);
// Integer part, then "." and the rounded fraction digits without trailing zeros ("2.5", "0.05",
// "3", "-0.25"). "nan", "inf" and "-inf" for the values that have no digits; magnitudes of 10^162
// or more are written as the largest integer part the formatter holds (162 nines).
void FormatAppendDouble(std::string& out, std::size_t& pos, double value, const FormatSpec& spec);

std::string FormatArgs_None(std::string_view format);  // the format unchanged, braces included
std::string FormatArgs_CStr(std::string_view format, const char* arg0);
std::string FormatArgs_CStrCStr(std::string_view format, const char* arg0, const char* arg1);
std::string FormatArgs_UInt(std::string_view format, std::int32_t arg0);
std::string FormatArgs_UIntUInt(std::string_view format, std::int32_t arg0, std::int32_t arg1);
std::string FormatArgs_Unsigned(std::string_view format, std::uint32_t arg0);
std::string FormatArgs_Ptr(std::string_view format, std::uintptr_t arg0);
std::string FormatArgs_PtrDouble4(std::string_view format, std::uintptr_t arg0, double arg1, double arg2, double arg3,
                                  double arg4);

}  // namespace vtwebtools
