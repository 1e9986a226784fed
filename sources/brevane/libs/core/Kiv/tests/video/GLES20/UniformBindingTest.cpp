// Uniform names, sampler sources, standard matrices, change-guarded uploads, lights and fog.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "testkit/GlDriverTest.h"
#include "testkit/LogCapture.h"
#include "testkit/TechniqueBuilder.h"
#include "video/GLES20/DrawJob.h"
#include "video/GLES20/FrameExecutor.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/GLES20/Lights.h"
#include "video/GLES20/UniformBinding.h"

namespace {

using kiv::String;
using kiv::video::DrawJob;
using kiv::video::FrameStats;
using kiv::video::GLES20Driver;
using kiv::video::Light;
using kiv::video::ShaderParameter;
using kiv::video::ShaderVariant;
namespace glcalls = kiv::video::glcalls;
using Matrix = std::array<float, 16>;

// Runs on a driver without a GL context, so these tests cover name lookup and bookkeeping only.
// The test framework builds a new fixture per test, which gives every test fresh globals, targets
// and lights. The global instance is cleared in TearDown, before the driver member is destroyed,
// so no pointer to it is left behind.
class Uniforms : public ::testing::Test {
 protected:
  void SetUp() override { kiv::video::Driver::SetInstance(&driver_); }
  void TearDown() override { kiv::video::Driver::SetInstance(nullptr); }
  GLES20Driver driver_;
};

// A name resolves to an id plus a value type. A suffix changes the type and not the id:
// "matrix.world.mat3" and "matrix.world.mat43" both give 2, so the same matrix is computed and
// only its packing differs.
TEST_F(Uniforms, StandardNamesResolveIgnoringCase) {
  struct Case {
    const char* name;
    std::int32_t id;
    std::uint8_t type;
  };
  const Case cases[] = {
      {"MATRIX.WORLDVIEW", 36, kiv::video::kParamMat4},
      {"matrix.worldView", 36, kiv::video::kParamMat4},
      {"matrix.world.mat3", 2, kiv::video::kParamMat3},
      {"matrix.worldIT.3vec4", 17, kiv::video::kParamMat43},
      {"matrix.world.mat43", 2, kiv::video::kParamMat43},
      {"matrix.texture3.mat32", 10, kiv::video::kParam2Vec3},
      {"matrix.proj2d.2vec3", 116, kiv::video::kParam2Vec3},
      {"matrix.viewProjI", 46, kiv::video::kParamMat4},
      {"camera.positionOS", 54, kiv::video::kParamVec3},
      {"camera.linearDepthPlane", 61, kiv::video::kParamVec4},
      {"fog.rangeI", 100, kiv::video::kParamFloat},
      {"mesh.lod", 108, kiv::video::kParamInt},
      {"driver.viewportSize", 115, kiv::video::kParamVec2},
      {"material.color", 104, kiv::video::kParamVec4},
      {"slight.smoothBeginAngle", 92, kiv::video::kParamFloat},
      {"mesh.nodetransforms", 110, kiv::video::kParamVec4},
  };
  for (const Case& c : cases) {
    // A new record per name is needed, because a record that already has a type and count
    // influences the next bind.
    ShaderParameter record;
    ASSERT_TRUE(driver_.BindUniforms(record, String(c.name))) << c.name;
    EXPECT_EQ(record.semanticId, c.id) << c.name;
    EXPECT_EQ(record.type, c.type) << c.name;
    EXPECT_NE(record.flags & ShaderParameter::kFlagSemantic, 0) << c.name;
    // A successful bind leaves the stored value zeroed over its full byte size.
    EXPECT_EQ(std::memcmp(record.value, std::string(record.ByteSize(), '\0').data(), record.ByteSize()), 0);
  }
  ShaderParameter record;
  // An unknown name and an empty name are both refused by the return value.
  EXPECT_FALSE(driver_.BindUniforms(record, String("matrix.nothing")));
  EXPECT_FALSE(driver_.BindUniforms(record, String()));
  // Light arrays hold one element per light the driver allows.
  ASSERT_TRUE(driver_.BindUniforms(record, String("plight.position")));
  EXPECT_EQ(record.count, driver_.GetMaxLightCount());
}

TEST_F(Uniforms, CountIsReducedOrTypeReplaced) {
  // The declared type fits the semantic but the count of 4 does not, so the type stays and the
  // count drops to 1.
  ShaderParameter colour(kiv::video::kParamVec4, 4);
  ASSERT_TRUE(driver_.BindUniforms(colour, String("material.color")));
  EXPECT_EQ(colour.type, kiv::video::kParamVec4);
  EXPECT_EQ(colour.count, 1);
  // One float cannot hold a matrix, so here the type is replaced and the value grows from 4 to 64
  // bytes. Code that sized a buffer from the declared type has to ask for the size again after
  // binding.
  ShaderParameter world(kiv::video::kParamFloat, 1);
  ASSERT_TRUE(driver_.BindUniforms(world, String("matrix.world")));
  EXPECT_EQ(world.type, kiv::video::kParamMat4);
  EXPECT_EQ(world.ByteSize(), 64u);
}

// The "$" prefix selects a global parameter, which is stored under the name without the prefix.
// The first bind creates it and must know its type; later binds can take the type from the
// existing global.
TEST_F(Uniforms, GlobalUniformsNeedATypeToBeCreated) {
  testkit::LogCapture log;
  ShaderParameter untyped;
  EXPECT_FALSE(driver_.BindUniforms(untyped, String("$tint")));
  EXPECT_TRUE(log.Contains("Please specify the type of global uniform '$tint'"));
  // The refused bind must not leave a half-made global behind, so the lookup still gives a
  // negative index.
  EXPECT_LT(driver_.GetGlobalParameterIndex(String("tint")), 0);
  ShaderParameter typed(kiv::video::kParamVec4, 1);
  ASSERT_TRUE(driver_.BindUniforms(typed, String("$tint")));
  const std::int32_t index = driver_.GetGlobalParameterIndex(String("tint"));
  ASSERT_GE(index, 0);
  // Globals share the id space with the built-in semantics, placed at a fixed base plus their
  // index.
  EXPECT_EQ(typed.semanticId, kiv::video::kSemGlobal + index);
  const ShaderParameter& global = driver_.GetGlobalParameter(driver_.GetParameterLevel(), index);
  EXPECT_EQ(global.type, kiv::video::kParamVec4);
  // The last component is 0 too, so a new global starts as all zeros and not as an opaque colour.
  EXPECT_EQ(global.As<float>()[3], 0.0f);
  // Once the global exists an untyped uniform takes its type.
  ShaderParameter later;
  ASSERT_TRUE(driver_.BindUniforms(later, String("$tint")));
  EXPECT_EQ(later.type, kiv::video::kParamVec4);
}

TEST_F(Uniforms, RenderTargetUniforms) {
  ShaderParameter r;
  ASSERT_TRUE(driver_.BindUniforms(r, String("rendertarget.size.default")));
  EXPECT_EQ(r.semanticId, 159);
  ASSERT_TRUE(driver_.BindUniforms(r, String("rendertarget.size.previous")));
  EXPECT_EQ(r.semanticId, 160);
  ASSERT_TRUE(driver_.BindUniforms(r, String("rendertarget.ratio.default")));
  EXPECT_EQ(r.semanticId, 123);
  EXPECT_EQ(r.type, kiv::video::kParamVec2);
  // No target of that name has been reserved, and a size uniform does not reserve one by itself.
  EXPECT_FALSE(driver_.BindUniforms(r, String("rendertarget.size.shadow")));
  std::int32_t last = -1;
  // Reserves 33 targets, t0 to t32, so the last index is 32, one past the range that has ids.
  for (int i = 0; i <= 32; ++i) last = driver_.ReserveRenderTarget(String(("t" + std::to_string(i)).c_str()));
  ASSERT_EQ(last, 32);
  ASSERT_TRUE(driver_.BindUniforms(r, String("rendertarget.ratio.t0")));
  EXPECT_EQ(r.semanticId, 125);
  ASSERT_TRUE(driver_.BindUniforms(r, String("rendertarget.size.t31")));
  // Size ids start at 161 for index 0, so index 31 gets 192, the last one available.
  EXPECT_EQ(r.semanticId, 161 + 31);
  // Index 32 has no id of its own (it would read the next semantic or a global).
  EXPECT_FALSE(driver_.BindUniforms(r, String("rendertarget.size.t32")));
  EXPECT_FALSE(driver_.BindUniforms(r, String("rendertarget.ratio.t32")));
}

// A source id is a base for the kind of source plus an index: 0x30000 for global textures, 0x10000
// for render targets and 0x15000 for targets named with "#".
TEST_F(Uniforms, SamplerSourceCodes) {
  kiv::video::SamplerDesc s;
  ASSERT_TRUE(driver_.BindTextures(s, String("$env")));
  EXPECT_EQ(s.sourceId, 0x30000 + driver_.FindGlobalTexture(String("env")));
  EXPECT_EQ(s.driverBound, 1);
  ASSERT_TRUE(driver_.BindTextures(s, String("shadow")));
  // Nothing in this test reserved "shadow" beforehand, yet it has an index after the sampler was
  // bound, unlike the size uniform above, which fails for that name.
  const std::int32_t shadow = driver_.GetRenderTargetIndex(String("shadow"));
  ASSERT_GE(shadow, 0);
  EXPECT_EQ(s.sourceId, 0x10000 + shadow);
  ASSERT_TRUE(driver_.BindTextures(s, String("#shadow")));
  EXPECT_EQ(s.sourceId, 0x15000 + shadow);
  ASSERT_TRUE(driver_.BindTextures(s, String("previous")));
  // The two special targets use fixed codes, 764 and 763, in place of an index. The capital in
  // "Default" does not hinder the match.
  EXPECT_EQ(s.sourceId, 0x10000 + 764);
  ASSERT_TRUE(driver_.BindTextures(s, String("Default")));
  EXPECT_EQ(s.sourceId, 0x10000 + 763);
  // A fresh descriptor is used because the earlier one still holds its last source. A failed bind
  // must leave the fields at their defaults.
  kiv::video::SamplerDesc untouched;
  EXPECT_FALSE(driver_.BindTextures(untouched, String("missing.png")));
  EXPECT_EQ(untouched.sourceId, 0);
  EXPECT_EQ(untouched.driverBound, 0);
}

// The limit of four counts lights of different kinds together: one spot, one directional and two
// point lights fill it, and a third point light is refused with a message.
TEST_F(Uniforms, LightsAreCappedAndKindThreeIsRefused) {
  testkit::LogCapture log;
  // The counter is shared by the whole process, so the test compares the difference and not the
  // absolute value.
  const std::int32_t added = FrameStats::Counter(FrameStats::kLightsAdded);
  Light refused;
  refused.kind = Light::kRefused;
  EXPECT_FALSE(driver_.AddLight(refused));
  // Refusing the kind and hitting the limit are separate paths; just the second one writes the
  // message.
  EXPECT_FALSE(log.Contains("Max amount"));
  Light spot;
  spot.kind = Light::kSpot;
  spot.coneAngle = 60.0f;
  spot.smoothBeginAngle = 0.0f;
  Light directional;
  directional.kind = Light::kDirectional;
  for (const Light& l : {spot, directional, Light(), Light()}) EXPECT_TRUE(driver_.AddLight(l));
  EXPECT_FALSE(driver_.AddLight(Light()));
  EXPECT_TRUE(log.Contains("[GLES20Driver] Max amount (4) of lights has been exceeded!"));
  // Six attempts were made and four accepted, so the counter also includes the two refused ones.
  EXPECT_EQ(FrameStats::Counter(FrameStats::kLightsAdded), added + 6);
  const auto& s = driver_.DrawState();
  EXPECT_EQ(s.point.Count(), 2u);
  EXPECT_EQ(s.spot.Count(), 1u);
  // Angles are given in degrees and stored as cosines without halving: cos 60 is 0.5 and cos 0 is
  // 1.
  EXPECT_NEAR(s.spot.coneCos[0], 0.5f, 1e-6f);
  EXPECT_NEAR(s.spot.smoothCos[0], 1.0f, 1e-6f);
  EXPECT_EQ(s.directional.maxShadow.size(), 1u);
  const std::uint32_t counter = s.point.changeCounter;
  driver_.ClearLights();
  EXPECT_EQ(s.point.Count(), 0u);
  // Clearing keeps the array storage, so refilling it in the next frame need not allocate.
  EXPECT_GE(s.point.ambient.capacity(), 4u);
  // Clearing also moves the change counter, since an upload guarded by that counter would
  // otherwise keep the old lights in the program.
  EXPECT_EQ(s.point.changeCounter, counter + 1);
}

TEST_F(Uniforms, FogRanges) {
  // Taken by reference, so the later SetFog calls show through it without another lookup.
  const auto& fog = driver_.DrawState().fog;
  EXPECT_EQ(fog.range, 0.0f);
  EXPECT_EQ(fog.inverseRange, 0.0f);
  driver_.SetFog(0x00FF8000u, 10.0f, 10.0f);
  EXPECT_EQ(fog.range, 0.0f);
  // Equal distances would divide by zero, so the inverse is set to 1 while the range stays 0.
  EXPECT_EQ(fog.inverseRange, 1.0f);
  driver_.SetFog(0x00FF8000u, 20.0f, 10.0f);
  EXPECT_EQ(fog.range, -10.0f);
  // With the end before the start the range keeps its sign, -10, but the inverse is again 1 and
  // not -0.1.
  EXPECT_EQ(fog.inverseRange, 1.0f);
  driver_.SetFog(0x00FF8000u, 10.0f, 30.0f);
  // A normal span: 30 - 10 = 20, and 1 / 20 = 0.05.
  EXPECT_FLOAT_EQ(fog.inverseRange, 0.05f);
  std::uint32_t colour = 0;
  float start = 0, end = 0;
  driver_.GetFog(colour, start, end);
  EXPECT_EQ(colour, 0x00FF8000u);
  EXPECT_EQ(end, 30.0f);
}

TEST(UniformMatrices, RotateForOrientation) {
  const Matrix v{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
  // The rotation works in place, so the lambda rotates a copy and leaves the source matrix for the
  // next orientation.
  auto rotated = [&v](int o) {
    Matrix m = v;
    GLES20Driver::RotateForOrientation(o, m.data(), false);
    return m;
  };
  // Orientation 0 is the identity. The others map the first two values of every column: (x, y)
  // becomes (-y, x), (-x, -y) or (y, -x), so (1, 2) gives (-2, 1), (-1, -2) or (2, -1).
  EXPECT_EQ(rotated(0), v);
  // Rows 0 and 1 (elements 0,4,8,12 and 1,5,9,13).
  EXPECT_EQ(rotated(1), (Matrix{-2, 1, 3, 0, -5, 4, 6, 0, -8, 7, 9, 0, -11, 10, 12, 1}));
  EXPECT_EQ(rotated(2), (Matrix{-1, -2, 3, 0, -4, -5, 6, 0, -7, -8, 9, 0, -10, -11, 12, 1}));
  EXPECT_EQ(rotated(3), (Matrix{2, -1, 3, 0, 5, -4, 6, 0, 8, -7, 9, 0, 11, -10, 12, 1}));
  // A projection with x scale a = 2 and y scale b = 1 turned sideways: x scale b, y scale b*b/a.
  Matrix p{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, -0.2f, 0};
  GLES20Driver::RotateForOrientation(1, p.data(), true);
  // With the projection flag set the values stay on the diagonal; the scales are exchanged instead
  // of the rows being turned.
  EXPECT_NEAR(p[0], 1.0f, 1e-5f);
  EXPECT_NEAR(p[5], 0.5f, 1e-5f);
}

// --- on a GL context ----------------------------------------------------------------------------

Matrix Multiply(const Matrix& a, const Matrix& b) {
  // Matrices are stored column by column, with element (row, c) at c * 4 + row. The right-hand
  // factor applies first, so Multiply(projection, view) takes a point through the view and then
  // the projection.
  Matrix r{};
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a[static_cast<std::size_t>(k * 4 + row)] * b[static_cast<std::size_t>(c * 4 + k)];
      r[static_cast<std::size_t>(c * 4 + row)] = sum;
    }
  }
  return r;
}

