// Gradient, texture, spring and reference widgets: the gradient's corner colours, the texture
// widget's quad (whole, fitted or filling, with its texture coordinates and material), springs
// sharing a row's free space, and the reference holders' empty clones.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/HVContainer.h"
#include "WickLoader/Widgets/PreRenderReferenceWidget.h"
#include "WickLoader/Widgets/ReferenceWidget.h"
#include "WickLoader/Widgets/SpringWidget.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "testkit/PngWriter.h"
#include "testkit/SizedTexture.h"
#include "testkit/TempDir.h"
#include "stream/StreamManager.h"
#include "video/texture/TextureLoader.h"
#include "video/Painter.h"

namespace {

using testkit::SizedTexture;

// Each test starts with an empty 256 x 192 container showing on layer 0, adds widgets to it and
// then looks at what the GUI manager lays out and draws. GoogleTest builds a fresh fixture for
// every test, so children and changed settings never carry over from one test to the next.
class SmallWidgetsTest : public testkit::GuiFixture {
 protected:
  SmallWidgetsTest() {
    screen_->SetSize({256, 192});
    layers_.SetLayerContent(0, screen_);
    layers_.ShowLayer(0, true, false);
    gui_.Update(0);
  }
  // Renders without updating first, so a test that depends on a layout pass has to call
  // gui_.Update itself after adding its widgets.
  testkit::PainterRecord Draw(kiv::video::Painter& painter) {
    gui_.Render(painter, 0);
    return testkit::PainterRecord(painter);
  }

  std::shared_ptr<WidgetContainer> screen_ = std::make_shared<WidgetContainer>();
};

// Every corner is the channel by channel product, alpha included, of the two sides that meet
// there. In the last row left 0xFF808080 times top 0x80FFFFFF gives 0x80808080 at the top left,
// while the bottom right is white times white and stays white.
TEST_F(SmallWidgetsTest, GradientCornersAreTheProductsOfTheirSides) {
  constexpr std::uint32_t W = 0xFFFFFFFFu, red = 0xFFFF0000u, blue = 0xFF0000FFu, black = 0xFF000000u;
  struct Row {
    const char* what;
    std::uint32_t left, right, top, bottom;
    // Expected corners, clockwise from the top left.
    std::uint32_t tl, tr, br, bl;
  } rows[] = {
      {"vertical: A at the top, B at the bottom", W, W, red, blue, red, red, blue, blue},
      {"horizontal: A at the left, B at the right", red, blue, W, W, red, blue, blue, red},
      {"flat at half alpha", 0x7FFFFFFFu, 0x7FFFFFFFu, W, W, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu},
      {"cross: white left, black right", W, black, W, W, W, black, black, W},
      {"cross of four", 0xFF808080u, W, 0x80FFFFFFu, W, 0x80808080u, 0x80FFFFFFu, W, 0xFF808080u},
  };
  auto g = std::make_shared<GradientWidget>();
  EXPECT_EQ(g->material.variantKey, kPrimitiveKey);
  g->SetName(kiv::String("g"));
  g->SetPosition({10, 20});
  g->SetSize({30, 40});
  screen_->AddChild(g);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g->leftColour = r.left;
    g->rightColour = r.right;
    g->topColour = r.top;
    g->bottomColour = r.bottom;
    kiv::video::Painter painter(5000, 100, 100);
    const testkit::PainterRecord record = Draw(painter);
    ASSERT_EQ(record.commands.size(), 1u);  // one quad
    // Vertices are recorded in pixels and the widget is placed in layout units, so the corners are
    // scaled before they are compared.
    const float k = gui_.pixelScale;
    // The colour at each corner, wherever it stands among the triangles' vertices.
    const auto at = [&](float x, float y) {
      for (const auto& c : record.commands) {
        for (const auto& v : c.vertices) {
          if (v.x == x * k && v.y == y * k) return v.Argb();
        }
      }
      // Matches none of the expected colours, so a corner without a vertex fails the check instead
      // of passing by chance.
      return 0x12345678u;
    };
    // The corners follow from position (10, 20) and size (30, 40): the far one is at (40, 60).
    EXPECT_EQ(at(10, 20), r.tl);
    EXPECT_EQ(at(40, 20), r.tr);
    EXPECT_EQ(at(40, 60), r.br);
    EXPECT_EQ(at(10, 60), r.bl);
  }
  // The widget still holds the colours of the last row drawn, which is why the clone is compared
  // with rows[4].
  const auto copy = std::static_pointer_cast<GradientWidget>(g->Clone());
  EXPECT_EQ(copy->bottomColour, rows[4].bottom);
  EXPECT_EQ(copy->material.variantKey, kPrimitiveKey);
}

