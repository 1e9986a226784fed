// The painter's recording and flushing on a fake driver with CPU geometries: commands and runs,
// items per material and camera with their index ranges, the material and camera lists, pool
// ageing, transforms, clipping and the shapes built from the primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "scene/Camera.h"
#include "testkit/FakeVideo.h"
#include "testkit/LogCapture.h"
#include "testkit/PainterRecord.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/Painter.h"
#include "text/PainterTextAdapter.h"
#include "video/technique/RenderTechnique.h"
#include "video/technique/TechniqueCache.h"

namespace {

using kiv::ClipPoint;
using kiv::String;
using kiv::video::GLES20Geometry;
using kiv::video::Material;
using kiv::video::Painter;
using kiv::video::PainterRun;
using kiv::video::PainterVertex;
using kiv::video::RenderItem;
using testkit::RecordedVertex;
using testkit::RecordedVertexAt;

// A geometry whose mappings are CPU memory that stays readable after unmapping, with a settable
// in-use state and last drawn frame.
class CpuGeometry final : public GLES20Geometry {
 public:
  std::uint8_t* MapAttribute(std::int32_t index, bool) override {
    if (index < 0 || static_cast<std::uint32_t>(index) >= GetStreamCount()) return nullptr;
    const std::uint32_t stride = GetStream(index).stride;
    std::vector<std::uint8_t>& data = streams[static_cast<std::size_t>(index)];
    data.resize(static_cast<std::size_t>(GetVertexCount()) * stride);
    return data.data();
  }
  std::uint16_t* MapIndices(bool) override {
    indices.resize(GetIndexCount());
    return indices.data();
  }
  void UnmapAll() override { ++unmaps; }
  bool IsInUse() const override { return inUse; }
  std::uint32_t GetLastDrawnFrame() const override { return lastDrawn; }

  // Vertex k of a stream as floats (positions, uv0) or its colour word.
  const float* Floats(const char* name, std::uint32_t k) {
    const std::int32_t s = FindStream(String(name));
    return reinterpret_cast<const float*>(streams[static_cast<std::size_t>(s)].data() + k * GetStream(s).stride);
  }
  std::uint32_t Colour(std::uint32_t k) {
    const std::int32_t s = FindStream(String("colors"));
    std::uint32_t c;
    std::memcpy(&c, streams[static_cast<std::size_t>(s)].data() + k * GetStream(s).stride, 4);
    return c;
  }

  std::vector<std::uint8_t> streams[4];
  std::vector<std::uint16_t> indices;
  int unmaps = 0;
  bool inUse = false;
  std::uint32_t lastDrawn = 0;
};

// A one-pass technique cached under the painter's default name, so that items are ready.
std::shared_ptr<kiv::video::RenderTechnique> PrimitiveTechnique() {
  auto technique = std::make_shared<kiv::video::RenderTechnique>();
  technique->passes.push_back(std::make_unique<kiv::video::RenderPass>(technique.get()));
  technique->passes[0]->renderState.flags = 0x8F;
  return technique;
}

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::video::TechniqueCache::Instance().Insert(String("_primitive"), primitive_);
    video_.driver.geometryFactory = [this] {
      auto g = std::make_shared<CpuGeometry>();
      made_.push_back(g);
      return g;
    };
  }
  void TearDown() override { kiv::video::TechniqueCache::Instance().Clear(); }

  // A material that differs from others by its variant key.
  Material Variant(std::int32_t key) {
    Material m;
    m.SetTechniqueObject(primitive_);
    m.variantKey = key;
    return m;
  }
  // Pushes an axis-aligned rectangle (stored reversed, so given clockwise).
  static void PushRect(Painter& p, float x0, float y0, float x1, float y1) {
    const ClipPoint points[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    kiv::PolygonClipper::Clip(p.clipStack, points, 4, &p.clipper, 1);
    p.clippingEnabled = 1;
  }
  static void Quad(Painter& p, float x0, float y0, float x1, float y1, std::uint32_t colour = 0xFFFFFFFFu) {
    p.FillRect(PainterVertex{x0, y0, 0, 0, 0, colour, 3}, PainterVertex{x1, y1, 0, 1, 1, colour, 3});
  }
  static void Triangle(Painter& p) {
    p.DrawTriangle(PainterVertex{0, 0, 0}, PainterVertex{1, 0, 0}, PainterVertex{0, 1, 0});
  }

  std::shared_ptr<kiv::video::RenderTechnique> primitive_ = PrimitiveTechnique();
  testkit::FakeVideo video_{1136, 640};
  std::vector<std::shared_ptr<CpuGeometry>> made_;
};

