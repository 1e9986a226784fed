// Draw jobs end to end on a headless context: recording, filtering, classification, sorting,
// pseudo-instanced batching, texture fallback, the effect chain and present.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/GlDriverTest.h"
#include "scene/Camera.h"
#include "testkit/LogCapture.h"
#include "testkit/TechniqueBuilder.h"
#include "thread/Job.h"
#include "video/GLES20/DrawJob.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GLES20RenderTarget.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/GLES20/GLES20Texture.h"

namespace {

using kiv::String;
using kiv::video::DrawJob;
using kiv::video::FrameStats;
using kiv::video::GLES20Driver;
using kiv::video::GLES20Geometry;
using kiv::video::Material;
using kiv::video::RenderItem;
namespace glcalls = kiv::video::glcalls;

// A pixel is read as one little-endian word, so red is the lowest byte and alpha the highest:
// 0xFF0000FF is the bytes FF 00 00 FF, opaque red.
constexpr std::uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kBlack = 0xFF000000u;

// There is no view or projection in this shader: the world matrix alone places the vertices, so
// item positions in these tests are clip-space coordinates. The colour is red unless a material
// overrides u_colour.
const char* kFlat = R"(<technique name="flat"><pass>
  <shader><vshader>attribute highp vec4 a_pos; uniform highp mat4 u_world;
    void main() { gl_Position = u_world * vec4(a_pos.xyz, 1.0); }</vshader>
  <fshader>uniform mediump vec4 u_colour; void main() { gl_FragColor = u_colour; }</fshader></shader>
  <input name="a_pos" stream="positions"/>
  <uniform name="u_world" bind="matrix.world"/><uniform name="u_colour" type="vec4" value="1 0 0 1"/>
</pass></technique>)";

class GlDrawJobs : public testkit::GlDriverTest {
 protected:
  void SetUp() override {
    testkit::GlDriverTest::SetUp();
    // A skip or fatal failure in the base set-up returns from that function alone, so it has to be
    // checked here before the default target is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    // Opaque black lets a test compare an undrawn pixel with kBlack exactly, alpha included.
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  // An item of a material and geometry at a position (world translation), ready to submit.
  RenderItem Item(Material* material, const std::shared_ptr<GLES20Geometry>& geometry, float x = 0, float y = 0,
                  std::uint16_t copies = 1) {
    RenderItem item;
    item.SetGeometry(geometry);
    item.SetMaterial(material);
    // Elements 12 and 13 are the x and y translation of a column-major matrix. With the refresh
    // flag cleared below, these hand-written values are what the draw uses.
    item.world[12] = x;
    item.world[13] = y;
    item.flags = static_cast<std::uint8_t>(item.flags & ~RenderItem::kFlagRefreshWorld);
    item.instanceCount = copies;
    // A square is two triangles, or 6 indices. The geometry holds several squares, and the item
    // asks for just the first, which leaves the others free for merged jobs.
    if (copies > 1) item.indexCount = 6;  // one copy
    return item;
  }
  // Begins a frame with the default view, submits the item and presents (EndFrame is the caller's).
  void DrawFrame(RenderItem& item) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's later
    // checks still run.
    ASSERT_TRUE(driver_->BeginFrame());
    driver_->AddView(nullptr);
    ASSERT_TRUE(driver_->SubmitItem(&item));
    driver_->Present();
  }
  // Begins a frame with the default view, submits the items and presents them; answers the draw calls
  // the present made (EndFrame is the caller's).
  std::uint64_t DrawFrameCountingDraws(std::vector<RenderItem>& items) {
    // The ASSERT macros need a function returning void. This one returns a count, so it uses
    // EXPECT and carries on after a failure.
    EXPECT_TRUE(driver_->BeginFrame());
    driver_->AddView(nullptr);
    for (RenderItem& i : items) EXPECT_TRUE(driver_->SubmitItem(&i));
    // Counting starts after the submissions and is reset first, so the result holds the draws of
    // Present alone.
    glcalls::SetCounting(true);
    glcalls::Reset();
    driver_->Present();
    const std::uint64_t draws = glcalls::Count("glDrawElements");
    glcalls::SetCounting(false);
    return draws;
  }
  // Pixel of the main framebuffer with y counted from the top.
  std::uint32_t At(int x, int yFromTop) { return Pixel(x, static_cast<int>(kHeight) - 1 - yFromTop); }
};

