/*
 * Builds the inputs that the particle tests share: effects parsed from bytes in memory, technique
 * files and a plain emitter to start from. Tests usually take the simple emitter, change a few
 * fields, turn it into bytes and load these without touching the disk. The folder fixture serves
 * tests that load by name, and resets the technique cache around each of them.
 */
#include "ParticleTestSupport.h"

#include "Particles/Random.h"

#include "stream/MemoryStream.h"
#include "video/technique/TechniqueCache.h"

namespace particles_test {

// The system is returned even when loading failed, so a caller that depends on the content has to
// check ok, which may be null.
std::shared_ptr<ps::ParticleSystem> LoadBytes(const std::string& bytes, bool* ok) {
  auto system = std::make_shared<ps::ParticleSystem>();
  system->name = kiv::String("test_effect");
  system->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  const bool loaded = system->Load();
  if (ok) *ok = loaded;
  return system;
}

std::string TechniqueXml(bool withoutFade) {
  std::string xml =
      "<technique version=\"100\">\n"
      "  <pass name=\"particles\">\n"
      "    <uniforms>\n"
      "      <var name=\"_ps_camera_position_\" type=\"vec3\"/>\n";
  if (!withoutFade) xml += "      <var name=\"_ps_min_camera_distances_\" type=\"vec2\"/>\n";
  xml +=
      "      <var name=\"u_scale\" type=\"float\" val=\"1\"/>\n"
      "      <var name=\"u_tint\" type=\"vec3\" val=\"1 1 1\"/>\n"
      "    </uniforms>\n"
      "    <samplers>\n"
      "      <var name=\"s_texture\"/>\n"
      "      <var name=\"s_second\"/>\n"
      "    </samplers>\n"
      "    <renderstate>\n"
      "      <blending val=\"false\" src=\"one\" dst=\"zero\"/>\n"
      "    </renderstate>\n"
      "  </pass>\n"
      "</technique>\n";
  return xml;
}

ParticleFolderTest::ParticleFolderTest() {
  kiv::video::TechniqueCache::Destroy();
  // Every test starts from one state of the shared generator, whatever ran before it.
  kiv::GameRandom::SeedInstance(kTestTimeOfDayMs);
}
ParticleFolderTest::~ParticleFolderTest() { kiv::video::TechniqueCache::Destroy(); }
void ParticleFolderTest::Technique(const std::string& name, bool withoutFade) {
  File(name + ".xml", TechniqueXml(withoutFade));
}

testkit::ParticleEmitterSpec SimpleEmitter() {
  testkit::ParticleEmitterSpec e;
  e.keys.assign(64, testkit::ParticleKey{});
  e.shape.letter = 'b';
  e.shape.count = 100;
  e.shape.cycle = 1000;
  // The window covers the whole cycle, so emission is even and has no pauses.
  e.shape.windowC = 0;
  e.shape.windowD = 1000;
  return e;
}

}  // namespace particles_test
