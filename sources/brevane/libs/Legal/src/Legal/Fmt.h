#pragma once
// The compliance library's "{}" formatter. Placeholders: "{}" takes the next argument, "{N}" the
// argument N, and ":x" or ":X" before the "}" writes a 32-bit integer in lower- or upper-case
// hexadecimal. "{{" stays "{{"; a "}" outside a placeholder is copied. An index past the arguments
// writes nothing; a malformed placeholder ends the text there. Texts from data or a server are
// arguments, never templates.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace Legal {

// One argument as the formatter presents it.
struct FmtArg {
  enum class Kind { kSigned32, kUnsigned32, kSigned64, kUnsigned64, kText };
  Kind kind = Kind::kText;
  std::int64_t integer = 0;
  std::uint64_t unsignedInteger = 0;
  std::string_view text;

  FmtArg(const std::string& value) : text(value) {}
  FmtArg(std::string_view value) : text(value) {}
  // A null pointer writes nothing.
  FmtArg(const char* value) : text(value == nullptr ? std::string_view() : std::string_view(value)) {}
  template <std::integral T>
  FmtArg(T value) {
    if constexpr (std::same_as<T, bool>) {
      kind = Kind::kSigned32;
      integer = value ? 1 : 0;
    } else if constexpr (std::is_signed_v<T>) {
      kind = sizeof(T) <= 4 ? Kind::kSigned32 : Kind::kSigned64;
      integer = value;
    } else {
      kind = sizeof(T) <= 4 ? Kind::kUnsigned32 : Kind::kUnsigned64;
      unsignedInteger = value;
    }
  }
  // An enumeration (a result code, a kind) as its number.
  template <typename T>
  requires std::is_enum_v<T> FmtArg(T value) : FmtArg(static_cast<std::underlying_type_t<T>>(value)) {}
};

// The formatting itself, over the arguments in order.
std::string FormatArgs(std::string_view templateText, const FmtArg* args, std::size_t count);

template <typename... Args>
std::string Fmt(std::string_view templateText, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return std::string(templateText);
  } else {
    const FmtArg list[] = {FmtArg(args)...};
    return FormatArgs(templateText, list, sizeof...(Args));
  }
}

}  // namespace Legal