TEST_F(GlDrawJobs, SubmittedItemAppearsInItsViewport) {
  auto technique = testkit::TechniqueFromXml(kFlat);
  ASSERT_TRUE(technique->passes[0]->shaderProgram->IsReady());
  auto material = testkit::MakeMaterial(technique);
  // The fragment colour is constant and the square fills the viewport, so the red area on screen
  // is exactly the viewport rectangle.
  auto geometry = testkit::MakeSquares(*driver_, 1, 1.0f);  // covers the whole viewport
  RenderItem item = Item(material.get(), geometry);
  ASSERT_TRUE(driver_->BeginFrame());
  kiv::scene::Camera camera;
  camera.SetViewport(0, 0, 32, 16);  // the top-left quarter of the 64x32 target
  const kiv::video::View view = camera.MakeView();
  driver_->AddView(&view);
  EXPECT_TRUE(driver_->SubmitItem(&item));
  // A recorded job marks its geometry as in use, from submission until Present has drawn it.
  // Changing the geometry between the two would affect a draw still pending.
  EXPECT_TRUE(geometry->IsInUse());
  driver_->Present();
  EXPECT_FALSE(geometry->IsInUse());
  EXPECT_TRUE(driver_->HasExecutedJob());
  EXPECT_EQ(At(2, 2), kRed);
  // Pixel (31, 15) is the last one inside the 32x16 viewport. The black checks that follow lie
  // just right of it, just below it and in the far corner.
  EXPECT_EQ(At(31, 15), kRed);
  EXPECT_EQ(At(33, 2), kBlack);
  EXPECT_EQ(At(2, 17), kBlack);
  EXPECT_EQ(At(60, 30), kBlack);
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, NothingIsRecordedOutsideAFrameOrWithoutAReadyItem) {
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto material = testkit::MakeMaterial(technique);
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  // The item is complete here, so the refusal comes from the missing frame alone. The refusals
  // after BeginFrame come from a missing geometry or a null item.
  EXPECT_FALSE(driver_->SubmitItem(&item));
  ASSERT_TRUE(driver_->BeginFrame());
  RenderItem noGeometry;
  noGeometry.SetMaterial(material.get());
  EXPECT_FALSE(driver_->SubmitItem(&noGeometry));
  EXPECT_FALSE(driver_->SubmitShared(nullptr));
  EXPECT_FALSE(driver_->SubmitSharedWithJob(nullptr, nullptr, 4));
  // A flush with nothing recorded posts no batch.
  glcalls::SetCounting(true);
  glcalls::Reset();
  driver_->FlushJobs();
  EXPECT_EQ(glcalls::Count("glDrawElements"), 0u);
  glcalls::SetCounting(false);
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, PassFilteringAndClassification) {
  // Cutting the opening tag off kFlat leaves its pass and the closing tag. Put behind a new
  // opening tag and an empty pass of type 2, they make a technique whose drawable pass has index
  // 1.
  auto technique = testkit::TechniqueFromXml(std::string(R"(<technique name="three">)") + R"(<pass type="2"/>)" +
                                             std::string(kFlat).substr(std::strlen(R"(<technique name="flat">)")));
  // A second and third pass: the same program made twice more.
  auto extra = testkit::TechniqueFromXml(kFlat);
  ASSERT_EQ(technique->passes.size(), 2u);
  // The pass is moved out of the extra technique, so its back pointer still names the old owner
  // and is set to the new one on the next line.
  technique->passes.push_back(std::move(extra->passes[0]));
  technique->passes.back()->technique = technique.get();
  auto material = testkit::MakeMaterial(technique);
  // Bit 2 and mask 1 share no bits, so the third pass is filtered out although its program is
  // complete.
  material->passes[2].passBit = 2;  // masked out by the driver's pass mask 1
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  ASSERT_TRUE(driver_->BeginFrame());
  // This is a reference to the driver's own lists, so the checks below see each submission as it
  // is recorded.
  auto& state = driver_->DrawState();
  EXPECT_TRUE(driver_->SubmitItem(&item));
  // Of the three passes one is recorded: index 0 has no shader and index 2 is masked out, which
  // leaves index 1.
  EXPECT_EQ(state.opaque.size() + state.blended.size(), 1u);
  ASSERT_EQ(state.opaque.size(), 1u);
  EXPECT_EQ(state.opaque[0]->pass, 1u);
  // Blend factors decide the list; the blending switch does not.
  material->passes[1].renderState.flags |= kiv::video::RenderState::kBlend;
  EXPECT_TRUE(driver_->SubmitItem(&item));
  EXPECT_EQ(state.opaque.size(), 2u);
  material->passes[1].renderState.srcColor = 6;  // SRC_ALPHA
  material->passes[1].renderState.dstColor = 7;  // ONE_MINUS_SRC_ALPHA
  // The render state was edited directly, so both cached hashes are set to zero to have them
  // worked out again. The recorded copy below then carries a non-zero hash.
  material->passes[1].stateHash = material->stateHash = 0;
  EXPECT_TRUE(driver_->SubmitItem(&item));
  EXPECT_EQ(state.blended.size(), 1u);
  // Recorded jobs carry copies: the material copy has no renderable item pointer.
  EXPECT_EQ(state.blended[0]->item.material, nullptr);
  EXPECT_EQ(state.blended[0]->item.flags & RenderItem::kFlagReady, 0);
  EXPECT_NE(state.blended[0]->material.passes[1].stateHash, 0u);
  driver_->Present();
  // Present empties both lists, so no job is carried into the next frame.
  EXPECT_TRUE(state.opaque.empty());
  EXPECT_TRUE(state.blended.empty());
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, SortOrders) {
  // The render order comes first in all three comparisons, so c with -1 always leads. Then a and b
  // differ: by sort id b (1) precedes a (2), front to back b (1) precedes a (5), and back to front
  // a precedes b.
  DrawJob a, b, c;
  a.order = 0, a.distance = 5, a.sortId = 2;
  b.order = 0, b.distance = 1, b.sortId = 1;
  c.order = -1, c.distance = 9, c.sortId = 3;
  auto sorted = [&](GLES20Driver::JobCompare compare) {
    std::vector<DrawJob*> list{&a, &b, &c};
    std::sort(list.begin(), list.end(), compare);
    return list;
  };
  EXPECT_EQ(sorted(&kiv::video::StateOrderLess), (std::vector<DrawJob*>{&c, &b, &a}));
  EXPECT_EQ(sorted(&kiv::video::FrontToBackLess), (std::vector<DrawJob*>{&c, &b, &a}));
  EXPECT_EQ(sorted(&kiv::video::BackToFrontLess), (std::vector<DrawJob*>{&c, &a, &b}));
  // With both distances at 5 the sort id decides, 1 before 2. The reversed call has to be false,
  // because std::sort needs a strict ordering.
  b.distance = 5;
  EXPECT_TRUE(kiv::video::BackToFrontLess(&b, &a));  // equal distances: sort id decides
  EXPECT_FALSE(kiv::video::BackToFrontLess(&a, &b));
}

