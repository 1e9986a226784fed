// The team screen on the demo data: built on the harness from the demo's layout, sprites, text
// styles and texts: every face, the price ring, the ghost card and the boosters' icons come from
// the demo world's sprite bank, nothing from a fallback look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Game/Game.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_TeamProfile.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/CoverFlowContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "app/GameLaunch.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "mirel/Path.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/LogCapture.h"
#include "testkit/ScreenHarness.h"
#include "testkit/TempDir.h"
#include "video/technique/TechniqueCache.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::shared_ptr<kiv::MemoryStream> Stream(const std::string& bytes) {
  return std::make_shared<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

bool HasSprite(const char* path) {
  mirel::Path parsed;
  parsed.Parse(path, static_cast<std::uint32_t>(std::string(path).size()));
  return GUIManager::Instance()->loader.GetSprite(parsed).bank != nullptr;
}

TEST(DemoTeamProfile, TheScreenBuildsFromTheDemoLayoutOnTheDemoWorldsSpritesAndTexts) {
  const fs::path demo(BREVANE_DEMO_DATA_DIR);
  testkit::ScreenHarness h;
  const std::string sprites = Read(demo / "gui" / "sprites.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadSprites(Stream(sprites)));
  const std::string widgets = Read(demo / "gui" / "widgets.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadWidgets(Stream(widgets)));
  ASSERT_TRUE(h.LoadGuiFile("team_profile", Read(demo / "gui" / "team_profile.bwick")));
  const std::string texts = Read(demo / "text" / "en.texts");
  auto textStream = Stream(texts);
  textStream->Open();
  h.Texts().Table().LoadFile(textStream);

  // The sprites the screen asks for by name: the price ring (its module written as the data has it),
  // the ghost buddy card and the boosters' button icons.
  for (const char* path :
       {"Spites/ui_main_color_02/mov_img_ring", "Sprites/ui_main_color_02/mov_buddy_3_ghoust",
        "Sprites/ui_boosters/magnet", "Sprites/ui_boosters/spring", "Sprites/ui_boosters/invincible"})
    EXPECT_TRUE(HasSprite(path)) << path;

  auto team = std::make_shared<GS_TeamProfile>(false);
  h.Screens().QueueScreen(team, 0);
  h.Frames(2);
  ASSERT_NE(team->carousel.coverFlow, nullptr);
  EXPECT_EQ(team->carousel.coverFlow->GetChildCount(), 102u);
  EXPECT_EQ(team->boosterSlots.size(), 3u);
  EXPECT_EQ(team->buddySlots.size(), 2u);
  for (const auto& slot : team->boosterSlots) {
    ASSERT_NE(slot.btnSlot, nullptr);
    ASSERT_NE(slot.txtNormal, nullptr);
  }
  ASSERT_NE(team->boosterInfo.btnBuy, nullptr);
  ASSERT_NE(team->buddyInfo.unlockDescription, nullptr);
  ASSERT_NE(team->levelUpPanel.durationText, nullptr);
  // The faces show the demo world's sprites and the labels its text style.
  const auto* card = kiv::Cast<WidgetContainer>(team->carousel.coverFlow->GetChildAt(0).get());
  ASSERT_NE(card, nullptr);
  const auto* face = kiv::Cast<LabelWidget>(card->FindChild(kiv::String("face")).get());
  ASSERT_NE(face, nullptr);
  EXPECT_NE(face->GetBackground().bank, nullptr);
  ASSERT_NE(team->captionLabel, nullptr);
  EXPECT_STREQ(team->captionLabel->GetText().CStr(), "$STR_TEAM_SCREEN_TITLE");
  EXPECT_STREQ(h.Texts().Table().Lookup(std::string_view("STR_TEAM_SCREEN_TITLE")).CStr(), "Team");
  const auto* title = kiv::Cast<LabelWidget>(team->boostersTitle.get());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetTextStyle().GetFontName(), kiv::String("russo_one.ttf"));
}

}  // namespace
}  // namespace demodata_test