void ExpectNear(const Matrix& a, const Matrix& b, const char* what) {
  // The tolerance is absolute, which suits the small numbers in these matrices but would be too
  // strict for large ones.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-4f) << what << " element " << i;
}

class GlUniforms : public testkit::GlDriverTest {
 protected:
  // A frame with one view whose view and projection matrices are known.
  void BeginWithView() {
    // Must run before the matrices are read and needs a matching EndFrame in the test. A failed
    // assertion here leaves this helper only, not the calling test.
    ASSERT_TRUE(driver_->BeginFrame());
    driver_->AddView(nullptr);
    // The driver hands out its view as const. The cast lets the test replace the matrices of the
    // view just added, so expected values can be worked out from fixed numbers.
    auto& view = const_cast<kiv::video::ViewRecord&>(driver_->GetView(0));
    std::copy(view_.begin(), view_.end(), view.view);
    std::copy(projection_.begin(), projection_.end(), view.projection);
    // The display projection gets the same values, so both paths agree as long as the orientation
    // is 0.
    std::copy(projection_.begin(), projection_.end(), view.displayProjection);
    view.farPlane = 100.0f;
  }
  DrawJob Job(const Matrix& world, std::uint8_t flags = 0) {
    DrawJob job;
    job.item.world = world;
    job.item.flags = flags;
    // The job borrows the default target through a raw pointer and does not keep it alive.
    job.renderTarget = DefaultTarget().get();
    return job;
  }

