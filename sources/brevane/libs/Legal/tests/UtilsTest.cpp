// The shared helpers: version comparison, ages and birth dates on a fixed clock, the weekend play
// hour, the seconds to the next hour, id lists and game-type names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Legal/Utils.h"
#include "LegalTestSupport.h"

namespace {

namespace utils = Legal::Utils;

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(LegalUtils, CompareVersionsTable) {
  struct Case {
    std::string first;
    std::string second;
    int expected;  // the sign
  };
  const std::vector<Case> cases = {
      {"1.2", "1.2.0", 0},
      {"1.10", "1.9", 1},
      {"1.2.3.4", "1.2.3", 0},  // the version part of the first is "1.2.3"
      {"build2", "2", 0},
      {"abc", "1.0", 1},  // no version part: byte by byte
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {"", "", 0},
      {"20.0.0", "21.0.0", -1},
      {"21.0.0", "20.0.0", 1},
      {"v21.0.0-beta", "21.0.0", 0},
      {"1.2.x", "1.2", 0},  // the expression backs off to "1.2"
      {"1.x", "1", 0},
      {"1.*", "1.0", -1},  // "*" is below every number
      // A 30-digit component: read in 64 bits, saturating, never wrapping below a small one.
      {"1.123456789012345678901234567890", "1.99", 1},
      {"123456789012345678901234567890", "123456789012345678901234567891", 0},  // both saturate
      {"4294967296.0", "1.0", 1},                                               // would wrap to 0 in 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(utils::CompareVersions(c.first, c.second)), c.expected) << c.first << " vs " << c.second;
    EXPECT_EQ(Sign(utils::CompareVersions(c.second, c.first)), -c.expected) << c.second << " vs " << c.first;
  }
}

TEST(LegalUtils, VersionPartIsWhatTheExpressionFinds) {
  // What the expression (\d+\.)?(\d+\.)?(\*|\d+) finds first in each text (the fuzz target
  // checks the same against the expression itself on arbitrary texts).
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},       {"abc", ""},          {"1", "1"},
      {"1.2", "1.2"}, {"1.2.3.4", "1.2.3"}, {"x1.y", "1"},
      {"1..2", "1"},  {"1.2.x", "1.2"},     {"1.x", "1"},
      {"*", "*"},     {"a*1", "*"},         {"12.34.*.5", "12.34.*"},
      {".5", "5"},    {"v 3.0-rc2", "3.0"}, {"9.", "9"},
      {"..", ""},     {"1.2.", "1.2"},      {"0001.0002", "0001.0002"},
      {"1.*", "1.*"}, {"1.2.3*", "1.2.3"},
  };
  for (const auto& [text, part] : cases) EXPECT_EQ(std::string(utils::VersionPart(text)), part) << text;
}

// A zone with daylight saving: the helpers work in UTC and must not depend on it.
class LegalDates : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    hadZone_ = zone != nullptr;
    if (hadZone_) savedZone_ = zone;
    setenv("TZ", "America/New_York", 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", savedZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string savedZone_;
};

TEST_F(LegalDates, BirthDatesAndAgesOnAFixedClock) {
  // 2024-03-10 12:00:00 UTC, the day New York moves its clocks.
  legaltest::FixedNow now(1710072000);
  struct Case {
    std::int32_t age;
    std::string birthDate;
    std::int32_t ageBack;
  };
  const std::vector<Case> cases = {
      {0, "2024-03-09", 0},
      {10, "2014-03-10", 10},  // 3652.5 days and one more reach back to midnight
      {99, "1925-03-09", 99},  // before 1970, past the reach of 32-bit arithmetic
      {150, "1874-03-09", 150},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils::BirthDateFromAge(c.age), c.birthDate) << c.age;
    EXPECT_EQ(utils::AgeFromBirthDate(c.birthDate), c.ageBack) << c.birthDate;
  }
  EXPECT_EQ(utils::AgeFromBirthDate(""), -1);
  EXPECT_EQ(utils::AgeFromBirthDate("abc"), 0);
  EXPECT_EQ(utils::AgeFromBirthDate("2024-12-01"), -1);  // later this year
  EXPECT_EQ(utils::AgeFromBirthDate("2025-01-01"), 0);   // a later year
  EXPECT_EQ(utils::AgeFromBirthDate("2014-03-10"), 10);  // the birthday itself
  EXPECT_EQ(utils::AgeFromBirthDate("2014-03-11"), 9);
}

