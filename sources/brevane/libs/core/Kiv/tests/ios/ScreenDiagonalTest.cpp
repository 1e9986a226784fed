// The device model table: diagonals, notched phones, and the approximation for unlisted models.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KivSystem/Fakes.h"
#include "KivSystem/System.h"
#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"
#include "testkit/LogCapture.h"

namespace {

class ScreenDiagonal : public ::testing::Test {
 protected:
  ScreenDiagonal() : saved_(kiv::PlatformConfig::Instance()) {}
  ~ScreenDiagonal() override {
    kiv::System::SetSubsystem(0, nullptr);
    kiv::PlatformConfig::Instance() = saved_;
  }
  // A display of the size in points.
  void Display(std::uint32_t width, std::uint32_t height) {
    auto display = std::make_unique<systest::FakeDisplay>("display", &log_);
    display->size = {width, height};
    kiv::System::SetSubsystem(0, std::move(display));
  }

  kiv::PlatformConfig saved_;
  systest::EventLog log_;
};

TEST_F(ScreenDiagonal, KnownModelsAnswerTheirDiagonalSilentlyAndOnlyTwoAreNotched) {
  testkit::LogCapture log;
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const struct {
    const char* model;
    float inches;
    bool notched;
  } cases[] = {{"iPhone10,6", 5.8f, true}, {"iPhone10,3", 5.8f, true}, {"iPhone10,4", 4.7f, false},
               {"iPhone4,1", 3.5f, false}, {"iPod7,1", 4.0f, false},   {"iPhone10,5", 5.5f, false},
               {"iPad6,11", 9.7f, false},  {"iPad7,3", 10.5f, false},  {"iPad4,4", 7.9f, false},
               {"iPad7,2", 12.9f, false}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(GameBridge::GetScreenDiagonalInches(c.model), c.inches) << c.model;
    config.deviceModelOverride = c.model;
    EXPECT_EQ(GameBridge::IsNotchedPhone(), c.notched) << c.model;
  }
  EXPECT_TRUE(log.Lines().empty());
  // The settings switch makes any device notched.
  config.notchedPhone = true;
  EXPECT_TRUE(GameBridge::IsNotchedPhone());
}

TEST_F(ScreenDiagonal, UnlistedModelsAreApproximatedFromTheDisplayAndTheIdiom) {
  Display(375, 812);
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const struct {
    const char* model;
    std::int32_t idiom;
    float inches;  // the diagonal in points over 163, 132 or 160
  } cases[] = {{"iPhone11,2", 0, 5.4872f},
               {"", -1, 5.4872f},
               {"ipad6,7", 1, 6.7758f},  // identifiers compare exactly: a different case is another model
               {"x86_64", 2, 5.5901f}};
  for (const auto& c : cases) {
    config.deviceIdiom = c.idiom;
    testkit::LogCapture log;
    EXPECT_NEAR(GameBridge::GetScreenDiagonalInches(c.model), c.inches, 1e-3) << c.model;
    // An unlisted machine (every desktop is one) is no fault: one information line.
    EXPECT_EQ(log.Count("Calculated approximate diagonal size in inches (~"), 1u) << c.model;
    EXPECT_EQ(log.Count(": info: "), 1u) << c.model;
  }
  config.deviceModelOverride = "iPhone11,2";
  EXPECT_FALSE(GameBridge::IsNotchedPhone());
  // Without a display there is nothing to measure.
  kiv::System::SetSubsystem(0, nullptr);
  EXPECT_FLOAT_EQ(GameBridge::ApproximateScreenDiagonal(), 0.0f);
}

}  // namespace