  // A rotation that permutes the axes, plus a translation. It is not symmetric, so a transposed
  // matrix or a swapped multiplication order changes the result.
  const Matrix view_{0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, -2, 1, 1};
  const Matrix projection_{1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.02f, -1, 0, 0, -2.02f, 0};
  // Uniform scale 2 with translation (4, 6, 8), picked up by several tests because its inverse is
  // easy to write down.
  const Matrix world_{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 6, 8, 1};
};

TEST_F(GlUniforms, MatrixSemanticsMatchHandComputedMatrices) {
  BeginWithView();
  const DrawJob job = Job(world_);
  // The lambda reads the matrix for an id as this job sees it, so the same job serves all the
  // comparisons below.
  auto m = [&](int id) { return driver_->GetStandardMatrix(id, job).m; };
  ExpectNear(m(2), world_, "world");
  ExpectNear(m(3), view_, "view");
  // The inverse halves the scale and maps the translation to -t / 2: (4, 6, 8) becomes (-2, -3,
  // -4).
  const Matrix worldInverse{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -2, -3, -4, 1};
  ExpectNear(m(15), worldInverse, "worldI");
  Matrix transposed{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r)
      transposed[static_cast<std::size_t>(r * 4 + c)] = worldInverse[static_cast<std::size_t>(c * 4 + r)];
  }
  ExpectNear(m(17), transposed, "worldIT");
  ExpectNear(m(36), Multiply(view_, world_), "worldView");
  ExpectNear(m(44), Multiply(projection_, view_), "viewProj");
  ExpectNear(m(28), Multiply(Multiply(projection_, view_), world_), "worldViewProj");
  // The inverse view is checked by multiplying it with the view and expecting the identity, so no
  // second inversion routine is needed in the test.
  ExpectNear(Multiply(m(18), view_), Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "viewI");
  // Ids 1 and 48 name no matrix here, and the answer is sixteen zeros rather than the result of an
  // earlier request.
  EXPECT_EQ(driver_->GetStandardMatrix(1, job).m, Matrix{});
  EXPECT_EQ(driver_->GetStandardMatrix(48, job).m, Matrix{});
  // An identity-flagged item: worldViewProj is viewProj.
  driver_->FlushJobs();  // forgets the world key
  // The world matrix is still filled in, but the flag makes the driver ignore it. That is why the
  // two results agree although world_ is far from the identity.
  const DrawJob identity = Job(world_, kiv::video::RenderItem::kFlagRefreshWorld);
  ExpectNear(driver_->GetStandardMatrix(28, identity).m, driver_->GetStandardMatrix(44, identity).m, "identity");
  driver_->EndFrame();
}

