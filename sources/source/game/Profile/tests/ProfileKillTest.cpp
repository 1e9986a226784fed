// A save survives a kill at any point: a child process saving both files is killed (SIGKILL) at
// each step of one commit of both files and at seeded random instants; every restart reads the old
// or the new content of each file, never first-start values, and a stale temporary file left by a
// kill does not disturb the next save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "Profile/CurrencyManager.h"
#include "Profile/ProfileManager.h"
#include "ProfileTestSupport.h"
#include "stream/AtomicFileStream.h"
#include "testkit/GameStage.h"

namespace {

using profile_test::PinnedClock;

class ProfileKillTest : public testkit::GameStage {
 protected:
  ProfileKillTest() : clock_(1767225600000) {}

  // The generation a start finds: the profile's storyRunsFinishedCount and the local settings'
  // launch count, as written by the same save; -1 for a file that did not load as ours.
  struct Found {
    std::int32_t profile = -1;
    std::int32_t local = -1;
  };
  Found Restart() {
    ProfileManager profiles;
    profiles.Load(nullptr);
    Found found;
    found.profile = profiles.IsProfileDirty() ? -1 : profiles.GetProfile()->storyRunsFinishedCount;
    found.local = profiles.IsLocalDirty() ? -1 : profiles.GetLocalSettings()->numLaunches;
    return found;
  }
  // Writes generation n of both files in this process.
  static void SaveGeneration(ProfileManager& profiles, std::int32_t n) {
    profiles.GetProfile()->storyRunsFinishedCount = n;
    profiles.GetLocalSettings()->numLaunches = n;
    profiles.SaveProgress(false, kiv::String());
  }
  bool NothingKept() const {
    for (const auto& entry : std::filesystem::directory_iterator(Documents())) {
      if (entry.path().filename().string().find(".kept") != std::string::npos) return false;
    }
    return true;
  }

  PinnedClock clock_;
};

TEST_F(ProfileKillTest, AKillAtEachStepOfOneCommitLeavesTheOldOrTheNewFile) {
  {
    ProfileManager profiles;
    profiles.Load(nullptr);
    SaveGeneration(profiles, 1);
  }
  // One commit of both files tells ten steps (five per file); the child is killed as step killAt is
  // reported (10: not at all).
  for (int killAt = 0; killAt <= 10; ++killAt) {
    SCOPED_TRACE("killed at step " + std::to_string(killAt));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int steps = 0;
      ProfileManager profiles;
      profiles.Load(nullptr);
      kiv::AtomicFileStream::SetStepObserver(
          [&steps, killAt](const kiv::String&, [[maybe_unused]] kiv::AtomicFileStream::CommitStep step) {
            if (steps++ == killAt) raise(SIGKILL);
          });
      SaveGeneration(profiles, 2);
      _exit(steps == 10 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (killAt < 10) {
      ASSERT_TRUE(WIFSIGNALED(status));
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Found found = Restart();
    EXPECT_TRUE(NothingKept());
    // The profile is committed first: its rename is step 3, the settings' step 8.
    EXPECT_EQ(found.profile, killAt >= 3 ? 2 : 1);
    EXPECT_EQ(found.local, killAt >= 8 ? 2 : 1);
    // Back to generation 1 for the next round; a temporary file a kill left is written over.
    ProfileManager profiles;
    profiles.Load(nullptr);
    SaveGeneration(profiles, 1);
    EXPECT_FALSE(std::filesystem::exists(Documents() / "profile_tmp"));
    EXPECT_FALSE(std::filesystem::exists(Documents() / "localprofile_tmp"));
  }
}

TEST_F(ProfileKillTest, AKillAtRandomInstantsOfASavingLoopNeverLosesAGeneration) {
  std::mt19937 random(115);
  std::int32_t lastSeen = 0;
  {
    ProfileManager profiles;
    profiles.Load(nullptr);
    SaveGeneration(profiles, 1);
  }
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Found before = Restart();
    ASSERT_GE(before.profile, 1);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      ProfileManager profiles;
      profiles.Load(nullptr);
      std::int32_t n = profiles.GetProfile()->storyRunsFinishedCount;
      // Ready once one save has landed, so a loaded machine cannot kill every child before it
      // saves; the kill then falls somewhere in the following saves.
      SaveGeneration(profiles, ++n);
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(2);
      for (;;) SaveGeneration(profiles, ++n);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const Found after = Restart();
    EXPECT_TRUE(NothingKept());
    EXPECT_GE(after.profile, before.profile) << "never first-start values, never an older generation";
    EXPECT_GE(after.local, before.local);
    EXPECT_GE(after.profile, 1);
    EXPECT_GE(after.local, 1);
    lastSeen = after.profile;
  }
  EXPECT_GT(lastSeen, 1) << "the children got to save";
}

TEST_F(ProfileKillTest, AChildKilledRightAfterAFrameWithASpendRestartsWithTheNewBalance) {
  {
    ProfileManager profiles;
    profiles.Load(nullptr);
    profiles.GetProfile()->Currencies().Earn(CurrencyManager::kSoftCurrency, 500, 10);
    profiles.Update();
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ProfileManager profiles;
    profiles.Load(nullptr);
    profiles.Update();
    if (profiles.GetProfile()->Currencies().Spend(CurrencyManager::kSoftCurrency, 120, 7, false) != 0) _exit(3);
    // The spend marked the profile; the frame's update writes it, and nothing else runs after it.
    if (!profiles.IsProfileDirty()) _exit(4);
    profiles.Update();
    raise(SIGKILL);
    _exit(5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  ProfileManager profiles;
  profiles.Load(nullptr);
  CurrencyManager& currencies = profiles.GetProfile()->Currencies();
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 380);
  ASSERT_EQ(currencies.GetHistory().size(), 2u);
  EXPECT_EQ(currencies.GetHistory()[1]->modificationType, CurrencyOperationAbstract::kSpend);
  EXPECT_EQ(CurrencyManager::ReasonOf(*currencies.GetHistory()[1]), 7);
  EXPECT_TRUE(NothingKept());
}

}  // namespace
