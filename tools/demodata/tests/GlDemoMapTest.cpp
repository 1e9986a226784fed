// A frame of the demo data's world map ("menu.bmirel" over "libraries.blibmirel") on the headless
// GL driver: the map of "mvl" built by the world-map controller for a new player shows the three
// level decorations where the map camera puts them, and the figure of the selected character
// standing on mission 1's level, with the sky and the meadow around them; the gacha screen's camera,
// where the gacha looks for it, sees the figure from close by.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoLevel.h"
#include "Entities/CameraDirectEntity.h"
#include "Entities/Deco.h"
#include "Entities/MenuMap/MenuMapLevel.h"
#include "Entities/Waypoint.h"
#include "Game/Game.h"
#include "GameLevel/GameLevel.h"
#include "MenuLevel/MenuMapController.h"
#include "Profile/MissionManager.h"
#include "scene/Camera.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"
#include "testkit/GlDriverTest.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/LevelHarness.h"
#include "mirel/Path.h"
#include "video/technique/TechniqueCache.h"

#include <pugixml.hpp>

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = BREVANE_DEMO_DATA_DIR;

class GlDemoMap : public testkit::GlDriverTest {
 protected:
  void SetUp() override {
    // Techniques an earlier test cached belong to another context (or none): this frame compiles
    // its own.
    kiv::video::TechniqueCache::Destroy();
    testkit::GlDriverTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    kiv::StreamManager::Destroy();
    for (const Game::DataMount& mount : Game::DataMounts()) {
      const fs::path folder = kDemo / mount.folder;
      kiv::StreamManager::Instance().Mount(kiv::String(folder.c_str()), kiv::String(mount.pattern));
    }
    // Missions 1 to 3 of "mvl", a new player's progress: mission 1 unlocked and current.
    testkit::LevelDataWriter data;
    data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}});
    for (int i = 1; i <= 3; ++i)
      data.Level({{"index", std::to_string(i)},
                  {"name", "demo"},
                  {"location", "mvl"},
                  {"type", "Finite"},
                  {"unlock_after_level", std::to_string(i - 1)}});
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(data.Text().c_str()));
    missions_.LoadLevelData(document);
    missions_.ResetProgress();

    harness_ = std::make_unique<testkit::LevelHarness>();
    const std::string library = kiv::stream::ReadMounted(kiv::String(demodata::kLevelLibrary));
    const std::string scene = kiv::stream::ReadMounted(kiv::String(demodata::kMenuScene));
    ASSERT_FALSE(library.empty());
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(harness_->Load(library, scene, false));
    DefaultTarget()->SetClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  }
  void TearDown() override {
    controller_.reset();
    if (harness_) {
      harness_->DestroyLevel();
      harness_->Project().UnloadAllFolders();
      harness_.reset();
    }
    kiv::scene::ModelLoader::Destroy();
    kiv::video::TechniqueCache::Destroy();
    kiv::StreamManager::Destroy();
    testkit::GlDriverTest::TearDown();
  }
  // Where the level's camera puts a point: (x from the left, y from the bottom); false off screen.
  bool OnScreen(const float point[3], int& x, int& y) {
    float screen[3];
    if (!harness_->Level().GetMainCamera().Project(screen, point)) return false;
    x = static_cast<int>(std::lround(screen[0]));
    y = static_cast<int>(kHeight) - 1 - static_cast<int>(std::lround(screen[1]));
    return x >= 0 && y >= 0 && x < static_cast<int>(kWidth) && y < static_cast<int>(kHeight);
  }
  static bool IsClearColour(std::uint32_t rgba) { return (rgba & 0xFFFFFF) == 0xFF00FF; }
  // Whether something is drawn within two pixels of (x, y) (a ring is open in its middle).
  bool DrawnNear(int x, int y) {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= static_cast<int>(kWidth) || py >= static_cast<int>(kHeight)) continue;
        if (!IsClearColour(Pixel(px, py))) return true;
      }
    }
    return false;
  }

  MissionManager missions_;
  std::unique_ptr<testkit::LevelHarness> harness_;
  std::unique_ptr<MenuMapController> controller_;
};