TEST_F(PainterTest, ItemsSplitWhereTheMaterialChanges) {
  Painter painter(5000, 100, 100);
  const Material a = Variant(1), b = Variant(2);
  painter.SetMaterial(a);
  for (int i = 0; i < 3; ++i) Quad(painter, 0, 0, 10, 10);
  painter.SetMaterial(b);
  Triangle(painter);
  Triangle(painter);
  painter.SetMaterial(a);
  Quad(painter, 0, 0, 10, 10);
  ASSERT_EQ(painter.Runs().size(), 1u);
  EXPECT_EQ(painter.Runs()[0].count, 6u);
  EXPECT_EQ(painter.Runs()[0].bytes, 4 * 100u + 2 * 76u);
  ASSERT_EQ(painter.Materials().size(), 3u);  // A, B and a second copy of A
  EXPECT_EQ(painter.MaterialIndex(), 2);
  painter.Flush();
  const auto& items = video_.driver.submitted;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].item.firstIndex, 0);
  EXPECT_EQ(items[0].item.indexCount, 18);
  EXPECT_EQ(items[1].item.firstIndex, 18);
  EXPECT_EQ(items[1].item.indexCount, 6);
  EXPECT_EQ(items[2].item.firstIndex, 24);
  EXPECT_EQ(items[2].item.indexCount, 6);
  EXPECT_EQ(items[0].material.variantKey, 1);
  EXPECT_EQ(items[1].material.variantKey, 2);
  EXPECT_EQ(items[2].material.variantKey, 1);
  EXPECT_EQ(items[2].item.ownerValues[0], 2);
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(items[0].item.geometry.get(), made_[0].get());
  for (const auto& s : items) {
    EXPECT_TRUE(s.item.IsReady());
    EXPECT_EQ(s.item.sphereRadius, 1.0e9f);
    EXPECT_NE(s.item.flags & RenderItem::kFlagIgnoreDistance, 0);  // no camera
  }
  EXPECT_EQ(video_.driver.flushes, 3u);  // committed after each item
  // Quad indices b, b+1, b+2, b, b+2, b+3; the triangles follow at vertex 12.
  const std::vector<std::uint16_t> firstQuads = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  EXPECT_TRUE(std::equal(firstQuads.begin(), firstQuads.end(), made_[0]->indices.begin()));
  EXPECT_EQ(made_[0]->indices[18], 12);
  EXPECT_EQ(made_[0]->indices[21], 15);
  EXPECT_EQ(made_[0]->indices[24], 18);
  // After the flush only the current material is kept.
  EXPECT_EQ(painter.Materials().size(), 1u);
  EXPECT_EQ(painter.Materials()[0].variantKey, 1);
  EXPECT_EQ(painter.MaterialIndex(), 0);
  EXPECT_EQ(painter.WriteLength(), 0u);
}

TEST_F(PainterTest, OddIndexCountSkipsASlot) {
  Painter painter(5000, 100, 100);
  painter.SetMaterial(Variant(1));
  Triangle(painter);
  painter.SetMaterial(Variant(2));
  Quad(painter, 0, 0, 1, 1);
  painter.Flush();
  const auto& items = video_.driver.submitted;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].item.indexCount, 3);
  EXPECT_EQ(items[1].item.firstIndex, 4);
  EXPECT_EQ(items[1].item.indexCount, 6);
  EXPECT_EQ(made_[0]->indices[4], 3);  // the quad's first vertex follows the triangle's three
}

TEST_F(PainterTest, LinesSplitRuns) {
  Painter painter(5000, 100, 100);
  Quad(painter, 0, 0, 1, 1);
  painter.DrawLine(PainterVertex{0, 0, 0, 0, 0, 0xFF102030u}, PainterVertex{5, 5, 0});
  Quad(painter, 0, 0, 1, 1);
  ASSERT_EQ(painter.Runs().size(), 3u);
  EXPECT_EQ(painter.Runs()[1].kind, 0u);
  EXPECT_EQ(painter.Runs()[1].bytes, 36u);
  painter.Flush();
  EXPECT_EQ(made_.size(), 3u);
  ASSERT_EQ(video_.driver.submitted.size(), 3u);
  const auto& line = video_.driver.submitted[1].item;
  EXPECT_EQ(line.indexCount, 2);
  EXPECT_EQ(line.geometry->GetPrimitiveType(), kiv::video::kLines);
  auto* g = static_cast<CpuGeometry*>(line.geometry.get());
  EXPECT_EQ(g->Colour(0), 0xFF302010u);  // bytes R, G, B, A
  EXPECT_EQ(g->Floats("positions", 1)[0], 5.0f);
}

