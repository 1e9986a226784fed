/*
 * Checks the text that KIV_LOG produces, which levels get through, and what happens when no sink
 * is present. A LogCapture has to be alive before a message is logged, since it is what collects
 * the lines; its lifetime also ends the collecting. The tests then compare whole lines or search
 * them, skipping the source path where it depends on the build.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "testkit/LogCapture.h"

namespace {
std::string Suffix(const std::string& line) {  // the line without its "<path>:" prefix
  auto at = line.find(".cpp:");
  // Skips the four characters of ".cpp" and keeps the colon, so "a/b.cpp:12: info" becomes ":12:
  // info".
  return at == std::string::npos ? line : line.substr(at + 4);
}
// clang-format off
void LogAtLine(int value) { KIV_LOG(kiv::kLogInfo72, "Memory page alignment: %d", value); } constexpr int kLogAtLine = __LINE__;
// clang-format on
}  // namespace

TEST(Log, LineFormatAndLevelNames) {
  testkit::LogCapture capture;
  LogAtLine(16384);
  // kLogAtLine takes __LINE__ on the same source line as the KIV_LOG call, so the expected number
  // follows when code above moves. Splitting that line in two would break the match.
  const int line = kLogAtLine;
  ASSERT_EQ(capture.Lines().size(), 1u);
  const std::string expect = ":" + std::to_string(line) + ": info: Memory page alignment: 16384\n";
  EXPECT_EQ(Suffix(capture.Lines()[0]), expect);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(capture.Lines()[0].rfind(__FILE__, 0), 0u);

  struct Case {
    int level;
    const char* name;
  } cases[] = {{-3, "none"},    {0, "none"},  {8, "emergency"}, {16, "alert"}, {24, "critical"}, {32, "error"},
               {40, "warning"}, {48, "info"}, {72, "info"},     {80, "debug"}, {81, "unknown"}};
  // Levels are not limited to the named steps: 48 and 72 both read as info, values of 0 and below
  // as none, and 81, one past debug, as unknown.
  for (const Case& c : cases) EXPECT_STREQ(kiv::LogLevelName(c.level), c.name) << c.level;
}

TEST(Log, RecordWithoutPathStartsWithLevel) {
  testkit::LogCapture capture;
  kiv::LogRecord r;
  r.Init(40, nullptr, 0, "tag", "chan", "hello", 0);
  capture.Deliver(r);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "warning: {tag} [chan] hello\n");
}

TEST(Log, OneSitePerStatement) {
  testkit::LogCapture capture;
  const std::size_t before = kiv::Logging::SiteCount();
  // Three passes through one macro expansion add one site but deliver three messages.
  for (int i = 0; i < 3; ++i) KIV_LOG(kiv::kLogError, "repeat %d", i);
  EXPECT_EQ(kiv::Logging::SiteCount(), before + 1);
  EXPECT_EQ(capture.Count("error: repeat"), 3u);
}

TEST(Log, LevelsAboveRootAreDropped) {
  testkit::LogCapture capture;
  KIV_LOG(kiv::kLogNoLevel, "no level at all");
  KIV_LOG(96, "too verbose");
  KIV_LOG(kiv::kLogDebug, "debug passes");
  EXPECT_FALSE(capture.Contains("no level"));
  EXPECT_FALSE(capture.Contains("too verbose"));
  EXPECT_TRUE(capture.Contains("debug: debug passes"));
}

TEST(Log, MessagesAtTwiceFormatLengthAndOverlong) {
  testkit::LogCapture capture;
  // "%s%s" is 4 bytes; an 8-byte result needs the second formatting pass.
  KIV_LOG(kiv::kLogError, "%s%s", "abcd", "efgh");
  EXPECT_TRUE(capture.Contains("error: abcdefgh\n"));
  // Longer than the longest line kept, so the text is cut instead of dropped, and its newline is
  // lost with the tail.
  std::string huge(20000, 'x');
  KIV_LOG(kiv::kLogError, "%s", huge.c_str());
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 16384u);  // 16 383 bytes and the terminator
  EXPECT_EQ(lines[1].back(), '\0');
}

TEST(Log, SinkGoneMeansSilence) {
  // Declared outside the block because the capture must be destroyed before the silent message is
  // logged, while its count is still needed.
  std::size_t linesSeen;
  {
    testkit::LogCapture capture;
    KIV_LOG(kiv::kLogError, "while the sink lives");
    linesSeen = capture.Lines().size();
  }
  EXPECT_EQ(linesSeen, 1u);
  KIV_LOG(kiv::kLogError, "nobody listens");  // must neither fail nor crash
  testkit::LogCapture later;
  KIV_LOG(kiv::kLogError, "listens again");
  EXPECT_EQ(later.Lines().size(), 1u);
}

TEST(LogConcurrency, WholeLinesFromEightThreads) {
  testkit::LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        KIV_LOG(kiv::kLogInfo, "thread %d message %d payload-payload-payload", t, i);
        KIV_LOG(kiv::kLogWarning, "other site %d %d", t, i);
      }
    });
  for (auto& th : threads) th.join();
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 8u * 200u * 2u);
  for (const auto& l : lines) {
    ASSERT_EQ(l.back(), '\n');
    // The first newline must also be the last character; two messages run together in one captured
    // line would fail here.
    ASSERT_EQ(l.find('\n'), l.size() - 1) << l;
    ASSERT_TRUE(l.find("payload-payload-payload\n") != std::string::npos || l.find("other site") != std::string::npos);
  }
}
