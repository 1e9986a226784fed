// The switches of this device: the remote game options, the model's screen and the resolution
// profiles file found through the stream registry.
#include <gtest/gtest.h>

#include <memory>

#include "GO/GameOptions/GameOptions.h"
#include "TogglesManager/TogglesManager.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"

namespace {

class TogglesManagerTest : public testkit::MountedDirTest {
 protected:
  // A 1536 x 2048 tablet of 9.7 inches with a profile that turns fog off.
  void SetUpDevice() {
    auto table = std::make_unique<OptionTable>();
    table->SetInt("useFog", 0);
    table->SetInt("textureBudgetMB", 64);
    options_.SetOptionValues(std::move(table));
    CDeviceSpecs& specs = options_.GetDeviceSpecs();
    specs.SetEntry("W", SpecValue::FromInt(1536));
    specs.SetEntry("H", SpecValue::FromInt(2048));
    specs.SetEntry("MODEL", SpecValue::FromText("iPad5,3"));
  }
  GameOptions options_;
};

TEST_F(TogglesManagerTest, ReadsTheCurrentProfileTheDeviceAndTheProfilesFile) {
  SetUpDevice();
  // 9.7 inches lies in "TABLET" (the diagonal comes from the model, not from the screen size).
  File("gameprofiles_res.json",
       R"({"PHONE": {"resolutions": {"minDII": 0, "maxDII": 7, "minW": 0, "minH": 0}, "scaleFonts": 80},
           "TABLET": {"resolutions": {"minDII": 7, "minW": 1024, "minH": 0},
                      "scaleFonts": 120, "scaleResolution": 50}})");
  testkit::LogCapture log;
  const RenderToggles t = TogglesManager();
  EXPECT_FALSE(t.useFog);
  EXPECT_EQ(t.textureBudgetMB, 64);
  EXPECT_TRUE(t.useDof);
  EXPECT_FLOAT_EQ(t.scaleFonts, 1.2f);
  EXPECT_EQ(t.scaledResolutionWidth, 768u);
  EXPECT_EQ(t.scaledResolutionHeight, 1024u);
  EXPECT_EQ(t.displayPPI, 263);
  EXPECT_FALSE(log.Contains("[TogglesManager]"));
  EXPECT_FALSE(log.Contains("Unknown device model"));
}

TEST_F(TogglesManagerTest, AMissingOrEmptyProfilesFileIsLoggedAndChangesNothing) {
  SetUpDevice();
  testkit::LogCapture log;
  RenderToggles t = TogglesManager();
  EXPECT_TRUE(log.Contains("[TogglesManager] Cannot open 'gameprofiles_res.json'"));
  EXPECT_FALSE(t.useFog);
  EXPECT_EQ(t.scaleFonts, 1.0f);
  EXPECT_EQ(t.displayPPI, 263);
  File("gameprofiles_res.json", "");
  t = TogglesManager();
  EXPECT_TRUE(log.Contains("[TogglesManager] 'gameprofiles_res.json' is empty"));
  EXPECT_EQ(t.textureBudgetMB, 64);
}

TEST_F(TogglesManagerTest, WithoutOptionValuesOrSpecsEverySwitchKeepsItsDefault) {
  File("gameprofiles_res.json", R"({"RES_2": {"scaleFonts": 90, "scaleResolution": 50}})");
  testkit::LogCapture log;
  const RenderToggles t = TogglesManager();  // no option values, no screen size, no model
  EXPECT_TRUE(t.useFog);
  EXPECT_EQ(t.textureBudgetMB, 100);
  EXPECT_FLOAT_EQ(t.scaleFonts, 0.9f);
  EXPECT_EQ(t.scaledResolutionWidth, 0u);
  EXPECT_EQ(t.displayPPI, 0);
  EXPECT_TRUE(log.Contains("Unrecognized device. Calculated approximate diagonal size in inches"));
}

TEST(TogglesManagerWithoutGameOptions, GivesTheDefaults) {
  ASSERT_EQ(GameOptions::Instance(), nullptr);
  const RenderToggles t = TogglesManager();
  EXPECT_TRUE(t.useFog);
  EXPECT_EQ(t.fpsLimitGameLevel, 60);
  EXPECT_EQ(t.defaultTextureFiltering, 0);
  EXPECT_EQ(t.displayPPI, 0);
}

}  // namespace