TEST_F(PainterTest, FullRunsContinueInTheNextGeometry) {
  // More commands than one geometry takes are drawn from a second one, none left out.
  Painter painter(5000, 100, 100);
  const std::uint32_t quads = Painter::kMaxQuadsPerRun + 10;
  for (std::uint32_t i = 0; i < quads; ++i) Quad(painter, 0, 0, 1, 1);
  for (std::uint32_t i = 0; i < Painter::kMaxLinesPerRun + 1; ++i)
    painter.DrawLine(PainterVertex{0, 0, 0}, PainterVertex{1, 1, 0});
  ASSERT_EQ(painter.Runs().size(), 4u);
  EXPECT_EQ(painter.Runs()[0].count, Painter::kMaxQuadsPerRun);
  EXPECT_EQ(painter.Runs()[1].count, 10u);
  EXPECT_EQ(painter.Runs()[2].count, Painter::kMaxLinesPerRun);
  EXPECT_EQ(painter.Runs()[3].count, 1u);
  painter.Flush();
  std::int64_t quadIndexes = 0, lineIndexes = 0;
  for (const auto& submitted : video_.driver.submitted) {
    (submitted.item.geometry->GetPrimitiveType() == kiv::video::kLines ? lineIndexes : quadIndexes) +=
        submitted.item.indexCount;
  }
  EXPECT_EQ(quadIndexes, 6 * static_cast<std::int64_t>(quads));
  EXPECT_EQ(lineIndexes, 2 * static_cast<std::int64_t>(Painter::kMaxLinesPerRun + 1));
}

TEST_F(PainterTest, EqualMaterialRecordsNothing) {
  Painter painter(5000, 100, 100);
  const Material a = Variant(1);
  painter.SetMaterial(a);
  painter.SetMaterial(a);
  Material copy = a;
  painter.SetMaterial(copy);
  EXPECT_EQ(painter.Materials().size(), 1u);
}

// A material made current and replaced before anything was drawn with it is dropped; when the
// replacement equals the material before it, that entry is current again and both sides of the
// dropped one form one item. A material something was drawn with always stays.
TEST_F(PainterTest, AMaterialReplacedBeforeAnyDrawingLeavesTheList) {
  Painter painter(5000, 100, 100);
  const Material a = Variant(1), b = Variant(2), unused = Variant(3);
  painter.SetMaterial(a);
  Quad(painter, 0, 0, 1, 1);
  painter.SetMaterial(unused);
  painter.SetMaterial(Variant(1));
  ASSERT_EQ(painter.Materials().size(), 1u);
  EXPECT_EQ(painter.MaterialIndex(), 0);
  Quad(painter, 0, 0, 1, 1);
  painter.SetMaterial(unused);
  painter.SetMaterial(b);
  ASSERT_EQ(painter.Materials().size(), 2u);
  EXPECT_EQ(painter.Materials()[1].variantKey, 2);
  Triangle(painter);
  painter.SetMaterial(a);  // drawn with b in between: a second copy of a
  Quad(painter, 0, 0, 1, 1);
  ASSERT_EQ(painter.Materials().size(), 3u);
  painter.Flush();
  const auto& items = video_.driver.submitted;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].item.indexCount, 12);  // both quads drawn with a
  EXPECT_EQ(items[0].material.variantKey, 1);
  EXPECT_EQ(items[1].material.variantKey, 2);
  EXPECT_EQ(items[2].material.variantKey, 1);
  // After a flush the kept material counts as drawn with: replacing it keeps it.
  painter.SetMaterial(unused);
  EXPECT_EQ(painter.Materials().size(), 2u);
}

