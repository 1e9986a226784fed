// The platform bridge: its forwards, rotation, the tracking-authorisation request, the
// game-information report and the motion switches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"
#include "testkit/LogCapture.h"

namespace {

// The bridge is set up through static calls, so hooks and handlers outlive the test that installs
// them, and the lambdas used here capture locals of a test body by reference. Emptying each one in
// the destructor keeps a later test from calling into a dead local.
class GameBridgeTest : public ::testing::Test {
 protected:
  // Instance() hands out the shared object, while saved_ is a value, so this is a full copy taken
  // before the test body changes a setting.
  GameBridgeTest() : saved_(kiv::PlatformConfig::Instance()) {}
  ~GameBridgeTest() override {
    GameBridge::SetHooks({});
    GameBridge::SetTrackingAuthorizationHandler({});
    GameBridge::SetGameInfoSender({});
    GameBridge::SetMotionManager(nullptr);
    GameBridge::SetMotionSensorsHandler({});
    // Assigns through the returned reference, which puts back the whole configuration at once
    // rather than the fields a test happened to change.
    kiv::PlatformConfig::Instance() = saved_;
  }
  kiv::PlatformConfig saved_;
};

TEST_F(GameBridgeTest, TheForwardsAnswerThePlatformSettings) {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  config.bundleIdentifier = "org.example.runner";
  config.localeLanguage = "fr";
  config.localeCountry = "CA";
  GameBridge::SetTablet(true);
  EXPECT_EQ(GameBridge::GetBundleIdentifier(), "org.example.runner");
  EXPECT_EQ(GameBridge::GetPreferredLanguage(), "fr-CA");
  EXPECT_EQ(GameBridge::GetLocaleCountry(), "CA");
  EXPECT_FALSE(GameBridge::RequestReview());
  EXPECT_TRUE(GameBridge::IsTablet());
  GameBridge::SetTablet(false);
  EXPECT_FALSE(GameBridge::IsTablet());
  // The consent service's handle is there headless too, and stays the same.
  EXPECT_NE(GameBridge::GetRootViewController(), nullptr);
  EXPECT_EQ(GameBridge::GetRootViewController(), GameBridge::GetRootViewController());
  // The root view is the host's, null without one.
  EXPECT_EQ(GameBridge::GetRootView(), nullptr);
  // Only the address of this local matters: the hook returns it as void* and the check compares
  // pointers.
  int window = 0;
  GameBridge::Hooks hooks;
  hooks.rootView = [&window] { return static_cast<void*>(&window); };
  GameBridge::SetHooks(hooks);
  EXPECT_EQ(GameBridge::GetRootView(), &window);
  GameBridge::OpenUrl("https://example.test/");  // no effect, no failure
}

TEST_F(GameBridgeTest, RotationIsAppliedAtOnceOnlyWhenAskedAndAllowed) {
  int rotations = 0;
  GameBridge::Hooks hooks;
  hooks.attemptRotation = [&rotations] { ++rotations; };
  GameBridge::SetHooks(hooks);
  const struct {
    bool allow, reapply;
    // A running total over the table, not a count per row, so the order of the rows matters. The
    // third row still expects 1 because rotation is not allowed there, and the last row brings the
    // total to 2.
    int rotations;
  } cases[] = {{true, false, 0}, {true, true, 1}, {false, true, 1}, {false, false, 1}, {true, true, 2}};
  for (const auto& c : cases) {
    GameBridge::SetAllowRotation(c.allow, c.reapply);
    // The allowed state must follow the first argument in every row, whether or not a rotation was
    // attempted.
    EXPECT_EQ(GameBridge::IsRotationAllowed(), c.allow);
    EXPECT_EQ(rotations, c.rotations) << c.allow << c.reapply;
  }
}

TEST_F(GameBridgeTest, TheAuthorisationRequestCompletesWithTheSettingMapped) {
  std::vector<std::int32_t> passed;
  GameBridge::SetTrackingAuthorizationHandler([&passed](std::int32_t status) { passed.push_back(status); });
  // Six requests are made but only four completions are expected. With 4 and -1 dropped, the rest
  // pair up in order: 0 gives 0, 1 gives 3, 2 gives 2 and 3 gives 1.
  for (std::int32_t status : {0, 1, 2, 3, 4, -1}) {
    kiv::PlatformConfig::Instance().trackingAuthorizationStatus = status;
    GameBridge::RequestTrackingAuthorization();
  }
  EXPECT_EQ(passed, (std::vector<std::int32_t>{0, 3, 2, 1}));
}

TEST_F(GameBridgeTest, TheGameInformationReportReachesTheSenderInOrder) {
  GameBridge::SendGameInfo("EN", "1.0", "ZRQN", false, 7, "https://p.test/");  // no sender: dropped
  std::vector<std::string> got;
  GameBridge::SetGameInfoSender([&got](const std::string& language, const std::string& version,
                                       const std::string& gameCode, bool resumed, std::int32_t gameNumber,
                                       const std::string& baseUrl) {
    // The flag and the number are turned into text so that all six arguments sit in one vector,
    // where a swapped pair shows up as a mismatch by position.
    got = {language, version, gameCode, resumed ? "resumed" : "started", std::to_string(gameNumber), baseUrl};
  });
  // 61523 does not fit a signed 16-bit integer, so a narrowing on the way to the sender would
  // change the text.
  GameBridge::SendGameInfo("FR", "1.0.10", "ZRQI", true, 61523, "https://p.test/");
  EXPECT_EQ(got, (std::vector<std::string>{"FR", "1.0.10", "ZRQI", "resumed", "61523", "https://p.test/"}));
}

// A sensor source that records the updates started and stopped.
struct FakeMotion : GameBridge::MotionManager {
  FakeMotion(bool accelerometer, bool gyroscope, std::vector<std::string>* calls)
      : accelerometer(accelerometer), gyroscope(gyroscope), calls(calls) {}
  bool HasAccelerometer() const override { return accelerometer; }
  bool HasGyroscope() const override { return gyroscope; }
  void StartUpdates(GameBridge::MotionUpdates kind, double interval) override {
    // std::to_string prints a double with six decimals, so an interval of 1/60 is recorded as
    // 0.016667. The kind is recorded as its enum number.
    calls->push_back("start " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(interval));
  }
  void StopUpdates(GameBridge::MotionUpdates kind) override {
    calls->push_back("stop " + std::to_string(static_cast<int>(kind)));
  }
  bool accelerometer, gyroscope;
  // Not owned. The vector belongs to the test body and has to be alive whenever updates are
  // started or stopped.
  std::vector<std::string>* calls;
};

TEST_F(GameBridgeTest, MotionUpdatesFollowTheSensorsAndStartAgainAtEachEnable) {
  // Formatted by the same function as in FakeMotion, so both sides are rounded alike and can be
  // compared as text.
  const std::string interval = std::to_string(1.0 / 60.0);
  const struct {
    bool accelerometer, gyroscope;
    GameBridge::MotionUpdates kind;
  } cases[] = {{true, true, GameBridge::MotionUpdates::kDeviceMotion},
               {true, false, GameBridge::MotionUpdates::kAccelerometer},
               {false, true, GameBridge::MotionUpdates::kGyroscope},
               {false, false, GameBridge::MotionUpdates::kNone}};
  for (const auto& c : cases) {
    std::vector<std::string> calls;
    std::vector<std::string> told;
    // Ownership of the fake moves to the bridge; the test keeps only the vector that the fake
    // writes into.
    GameBridge::SetMotionManager(std::make_unique<FakeMotion>(c.accelerometer, c.gyroscope, &calls));
    GameBridge::SetMotionSensorsHandler([&told](bool accelerometer, bool gyroscope) {
      told.push_back(std::to_string(accelerometer) + std::to_string(gyroscope));
    });
    testkit::LogCapture log;
    // Enabling twice before one disable separates two behaviours: the updates start again at the
    // second call, while the sensors handler is told only once.
    GameBridge::EnableMotion();
    GameBridge::EnableMotion();
    GameBridge::DisableMotion();
    const std::string kind = std::to_string(static_cast<int>(c.kind));
    if (c.kind == GameBridge::MotionUpdates::kNone) {
      EXPECT_TRUE(calls.empty());
      // Exactly one line is expected although motion was enabled twice.
      EXPECT_EQ(log.Count("no motion-sensing hardware accessable at all"), 1u);
    } else {
      EXPECT_EQ(calls, (std::vector<std::string>{"start " + kind + " " + interval, "start " + kind + " " + interval,
                                                 "stop " + kind}));
      // Searches for a shorter piece of the message than above, so a differently worded ending
      // would be caught too.
      EXPECT_EQ(log.Count("no motion-sensing hardware"), 0u);
    }
    // The motion input hears the sensors once.
    EXPECT_EQ(told, std::vector<std::string>{std::to_string(c.accelerometer) + std::to_string(c.gyroscope)});
  }
  // No source at all (the desktop): the motion input hears of no sensors, and nothing is logged.
  GameBridge::SetMotionManager(nullptr);
  // A new vector and handler, since the ones in the loop captured a vector that ended with its
  // iteration.
  std::vector<std::string> told;
  GameBridge::SetMotionSensorsHandler(
      [&told](bool a, bool g) { told.push_back(std::to_string(a) + std::to_string(g)); });
  testkit::LogCapture log;
  GameBridge::EnableMotion();
  GameBridge::DisableMotion();
  EXPECT_EQ(told, std::vector<std::string>{"00"});
  // Stricter than counting one message: a single logged line of whatever wording fails the test.
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
