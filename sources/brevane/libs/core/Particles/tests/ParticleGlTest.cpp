// The particle technique on OpenGL ES: the project's technique file composed with each fade
// variant compiles and links, and effect textures land in the first pass's slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Particles/ParticleMaterial.h"
#include "Particles/ParticleMgr.h"
#include "Particles/ParticleSystem.h"
#include "ParticleTestSupport.h"
#include "host/EglDisplay.h"
#include "scene/Camera.h"
#include "video/Driver/RenderTarget.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/MountedDir.h"
#include "testkit/ParticleWriter.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace {

// Fixture for tests that need a live OpenGL ES context. The driver is registered as the shared
// Driver instance before the display exists, and the shader folder is mounted last, so techniques
// named in a test resolve to the project's own files.
class GlParticles : public testkit::MountedDirTest {
 protected:
  void SetUp() override {
    TESTKIT_REQUIRE_GL();
    // Dropped here and again in TearDown, so a technique built under one test's driver and context
    // is not handed to the next.
    kiv::video::TechniqueCache::Destroy();
    driver_ = std::make_unique<kiv::video::GLES20Driver>();
    kiv::video::Driver::SetInstance(driver_.get());
    display_ = std::make_unique<host::EglDisplay>(64, 32);
    kiv::FrameBufferFormat request;
    request.colour = 4;
    request.depth = 2;
    request.stencil = 2;
    ASSERT_TRUE(display_->Init(request, request));
    kiv::StreamManager::Instance().Mount(kiv::String(BREVANE_DATA_DIR "/shaders"), "*");
  }
  // Teardown order matters: the technique and texture caches go first, while the context and the
  // driver still exist, then the display, then the driver. The shared Driver pointer is cleared
  // last.
  void TearDown() override {
    kiv::video::TechniqueCache::Destroy();
    kiv::video::TextureLoader::Destroy();
    display_.reset();
    driver_.reset();
    kiv::video::Driver::SetInstance(nullptr);
  }

  std::unique_ptr<kiv::video::GLES20Driver> driver_;
  std::unique_ptr<host::EglDisplay> display_;
};

TEST_F(GlParticles, ParticleTechniqueCompilesWithBothFadeVariants) {
  // Mode 1 must fade through alpha; modes 0 and 3 must fade through the colour channels. A failed
  // ASSERT in the loop ends the whole test, so the remaining modes are then not tried.
  for (std::uint32_t mode : {0u, 1u, 3u}) {
    ps::EmitterDef def;
    def.nearDistance = 1.0f;
    def.fadeRange = 2.0f;
    ps::SetupMaterial(def, kiv::String("particle"), mode);
    SCOPED_TRACE(mode);
    ASSERT_NE(def.material.technique, nullptr);
    ASSERT_EQ(def.material.technique->passes.size(), 1u);
    const auto* program = def.material.technique->passes[0]->shaderProgram.get();
    ASSERT_NE(program, nullptr);
    const std::string& vs = program->GetVertexSource();
    const std::string& fs = program->GetFragmentSource();
    EXPECT_NE(vs.find("_ps_computeFadeFactor_"), std::string::npos);
    EXPECT_NE(vs.find(mode == 1 ? "color.a *= _ps_computeFadeFactor_()" : "color.rgb *= _ps_computeFadeFactor_()"),
              std::string::npos);
    EXPECT_NE(fs.find("softDepth"), std::string::npos);
    // CompileAndLink answers with an error text, so an empty string means that both stages
    // compiled and linked.
    EXPECT_EQ(testkit::CompileAndLink(vs, fs), "");
    // Both camera uniforms must have been found in the technique; an index of 0 or more points at
    // the parameter.
    EXPECT_GE(def.distancesParam, 0);
    EXPECT_GE(def.cameraPositionParam, 0);
  }
}

TEST_F(GlParticles, EffectTexturesFillTheFirstPassSlots) {
  testkit::ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.technique = "particle";
  // Two textures are given for a technique with one sampler, so the first must take the slot and
  // the second must not add another.
  e.textures = {{"first", "#checker 8 4"}, {"second", "#checker 16 4"}};
  testkit::ParticleEmitterSpec skipped = e;
  // The "- None -" entry still uses up its place: the slot stays empty and the second texture does
  // not move up into it.
  skipped.textures = {{"first", "- None -"}, {"second", "u"}};
  bool ok = false;
  auto system = particles_test::LoadBytes(testkit::ParticleWriter().Add(e).Add(skipped).Bytes(), &ok);
  ASSERT_TRUE(ok);
  const auto& m = system->emitters[0]->def->material;
  ASSERT_EQ(m.passes.size(), 1u);
  ASSERT_EQ(m.passes[0].textureSlotCount, 1u) << "the technique has one sampler";
  ASSERT_EQ(m.textureSlots.size(), 1u);
  ASSERT_NE(m.textureSlots[0].texture, nullptr);
  // Compares pointers, so the slot must hold the very texture the loader hands out for the first
  // name.
  EXPECT_EQ(m.textureSlots[0].texture, kiv::video::TextureLoader::Instance().GetTexture(kiv::String("#checker 8 4")));
  const auto& none = system->emitters[1]->def->material;
  ASSERT_EQ(none.textureSlots.size(), 1u);
  EXPECT_EQ(none.textureSlots[0].texture, nullptr);
}

