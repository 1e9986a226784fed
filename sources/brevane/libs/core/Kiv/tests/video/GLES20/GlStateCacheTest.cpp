// The per-lane GL state cache on a real headless OpenGL ES context.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "host/EglDisplay.h"
#include "testkit/GlContext.h"
#include "thread/Thread.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"

namespace {

using kiv::video::gl;
using kiv::video::GLES20Interface;
namespace glcalls = kiv::video::glcalls;

// Each test starts with the wanted record (written by the setters) equal to the applied record
// (what GL was last sent) and with the call counters at zero. A count read later therefore covers
// only the test's own calls.
class GlStateCache : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTKIT_REQUIRE_GL();
    ASSERT_TRUE(context_.Init());
    // Load needs a context that is already initialised, and Current gives a cache only after it,
    // so these steps can't be swapped.
    ASSERT_EQ(GLES20Interface::Load(context_.Display().GetContext()), 1);
    cache_ = GLES20Interface::Current();
    ASSERT_NE(cache_, nullptr);
    // Bring every unit in line too: after a read, unit bindings go out only when marked.
    cache_->wanted.MarkUnit(cache_->wanted.unitCount - 1);
    // This runs before counting is switched on, so the calls that bring the units in line don't
    // show up in a test's totals.
    cache_->ApplyState();
    glcalls::SetCounting(true);
    glcalls::Reset();
  }
  // Counting is set through a free function and not held by the fixture, so it would stay on for
  // later tests if it were not switched off here.
  void TearDown() override { glcalls::SetCounting(false); }

  testkit::GlContext context_;
  // Not owned: the fixture takes the pointer from Current in SetUp and doesn't delete it.
  GLES20Interface* cache_ = nullptr;
};

TEST_F(GlStateCache, UnchangedStateSendsNoCall) {
  // Writers that store the value already wanted mark nothing; marking a group by hand with equal
  // values still sends nothing.
  const std::int32_t* v = cache_->wanted.viewport;
  cache_->SetViewport(v[0], v[1], v[2], v[3]);
  cache_->SetClearColor(cache_->wanted.clearColor[0], cache_->wanted.clearColor[1], cache_->wanted.clearColor[2],
                        cache_->wanted.clearColor[3]);
  cache_->SetEnabled(GL_BLEND, cache_->wanted.blendEnabled != 0);
  // The setters above left the groups unmarked. Setting the marks by hand makes ApplyState look at
  // each group and compare its values.
  cache_->wanted.rasterChanged = cache_->wanted.blendChanged = cache_->wanted.stencilChanged = 1;
  cache_->wanted.enablesChanged = cache_->wanted.clearChanged = 1;
  cache_->SetTexture(7, cache_->wanted.textureUnits[7].name.Get());
  cache_->wanted.MarkUnit(7);
  cache_->ApplyState();
  EXPECT_EQ(glcalls::Total(), 0u);
}

TEST_F(GlStateCache, StateSetDirectlyIsReadBack) {
  std::uint32_t texture = 0;
  // This only reserves a name. The texture object comes into being at its first bind, which
  // ApplyState makes on unit 2.
  gl.GenTextures(1, &texture);
  cache_->SetViewport(1, 2, 30, 20);
  cache_->SetClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  cache_->SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
  cache_->SetEnabled(GL_DEPTH_TEST, true);
  cache_->SetStencilFunc(GL_EQUAL, 3, 0x0F);
  cache_->SetTexture(2, texture);
  cache_->ApplyState();

  // These queries go through gl and not through the cache, so the answers come from the driver and
  // show that the calls took effect.
  std::int32_t viewport[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 1);
  EXPECT_EQ(viewport[2], 30);
  float clear[4] = {};
  gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[1], 0.5f);
  std::int32_t value = 0;
  gl.GetIntegerv(GL_BLEND_SRC_RGB, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  gl.GetIntegerv(GL_BLEND_DST_ALPHA, &value);
  EXPECT_EQ(value, GL_ZERO);
  EXPECT_EQ(gl.IsEnabled(GL_DEPTH_TEST), GL_TRUE);
  // SetStencilFunc names no face and sets both, so the back reference must read 3 as well.
  gl.GetIntegerv(GL_STENCIL_BACK_REF, &value);
  EXPECT_EQ(value, 3);
  // The 2D binding query answers for the active unit, so unit 2 has to be selected first.
  gl.ActiveTexture(GL_TEXTURE2);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(static_cast<std::uint32_t>(value), texture);
  // The switch above bypassed the cache. Selecting the applied unit again keeps its record true;
  // otherwise a later bind could land on unit 2.
  gl.ActiveTexture(cache_->applied.activeTexture);

  // A fresh read of the context gives the same wanted record.
  cache_->ReadState();
  EXPECT_EQ(cache_->wanted.viewport[3], 20);
  EXPECT_EQ(cache_->wanted.textureUnits[2].name.Get(), texture);
  EXPECT_EQ(cache_->wanted.blendSrcRGB, static_cast<std::uint32_t>(GL_SRC_ALPHA));
  cache_->DeleteTextures(1, &texture);
}

