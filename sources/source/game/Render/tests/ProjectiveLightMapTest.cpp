// The projective light map on a headless GL driver: the target and its clearing, the published
// matrix against a light camera worked out by hand, and the light spots in the map's pixels.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Lights/RenderList.h"
#include "Render/ProjectiveLightMapManager.h"
#include "stream/StreamManager.h"
#include "testkit/GlDriverTest.h"
#include "testkit/LogCapture.h"
#include "video/Painter.h"
#include "video/technique/TechniqueCache.h"

namespace {

using kiv::String;
using kiv::video::LightData;

// Shared helpers for comparing the manager's two outputs with each other. Published and Expected
// give the actual and the hand-made matrix; ToTexture uses a matrix to find where a light should
// be, and Texel looks up the pixel there in the picture that Map reads back.
class GlProjectiveLightMap : public testkit::GlTechniquesTest {
 protected:
  static LightData Globe(float x, float y, float z, float radius, float r, float g, float b) {
    LightData light;
    light.type = LightData::kProjectiveGlobe;
    light.global = 1;
    light.position[0] = x, light.position[1] = y, light.position[2] = z;
    light.radius = radius;
    light.diffuse[0] = r, light.diffuse[1] = g, light.diffuse[2] = b;
    return light;
  }

  // The published "ProjectiveLightMapVPMatrix".
  std::vector<float> Published() {
    const std::int32_t index = driver_->GetGlobalParameterIndex(String(ProjectiveLightMapManager::kMatrixName));
    EXPECT_GE(index, 0);
    // A function that returns a value cannot use ASSERT macros, so a missing parameter yields an
    // empty vector, which ExpectMatrix then rejects by its size.
    if (index < 0) return {};
    const kiv::video::ShaderParameter& p = driver_->GetGlobalParameter(driver_->GetParameterLevel(), index);
    EXPECT_EQ(p.type, kiv::video::kParamMat4);
    const float* m = p.As<float>();
    return std::vector<float>(m, m + 16);
  }

  // The matrix of an orthographic camera at centre + (0, 0, s + 2) looking down with up (0, -1, 0),
  // half-height s, near 0.5 and far 10000 on a square viewport, biased from clip to texture space.
  static std::vector<float> Expected(const float centre[3], float s) {
    // `h` repeats the manager's lower limit on the half-height, so the expectation also holds for
    // a box of no extent.
    const float n = 0.5f, f = 10000.0f, h = std::max(s, n);
    const float cz = centre[2] + s + 2;
    // Looking down with up at -y puts screen right at -x, hence both negative scales. The
    // translation cancels the centre: -cx / h + cx / h = 0. Depth is measured as cz - z, so a
    // point 0.5 below the camera gets clip depth -1 and one 10000 below gets 1.
    const float vp[16] = {-1 / h,
                          0,
                          0,
                          0,  //
                          0,
                          -1 / h,
                          0,
                          0,  //
                          0,
                          0,
                          -2 / (f - n),
                          0,
                          centre[0] / h,
                          centre[1] / h,
                          2 * cz / (f - n) - (f + n) / (f - n),
                          1};
    std::vector<float> out(16);
    for (int i = 0; i < 4; ++i) {
      const float w = vp[4 * i + 3];
      for (int c = 0; c < 3; ++c) out[static_cast<std::size_t>(4 * i + c)] = 0.5f * vp[4 * i + c] + 0.5f * w;
      out[static_cast<std::size_t>(4 * i + 3)] = w;
    }
    return out;
  }

