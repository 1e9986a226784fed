/*
 * Plays one effect: Advance runs the prewarm once, then one capped time step, in which
 * SimulateEmitter spawns, pushes, moves, turns, ages and removes particles. The transform setters
 * only store values and bump transformVersion; the matrix and the shapes bound to that counter
 * catch up when next used. Stop rewinds a system so that it can be played again. Listing goes
 * through the manager, which owns the list entries and sets the matching flags.
 */
#include "Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Particles/ParticleMgr.h"
#include "Particles/Random.h"

namespace ps {

// --- Emitter ----------------------------------------------------------------------------------

Emitter::Emitter(ParticleSystem* owner, std::shared_ptr<EmitterDef> definition)
    : system(owner), def(std::move(definition)) {
  particles.reserve(8);
}

// A uniform force lands in both lists. SimulateEmitter sums the uniform list once per step and
// skips those forces in the full list, while Clone walks the full list alone and lets this method
// rebuild the other.
void Emitter::AddModifier(std::shared_ptr<ForceBase> force) {
  if (!force) return;
  force->Bind(this, system ? &system->transformVersion : nullptr);
  if (force->IsUniform()) uniformModifiers.push_back(force);
  modifiers.push_back(std::move(force));
}

void Emitter::SetSpawner(std::unique_ptr<Shape> shape) {
  spawner = std::move(shape);
  if (spawner) spawner->Bind(this, system ? &system->transformVersion : nullptr);
}

void Emitter::SetReferenceDistance(float distance) {
  // The floor of 1 keeps the reciprocal small and finite: a distance of 0 is stored as 1.
  referenceDistance = std::max(distance, 1.0f);
  invReferenceDistance = 1.0f / referenceDistance;
}

std::shared_ptr<Emitter> Emitter::Clone(ParticleSystem* owner) const {
  auto copy = std::make_shared<Emitter>(owner, def);
  copy->SetReferenceDistance(referenceDistance);
  copy->thinning = 1.0f;
  copy->emitting = emitting;
  // The cloned shape comes without a version pointer; SetSpawner binds it to the new system's
  // counter.
  if (spawner) copy->SetSpawner(spawner->Clone(copy.get()));
  for (const auto& m : modifiers) copy->AddModifier(m->Clone(copy.get()));
  return copy;
}

// --- System: life and transform ---------------------------------------------------------------

ParticleSystem::ParticleSystem() = default;

// Emitters are shared, so one held elsewhere is left finished and without particles.
ParticleSystem::~ParticleSystem() {
  for (auto& e : emitters) {
    if (e->spawner) e->spawner->finished = 1;
    e->particles.clear();
  }
  emitters.clear();
}

bool ParticleSystem::AttachSource(std::unique_ptr<kiv::IStream> stream) {
  source = std::move(stream);
  return true;
}

void ParticleSystem::Unload() { emitters.clear(); }

// Clearing prewarmed makes the next Advance run the prewarm again.
void ParticleSystem::Stop() {
  enabled = 1;
  finished = 0;
  // Leaving a list can release a reference to this system, so the caller has to hold one of its
  // own while Stop runs.
  SetActive(false);
  SetStepped(false);
  prewarmed = 0;
  for (auto& e : emitters) {
    if (e->spawner) e->spawner->Reset();
    e->particles.clear();
  }
}

void ParticleSystem::SetActive(bool on) { SetListed(on, true); }
void ParticleSystem::SetStepped(bool on) { SetListed(on, false); }

void ParticleSystem::SetListed(bool on, bool drawList) {
  ParticleMgr* mgr = ParticleMgr::Instance();
  // Without a manager, or when the flag already agrees, nothing happens. The flag itself is
  // changed by the manager, not here.
  if (!mgr || ((drawList ? inDrawList : inStepList) != 0) == on) return;
  if (!on) {
    drawList ? mgr->RemoveFromDrawList(this) : mgr->RemoveFromStepList(this);
    return;
  }
  // Only systems held by shared pointers can be listed.
  if (auto self = weak_from_this().lock())
    drawList ? mgr->AddToDrawList(std::move(self)) : mgr->AddToStepList(std::move(self));
}

namespace {
// Compares bits, not values: 0.0 and -0.0 count as a change, while a NaN with the same bits does
// not bump the version again and again.
bool SameBits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }
}  // namespace

