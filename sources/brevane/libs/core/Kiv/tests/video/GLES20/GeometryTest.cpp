// Geometry buffers: the layout table, counts, mapping paths, linked data, draw ranges and the
// attribute fallbacks, drawn on a real headless OpenGL ES context and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "testkit/GlDriverTest.h"
#include "host/EglDisplay.h"
#include "testkit/LogCapture.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GlApi.h"

namespace {

using namespace kiv::video;
using kiv::String;

// Each case declares its streams in order, finishes the layout, then compares the offsets and
// strides read back with hand-computed values. In these cases the streams of usage 0 share one
// interleaved block, those of usage 1 share another, and usage 2 gives a stream a block of its own
// starting at offset 0.
TEST(GeometryLayout, OffsetsAndStrides) {
  struct StreamCase {
    const char* name;
    std::uint8_t semantic, usage, format;
    std::uint32_t components, offset, stride;
  };
  struct Case {
    const char* what;
    std::vector<StreamCase> streams;
  };
  // Worked sums: four floats take 16 bytes, so uv0 starts at 16 and two more floats end the stride
  // at 24. Three colour bytes after that give 27, so the stride itself is not padded. An offset
  // is: in the third case the colours end at byte 3 and the normals start at 4, ending the stride
  // at 16, while the positions, of another usage, keep their own stride of 12.
  const Case cases[] = {
      {"two static", {{"positions", 0, 0, 0, 4, 0, 24}, {"uv0", 7, 0, 0, 2, 16, 24}}},
      {"three static with bytes",
       {{"positions", 0, 0, 0, 4, 0, 27}, {"uv0", 7, 0, 0, 2, 16, 27}, {"colors", 6, 0, 4, 3, 24, 27}}},
      {"bytes first round the next offset up",
       {{"colors", 6, 1, 4, 3, 0, 16}, {"normals", 1, 1, 0, 3, 4, 16}, {"positions", 0, 0, 0, 3, 0, 12}}},
      {"separate streams",
       {{"positions", 0, 2, 0, 3, 0, 12}, {"nodeweights", 12, 2, 6, 4, 0, 8}, {"uv0", 7, 0, 5, 2, 0, 4}}},
      {"odd sizes", {{"a", 13, 0, 3, 1, 0, 6}, {"nodeindices", 11, 0, 2, 1, 4, 6}}},
  };
  for (const Case& c : cases) {
    GLES20Geometry geometry;
    for (const StreamCase& s : c.streams) {
      ASSERT_GE(geometry.SetStream(String(s.name), s.semantic, s.usage, s.format, s.components), 0) << c.what;
    }
    // The expected offsets and strides are those that hold once the layout is finished, so no
    // stream may be read before this call.
    geometry.FinishLayout();
    for (std::size_t i = 0; i < c.streams.size(); ++i) {
      const GeometryStreamDesc d = geometry.GetStream(static_cast<std::int32_t>(i));
      EXPECT_EQ(d.offset, c.streams[i].offset) << c.what << " " << c.streams[i].name;
      EXPECT_EQ(d.stride, c.streams[i].stride) << c.what << " " << c.streams[i].name;
      // The table uses 2 as the one usage that makes a stream separate, so the flag is compared
      // with the usage instead of having a column of its own.
      EXPECT_EQ(geometry.Stream(static_cast<std::int32_t>(i))->separate, c.streams[i].usage == 2);
    }
  }
}

// A refused declaration returns -1 and uses up no index. That is why the accepted uv0 stream gets
// index 1 after three refusals, and why the later lookups and factors use 1 for it.
TEST(GeometryLayout, StreamDeclarationRules) {
  GLES20Geometry geometry;
  EXPECT_EQ(geometry.SetStream(String("custom"), kSemanticNamed, 0, 0, 2), 0);
  EXPECT_EQ(geometry.SetStream(String("other"), kSemanticNamed, 0, 0, 2), -1);  // one stream per semantic
  EXPECT_EQ(geometry.SetStream(String("CUSTOM"), kSemanticUv0, 0, 0, 2), -1);   // names ignore case
  EXPECT_EQ(geometry.SetStream(String("uv0"), kSemanticUv0, 0, 0, 0), -1);      // no components
  EXPECT_EQ(geometry.SetStream(String("uv0"), kSemanticUv0, 1, 0, 2), 1);
  // The two flags come from the usages declared above: custom has usage 0 and uv0 has usage 1.
  EXPECT_TRUE(geometry.HasStaticStreams());
  EXPECT_TRUE(geometry.HasDynamicStreams());
  EXPECT_EQ(geometry.FindStream(String("Uv0")), 1);
  EXPECT_EQ(geometry.FindStreamBySemantic(kSemanticUv0), 1);
  EXPECT_EQ(geometry.FindStreamBySemantic(kSemanticUv1), -1);
  geometry.SetStreamFactor(1, 2.5f);
  EXPECT_EQ(geometry.GetStreamFactor(1), 2.5f);
  // Stream 0 was never given a factor, so this shows both the default of 1 and that setting the
  // factor of stream 1 leaves its neighbour alone.
  EXPECT_EQ(geometry.GetStreamFactor(0), 1.0f);
  geometry.SetPrimitiveType(kLines);
  geometry.FinishLayout();
  geometry.SetPrimitiveType(kPoints);  // fixed by the layout
  EXPECT_EQ(geometry.GetPrimitiveType(), kLines);
  GLES20Geometry other;
  EXPECT_NE(other.GetId(), geometry.GetId());
}

TEST(GeometryLayout, PrimitiveCounts) {
  // Indexed by primitive type. With 7 elements, separate lines give 7 / 2 = 3 and separate
  // triangles 7 / 3 = 2, dropping the remainder. The two entries of 5 are 7 - 2, the 6 is 7 - 1,
  // and the 7 counts one primitive for each element.
  const std::uint32_t expected[7] = {3, 7, 6, 2, 5, 5, 0};  // for 7 elements
  for (std::uint8_t type = 0; type < 7; ++type) {
    GLES20Geometry geometry;
    geometry.SetPrimitiveType(type);
    geometry.SetIndexCount(7);
    // The vertex count is deliberately far from the index count: a result built from 100 would
    // show that the vertices were counted although indices exist.
    geometry.SetVertexCount(100);
    EXPECT_EQ(geometry.GetPrimitiveCount(), expected[type]) << int(type);
  }
  GLES20Geometry noIndices;
  noIndices.SetVertexCount(9);
  // Without indices the vertices are counted, and a geometry whose primitive type was never set
  // counts as triangles: 9 / 3 = 3.
  EXPECT_EQ(noIndices.GetPrimitiveCount(), 3u);
  // Fewer elements than one primitive needs must give 0. The counts are unsigned, so a plain 1 - 2
  // or 0 - 1 would wrap round to a huge number.
  EXPECT_EQ(PrimitiveCount(kTriangleStrip, 1), 0u);
  EXPECT_EQ(PrimitiveCount(kLineStrip, 0), 0u);
}

// The stream and the finished layout are valid here, so the missing vertex and index counts are
// what makes both mappings return null, each with its own log message.
TEST(GeometryLayout, MappingWithoutCountsLogs) {
  testkit::LogCapture log;
  GLES20Geometry geometry;
  geometry.SetStream(String("positions"), kSemanticPositions, 0, 0, 3);
  geometry.FinishLayout();
  EXPECT_EQ(geometry.MapAttribute(0, true), nullptr);
  EXPECT_TRUE(log.Contains("MapAttributeInternal returned NULL because vertexCount == 0"));
  EXPECT_EQ(geometry.MapIndices(true), nullptr);
  EXPECT_TRUE(log.Contains("MapIndicesInternal returned NULL because indexCount == 0"));
}

// The mapping paths: GPU memory through glMapBufferRange or glMapBufferOES, or CPU copies.
enum class Path { Range, Oes, Copy, Persistent };
const char* PathName(Path p) {
  switch (p) {
    case Path::Range:
      return "map buffer range";
    case Path::Oes:
      return "map buffer";
    case Path::Copy:
      return "CPU copy";
    default:
      return "persistent";
  }
}

// Draws into the display's main framebuffer through a 64 x 32 viewport and reads pixels back.
// State goes through the cache, which collects wanted values until ApplyState sends them; direct
// gl calls therefore have to come after ApplyState.
class GlGeometry : public testkit::GlDriverTest {
 protected:
  void SetUp() override {
    GlDriverTest::SetUp();
    // A skip or fatal failure inside the base SetUp returns from that function alone, so it has to
    // be checked here before the context is used.
    if (HasFatalFailure() || IsSkipped()) return;
    main_ = context_->Display().GetMainFramebuffer();
    Cache().SetFramebuffer(main_);
    Cache().SetViewport(0, 0, 64, 32);
    Cache().SetClearColor(0, 0, 0, 0);
    // The scissor test and the colour mask both limit glClear. They are reset first so that the
    // whole target becomes 0, the value the tests later take to mean that nothing was drawn.
    Cache().SetEnabled(GL_SCISSOR_TEST, false);
    Cache().SetColorMask(true, true, true, true);
    Cache().ApplyState();
    gl.Clear(GL_COLOR_BUFFER_BIT);
    program_ = Program(false);
    Cache().SetProgram(program_);
    // Blending, depth testing and culling could each change or drop the quad's pixels, so they are
    // off and a pixel holds exactly what the program wrote.
    Cache().SetEnabled(GL_BLEND, false);
    Cache().SetEnabled(GL_DEPTH_TEST, false);
    Cache().SetEnabled(GL_CULL_FACE, false);
    Cache().ApplyState();
  }
  void TearDown() override {
    // The draws here keep the mask of enabled arrays in mask_ and not in the driver, so it is
    // handed back before the base class tears down. GoogleTest runs TearDown even after SetUp has
    // skipped or failed, hence the null check.
    if (driver_) driver_->enabledAttributeMask = mask_;
    GlDriverTest::TearDown();
  }

