// The start countdown over a run on the headless GL driver: the gameplay state draws the level (a
// wall in one colour across the whole view) and the countdown's "3" shows over it on GUI layer 2.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "GameLevel/GameLevel.h"
#include "GameStates/GS_Countdown.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/StartupScreens.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "mirel/Path.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"
#include "testkit/Fonts.h"
#include "testkit/GlDriverTest.h"
#include "testkit/GuiFixture.h"
#include "testkit/LevelHarness.h"
#include "testkit/WallLevel.h"
#include "testkit/PixelCamera.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WickWriter.h"
#include "text/FontLoader.h"
#include "video/Painter.h"

namespace {

// Renders one real frame of the gameplay state with the countdown over it and counts pixels by
// colour to show that both are visible. SetUp() builds what the frame needs in order: GUI size and
// layers, the wall level, the fonts, then the layout that uses them. The test queues only the
// gameplay state; the countdown arrives through that state's entry. The level is drawn first
// through the screens and the GUI after it through a pixel camera. TearDown() takes everything
// down from the screens inwards, since they use the layers and the level.
class GlCountdown : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    testkit::GlGuiFixture::SetUp();
    // A skip or fatal failure in the base SetUp() returns only from that function, so it has to be
    // checked here before the driver is used.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testkit::MountedFonts::Installed()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    // At scale 1, with the GUI as large as the render target, one layout unit is one pixel.
    Gui().pixelScale = 1.0f;
    Gui().screenSize = Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    Gui().visibleRect = {0.0f, 0.0f, Gui().screenSize.x, Gui().screenSize.y};
    Layers().GetRoot()->SetSize(Gui().screenSize);
    ScreenRoot::SetLayers(&Layers());
    // The level: a wall of 80 x 80 across the whole view in (200, 150, 100).
    harness_ = std::make_unique<testkit::LevelHarness>();
    ASSERT_NE(testkit::LoadWallLevel(*harness_, "run", 0xFFC89664u,  // (200, 150, 100)
                                     [this](const std::string& name, const std::string& bytes) { File(name, bytes); }),
              nullptr);
    // The countdown's layout, its label in a green text style of the DejaVu mono font.
    testkit::MountedFonts::WriteTo(fonts_);
    fontLoader_ = std::make_unique<kiv::FontLoader>();
    fontLoader_->exporter = nullptr;
    // The temporary directory is mounted once; Load() later writes the layout files into it too.
    kiv::StreamManager::Instance().Mount(kiv::String(fonts_.Str().c_str()), "*");
    kiv::StreamManager::Instance().RefreshAll();
    testkit::WickNode style("TextStyle", "count_style");
    style.properties.Text("FontName", testkit::MountedFonts::kSansMono)
        .Numbers("FontHeight", {0, 100})
        .Colour("PrimaryColor", 0, 1, 0, 1);
    // The widgets file goes first because the pop-up layout names its style as
    // widgets/count_style.
    ASSERT_TRUE(Load("widgets", testkit::WickFile({style.Bytes()}, "widgets"), true));
    testkit::PopUpLayoutStyle popUps;
    popUps.unit = 0.1;  // the label: 16 x 16 pixels
    ASSERT_TRUE(
        Load("popups", testkit::WickFile(testkit::RunPopUpNodes(popUps, "widgets/count_style"), "popups"), false));
  }
  void TearDown() override {
    screens_.reset();
    ScreenRoot::SetLayers(nullptr);
    // The harness is null when SetUp() stopped early, for example on a machine without the fonts.
    if (harness_) {
      harness_->DestroyLevel();
      harness_->Project().UnloadAllFolders();
      harness_.reset();
    }
    fontLoader_.reset();
    kiv::scene::ModelLoader::Destroy();
    testkit::GlGuiFixture::TearDown();
  }
  // Writes the bytes as a .bwick file and refreshes the stream manager so that the new file can be
  // opened by name. For widgets, true means only that the stream opened; for a layout it is the
  // loader's own result.
  bool Load(const char* name, const std::string& bytes, bool widgets) {
    fonts_.Write(std::string(name) + ".bwick", bytes);
    kiv::StreamManager::Instance().RefreshAll();
    std::shared_ptr<kiv::IStream> stream(
        kiv::StreamManager::Instance().CreateStream(kiv::String((std::string(name) + ".bwick").c_str())));
    if (!stream) return false;
    if (widgets) {
      Gui().loader.LoadWidgets(stream);
      return true;
    }
    mirel::Path path;
    path.Parse(name, static_cast<std::int32_t>(std::string(name).size()));
    return Gui().loader.LoadFile(path, stream);
  }
  // Pixels read back have red in the lowest byte: index 0 is red, 1 green, 2 blue. The wall's
  // colour constant above is the other way round, with blue lowest.
  static int Channel(std::uint32_t rgba, int i) { return static_cast<int>((rgba >> (8 * i)) & 0xFF); }
  // Each channel may differ by up to 7, so 193 to 207 passes for 200, which leaves room for
  // rounding in the frame.
  static bool Near(std::uint32_t rgba, int r, int g, int b) {
    return std::abs(Channel(rgba, 0) - r) < 8 && std::abs(Channel(rgba, 1) - g) < 8 &&
           std::abs(Channel(rgba, 2) - b) < 8;
  }

  testkit::TempDir fonts_;
  std::unique_ptr<kiv::FontLoader> fontLoader_;
  std::unique_ptr<testkit::LevelHarness> harness_;
  std::unique_ptr<ScreenManager> screens_ = std::make_unique<ScreenManager>();
};

TEST_F(GlCountdown, UnderTheStartCountdownTheLevelAndTheThreeShow) {
  auto gameplay = std::make_shared<GS_GamePlay>();
  screens_->QueueScreen(gameplay, 0);
  screens_->Update(0);
  // One update is enough for the gameplay state to enter and put the countdown on the same layer.
  const ScreenPtr countdown = screens_->FindScreen(GS_Countdown::kStateId, 0);
  ASSERT_NE(countdown, nullptr);
  const auto& label = static_cast<GS_Countdown&>(*countdown).label;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::string(label->GetText().View()), "3");
  Gui().Update(16);

  ASSERT_TRUE(driver_->BeginFrame());
  ScreenRenderContext context;
  context.painter = &Painter();
  screens_->Render(context);
  // Rendering the level may leave another camera set, so the pixel camera is set after it. The
  // painter gets the view's address, so the view has to live until the flush.
  kiv::scene::Camera pixels = testkit::PixelCamera(kWidth, kHeight);
  const kiv::video::View view = pixels.MakeView();
  Painter().SetCamera(&view);
  Gui().Render(Painter(), 0);
  Painter().Flush();
  driver_->Present();
  int wall = 0, glyph = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const std::uint32_t p = Pixel(x, y);
      wall += Near(p, 200, 150, 100) ? 1 : 0;
      // Green needs more than 200 with red and blue below 80. The wall's (200, 150, 100) fails on
      // every channel, so no pixel is counted twice.
      glyph += Channel(p, 1) > 200 && Channel(p, 0) < 80 && Channel(p, 2) < 80 ? 1 : 0;
    }
  }
  driver_->EndFrame();
  const int all = static_cast<int>(kWidth * kHeight);
  EXPECT_GT(wall, all / 2) << "the level's wall fills the view around the figure";
  EXPECT_GT(glyph, 10) << "the figure's green glyph";
  // The upper bound fails a frame that is flooded with green instead of showing a small figure.
  EXPECT_LT(glyph, all / 4);
  // The screens leave while the level and the GUI layers still exist.
  screens_->Layer(0).Flush();
}

}  // namespace
