// UTC time texts, including dates past 2038.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "sdkutils/Diagnostics.h"
#include "sdkutils/TimeText.h"

namespace {

TEST(TimeText, FormatTime) {
  EXPECT_EQ(sdkutils::FormatTime(-1, "%Y-%m-%d %H:%M:%S"), "1969-12-31 23:59:59");
  EXPECT_EQ(sdkutils::FormatTime(0, "%Y-%m-%d %H:%M:%S"), "1970-01-01 00:00:00");
  EXPECT_EQ(sdkutils::FormatTime(1577836800, sdkutils::kDefaultTimeFormat), "2020-01-01 00:00:00Z");
  EXPECT_EQ(sdkutils::FormatTime(2147483647, "%Y-%m-%d %H:%M:%S"), "2038-01-19 03:14:07");
  EXPECT_EQ(sdkutils::FormatTime64(4102444800, "%Y-%m-%d"), "2100-01-01");
  // The result must fit format length x 4 + 30 bytes; a long expansion gives the empty text.
  EXPECT_EQ(sdkutils::FormatTime(0, "%c%c%c%c%c%c"), "");
  EXPECT_EQ(sdkutils::FormatTime(0, ""), "");
}

TEST(TimeText, FormatUtcNow) {
  EXPECT_EQ(sdkutils::FormatUtcNow(std::string(101, 'Y')), "");
  EXPECT_EQ(sdkutils::FormatUtcNow(std::string(100, 'Y')), std::string(100, 'Y'));
  // What it formats is the current UTC time: read back, it lies between two readings of the clock.
  const std::int64_t before = std::time(nullptr);
  const std::string now = sdkutils::FormatUtcNow("%Y-%m-%d %H:%M:%S");
  const std::int64_t after = std::time(nullptr);
  const std::int64_t parsed = sdkutils::ParseDateTime(now);
  EXPECT_GE(parsed, before);
  EXPECT_LE(parsed, after);
}

TEST(TimeText, ParseDateTimeTable) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"2020-01-01 00:00:00", 1577836800},
      {"1970-01-01 00:00:00", 0},
      {"1969-12-31 23:59:59", -1},
      {"2020/01/01T00:00:00Z", 1577836800},  // any one separator
      {"2020-01-01", 1577836800},            // missing numbers read as 0
      {"2024-02-29 12:30:15", 1709209815},   // leap day
      {"2038-01-19 03:14:08", 2147483648},   // one past the 32-bit range
      {"2100-03-01 00:00:00", 4107542400},
      {"2020-13-01 00:00:00", 1609459200},  // month 13 carries into the next year
      {"", -1},
      {"garbage", -1},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(sdkutils::ParseDateTime(text), seconds) << text;
}

TEST(TimeText, UtcSecondsCarriesMonthsAndRefusesNegatives) {
  std::tm tm{};
  tm.tm_year = 120;
  tm.tm_mon = -1;  // December of the year before
  tm.tm_mday = 1;
  EXPECT_EQ(sdkutils::UtcSeconds(tm), 1575158400);
  tm.tm_year = 69;
  tm.tm_mon = 11;
  tm.tm_mday = 31;
  EXPECT_EQ(sdkutils::UtcSeconds(tm), -1);
  tm.tm_year = 200;  // 2100: far past the 32-bit range
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  EXPECT_EQ(sdkutils::UtcSeconds(tm), 4102444800);
}

TEST(TimeText, ParseLocalDateTimeUsesTheLocalZone) {
  // The local reading of a text equals mktime of the same fields.
  std::tm tm{};
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &tm);
  tm.tm_year = 121;
  tm.tm_mon = 5;
  tm.tm_mday = 15;
  tm.tm_hour = 8;
  tm.tm_min = 30;
  tm.tm_sec = 0;
  EXPECT_EQ(sdkutils::ParseLocalDateTime("2021-06-15 08:30:00"), static_cast<std::int64_t>(std::mktime(&tm)));
}

TEST(Diagnostics, RecordsKeepTheirFieldsAndHooksChangeNothing) {
  const sdkutils::FailureRecord record(1, "Connection.cpp", "Send", 40, "refused");
  sdkutils::ReportFailure(record);
  EXPECT_EQ(record.kind, 1);
  EXPECT_EQ(record.location, "Connection.cpp");
  EXPECT_EQ(record.function, "Send");
  EXPECT_EQ(record.line, 40);
  EXPECT_EQ(record.message, "refused");
  EXPECT_STREQ(sdkutils::kSuccessText, "Success!");
}

}  // namespace