// The square texture has aspect 1 in a 100 x 50 widget. Fitting takes the height, 50 x 50, and
// leaves 50 units across: centred starts at 10 + 25 = 35, right at 10 + 50 = 60. Filling takes the
// width, 100 x 100, and centring puts its top at 20 + (50 - 100) / 2 = -5.
TEST_F(SmallWidgetsTest, TheTextureQuadFillsFitsOrFillsAndClips) {
  auto image = std::make_shared<TextureWidget>();
  image->SetName(kiv::String("image"));
  image->SetPosition({10, 20});
  image->SetSize({100, 50});
  screen_->AddChild(image);
  {
    kiv::video::Painter painter(5000, 100, 100);
    EXPECT_TRUE(Draw(painter).commands.empty());  // no texture yet
  }
  auto square = std::make_shared<SizedTexture>(64, 64);
  image->SetTexture(square);
  EXPECT_EQ(image->aspect, 1.0f);
  EXPECT_EQ(image->material.variantKey, k2dKey);  // the GUI's 2-D material, now showing the texture
  // The slot is found through the first pass, since a pass names the index where its textures
  // begin in the material's shared slot list.
  EXPECT_EQ(image->material.textureSlots[image->material.passes[0].firstTextureSlot].texture, square);
  struct Row {
    const char* what;
    std::uint8_t keep, fitting;
    std::int32_t alignment;
    Vec2 at, size;  // layout units
  } rows[] = {
      {"the whole rectangle", 0, AspectFit::kFit, AspectFit::kCenter, {10, 20}, {100, 50}},
      {"fitted and centred", 1, AspectFit::kFit, AspectFit::kCenter, {35, 20}, {50, 50}},
      {"fitted to the left", 1, AspectFit::kFit, AspectFit::kTopOrLeft, {10, 20}, {50, 50}},
      {"fitted to the right", 1, AspectFit::kFit, AspectFit::kBottomOrRight, {60, 20}, {50, 50}},
      {"filling, centred", 1, AspectFit::kFill, AspectFit::kCenter, {10, -5}, {100, 100}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    image->keepAspectRatio = r.keep;
    image->fitting = r.fitting;
    image->alignment = r.alignment;
    // The driver keeps its submissions from one frame to the next; without the clear the count of
    // one below would hold only for the first row.
    video_.driver.submitted.clear();
    kiv::video::Painter painter(5000, 100, 100);
    gui_.Render(painter, 0);
    EXPECT_EQ(image->GetDrawPosition(), r.at);
    EXPECT_EQ(image->GetDrawSize(), r.size);
    // The widget flushes its quad itself, with its material.
    ASSERT_EQ(video_.driver.submitted.size(), 1u);
    EXPECT_EQ(video_.driver.submitted[0].material.variantKey, k2dKey);
  }
  // A texture without height gives aspect 1; the clone keeps texture and settings.
  image->SetTexture(std::make_shared<SizedTexture>(16, 0));
  EXPECT_EQ(image->aspect, 1.0f);
  // 512 / 128 gives aspect 4, which differs from the fallback of 1, so the clone's value shows
  // that it was really carried over.
  image->SetTexture(std::make_shared<SizedTexture>(512, 128));
  image->fitting = AspectFit::kFill;
  const auto copy = std::static_pointer_cast<TextureWidget>(image->Clone());
  EXPECT_EQ(copy->aspect, 4.0f);
  EXPECT_EQ(copy->GetTexture(), image->GetTexture());
  EXPECT_EQ(copy->fitting, AspectFit::kFill);
}

// The row is 100 wide and the fixed spring takes 20, leaving 80 for factors 1 and 3: the left gets
// 80 x 1/4 = 20 and the right 80 x 3/4 = 60. The fixed spring therefore starts at x 20.
TEST_F(SmallWidgetsTest, SpringsShareTheFreeSpaceByTheirFactors) {
  auto row = std::make_shared<HVContainer>(0);
  row->SetName(kiv::String("row"));
  row->SetSize({100, 10});
  auto left = std::make_shared<SpringWidget>(0);
  left->SetName(kiv::String("left"));
  left->SetStretchFactor(1);
  auto fixed = std::make_shared<SpringWidget>(0);
  fixed->SetName(kiv::String("fixed"));
  fixed->SetFixedSize({20, 10});
  // With factor 0 it takes no part of the free space and keeps its 20 units.
  fixed->SetStretchFactor(0);
  auto right = std::make_shared<SpringWidget>(0);
  right->SetName(kiv::String("right"));
  right->SetStretchFactor(3);
  for (const auto& w : {left, fixed, right}) row->AddChild(w);
  screen_->AddChild(row);
  // The fixture's own update ran before the row existed, so the sizes need this one.
  gui_.Update(0);
  EXPECT_FLOAT_EQ(left->GetSize().x, 20);
  EXPECT_FLOAT_EQ(right->GetSize().x, 60);
  EXPECT_FLOAT_EQ(fixed->GetPosition().x, 20);
  // Changed only after the sizes are checked, and to a value other than the constructor's 0, so
  // the clone has to copy it.
  right->SetOrientation(1);
  const auto copy = std::static_pointer_cast<SpringWidget>(right->Clone());
  EXPECT_EQ(copy->GetOrientation(), 1);
  EXPECT_FLOAT_EQ(copy->GetStretchFactor(), 3);
  kiv::video::Painter painter(5000, 100, 100);
  // Springs only take up room: a screen full of them records no commands.
  EXPECT_TRUE(Draw(painter).commands.empty());
}

TEST_F(SmallWidgetsTest, ReferenceHoldersCloneAsEmptyUnnamedHolders) {
  auto holder = std::make_shared<ReferenceWidget>();
  holder->SetName(kiv::String("ref"));
  // Gives the holder something to lose, so that the clone's child count of 0 means the child was
  // left out.
  holder->AddChild(std::make_shared<SpringWidget>());
  EXPECT_FALSE(holder->GetClipChildrenEvents());
  const auto copy = holder->Clone();
  EXPECT_TRUE(kiv::IsKindOf<ReferenceWidget>(copy.get()));
  EXPECT_TRUE(copy->GetName().IsEmpty());
  EXPECT_EQ(std::static_pointer_cast<ReferenceWidget>(copy)->GetChildCount(), 0u);
  auto pre = std::make_shared<PreRenderReferenceWidget>();
  pre->SetName(kiv::String("pre"));
  EXPECT_FALSE(pre->GetClipChildrenEvents());
  const auto preCopy = pre->Clone();
  EXPECT_TRUE(kiv::IsKindOf<PreRenderReferenceWidget>(preCopy.get()));
  EXPECT_TRUE(preCopy->GetName().IsEmpty());
}

// The texture widget on llvmpipe: a 4 x 4 texture, red on the left half and green on the right.
class GlTextureWidget : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    GlGuiFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the rest relies on the GL setup.
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool red = x < 2;
        rgba.insert(rgba.end(),
                    {static_cast<std::uint8_t>(red ? 255 : 0), static_cast<std::uint8_t>(red ? 0 : 255), 0, 255});
      }
    }
    dir_.Write("halves.png", testkit::EncodePng(4, 4, rgba));
    // Mounted after the image is written and then refreshed, so that the test can load it by its
    // bare name.
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
    kiv::StreamManager::Instance().RefreshAll();
    // One pixel per layout unit, so the widget's coordinates can be read directly as pixel
    // positions.
    Gui().pixelScale = 1;
    Gui().screenSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
    Gui().visibleRect = {0, 0, Gui().screenSize.x, Gui().screenSize.y};
  }
  // 'r', 'g', '.' (black) or '~' (anything else) at a pixel.
  char Kind(int x, int y) {
    const std::uint32_t p = At(x, y);
    // Red is in the lowest byte and green in the next; blue and alpha are ignored. The gaps
    // between the thresholds make a blend such as 128, 128 come out as '~' and not as either half.
    const int r = static_cast<int>(p & 0xFF), g = static_cast<int>((p >> 8) & 0xFF);
    if (r > 200 && g < 60) return 'r';
    if (g > 200 && r < 60) return 'g';
    if (r < 30 && g < 30) return '.';
    return '~';
  }

  testkit::TempDir dir_;
};

