// The roles the save game asks of higher libraries, left out: each says so once per object and
// answers as an absent service would (no chapter holds the saves; no server clock, the local time).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Profile/ProfileRoles.h"
#include "ProfileTestSupport.h"
#include "testkit/LogCapture.h"

namespace {

TEST(ProfileRoles, AMissingRoleLogsItsLineOnceAndAnswersAsAbsent) {
  profile_test::PinnedClock clock(1767225600000);
  struct Case {
    const char* line;
    std::function<void()> use;
  };
  NullProfileTutorial tutorial;
  NullServerClock server;
  const Case cases[] = {
      {"no tutorial service: saving during lessons off",
       [&] {
         EXPECT_FALSE(tutorial.IsCurrentChapter(kiv::String("SaveTeamProfileBoosterUse")));
         tutorial.InitChapters();
       }},
      {"no server clock service: server time off",
       [&] {
         EXPECT_FALSE(server.Exists());
         EXPECT_EQ(server.SynchronisedNow(), 0);
         EXPECT_EQ(server.Now(), 1767225600);
         std::int64_t word = 5, offset = 5;
         server.GetState(word, offset);
         EXPECT_EQ(word, 0);
         EXPECT_EQ(offset, 0);
       }},
  };
  for (const Case& c : cases) {
    testkit::LogCapture log;
    c.use();
    c.use();
    EXPECT_EQ(log.Count(c.line), 1u) << c.line;
  }
}

}  // namespace
