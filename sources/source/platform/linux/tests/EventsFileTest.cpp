// The events file of headless runs: what each line gives, the order of delivery, and lines that
// are refused with their number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  std::size_t next = 0;
  for (std::int64_t frame = 0; frame < 10; ++frame)
    file.ForFrame(frame, next, [&](const host::ScriptedEvent& e) {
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
  };
  for (const Case& c : cases) {
    const EventsFile file = EventsFile::Parse(c.text);
    EXPECT_FALSE(file.ok) << c.text;
    EXPECT_EQ(file.error.rfind(c.error, 0), 0u) << c.text << " -> " << file.error;
    EXPECT_TRUE(file.events.empty());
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

}  // namespace
