// Sprite drawing read back from the painter's recorded commands: nine-patch grids of both kinds,
// skipped empty borders, tiling, pivots, colours, the bank's textures in the material, and the
// fitting of a frame into a rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "SpriteKit.h"
#include "WickLoader/SpriteRenderer.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "video/Painter.h"

namespace {

using testkit::RecordedCommand;
using wick_test::AddModule;
using wick_test::AddMovieShowing;
using wick_test::BankOfSize;
using wick_test::Describe;

class SpriteDrawing : public testkit::GuiFixture {
 protected:
  // A 64 x 64 bank with one movie showing one module whose top-left corner is at the layer's
  // position (pivot area 9).
  SpriteDesc OneModule(Vec2 size, SpriteModuleProperties properties, Vec2 bake = {8, 4}) {
    bank_ = BankOfSize(64, 64);
    SpriteLayer& layer = AddMovieShowing(*bank_, "movie", AddModule(*bank_, "module", bake, size, properties));
    layer.pivotArea = 9;
    return Describe(bank_, 0);
  }
  std::vector<RecordedCommand> Draw(SpriteDesc& d, const SpriteTransform& t) {
    kiv::video::Painter painter(5000, 100, 100);
    painter.Begin();  // its own first material in place, so ours is recorded as given
    SpriteRenderer::Draw(d, painter, t);
    testkit::PainterRecord record(painter);
    materials_.clear();
    for (const RecordedCommand& c : record.commands) materials_.push_back(record.MaterialOf(c));
    return record.commands;
  }
  static std::set<float> Xs(const std::vector<RecordedCommand>& commands) {
    std::set<float> xs;
    for (const RecordedCommand& c : commands) {
      for (const auto& v : c.vertices) xs.insert(v.x);
    }
    return xs;
  }
  static std::set<float> Ys(const std::vector<RecordedCommand>& commands) {
    std::set<float> ys;
    for (const RecordedCommand& c : commands) {
      for (const auto& v : c.vertices) ys.insert(v.y);
    }
    return ys;
  }
  static float Area(const std::vector<RecordedCommand>& commands) {
    float area = 0;
    for (const RecordedCommand& c : commands) {
      const auto& v = c.vertices;
      for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        area += std::fabs((v[i].x - v[0].x) * (v[i + 1].y - v[0].y) - (v[i + 1].x - v[0].x) * (v[i].y - v[0].y)) / 2;
      }
    }
    return area;
  }

  std::shared_ptr<SpriteBank> bank_;
  std::vector<kiv::video::Material> materials_;
};

SpriteModuleProperties Classic(float left, float right, float top, float bottom) {
  SpriteModuleProperties p;
  p.nineMode = SpriteModule::kClassic;
  p.left = left;
  p.right = right;
  p.top = top;
  p.bottom = bottom;
  return p;
}

TEST_F(SpriteDrawing, ClassicBordersKeepTheirPixelsWhenStretched) {
  SpriteDesc d = OneModule({40, 40}, Classic(10, 10, 10, 10));
  const auto commands = Draw(d, SpriteTransform::Scale(2, 3));
  EXPECT_EQ(commands.size(), 18u);  // nine cells of two triangles
  EXPECT_EQ(Xs(commands), (std::set<float>{0, 10, 70, 80}));
  EXPECT_EQ(Ys(commands), (std::set<float>{0, 10, 110, 120}));
  // Texture coordinates of the grid: the bake position and insets over the texture's size.
  std::set<float> us;
  for (const RecordedCommand& c : commands) {
    for (const auto& v : c.vertices) {
      us.insert(v.u);
      if (v.x == 10) {
        EXPECT_FLOAT_EQ(v.u, 18.0f / 64);
      }
      if (v.y == 110) {
        EXPECT_FLOAT_EQ(v.v, 34.0f / 64);
      }
    }
  }
  EXPECT_EQ(us.size(), 4u);
  EXPECT_FLOAT_EQ(*us.begin(), 8.0f / 64);
  EXPECT_FLOAT_EQ(*us.rbegin(), 48.0f / 64);
  EXPECT_FLOAT_EQ(Area(commands), 80.0f * 120.0f);
}

TEST_F(SpriteDrawing, FixedAspectEndCapsGrowWithTheDrawnHeight) {
  SpriteModuleProperties p;
  p.nineMode = SpriteModule::kFixedHorizontalAspectRatio;
  p.left = 10;
  p.right = 5;
  struct Case {
    float sx, sy;
    std::set<float> xs;
  };
  // The module is 40 x 20; caps of 10 and 5 texels are half and a quarter of its height.
  const Case cases[] = {{2, 1, {0, 10, 75, 80}}, {2, 2, {0, 20, 70, 80}}, {3, 4, {0, 40, 100, 120}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << " x " << c.sy);
    SpriteDesc d = OneModule({40, 20}, p);
    const auto commands = Draw(d, SpriteTransform::Scale(c.sx, c.sy));
    EXPECT_EQ(commands.size(), 6u);  // caps and middle; no top or bottom rows
    EXPECT_EQ(Xs(commands), c.xs);
    EXPECT_EQ(Ys(commands), (std::set<float>{0, 20 * c.sy}));
  }
}