void ParticleSystem::SetTransform(const Vec3& p, const Quat& r) {
  const bool movedPosition = !SameBits(&p, &position, sizeof p);
  const bool turned = !SameBits(&r, &rotation, sizeof r);
  if (!movedPosition && !turned) return;
  position = p;
  rotation = r;
  ++transformVersion;
  // A pure move leaves this flag alone, since position is no part of the matrix.
  if (turned) transformChanged = 1;
}

void ParticleSystem::SetScale(const Vec3& s) {
  if (SameBits(&s, &scale, sizeof s)) return;
  scale = s;
  transformChanged = 1;
  ++transformVersion;
}

void ParticleSystem::UpdateMatrix() {
  // matrixVersion starts at -1 and transformVersion at 0, so the first call builds the matrix.
  if (matrixVersion == transformVersion) return;
  float r[3][3];
  QuatMatrix(rotation, r);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) matrix[i][j] = r[i][j] * scale[j];
  matrixVersion = transformVersion;
}

Vec3 ParticleSystem::DirectionToWorld(const Vec3& d) {
  UpdateMatrix();
  Vec3 out;
  // The direction is a row vector multiplied from the left. Scale j sits in column j, so it acts
  // along the result's axes after the rotation: scale (2, 1, 1) doubles x however the system is
  // turned.
  for (int j = 0; j < 3; ++j) out[j] = matrix[0][j] * d.x + matrix[1][j] * d.y + matrix[2][j] * d.z;
  return out;
}

Vec3 ParticleSystem::ToWorld(const Vec3& p) { return DirectionToWorld(p) + position; }

// Unrotated, this is the size of the scale on each axis. With scale (2, 1, 1) and a quarter turn
// about z it becomes (1, 2, 1).
Vec3 ParticleSystem::RowLengths() {
  UpdateMatrix();
  Vec3 k;
  for (int i = 0; i < 3; ++i)
    k[i] = std::sqrt(matrix[i][0] * matrix[i][0] + matrix[i][1] * matrix[i][1] + matrix[i][2] * matrix[i][2]);
  return k;
}

std::size_t ParticleSystem::ParticleCount() const {
  std::size_t n = 0;
  for (const auto& e : emitters) n += e->particles.size();
  return n;
}

void ParticleSystem::StopEmitting(bool kill) {
  for (auto& e : emitters) {
    if (!e->spawner) continue;
    e->spawner->finished = 1;
    if (!kill) continue;
    // Leaves the removal to the next step: a lifetime of 1000 sets the age to 999, and any step of
    // 1 ms or more then ends the particle. Without kill, particles live out their time.
    for (Particle& p : e->particles) p.age = p.lifetime < 2 ? 0 : p.lifetime - 1;
  }
}

// --- Simulation -------------------------------------------------------------------------------

namespace {
// A longer call is cut, not split: 200 ms advances the system by 50.
constexpr std::uint32_t kMaxStepMs = 50;
constexpr std::uint32_t kMaxPrewarmStepMs = 33;

// Reads the spawner unchecked, so callers test for null first.
bool Idle(const Emitter& e) { return e.spawner->finished && e.particles.empty(); }
}  // namespace