  // Makes the mapping path the only one the geometry can take; false when this context lacks it.
  bool Choose(Path path) {
    // Disabling the competing feature leaves one way to map. A path the context lacks is reported
    // before anything is disabled, so the caller can skip.
    switch (path) {
      case Path::Range:
        if (!driver_->IsFeatureEnabled(MAP_BUFFER_RANGE)) return false;
        Disable(MAP_BUFFER);
        return true;
      case Path::Oes:
        if (!driver_->IsFeatureEnabled(MAP_BUFFER) || !gl.MapBufferOES) return false;
        Disable(MAP_BUFFER_RANGE);
        return true;
      case Path::Copy:
        Disable(MAP_BUFFER);
        Disable(MAP_BUFFER_RANGE);
        return true;
      // Persistent needs no feature turned off: the geometry itself is made persistent in LeftQuad
      // and then uses CPU copies whatever the context offers.
      default:
        return true;
    }
  }

  // A quad over the left half of the screen (x in -1..0), indexed as two triangles; every vertex
  // has uv0 = (1, 0.5). Colours red and green come from the uv.
  std::shared_ptr<GLES20Geometry> LeftQuad(bool persistent, std::uint8_t uvUsage = 0) {
    auto g = std::make_shared<GLES20Geometry>();
    g->SetPersistent(persistent);
    // Both counts must be set before mapping, because a zero count makes the mapping return null.
    g->SetVertexCount(4);
    g->SetIndexCount(6);
    g->SetStream(String("positions"), kSemanticPositions, 0, kVertexFloat, 4);
    g->SetStream(String("uv0"), kSemanticUv0, uvUsage, kVertexUByteNorm, 2);
    g->FinishLayout();
    float* p = g->MapAttributeAs<float>(0, true);
    std::uint8_t* uv = g->MapAttribute(1, true);
    std::uint16_t* index = g->MapIndices(true);
    if (!p || !uv || !index) return nullptr;
    const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    // The strides depend on uvUsage. With usage 0, positions and uv0 interleave at 16 + 2 = 18
    // bytes; with usage 2, positions have stride 16 and uv0 stride 2. Reading them back lets the
    // same loop fill either layout.
    const std::uint32_t pstride = g->GetStream(0).stride, uvstride = g->GetStream(1).stride;
    for (int v = 0; v < 4; ++v) {
      const float xyzw[4] = {corners[v][0], corners[v][1], 0, 1};
      // With a stride of 18 the second vertex starts at byte 18, which is not a multiple of 4, so
      // the floats are copied bytewise and not stored through a float pointer.
      std::memcpy(reinterpret_cast<std::uint8_t*>(p) + v * pstride, xyzw, 16);
      uv[v * uvstride] = 255;
      // Normalised, 255 becomes 1.0 and 128 about 0.502. The program writes them back as the bytes
      // FF and 80, which the pixel checks expect as red and green.
      uv[v * uvstride + 1] = 128;
    }
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(index, indices, sizeof(indices));
    g->UnmapAll();
    return g;
  }

