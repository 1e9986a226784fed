// The client's log line and its parameter names.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "online-client/core/NyraLog.h"
#include "online-client/core/NyraParameterNames.h"
#include "testkit/TempDir.h"

namespace {

class NyraLogTest : public testkit::TempDirTest {
 protected:
  // Output and threshold are set through free functions and outlast a test, so they are put back
  // here.
  void TearDown() override {
    NyraLogSetOutput(nullptr);
    NyraLogSetThreshold(0);
  }
  // What one log call writes.
  std::string Written(std::uint32_t threshold, std::uint32_t level, const char* message) {
    // Mode "w" empties the file, so each call reads back its own line alone.
    const std::string path = dir_.Str() + "/log.txt";
    std::FILE* out = std::fopen(path.c_str(), "w");
    EXPECT_NE(out, nullptr);
    NyraLogSetOutput(out);
    NyraLogSetThreshold(threshold);
    NyraLog(level, "%s", message);
    // The log lets go of the file before it is closed, and the close flushes the text before it is
    // read.
    NyraLogSetOutput(nullptr);
    std::fclose(out);
    return dir_.Read("log.txt");
  }
};

TEST_F(NyraLogTest, LevelsUpToTheThreshold) {
  struct Case {
    std::uint32_t threshold;
    std::uint32_t level;
    const char* line;
  };
  // A line is written when its level is at most the threshold. Level 0 has an empty label, and
  // levels above 5 share VERBOSE. The last row needs an unsigned comparison.
  const Case cases[] = {
      {0, 4, ""},
      {0, 0, "[NYRA_] msg\n"},
      {0, 1, ""},
      {1, 1, "[NYRA_FATAL] msg\n"},
      {4, 2, "[NYRA_MAJOR] msg\n"},
      {4, 3, "[NYRA_MINOR] msg\n"},
      {4, 4, "[NYRA_INFO] msg\n"},
      {4, 5, ""},
      {9, 5, "[NYRA_VERBOSE] msg\n"},
      {9, 7, "[NYRA_VERBOSE] msg\n"},
      {0xFFFFFFFFu, 0xFFFFFFFFu, "[NYRA_VERBOSE] msg\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.threshold, c.level, "msg"), c.line) << c.threshold << " " << c.level;
}

TEST_F(NyraLogTest, TheMessageIsAnArgumentNotAFormat) {
  EXPECT_EQ(Written(0, 0, "100% %s %n"), "[NYRA_] 100% %s %n\n");
}

TEST(NyraParameterNamesTest, DistinctPlainNames) {
  std::set<std::string_view> seen;
  std::string_view longest;
  for (std::string_view name : NyraParameterNames::kAll) {
    EXPECT_TRUE(seen.insert(name).second) << name;
    // Stops here because back() on an empty name is undefined.
    ASSERT_FALSE(name.empty());
    EXPECT_NE(name.back(), ' ') << name;
    // Printable ASCII without the space.
    for (char ch : name) EXPECT_TRUE(ch > ' ' && ch < 127) << name;
    // Strictly longer, so the first of equally long names is kept.
    if (name.size() > longest.size()) longest = name;
  }
  EXPECT_EQ(seen.size(), 105u);
  EXPECT_EQ(longest, "seconds_since_last_login");
  EXPECT_EQ(NyraParameterNames::kAll.front(), "global_device_id");
  EXPECT_EQ(NyraParameterNames::kAll.back(), "leaderboard_ro");
}

}  // namespace