TEST_F(SpriteDrawing, EmptyBordersDrawNoCells) {
  struct Case {
    SpriteModuleProperties p;
    std::size_t triangles;
  };
  const Case cases[] = {
      {Classic(0, 5, 0, 5), 8},       // no top row, no left column: four cells
      {Classic(5, 5, 0, 0), 6},       // a row of three
      {Classic(0, 0, 0, 0), 2},       // the centre alone
      {SpriteModuleProperties{}, 2},  // a plain module is its centre cell
  };
  for (const Case& c : cases) {
    SpriteDesc d = OneModule({20, 20}, c.p);
    const auto commands = Draw(d, SpriteTransform{});
    EXPECT_EQ(commands.size(), c.triangles);
    EXPECT_FLOAT_EQ(Area(commands), 400.0f);  // the cells left out had no area to cover
  }
}

TEST_F(SpriteDrawing, TiledSpansRepeatWithAPartialLastRepetition) {
  SpriteModuleProperties p;
  p.horizontalTiling = 1;
  SpriteDesc d = OneModule({20, 10}, p, {0, 0});
  // Drawn 50 pixels wide: two whole repetitions and a half one, each a quad of its own.
  auto commands = Draw(d, SpriteTransform::Scale(2.5f, 1));
  ASSERT_EQ(commands.size(), 3u);
  std::vector<std::pair<float, float>> spans, uSpans;
  for (const RecordedCommand& c : commands) {
    EXPECT_EQ(c.kind, kiv::video::Painter::kKindQuad);
    spans.push_back({c.MinX(), c.MaxX()});
    float u0 = 1, u1 = 0;
    for (const auto& v : c.vertices) {
      u0 = std::min(u0, v.u);
      u1 = std::max(u1, v.u);
    }
    uSpans.push_back({u0, u1});
  }
  EXPECT_EQ(spans, (std::vector<std::pair<float, float>>{{0, 20}, {20, 40}, {40, 50}}));
  const float full = 20.0f / 64;
  EXPECT_EQ(uSpans, (std::vector<std::pair<float, float>>{{0, full}, {0, full}, {0, full / 2}}));

  // Both axes: the centre repeats along both.
  p.verticalTiling = 1;
  d = OneModule({20, 10}, p, {0, 0});
  EXPECT_EQ(Draw(d, SpriteTransform::Scale(2.5f, 2)).size(), 6u);

  // Beyond 4096 repetitions in a cell the span is stretched instead.
  d = OneModule({2, 2}, p, {0, 0});
  EXPECT_EQ(Draw(d, SpriteTransform::Scale(64, 64)).size(), 64u * 64u);
  EXPECT_EQ(Draw(d, SpriteTransform::Scale(100, 50)).size(), 1u);
  p.verticalTiling = 0;
  d = OneModule({2, 2}, p, {0, 0});
  EXPECT_EQ(Draw(d, SpriteTransform::Scale(5000, 1)).size(), 1u);

  // A classic nine-patch tiles only its middles; corners go through the indexed cells.
  SpriteModuleProperties nine = Classic(5, 5, 2, 2);
  nine.horizontalTiling = 1;
  d = OneModule({30, 14}, nine, {0, 0});
  commands = Draw(d, SpriteTransform::Scale(3, 1));  // middle 20 texels drawn 80 pixels: 4 times
  std::size_t quads = 0, triangles = 0;
  for (const RecordedCommand& c : commands) {
    if (c.kind == kiv::video::Painter::kKindQuad) {
      ++quads;
    } else {
      ++triangles;
    }
  }
  EXPECT_EQ(quads, 3u * 4u);      // top, middle and bottom rows of the middle column
  EXPECT_EQ(triangles, 6u * 2u);  // six border cells
  EXPECT_FLOAT_EQ(Area(commands), 90.0f * 14.0f);
}

TEST_F(SpriteDrawing, PivotFactorMovesTheLayerOntoItsPosition) {
  bank_ = BankOfSize(64, 64);
  SpriteLayer& layer = AddMovieShowing(*bank_, "movie", AddModule(*bank_, "module", {0, 0}, {20, 10}));
  SpriteDesc d = Describe(bank_, 0);
  SpriteTransform at{1, 0, 0, 1, 50, 60};
  auto commands = Draw(d, at);  // pivot area 4: centred on (50, 60)
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(Xs(commands), (std::set<float>{40, 60}));
  EXPECT_EQ(Ys(commands), (std::set<float>{55, 65}));
  d.pivotFactor = 0;  // no pivot offset: the layer's top-left corner at the position
  commands = Draw(d, at);
  EXPECT_EQ(Xs(commands), (std::set<float>{50, 70}));
  d.pivotFactor = 1;
  layer.pivot = {2, -1};
  EXPECT_EQ(Xs(Draw(d, at)), (std::set<float>{38, 58}));
}