TEST(DrawViewport, CameraRectanglesBecomeGlViewports) {
  struct Case {
    std::int32_t rect[4];
    std::int32_t orientation;
    std::int32_t expected[4];  // x, y, right, top
  };
  // The input is left, top, right, bottom, counted from the top. On 640x480 a bottom of 240
  // becomes y = 480 - 240 = 240. Clipping 600..700 at 640 keeps 40 of 100 columns, so the height
  // shrinks to 40 as well and y is 480 - 40 = 440. Orientation 2 mirrors x: 640 - 110 = 530 and
  // 640 - 10 = 630. Orientation 3 also swaps the axes: x runs from 480 - 70 = 410 to 460, and y
  // from 530 to 630.
  const Case cases[] = {
      {{0, 0, 0, 0}, 0, {0, 0, 640, 480}},            // zero right/bottom: the whole target
      {{0, 0, 320, 240}, 0, {0, 240, 320, 480}},      // top-left quarter, GL counts from the bottom
      {{0, 0, 100, 50}, 1, {0, 0, 50, 100}},          // turned display: width and height swap
      {{600, 0, 700, 100}, 0, {600, 440, 640, 480}},  // clipped at the right edge, aspect kept
      {{10, 20, 110, 70}, 2, {530, 20, 630, 70}},    {{10, 20, 110, 70}, 3, {410, 530, 460, 630}},
  };
  for (const Case& c : cases) {
    std::int32_t out[4];
    EXPECT_TRUE(GLES20Driver::ComputeViewport(c.rect, kiv::SizeU32{640, 480}, c.orientation, out));
    EXPECT_EQ(std::vector<std::int32_t>(out, out + 4), std::vector<std::int32_t>(c.expected, c.expected + 4))
        << c.rect[0] << "," << c.rect[1] << "," << c.rect[2] << "," << c.rect[3] << " o" << c.orientation;
  }
  testkit::LogCapture log;
  // The left edge at 700 is already beyond the 640-pixel width, so nothing is left after clipping.
  const std::int32_t outside[4] = {700, 0, 800, 100};
  // Filled with ones, the output shows whether the failing call writes zeros or leaves it alone.
  std::int32_t out[4] = {1, 1, 1, 1};
  EXPECT_FALSE(GLES20Driver::ComputeViewport(outside, kiv::SizeU32{640, 480}, 0, out));
  EXPECT_EQ(std::vector<std::int32_t>(out, out + 4), (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_TRUE(log.Contains("Empty viewport. The camera VP is out of the RT size"));
  // A flat rectangle has no aspect to keep; nothing divides by zero.
  const std::int32_t flat[4] = {600, 10, 700, 10};
  EXPECT_TRUE(GLES20Driver::ComputeViewport(flat, kiv::SizeU32{640, 480}, 0, out));
}

TEST_F(GlDrawJobs, BlendedJobsDrawFarToNearAndOpaqueJobsOfAPassStayTogether) {
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto nearMaterial = testkit::MakeMaterial(technique);
  auto farMaterial = testkit::MakeMaterial(technique);
  for (Material* m : {nearMaterial.get(), farMaterial.get()}) {
    auto& rs = m->passes[0].renderState;
    rs.flags |= kiv::video::RenderState::kBlend;
    // The same codes as above, SRC_ALPHA and ONE_MINUS_SRC_ALPHA, put both jobs in the blended
    // list. Both colours have alpha 1, so the later draw covers the earlier one completely and the
    // pixel tells the order.
    rs.srcColor = rs.srcAlpha = 6;
    rs.dstColor = rs.dstAlpha = 7;
  }
  testkit::SetMaterialFloats(*farMaterial, 0, "u_colour", {0, 1, 0, 1});
  auto geometry = testkit::MakeSquares(*driver_, 1, 1.0f);
  RenderItem nearItem = Item(nearMaterial.get(), geometry);
  RenderItem farItem = Item(farMaterial.get(), geometry);
  nearItem.sphereCentre[1] = -1.0f;  // the default view looks from the origin
  farItem.sphereCentre[1] = -5.0f;
  // With this flag left set both distances would be 0, and depth could not decide the order.
  nearItem.flags &= static_cast<std::uint8_t>(~RenderItem::kFlagIgnoreDistance);
  farItem.flags &= static_cast<std::uint8_t>(~RenderItem::kFlagIgnoreDistance);
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->AddView(nullptr);
  // The near item goes in first, so drawing in submission order would leave green on top. A red
  // pixel shows that the list was sorted.
  ASSERT_TRUE(driver_->SubmitItem(&nearItem));
  ASSERT_TRUE(driver_->SubmitItem(&farItem));
  // The list stays in submission order until it is drawn, so index 1 is the far item. Its centre
  // at y = -5 is 5 away from the eye at the origin.
  EXPECT_FLOAT_EQ(driver_->DrawState().blended[1]->distance, 5.0f);
  driver_->Present();
  EXPECT_EQ(At(10, 10), kRed);  // the near one was drawn last
  driver_->EndFrame();

  // Ignoring distance gives 0 for both distances.
  ASSERT_TRUE(driver_->BeginFrame());
  farItem.flags |= RenderItem::kFlagIgnoreDistance;
  // Even with a radius to take into account, an item that ignores distance must report 0 both to
  // its centre and beyond its bounds.
  farItem.sphereRadius = 1.0f;
  ASSERT_TRUE(driver_->SubmitItem(&farItem));
  EXPECT_EQ(driver_->DrawState().blended[0]->distance, 0.0f);
  EXPECT_EQ(driver_->DrawState().blended[0]->distanceBeyondBounds, 0.0f);
  driver_->Present();
  driver_->EndFrame();

  // State order: jobs of one technique pass are adjacent, whatever the submission order.
  auto other = testkit::TechniqueFromXml(kFlat);
  auto otherMaterial = testkit::MakeMaterial(other);
  RenderItem x = Item(nearMaterial.get(), geometry), y = Item(otherMaterial.get(), geometry);
  // The default render state takes the near material back to the opaque list, and the zeroed
  // hashes make the change count.
  nearMaterial->passes[0].renderState = kiv::video::RenderState();
  nearMaterial->passes[0].stateHash = nearMaterial->stateHash = 0;
  ASSERT_TRUE(driver_->BeginFrame());
  for (RenderItem* i : {&x, &y, &x, &y}) ASSERT_TRUE(driver_->SubmitItem(i));
  // Sorting a copy leaves the driver's own list as recorded. The items went in as x, y, x, y.
  // Which technique comes first is not fixed, so the checks compare neighbours and not particular
  // ids.
  std::vector<DrawJob*> list = driver_->DrawState().opaque;
  std::sort(list.begin(), list.end(), &kiv::video::StateOrderLess);
  EXPECT_EQ(list[0]->sortId, list[1]->sortId);
  EXPECT_EQ(list[2]->sortId, list[3]->sortId);
  EXPECT_NE(list[1]->sortId, list[2]->sortId);
  driver_->Present();
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, BatchableJobsMergeIntoOneDraw) {
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto material = testkit::MakeMaterial(technique);
  // The geometry holds four copies of the square and each item draws one, so up to four jobs can
  // share a single draw call.
  auto geometry = testkit::MakeSquares(*driver_, 4, 0.1f);
  std::vector<RenderItem> items;
  const float xs[3] = {-0.5f, 0.0f, 0.5f};
  for (float x : xs) items.push_back(Item(material.get(), geometry, x, 0.0f, 4));
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->AddView(nullptr);
  for (RenderItem& i : items) ASSERT_TRUE(driver_->SubmitItem(&i));
  // The counter runs on between tests, so the check is made against its value before Present.
  // Three jobs folded into one add 2.
  const std::int32_t merged = FrameStats::Counter(FrameStats::kMergedJobs);
  glcalls::SetCounting(true);
  glcalls::Reset();
  driver_->Present();
  EXPECT_EQ(glcalls::Count("glDrawElements"), 1u);
  glcalls::SetCounting(false);
  EXPECT_EQ(FrameStats::Counter(FrameStats::kMergedJobs), merged + 2);
  // Each square sits where its own world matrix put it (x = -0.5, 0, 0.5 in clip space).
  for (int x : {16, 32, 48}) EXPECT_EQ(At(x, 16), kRed) << x;
  EXPECT_EQ(At(24, 16), kBlack);
  EXPECT_EQ(At(40, 16), kBlack);
  // Merging must also release the geometry for the jobs that were folded into another's draw.
  EXPECT_FALSE(geometry->IsInUse());
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, BatchingTableStaysBoundedWhileKeysChange) {
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto material = testkit::MakeMaterial(technique);
  auto geometry = testkit::MakeSquares(*driver_, 4, 0.1f);
  // This is a reference to the live table, so its size can be read after each frame.
  const auto& table = driver_->DrawState().batchTable;
  std::size_t largest = 0;
  for (std::uint32_t frame = 0; frame < 200; ++frame) {
    // A new colour every frame gives the frame's instanced items a batch key never seen before.
    material->color = 0xFF000000u | frame;
    material->MarkStale();
    std::vector<RenderItem> items;
    for (float x : {-0.5f, 0.5f}) items.push_back(Item(material.get(), geometry, x, 0.0f, 4));
    ASSERT_TRUE(driver_->BeginFrame());
    driver_->AddView(nullptr);
    for (RenderItem& i : items) ASSERT_TRUE(driver_->SubmitItem(&i));
    driver_->Present();
    driver_->EndFrame();
    // The largest size over all frames is kept, because a table that grew and was emptied now and
    // then could look small at the end.
    largest = std::max(largest, table.size());
  }
  // Each frame uses one key: the table never holds more than five frames' worth.
  EXPECT_LE(largest, 5u);
  // Dropping old entries must leave the bucket array large: the bound is on entries, not on
  // buckets.
  EXPECT_GE(table.bucket_count(), 1031u);
}

TEST_F(GlDrawJobs, AntiAliasedPassDrawsItsPassesAndResolvesTheTarget) {
  // Pass 0 paints red, pass 1 green over it.
  auto technique = testkit::TechniqueFromXml(R"(<technique name="redgreen">
    <pass><shader><vshader>attribute vec4 a_pos; void main() { gl_Position = vec4(a_pos.xyz, 1.0); }</vshader>
      <fshader>void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }</fshader></shader>
      <input name="a_pos" stream="positions"/></pass>
    <pass><shader><vshader>attribute vec4 a_pos; void main() { gl_Position = vec4(a_pos.xyz, 1.0); }</vshader>
      <fshader>void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }</fshader></shader>
      <input name="a_pos" stream="positions"/></pass>
  </technique>)");
  ASSERT_EQ(technique->passes.size(), 2u);
  auto material = testkit::MakeMaterial(technique);
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  auto target = std::static_pointer_cast<kiv::video::GLES20RenderTarget>(driver_->CreateRenderTarget());
  target->Create(String("smooth"), String("T8888 D16 A4"), kiv::SizeU32{16, 16});
  // Where the context offers no multisampling there is no such framebuffer, and the check for a
  // resolved target is left out. The colour checks hold either way.
  const bool multisampled = target->GetMultisampleFramebuffer() != 0;
  // Reads the whole 16x16 target back and picks pixel (8, 8), at byte (8 * 16 + 8) * 4 = 544. The
  // memcpy avoids reading bytes through a wider pointer.
  auto centre = [&] {
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    target->ReadPixels(pixels.data(), 0);
    std::uint32_t v = 0;
    std::memcpy(&v, &pixels[(8 * 16 + 8) * 4], 4);
    return v;
  };
  testkit::LogCapture log;
  EXPECT_FALSE(driver_->BeginAntiAliasedPass({0}));  // outside a frame
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->AddView(nullptr);
  driver_->SetCurrentRenderTarget(nullptr);
  EXPECT_FALSE(driver_->BeginAntiAliasedPass({0}));  // no current target
  driver_->SetCurrentRenderTarget(target);
  EXPECT_FALSE(driver_->BeginAntiAliasedPass({}));
  // The three refusals so far each log the message: no frame, no target and an empty pass list.
  // The count is taken here because another refusal follows once a pass is open.
  EXPECT_EQ(log.Count("cannot open an anti-aliased pass"), 3u);
  // Closing without an open pass is refused too.
  EXPECT_FALSE(driver_->EndAntiAliasedPass());

  // Inside the pass only pass 0 is recorded, and the close leaves the target resolved.
  ASSERT_TRUE(driver_->BeginAntiAliasedPass({0}));
  EXPECT_TRUE(driver_->IsAntiAliasedPassOpen());
  EXPECT_EQ(driver_->GetAntiAliasedPasses(), (std::vector<std::uint32_t>{0}));
  EXPECT_FALSE(driver_->BeginAntiAliasedPass({0}));  // one is open
  ASSERT_TRUE(driver_->SubmitItem(&item));
  // The technique has two passes, but just the listed pass 0 is recorded while the anti-aliased
  // pass is open.
  EXPECT_EQ(driver_->DrawState().opaque.size(), 1u);
  // Closing draws what was recorded, so the target can be read as red before Present. Green here
  // would mean that pass 1 had slipped in.
  EXPECT_TRUE(driver_->EndAntiAliasedPass());
  EXPECT_FALSE(driver_->IsAntiAliasedPassOpen());
  if (multisampled) {
    EXPECT_TRUE(target->IsResolved());
  }
  EXPECT_EQ(centre(), kRed);
  // Outside it every pass is recorded again.
  ASSERT_TRUE(driver_->SubmitItem(&item));
  // With the restriction lifted one item gives two jobs, and pass 1 paints its green over the red
  // of pass 0.
  EXPECT_EQ(driver_->DrawState().opaque.size(), 2u);
  driver_->Present();
  EXPECT_EQ(centre(), kGreen);
  // A pass left open is closed by the frame's end.
  ASSERT_TRUE(driver_->BeginAntiAliasedPass({1}));
  driver_->EndFrame();
  EXPECT_FALSE(driver_->IsAntiAliasedPassOpen());
  // EndFrame closes a forgotten pass and logs it, so the restriction to listed passes cannot leak
  // into the next frame.
  EXPECT_TRUE(log.Contains("an anti-aliased pass was still open at the frame's end"));
  // Takes this test's own target off the driver before the test ends.
  driver_->SetCurrentRenderTarget(nullptr);
}

