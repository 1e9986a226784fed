/*
 * Spawns particles for an emitter: Emit turns elapsed time into a whole number of new particles,
 * and the shape's Place gives each a position and velocity. Place works in the frame that Refresh
 * prepares, the system's own or the world's, so Refresh has to run before it. Placement draws on
 * the shape's own seed, from which several values are read at once through powers of one
 * multiplier and which must then be advanced past them. Start angle and spin direction come from
 * the game's shared generator.
 */
#include "Particles/Shapes.h"

#include <algorithm>
#include <cmath>

#include "Particles/ParticleSystem.h"
#include "Particles/Random.h"

namespace ps {

namespace {
constexpr float kFullCircleLimit = 3.0915928f;  // pi - 0.05: from here on a disk or sphere is whole

// Radians reduced modulo 2pi (the remainder keeps the sign), in 32-bit angle units, toward zero.
std::uint32_t StartAngle(float radians) { return ToUnsignedAngle(std::fmod(radians, kTwoPi) * kAngleUnitsPerRadian); }

// The signed distance at which the line through the centre along d enters a box of half sizes h
// (the largest near slab distance); 0 when d has no component.
float EntryDistance(const Vec3& d, const Vec3& h, int axes) {
  float t = 0.0f;
  bool any = false;
  for (int i = 0; i < axes; ++i) {
    const float a = std::fabs(d[i]);
    // An axis along which the line does not move sets no bound, and skipping it avoids a division
    // by zero.
    if (!(a > 0.0f)) continue;
    const float near = -h[i] / a;
    // The largest value is the nearest wall. For d (0.6, 0.8) and half sizes (3, 2) the candidates
    // are -5 and -2.5, and -2.5 leads to (-1.5, -2), on the edge.
    t = any ? std::max(t, near) : near;
    any = true;
  }
  return t;
}

template <class T>
std::unique_ptr<Shape> CloneAs(const T& self, Emitter* owner) {
  auto copy = std::make_unique<T>(self);
  // Without a new seed, each clone would place its particles in the same pattern as the original.
  copy->seed = FreshSeed();
  copy->Bind(owner, nullptr);
  return copy;
}
}  // namespace

Shape::Shape() : seed(FreshSeed()) {}

void Shape::Bind(Emitter* emitter, const std::int32_t* version) {
  owner = emitter;
  systemVersion = version;
  // System versions start at 0, so -1 makes the next Refresh recompute.
  cachedVersion = -1;
}

void Shape::SetSchedule(std::uint32_t cycle, std::uint32_t warm, std::uint32_t c, std::uint32_t d, bool loops) {
  cycleLength = cycle;
  prewarm = warm;
  // The bounds may come in either order and are cut to the cycle. Cycle 1000 with 800 and 200
  // opens the window from 200 to 800, and the rate factor of about 1.667 spreads count over those
  // 600 ms.
  windowStart = std::min(cycle, std::min(c, d));
  windowEnd = std::min(cycle, std::max(c, d));
  // A window whose start equals its end never opens; its rate is never used.
  rateFactor = windowEnd > windowStart ? 1000.0f / static_cast<float>(windowEnd - windowStart) : 0.0f;
  loop = loops ? 1 : 0;
}

void Shape::SetCount(std::uint32_t n) { count = static_cast<float>(std::max<std::uint32_t>(n, 1)); }

// The seed is kept, so a replay places its particles differently.
void Shape::Reset() {
  age = 0;
  finished = 0;
  accumulator = 0.0f;
}

void Shape::Refresh() {
  // With no version to compare, the transform is recomputed on each call.
  if (systemVersion && *systemVersion == cachedVersion) return;
  if (systemVersion) cachedVersion = *systemVersion;
  UpdateTransform();
}

void Shape::UpdateTransform() {
  const ParticleSystem* sys = owner ? owner->system : nullptr;
  const bool local = owner && owner->def && owner->def->localSpace != 0;
  const Quat sysRotation = sys ? sys->rotation : Quat{};
  const Vec3 sysPosition = sys ? sys->position : Vec3{};
  // Needed for local emitters too, because the manager measures the camera distance from it.
  worldCentre = Rotate(sysRotation, offset) + sysPosition;
  centreInUse = local ? offset : worldCentre;
  worldRotation = rotation * sysRotation;
  rotationInUse = local ? rotation : worldRotation;
}

float Shape::NextUnit() {
  seed *= kMul1;
  return Unit(seed);
}

void Shape::Emit(std::uint32_t ms, float seconds) {
  if (finished || !owner) return;
  // The window is tested with the age at the start of the step.
  const std::uint32_t a = age;
  if (windowStart <= a && a < windowEnd) {
    // Count 10 in a 600 ms window adds 0.5 for a 30 ms step, so a particle appears every second
    // step. One step never adds more than count.
    accumulator += std::min(count, owner->thinning * count * seconds * rateFactor);
  }
  age += ms;
  if (age >= cycleLength) {
    if (loop) {
      age = 0;
    } else {
      // The rest of this call still runs, so particles already due are spawned.
      finished = 1;
    }
  }
  std::uint32_t k = 0;
  // Outside the window a leftover fraction, say 0.4, is paid out as one last particle instead of
  // waiting.
  const bool outside = a > windowEnd || (FlushesBeforeWindow() && a < windowStart);
  if (outside && accumulator > 0.0f && accumulator < 1.0f) {
    k = 1;
    accumulator = 0.0f;
  } else if (accumulator >= 1.0f) {
    const float whole = std::floor(accumulator);
    // Converting a float beyond the 32-bit range would be undefined, so it is capped first.
    k = whole >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(whole);
    // The fraction is carried over: 2.7 spawns two and leaves 0.7.
    accumulator -= whole;
  }
  emitted += k;
  if (k == 0) return;

  const EmitterDef& def = *owner->def;
  const ParticleSystem* sys = owner->system;
  const Vec3 carried = (sys ? sys->carriedVelocity : Vec3{}) * def.inheritFactor;
  const float lo = std::min(def.angleMin, def.angleMax), hi = std::max(def.angleMin, def.angleMax);
  Refresh();
  auto& list = owner->particles;
  for (std::uint32_t i = 0; i < k; ++i) {
    Particle p;
    p.lifetime = def.lifetime;
    const std::int64_t r = kiv::GameRandom::Instance().Next();
    // The low 16 bits give a fraction below 1: with limits 0 and 2, a draw of 0x8000 gives angle
    // 1.
    p.angle = StartAngle(lo + static_cast<float>(r & 0xFFFF) / 65536.0f * (hi - lo));
    if (def.randomSpinDirection && (kiv::GameRandom::Instance().Next() & 0x8000) != 0) p.spinSign = -1;
    Place(p);
    p.carried = carried;
    // One more step after Place, so the particle's own seed is not the last value used for its
    // position.
    seed *= kMul1;
    p.seed = seed;
    list.push_back(p);
  }
}

// --- Box --------------------------------------------------------------------------------------

void Box::Place(Particle& p) {
  const Vec3 point{SignedUnit(seed * kMul1) * size.x * 0.5f, SignedUnit(seed * kMul2) * size.y * 0.5f,
                   SignedUnit(seed * kMul3) * size.z * 0.5f};
  // One jump past the three values just read, the same as three single steps.
  seed *= kMul3;
  const Vec3 d = FastNormalise(point);
  if (fill) {
    p.position = centreInUse + Rotate(rotationInUse, point);
    p.velocity = Rotate(rotationInUse, d) * speed;
  } else {
    const float t = EntryDistance(d, size * 0.5f, 3);
    p.position = centreInUse + Rotate(rotationInUse, d) * t;
    // EntryDistance is negative, so the particle sits on the side opposite d, and the minus sign
    // makes it fly outwards.
    p.velocity = Rotate(rotationInUse, d) * -speed;
  }
}

std::unique_ptr<Shape> Box::Clone(Emitter* o) const { return CloneAs(*this, o); }

// --- Rectangle --------------------------------------------------------------------------------

void Rectangle::Place(Particle& p) {
  const Vec3 point{SignedUnit(seed * kMul1) * sizeX * 0.5f, SignedUnit(seed * kMul2) * sizeY * 0.5f, 0.0f};
  seed *= kMul2;
  const Vec3 d = Normalise(point);
  if (fill) {
    p.position = centreInUse + Rotate(rotationInUse, point);
    // Filled rectangles send all particles the same way, not away from the centre.
    p.velocity = Rotate(rotationInUse, kSecondAxis) * speed;
  } else {
    const float t = EntryDistance(d, Vec3{sizeX * 0.5f, sizeY * 0.5f, 0.0f}, 2);
    p.position = centreInUse + Rotate(rotationInUse, d) * t;
    p.velocity = Rotate(rotationInUse, d) * -speed;
  }
}

std::unique_ptr<Shape> Rectangle::Clone(Emitter* o) const { return CloneAs(*this, o); }

// --- Disk -------------------------------------------------------------------------------------

void Disk::Place(Particle& p) {
  Vec3 d;
  if (arc >= kFullCircleLimit) {
    const Vec3 flat{SignedUnit(seed * kMul1), SignedUnit(seed * kMul2), 0.0f};
    seed *= kMul2;
    d = Rotate(rotationInUse, Normalise(flat));
  } else {
    seed *= kMul1;
    // Half the angle, as a quaternion needs: arc 1 and a draw of 0.5 give 0.25, a turn of 0.5. The
    // arc thus reaches to either side, and a value near pi covers the whole circle.
    const float half = arc * SignedUnit(seed) * 0.5f;
    const Quat t = AxisQuat(kSecondAxis, std::sin(half), std::cos(half));
    d = Rotate(t * rotationInUse, kMainAxis);
  }
  if (fill) {
    // Distances are spread evenly along the radius, so particles lie denser near the centre.
    p.position = centreInUse + d * (radius * NextUnit());
    p.velocity = Rotate(rotationInUse, kSecondAxis) * speed;
  } else {
    p.position = centreInUse + d * radius;
    p.velocity = d * speed;
  }
}

std::unique_ptr<Shape> Disk::Clone(Emitter* o) const { return CloneAs(*this, o); }

// --- Sphere -----------------------------------------------------------------------------------

void Sphere::Place(Particle& p) {
  Vec3 d;
  if (cone >= kFullCircleLimit) {
    const Vec3 dir{SignedUnit(seed * kMul1), SignedUnit(seed * kMul2), SignedUnit(seed * kMul3)};
    seed *= kMul3;
    d = Normalise(dir);
  } else {
    const float u = SignedUnit(seed * kMul1), v = SignedUnit(seed * kMul2);
    seed *= kMul2;
    // Both are half angles: a turns up to pi either way about the main axis, b tilts up to cone
    // either way about the second.
    const float a = u * kPi * 0.5f, b = cone * v * 0.5f;
    const Quat s = AxisQuat(kMainAxis, std::sin(a), std::cos(a));
    const Quat t = AxisQuat(kSecondAxis, std::sin(b), std::cos(b));
    d = Rotate(t * s * rotationInUse, kMainAxis);
  }
  // Only a filled sphere draws here, so the seed advances differently in the two modes.
  const float r = fill ? radius * NextUnit() : radius;
  p.position = centreInUse + d * r;
  p.velocity = d * speed;
}

std::unique_ptr<Shape> Sphere::Clone(Emitter* o) const { return CloneAs(*this, o); }

}  // namespace ps