  // Position goes to attribute location 0 and uv to location 1, so a draw that binds both leaves
  // the mask at binary 11, or 3. Passing another uv semantic keeps the shader's attribute but asks
  // for a different stream.
  std::vector<GeometryInput> Inputs(std::uint8_t uvSemantic = kSemanticUv0) {
    return {{0, kSemanticPositions, String("a_position")}, {1, uvSemantic, String("a_uv")}};
  }

  std::uint32_t Pixel(int x, int y) { return context_->MainPixel(x, y); }

  std::uint32_t main_ = 0;
  std::uint32_t program_ = 0;
  // Bit n stands for attribute array n. Draw updates it, and it must be carried from one draw to
  // the next so that arrays no longer needed can be disabled.
  std::uint32_t mask_ = 0;
};

class GlGeometryPaths : public GlGeometry, public ::testing::WithParamInterface<Path> {};

TEST_P(GlGeometryPaths, EveryMappingPathTheProbeAllowsDrawsTheQuad) {
  const Path path = GetParam();
  if (!Choose(path)) GTEST_SKIP() << "mapping path '" << PathName(path) << "' is not offered by this context";
  auto quad = LeftQuad(path == Path::Persistent);
  ASSERT_NE(quad, nullptr) << PathName(path);
  EXPECT_EQ(quad->UsesCpuCopies(), path == Path::Copy || path == Path::Persistent) << PathName(path);
  quad->Draw(0, 0, Inputs(), mask_);
  // The value reads 0xAABBGGRR: red FF, green 80, blue 0, opaque. Pixel x = 8 lies in the left 32
  // columns covered by the quad, and x = 48 in the half that must stay clear.
  EXPECT_EQ(Pixel(8, 16), 0xFF0080FFu) << PathName(path);
  EXPECT_EQ(Pixel(48, 16), 0u) << PathName(path);
  // A second filling through the same path replaces the data (uv0 only, in its own buffer).
  auto again = LeftQuad(path == Path::Persistent, 2);
  ASSERT_NE(again, nullptr);
  std::uint8_t* uv = again->MapAttribute(1, true);
  ASSERT_NE(uv, nullptr);
  // With usage 2, uv0 has its own buffer and a stride of 2, so vertex v starts at byte v * 2. The
  // new pair (0, 1) turns the quad from orange to green, which tells the second filling from the
  // first.
  for (int v = 0; v < 4; ++v) uv[v * 2] = 0, uv[v * 2 + 1] = 255;
  again->UnmapAll();
  again->Draw(0, 0, Inputs(), mask_);
  EXPECT_EQ(Pixel(8, 16), 0xFF00FF00u) << PathName(path);
}

INSTANTIATE_TEST_SUITE_P(Gl, GlGeometryPaths, ::testing::Values(Path::Range, Path::Oes, Path::Copy, Path::Persistent));

TEST_F(GlGeometry, DrawRangesAndStatistics) {
  auto quad = LeftQuad(false);
  ASSERT_NE(quad, nullptr);
  const std::int32_t calls = FrameStats::Counter(FrameStats::kDrawCalls);
  // (4, 4) reaches past the 6 indices: nothing is drawn.
  quad->Draw(4, 4, Inputs(), mask_);
  EXPECT_EQ(FrameStats::Counter(FrameStats::kDrawCalls), calls);
  EXPECT_EQ(Pixel(8, 16), 0u);
  // (3, 3): the second triangle only (0, 2, 3: the upper left half of the quad).
  quad->Draw(3, 3, Inputs(), mask_);
  EXPECT_EQ(FrameStats::Counter(FrameStats::kDrawCalls), calls + 1);
  EXPECT_EQ(Pixel(2, 29), 0xFF0080FFu);
  EXPECT_EQ(Pixel(29, 2), 0u);
  // (0, 0): everything.
  const std::int32_t primitives = FrameStats::Counter(FrameStats::kPrimitives);
  quad->Draw(0, 0, Inputs(), mask_);
  EXPECT_EQ(Pixel(29, 2), 0xFF0080FFu);
  // A zero count means the whole index range: 6 indices as triangles add 6 / 3 = 2 primitives.
  EXPECT_EQ(FrameStats::Counter(FrameStats::kPrimitives), primitives + 2);
  EXPECT_EQ(mask_, 3u);
}

// The shader input asks for uv1. Without an enabled uv1 stream the draw uses uv0 and gives the
// usual orange; with one it must read uv1, whose zeros give black.
TEST_F(GlGeometry, SecondUvFallsBackToTheFirst) {
  auto quad = LeftQuad(false);
  ASSERT_NE(quad, nullptr);
  quad->Draw(0, 0, Inputs(kSemanticUv1), mask_);
  EXPECT_EQ(Pixel(8, 16), 0xFF0080FFu);
  // A disabled uv1 stream also falls back.
  gl.Clear(GL_COLOR_BUFFER_BIT);
  auto withUv1 = std::make_shared<GLES20Geometry>();
  withUv1->LinkIndices(quad);
  withUv1->SetVertexCount(4);
  withUv1->LinkStream(String("positions"), kSemanticPositions, quad, String("positions"));
  withUv1->LinkStream(String("uv0"), kSemanticUv0, quad, String("uv0"));
  const std::int32_t uv1 = withUv1->SetStream(String("uv1"), kSemanticUv1, 0, kVertexUByteNorm, 2);
  withUv1->FinishLayout();
  std::uint8_t* second = withUv1->MapAttribute(uv1, true);
  ASSERT_NE(second, nullptr);
  // The linked streams keep the owner's buffer, so uv1 is the single stream stored here and its
  // stride is 2: four vertices take 8 bytes.
  std::memset(second, 0, 4 * 2);  // uv1 = (0, 0): black if it were read
  withUv1->UnmapAll();
  withUv1->SetStreamEnabled(uv1, false);
  withUv1->Draw(0, 0, Inputs(kSemanticUv1), mask_);
  EXPECT_EQ(Pixel(8, 16), 0xFF0080FFu);
  withUv1->SetStreamEnabled(uv1, true);
  withUv1->Draw(0, 0, Inputs(kSemanticUv1), mask_);
  EXPECT_EQ(Pixel(8, 16), 0xFF000000u);
}

TEST_F(GlGeometry, LinkedDataDrawsAndRefusesWrites) {
  auto quad = LeftQuad(false);
  ASSERT_NE(quad, nullptr);
  auto linked = std::make_shared<GLES20Geometry>();
  linked->LinkIndices(quad);
  EXPECT_EQ(linked->GetIndexCount(), 6u);
  linked->SetIndexCount(3);  // ignored for linked indices
  EXPECT_EQ(linked->GetIndexCount(), 6u);
  linked->SetVertexCount(4);
  linked->LinkStream(String("positions"), kSemanticPositions, quad, String("positions"));
  linked->LinkStream(String("uv0"), kSemanticUv0, quad, String("uv0"));
  // A link to a stream the owner lacks adds nothing, so the count stays at 2 and the indices of
  // the earlier streams do not move.
  linked->LinkStream(String("nothing"), kSemanticNormals, quad, String("missing"));
  EXPECT_EQ(linked->GetStreamCount(), 2u);
  linked->FinishLayout();
  // A linked stream takes the owner's interleaved stride of 18, not the 2 bytes that uv0 would
  // need by itself; any other stride would read the wrong bytes.
  EXPECT_EQ(linked->GetStream(1).stride, quad->GetStream(1).stride);
  EXPECT_EQ(linked->GetIndexBuffer(), quad->GetIndexBuffer());
  testkit::LogCapture log;
  EXPECT_EQ(linked->MapIndices(true), nullptr);
  EXPECT_TRUE(log.Contains("Cannot map linked indices for writing"));
  EXPECT_EQ(linked->MapAttribute(0, true), nullptr);
  EXPECT_TRUE(log.Contains("Cannot map linked attribute for writing"));
  linked->Draw(0, 0, Inputs(), mask_);
  EXPECT_EQ(Pixel(8, 16), 0xFF0080FFu);
  // Reading through the link reads the owner's data.
  const std::uint16_t* indices = linked->MapIndices(false);
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(indices[5], 3);
  linked->UnmapIndices();
}

// Positions and uv0 lie in one interleaved buffer, so mapping the first also fixes the access for
// the second. While it is mapped for writing, a read mapping returns null and another write
// mapping succeeds.
TEST_F(GlGeometry, SharedBufferMappedOneWayAtATime) {
  auto quad = LeftQuad(false);
  ASSERT_NE(quad, nullptr);
  testkit::LogCapture log;
  ASSERT_NE(quad->MapAttribute(0, true), nullptr);
  EXPECT_EQ(quad->MapAttribute(1, false), nullptr);
  EXPECT_TRUE(log.Contains("MapAttributeInternal returned NULL. Address is NULL."));
  EXPECT_NE(quad->MapAttribute(1, true), nullptr);  // the same way is fine
  quad->UnmapAll();
}

TEST_F(GlGeometry, CpuIndexCopiesAreFreedUnlessKept) {
  Choose(Path::Copy);
  struct Case {
    bool persistent, keep, copyAfter;
  };
  // The index copy is dropped after its upload unless the geometry is persistent or was told to
  // keep it; either flag alone is enough.
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    GLES20Geometry g;
    g.SetPersistent(c.persistent);
    g.SetKeepIndexCopy(c.keep);
    g.SetVertexCount(3);
    g.SetIndexCount(3);
    g.SetStream(String("positions"), kSemanticPositions, 0, kVertexFloat, 4);
    g.FinishLayout();
    std::uint16_t* index = g.MapIndices(true);
    ASSERT_NE(index, nullptr);
    index[0] = 0;
    index[1] = 1;
    index[2] = 2;
    const std::int32_t unmaps = FrameStats::Counter(FrameStats::kIndexUnmaps);
    g.UnmapIndices();
    EXPECT_EQ(FrameStats::Counter(FrameStats::kIndexUnmaps), unmaps + 1);
    EXPECT_EQ(g.HasIndexCopy(), c.copyAfter);
    EXPECT_NE(g.GetIndexBuffer(), 0u);
    // The upload reached the GL buffer.
    std::int32_t size = 0;
    // The size query acts on the bound buffer, so the binding must reach GL through ApplyState
    // first. Three 16-bit indices give the expected 6 bytes.
    Cache().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.GetIndexBuffer());
    Cache().ApplyState();
    gl.GetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 6);
  }
}