// A list of quads records, byte for byte, the commands and runs that drawing its quads one by one
// records: under transforms, the colour multiplier, clip outlines, after other shapes and across
// the run limit.
TEST_F(PainterTest, QuadListRecordsWhatItsQuadsRecordOneByOne) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float moved[16] = {2, 0.5f, 0, 0, -0.5f, 2, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1};
  const float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.25f, 0, 0, 0, 2};
  enum Clip { kNoClip, kRectangle, kDiamond };
  enum Before { kNothing, kTriangle, kLine };
  struct Case {
    const char* name;
    const float* transform;
    std::int32_t multiplier;
    Clip clip;
    Before before;
    std::uint32_t quads;
  };
  const Case cases[] = {
      {"plain", identity, -1, kNoClip, kNothing, 5},
      {"transformed", moved, -1, kNoClip, kTriangle, 5},
      {"projective", projective, -1, kNoClip, kLine, 3},
      {"multiplied", identity, static_cast<std::int32_t>(0x80FF7F3Fu), kNoClip, kNothing, 4},
      {"rectangle clip", identity, -1, kRectangle, kNothing, 6},
      {"diamond clip", identity, -1, kDiamond, kTriangle, 40},
      {"across the run limit", identity, -1, kNoClip, kTriangle, Painter::kMaxQuadsPerRun + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Quads along a diagonal, partly outside the clip rectangle, corners of different colours.
    std::vector<PainterVertex> vertices;
    for (std::uint32_t q = 0; q < c.quads; ++q) {
      const float x = static_cast<float>(q % 40) * 3.0f - 10.0f, y = static_cast<float>(q % 23) * 2.0f;
      const std::uint32_t colour = q % 3 == 0 ? 0xFF204060u : 0x80FFFFFFu;
      vertices.push_back({x, y, 0.5f, 0, 0, colour, 3});
      vertices.push_back({x + 4, y, 0.5f, 1, 0, colour, 3});
      vertices.push_back({x + 4, y + 5, 0.5f, 1, 1, 0xFF0000FFu, 3});
      vertices.push_back({x, y + 5, 0.5f, 0, 1, colour, 3});
    }
    Painter one(5000, 100, 100), list(5000, 100, 100);
    for (Painter* p : {&one, &list}) {
      p->SetTransform(c.transform);
      p->colourMultiplier = c.multiplier;
      if (c.clip == kRectangle) PushRect(*p, 0, 0, 50, 30);
      if (c.clip == kDiamond) {
        const ClipPoint diamond[4] = {{50, 0}, {0, 50}, {50, 100}, {100, 50}};
        kiv::PolygonClipper::Clip(p->clipStack, diamond, 4, &p->clipper, 1);
        p->clippingEnabled = 1;
      }
      if (c.before == kTriangle) Triangle(*p);
      if (c.before == kLine) p->DrawLine(PainterVertex{0, 0, 0}, PainterVertex{1, 1, 0});
    }
    for (std::uint32_t q = 0; q < c.quads; ++q) {
      const PainterVertex* v = vertices.data() + 4 * q;
      one.DrawQuad(v[0], v[1], v[2], v[3]);
    }
    list.DrawQuadList(vertices.data(), c.quads);
    ASSERT_GT(one.WriteLength(), 0u);
    ASSERT_EQ(list.WriteLength(), one.WriteLength());
    EXPECT_EQ(std::memcmp(list.Commands().data(), one.Commands().data(), one.WriteLength()), 0);
    ASSERT_EQ(list.Runs().size(), one.Runs().size());
    for (std::size_t r = 0; r < one.Runs().size(); ++r) {
      EXPECT_EQ(list.Runs()[r].kind, one.Runs()[r].kind);
      EXPECT_EQ(list.Runs()[r].count, one.Runs()[r].count);
      EXPECT_EQ(list.Runs()[r].bytes, one.Runs()[r].bytes);
    }
    // Whatever is drawn next extends the same run in both.
    Triangle(one);
    Triangle(list);
    EXPECT_EQ(list.Runs().back().count, one.Runs().back().count);
  }
}

TEST_F(PainterTest, ReusedItemsKeepNoPointerIntoAnEarlierMaterialList) {
  Painter painter(5000, 100, 100);
  painter.SetMaterial(Variant(1));
  Quad(painter, 0, 0, 1, 1);
  painter.Flush();
  // Enough new materials to move the material list's storage before the next flush reuses the item.
  for (int i = 2; i < 40; ++i) {
    painter.SetMaterial(Variant(i));
    Quad(painter, 0, 0, 1, 1);
  }
  painter.Flush();
  ASSERT_EQ(video_.driver.submitted.size(), 39u);
  for (std::size_t i = 0; i < 39; ++i)
    EXPECT_EQ(video_.driver.submitted[i].material.variantKey, static_cast<int>(i) + 1);
}

TEST_F(PainterTest, MaterialLimitFlushes) {
  Painter painter(5000, 100, 100);
  for (int i = 1; i <= 101; ++i) {
    painter.SetMaterial(Variant(i));
    Quad(painter, 0, 0, 1, 1);
  }
  EXPECT_EQ(painter.Materials().size(), 101u);
  EXPECT_TRUE(video_.driver.submitted.empty());
  painter.SetMaterial(Variant(102));
  EXPECT_EQ(video_.driver.submitted.size(), 101u);
  ASSERT_EQ(painter.Materials().size(), 2u);
  EXPECT_EQ(painter.Materials()[0].variantKey, 101);
  EXPECT_EQ(painter.Materials()[1].variantKey, 102);
  EXPECT_EQ(painter.MaterialIndex(), 1);
}