TEST_F(GlDrawJobs, NoMoreJobsMergeThanTheGeometryHasCopies) {
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto material = testkit::MakeMaterial(technique);
  auto geometry = testkit::MakeSquares(*driver_, 4, 0.05f);
  std::vector<RenderItem> items;
  const float xs[5] = {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f};
  for (float x : xs) items.push_back(Item(material.get(), geometry, x, 0.0f, 4));
  // Five jobs with room for four copies make one full draw and one more for the fifth job.
  EXPECT_EQ(DrawFrameCountingDraws(items), 2u);
  // The columns come from (x + 1) * 32 rounded down: -0.8 gives 6.4, so 6, and 0.4 gives 44.8, so
  // 44.
  for (int x : {6, 19, 32, 44, 57}) EXPECT_EQ(At(x, 16), kRed) << x;
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, MergedGroupsOfAFrameEachDrawTheirOwnCopies) {
  // Eight items of four copies: two merged draws a frame. The merging step reuses its matrix storage
  // from group to group and frame to frame; each group must still place its own four squares.
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto material = testkit::MakeMaterial(technique);
  auto geometry = testkit::MakeSquares(*driver_, 4, 0.05f);
  std::vector<RenderItem> items;
  // The centres start at -0.875, which is column 4, and step by 0.25, which is 8 columns. That
  // makes two groups of four.
  for (int k = 0; k < 8; ++k) items.push_back(Item(material.get(), geometry, -0.875f + 0.25f * k, 0.0f, 4));
  for (int frame = 0; frame < 3; ++frame) {
    // The rows swap places from frame to frame, so stale matrices would show.
    const float y = frame % 2 == 0 ? 0.5f : -0.5f;
    // Only y changes, so a matrix left from the last frame would paint the other row, and one left
    // from the other group would leave a gap in this row.
    for (RenderItem& i : items) i.world[13] = y;
    EXPECT_EQ(DrawFrameCountingDraws(items), 2u);
    const int row = frame % 2 == 0 ? 8 : 24;  // y = 0.5 is a quarter down from the top
    const int other = frame % 2 == 0 ? 24 : 8;
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(At(4 + 8 * k, row), kRed) << "frame " << frame << " square " << k;
      // For the last square the gap column would be 8 + 8 * 7 = 64, one past the right edge.
      if (k < 7) {
        EXPECT_EQ(At(8 + 8 * k, row), kBlack) << "frame " << frame << " gap " << k;
      }
      EXPECT_EQ(At(4 + 8 * k, other), kBlack) << "frame " << frame << " old place " << k;
    }
    driver_->EndFrame();
  }
}