TEST_F(GlGeometry, AttributeArraysFollowTheInputs) {
  auto quad = LeftQuad(false);
  ASSERT_NE(quad, nullptr);
  quad->Draw(0, 0, Inputs(), mask_);
  EXPECT_EQ(mask_, 3u);
  // An input without a stream is skipped and its array disabled.
  std::vector<GeometryInput> onlyPositions = {{0, kSemanticPositions, String("a_position")},
                                              {1, kSemanticNormals, String("a_uv")}};
  // The quad has no normals, so location 1 gets no data. Its bit leaves the mask, 3 becoming 1,
  // and the cache wants the array off, so that a stale pointer from the previous draw is not read.
  quad->Draw(0, 0, onlyPositions, mask_);
  EXPECT_EQ(mask_, 1u);
  EXPECT_EQ(Cache().wanted.vertexAttribEnabled[1], 0);
  // Nothing bound: nothing drawn.
  const std::int32_t calls = FrameStats::Counter(FrameStats::kDrawCalls);
  quad->Draw(0, 0, {{1, kSemanticNodeWeights, String("a_uv")}}, mask_);
  EXPECT_EQ(FrameStats::Counter(FrameStats::kDrawCalls), calls);
  EXPECT_EQ(quad->GetLastDrawnFrame(), driver_->GetFrameNumber());
}