TEST_F(GlStateCache, InvalidateResendsExactlyWhatIsSet) {
  // Zero values compare equal after invalidation (half of 0 is 0); others are sent again.
  cache_->SetClearColor(0, 0, 0, 0);
  cache_->SetClearStencil(0);
  cache_->ApplyState();
  // Invalidation makes the applied values differ from the wanted ones by halving floats and
  // complementing integers. A depth of 1.0 becomes 0.5 and differs, a stencil of 0 becomes -1 and
  // differs, but a colour of 0 stays 0.
  cache_->Invalidate();
  cache_->wanted.clearChanged = 1;
  glcalls::Reset();
  cache_->ApplyState();
  EXPECT_EQ(glcalls::Count("glClearColor"), 0u);
  EXPECT_EQ(glcalls::Count("glClearDepthf"), 1u);   // 1.0 differs from its half
  EXPECT_EQ(glcalls::Count("glClearStencil"), 1u);  // complements always differ

  // Red and alpha become 0.5 after invalidation while green and blue stay 0. One differing
  // component is enough to send the whole colour.
  cache_->SetClearColor(1, 0, 0, 1);
  cache_->ApplyState();
  cache_->Invalidate();
  cache_->wanted.clearChanged = 1;
  glcalls::Reset();
  cache_->ApplyState();
  EXPECT_EQ(glcalls::Count("glClearColor"), 1u);

  // Without a group mark only the ungrouped values (active unit, program) and bindings go.
  cache_->Invalidate();
  glcalls::Reset();
  cache_->ApplyState();
  EXPECT_EQ(glcalls::Count("glClearColor"), 0u);
  EXPECT_EQ(glcalls::Count("glActiveTexture"), 1u);
  EXPECT_EQ(glcalls::Count("glUseProgram"), 1u);
  EXPECT_EQ(glcalls::Count("glBindFramebuffer"), 1u);
  // The previous ApplyState recorded what it sent, so a second one finds the two records equal.
  glcalls::Reset();
  cache_->ApplyState();
  EXPECT_EQ(glcalls::Total(), 0u);
}

TEST_F(GlStateCache, RebindingTheAppliedTextureSendsNothing) {
  std::uint32_t textures[2] = {};
  gl.GenTextures(2, textures);
  cache_->SetTexture(3, textures[0]);
  cache_->ApplyState();
  glcalls::Reset();
  // Unit 3 leaves its applied texture and returns to it before anything is sent. The mark stays,
  // so ApplyState visits the unit, finds equal names and sends no bind.
  cache_->SetTexture(3, textures[1]);
  cache_->SetTexture(3, textures[0]);
  EXPECT_EQ(cache_->wanted.highestChangedUnit.load(), 3);
  cache_->ApplyState();
  EXPECT_EQ(glcalls::Count("glBindTexture"), 0u);
  // -1 means that no unit is marked; ApplyState resets the mark even when it had nothing to bind.
  EXPECT_EQ(cache_->wanted.highestChangedUnit.load(), -1);
  cache_->DeleteTextures(2, textures);
}