TEST_F(GlDrawJobs, BlendedBatchesOnlyMergeNeighbours) {
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto material = testkit::MakeMaterial(technique);
  auto& rs = material->passes[0].renderState;
  rs.flags |= kiv::video::RenderState::kBlend;
  rs.srcColor = rs.srcAlpha = 6;
  rs.dstColor = rs.dstAlpha = 7;
  auto geometry = testkit::MakeSquares(*driver_, 4, 0.1f);
  std::vector<RenderItem> items;
  for (float x : {-0.5f, 0.0f, 0.5f}) items.push_back(Item(material.get(), geometry, x, 0.0f, 4));
  // The same three items as opaque jobs fit in a single draw. Blended ones have to keep their
  // sorted order, so fewer are gathered here, and the pixel checks make sure that none is lost.
  EXPECT_EQ(DrawFrameCountingDraws(items), 2u);  // the first two merge, the third draws alone
  for (int x : {16, 32, 48}) EXPECT_EQ(At(x, 16), kRed) << x;
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, MissingTextureShowsTheChecker) {
  auto technique = testkit::TechniqueFromXml(R"(<technique name="textured"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = vec4(a_pos.xyz, 1.0); }</vshader>
    <fshader>uniform sampler2D s_tex; uniform mediump vec2 u_uv;
      void main() { gl_FragColor = texture2D(s_tex, u_uv); }</fshader></shader>
    <input name="a_pos" stream="positions"/><sampler name="s_tex"/><uniform name="u_uv" type="vec2"/>
  </pass></technique>)");
  ASSERT_TRUE(technique->passes[0]->shaderProgram->IsReady());
  auto material = testkit::MakeMaterial(technique);
  // The sampler gives the material a texture slot, and nothing is ever put into it: this is the
  // missing texture under test.
  ASSERT_EQ(material->textureSlots.size(), 1u);
  auto geometry = testkit::MakeSquares(*driver_, 1, 1.0f);
  RenderItem item = Item(material.get(), geometry);
  // The blue background differs from both checker colours, so a draw that did not happen cannot
  // pass as either.
  DefaultTarget()->SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  for (float texel : {16.5f, 0.5f}) {
    // Half a texel is added to aim at texel centres: 16.5 / 256 is the middle of texel 16 in a
    // checker 256 wide, and 0.5 / 256 the middle of texel 0.
    testkit::SetMaterialFloats(*material, 0, "u_uv", {texel / 256.0f, 0.5f / 256.0f});
    DrawFrame(item);
    // Checker texel (16, 0) is white, (0, 0) transparent black.
    EXPECT_EQ(At(20, 20), texel > 1.0f ? 0xFFFFFFFFu : 0u) << texel;
    driver_->EndFrame();
  }
}

TEST_F(GlDrawJobs, ShaderReadsMaterialColourGlobalAndViewportSize) {
  kiv::video::ShaderParameter tint(kiv::video::kParamVec4, 1);
  const float t[4] = {0, 0.25f, 0, 0};
  tint.SetFloats(kiv::video::kParamVec4, t, 4);
  // The global is set before the technique is built and is found through the name behind the
  // dollar sign in its binding.
  driver_->SetGlobalParameter(String("tint"), tint);
  auto technique = testkit::TechniqueFromXml(R"(<technique name="semantics"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = vec4(a_pos.xyz, 1.0); }</vshader>
    <fshader>uniform mediump vec4 u_colour; uniform mediump vec4 u_tint; uniform highp vec2 u_size;
      void main() { gl_FragColor = vec4(u_colour.r, u_tint.g, u_size.x / 128.0, u_size.y / 32.0); }</fshader></shader>
    <input name="a_pos" stream="positions"/>
    <uniform name="u_colour" bind="material.color"/><uniform name="u_tint" bind="$tint"/>
    <uniform name="u_size" bind="driver.viewportSize"/>
  </pass></technique>)");
  ASSERT_TRUE(technique->passes[0]->shaderProgram->IsReady());
  auto material = testkit::MakeMaterial(technique);
  // The material colour keeps red in bits 16 to 23, unlike the pixels read back, where red is the
  // lowest byte. Swapped channels would therefore show.
  material->color = 0xFF800000u;  // red 0x80
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  DrawFrame(item);
  // Each channel carries one source: red is 0x80, green is 0.25 * 255, about 64, blue is the width
  // 64 / 128, about 128, and alpha is the height 32 / 32, so 255. The tolerance of 1 allows for
  // rounding.
  const std::uint32_t p = At(5, 5);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 64, 1);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 1);
  EXPECT_EQ(p >> 24, 255u);
  driver_->EndFrame();
}

