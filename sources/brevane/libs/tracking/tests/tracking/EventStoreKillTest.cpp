// A kill at any point loses nothing that was reported stored: a child builds a store on the data
// folder and pushes write-now events, reporting each accepted UUID on a pipe; it is killed
// (SIGKILL) at a seeded random moment and a new child takes the same folder. Every reported UUID
// reads back at the end, those appended after a restart behind a torn record included.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "TrackingStoreSupport.h"
#include "tracking/Uuid.h"

namespace {

using trackingtest::MakeEvent;

class EventStoreKillTest : public trackingtest::StoreTest {
 protected:
  // Reads what the child reported until it is gone.
  static void Collect(int fd, std::string& pending, std::set<std::string>& reported) {
    char chunk[4096];
    for (;;) {
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      pending.append(chunk, static_cast<std::size_t>(n));
    }
    std::size_t line;
    while ((line = pending.find('\n')) != std::string::npos) {
      reported.insert(pending.substr(0, line));
      pending.erase(0, line + 1);
    }
  }
};

TEST_F(EventStoreKillTest, EveryReportedUuidReadsBackAfterKillsAtRandomMoments) {
  constexpr int kRounds = 50;
  std::mt19937 random(26129);
  std::set<std::string> reported;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      vtotv3::Uuid::Seed(static_cast<std::uint32_t>(round) * 7919u + 1u);
      vtotv3::EventStore store(dataDir_, auxDir_);
      if (!vtotv3::Descriptor::Load(store, trackingtest::kDescriptorText)) _exit(2);
      for (int i = 0;; ++i) {
        auto event = MakeEvent(trackingtest::kPlainType,
                               i % 3 == 0 ? std::vector<std::string>{"pointcut_prio"} : std::vector<std::string>{});
        if (!store.Push(event, true, false, true)) _exit(3);
        // One write of less than PIPE_BUF bytes: a kill never splits a line.
        const std::string line = event->GetUUID() + "\n";
        if (write(pipeFds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
      }
    }
    close(pipeFds[1]);
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 25000)(random));
    // Wait for the child to get going, then kill it at the chosen moment.
    char first = 0;
    ASSERT_EQ(read(pipeFds[0], &first, 1), 1);
    pending += first;
    std::this_thread::sleep_until(deadline);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    Collect(pipeFds[0], pending, reported);
    close(pipeFds[0]);
    EXPECT_TRUE(pending.empty());
  }
  ASSERT_GT(reported.size(), static_cast<std::size_t>(kRounds));

  std::set<std::string> stored;
  for (const char* file : {"Stream.bin", "PointcutPriority.bin"}) {
    const trackingtest::StreamContent content = trackingtest::ReadStream(PathOf(file));
    EXPECT_TRUE(content.skipped.empty()) << file;
    // Only the last kill may have left a torn record, at the very end.
    EXPECT_TRUE(content.lastCode == vtotv3::kReaderNoData || content.lastCode == vtotv3::kReaderSize) << file;
    for (const auto& event : trackingtest::EventsIn(PathOf(file))) stored.insert(event->GetUUID());
  }
  std::size_t missing = 0;
  for (const std::string& uuid : reported) missing += stored.count(uuid) == 0;
  EXPECT_EQ(missing, 0u) << "of " << reported.size() << " reported";
}

}  // namespace