  static void ExpectMatrix(const std::vector<float>& actual, const std::vector<float>& expected) {
    // The size check has to stop this helper, because the loop reads 16 elements without looking
    // at the length.
    ASSERT_EQ(actual.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
  }

  // RGBA of the map, row 0 = v 0.
  std::vector<std::uint8_t> Map(ProjectiveLightMapManager& manager) {
    std::vector<std::uint8_t> pixels(ProjectiveLightMapManager::kSize * ProjectiveLightMapManager::kSize * 4);
    manager.GetRenderTarget()->ReadPixels(pixels.data(), 0);
    return pixels;
  }
  static const std::uint8_t* Texel(const std::vector<std::uint8_t>& map, float u, float v) {
    // Truncates to a texel index, so coordinates must stay below 1: 0.5 gives column 64 and 0.98
    // gives 125, while 1.0 would give 128, past the end of the row.
    const auto x = static_cast<std::size_t>(u * ProjectiveLightMapManager::kSize);
    const auto y = static_cast<std::size_t>(v * ProjectiveLightMapManager::kSize);
    return &map[(y * ProjectiveLightMapManager::kSize + x) * 4];
  }
  // Texture coordinates of a world point through the published matrix.
  static void ToTexture(const std::vector<float>& m, const float p[3], float& u, float& v) {
    // Multiplies as a row vector, the same order the manager uses; the transposed order would
    // misplace the translation.
    const float x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
    const float y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
    const float w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
    u = x / w, v = y / w;
  }

  void RenderFrame(ProjectiveLightMapManager& manager) {
    // The ASSERT leaves only this helper when the frame cannot begin; the calling test carries on
    // with its own checks.
    ASSERT_TRUE(driver_->BeginFrame());
    manager.Render();
    driver_->Present();
    driver_->EndFrame();
  }
};

TEST_F(GlProjectiveLightMap, ConstructionMakesTheTargetAndPublishesTheIdentity) {
  kiv::video::Painter painter(4096, 256, 256);
  RenderList list;
  ProjectiveLightMapManager manager(painter, &list);
  EXPECT_EQ(manager.enabled, 0);
  EXPECT_EQ(manager.dirty, 1);
  const auto& target = driver_->GetRenderTarget(String("projectiveLightMap"));
  ASSERT_TRUE(target);
  EXPECT_EQ(target, manager.GetRenderTarget());
  EXPECT_STREQ(target->GetFormat().CStr(), "T888");
  EXPECT_EQ(target->GetSize().width, 128u);
  EXPECT_EQ(target->GetSize().height, 128u);
  EXPECT_FALSE(target->IsClearColorEnabled());
  EXPECT_FALSE(target->IsClearDepthEnabled());
  ExpectMatrix(Published(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  // A second manager finds the registered target instead of making another.
  ProjectiveLightMapManager second(painter, &list);
  EXPECT_EQ(second.GetRenderTarget(), target);
}

TEST_F(GlProjectiveLightMap, WithoutLightsTheCameraSitsAboveTheDefaultBoxAndTheMapStaysBlack) {
  kiv::video::Painter painter(4096, 256, 256);
  RenderList list;
  // Far from the origin on purpose: if this point light were counted, the box would move to x = 50
  // and the matrix would no longer match the one for the default box.
  LightData point = Globe(50, 0, 0, 3, 1, 1, 1);
  point.type = LightData::kPoint;  // only ProjectiveGlobe lights count
  list.Add(&point);
  ProjectiveLightMapManager manager(painter, &list);
  // Render does not look at this flag, and RenderFrame calls Render directly, so the other tests
  // leave it unset.
  manager.enabled = 1;
  RenderFrame(manager);
  EXPECT_EQ(manager.dirty, 0);
  // The default box has a diagonal of (2, 2, 2), whose half-length is sqrt(3).
  const float root3 = std::sqrt(3.0f);
  EXPECT_NEAR(manager.GetLightCamera().position[2], root3 + 2, 1e-5f);
  const float origin[3] = {0, 0, 0};
  ExpectMatrix(Published(), Expected(origin, root3));
  const auto map = Map(manager);
  std::size_t lit = 0;
  // Only the three colour bytes are examined, since alpha may be non-zero in a black map.
  for (std::size_t i = 0; i < map.size(); i += 4) lit += (map[i] | map[i + 1] | map[i + 2]) != 0 ? 1 : 0;
  EXPECT_EQ(lit, 0u);
}

TEST_F(GlProjectiveLightMap, OneLightCentresTheCameraAndLightsTheMiddleOfTheMap) {
  kiv::video::Painter painter(4096, 256, 256);
  RenderList list;
  LightData light = Globe(3, -2, 1, 1, 1, 0, 0);
  list.Add(&light);
  ProjectiveLightMapManager manager(painter, &list);
  RenderFrame(manager);
  const float root3 = std::sqrt(3.0f);
  EXPECT_NEAR(manager.GetLightCamera().position[0], 3.0f, 1e-5f);
  EXPECT_NEAR(manager.GetLightCamera().position[1], -2.0f, 1e-5f);
  // The light's height 1, plus the half-diagonal sqrt(3), plus the fixed gap of 2: about 4.73.
  EXPECT_NEAR(manager.GetLightCamera().position[2], 1 + root3 + 2, 1e-5f);
  const std::vector<float> m = Published();
  ExpectMatrix(m, Expected(light.position, root3));
  float u = 0, v = 0;
  ToTexture(m, light.position, u, v);
  EXPECT_NEAR(u, 0.5f, 1e-5f);
  EXPECT_NEAR(v, 0.5f, 1e-5f);
  EXPECT_GT(light.useCounter, 0);  // every access is counted
  const auto map = Map(manager);
  EXPECT_GT(Texel(map, 0.5f, 0.5f)[0], 200);  // full red at the centre
  EXPECT_EQ(Texel(map, 0.5f, 0.5f)[1], 0);
  // The spot reaches 0.5 * 0.58, about 0.29, from the middle, so it covers 0.21 to 0.79 in u and
  // v. The samples at 0.02 and 0.98 are well outside.
  EXPECT_EQ(Texel(map, 0.02f, 0.5f)[0], 0);  // the light's radius is 1 / sqrt(3) of the half-width
  EXPECT_EQ(Texel(map, 0.5f, 0.98f)[0], 0);
}

TEST_F(GlProjectiveLightMap, TwoLightsLandWhereTheMatrixMapsThemAndEachRenderClearsFirst) {
  kiv::video::Painter painter(4096, 256, 256);
  RenderList list;
  // The box runs from -1 to 11 in x, which puts the camera over x = 5. Screen right is -x, so red
  // at x = 0 lands near u = 0.91 and green near 0.09.
  LightData red = Globe(0, 0, 0, 1, 1, 0, 0), green = Globe(10, 0, 0, 1, 0, 1, 0);
  list.Add(&red);
  list.Add(&green);
  ProjectiveLightMapManager manager(painter, &list);
  RenderFrame(manager);
  const std::vector<float> m = Published();
  float ur = 0, vr = 0, ug = 0, vg = 0;
  ToTexture(m, red.position, ur, vr);
  ToTexture(m, green.position, ug, vg);
  // 10 units over a half-diagonal of sqrt(36 + 1 + 1) in clip space, half that in texture space.
  EXPECT_NEAR(std::fabs(ur - ug), 5 / std::sqrt(38.0f), 1e-4f);
  auto map = Map(manager);
  EXPECT_GT(Texel(map, ur, vr)[0], 200);
  EXPECT_EQ(Texel(map, ur, vr)[1], 0);
  EXPECT_GT(Texel(map, ug, vg)[1], 200);
  EXPECT_EQ(Texel(map, ug, vg)[0], 0);
  EXPECT_EQ(Texel(map, 0.5f, 0.5f)[0], 0);  // dark between them
  EXPECT_EQ(Texel(map, 0.5f, 0.5f)[1], 0);
  // Kept as the reference for the second frame, since the exact brightness depends on the
  // technique and not just on the light's colour.
  const std::uint8_t redBefore = Texel(map, ur, vr)[0];

  // Same bounds, the green light turned black: its spot is cleared, the red one not doubled.
  green.diffuse[1] = 0.0f;
  // The list was given pointers to these lights, so the change reaches the next render without
  // adding them again. Halving red tells a cleared map from an accumulated one: leftovers would
  // make the spot brighter, not half as bright.
  red.diffuse[0] = 0.5f;
  RenderFrame(manager);
  map = Map(manager);
  EXPECT_EQ(Texel(map, ug, vg)[1], 0);
  EXPECT_NEAR(Texel(map, ur, vr)[0], redBefore / 2, 3);
}

TEST_F(GlProjectiveLightMap, ATargetWithoutColourTextureIsReported) {
  auto bare = std::make_shared<kiv::video::RenderTarget>(0);
  bare->Create(String("projectiveLightMap"), String("T888"), kiv::SizeU32{128, 128});
  // Registers a target that has the expected name but no colour texture, so the manager finds this
  // one instead of creating its own.
  ASSERT_GE(driver_->SetRenderTarget(bare, false), 0);
  // Has to exist before the manager, because the message is logged from within its constructor.
  testkit::LogCapture log;
  kiv::video::Painter painter(4096, 256, 256);
  ProjectiveLightMapManager manager(painter, nullptr);
  EXPECT_EQ(manager.GetRenderTarget(), bare);
  EXPECT_TRUE(log.Contains("Empty projectiveLight color texture"));
}

}  // namespace
