// The demo data's pop-up layouts: the game's pop-ups find their widgets in them, the panels and
// buttons take the demo world's sprites and the labels its text style, with nothing left to a
// fallback look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/PopUps/GS_PopUpCustomerCareRestore.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/MemoryStream.h"
#include "testkit/ScreenHarness.h"

namespace demodata_test {
namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DemoPopUps, ThePopUpsBuildOnTheDemoWorldsSpritesAndTextStyle) {
  const std::filesystem::path gui = std::filesystem::path(BREVANE_DEMO_DATA_DIR) / "gui";
  testkit::ScreenHarness h;
  const std::string sprites = Read(gui / "sprites.bwick");
  ASSERT_FALSE(sprites.empty());
  ASSERT_TRUE(h.Gui().loader.LoadSprites(
      std::make_shared<kiv::MemoryStream>(sprites.data(), static_cast<std::uint32_t>(sprites.size()))));
  const std::string widgets = Read(gui / "widgets.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadWidgets(
      std::make_shared<kiv::MemoryStream>(widgets.data(), static_cast<std::uint32_t>(widgets.size()))));
  for (const char* file : {"popups", "cloud_save", "tutorial_popup"})
    ASSERT_TRUE(h.LoadGuiFile(file, Read(gui / (std::string(file) + ".bwick")))) << file;

  PopUpGate gate;
  auto answer = std::make_shared<std::int32_t>(-1);
  auto question = std::make_shared<GS_PopUpConfirmation>(
      PopUpConfirmationDesc("$STR_EXIT_GAME_TITLE", "$STR_EXIT_GAME_BODY"), answer, 0);
  gate.AddPopUp(question, 0, GS_PopUp::kPopUpLayer);
  h.Frames(24);
  ASSERT_TRUE(question->AcceptButton());
  ASSERT_TRUE(question->NoButton());
  ASSERT_TRUE(question->BackgroundBlocker());
  const auto* face = kiv::Cast<LabelWidget>(h.Find("panel_face").get());
  ASSERT_NE(face, nullptr);
  EXPECT_NE(face->GetBackground().bank, nullptr) << "the panel shows the demo world's sprite";
  const auto* caption = kiv::Cast<LabelWidget>(h.Find("caption").get());
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->GetTextStyle().GetFontName(), kiv::String("russo_one.ttf"));
  const auto* yes = kiv::Cast<WidgetContainer>(question->AcceptButton()->GetStateChild(ButtonContainer::Default).get());
  ASSERT_NE(yes, nullptr);
  const auto* yesFace = kiv::Cast<LabelWidget>(yes->FindDescendant(kiv::String("face")).get());
  ASSERT_NE(yesFace, nullptr);
  EXPECT_NE(yesFace->GetBackground().bank, nullptr);
  EXPECT_TRUE(h.Click("btn_close"));
  EXPECT_EQ(*answer, 2);
  h.Frames(24);

  auto restore = std::make_shared<GS_PopUpCustomerCareRestore>(answer, true, SaveSummary());
  gate.AddPopUp(restore, 0, GS_PopUp::kPopUpLayer);
  h.Frames(24);
  EXPECT_TRUE(h.Click("btn_optional/btn_accept"));
  EXPECT_EQ(*answer, 1);
}

}  // namespace
}  // namespace demodata_test