TEST_F(PainterTest, PoolDropsRunsWhenAllGeometriesAreYoungOrBusy) {
  testkit::LogCapture log;
  Painter painter(5000, 2, 1);
  // Three triangle runs in one frame with room for two geometries: the third is dropped.
  for (int run = 0; run < 3; ++run) {
    Quad(painter, 0, 0, 1, 1);
    painter.DrawLine(PainterVertex{}, PainterVertex{1, 1, 0});
  }
  painter.Flush();
  EXPECT_EQ(made_.size(), 3u);  // triangles, lines, triangles (in order of first need)
  // Items: quad, line, quad; the third quad run and the later line runs are dropped.
  EXPECT_EQ(video_.driver.submitted.size(), 3u);
  // Three runs went undrawn; the painter says so once.
  EXPECT_EQ(log.Count("[Painter] a run of"), 1u);
  // Four frames later the geometries may be reused, unless the driver still uses them.
  for (int f = 0; f < 4; ++f) {
    video_.driver.BeginFrame();
    video_.driver.EndFrame();
  }
  made_[0]->inUse = true;
  Quad(painter, 0, 0, 1, 1);
  painter.Flush();
  EXPECT_EQ(video_.driver.submitted.back().item.geometry.get(), made_[2].get());
  EXPECT_EQ(made_.size(), 3u);
}

TEST_F(PainterTest, CameraListAndItems) {
  Painter painter(5000, 100, 100);
  const float position[3] = {1, 2, 3};
  const float rotation[4] = {0, 0, 0, 1};
  kiv::scene::Camera k(position, rotation);
  const kiv::video::View view = k.MakeView();
  painter.SetCamera(&view);
  Quad(painter, 0, 0, 1, 1);
  painter.SetCamera(&view);  // same viewport and view-projection: nothing changes
  EXPECT_EQ(painter.Cameras().size(), 1u);
  painter.SetCamera(nullptr);
  Quad(painter, 0, 0, 1, 1);
  painter.SetCamera(&view);
  EXPECT_EQ(painter.Cameras().size(), 2u);  // a second copy of K
  EXPECT_EQ(painter.CameraIndex(), 1);
  Quad(painter, 0, 0, 1, 1);
  painter.Flush();
  const auto& items = video_.driver.submitted;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].hadCamera);
  EXPECT_EQ(items[0].item.flags & RenderItem::kFlagIgnoreDistance, 0);
  EXPECT_EQ(items[0].item.sphereCentre[2], 3.0f);
  EXPECT_FALSE(items[1].hadCamera);
  EXPECT_NE(items[1].item.flags & RenderItem::kFlagIgnoreDistance, 0);
  EXPECT_TRUE(items[2].hadCamera);
  // The current camera is kept; without one the list empties.
  EXPECT_EQ(painter.Cameras().size(), 1u);
  EXPECT_EQ(painter.CameraIndex(), 0);
  painter.SetCamera(nullptr);
  painter.Flush();
  EXPECT_TRUE(painter.Cameras().empty());
  EXPECT_EQ(painter.CameraIndex(), -1);
}

TEST_F(PainterTest, BeginInstallsThePrimitiveMaterialAndListeners) {
  {
    Painter painter(5000, 100, 100);
    EXPECT_FALSE(painter.IsBegun());
    Quad(painter, 0, 0, 1, 1);
    EXPECT_TRUE(painter.IsBegun());
    ASSERT_EQ(painter.Materials().size(), 1u);
    EXPECT_EQ(painter.Materials()[0].technique, primitive_);
    EXPECT_EQ(painter.Materials()[0].passes[0].renderState.flags, 0x80);  // low four bits cleared
    EXPECT_EQ(primitive_->passes[0]->renderState.flags, 0x8F);
    EXPECT_EQ(video_.driver.GetEndFrameListeners().size(), 1u);
    EXPECT_EQ(video_.driver.GetInitListeners().size(), 1u);
    // The end of a frame flushes the painter.
    video_.driver.BeginFrame();
    video_.driver.EndFrame();
    EXPECT_EQ(video_.driver.submitted.size(), 1u);
    EXPECT_EQ(painter.WriteLength(), 0u);
    // A driver re-initialisation empties the pools.
    EXPECT_EQ(painter.TrianglePool().geometries.size(), 1u);
    video_.driver.InitResources();
    EXPECT_TRUE(painter.TrianglePool().geometries.empty());
  }
  EXPECT_TRUE(video_.driver.GetEndFrameListeners().empty());
  EXPECT_TRUE(video_.driver.GetInitListeners().empty());
}

