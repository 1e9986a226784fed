#pragma once
// UUID texts: 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits of either case elsewhere.
#include <cstdint>
#include <string_view>

namespace sdkutils {

enum UuidResult : int { kUuidDone = 0, kUuidNotUuid = 1 };

bool IsUuidText(std::string_view text);

// Reads the 32 digits as four big-endian groups of eight, one word each, in order.
int UuidToWords(std::string_view text, std::uint32_t words[4]);

}  // namespace sdkutils