TEST_F(GlParticles, AdditiveParticlesAppearAtTheirProjectedPosition) {
  testkit::ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.technique = "particle";
  e.blendMode = 0;  // additive
  e.nearDistance = 0.5f;
  e.fadeRange = 0.5f;
  e.farDistance = 100.0f;
  e.textures = {{"diffuse", "#color #ffffffff 8"}};
  // The comma operators make the three assignments one statement, so all of them belong to the
  // loop body.
  for (auto& k : e.keys) k.colour = 0xFF808080u, k.width = 1.0f, k.height = 1.0f;
  File("fx_glow", testkit::ParticleWriter().Add(e).Bytes());

  ps::ParticleMgr mgr;
  auto system = mgr.Load(kiv::String("fx_glow"));
  ASSERT_NE(system, nullptr);
  // Stop takes the system out of the draw list and clears the spawner's finished flag, so it has
  // to come before SetActive and before the flag is set below.
  system->Stop();
  system->SetActive(true);
  ps::Emitter& emitter = *system->emitters[0];
  // A finished spawner adds nothing, which leaves the two particles placed by hand as the whole
  // content of the emitter.
  emitter.spawner->finished = 1;

  const float position[3] = {0, 0, 0}, rotation[4] = {0, 0, 0, 1};
  kiv::scene::Camera camera(position, rotation);
  camera.SetFieldOfView(1.0f);
  camera.SetNearPlane(0.1f);
  camera.SetFarPlane(100.0f);
  ps::CameraFrame frame;
  const float* f = camera.GetForward();
  const float* u = camera.GetUp();
  const float* r = camera.GetRight();
  frame.forward = {f[0], f[1], f[2]};
  frame.up = {u[0], u[1], u[2]};
  frame.right = {r[0], r[1], r[2]};
  // Two particles on one spot, five units ahead and one to the side.
  const ps::Vec3 at = frame.forward * 5.0f + frame.right * 1.5f;
  for (int i = 0; i < 2; ++i) {
    ps::Particle p;
    p.lifetime = emitter.def->lifetime;
    p.position = at;
    emitter.particles.push_back(p);
  }
  float screen[3];
  const float point[3] = {at.x, at.y, at.z};
  // The camera's own projection supplies the pixel to look at, so the test needs no hard-coded
  // screen position.
  ASSERT_TRUE(camera.Project(screen, point));

  display_->GetDefaultRenderTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(driver_->BeginFrame());
  const kiv::video::View view = camera.MakeView();
  driver_->AddView(&view);
  // SetCamera queues the system's particles. It runs inside the frame, after the view was added
  // and before Present, and the pixels are read back before EndFrame.
  mgr.SetCamera(frame);
  // Two particles of one emitter make a single record.
  ASSERT_EQ(mgr.RecordCount(), 1u);
  driver_->Present();
  std::vector<std::uint8_t> pixels(64 * 32 * 4);
  driver_->ReadPixels(kiv::SizeU32{0, 0}, kiv::SizeU32{64, 32}, pixels.data());
  driver_->EndFrame();

  const int x = static_cast<int>(screen[0]), y = static_cast<int>(screen[1]);
  ASSERT_TRUE(x >= 1 && x < 63 && y >= 1 && y < 31) << x << "," << y;
  // Four bytes per pixel and 64 pixels per row: red(10, 2) reads byte (2 * 64 + 10) * 4 = 552.
  const auto red = [&](int px, int py) { return pixels[(static_cast<std::size_t>(py) * 64 + px) * 4]; };
  // Vertex grey 127 added twice: additive blending gives 254 where alpha blending would not.
  EXPECT_GE(red(x, y), 250);
  // The probe column lies in the half away from the particles: column 2 when they are right of the
  // middle, else 61. The row probe below works the same way with 1 and 30.
  EXPECT_EQ(red(x > 32 ? 2 : 61, y), 0) << "nothing on the other side of the view";
  EXPECT_EQ(red(x, y > 16 ? 1 : 30), 0);
}

}  // namespace