TEST_F(PainterTest, ColourMultiplierAndChannelOrder) {
  Painter painter(5000, 100, 100);
  painter.colourMultiplier = static_cast<std::int32_t>(0x80FFFFFFu);
  Quad(painter, 0, 0, 1, 1, 0xFF112233u);
  const RecordedVertex v = RecordedVertexAt(painter, 0, 0);
  // Alpha 255 * 128/255 = 128 (truncated), then red and blue exchanged.
  EXPECT_EQ(v.colour, 0x80332211u);
}

TEST_F(PainterTest, EachCornerKeepsItsOwnColourUnderTheMultiplier) {
  // Corners 0 and 1 share a colour, 2 differs, 3 is the first colour again.
  Painter painter(5000, 100, 100);
  painter.colourMultiplier = static_cast<std::int32_t>(0x80FFFFFFu);
  const std::uint32_t colours[4] = {0xFF112233u, 0xFF112233u, 0xFFFF0000u, 0xFF112233u};
  painter.DrawQuad(PainterVertex{0, 0, 0, 0, 0, colours[0], 3}, PainterVertex{1, 0, 0, 1, 0, colours[1], 3},
                   PainterVertex{1, 1, 0, 1, 1, colours[2], 3}, PainterVertex{0, 1, 0, 0, 1, colours[3], 3});
  const std::uint32_t want[4] = {0x80112233u, 0x80112233u, 0x80FF0000u, 0x80112233u};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(RecordedVertexAt(painter, 0, k).Argb(), want[k]) << "corner " << k;
}

TEST_F(PainterTest, TransformsMoveRecordedPoints) {
  Painter painter(5000, 100, 100);
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
  const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  painter.SetTransform(translate);
  EXPECT_TRUE(painter.Transform().active);
  EXPECT_TRUE(painter.CombinedTransform().active);
  painter.SetPostClipTransform(scale);
  Quad(painter, 1, 1, 2, 2);
  // Translation first, then the post-clip scale: (1 + 5) * 2.
  EXPECT_FLOAT_EQ(RecordedVertexAt(painter, 0, 0).x, 12.0f);
  EXPECT_FLOAT_EQ(RecordedVertexAt(painter, 0, 0).y, 14.0f);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  painter.SetTransform(identity);
  painter.SetPostClipTransform(identity);
  EXPECT_FALSE(painter.CombinedTransform().active);
  // A projective transform divides by w.
  const float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
  painter.SetTransform(projective);
  EXPECT_FALSE(painter.Transform().affine);
  Quad(painter, 4, 4, 6, 6);
  EXPECT_FLOAT_EQ(RecordedVertexAt(painter, 100, 0).x, 2.0f);
}

// Setting both transforms at once and putting saved ones back leave the very state the two
// setters leave, for identities, near-identities, moves, projections and NaN.
TEST_F(PainterTest, BothTransformsAtOnceAndRestoredAsTheSettersLeaveThem) {
  const float kTiny = 1e-7f;
  const std::vector<std::vector<float>> matrices = {
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
      {1 + kTiny, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, kTiny, 0, 0, 1},
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -6, 0, 1},
      {2, 0.5f, 0, 0, -0.5f, 2, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1},
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.25f, 0, 0, 0, 2},
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, std::nanf(""), 0, 0, 1},
  };
  const auto same = [](const kiv::video::PainterTransform& a, const kiv::video::PainterTransform& b) {
    return std::memcmp(a.matrix, b.matrix, sizeof a.matrix) == 0 && a.active == b.active && a.affine == b.affine;
  };
  for (std::size_t t = 0; t < matrices.size(); ++t) {
    for (std::size_t c = 0; c < matrices.size(); ++c) {
      SCOPED_TRACE(testing::Message() << t << " " << c);
      Painter apart(100, 1, 1), together(100, 1, 1), restored(100, 1, 1);
      apart.SetTransform(matrices[t].data());
      apart.SetPostClipTransform(matrices[c].data());
      together.SetTransforms(matrices[t].data(), matrices[c].data());
      restored.SetTransforms(matrices[3].data(), matrices[4].data());
      restored.RestoreTransforms(apart.Transform(), apart.PostClipTransform());
      for (const Painter* p : {&together, &restored}) {
        EXPECT_TRUE(same(p->Transform(), apart.Transform()));
        EXPECT_TRUE(same(p->PostClipTransform(), apart.PostClipTransform()));
        EXPECT_EQ(p->CombinedTransform().active, apart.CombinedTransform().active);
        if (apart.CombinedTransform().active) {
          EXPECT_TRUE(same(p->CombinedTransform(), apart.CombinedTransform()));
        }
      }
    }
  }
}