TEST_F(SpriteDrawing, ColoursMultiplyAndTheBankTexturesGoIntoTheMaterial) {
  SpriteDesc d = OneModule({10, 10}, {});
  bank_->alphaTexture = std::make_shared<testkit::SizedTexture>(64, 64);
  bank_->SetColorKeys(0, 0, {{0, 0, 0x80FF8040u}});
  d.colour = 0xFF808080u;
  // A material without passes: its texture entry 0 is the main one.
  d.material.variantKey = 42;
  const auto commands = Draw(d, SpriteTransform{});
  ASSERT_EQ(commands.size(), 2u);
  for (const auto& v : commands[0].vertices) EXPECT_EQ(v.Argb(), 0x7F7F4020u);
  ASSERT_FALSE(materials_[0].textureSlots.empty());
  EXPECT_EQ(materials_[0].variantKey, 42);
  EXPECT_EQ(materials_[0].textureSlots[0].texture, bank_->texture);
  EXPECT_EQ(materials_[0].textureSlots[0].alphaTexture, bank_->alphaTexture);
}

TEST_F(SpriteDrawing, NothingIsDrawnWithoutBankMovieOrModule) {
  SpriteDesc none;
  EXPECT_TRUE(Draw(none, SpriteTransform{}).empty());
  SpriteDesc d = OneModule({10, 10}, {});
  d.movie = 3;
  EXPECT_TRUE(Draw(d, SpriteTransform{}).empty());
  d.movie = 0;
  bank_->movies[0].layers[0].module = -1;
  EXPECT_TRUE(Draw(d, SpriteTransform{}).empty());
  bank_->movies[0].layers[0].module = 7;
  EXPECT_TRUE(Draw(d, SpriteTransform{}).empty());
}

TEST_F(SpriteDrawing, FramesAreFittedIntoTheirRectangle) {
  bank_ = BankOfSize(64, 64);
  const std::int32_t module = AddModule(*bank_, "module", {0, 0}, {20, 10});
  AddMovieShowing(*bank_, "plain", module);
  AddMovieShowing(*bank_, "framed", module);
  SpriteMovie& framed = bank_->movies[1];
  framed.hasRectangle = 1;
  const float rectangle[4] = {-20, -10, 20, 10};  // twice the layer's box: the layer fills the middle
  std::copy(rectangle, rectangle + 4, framed.rectangle);
  struct Case {
    std::uint32_t movie;
    Vec2 position, size;
    std::set<float> xs, ys;
  };
  const Case cases[] = {
      {0, {100, 100}, {40, 20}, {100, 140}, {100, 120}},  // its own frame, scaled 2
      {0, {0, 0}, {10, 30}, {0, 10}, {0, 30}},            // stretched on each axis
      {1, {100, 100}, {40, 20}, {110, 130}, {105, 115}},  // within the movie's rectangle
  };
  for (const Case& c : cases) {
    SpriteDesc d = Describe(bank_, c.movie);
    kiv::video::Painter painter(5000, 100, 100);
    GUIManager::RenderSpriteFrame(d, painter, c.position, c.size);
    const testkit::PainterRecord record(painter);
    EXPECT_EQ(Xs(record.commands), c.xs);
    EXPECT_EQ(Ys(record.commands), c.ys);
  }
  // A rectangle without width or height has no finite fit: nothing is drawn.
  framed.rectangle[2] = framed.rectangle[0];
  SpriteDesc d = Describe(bank_, 1);
  kiv::video::Painter painter(5000, 100, 100);
  GUIManager::RenderSpriteFrame(d, painter, {0, 0}, {40, 20});
  EXPECT_TRUE(testkit::PainterRecord(painter).commands.empty());
}

TEST_F(SpriteDrawing, DrawSpriteWorksInLayoutUnits) {
  gui_.pixelScale = 2;
  bank_ = BankOfSize(64, 64);
  AddMovieShowing(*bank_, "plain", AddModule(*bank_, "module", {0, 0}, {20, 10}));
  SpriteDesc d = Describe(bank_, 0);
  d.pivotFactor = 0.25f;
  kiv::video::Painter painter(5000, 100, 100);
  gui_.DrawSprite(painter, d, {10, 20}, {20, 10});
  EXPECT_EQ(d.pivotFactor, 1.0f);
  const testkit::PainterRecord record(painter);
  EXPECT_EQ(Xs(record.commands), (std::set<float>{20, 60}));
  EXPECT_EQ(Ys(record.commands), (std::set<float>{40, 60}));
}

}  // namespace
