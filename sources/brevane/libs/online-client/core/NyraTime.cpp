#include "online-client/core/NyraTime.h"

#include <ctime>

#include "sdkutils/TimeText.h"

namespace NyraUtils {

void FormatUtcTime(std::int64_t seconds, std::string& out) {
  const std::time_t value = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!::gmtime_r(&value, &tm)) return;
  char buffer[128];
  const std::size_t length = std::strftime(buffer, sizeof buffer, sdkutils::kDefaultTimeFormat, &tm);
  if (length > 0) out.assign(buffer, length);
}

}  // namespace NyraUtils