TEST_F(GlUniforms, OrientationVariantsRotateTheView) {
  // The orientation is set before the frame begins and put back at the end of the test, since it
  // lives in the display and not in the frame.
  context_->Display().SetOrientation(2);
  BeginWithView();
  const DrawJob job = Job(world_);
  // A half turn negates the x and y rows, which are the first two elements of every column. The
  // depth row is left alone.
  Matrix negated = view_;
  for (int c = 0; c < 4; ++c) {
    negated[static_cast<std::size_t>(c * 4)] *= -1;
    negated[static_cast<std::size_t>(c * 4 + 1)] *= -1;
  }
  ExpectNear(driver_->GetStandardMatrix(4, job).m, negated, "oriented view");
  ExpectNear(driver_->GetStandardMatrix(37, job).m, Multiply(negated, world_), "oriented worldView");
  // Ids 4 and 37 are the rotated forms of 3 and 36. Id 3 must stay unrotated even while the
  // display is turned.
  ExpectNear(driver_->GetStandardMatrix(3, job).m, view_, "plain view");
  driver_->EndFrame();
  context_->Display().SetOrientation(0);
}

TEST_F(GlUniforms, PixelProjectionFollowsTheOrientation) {
  const auto& state = driver_->DrawState();
  // Keeps two matrices for one pixel size: the target form ignores the display's orientation, the
  // display form follows it. They are equal at orientation 0.
  driver_->UpdateProjection2D(kiv::SizeU32{64, 32});
  const Matrix a{2.0f / 64, 0, 0, 0, 0, -2.0f / 32, 0, 0, 0, 0, -0.001f, 0, -1, 1, 0, 1};
  EXPECT_EQ(state.projection2dTarget, a);
  EXPECT_EQ(state.projection2dDisplay, a);
  // Pixel (0, 0) is the top-left corner of clip space, pixel (64, 32) the bottom-right.
  EXPECT_FLOAT_EQ(a[0] * 0 + a[12], -1.0f);
  EXPECT_FLOAT_EQ(a[5] * 32 + a[13], -1.0f);
  context_->Display().SetOrientation(1);
  driver_->UpdateProjection2D(kiv::SizeU32{64, 32});
  // The size is the same as in the first call, so the remembered orientation is what tells the
  // driver to rebuild the display matrix.
  EXPECT_EQ(state.cachedOrientation, 1);
  Matrix b = a;
  // Pixel (0, 0) now lands at (-1, -1) and pixel (64, 32) at (1, 1): the unrotated corner (-1, 1)
  // went through (x, y) to (-y, x).
  b[0] = 0, b[1] = 2.0f / 64, b[4] = 2.0f / 32, b[5] = 0, b[12] = -1, b[13] = -1;
  EXPECT_EQ(state.projection2dDisplay, b);
  EXPECT_EQ(state.projection2dTarget, a);
  context_->Display().SetOrientation(3);
  driver_->UpdateProjection2D(kiv::SizeU32{64, 32});
  b = a;
  // The opposite quarter turn, (x, y) to (y, -x), so pixel (0, 0) lands at (1, 1).
  b[0] = 0, b[1] = -2.0f / 64, b[4] = -2.0f / 32, b[5] = 0, b[12] = 1, b[13] = 1;
  EXPECT_EQ(state.projection2dDisplay, b);
  context_->Display().SetOrientation(0);
  // A zero size divides by nothing.
  driver_->UpdateProjection2D(kiv::SizeU32{0, 0});
  // Dividing 2 by a zero width would give infinity and spoil later positions, so a finite scale is
  // required.
  EXPECT_TRUE(std::isfinite(state.projection2dTarget[0]));
}

