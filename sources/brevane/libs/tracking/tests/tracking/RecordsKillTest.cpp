// A kill between the steps of a record's rewrite keeps the session number: a child numbers
// sessions over the data folder, reporting each number on a pipe, and is killed (SIGKILL) at a
// seeded random moment; the next child goes on from there. No number is handed out twice and no
// record is ever found damaged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "TrackingStoreSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

class RecordsKillTest : public trackingtest::StoreTest {};

TEST_F(RecordsKillTest, TheSessionNumberSurvivesKillsAtRandomMoments) {
  constexpr int kRounds = 40;
  std::mt19937 random(26105);
  std::uint32_t highest = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      vtotv3::EventStore store(dataDir_, auxDir_);
      vtotv3::TrackingManagerImpl manager(store);
      store.manager = &manager;
      for (;;) {
        const std::string line = std::to_string(store.NextSessionId()) + "\n";
        if (write(pipeFds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
      }
    }
    close(pipeFds[1]);
    char first = 0;
    ASSERT_EQ(read(pipeFds[0], &first, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 8000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string text(1, first);
    char chunk[4096];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    // Every reported number follows the one before; across the restart one more may lie between,
    // when the kill came after a record was written and before its number was reported.
    std::size_t start = 0;
    bool firstOfRound = true;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const auto number = static_cast<std::uint32_t>(std::stoul(text.substr(start, end - start)));
      if (firstOfRound && number == highest + 2) highest = number - 1;
      ASSERT_EQ(number, highest + 1);
      highest = number;
      firstOfRound = false;
    }
  }
  ASSERT_GT(highest, static_cast<std::uint32_t>(kRounds));

  vtotv3::TrackingManagerImpl manager(Store());
  store_->manager = &manager;
  // The last kill may have come after a write and before its report: one more at most.
  const std::uint32_t next = store_->NextSessionId();
  EXPECT_TRUE(next == highest + 1 || next == highest + 2) << next << " after " << highest;
  for (const auto& event : trackingtest::EventsIn(PathOf("Priority.bin"))) {
    EXPECT_NE(event->GetType(), vtotv3::kErrorsEventType) << event->GetStringParameter("error_reason");
  }
}

}  // namespace
