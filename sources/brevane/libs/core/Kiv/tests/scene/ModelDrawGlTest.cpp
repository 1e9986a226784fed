// Models written by the model writer, drawn through the render queue on the OpenGL ES driver: the
// expected pixels of the headless main framebuffer, culled models absent, and the same pixels from
// GPU and CPU skinning.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "testkit/GlDriverTest.h"
#include "ModelFixture.h"
#include "scene/MeshNode.h"
#include "scene/Model.h"
#include "scene/RenderQueue.h"
#include "testkit/PixelCamera.h"
#include "testkit/TechniqueBuilder.h"
#include "video/technique/RenderState.h"

namespace {

using kiv::scene::Model;
using kiv::scene::RenderQueue;
using kiv::scene::SceneStatistics;

constexpr const char* kFlatTechnique = R"(<technique name="flat"><pass><shader>
  <vshader>attribute highp vec3 a_pos; uniform highp mat4 u_mvp;
    void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); }</vshader>
  <fshader>uniform mediump vec4 u_colour; void main() { gl_FragColor = u_colour; }</fshader></shader>
  <input name="a_pos" stream="positions"/>
  <uniform name="u_mvp" bind="matrix.worldViewProj"/><uniform name="u_colour" type="vec4" value="1 0 0 1"/>
</pass></technique>)";

class GlModelDraw : public testkit::GlDriverTest {
 protected:
  void SetUp() override {
    testkit::GlDriverTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    technique_ = testkit::TechniqueFromXml(kFlatTechnique);
    ASSERT_TRUE(technique_);
  }
  void TearDown() override {
    kiv::scene::BoneLimit() = 37;
    testkit::GlDriverTest::TearDown();
  }

  std::unique_ptr<Model> MakeModel(const testkit::ModelFile& file, std::vector<float> colour) {
    data_.push_back(models_test::LoadModel(testkit::WriteModel(file)));
    auto model = std::make_unique<Model>(data_.back());
    for (auto& material : model->materials) {
      material.SetTechniqueObject(technique_);
      for (auto& pass : material.passes) {
        pass.renderState.flags = kiv::video::RenderState::kDepthWrite;
        pass.renderState.srcColor = pass.renderState.srcAlpha = 1;
        pass.renderState.dstColor = pass.renderState.dstAlpha = 0;
      }
      EXPECT_TRUE(testkit::SetMaterialValue(material, 0, "u_colour", colour.data(), colour.size() * sizeof(float)));
      material.MarkStale();
    }
    ++model->materialVersion;
    return model;
  }

  // One frame: every model in bucket 0 of a queue with the given culling switches, drawn with the
  // pixel camera.
  void DrawFrame(const std::vector<Model*>& models, std::uint32_t flags = RenderQueue::kFrustumCulling) {
    kiv::scene::Camera camera = testkit::PixelCamera(kWidth, kHeight);
    RenderQueue queue;
    queue.flags = flags;
    queue.SetCamera(&camera);
    ASSERT_TRUE(driver_->BeginFrame());
    SceneStatistics::Reset();
    for (Model* model : models) queue.Add(model);
    queue.Render();
    driver_->Present();
    driver_->EndFrame();
    for (std::uint32_t c = 0; c < SceneStatistics::kCount; ++c) counters_[c] = SceneStatistics::counters[c];
  }

  // RGBA of a pixel with y counted from the top, as the pixel camera has it.
  std::uint32_t At(int x, int y) { return Pixel(x, static_cast<int>(kHeight) - 1 - y); }
  std::vector<std::uint32_t> Frame() {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
      for (int x = 0; x < static_cast<int>(kWidth); ++x) pixels.push_back(At(x, y));
    }
    return pixels;
  }

  std::shared_ptr<kiv::video::RenderTechnique> technique_;
  std::vector<std::shared_ptr<kiv::scene::ModelData>> data_;
  std::uint32_t counters_[SceneStatistics::kCount] = {};
};

constexpr std::uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlack = 0xFF000000u;

TEST_F(GlModelDraw, RigidModelsAppearWhereTheirNodesPlaceThem) {
  auto red = MakeModel(models_test::QuadModel(4, 4, 20, 20), {1, 0, 0, 1});
  auto green = MakeModel(models_test::QuadModel(0, 0, 8, 8), {0, 1, 0, 1});
  const float moved[3] = {40, 16, 0};
  green->GetNode(0)->SetPosition(moved);  // the root carries the mesh node along
  auto outside = MakeModel(models_test::QuadModel(200, 4, 220, 20), {1, 1, 1, 1});
  DrawFrame({red.get(), green.get(), outside.get()});

  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_EQ(At(19, 19), kRed);
  EXPECT_EQ(At(2, 10), kBlack);
  EXPECT_EQ(At(22, 10), kBlack);
  EXPECT_EQ(At(44, 20), kGreen);
  EXPECT_EQ(At(38, 20), kBlack);
  EXPECT_EQ(At(44, 26), kBlack);
  EXPECT_EQ(counters_[6], 1u);  // the model off to the right was culled by the frustum
  EXPECT_EQ(outside->cullState, 1);
  EXPECT_EQ(red->drawCalls, 1);
  EXPECT_EQ(red->drawnTriangles, 2);
  EXPECT_EQ(outside->drawCalls, 0);
}

TEST_F(GlModelDraw, GpuAndCpuSkinningGiveTheSamePixels) {
  // Bind matrix: move the quad's corner to the origin; the bone node turns it a quarter turn about z
  // and places it at (40, 20): (x, y) -> (y - 8, 8 - x) + (40, 20).
  const float bind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -8, -8, 0, 1};
  const float bonePosition[3] = {0, 0, 0};
  const float half = std::sqrt(0.5f);
  const float turn[4] = {0, 0, half, half};
  const float place[3] = {40, 20, 0};
  std::vector<std::uint32_t> frames[2];
  for (int cpu = 0; cpu < 2; ++cpu) {
    kiv::scene::BoneLimit() = cpu ? 0 : 37;
    auto model = MakeModel(models_test::SkinnedQuadModel(8, 8, 24, 24, bonePosition, bind), {0, 1, 0, 1});
    kiv::scene::Node* bone = model->FindNode("bone");
    ASSERT_NE(bone, nullptr);
    bone->SetPositionRotation(place, turn);
    auto* node = static_cast<kiv::scene::SkinnedMeshNode*>(model->meshes[0].levels[1].get());
    ASSERT_EQ(node->IsCpuSkinned(0), cpu == 1);
    DrawFrame({model.get()});
    EXPECT_EQ(counters_[15], cpu ? 0u : 1u);  // GPU-skinned submissions
    EXPECT_EQ(counters_[12], cpu ? 1u : 0u);  // CPU skinning calls, run by the driver's draw
    EXPECT_EQ(model->drawCalls, 1);
    frames[cpu] = Frame();
    EXPECT_EQ(At(48, 12), kGreen) << (cpu ? "CPU" : "GPU");
    EXPECT_EQ(At(42, 6), kGreen);
    EXPECT_EQ(At(54, 18), kGreen);
    EXPECT_EQ(At(48, 22), kBlack);  // below the turned quad
    EXPECT_EQ(At(12, 12), kBlack);  // where the unskinned quad would be
  }
  EXPECT_EQ(frames[0], frames[1]);
}

}  // namespace