// A program whose uniforms tests read back.
const char* kProbe = R"(<technique name="probe"><pass>
  <shader><vshader>attribute vec4 a_pos; uniform mat4 u_wvp; uniform mat4 u_view; uniform vec4 u_rows[3];
    uniform highp float u_range; uniform highp float u_rangeI;
    varying highp vec4 v; void main() { v = u_rows[0] + u_rows[1] + u_rows[2] + vec4(u_range + u_rangeI);
    gl_Position = u_wvp * u_view * a_pos; }</vshader>
  <fshader>varying highp vec4 v; void main() { gl_FragColor = v; }</fshader></shader>
  <input name="a_pos" stream="positions"/>
  <uniform name="u_wvp" bind="matrix.worldViewProj"/><uniform name="u_view" bind="matrix.view"/>
  <uniform name="u_rows" type="3vec4"/>
  <uniform name="u_range" bind="fog.range"/><uniform name="u_rangeI" bind="fog.rangeI"/>
</pass></technique>)";

std::vector<float> Read(std::uint32_t program, const char* name, int n) {
  // Prefilled with -99 because GL writes nothing when the name is not found. An unknown uniform
  // then fails a comparison with 0 instead of passing it. The count must match the uniform's
  // number of components, as GL writes the whole value.
  std::vector<float> out(static_cast<std::size_t>(n), -99.0f);
  kiv::video::gl.GetUniformfv(program, kiv::video::gl.GetUniformLocation(program, name), out.data());
  return out;
}