TEST_F(GlTextureWidget, AFittedTextureIsDrawnWhereItsPlaceSaysAndAFillingOneIsClipped) {
  auto content = std::make_shared<WidgetContainer>();
  auto image = std::make_shared<TextureWidget>();
  const auto texture = kiv::video::TextureLoader::Instance().GetTexture(kiv::String("halves.png"));
  ASSERT_TRUE(texture);
  image->SetTexture(texture);
  image->keepAspectRatio = 1;
  image->SetPosition({16, 8});
  image->SetSize({32, 16});
  content->AddChild(image);
  Layers().SetLayerContent(0, content);
  Layers().ShowLayer(0, true, false);
  Gui().Update(0);
  struct Row {
    const char* what;
    std::uint8_t fitting;
    float uRight;          // u of the right-hand corners
    const char* row12;     // pixels 2, 10, 18, 26, 38, 46, 54, 62 of row 12
    // The filling square would reach rows 4 and 28 of this column; the dots there show the
    // clipping.
    const char* column28;  // pixels 4, 12, 20, 28 of column 28
  } rows[] = {
      // A 16 x 16 square centred in the widget: x 24 to 40.
      {"fitted", AspectFit::kFit, 1.0f, "...rg...", ".rr."},
      // Only the texture's left quarter: red all over the square.
      {"fitted, left quarter", AspectFit::kFit, 0.25f, "...rr...", ".rr."},
      // A 32 x 32 square over y 0 to 32, clipped to the widget's y 8 to 24.
      {"filling", AspectFit::kFill, 1.0f, "..rrgg..", ".rr."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    image->fitting = r.fitting;
    // Both right-hand corners are set on every pass, because the third row needs 1 back after the
    // second has left 0.25.
    image->texCoords[TextureWidget::kBottomRight][0] = r.uRight;
    image->texCoords[TextureWidget::kTopRight][0] = r.uRight;
    DrawFrame();
    std::string row, column;
    for (const int x : {2, 10, 18, 26, 38, 46, 54, 62}) row += Kind(x, 12);
    for (const int y : {4, 12, 20, 28}) column += Kind(28, y);
    EXPECT_EQ(row, r.row12);
    EXPECT_EQ(column, r.column28);
  }
}

}  // namespace