TEST_F(GlDemoMap, AFrameShowsTheFourLevelsAndTheFigureAtMissionOnesLevel) {
  controller_ = std::make_unique<MenuMapController>();
  controller_->Setup(0, 0);
  ASSERT_EQ(controller_->GetState(), MenuMapController::State::Idle);
  ASSERT_EQ(controller_->Levels().size(), 4u);
  EXPECT_EQ(controller_->Levels()[0]->shownState, MenuMapLevel::kUnlocked);
  EXPECT_EQ(controller_->Levels()[1]->shownState, MenuMapLevel::kLocked);
  GameEntity* figure = controller_->GetMapFigure();
  ASSERT_NE(figure, nullptr);
  const Waypoint* first = harness_->Find<Waypoint>("mapWaypoint1");
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(figure->GetPosition()[i], first->GetPosition()[i]) << i;

  // The level's camera where the map camera stands.
  kiv::scene::Camera& camera = harness_->Level().GetMainCamera();
  const float turned[4] = {0, 0, 1, 0};
  camera.SetTransform(demodata::kMapCameraAt, turned);
  camera.SetFieldOfView(demodata::kMapCameraFovDegrees * 3.14159265f / 180.0f);
  harness_->Frame();

  ASSERT_TRUE(driver_->BeginFrame());
  harness_->Level().Render();
  driver_->Present();
  for (MenuMapLevel* level : controller_->Levels()) {
    int x = 0, y = 0;
    const float* at = level->GetPosition();
    const float centre[3] = {at[0], at[1], at[2] + 0.2f};
    ASSERT_TRUE(OnScreen(centre, x, y)) << level->GetName().CStr();
    EXPECT_TRUE(DrawnNear(x, y)) << level->GetName().CStr() << " at " << x << ", " << y;
  }
  // The runner's chest, above mission 1's decoration.
  const float* feet = figure->GetPosition();
  const float chest[3] = {feet[0], feet[1], feet[2] + 1.5f};
  int x = 0, y = 0;
  ASSERT_TRUE(OnScreen(chest, x, y));
  EXPECT_FALSE(IsClearColour(Pixel(x, y))) << "the figure at " << x << ", " << y;
  // Above the map, the sky; below it, the meadow before the track: the menu world, not the clear
  // colour, fills the frame.
  const float aside[3] = {demodata::kMapCameraAt[0], 0, 4.5f};
  ASSERT_TRUE(OnScreen(aside, x, y));
  EXPECT_FALSE(IsClearColour(Pixel(x, y))) << "the sky at " << x << ", " << y;
  std::size_t clear = 0;
  for (int py = 0; py < static_cast<int>(kHeight); py += 4)
    for (int px = 0; px < static_cast<int>(kWidth); px += 4) clear += IsClearColour(Pixel(px, py)) ? 1 : 0;
  EXPECT_EQ(clear, 0u) << "points of the frame where nothing is drawn";
  driver_->EndFrame();
}

TEST_F(GlDemoMap, TheGachaCameraStandsWhereTheGachaLooksAndSeesTheFigureFromCloseBy) {
  controller_ = std::make_unique<MenuMapController>();
  controller_->Setup(0, 0);
  GameEntity* figure = controller_->GetMapFigure();
  ASSERT_NE(figure, nullptr);
  mirel::Path path;
  path.Parse(demodata::kGachaCamera, static_cast<std::uint32_t>(std::string(demodata::kGachaCamera).size()));
  auto* gacha = kiv::Cast<CameraDirectEntity>(harness_->Project().FindEntity(path));
  ASSERT_NE(gacha, nullptr) << demodata::kGachaCamera;
  ASSERT_NE(gacha->GetCamera(), nullptr) << "the record makes its camera";

  // The level's camera where the gacha camera stands.
  kiv::scene::Camera& camera = harness_->Level().GetMainCamera();
  const float turned[4] = {0, 0, 1, 0};
  camera.SetTransform(gacha->GetPosition(), turned);
  camera.SetFieldOfView(demodata::kMapCameraFovDegrees * 3.14159265f / 180.0f);
  harness_->Frame();
  ASSERT_TRUE(driver_->BeginFrame());
  harness_->Level().Render();
  driver_->Present();
  // The runner's chest and its head, well apart on the screen: the figure is seen from close by.
  const float* feet = figure->GetPosition();
  const float chest[3] = {feet[0], feet[1], feet[2] + 1.0f};
  const float head[3] = {feet[0], feet[1], feet[2] + 1.8f};
  int x = 0, y = 0, hx = 0, hy = 0;
  ASSERT_TRUE(OnScreen(chest, x, y));
  ASSERT_TRUE(OnScreen(head, hx, hy));
  EXPECT_FALSE(IsClearColour(Pixel(x, y))) << "the figure at " << x << ", " << y;
  EXPECT_GT(std::abs(y - hy), static_cast<int>(kHeight) / 8) << "the chest at " << y << ", the head at " << hy;
  driver_->EndFrame();
}

}  // namespace
}  // namespace demodata_test