TEST_F(GlUniforms, UnchangedUniformsAreNotSentAgain) {
  auto technique = testkit::TechniqueFromXml(kProbe);
  ASSERT_TRUE(technique->passes[0]->shaderProgram->IsReady());
  auto material = testkit::MakeMaterial(technique);
  BeginWithView();
  DrawJob job = Job(world_);
  job.material = *material;
  job.variant = technique->passes[0]->shaderProgram->GetDefaultVariant();
  // The program must be current before uploads, since glUniform calls act on the current program.
  // SetProgram asks for it and ApplyState makes the change in GL.
  lane_->SetProgram(job.variant->program);
  lane_->ApplyState();
  glcalls::SetCounting(true);
  glcalls::Reset();
  driver_->Executor().UploadStandardUniforms(*lane_, job, *DefaultTarget());
  // One call for u_wvp and one for u_view, the two mat4 uniforms bound to standard matrices.
  EXPECT_EQ(glcalls::Count("glUniformMatrix4fv"), 2u);
  glcalls::Reset();
  driver_->Executor().UploadStandardUniforms(*lane_, job, *DefaultTarget());
  // The second upload finds the same matrices and fog values and sends none of them.
  EXPECT_EQ(glcalls::Count("glUniformMatrix4fv"), 0u);
  EXPECT_EQ(glcalls::Count("glUniform1fv"), 0u);
  glcalls::SetCounting(false);
  const auto wvp = Read(job.variant->program, "u_wvp", 16);
  const Matrix expected = Multiply(Multiply(projection_, view_), world_);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(wvp[i], expected[i], 1e-4f);

  // A three-row material uniform of count 1 sends three vec4 values; the same bytes are not sent
  // again.
  const std::int32_t entry = technique->passes[0]->materialTable.uniforms[0].auxValue;
  // u_rows has a type but no binding, so it sits in the pass's material table, whose entry points
  // to a slot in the variant's uniform table. It is taken by reference because the slot remembers
  // the bytes last sent.
  ShaderParameter& rows = job.variant->uniformTable[static_cast<std::size_t>(entry)];
  const float values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The return value is the number of bytes sent: 12 floats make 48, and 0 means the value was
  // unchanged.
  EXPECT_EQ(GLES20Driver::UploadUniform(*lane_, rows, values), 48u);
  EXPECT_EQ(GLES20Driver::UploadUniform(*lane_, rows, values), 0u);
  EXPECT_EQ(Read(job.variant->program, "u_rows[2]", 4), (std::vector<float>{9, 10, 11, 12}));

  // Fog off: range and inverse range go out as 0 whatever the distances.
  driver_->SetFog(0xFFFFFFFFu, 10.0f, 30.0f);
  // Switching fog off keeps the stored distances. When it is enabled again below, 30 - 10 = 20 and
  // 0.05 return without another SetFog.
  driver_->SetFogEnabled(false);
  driver_->Executor().UploadStandardUniforms(*lane_, job, *DefaultTarget());
  EXPECT_EQ(Read(job.variant->program, "u_range", 1)[0], 0.0f);
  EXPECT_EQ(Read(job.variant->program, "u_rangeI", 1)[0], 0.0f);
  driver_->SetFogEnabled(true);
  driver_->Executor().UploadStandardUniforms(*lane_, job, *DefaultTarget());
  EXPECT_EQ(Read(job.variant->program, "u_range", 1)[0], 20.0f);
  EXPECT_FLOAT_EQ(Read(job.variant->program, "u_rangeI", 1)[0], 0.05f);
  driver_->EndFrame();
}

