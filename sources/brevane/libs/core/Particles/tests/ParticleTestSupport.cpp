#include "ParticleTestSupport.h"

#include "stream/MemoryStream.h"
#include "video/TechniqueCache.h"

namespace particles_test {

std::shared_ptr<ps::ParticleSystem> LoadBytes(const std::string& bytes, bool* ok) {
  auto system = std::make_shared<ps::ParticleSystem>();
  system->name = kiv::String("test_effect");
  system->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  const bool loaded = system->Load();
  if (ok) *ok = loaded;
  return system;
}

std::shared_ptr<kiv::video::RenderTechnique> AddTechnique(const char* name, bool withoutFade) {
  using kiv::video::ShaderParameter;
  auto technique = std::make_shared<kiv::video::RenderTechnique>();
  technique->name = kiv::String(name);
  technique->loaded = 1;
  auto pass = std::make_unique<kiv::video::RenderPass>(technique.get());
  pass->renderState.flags = 0x8E;  // blending off
  pass->renderState.srcColor = pass->renderState.srcAlpha = 1;
  pass->renderState.dstColor = pass->renderState.dstAlpha = 0;
  auto& table = pass->materialTable;
  table.AddUniform(kiv::String("_ps_camera_position_"), ShaderParameter(kiv::video::kParamVec3, 1));
  if (!withoutFade) table.AddUniform(kiv::String("_ps_min_camera_distances_"), ShaderParameter(kiv::video::kParamVec2, 1));
  table.AddUniform(kiv::String("u_scale"), ShaderParameter(kiv::video::kParamFloat, 1));
  table.AddUniform(kiv::String("u_tint"), ShaderParameter(kiv::video::kParamVec3, 1));
  table.AddSampler(kiv::String("s_texture"), kiv::video::SamplerDesc{});
  table.AddSampler(kiv::String("s_second"), kiv::video::SamplerDesc{});
  technique->passes.push_back(std::move(pass));
  kiv::video::TechniqueCache::Instance().Insert(kiv::String(name), technique);
  return technique;
}

void ClearTechniques() { kiv::video::TechniqueCache::Instance().Clear(); }

testkit::ParticleEmitterSpec SimpleEmitter() {
  testkit::ParticleEmitterSpec e;
  e.keys.assign(64, testkit::ParticleKey{});  // 4096 ms of life
  e.shape.letter = 'b';
  e.shape.count = 10;
  e.shape.cycle = 1000;
  e.shape.windowC = 0;
  e.shape.windowD = 1000;
  return e;
}

}  // namespace particles_test