TEST_F(GlStateCache, DeletedTextureIsForgottenAndUnitsAboveStayMarked) {
  std::uint32_t textures[2] = {};
  gl.GenTextures(2, textures);
  cache_->SetTexture(5, textures[0]);
  cache_->ApplyState();
  cache_->SetTexture(7, textures[1]);
  // The delete applies the state first (binding unit 7), then forgets unit 5's texture.
  glcalls::Reset();
  cache_->DeleteTextures(1, &textures[0]);
  EXPECT_EQ(cache_->wanted.textureUnits[5].name.Get(), 0u);
  // Unit 7 was the highest mark until the apply inside the delete reset it. The 5 seen here comes
  // from forgetting the texture afterwards.
  EXPECT_EQ(cache_->wanted.highestChangedUnit.load(), 5);
  EXPECT_EQ(glcalls::Count("glBindTexture"), 1u);
  glcalls::Reset();
  cache_->ApplyState();
  // GL already unbound the texture on unit 5 when it was deleted, but the applied record still
  // holds the old name, so the bind of 0 is sent all the same.
  EXPECT_EQ(glcalls::Count("glBindTexture"), 1u);  // 0 on unit 5
  // Starting at -1 means a query that writes nothing can't pass for a binding of 0.
  std::int32_t bound = -1;
  gl.ActiveTexture(GL_TEXTURE5);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  gl.ActiveTexture(cache_->applied.activeTexture);
  cache_->DeleteTextures(1, &textures[1]);
}

TEST_F(GlStateCache, DeleteMarkedUnitBelowHighestKeepsHighest) {
  std::uint32_t textures[2] = {};
  gl.GenTextures(2, textures);
  cache_->SetTexture(5, textures[0]);
  cache_->ApplyState();
  // Mark unit 7 without applying, then forget unit 5 the way another lane's delete does.
  cache_->SetTexture(7, textures[1]);
  // The delete goes straight to GL because the cache's own DeleteTextures would apply first and
  // clear the mark on unit 7.
  gl.DeleteTextures(1, &textures[0]);
  ASSERT_TRUE(cache_->wanted.textureUnits[5].name.ForgetIf(textures[0]));
  // Marking keeps the larger of the old and new unit, here 7 over 5. Lowering the mark to 5 would
  // leave unit 7 out of the next apply.
  cache_->wanted.MarkUnit(5);
  EXPECT_EQ(cache_->wanted.highestChangedUnit.load(), 7);
  glcalls::Reset();
  cache_->ApplyState();
  // One bind puts the new texture on unit 7 and the other puts 0 on unit 5.
  EXPECT_EQ(glcalls::Count("glBindTexture"), 2u);
  cache_->DeleteTextures(1, &textures[1]);
}

TEST_F(GlStateCache, CubeMapUnitAnswersZeroForTwoDimensionalBinding) {
  // The cache answers binding queries for the wanted active unit, so writing the field is enough
  // and no ApplyState is needed.
  cache_->wanted.activeTexture = GL_TEXTURE1;
  // The third argument makes this a cube map binding. The name 42 was not generated, which is
  // harmless as the test clears it again without ever applying it.
  cache_->SetTexture(1, 42, true);
  glcalls::Reset();
  std::int32_t value = -1;
  cache_->GetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(value, 0);
  cache_->GetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &value);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(glcalls::Total(), 0u);
  cache_->SetTexture(1, 0, false);
  cache_->wanted.activeTexture = GL_TEXTURE0;
}