TEST_F(PainterTest, RectangularClipPassesRejectsOrSplits) {
  Painter painter(5000, 100, 100);
  PushRect(painter, 0, 0, 100, 100);
  ASSERT_TRUE(painter.clipStack.Top()->rectangle);
  Quad(painter, 10, 10, 20, 20);
  ASSERT_EQ(painter.Runs().size(), 1u);
  EXPECT_EQ(painter.Runs()[0].count, 1u);
  EXPECT_EQ(painter.Commands()[0], Painter::kKindQuad);
  Quad(painter, 200, 200, 210, 210);
  EXPECT_EQ(painter.Runs()[0].count, 1u);  // outside: nothing
  Quad(painter, -10, 10, 20, 20);
  EXPECT_GT(painter.Runs()[0].count, 1u);
  EXPECT_EQ(painter.Commands()[100], Painter::kKindTriangle);
  // Every clipped vertex lies inside the outline.
  for (std::uint32_t at = 100; at < painter.WriteLength(); at += 76) {
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_GE(RecordedVertexAt(painter, at, k).x, -0.001f);
  }
  // Clipping off: the same quad is recorded whole.
  painter.clippingEnabled = 0;
  const std::uint32_t before = painter.WriteLength();
  Quad(painter, -10, 10, 20, 20);
  EXPECT_EQ(painter.WriteLength(), before + 100);
}

TEST_F(PainterTest, NonRectangularOutlineAlwaysClipsToTriangles) {
  Painter painter(5000, 100, 100);
  const ClipPoint diamond[4] = {{50, 0}, {0, 50}, {50, 100}, {100, 50}};
  kiv::PolygonClipper::Clip(painter.clipStack, diamond, 4, &painter.clipper, 1);
  painter.clippingEnabled = 1;
  ASSERT_FALSE(painter.clipStack.Top()->rectangle);
  Quad(painter, 45, 45, 55, 55);  // wholly inside
  ASSERT_EQ(painter.Runs().size(), 1u);
  EXPECT_EQ(painter.Runs()[0].count, 2u);
  EXPECT_EQ(painter.Commands()[0], Painter::kKindTriangle);
  EXPECT_EQ(painter.Commands()[76], Painter::kKindTriangle);
  Quad(painter, 0, 0, 10, 10);  // outside the diamond's corner region
  EXPECT_EQ(painter.Runs()[0].count, 2u);
}

TEST_F(PainterTest, LineIsCutAtTheOutlineWithInterpolatedColour) {
  Painter painter(5000, 100, 100);
  PushRect(painter, 0, 0, 100, 100);
  // From (50, 50) red, u 0 to (150, 50) blue, u 1: cut at x = 100, halfway.
  painter.DrawLine(PainterVertex{50, 50, 7, 0, 0, 0xFFFF0000u, 3}, PainterVertex{150, 50, 7, 1, 0, 0xFF0000FFu, 3});
  ASSERT_GE(painter.Runs().size(), 1u);
  const std::uint32_t lines = painter.Runs()[0].count;
  ASSERT_GE(lines, 1u);
  float maxX = 0;
  bool foundCut = false;
  for (std::uint32_t i = 0; i < lines; ++i) {
    for (std::uint32_t k = 0; k < 2; ++k) {
      const RecordedVertex recorded = RecordedVertexAt(painter, i * 36, k);
      const float x = recorded.x, z = recorded.z;
      const std::uint32_t colour = recorded.colour;
      EXPECT_EQ(z, 7.0f);
      maxX = std::max(maxX, x);
      if (std::fabs(x - 100.0f) < 0.2f) {
        foundCut = true;
        // Stored with red and blue exchanged: 0xAABBGGRR; both halfway (127 or 128).
        EXPECT_NEAR(static_cast<int>(colour & 0xFF), 127, 1);
        EXPECT_NEAR(static_cast<int>((colour >> 16) & 0xFF), 127, 1);
      }
    }
  }
  EXPECT_TRUE(foundCut);
  EXPECT_LE(maxX, 100.2f);
}

TEST_F(PainterTest, EmptyOutlineClipsEverything) {
  Painter painter(5000, 100, 100);
  kiv::PolygonClipper::Clip(painter.clipStack, nullptr, 0, &painter.clipper, 1);
  painter.clippingEnabled = 1;
  Quad(painter, 10, 10, 20, 20);
  Triangle(painter);
  painter.DrawLine(PainterVertex{}, PainterVertex{1, 1, 0});
  EXPECT_EQ(painter.WriteLength(), 0u);
  painter.clipStack.Pop();
  Quad(painter, 10, 10, 20, 20);
  EXPECT_EQ(painter.WriteLength(), 100u);
}

