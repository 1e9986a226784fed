// The framework's public object and life cycle: the single instance, the result codes of
// Initialize, OnPause and OnResume, the one set of threads, the game options' client, the
// destruction's joins; and the log's records.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "GO/GameOptions/GameOptions.h"
#include "OnlineFramework/OnlineFramework.h"
#include "testkit/LogCapture.h"
#include "testkit/ScopedDocuments.h"

namespace {

// Each case drives one framework from Create through Initialize to the release of its last shared
// reference, and judges it by result codes and by the log lines its threads leave behind. Lines
// from another thread are waited for with WaitForCount before anything is concluded from them,
// while lines written inside a call are checked straight after it. This helper gives every
// Initialize fresh parameters, since the call consumes them, and the flag decides whether the
// start also deals with the GameOptions.
std::unique_ptr<OnlineFramework::InitParams> Params(bool sendNyra) {
  auto params = std::make_unique<OnlineFramework::InitParams>();
  params->sendNyraToGameOptions = sendNyra;
  params->trackConnectivity = true;
  return params;
}

// A framework local to a test body is destroyed before these members, so its destructor's lines
// still reach the capture.
class OnlineFrameworkTest : public ::testing::Test {
 protected:
  testkit::ScopedDocuments documents_;
  testkit::LogCapture log_;
};

TEST_F(OnlineFrameworkTest, PauseAndResumeFollowTheLifeCycle) {
  std::shared_ptr<OnlineFramework> framework = OnlineFramework::Create("2817", {}, {}, {}, {});
  ASSERT_TRUE(framework);
  EXPECT_EQ(framework->ProductCode(), "2817");
  // Before Initialize nothing happens and nothing is logged.
  log_.Clear();
  EXPECT_EQ(framework->OnPause(), OnlineFrameworkResult::NotInitialized);
  EXPECT_EQ(framework->OnResume(), OnlineFrameworkResult::NotInitialized);
  EXPECT_TRUE(log_.Lines().empty());

  // Initialize leaves the framework resumed, so the first OnResume already answers AlreadyResumed
  // and a pause is the first call that changes the state.
  EXPECT_EQ(framework->Initialize(Params(false)), OnlineFrameworkResult::Success);
  EXPECT_EQ(framework->OnResume(), OnlineFrameworkResult::AlreadyResumed);
  EXPECT_TRUE(log_.Contains("[OnlineFrameworkImpl] Already resumed"));
  EXPECT_EQ(framework->OnPause(), OnlineFrameworkResult::Success);
  EXPECT_EQ(framework->OnPause(), OnlineFrameworkResult::AlreadyPaused);
  EXPECT_TRUE(log_.Contains("[OnlineFrameworkImpl] Already paused"));
  EXPECT_EQ(framework->OnResume(), OnlineFrameworkResult::Success);
  EXPECT_EQ(framework->OnResume(), OnlineFrameworkResult::AlreadyResumed);
}

TEST_F(OnlineFrameworkTest, ASecondInitializeIsRefusedAndStartsNoSecondSetOfThreads) {
  std::shared_ptr<OnlineFramework> framework = OnlineFramework::Create("2817", {}, {}, {}, {});
  ASSERT_TRUE(framework);
  EXPECT_EQ(framework->Initialize(Params(false)), OnlineFrameworkResult::Success);
  // Waiting here makes sure the first thread has finished its pass; otherwise the counts at the
  // end could be taken from a thread stopped before it logged.
  ASSERT_TRUE(log_.WaitForCount("[Detections] Waiting for resume", 1));

  // The refused parameters are destroyed before the call returns: their callback's capture goes.
  auto marker = std::make_shared<int>(0);
  // After marker.reset() the callback's copy is the sole owner, so the weak pointer expires
  // exactly when the refused parameters are destroyed.
  std::weak_ptr<int> watched = marker;
  auto second = Params(true);
  int ran = 0;
  second->onInitialized = [marker, &ran] { ++ran; };
  marker.reset();
  EXPECT_EQ(framework->Initialize(std::move(second)), OnlineFrameworkResult::AlreadyInitialized);
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(log_.Contains("[OnlineFrameworkImpl] Already initialized"));

  // Dropping the last reference ends the threads, so the counts below are final. One manager holds
  // two monitors and gives two constructor lines; a second manager would have made four.
  framework.reset();
  // One detections manager was made, and its thread made its one pass.
  EXPECT_EQ(log_.Count("[Detection] Constructor()"), 2u);
  EXPECT_EQ(log_.Count("[Detections] Waiting for resume"), 1u);
}

TEST_F(OnlineFrameworkTest, OnlyOneFrameworkLivesAtATime) {
  std::shared_ptr<OnlineFramework> first = OnlineFramework::Create("1", {}, {}, {}, {});
  ASSERT_TRUE(first);
  EXPECT_EQ(OnlineFramework::Create("2", {}, {}, {}, {}), nullptr);
  // The refused Create leaves the first instance in place. The pointer returned here is a
  // temporary that dies with the statement, so first.reset() really releases the last reference.
  EXPECT_EQ(OnlineFramework::GetInstance(), first);
  first.reset();
  EXPECT_EQ(OnlineFramework::GetInstance(), nullptr);
  EXPECT_NE(OnlineFramework::Create("2", {}, {}, {}, {}), nullptr);
}

TEST_F(OnlineFrameworkTest, TheGameOptionsGetTheClientAndTheCallbackOnlyWhenAsked) {
  // The options object outlives both frameworks below; its existence is what separates this case
  // from the next one.
  GameOptions options;
  // Stays 0 if the callback never runs, becomes 1 if it runs before the detections thread has
  // logged its wait, and -1 if it runs after.
  int ranBeforeThreads = 0;
  {
    std::shared_ptr<OnlineFramework> framework = OnlineFramework::Create("2817", {}, {}, {}, {});
    auto params = Params(false);
    params->onInitialized = [&] {
      // Runs on the initialising thread before either framework thread exists.
      ranBeforeThreads = log_.Count("[Detections] Waiting for resume") == 0 ? 1 : -1;
    };
    EXPECT_EQ(framework->Initialize(std::move(params)), OnlineFrameworkResult::Success);
  }
  EXPECT_EQ(ranBeforeThreads, 1);
  EXPECT_FALSE(log_.Contains("[OF]"));
  EXPECT_FALSE(log_.Contains("[VtotEventSender]"));

  // Without the clear, the checks below could not tell the second framework's lines from the first
  // one's.
  log_.Clear();
  {
    std::shared_ptr<OnlineFramework> framework = OnlineFramework::Create("2817", {}, {}, {}, {});
    EXPECT_EQ(framework->Initialize(Params(true)), OnlineFrameworkResult::Success);
    EXPECT_TRUE(log_.Contains("[OF] Nyra sent to Game Options !"));
    EXPECT_TRUE(log_.Contains("[VtotEventSender] TrackingEventCallback set as notify delegate for Game Options !"));
  }
}

// No GameOptions object exists here, yet Initialize still returns Success and the detections
// thread reaches its wait.
TEST_F(OnlineFrameworkTest, WithoutGameOptionsTheStartSaysSoAndGoesOn) {
  std::shared_ptr<OnlineFramework> framework = OnlineFramework::Create("2817", {}, {}, {}, {});
  EXPECT_EQ(framework->Initialize(Params(true)), OnlineFrameworkResult::Success);
  EXPECT_TRUE(log_.Contains("[OF] Nyra was not sent to Game Options because there is no valid instance !"));
  EXPECT_TRUE(log_.Contains("[VtotEventSender] TrackingEventCallback was not set as notify delegate"));
  EXPECT_TRUE(log_.WaitForCount("[Detections] Waiting for resume", 1));
}

TEST_F(OnlineFrameworkTest, DestructionJoinsBothThreadsPromptlyAndNothingWithoutInitialize) {
  { std::shared_ptr<OnlineFramework> framework = OnlineFramework::Create("2817", {}, {}, {}, {}); }
  // The closing bracket matters in the next check: "[Detection]" does not match lines tagged
  // "[Detections]".
  EXPECT_TRUE(log_.Contains("[OnlineFrameworkImpl] Destructor"));
  EXPECT_FALSE(log_.Contains("[Detection]"));

  std::shared_ptr<OnlineFramework> framework = OnlineFramework::Create("2817", {}, {}, {}, {});
  ASSERT_EQ(framework->Initialize(Params(false)), OnlineFrameworkResult::Success);
  // The detections thread is now blocked waiting for a resume that never comes, so the destruction
  // has to wake it for the join to return.
  ASSERT_TRUE(log_.WaitForCount("[Detections] Waiting for resume", 1));
  // The geolocation thread is between two checks now (no profile is ever merged here).
  const auto before = std::chrono::steady_clock::now();
  framework.reset();
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, std::chrono::milliseconds(600));
  EXPECT_TRUE(log_.Contains("[Detection] Detection closed"));
}