TEST_F(GlStateCache, BufferBindingGoesStraightToGlWithVertexArrayBound) {
  std::uint32_t vao = 0, buffer = 0;
  // The entry points are pointers that are null when not available, so the core one is tried first
  // and then the OES one.
  if (gl.GenVertexArrays) {
    gl.GenVertexArrays(1, &vao);
  } else if (gl.GenVertexArraysOES) {
    gl.GenVertexArraysOES(1, &vao);
  } else {
    GTEST_SKIP() << "no vertex array objects";
  }
  gl.GenBuffers(1, &buffer);
  kiv::video::GlesMajorVersion = context_.ApiVersion();
  cache_->BindVertexArray(vao);
  const std::uint32_t before = cache_->wanted.arrayBuffer;
  glcalls::Reset();
  // While a vertex array is bound the buffer goes to GL at once and the wanted record keeps its
  // old value. With array 0 bound, as further down, only the record changes and no call is made.
  cache_->BindBuffer(GL_ARRAY_BUFFER, buffer);
  EXPECT_EQ(glcalls::Count("glBindBuffer"), 1u);
  EXPECT_EQ(cache_->wanted.arrayBuffer.Get(), before);
  cache_->BindVertexArray(0);
  glcalls::Reset();
  cache_->BindBuffer(GL_ARRAY_BUFFER, buffer);
  EXPECT_EQ(glcalls::Count("glBindBuffer"), 0u);
  EXPECT_EQ(cache_->wanted.arrayBuffer.Get(), buffer);
  // Deleting the buffer also takes its name out of the wanted record, so a later apply can't bind
  // a deleted name.
  cache_->DeleteBuffers(1, &buffer);
  EXPECT_EQ(cache_->wanted.arrayBuffer.Get(), 0u);
}

TEST_F(GlStateCache, SingleStencilOperationAfterSeparateResends) {
  // Only the back face gets GL_INCR on depth failure, so the faces differ and the separate flag
  // goes up.
  cache_->SetStencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR, GL_KEEP);
  EXPECT_EQ(cache_->wanted.stencilOpSeparate, 1);
  cache_->ApplyState();
  // Back the same as front again: the single call is sent because the applied back face differs.
  cache_->SetStencilOpSeparate(GL_FRONT_AND_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
  EXPECT_EQ(cache_->wanted.stencilOpSeparate, 0);
  glcalls::Reset();
  cache_->ApplyState();
  EXPECT_EQ(glcalls::Count("glStencilOp"), 1u);
  std::int32_t value = 0;
  // The back face held GL_INCR before, so reading GL_KEEP shows that the single call reached that
  // face too.
  gl.GetIntegerv(GL_STENCIL_BACK_PASS_DEPTH_FAIL, &value);
  EXPECT_EQ(value, GL_KEEP);
}

TEST_F(GlStateCache, BlendFunctionUsesSingleCallWhenNotSeparate) {
  // The colour factors equal the alpha factors, which is what keeps the separate flag at 0 and
  // lets one plain call do.
  cache_->SetBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
  EXPECT_EQ(cache_->wanted.blendFuncSeparate, 0);
  glcalls::Reset();
  cache_->ApplyState();
  EXPECT_EQ(glcalls::Count("glBlendFunc"), 1u);
  EXPECT_EQ(glcalls::Count("glBlendFuncSeparate"), 0u);
}

TEST_F(GlStateCache, QueryReportsUnknownAsZero) {
  kiv::video::GLES20Query query;
  query.Begin();
  EXPECT_EQ(query.active, 1);
  // -1 stands for a result not known yet; GetResult turns it into 0 for callers.
  EXPECT_EQ(query.result, -1);
  query.End();
  EXPECT_FALSE(query.IsAvailable());
  EXPECT_EQ(query.GetResult(), 0);
}

TEST(ExtensionList, WholeWordsAndPieces) {
  using kiv::video::ExtensionListed;
  using kiv::video::ExtensionTextListed;
  // A whole word must match, so neither a longer word, as here, nor one with a letter in front, as
  // further down, counts.
  EXPECT_FALSE(ExtensionListed("GL_EXT_texture_rgx", "GL_EXT_texture_rg"));
  EXPECT_TRUE(ExtensionListed("GL_A GL_EXT_texture_rg", "GL_EXT_texture_rg"));
  // A near match doesn't end the search: the first word fails, the second matches with case
  // ignored.
  EXPECT_TRUE(ExtensionListed("GL_EXT_texture_rgx GL_ext_TEXTURE_rg GL_B", "GL_EXT_texture_rg"));
  EXPECT_FALSE(ExtensionListed("XGL_EXT_texture_rg", "GL_EXT_texture_rg"));
  EXPECT_FALSE(ExtensionListed(nullptr, "GL_A"));
  EXPECT_FALSE(ExtensionListed("GL_A", nullptr));
  // This variant accepts a piece inside a word, again ignoring case.
  EXPECT_TRUE(ExtensionTextListed("GL_IMG_texture_compression_PVRTC", "pvrtc"));
  EXPECT_TRUE(ExtensionTextListed("GL_A", ""));
  EXPECT_FALSE(ExtensionTextListed(nullptr, "pvrtc"));
}