TEST_F(GlUniforms, WorldLightArraysGoOutOncePerChange) {
  auto technique = testkit::TechniqueFromXml(R"(<technique name="lit"><pass>
    <shader><vshader>attribute vec4 a_pos; uniform vec3 u_dir[4]; uniform vec3 u_local[4]; uniform int u_count;
      varying vec3 v; void main() { v = u_dir[0] + u_dir[1] + u_local[0] + vec3(float(u_count));
      gl_Position = a_pos; }</vshader>
    <fshader>varying mediump vec3 v; void main() { gl_FragColor = vec4(v, 1.0); }</fshader></shader>
    <input name="a_pos" stream="positions"/>
    <uniform name="u_dir" bind="dlight.direction"/><uniform name="u_local" bind="dlight.directionOS"/>
    <uniform name="u_count" bind="dlight.count"/></pass></technique>)");
  ShaderVariant* v = technique->passes[0]->shaderProgram->GetDefaultVariant();
  ASSERT_TRUE(v->linked);
  Light light;
  light.kind = Light::kDirectional;
  // Taken through the inverse of world_ as a point this becomes ((0 - 4) / 2, (0 - 6) / 2, (-1 -
  // 8) / 2) = (-2, -3, -4.5), the value expected in u_local below.
  light.direction = {0, 0, -1};
  ASSERT_TRUE(driver_->AddLight(light));
  auto material = testkit::MakeMaterial(technique);
  BeginWithView();
  DrawJob job = Job(world_);
  job.material = *material;
  job.variant = v;
  lane_->SetProgram(v->program);
  lane_->ApplyState();
  driver_->RefreshJobParameters(job, 0);
  glcalls::SetCounting(true);
  glcalls::Reset();
  driver_->Executor().UploadStandardUniforms(*lane_, job, *DefaultTarget());
  // One call for the world-space array and one for the object-space array; each sends its elements
  // together.
  EXPECT_EQ(glcalls::Count("glUniform3fv"), 2u);
  glcalls::Reset();
  driver_->Executor().UploadStandardUniforms(*lane_, job, *DefaultTarget());
  EXPECT_EQ(glcalls::Count("glUniform3fv"), 1u);  // only the object-space array, every job
  glcalls::SetCounting(false);
  EXPECT_EQ(Read(v->program, "u_dir[0]", 3), (std::vector<float>{0, 0, -1}));
  // In object space through the inverse world matrix (scale 2, translation 4, 6, 8), as a point.
  EXPECT_EQ(Read(v->program, "u_local[0]", 3), (std::vector<float>{-2, -3, -4.5f}));
  // Starts at -1 so that a failed query cannot be mistaken for a light count.
  std::int32_t count = -1;
  kiv::video::gl.GetUniformiv(v->program, kiv::video::gl.GetUniformLocation(v->program, "u_count"), &count);
  EXPECT_EQ(count, 1);
  light.direction = {1, 0, 0};
  // Adding a light changes the light state, so the world-space array goes out again and its second
  // element holds the new direction.
  ASSERT_TRUE(driver_->AddLight(light));
  driver_->Executor().UploadStandardUniforms(*lane_, job, *DefaultTarget());
  EXPECT_EQ(Read(v->program, "u_dir[1]", 3), (std::vector<float>{1, 0, 0}));
  driver_->EndFrame();
}

