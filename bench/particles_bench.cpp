// One frame of the particle system: 100 effects of about 200 particles each are stepped (16 ms)
// and drawn for one view. The "per_particle" counter is the time per particle per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Particles/ParticleMgr.h"
#include "stream/StreamManager.h"
#include "testkit/ParticleWriter.h"
#include "testkit/TempDir.h"
#include "video/technique/TechniqueCache.h"

namespace {

const char* const kTechnique =
    "<technique version=\"100\"><pass name=\"p\"><uniforms>"
    "<var name=\"_ps_camera_position_\" type=\"vec3\"/><var name=\"_ps_min_camera_distances_\" type=\"vec2\"/>"
    "</uniforms><samplers><var name=\"diffuse\"/></samplers></pass></technique>";

struct Scene {
  Scene() {
    // The benchmark library may call the function several times, each time building a Scene with a
    // new folder. Dropping both singletons first keeps earlier mounts and cached techniques from
    // carrying over.
    kiv::StreamManager::Destroy();
    kiv::video::TechniqueCache::Destroy();
    dir.Write("bench_tech.xml", kTechnique);
    testkit::ParticleEmitterSpec e;
    e.technique = "bench_tech";
    e.keys.assign(32, testkit::ParticleKey{});  // 2048 ms of life
    for (auto& k : e.keys) k.spin = 1.0f;
    e.shape.letter = 's';
    // With 2.048 s of life this gives 100 x 2.048, or about 205 particles an effect and some 20
    // 000 in the scene.
    e.shape.count = 100;            // per second: about 200 alive
    e.referenceDistance = 1000.0f;  // no thinning at these distances
    e.shape.size = {1, 4, 0};
    e.forces = {testkit::ParticleForce::Gravity(2.0f), testkit::ParticleForce::Wind(0.5f)};
    // Copied once the shared settings are complete, so the two emitters differ in orientation and
    // blend mode alone.
    testkit::ParticleEmitterSpec stretched = e;
    stretched.orientation = 1;
    stretched.blendMode = 1;
    dir.Write("bench_fx", testkit::ParticleWriter().Add(e).Bytes());
    dir.Write("bench_fx2", testkit::ParticleWriter().Add(stretched).Bytes());
    kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
    mgr.axisCacheMask = 7;
    mgr.globalNear = 0.3f;
    for (int i = 0; i < 100; ++i) {
      // Odd numbers take the second effect, which gives fifty of each.
      auto s = mgr.Load(kiv::String(i % 2 ? "bench_fx2" : "bench_fx"));
      s->Stop();
      // A grid of ten by ten, 3 units apart: i = 37 stands at x = 21, y = 29. The camera below
      // looks along +y from y = -10, so the whole grid lies ahead of it.
      s->SetTransform({static_cast<float>(i % 10) * 3.0f, 20.0f + static_cast<float>(i / 10) * 3.0f, 0.0f}, ps::Quat{});
      s->SetActive(true);
      s->SetStepped(true);
      systems.push_back(s);
    }
    frame.position = {15, -10, 5};
    frame.forward = {0, 1, 0};
    frame.up = {0, 0, 1};
    frame.right = {1, 0, 0};
    // 3200 ms of warm-up exceeds the 2048 ms life, so births and deaths balance before timing
    // starts.
    for (int i = 0; i < 200; ++i) mgr.Step(16);
  }
  ~Scene() {
    // The systems are released while the stream manager still exists; the members themselves go
    // only after this body.
    systems.clear();
    kiv::StreamManager::Destroy();
  }
  testkit::TempDir dir;
  ps::ParticleMgr mgr;
  std::vector<std::shared_ptr<ps::ParticleSystem>> systems;
  ps::CameraFrame frame;
};

void BM_ParticleFrame(benchmark::State& state) {
  Scene scene;
  std::size_t particles = 0;
  for (auto _ : state) {
    scene.mgr.Step(16);
    scene.mgr.SetCamera(scene.frame);
    particles += scene.mgr.Counters().queuedParticles;
    benchmark::DoNotOptimize(scene.mgr.Counters().vertexCount);
  }
  state.counters["particles_per_frame"] = static_cast<double>(particles) / static_cast<double>(state.iterations());
  // Rate and invert together give seconds per particle: 20 000 particles in a 2 ms frame show as
  // 100 ns.
  state.counters["per_particle"] =
      benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