TEST_F(PainterTest, ArcUsesTheTableEntries) {
  Painter painter(5000, 100, 100);
  const PainterVertex centre{100, 100, 2, 0.5f, 0.5f, 0xFFFFFFFFu, 0};
  painter.DrawArc(centre, 0.0f, std::numbers::pi_v<float> / 2, 10.0f);
  ASSERT_EQ(painter.Runs().size(), 1u);
  ASSERT_EQ(painter.Runs()[0].count, 4u);
  const float* table = Painter::ArcTable();
  const std::uint32_t entries[5] = {1536, 1664, 1792, 1920, 0};
  for (std::uint32_t t = 0; t < 4; ++t) {
    const std::uint32_t at = t * 76;
    EXPECT_FLOAT_EQ(RecordedVertexAt(painter, at, 0).x, 100.0f);
    const RecordedVertex p = RecordedVertexAt(painter, at, 1);
    const RecordedVertex q = RecordedVertexAt(painter, at, 2);
    EXPECT_FLOAT_EQ(p.x, 100 + 10 * table[2 * entries[t]]) << t;
    EXPECT_FLOAT_EQ(p.y, 100 + 10 * table[2 * entries[t] + 1]) << t;
    EXPECT_FLOAT_EQ(q.x, 100 + 10 * table[2 * entries[t + 1]]) << t;
    EXPECT_FLOAT_EQ(q.u, 0.5f + 0.5f * table[2 * entries[t + 1]]) << t;
    EXPECT_EQ(p.z, 2.0f);
  }
  // Degenerate arcs draw nothing.
  painter.DrawArc(centre, 1.0f, 1.0f, 10.0f);
  painter.DrawArc(centre, 0.0f, 1.0f, 0.0f);
  EXPECT_EQ(painter.Runs()[0].count, 4u);
}

TEST_F(PainterTest, QuadsFromIndicesAndFullScreen) {
  Painter painter(5000, 100, 100);
  const PainterVertex v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::uint32_t indices[7] = {0, 1, 2, 3, 0, 1, 2};
  painter.DrawQuads(v, 0, indices, 7);
  ASSERT_EQ(painter.Runs().size(), 1u);
  EXPECT_EQ(painter.Runs()[0].count, 1u);
  painter.DrawQuads(v, 0, indices, 3);
  EXPECT_EQ(painter.Runs()[0].count, 1u);
  painter.FillScreen(0xFF00FF00u);
  EXPECT_EQ(painter.Runs()[0].count, 2u);
  const RecordedVertex c = RecordedVertexAt(painter, 100, 2);
  EXPECT_EQ(RecordedVertexAt(painter, 100, 0).x, 0.0f);
  EXPECT_EQ(c.x, 1136.0f);
  EXPECT_EQ(c.y, 640.0f);
  EXPECT_EQ(c.u, 1.0f);
}

TEST_F(PainterTest, RectanglesAndIndexedTrianglesMakeTheirRuns) {
  Painter painter(5000, 100, 100);
  painter.FillRect(PainterVertex{0, 0, 0}, PainterVertex{10, 10, 0});
  painter.DrawRectOutline(PainterVertex{0, 0, 0}, PainterVertex{10, 10, 0});  // four outline lines
  ASSERT_EQ(painter.Runs().size(), 2u);
  EXPECT_EQ(painter.Runs()[0].kind, 1u);
  EXPECT_EQ(painter.Runs()[1].count, 4u);
  const PainterVertex v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 9};  // the second triangle names no vertex
  painter.DrawTrianglesIndexed(v, 3, indices, 6);
  EXPECT_EQ(painter.Runs()[2].count, 1u);
}

}  // namespace

namespace {

TEST_F(PainterTest, TextSeamDrawsThroughThePainter) {
  Painter painter(5000, 100, 100);
  kiv::video::PainterTextAdapter adapter(painter);
  adapter.Begin();
  Material text = adapter.CurrentMaterial();
  EXPECT_EQ(text.technique, primitive_);
  text.variantKey = 9;
  adapter.SetMaterial(text);
  kiv::EmitTextQuad(adapter, 1, 2, 3, 4, 0, 0, 1, 1, kiv::GradientColours(0xFF000000u, 0, 0));
  ASSERT_EQ(painter.Runs().size(), 1u);
  EXPECT_EQ(painter.Commands()[0], Painter::kKindQuad);
  EXPECT_EQ(painter.Commands()[1], 1);  // the text material's index
  EXPECT_FLOAT_EQ(RecordedVertexAt(painter, 0, 2).x, 3.0f);
  adapter.Flush();
  ASSERT_EQ(video_.driver.submitted.size(), 1u);
  EXPECT_EQ(video_.driver.submitted[0].material.variantKey, 9);
}

}  // namespace
