// The registry of tracking sessions: one session per login name, named so; none for the empty name.
#include <gtest/gtest.h>

#include "Online/TrackingSessions.h"

namespace {

TEST(TrackingSessionsTest, OneNamedSessionPerLoginNameAndNoneForTheEmptyName) {
  EXPECT_EQ(TrackingSessions::Instance(), nullptr);
  {
    TrackingSessions sessions;
    EXPECT_EQ(TrackingSessions::Instance(), &sessions);
    TrackingSession* anna = sessions.Get("keld:anna");
    ASSERT_NE(anna, nullptr);
    EXPECT_STREQ(anna->name.CStr(), "keld:anna");
    EXPECT_EQ(sessions.Get("keld:anna"), anna);
    EXPECT_NE(sessions.Get("anonymous:"), anna);
    EXPECT_EQ(sessions.Get(""), nullptr);
    EXPECT_EQ(sessions.Size(), 3u) << "the empty name leaves an empty entry";
    sessions.Clear();
    EXPECT_EQ(sessions.Size(), 0u);
  }
  EXPECT_EQ(TrackingSessions::Instance(), nullptr);
}

}  // namespace
