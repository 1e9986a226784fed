// A kill between the steps of a token file's rewrite leaves the old token or the new one: a child
// caches a token of a new account and takes a running number over and over, reporting each account
// on a pipe, and is killed (SIGKILL) at a seeded random moment. The next store reads the cached
// token of the last reported account or of the one after it, and never a damaged file.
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

class TokenFilesKillTest : public trackingtest::StoreTest {};

TEST_F(TokenFilesKillTest, TheCachedTokenSurvivesKillsAtRandomMoments) {
  constexpr int kRounds = 30;
  std::mt19937 random(26120);
  int highest = 0;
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
      for (int account = highest + 1;; ++account) {
        store.OnNewToken("acct-" + std::to_string(account) + ",token-of-" + std::to_string(account));
        store.NextTokenNumber();
        const std::string line = std::to_string(account) + "\n";
        if (write(pipeFds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
      }
    }
    close(pipeFds[1]);
    char first = 0;
    ASSERT_EQ(read(pipeFds[0], &first, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(300, 6000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string text(1, first);
    char chunk[4096];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    const std::size_t lastEnd = text.rfind('\n');
    ASSERT_NE(lastEnd, std::string::npos);
    const std::size_t lastStart = text.rfind('\n', lastEnd - 1);
    const int reported =
        std::stoi(text.substr(lastStart == std::string::npos ? 0 : lastStart + 1, lastEnd - (lastStart + 1)));

    vtotv3::EventStore store(dataDir_, auxDir_);
    vtotv3::TrackingManagerImpl manager(store);
    store.manager = &manager;
    const vtotv3::TokenRecord cached = store.LoadCachedToken();
    ASSERT_TRUE(cached.loaded);
    const int account = std::stoi(cached.token.substr(5, cached.token.find(',') - 5));
    EXPECT_TRUE(account == reported || account == reported + 1) << cached.token << " after " << reported;
    highest = account;
  }
  for (const auto& event : trackingtest::EventsIn(PathOf("Priority.bin"))) {
    EXPECT_NE(event->GetType(), vtotv3::kErrorsEventType) << event->GetStringParameter("error_reason");
  }
}

}  // namespace
