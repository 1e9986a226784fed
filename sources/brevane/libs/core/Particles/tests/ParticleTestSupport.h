#pragma once
// Shared pieces of the particle tests: effect bytes loaded into a system, particle technique files
// in a mounted folder, and a force that records the steps it sees.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Particles/ParticleSystem.h"
#include "testkit/MountedDir.h"
#include "testkit/ParticleWriter.h"

namespace particles_test {

// Loads effect bytes through a memory stream; the result of Load goes to *ok.
std::shared_ptr<ps::ParticleSystem> LoadBytes(const std::string& bytes, bool* ok = nullptr);

// The text of a one-pass technique file: material uniforms "_ps_camera_position_" (vec3),
// "_ps_min_camera_distances_" (vec2, unless withoutFade), "u_scale" (float) and "u_tint" (vec3),
// two samplers, and its own render state with blending off.
std::string TechniqueXml(bool withoutFade = false);

// The time of day the tests seed the shared random generator with.
constexpr std::int64_t kTestTimeOfDayMs = 43200000;

// A fresh stream registry over a temporary folder, a fresh technique cache and the shared random
// generator seeded with kTestTimeOfDayMs.
class ParticleFolderTest : public testkit::MountedDirTest {
 protected:
  ParticleFolderTest();
  ~ParticleFolderTest() override;
  // Writes "<name>.xml" with TechniqueXml.
  void Technique(const std::string& name, bool withoutFade = false);
};

// An emitter spec with 64 keys (4096 ms of life), a box spawner of 100 per second and no forces.
testkit::ParticleEmitterSpec SimpleEmitter();

// A force that records the seconds of every step it is applied in.
class StepRecorder : public ps::ForceBase {
 public:
  void Apply(std::vector<ps::Particle>&, float seconds) override { steps.push_back(seconds); }
  std::shared_ptr<ps::ForceBase> Clone(ps::Emitter*) const override { return std::make_shared<StepRecorder>(*this); }
  std::vector<float> steps;
};

}  // namespace particles_test
