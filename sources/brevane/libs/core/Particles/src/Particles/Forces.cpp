/*
 * Computes how each force changes particle velocities over one time step. Angular, Brownian and
 * the magnets walk the particle vector in Apply, while Force and the directional forces return one
 * velocity change from Acceleration. Data that depends on the system's placement is cached: Bind
 * stores a pointer to the system's version counter, and Refresh reruns UpdateTransform when that
 * counter no longer matches the cached version. Clones get an owner but no counter, so Refresh
 * does nothing for them until a later Bind supplies one.
 */
#include "Particles/Forces.h"

#include <algorithm>
#include <cmath>

#include "Particles/ParticleSystem.h"
#include "Particles/Random.h"

namespace ps {

namespace {
constexpr float kEpsilon = 1.1920929e-7f;

// The centre of a force in the world, and the one in use (the frame's own for a local-space
// emitter).
void PlaceCentre(const Emitter* owner, bool local, const Vec3& centre, Vec3& world, Vec3& inUse) {
  // Without a system both outputs keep their earlier values.
  if (!owner || !owner->system) return;
  world = Rotate(owner->system->rotation, centre) + owner->system->position;
  inUse = local ? centre : world;
}

template <class T>
std::shared_ptr<ForceBase> CloneAs(const T& self, Emitter* owner) {
  // The copy constructor also copies the source's owner and counter pointer, so Bind must replace
  // both before the copy is used.
  auto copy = std::make_shared<T>(self);
  copy->Bind(owner, nullptr);
  return copy;
}
}  // namespace

void ForceBase::Bind(Emitter* emitter, const std::int32_t* systemVersion) {
  owner_ = emitter;
  systemVersion_ = systemVersion;
  // Makes the next Refresh recompute, provided the counter itself is not -1.
  cachedVersion_ = -1;
}

void ForceBase::Refresh() {
  if (!systemVersion_ || *systemVersion_ == cachedVersion_) return;
  cachedVersion_ = *systemVersion_;
  UpdateTransform();
}

bool ForceBase::LocalSpace() const { return owner_ && owner_->def && owner_->def->localSpace != 0; }

// --- Angular ----------------------------------------------------------------------------------

void Angular::UpdateTransform() { PlaceCentre(owner_, LocalSpace(), centre, worldCentre, centreInUse); }

void Angular::Apply(std::vector<Particle>& particles, float seconds) {
  Refresh();
  // The kick is the unit offset turned a quarter turn, (-dy, dx), times e. An offset of (2, 0)
  // with strength 3 over 0.5 s adds 1.5 to velocity.y; z is untouched.
  const float e = seconds * strength;
  for (Particle& p : particles) {
    float dx = p.position.x - centreInUse.x;
    float dy = p.position.y - centreInUse.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // At the centre the tiny offset stays unnormalised, which avoids a division by zero and leaves
    // almost no kick.
    if (len > kEpsilon) dx /= len, dy /= len;
    p.velocity.x -= e * dy;
    p.velocity.y += e * dx;
  }
}

std::shared_ptr<ForceBase> Angular::Clone(Emitter* owner) const { return CloneAs(*this, owner); }

// --- Brownian ---------------------------------------------------------------------------------

Brownian::Brownian() : seed(FreshSeed()) {}

void Brownian::Apply(std::vector<Particle>& particles, float seconds) {
  const auto ms = static_cast<std::int32_t>(seconds * 1000.0f);
  const float low = minStrength * seconds;
  const float span = (maxStrength - minStrength) * seconds;
  for (Particle& p : particles) {
    p.kickCountdown -= ms;
    if (p.kickCountdown > 0) continue;
    const std::int64_t n = kiv::GameRandom::Instance().Step();
    // An inverted range counts as zero spread, since the unsigned subtraction would otherwise
    // wrap.
    const std::uint64_t spread = maxInterval >= minInterval ? maxInterval - minInterval : 0;
    // Sixteen random bits act as a fraction of the spread: 500 to 1000 ms with bits 0x8000 gives
    // 750. The maximum itself is not reached unless the spread is zero.
    const std::uint64_t next = minInterval + ((spread * static_cast<std::uint64_t>((n >> 2) & 0xFFFF)) >> 16);
    // The countdown is signed, so a larger value could turn negative and cause a kick on every
    // step.
    p.kickCountdown = static_cast<std::int32_t>(std::min<std::uint64_t>(next, 0x7FFFFFFF));
    const std::uint32_t u = p.seed;
    const float x = SignedUnit(u * kMul1), y = SignedUnit(u * kMul2), z = SignedUnit(u * kMul3);
    p.seed = u * kMul4;
    const float m = low + span * Unit(p.seed);
    p.velocity.z += z * m;
    p.velocity.x += x * m;
    p.velocity.y += y * m;
  }
}

std::shared_ptr<ForceBase> Brownian::Clone(Emitter* owner) const {
  auto copy = std::make_shared<Brownian>(*this);
  // CloneAs would have copied the source's seed.
  copy->seed = FreshSeed();
  copy->Bind(owner, nullptr);
  return copy;
}

// --- Magnet -----------------------------------------------------------------------------------

void Magnet::UpdateTransform() { PlaceCentre(owner_, LocalSpace(), centre, worldCentre, centreInUse); }

void Magnet::Apply(std::vector<Particle>& particles, float seconds) {
  Refresh();
  for (Particle& p : particles) {
    const Vec3 e = centreInUse - p.position;
    const float d2 = Dot(e, e);
    // Skips particles within 0.1 units, where the division would blow up, and also a NaN distance.
    if (!(d2 > 0.01f)) continue;
    const float d = std::sqrt(d2);
    // The factor 1/d normalises e. With d = 2, strength 8, limit 1 and 0.5 s, the inverse-square
    // pull of 1 is capped to 0.5, so g is 0.25.
    const float g = (1.0f / d) * std::min(strength * seconds / d2, limit * seconds);
    p.velocity += e * g;
  }
}

std::shared_ptr<ForceBase> Magnet::Clone(Emitter* owner) const { return CloneAs(*this, owner); }

void CircularMagnet::Apply(std::vector<Particle>& particles, float seconds) {
  Refresh();
  const Vec3& c = centreInUse;
  for (Particle& p : particles) {
    float fx = p.position.x - c.x, fy = p.position.y - c.y;
    const float f2 = fx * fx + fy * fy;
    // Near the axis no direction is nearest, so the circle's +x point is chosen.
    if (f2 < 0.01f) {
      fx = radius, fy = 0.0f;
    } else {
      // Stretches the offset onto the circle: (3, 4) with radius 10 becomes (6, 8).
      const float k = radius / std::sqrt(f2);
      fx *= k, fy *= k;
    }
    const Vec3 e{c.x + fx - p.position.x, c.y + fy - p.position.y, c.z - p.position.z};
    const float d2 = Dot(e, e);
    if (!(d2 > 0.0001f)) continue;
    const float d = std::sqrt(d2);
    const float g = std::min(1.0f, (1.0f / d) * std::min(strength * seconds / d2, limit * seconds));
    p.velocity += e * g;
  }
}

std::shared_ptr<ForceBase> CircularMagnet::Clone(Emitter* owner) const { return CloneAs(*this, owner); }

// --- Uniform forces ---------------------------------------------------------------------------

void Force::UpdateTransform() {
  const Quat sysRotation = owner_ && owner_->system ? owner_->system->rotation : Quat{};
  worldRotation = rotation * sysRotation;
  rotationInUse = LocalSpace() ? rotation : worldRotation;
  acceleration = Rotate(rotationInUse, {0, -1, 0}) * strength;
}

// Without a counter Refresh returns at once, so the transform is derived again on each call.
Vec3 Force::Acceleration(float seconds) {
  // Unbound (no system yet): derived from the own rotation alone.
  if (!systemVersion_) UpdateTransform();
  Refresh();
  return acceleration * seconds;
}

std::shared_ptr<ForceBase> Force::Clone(Emitter* owner) const { return CloneAs(*this, owner); }

void DirectionalForce::UpdateTransform() {
  // LocalSpace is true only with an owner, so owner_ can be dereferenced here.
  if (LocalSpace() && owner_->system) {
    QuatMatrix(owner_->system->rotation, frame);
  } else {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) frame[i][j] = i == j ? 1.0f : 0.0f;
  }
}

Vec3 DirectionalForce::Acceleration(float seconds) {
  Refresh();
  const Vec3 d = Direction();
  // Multiplies the matrix rows by the direction. With an identity frame, Gravity at 9.81 over 0.1
  // s gives (0, 0, -0.981).
  const Vec3 turned{frame[0][0] * d.x + frame[0][1] * d.y + frame[0][2] * d.z,
                    frame[1][0] * d.x + frame[1][1] * d.y + frame[1][2] * d.z,
                    frame[2][0] * d.x + frame[2][1] * d.y + frame[2][2] * d.z};
  return turned * (strength * seconds);
}

std::shared_ptr<ForceBase> Gravity::Clone(Emitter* owner) const { return CloneAs(*this, owner); }
std::shared_ptr<ForceBase> Wind::Clone(Emitter* owner) const { return CloneAs(*this, owner); }

}  // namespace ps