// Globals of the matrix and paired-vector types set before a technique is built reach the shader at
// its first draw, as the single-vector ones do.
TEST_F(GlDrawJobs, MatrixAndPairedGlobalsSetBeforeTheBuildReachTheShader) {
  // Sets one global with a single element of the given type. The value list has to match the type:
  // 9 floats for the mat3, 12 for the three rows and 6 for the pair.
  auto set = [this](const char* name, std::uint8_t type, std::vector<float> values) {
    kiv::video::ShaderParameter p(type, 1);
    p.SetFloats(type, values.data(), static_cast<std::uint32_t>(values.size()));
    driver_->SetGlobalParameter(String(name), p);
  };
  // Each reaches one channel with 0.5: the grade's first column, the rows' last row, the pair's second.
  set("grade", kiv::video::kParamMat3, {0.5f, 0, 0, 0, 0, 0, 0, 0, 0});
  set("rows", kiv::video::kParamMat43, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0});
  set("pair", kiv::video::kParam2Vec3, {0, 0, 0, 0, 0, 0.5f});
  auto technique = testkit::TechniqueFromXml(R"(<technique name="typedglobals"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = vec4(a_pos.xyz, 1.0); }</vshader>
    <fshader>uniform mediump mat3 u_grade; uniform mediump vec4 u_rows[3]; uniform mediump vec3 u_pair[2];
      void main() { gl_FragColor = vec4((u_grade * vec3(1.0, 0.0, 0.0)).r, u_rows[2].g, u_pair[1].b, 1.0); }</fshader>
    </shader><input name="a_pos" stream="positions"/>
    <uniform name="u_grade" bind="$grade"/><uniform name="u_rows" bind="$rows"/><uniform name="u_pair" bind="$pair"/>
  </pass></technique>)");
  ASSERT_TRUE(technique->passes[0]->shaderProgram->IsReady());
  auto material = testkit::MakeMaterial(technique);
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  DrawFrame(item);
  const std::uint32_t p = At(5, 5);
  // All three sources give 0.5, about 128, and each has its own channel, so a failure names the
  // type that did not arrive.
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 1) << "mat3";
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 128, 1) << "3vec4";
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 1) << "2vec3";
  driver_->EndFrame();
}

// The flavour variable "mode" is bound to a uniform fed by the global "mode": each frame draws
// with the variant its value selects, the base one when no candidate matches.
TEST_F(GlDrawJobs, GlobalParameterPicksTheFlavourOfRecordedJobs) {
  // The flavour lists the values 1 and 2, and each variant is compiled with DU_mode defined as its
  // value. The base program has no matching define and paints blue. The ampersands are escaped
  // because the shader sits in XML.
  auto technique = testkit::TechniqueFromXml(R"(<technique name="globalflavour"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = vec4(a_pos.xyz, 1.0); }</vshader>
    <fshader>
#if defined(DU_mode) &amp;&amp; DU_mode == 1
      void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }
#elif defined(DU_mode) &amp;&amp; DU_mode == 2
      void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
#else
      void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }
#endif
    </fshader><flavor><var name="mode" val="1 2"/></flavor></shader>
    <input name="a_pos" stream="positions"/>
    <uniform name="mode" type="int" bind="$mode"/>
  </pass></technique>)");
  ASSERT_TRUE(technique->passes[0]->shaderProgram->IsReady());
  auto material = testkit::MakeMaterial(technique);
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  // Value 0 matches no candidate and must fall back to the base. Going back to 1 afterwards shows
  // that the fallback does not stick.
  const std::pair<std::int32_t, std::uint32_t> cases[] = {{1, kRed}, {2, kGreen}, {0, kBlue}, {1, kRed}};
  for (const auto& [mode, colour] : cases) {
    kiv::video::ShaderParameter value(kiv::video::kParamInt, 1);
    value.SetInt(mode);
    driver_->SetGlobalParameter(String("mode"), value);
    DrawFrame(item);
    EXPECT_EQ(At(5, 5), colour) << "mode " << mode;
    driver_->EndFrame();
  }
}

// An off-screen target over a framebuffer and colour texture of its own.
class TextureTarget : public kiv::video::RenderTarget {
 public:
  // The base class takes the framebuffer, and the texture goes into colour slot 0, where
  // GetColorTexture and the samplers find it. Clearing hasDepth_ marks the target as having no
  // depth buffer, which the depth test below relies on.
  TextureTarget(std::uint32_t framebuffer, std::shared_ptr<kiv::video::Texture> colour) : RenderTarget(framebuffer) {
    colorTextures_[0] = std::move(colour);
    hasDepth_ = 0;
  }
};

std::shared_ptr<kiv::video::RenderTarget> MakeTarget(GLES20Driver& driver, const char* name) {
  auto texture = driver.CreateTexture();
  texture->Create(String(name), String("8888"), 16, 16);
  auto* gles = static_cast<kiv::video::GLES20Texture*>(texture.get());
  std::uint32_t fbo = 0;
  kiv::video::GLES20Interface* lane = kiv::video::GLES20Interface::Current();
  // Brings GL in line with the wanted state before GL is called directly below.
  lane->ApplyState();
  kiv::video::gl.GenFramebuffers(1, &fbo);
  // The wanted framebuffer is remembered so that building a target does not change where later
  // draws go.
  const std::uint32_t previous = lane->wanted.framebuffer;
  lane->SetFramebuffer(fbo);
  // SetFramebuffer records the wish and ApplyState binds it. The bind has to come first, because
  // FramebufferTexture2D attaches to whichever framebuffer is bound.
  lane->ApplyState();
  kiv::video::gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gles->GetTextureId(), 0);
  // Puts the old wish back without applying it. The real binding follows with the next ApplyState.
  lane->SetFramebuffer(previous);
  auto target = std::make_shared<TextureTarget>(fbo, texture);
  target->Create(String(name), String("8888"), kiv::SizeU32{16, 16});
  target->SetClearColor(0, 0, 0, 1);
  return target;
}