TEST_F(GlGeometry, CountsChangeBetweenMappings) {
  Choose(Path::Copy);
  GLES20Geometry g;
  g.SetVertexCount(2);
  g.SetStream(String("positions"), kSemanticPositions, 2, kVertexFloat, 1);
  g.FinishLayout();
  ASSERT_NE(g.MapAttribute(0, true), nullptr);
  g.UnmapAll();
  EXPECT_EQ(g.GetVertexCapacity(), 2u);
  // The first mapping set the capacity to 2. One change above it, to 8, is accepted as a request
  // to grow; the following 9 is ignored until a mapping has provided room for the 8.
  g.SetVertexCount(8);  // above the capacity: allowed once
  g.SetVertexCount(9);  // ignored until the next mapping
  EXPECT_EQ(g.GetVertexCount(), 8u);
  float* grown = g.MapAttributeAs<float>(0, true);
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 8; ++i) grown[i] = static_cast<float>(i);  // the copy holds 8 values now
  g.UnmapAll();
  g.SetVertexCount(3);
  EXPECT_EQ(g.GetVertexCount(), 3u);
}

}  // namespace

namespace {

TEST(GeometryWithoutContext, MappingsFillCpuCopiesThatStay) {
  // No GL context on this thread: the copies are filled and kept for a later upload.
  using namespace kiv::video;
  GLES20Geometry g;
  g.SetVertexCount(2);
  g.SetIndexCount(3);
  g.SetStream(kiv::String("positions"), kSemanticPositions, 1, kVertexFloat, 2);
  g.SetStream(kiv::String("colors"), kSemanticColors, 1, kVertexUByteNorm, 4);
  g.FinishLayout();
  ASSERT_TRUE(g.UsesCpuCopies());
  float* p = g.MapAttributeAs<float>(0, true);
  std::uint8_t* c = g.MapAttribute(1, true);
  std::uint16_t* index = g.MapIndices(true);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(index, nullptr);
  // Both streams have usage 1 and share one copy: two floats fill bytes 0 to 7, the colour bytes 8
  // to 11, and the stride is 12. The two pointers therefore differ by 8.
  EXPECT_EQ(c - reinterpret_cast<std::uint8_t*>(p), 8);
  p[0] = 1.5f;
  c[12] = 200;  // second vertex, first colour byte (stride 12)
  index[2] = 7;
  g.UnmapAll();
  // Without a context no buffer object is made, so the id stays 0 and the CPU copies are the sole
  // holders of the data. The read mappings below must find the written values again after
  // UnmapAll.
  EXPECT_EQ(g.GetIndexBuffer(), 0u);
  EXPECT_EQ(g.MapAttributeAs<float>(0, false)[0], 1.5f);
  EXPECT_EQ(g.MapAttribute(1, false)[12], 200);
  EXPECT_EQ(g.MapIndices(false)[2], 7);
  g.UnmapAll();
}

}  // namespace