void ParticleSystem::Advance(std::uint32_t ms) {
  if (finished || !enabled) return;
  if (!prewarmed) {
    for (auto& e : emitters) {
      if (!e->spawner) continue;
      // Split into short steps: a prewarm of 100 ms runs as 33, 33, 33 and 1.
      for (std::uint32_t remaining = e->spawner->prewarm; remaining > 0;) {
        const std::uint32_t step = std::min(remaining, kMaxPrewarmStepMs);
        SimulateEmitter(*e, step, static_cast<float>(step) * 0.001f);
        remaining -= step;
      }
    }
    prewarmed = 1;
  }
  const std::uint32_t dt = std::min(ms, kMaxStepMs);
  if (dt == 0) return;
  // Skipped emitters do not clear this, so a system with nothing left to simulate is finished by
  // this call and stays so until Stop.
  bool done = true;
  for (auto& e : emitters) {
    // An emitter without a spawner is left out of the simulation.
    if (!e->spawner || Idle(*e) || !e->emitting) continue;
    SimulateEmitter(*e, dt, static_cast<float>(dt) * 0.001f);
    done = done && Idle(*e);
  }
  transformChanged = 0;
  finished = done ? 1 : 0;
}

void ParticleSystem::SimulateEmitter(Emitter& e, std::uint32_t ms, float s) {
  if (!e.spawner) return;
  // Runs first, so particles born in this step are also moved and aged by it.
  e.spawner->Emit(ms, s);
  Vec3 a;
  for (const auto& m : e.uniformModifiers) a += m->Acceleration(s);
  for (const auto& m : e.modifiers)
    if (!m->IsUniform()) m->Apply(e.particles, s);
  const Vec3 k = RowLengths();

  const EmitterDef& def = *e.def;
  const std::size_t keyCount = def.keys.size();
  const float variationRate = def.spinVariation;
  auto& list = e.particles;
  for (std::size_t i = 0; i < list.size();) {
    Particle& p = list[i];
    // One key covers 64 ms: age 130 uses key 2, and 16 keys last until age 1023. A negative age
    // uses the first key.
    const std::size_t keyIndex = p.age < 0 ? 0 : static_cast<std::size_t>(p.age >> 6);
    if (keyIndex >= keyCount) {
      // No key for this age (an emitter without keys): the particle dies unstepped.
      p = list.back();
      // The last particle fills the gap and is handled next at the same index, so the order of the
      // list is not kept.
      list.pop_back();
      continue;
    }
    const EmitterKey& key = def.keys[keyIndex];
    const Vec3 v = p.velocity + a;
    // The key scales only the particle's own velocity; the carried part is added as it is and is
    // not damped.
    p.position.x += (v.x * key.velocityScale + p.carried.x) * k.x * s;
    p.position.y += (v.y * key.velocityScale + p.carried.y) * k.y * s;
    p.position.z += (v.z * key.velocityScale + p.carried.z) * k.z * s;
    // Damping comes after the move, so it first shows in the next step.
    p.velocity = v * key.damping;
    if (def.spinVariationOn) {
      // The seed is read but not advanced here, so an unchanged seed gives the particle the same
      // variation on each step.
      const float w = SignedUnit(p.seed * kMul1);
      // Turns the step from angle units per millisecond, 2^32 to a full turn, into radians per
      // second: 4294967 is about a thousandth of a turn per millisecond, or 6.28.
      const float keyRate =
          static_cast<float>(static_cast<std::int32_t>(key.spinStep)) * 2.3283064e-10f * kTwoPi * 1000.0f;
      const float radians = std::fmod((variationRate * w + keyRate) * static_cast<float>(p.spinSign) * s, kTwoPi);
      // A negative step turns backwards (two's-complement wrap), as without variation.
      const float units = radians * kAngleUnitsPerRadian;
      p.angle += units >= 0.0f ? ToUnsignedAngle(units) : 0u - ToUnsignedAngle(-units);
    } else {
      // A sign of -1 becomes 0xFFFFFFFF, and the wrapping product then subtracts the turn.
      p.angle += key.spinStep * ms * static_cast<std::uint32_t>(static_cast<std::int32_t>(p.spinSign));
    }
    p.age += static_cast<std::int32_t>(ms);
    if (p.age >= p.lifetime) {
      p = list.back();
      list.pop_back();
      continue;
    }
    ++i;
  }
}

}  // namespace ps
