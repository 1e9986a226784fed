// The screen icons of booster boxes and bonus items: sprites of a Wick sprite file loaded once for
// the spawnable boosters and the bonus item, and drawn with the game's 2-D painter as a square
// projected at the collectible's place, scaled from the camera's viewport to the display, only
// while the box is revealed and only when its booster type has an icon.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "testkit/CollectiblesLevel.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "KivSystem/System.h"
#include "WickLoader/GUIManager.h"
#include "stream/MemoryStream.h"
#include "testkit/FakeVideo.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "testkit/WickWriter.h"
#include "video/Painter.h"

namespace collectibles_test {
namespace {

testkit::WickNode Module(const std::string& name) {
  testkit::WickNode module("Module", name);
  module.properties.Numbers("Size", {16, 16});
  return module;
}

testkit::WickMovie Showing(const std::string& name, const std::string& module) {
  testkit::WickMovie movie(name);
  movie.layers.push_back(testkit::WickLayer::Showing(module));
  return movie;
}

// A sprite file with the bank "icons": the movies "freeze" and "bonus".
std::string IconFile() {
  testkit::WickNode bank("SpriteBank", "icons");
  bank.children = {Module("square").Bytes(), Showing("freeze", "square").Bytes(), Showing("bonus", "square").Bytes()};
  return testkit::WickFile({bank.Bytes()}, "sprites");
}

class CollectibleIconsTest : public CollectiblesLevel {
 protected:
  CollectibleIconsTest() {
    auto display = std::make_unique<testkit::FakeDisplay>(1600, 1200);
    kiv::System::SetSubsystem(0, std::move(display));
    const std::string file = IconFile();
    gui_.gui.loader.LoadSprites(
        std::make_shared<kiv::MemoryStream>(file.data(), static_cast<std::uint32_t>(file.size())));
    boosters_.icons = {{3, kiv::String("Sprites/icons/freeze")},
                       {0, kiv::String("Sprites/icons/missing")},
                       {3, kiv::String("Sprites/icons/bonus")}};
    LevelFrameState::Instance().painter2D = &painter_;
  }
  ~CollectibleIconsTest() override {
    LevelFrameState::Instance().painter2D = nullptr;
    kiv::System::SetSubsystem(0, nullptr);
  }
  // The level's camera at the origin looking along +y over an 800 x 600 viewport.
  kiv::scene::Camera& Camera() {
    kiv::scene::Camera& camera = harness_.Level().GetMainCamera();
    camera.SetViewport(0, 0, 799, 599);
    const float origin[3] = {0, 0, 0};
    const float turn[4] = {0, 0, 1, 0};  // half a turn about z: the view's (0, -1, 0) becomes +y
    camera.SetTransform(origin, turn);
    return camera;
  }

  testkit::FakeVideo video_{800, 600};
  testkit::GuiObjects gui_;
  kiv::video::Painter painter_{5000, 1600, 1200};
};

TEST_F(CollectibleIconsTest, RevealedBoxesAndBonusItemsDrawTheirIconAsASquareAtTheirPlace) {
  Add(Ring("box", "BoosterConcrete").Text("BoosterType", "TimeFreeze").Float("SizeInChunk", 2.0f));
  Add(Ring("bonus", "BonusItem").Text("IconMoviePath", "Sprites/icons/bonus").Float("SizeInChunk", 2.0f));
  ASSERT_TRUE(Load());
  // The first sprite of a type stays; a missing movie gives an icon without a bank.
  EXPECT_TRUE(CollectibleDef::GetBoosterIcon(3).bank);
  EXPECT_EQ(CollectibleDef::GetBoosterIcon(3).movie, 0u);
  EXPECT_FALSE(CollectibleDef::GetBoosterIcon(0).bank);
  EXPECT_FALSE(CollectibleDef::GetBoosterIcon(5).bank);
  EXPECT_TRUE(CollectibleDef::GetBonusIcon().bank);
  EXPECT_EQ(CollectibleDef::GetBonusIcon().movie, 1u);

  kiv::scene::Camera& camera = Camera();
  CollectibleEntity* box = Make("box", 0.0f);
  const float at[3] = {0, 10, 0};
  static_cast<Entity*>(box)->SetPosition(at, 1);

  // Hidden: nothing is drawn.
  box->Render();
  EXPECT_TRUE(testkit::PainterRecord(painter_).commands.empty());

  box->state = CollectibleEntity::kWaiting;
  box->boosterType = 3;
  box->Render();
  const testkit::PainterRecord drawn(painter_);
  ASSERT_FALSE(drawn.commands.empty());
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const testkit::RecordedCommand& command : drawn.commands) {
    minX = std::min(minX, command.MinX()), maxX = std::max(maxX, command.MaxX());
    minY = std::min(minY, command.MinY()), maxY = std::max(maxY, command.MaxY());
  }
  // A square (in display pixels) around the projected x of the box, twice the viewport's scale.
  float centre[3];
  ASSERT_TRUE(camera.Project(centre, at));
  EXPECT_NEAR(maxX - minX, maxY - minY, 0.01f);
  EXPECT_GT(maxX - minX, 10.0f);
  EXPECT_NEAR((minX + maxX) / 2, 2 * centre[0], 0.5f);

  // A box whose type has no icon, and a box behind the camera, draw nothing.
  const std::size_t before = drawn.commands.size();
  box->boosterType = 0;
  box->Render();
  EXPECT_EQ(testkit::PainterRecord(painter_).commands.size(), before);
  box->boosterType = 3;
  const float behind[3] = {0, -10, 0};
  static_cast<Entity*>(box)->SetPosition(behind, 1);
  box->Render();
  EXPECT_EQ(testkit::PainterRecord(painter_).commands.size(), before);

  CollectibleEntity* bonus = Make("bonus", 0.0f);
  static_cast<Entity*>(bonus)->SetPosition(at, 1);
  bonus->state = CollectibleEntity::kWaiting;
  bonus->Render();
  EXPECT_GT(testkit::PainterRecord(painter_).commands.size(), before);

  // The level releases the icons; the next level's definitions load them again.
  CollectibleDef::ReleaseIcons();
  EXPECT_FALSE(CollectibleDef::GetBoosterIcon(3).bank);
  EXPECT_FALSE(CollectibleDef::GetBonusIcon().bank);
}

}  // namespace
}  // namespace collectibles_test
