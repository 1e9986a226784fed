// A message pop-up over a menu on the headless GL driver: GUI layer 11 dims the menu with its
// half-black veil and draws the pop-up's panel over it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "mirel/Path.h"
#include "stream/MemoryStream.h"
#include "testkit/GuiFixture.h"
#include "testkit/WickWriter.h"

namespace {

// SetUp installs two process-wide pointers, the screens' layers and the owning screen group, and
// TearDown clears both, so no later test meets a pointer into this fixture.
class GlPopUp : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    testkit::GlGuiFixture::SetUp();
    // A skip or fatal failure in the base's SetUp returns only from that function, so it is
    // checked again here before the GUI is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    // One layout unit a pixel.
    Gui().pixelScale = 1.0f;
    Gui().screenSize = Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    Gui().visibleRect = {0.0f, 0.0f, Gui().screenSize.x, Gui().screenSize.y};
    Layers().GetRoot()->SetSize(Gui().screenSize);
    // A white panel of 20 x 10 in the middle of the screen, over the blocker.
    testkit::WickNode panel("Gradient", "panel");
    // Equal minimum and maximum sizes with a stretch factor of 0 pin the panel to 20 x 10; the
    // springs around it take up the rest of the space.
    panel.properties.Numbers("MinSize", {20, 10})
        .Numbers("MaxSize", {20, 10})
        .Numbers("StretchFactor", {0})
        .Enum("GradientMode", 0, "Flat")
        .Colour("FlatColor", 1, 1, 1, 1);
    const auto spring = [](const char* type, const char* name) {
      testkit::WickNode node(type, name);
      node.properties.Numbers("StretchFactor", {1});
      return node.Bytes();
    };
    testkit::WickNode row("HorizontalContainer", "row");
    row.properties.Numbers("StretchFactor", {0});
    row.children = {spring("HorizontalSpring", "left"), panel.Bytes(), spring("HorizontalSpring", "right")};
    testkit::WickNode column("VerticalContainer", "column");
    column.children = {spring("VerticalSpring", "top"), row.Bytes(), spring("VerticalSpring", "bottom")};
    testkit::WickNode message("StackContainer", "generic_message");
    // The order of the children matters: the blocker comes first and the column with the panel
    // second, so the panel lies on top.
    message.children = {testkit::WickNode("Sensor", "bg_blocker").Bytes(), column.Bytes()};
    file_ = testkit::WickFile({message.Bytes()}, "popups");
    mirel::Path path;
    path.Parse("popups", 6);
    ASSERT_TRUE(Gui().loader.LoadFile(
        path, std::make_shared<kiv::MemoryStream>(file_.data(), static_cast<std::uint32_t>(file_.size()))));
    ScreenRoot::SetLayers(&Layers());
    group_ = std::make_shared<ScreenGroup>();
    group_->enabled = true;
    ScreenGroup::SetOwner(group_);
  }
  void TearDown() override {
    // The screens go first, while the group and the layers they work with are still set.
    screens_.reset();
    ScreenGroup::SetOwner(nullptr);
    ScreenRoot::SetLayers(nullptr);
    testkit::GlGuiFixture::TearDown();
  }
  // One 16 ms tick in a fixed order: the group, then the screens, then the GUI that shows what
  // they changed. It draws nothing; DrawFrame does that.
  void Frame() {
    group_->Refresh();
    screens_->Update(16);
    Gui().Update(16);
  }

  std::string file_;
  std::unique_ptr<ScreenManager> screens_ = std::make_unique<ScreenManager>();
  std::shared_ptr<ScreenGroup> group_;
  PopUpGate gate_;
};

TEST_F(GlPopUp, AMessageOverAMenuDimsItAndDrawsThePopUpOnLayerEleven) {
  // The menu: red over the whole screen on its layer.
  auto menu = std::make_shared<GradientWidget>();
  // The widget's colour has red in bits 16 to 23, while a pixel read back by At has red in its low
  // byte.
  menu->leftColour = menu->rightColour = 0xFFFF0000u;
  Layers().SetLayerContent(7, menu);
  Layers().ShowLayer(7, true, false);
  Frame();
  DrawFrame();
  const std::uint32_t red = At(2, 2);
  EXPECT_EQ(red & 0xFFu, 0xFFu) << std::hex << red;
  EXPECT_LT((red >> 8) & 0xFFu, 8u) << std::hex << red;

  auto popUp = std::make_shared<GS_PopUpMessage>(PopUpMessageDesc("$T", "$M"), nullptr, 0);
  gate_.AddPopUp(popUp, 0, GS_PopUp::kPopUpLayer);
  // 60 ticks of 16 ms give the pop-up 960 ms to come up before the picture is taken.
  for (int i = 0; i < 60; ++i) Frame();
  DrawFrame();
  const std::uint32_t veiled = At(2, 2);
  // Half black over red 255 leaves about 128. A veil drawn twice would leave about 64, well
  // outside the tolerance of 8.
  EXPECT_NEAR(static_cast<int>(veiled & 0xFFu), 128, 8) << std::hex << veiled;
  EXPECT_LT((veiled >> 8) & 0xFFu, 8u) << std::hex << veiled;
  EXPECT_LT((veiled >> 16) & 0xFFu, 8u) << std::hex << veiled;
  const std::uint32_t panel = At(static_cast<int>(kWidth) / 2, static_cast<int>(kHeight) / 2);
  EXPECT_EQ(panel & 0xFFFFFFu, 0xFFFFFFu) << std::hex << panel;
  // The panel reaches 10 pixels to each side of the centre, so 12 to the left is just outside it
  // and shows the veiled menu.
  const std::uint32_t beside = At(static_cast<int>(kWidth) / 2 - 12, static_cast<int>(kHeight) / 2);
  EXPECT_NEAR(static_cast<int>(beside & 0xFFu), 128, 8) << "the panel is 20 wide" << std::hex << beside;
}

}  // namespace