// A second lane with its own shared context: a texture deleted on the main lane disappears from
// the other lane's wanted record while that lane's thread runs.
TEST(GlStateCacheConcurrency, DeleteOnMainLaneIsForgottenByUploadLane) {
  TESTKIT_REQUIRE_GL();
  testkit::GlContext context;
  ASSERT_TRUE(context.Init());
  ASSERT_EQ(GLES20Interface::Load(context.Display().GetContext()), 1);
  // Sharing makes texture names common to both contexts, while each context keeps its own
  // bindings.
  kiv::DisplayContext* shared = context.Display().CreateSharedContext();
  ASSERT_NE(shared, nullptr);

  // The two threads take turns through step: the worker sets 1 once its texture is bound, the main
  // thread sets 2 once it has deleted it. The starting values of the result fields are ones the
  // checks reject, so a worker that skips its work fails the test.
  struct Shared {
    host::EglDisplay* display = nullptr;
    kiv::DisplayContext* context = nullptr;
    std::mutex mutex;
    std::condition_variable cv;
    int step = 0;
    std::uint32_t texture = 0;
    std::uint32_t afterForget = 1;
    std::int32_t highest = -2;
    std::int32_t boundAfterApply = -1;
    bool ok = false;
  } s;
  s.display = &context.Display();
  s.context = shared;

  kiv::Thread worker;
  worker.Start(
      [](void* p) {
        auto& s = *static_cast<Shared*>(p);
        // The lane number has to be set before MakeCurrent and Current, because it decides which
        // cache this thread gets.
        kiv::thread::CurrentLane().Get() = 1;
        s.ok = s.display->MakeCurrent(s.context);
        GLES20Interface* lane = GLES20Interface::Current();
        if (s.ok && lane && lane->LaneIndex() == 1) {
          gl.GenTextures(1, &s.texture);
          lane->SetTexture(4, s.texture);
          lane->ApplyState();
          // Flushing submits the texture's creation and bind before the main context deletes it.
          gl.Flush();
        }
        {
          // Step 1 is reported even when the setup failed, so that the main thread doesn't wait
          // forever.
          std::unique_lock<std::mutex> lock(s.mutex);
          s.step = 1;
          s.cv.notify_all();
          s.cv.wait(lock, [&] { return s.step == 2; });
        }
        if (lane) {
          // Both values are read before ApplyState, which would reset the mark, so they show what
          // the main lane's delete did to this lane.
          s.afterForget = lane->wanted.textureUnits[4].name.Get();
          s.highest = lane->wanted.highestChangedUnit.load();
          // GL unbinds a deleted texture only in the context that deletes it, so the 0 read back
          // below is owed to this apply.
          lane->ApplyState();
          gl.ActiveTexture(GL_TEXTURE4);
          gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &s.boundAfterApply);
        }
        // The context is released before the thread ends, so the main thread can destroy it after
        // Join.
        s.display->MakeCurrent(nullptr);
      },
      &s);
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.cv.wait(lock, [&] { return s.step == 1; });
  }
  ASSERT_TRUE(s.ok);
  ASSERT_NE(s.texture, 0u);
  GLES20Interface::Current()->DeleteTextures(1, &s.texture);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.step = 2;
    s.cv.notify_all();
  }
  worker.Join();
  EXPECT_EQ(s.afterForget, 0u);
  // The field holds only the highest marked unit, and a unit above 4 may be marked too, so the
  // check is a lower bound.
  EXPECT_GE(s.highest, 4);
  EXPECT_EQ(s.boundAfterApply, 0);
  context.Display().DestroySharedContext(shared);
  // Destroying the shared context also removes lane 1's cache, so a pointer to it must not be used
  // after this.
  EXPECT_EQ(GLES20Interface::ForLane(1), nullptr);
}

}  // namespace