TEST_F(LegalDates, YearsBetweenAndUtcTimeTexts) {
  struct Case {
    std::string later;
    std::string earlier;
    bool read;
    std::int32_t years;
  };
  const std::vector<Case> cases = {
      {"2024-03-10 12:00:00Z", "2000-03-10", true, 24},
      {"2024-03-10", "2000-03-11", true, 23},
      {"2024-03-10", "2000-04-01", true, 23},
      {"2024-03-10", "2024-04-01", true, -1},
      {"2024-03-10", "2025-01-01", false, 0},
      {"2024-03", "2000-01-01", false, 0},
      {"2024/03/10", "2000-01-01", false, 0},
      {" 2024-03-10", "+2000-01-01", true, 24},
      {"99999999999-01-01", "2000-01-01", true, 2147483647},
  };
  for (const Case& c : cases) {
    std::int32_t years = 12345;
    EXPECT_EQ(utils::YearsBetween(c.later, c.earlier, years), c.read) << c.later << " / " << c.earlier;
    if (c.read) {
      EXPECT_EQ(years, c.years) << c.later << " / " << c.earlier;
    }
  }
  EXPECT_EQ(utils::FormatUtcTime(0), "1970-01-01 00:00:00Z");
  EXPECT_EQ(utils::FormatUtcTime(4102444800u), "2100-01-01 00:00:00Z");
  EXPECT_EQ(utils::FormatUtcTime(~std::uint64_t{0}), "");
}

TEST_F(LegalDates, TheWeekendPlayHour) {
  // 2024-03-09 is a Saturday, 2024-03-07 a Thursday, 2024-03-08 a Friday, 2024-03-11 a Monday.
  struct Case {
    std::int64_t when;
    bool expected;
  };
  const std::vector<Case> cases = {
      {1709987400, true},   // Saturday 12:30:00
      {1709985599, false},  // Saturday 11:59:59
      {1709985600, true},   // Saturday 12:00:00
      {1709989199, true},   // Saturday 12:59:59
      {1709989200, false},  // Saturday 13:00:00
      {1709814600, false},  // Thursday 12:30:00
      {1709901000, true},   // Friday 12:30:00
      {1710073800, true},   // Sunday 12:30:00
      {1710160200, false},  // Monday 12:30:00
  };
  legaltest::FixedNow now(0);
  for (const Case& c : cases) {
    now.Set(c.when);
    EXPECT_EQ(utils::IsWeekendPlayHour(), c.expected) << c.when;
  }
}

TEST_F(LegalDates, SecondsToTheNextHour) {
  legaltest::FixedNow now(0);
  const std::vector<std::pair<std::int64_t, std::int32_t>> cases = {
      {1710072000, 3600}, {1710072001, 3599},     {1710075599, 1}, {1710040200, 3000}, {-1, 1},
      {-3600, 3600},      {4102444800 + 59, 3541}};
  for (const auto& [when, seconds] : cases) {
    now.Set(when);
    EXPECT_EQ(utils::SecondsToNextHour(), seconds) << when;
  }
}

TEST(LegalUtils, IdListsAndGameTypeNames) {
  std::vector<std::int32_t> list;
  for (const std::int32_t id : {5, 3, 5, 84, 3, 0}) utils::AddUnique(id, list);
  EXPECT_EQ(list, (std::vector<std::int32_t>{5, 3, 84, 0}));
  EXPECT_TRUE(utils::Contains(84, list));
  EXPECT_FALSE(utils::Contains(1, list));
  EXPECT_FALSE(utils::Contains(1, {}));

  const std::vector<std::pair<std::int32_t, std::string>> names = {{0, ""},
                                                                   {1, "Adult_Games_ads_off"},
                                                                   {2, "Adult_Games_ads_on"},
                                                                   {3, "Mixt_Standard"},
                                                                   {4, "Mixt_Plus"},
                                                                   {5, "Kids"},
                                                                   {6, ""},
                                                                   {-1, ""}};
  for (const auto& [type, name] : names) EXPECT_EQ(Legal::GetGameTypeName(type), name) << type;
}

}  // namespace
