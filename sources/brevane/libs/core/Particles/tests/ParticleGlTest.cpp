// The particle technique on OpenGL ES: the project's technique file composed with each fade
// variant compiles and links, and effect textures land in the first pass's slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ParticleMaterial.h"
#include "ParticleSystem.h"
#include "ParticleTestSupport.h"
#include "host/EglDisplay.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/MountedDir.h"
#include "testkit/ParticleWriter.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/TechniqueCache.h"
#include "video/Texture.h"
#include "video/TextureLoader.h"

namespace {

class GlParticles : public testkit::MountedDirTest {
 protected:
  void SetUp() override {
    TESTKIT_REQUIRE_GL();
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
    EXPECT_EQ(testkit::CompileAndLink(vs, fs), "");
    EXPECT_GE(def.distancesParam, 0);
    EXPECT_GE(def.cameraPositionParam, 0);
  }
}

TEST_F(GlParticles, EffectTexturesFillTheFirstPassSlots) {
  testkit::ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.technique = "particle";
  e.textures = {{"first", "#checker 8 4"}, {"second", "#checker 16 4"}};
  testkit::ParticleEmitterSpec skipped = e;
  skipped.textures = {{"first", "- None -"}, {"second", "u"}};
  bool ok = false;
  auto system = particles_test::LoadBytes(testkit::ParticleWriter().Add(e).Add(skipped).Bytes(), &ok);
  ASSERT_TRUE(ok);
  const auto& m = system->emitters[0]->def->material;
  ASSERT_EQ(m.passes.size(), 1u);
  ASSERT_EQ(m.passes[0].textureSlotCount, 1u) << "the technique has one sampler";
  ASSERT_EQ(m.textureSlots.size(), 1u);
  ASSERT_NE(m.textureSlots[0].texture, nullptr);
  EXPECT_EQ(m.textureSlots[0].texture, kiv::video::TextureLoader::Instance().GetTexture(kiv::String("#checker 8 4")));
  const auto& none = system->emitters[1]->def->material;
  ASSERT_EQ(none.textureSlots.size(), 1u);
  EXPECT_EQ(none.textureSlots[0].texture, nullptr);
}

}  // namespace