// Both slash kinds count as separators and the last one wins, so "C:\work\x/y\Impl.cpp" gives
// "Impl.cpp". A separator at position 0 is not cut, which keeps "/Root.cpp" whole, and one at the
// end leaves an empty name.
TEST(OnlineFrameworkLog, TheFileIsCutAfterItsLastSeparator) {
  const struct {
    const char* path;
    const char* file;
  } cases[] = {{"/src/a\\b/Detections.cpp", "Detections.cpp"},
               {"C:\\work\\x/y\\Impl.cpp", "Impl.cpp"},
               {"/Root.cpp", "/Root.cpp"},
               {"Plain.cpp", "Plain.cpp"},
               {"dir/", ""}};
  for (const auto& c : cases) {
    const OnlineFramework::LogRecord record =
        OnlineFramework::FormLogRecord(2, OnlineFramework::kLogTag, c.path, 12, "text");
    EXPECT_EQ(record.file, c.file) << c.path;
    EXPECT_EQ(record.tag, "OnlineFramework");
    EXPECT_EQ(record.line, 12);
    EXPECT_EQ(record.message, "text");
  }
  testkit::LogCapture log;
  OnlineFramework::Log(3, OnlineFramework::kLogTag, "/x/y/Caller.cpp", 7, "[Caller] message");
  EXPECT_TRUE(log.Contains("{OnlineFramework} [Caller] message (Caller.cpp:7)"));
}

}  // namespace