TEST_F(GlDrawJobs, EffectChainPingPongsAndEndsInTheFinalTarget) {
  auto ping = MakeTarget(*driver_, "ping");
  auto pong = MakeTarget(*driver_, "pong");
  // The returned indexes are what a material's effectTarget refers to, and they are negative when
  // no slot was given.
  const std::int32_t pingIndex = driver_->SetRenderTarget(ping, false);
  const std::int32_t pongIndex = driver_->SetRenderTarget(pong, false);
  ASSERT_GE(pingIndex, 0);
  ASSERT_GE(pongIndex, 0);
  // Each effect adds a quarter of red to what the one before it wrote.
  auto effect = [](const char* source) {
    return testkit::TechniqueFromXml(std::string(R"(<technique name="effect"><pass>
      <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = vec4(a_pos.xyz, 1.0); }</vshader>
      <fshader>uniform sampler2D s_in;
        void main() { gl_FragColor = texture2D(s_in, vec2(0.5)) + vec4(0.25, 0.0, 0.0, 0.0); }</fshader></shader>
      <input name="a_pos" stream="positions"/><sampler name="s_in" source=")") +
                                     source + R"("/></pass></technique>)");
  };
  // The first source names no target, and the others read what the effect before them wrote: the
  // second reads ping and the third reads pong.
  auto first = effect("#nothing"), second = effect("ping"), third = effect("pong");
  auto m1 = testkit::MakeMaterial(first), m2 = testkit::MakeMaterial(second), m3 = testkit::MakeMaterial(third);
  // The first effect writes to ping and the second to pong. The third keeps its default target and
  // so ends in the final one.
  m1->effectTarget = pingIndex;
  m2->effectTarget = pongIndex;
  m1->pingPong = m2->pingPong = 1;
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->AddView(nullptr);
  driver_->ResolveJobs({m1.get(), m2.get(), m3.get()}, 1);
  // With effects waiting, the scene is sent to another target first, so the default one is no
  // longer current until the chain has run.
  EXPECT_NE(driver_->GetCurrentRenderTarget(), DefaultTarget());
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  driver_->RunEffectChain(identity);
  EXPECT_EQ(driver_->GetCurrentRenderTarget(), DefaultTarget());
  // Two materials ask for a flip, and two flips bring the index back to 0. An odd number would
  // leave it at 1.
  EXPECT_EQ(driver_->effectBufferIndex, 0u);  // flipped twice
  EXPECT_EQ(driver_->passMask, 1u);
  driver_->Present();
  const std::uint32_t p = At(30, 10);
  // Three steps of 0.25 make 0.75, and 0.75 * 255 is about 191. One effect skipped, or one reading
  // the wrong target, would give about 128 or less.
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 191, 2);  // three quarters of red
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, TargetsWithoutDepthTurnDepthOff) {
  auto target = MakeTarget(*driver_, "flat");
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto material = testkit::MakeMaterial(technique);
  // The material asks for depth on both targets, so any difference in the checks below comes from
  // the target.
  material->passes[0].renderState.flags |= kiv::video::RenderState::kDepthTest | kiv::video::RenderState::kDepthWrite;
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->AddView(nullptr);
  driver_->SetCurrentRenderTarget(target);
  ASSERT_TRUE(driver_->SubmitItem(&item));
  driver_->FlushJobs();
  // The target has no depth buffer, so the flush switches test and write off in the wanted state,
  // whatever the material says.
  EXPECT_EQ(lane_->wanted.depthTestEnabled, 0);
  EXPECT_EQ(lane_->wanted.depthMask, 0);
  driver_->SetCurrentRenderTarget(DefaultTarget());
  ASSERT_TRUE(driver_->SubmitItem(&item));
  driver_->FlushJobs();
  // The same item on the default target gets its depth state back: the override belongs to the
  // target and does not alter the material.
  EXPECT_EQ(lane_->wanted.depthTestEnabled, 1);
  EXPECT_EQ(lane_->wanted.depthMask, 1);
  driver_->Present();
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, OffScreenResultIsPinnedForTheNextPass) {
  auto target = MakeTarget(*driver_, "rtt");
  const std::int32_t index = driver_->SetRenderTarget(target, false);
  ASSERT_GE(index, 0);
  auto technique = testkit::TechniqueFromXml(R"(<technique name="twopass">
    <pass type="3" target="rtt"><shader>
      <vshader>attribute vec4 a_pos; void main() { gl_Position = vec4(a_pos.xyz, 1.0); }</vshader>
      <fshader>void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }</fshader></shader>
      <input name="a_pos" stream="positions"/></pass>
    <pass><shader>
      <vshader>attribute vec4 a_pos; void main() { gl_Position = vec4(a_pos.xyz, 1.0); }</vshader>
      <fshader>uniform sampler2D s_rtt; void main() { gl_FragColor = texture2D(s_rtt, vec2(0.5)); }</fshader></shader>
      <input name="a_pos" stream="positions"/><sampler name="s_rtt" source="rtt"/></pass>
  </technique>)");
  ASSERT_TRUE(technique->passes[1]->shaderProgram->IsReady());
  // A reference into the technique's table, not a copy, because Present rewrites the source code
  // and the test reads it again afterwards.
  const kiv::video::SamplerDesc& sampler = technique->passes[1]->driverTable.samplers[0];
  // Codes from 0x10000 mean a colour target by index, so the name in the XML was resolved to the
  // slot that SetRenderTarget returned.
  EXPECT_EQ(sampler.sourceId, 0x10000 + index);
  auto material = testkit::MakeMaterial(technique);
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->AddView(nullptr);
  // The off-screen pass waits for two flushes of the frame.
  ASSERT_TRUE(driver_->SubmitItem(&item));
  // The one job is the on-screen pass. The off-screen pass is still held back after the first
  // flush too, and joins at the third submission, which therefore records two jobs.
  EXPECT_EQ(driver_->DrawState().opaque.size(), 1u);
  driver_->FlushJobs();
  ASSERT_TRUE(driver_->SubmitItem(&item));
  EXPECT_EQ(driver_->DrawState().opaque.size(), 1u);
  driver_->FlushJobs();
  ASSERT_TRUE(driver_->SubmitItem(&item));
  EXPECT_EQ(driver_->DrawState().opaque.size(), 2u);
  // Other textures may be pinned already, so the test counts from here. This number is also the
  // index that the new entry will get.
  const std::size_t pinned = driver_->GetPinnedTextures().size();
  driver_->Present();
  ASSERT_EQ(driver_->GetPinnedTextures().size(), pinned + 1);
  EXPECT_EQ(driver_->GetPinnedTextures().back(), target->GetColorTexture());
  // The sampler now names the pinned texture, in the range from 0x20000, and no longer the target,
  // so the pass goes on working without a redraw of the target.
  EXPECT_EQ(sampler.sourceId, 0x20000 + static_cast<std::int32_t>(pinned));
  EXPECT_TRUE(technique->passes[1]->shaderProgram->IsReady());
  EXPECT_EQ(At(30, 10), kGreen);
  driver_->EndFrame();
  // Pinned once, the off-screen pass is not recorded again.
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->AddView(nullptr);
  // Two flushes get past the start-of-frame wait, so the off-screen pass is missing below because
  // it is pinned and not because it is being held back.
  driver_->FlushJobs();
  driver_->FlushJobs();
  ASSERT_TRUE(driver_->SubmitItem(&item));
  ASSERT_EQ(driver_->DrawState().opaque.size(), 1u);
  EXPECT_EQ(driver_->DrawState().opaque[0]->pass, 1u);
  driver_->Present();
  EXPECT_EQ(At(30, 10), kGreen);
  // The second frame adds no other entry for the same texture.
  EXPECT_EQ(driver_->GetPinnedTextures().size(), pinned + 1);
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, EmptyEffectChainOnlyFlushes) {
  ASSERT_TRUE(driver_->BeginFrame());
  const auto current = driver_->GetCurrentRenderTarget();
  // With no effects there is nothing to redirect, so the current target stays as it was.
  driver_->ResolveJobs({}, 0);
  EXPECT_EQ(driver_->GetCurrentRenderTarget(), current);
  const std::uint32_t flushes = driver_->GetFlushCount();
  // A null matrix is accepted here because no effect is there to use it. The call comes down to
  // one flush.
  driver_->RunEffectChain(nullptr);
  EXPECT_EQ(driver_->GetFlushCount(), flushes + 1);
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, PresentWithoutEndFrameStillFlushes) {
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto material = testkit::MakeMaterial(technique);
  // Blue is neither the shader's default red nor the black background, so the read proves that
  // this very draw arrived.
  testkit::SetMaterialFloats(*material, 0, "u_colour", {0, 0, 1, 1});
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  DrawFrame(item);  // no EndFrame before the read
  EXPECT_EQ(At(40, 20), kBlue);
  driver_->EndFrame();
}

