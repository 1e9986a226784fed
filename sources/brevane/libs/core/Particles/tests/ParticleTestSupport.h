#pragma once
// Shared pieces of the particle tests: effect bytes loaded into a system, a test technique in the
// technique cache, and a force that records the steps it sees.
#include <memory>
#include <string>
#include <vector>

#include "ParticleSystem.h"
#include "testkit/ParticleWriter.h"
#include "video/RenderTechnique.h"

namespace particles_test {

// Loads effect bytes through a memory stream; the result of Load goes to *ok.
std::shared_ptr<ps::ParticleSystem> LoadBytes(const std::string& bytes, bool* ok = nullptr);

// Puts a one-pass technique of that name in the technique cache: uniforms "_ps_camera_position_"
// (vec3), "_ps_min_camera_distances_" (vec2, unless withoutFade), "u_scale" (float) and "u_tint"
// (vec3), and two samplers. Its own render state has blending off and factors (1, 0).
std::shared_ptr<kiv::video::RenderTechnique> AddTechnique(const char* name, bool withoutFade = false);
// Empties the technique cache.
void ClearTechniques();

// An emitter spec with one key that lives long, a box spawner and no forces.
testkit::ParticleEmitterSpec SimpleEmitter();

// A force that records the seconds of every step it is applied in.
class StepRecorder : public ps::ForceBase {
 public:
  void Apply(std::vector<ps::Particle>&, float seconds) override { steps.push_back(seconds); }
  std::shared_ptr<ps::ForceBase> Clone(ps::Emitter*) const override { return std::make_shared<StepRecorder>(*this); }
  std::vector<float> steps;
};

}  // namespace particles_test
