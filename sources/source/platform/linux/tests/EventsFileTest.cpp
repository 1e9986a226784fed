// The events file of headless runs: what each line gives, the order of delivery, and lines that
// are refused with their number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "host/EventsFile.h"
#include "testkit/TempDir.h"

namespace {

using host::EventsFile;
using host::ScriptedEventKind;

TEST(EventsFile, EveryEventAndTheOrderOfDelivery) {
  const EventsFile file = EventsFile::Parse(
      "# a comment, then a blank line\n"
      "\n"
      "3 touch moved 2 -1.5 7e1\r\n"
      "\t1  resign \n"
      "3 touch cancelled 2 0 0\n"
      "2 background\n"
      "2 active\n"
      "0 memory-warning\n"
      "4 back\n"
      "9 terminate");
  ASSERT_TRUE(file.ok) << file.error;
  std::vector<std::string> seen;
  host::EventsPlayer player(file);
  for (std::int64_t frame = 0; frame < 10; ++frame)
    player.ForFrame(frame, [&](const host::ScriptedEvent& e) {
      seen.push_back(std::to_string(frame) + ":" + std::to_string(static_cast<int>(e.kind)));
    });
  EXPECT_EQ(seen, (std::vector<std::string>{"0:4", "1:0", "2:1", "2:2", "3:5", "3:5", "4:6", "9:3"}));
  const host::ScriptedEvent& moved = file.events[4];
  EXPECT_EQ(moved.kind, ScriptedEventKind::kTouch);
  EXPECT_EQ(moved.touch.phase, ios::TouchPhase::kMoved);
  EXPECT_EQ(moved.touch.id, 2u);
  EXPECT_EQ(moved.touch.x, -1.5);
  EXPECT_EQ(moved.touch.y, 70.0);
  EXPECT_EQ(file.events[5].touch.phase, ios::TouchPhase::kCancelled);
}

TEST(EventsFile, ABadLineRefusesTheFileWithItsNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  const std::string longWait = "wait " + std::string(1001, 'x');
  const Case cases[] = {
      {"0 resign\nx resign\n", "line 2:"},
      {"-1 resign", "line 1:"},
      {"1000000001 resign", "line 1:"},
      {"99999999999999999999999 resign", "line 1:"},
      {"0", "line 1: an event"},
      {"\n\n0 sleep", "line 3: unknown event 'sleep'"},
      {"0 resign now", "line 1:"},
      {"0 touch began 1 2", "line 1: a touch needs"},
      {"0 touch stationary 1 2 3", "line 1: unknown touch phase"},
      {"0 touch began one 2 3", "line 1: bad touch id"},
      {"0 touch began 1 nan 3", "line 1: bad touch position"},
      {"0 touch began 1 2 inf", "line 1: bad touch position"},
      {"0 touch began 1 2 1e300", "line 1: bad touch position"},
      {"0 touch began 1 0x10 3", "line 1: bad touch position"},
      {"0 RESIGN", "line 1: unknown event"},
      {"0 resign\nwait \t \n", "line 2: a wait needs"},
      {"wait", "line 1: a wait needs"},
      {longWait.c_str(), "line 1: a wait's text is longer"},
  };
  for (const Case& c : cases) {
    const EventsFile file = EventsFile::Parse(c.text);
    EXPECT_FALSE(file.ok) << c.text;
    EXPECT_EQ(file.error.rfind(c.error, 0), 0u) << c.text << " -> " << file.error;
    EXPECT_TRUE(file.events.empty());
    EXPECT_TRUE(file.waits.empty());
  }
}

TEST(EventsFile, ReadsAFileAndRefusesAMissingOne) {
  testkit::TempDir dir;
  const EventsFile file = EventsFile::Read(dir.Write("events.txt", "4 active\n").string());
  ASSERT_TRUE(file.ok);
  ASSERT_EQ(file.events.size(), 1u);
  EXPECT_EQ(file.events[0].frame, 4);
  const EventsFile missing = EventsFile::Read((dir.Path() / "none.txt").string());
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("none.txt"), std::string::npos);
}

// Events after a wait count their frames from the frame after the one that logged its text, and
// the watch for the text starts only once the events above it have been delivered: a line logged
// earlier, or by another frame than the awaited one, moves nothing.
TEST(EventsFile, WaitsCountFramesFromTheLoggedLine) {
  const EventsFile file = EventsFile::Parse(
      "1 resign\n"
      "3 active\n"
      "wait  [Screen] the map opens  \n"
      "0 back\n"
      "2 memory-warning\n"
      "wait [Screen] the pop-up opens\n"
      "wait [Screen] the team opens\n"
      "1 terminate\n");
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.waits, (std::vector<std::string>{"[Screen] the map opens", "[Screen] the pop-up opens",
                                                  "[Screen] the team opens"}));
  // What each frame logs while it runs, after its events were delivered.
  const std::vector<std::pair<std::int64_t, const char*>> logged = {
      {2, "[Screen] the map opens"},     // before the events above the wait were all delivered
      {6, "[Screen] the map opens"},     // counts: the next events go to frames 7 and 9
      {8, "[Screen] the pop-up opens"},  // too early: frame 9's event is still to come
      {9, "[Screen] the team opens"},    // too early: the pop-up has not been seen
      {12, "[Screen] the pop-up opens"},
      {12, "[Screen] the team opens"},  // the same frame: armed only when the frame after starts
      {15, "[Screen] the team opens"},
  };
  host::EventsPlayer player(file);
  std::vector<std::string> seen;
  for (std::int64_t frame = 0; frame < 20; ++frame) {
    player.ForFrame(frame, [&](const host::ScriptedEvent& e) {
      seen.push_back(std::to_string(frame) + ":" + std::to_string(static_cast<int>(e.kind)));
    });
    for (const auto& [at, text] : logged)
      if (at == frame) KIV_LOG(kiv::kLogInfo72, "%s", text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1:0", "3:2", "7:6", "9:4", "17:3"}));
  EXPECT_TRUE(player.WaitingFor().empty());
}

TEST(EventsFile, APlayerStillWaitingSaysForWhat) {
  const EventsFile file = EventsFile::Parse("wait [Screen] never\n0 back\n");
  ASSERT_TRUE(file.ok) << file.error;
  host::EventsPlayer player(file);
  int delivered = 0;
  for (std::int64_t frame = 0; frame < 5; ++frame)
    player.ForFrame(frame, [&](const host::ScriptedEvent&) { ++delivered; });
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(player.WaitingFor(), "[Screen] never");
}

}  // namespace