TEST_F(GlDrawJobs, PreparationJobsRunBeforeTheirDraw) {
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto material = testkit::MakeMaterial(technique);
  RenderItem item = Item(material.get(), testkit::MakeSquares(*driver_, 1, 1.0f));
  int ran = 0;
  // The job counts its runs, so the test sees both that it ran with the draw and that it ran just
  // once.
  auto preparation = kiv::thread::FunctionJob::Once([&ran] { ++ran; });
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->AddView(nullptr);
  ASSERT_TRUE(driver_->SubmitJob(&item, preparation, 1));
  EXPECT_EQ(ran, 0);  // a channel-1 preparation runs with the draw, not at submission
  driver_->Present();
  EXPECT_EQ(ran, 1);
  driver_->EndFrame();
}

// A job whose preparation on a worker lane is still running goes after the batch's other jobs.
class GlDrawJobsConcurrency : public GlDrawJobs {};

TEST_F(GlDrawJobsConcurrency, JobsWaitingForTheirPreparationArePostponed) {
  // The worker lanes run the channel-4 preparation while this thread goes on as the render lane.
  kiv::thread::JobManager jobs;
  jobs.CreateWorkers();
  auto technique = testkit::TechniqueFromXml(kFlat);
  auto waitingMaterial = testkit::MakeMaterial(technique);
  auto releasingMaterial = testkit::MakeMaterial(technique);
  // The waiting job is first in line, and its preparation ends when the second job's has run.
  // Waiting for it in order would block the very job that sets it free, so the batch has to put it
  // off.
  releasingMaterial->renderOrder = 1;  // sorts after the waiting job
  testkit::SetMaterialFloats(*releasingMaterial, 0, "u_colour", {0, 1, 0, 1});
  auto geometry = testkit::MakeSquares(*driver_, 1, 1.0f);
  RenderItem waiting = Item(waitingMaterial.get(), geometry);
  RenderItem releasing = Item(releasingMaterial.get(), geometry);
  // Written on one lane and read on another, hence atomic. The jobs hold references to these
  // locals, so both have to be finished before the test returns.
  std::atomic<bool> released{false};
  std::atomic<int> steps{0};
  // Runs on channel 4 until the other job's preparation (inline on the render lane) releases it;
  // bounded so that a fault cannot hang the test.
  auto blocked = std::make_shared<kiv::thread::FunctionJob>([&released, &steps] {
    kiv::thread::Sleep(1);
    // Returning false has the job run again and true ends it. At about 1 ms a step, the limit of
    // 5000 stops it after some five seconds.
    return released.load() || ++steps > 5000;
  });
  auto release = kiv::thread::FunctionJob::Once([&released] { released = true; });
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->AddView(nullptr);
  testkit::LogCapture log;
  ASSERT_TRUE(driver_->SubmitJob(&waiting, blocked, 4));
  ASSERT_TRUE(driver_->SubmitJob(&releasing, release, 1));
  driver_->Present();
  EXPECT_TRUE(log.Contains("\npostponed: 1"));
  EXPECT_TRUE(released.load());
  // Present does not return before the postponed job's preparation has finished and its draw is
  // made.
  EXPECT_EQ(blocked->DoneCount(), 1);
  // Fewer than 5000 steps means that the release ended the wait and not the limit.
  EXPECT_LT(steps.load(), 5000);
  // The postponed (red) job drew after the green one.
  EXPECT_EQ(At(30, 10), kRed);
  driver_->EndFrame();
}

}  // namespace
