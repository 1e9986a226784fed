// A screen's layout on the GUI's screen layer: shown, and hidden again, also when both happen in
// one step of the screen stack (a screen uncovered and covered again at once).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameStates/StartupScreens.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "mirel/Path.h"
#include "stream/MemoryStream.h"
#include "testkit/GuiFixture.h"
#include "testkit/WickWriter.h"

namespace {

class ScreenRootTest : public testkit::GuiFixture {
 protected:
  ScreenRootTest() {
    testkit::WickNode splash("VerticalContainer", "splash");
    file_ = testkit::WickFile({splash.Bytes()});
    mirel::Path path;
    path.Parse("loading", 7);
    loaded_ = gui_.loader.LoadFile(
        path, std::make_shared<kiv::MemoryStream>(file_.data(), static_cast<std::uint32_t>(file_.size())));
    ScreenRoot::SetLayers(&layers_);
  }
  ~ScreenRootTest() override { ScreenRoot::SetLayers(nullptr); }

  std::string file_;
  bool loaded_ = false;
};

TEST_F(ScreenRootTest, ALayoutHiddenInTheStepItWasShownLeavesTheLayer) {
  ASSERT_TRUE(loaded_);
  ScreenRoot root;
  ASSERT_TRUE(root.LoadScene(kSplashScene));
  root.Show();
  gui_.Update(0);
  EXPECT_EQ(layers_.GetLayerContent(0), root.Scene());
  EXPECT_TRUE(layers_.IsLayerShown(0));

  root.Hide();
  gui_.Update(0);
  EXPECT_EQ(layers_.GetLayerContent(0), nullptr);
  EXPECT_FALSE(layers_.IsLayerShown(0));

  // Shown and hidden before the GUI's next update: the layout never comes back.
  root.Show();
  root.Hide();
  gui_.Update(0);
  EXPECT_EQ(layers_.GetLayerContent(0), nullptr);
  EXPECT_FALSE(layers_.IsLayerShown(0));
}

}  // namespace
