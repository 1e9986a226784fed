#pragma once
// UTC time texts of the online client's stored files.
#include <cstdint>
#include <string>

namespace NyraUtils {
// "%Y-%m-%d %H:%M:%SZ" of the seconds since 1970 in UTC ("1970-01-01 00:00:00Z"); out is left as
// it is when the time cannot be formatted. Any thread may call it.
void FormatUtcTime(std::int64_t seconds, std::string& out);
}  // namespace NyraUtils
