// The particle effect reader on arbitrary bytes: reads stay inside the stream, a failed load keeps
// no emitter, a successful one holds consistent definitions with the stored clamps, and reading
// the same bytes again gives the same result.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Particles/ParticleSystem.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

namespace {

std::shared_ptr<ps::ParticleSystem> Read(const std::uint8_t* data, std::size_t size, bool& ok) {
  auto system = std::make_shared<ps::ParticleSystem>();
  system->SetStream(
      std::make_unique<kiv::MemoryViewStream>(static_cast<const void*>(data), static_cast<std::uint32_t>(size)));
  ok = system->Load();
  return system;
}

bool Ordered(float low, float high) { return std::isnan(low) || std::isnan(high) || low <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool ok = false;
  auto system = Read(data, size, ok);
  fuzz::Check(ok || system->emitters.empty());
  fuzz::Check(system->enabled == 0);
  for (const auto& e : system->emitters) {
    const ps::EmitterDef& d = *e->def;
    fuzz::Check(d.keys.size() == d.rects.size());
    fuzz::Check(static_cast<std::uint64_t>(d.lifetime) == std::min<std::uint64_t>(d.keys.size() * 64ull, 0x7FFFFFFF));
    fuzz::Check(d.keys.size() * 42ull <= size);
    fuzz::Check(Ordered(d.angleMin, d.angleMax));
    fuzz::Check(Ordered(d.nearDistance + 1.0f, d.farDistance));
    fuzz::Check(e->referenceDistance >= 1.0f || std::isnan(e->referenceDistance));
    fuzz::Check(e->modifiers.size() >= e->uniformModifiers.size());
    if (e->spawner) {
      fuzz::Check(e->spawner->windowStart <= e->spawner->windowEnd);
      fuzz::Check(e->spawner->windowEnd <= e->spawner->cycleLength);
      fuzz::Check(e->spawner->count >= 1.0f);
    }
  }
  bool again = false;
  auto second = Read(data, size, again);
  fuzz::Check(again == ok);
  fuzz::Check(second->emitters.size() == system->emitters.size());
  return 0;
}