TEST_F(GlUniforms, TooManyBonesAreClampedToTheVariantCapacity) {
  auto technique = testkit::TechniqueFromXml(R"(<technique name="skin"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = a_pos; }</vshader>
    <fshader>void main() { gl_FragColor = vec4(1.0); }</fshader></shader>
    <input name="a_pos" stream="positions"/></pass></technique>)");
  ShaderVariant* v = technique->passes[0]->shaderProgram->GetVariant(1, nullptr, 0, nullptr);
  ASSERT_TRUE(v->linked);
  // Row 96 belongs to bone 32, so the shader array needs room for at least 33 bones for that row
  // to be read at the end of the test.
  ASSERT_GT(v->boneCapacity, 33);
  // Lowers the limit below what the shader really holds. The row just past the clamp then exists
  // and can be checked for not being written.
  v->boneCapacity = 32;
  auto material = testkit::MakeMaterial(technique);
  BeginWithView();
  DrawJob job = Job(world_);
  job.material = *material;
  job.variant = v;
  for (int b = 0; b < 40; ++b) {
    // Each bone moves x by its own index, so a row read back tells which bone it came from.
    Matrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(b), 0, 0, 1};
    job.item.boneMatrices.push_back(m);
  }
  lane_->SetProgram(v->program);
  lane_->ApplyState();
  testkit::LogCapture log;
  // 40 bones meet a capacity of 32, so the upload stops after 32 x 3 = 96 rows and logs the clamp
  // instead of failing the job.
  driver_->Executor().UploadStandardUniforms(*lane_, job, *DefaultTarget());
  EXPECT_TRUE(log.Contains("Job '/' uses too many skin bones (40) for shader 'skin'. Clamping to 32."));
  // 96 rows went out: row 93 (bone 31's first row) holds its translation; row 96 stays zero.
  EXPECT_EQ(Read(v->program, "_u_node_transforms_[93]", 4), (std::vector<float>{1, 0, 0, 31}));
  // GL sets uniforms to 0 when a program is linked, so zeros here mean bone 32 was not sent;
  // otherwise the row would read {1, 0, 0, 32}.
  EXPECT_EQ(Read(v->program, "_u_node_transforms_[96]", 4), (std::vector<float>{0, 0, 0, 0}));
  driver_->EndFrame();
}

}  // namespace
