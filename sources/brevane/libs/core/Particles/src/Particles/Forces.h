#pragma once
// The forces that change particle velocities. Uniform forces (the same acceleration for every
// particle) are summed once per step; the others visit the particles.
#include <cstdint>
#include <memory>
#include <vector>

#include "Particles/Particle.h"
#include "Particles/ParticleMath.h"
#include "core/TypeIdentity.h"

namespace ps {

class Emitter;

class ForceBase {
  DECLARE_ROOT_TYPE_IDENTITY(ForceBase, "ps::ForceBase")
 public:
  ForceBase() = default;
  ForceBase(const ForceBase&) = default;
  ForceBase& operator=(const ForceBase&) = delete;
  virtual ~ForceBase() = default;

  virtual void Apply(std::vector<Particle>& /*particles*/, float /*seconds*/) {}
  // A copy bound to another emitter (unbound from any system version until added).
  virtual std::shared_ptr<ForceBase> Clone(Emitter* owner) const = 0;
  virtual bool IsUniform() const { return false; }
  virtual Vec3 Acceleration(float /*seconds*/) { return {}; }
  virtual void UpdateTransform() {}

  // Binds the force to an emitter and to its system's transform version (cached version stale).
  void Bind(Emitter* emitter, const std::int32_t* systemVersion);
  Emitter* Owner() const { return owner_; }

 protected:
  // Brings world data up to date when the system's transform changed since the last look.
  void Refresh();
  bool LocalSpace() const;

  Emitter* owner_ = nullptr;
  const std::int32_t* systemVersion_ = nullptr;
  std::int32_t cachedVersion_ = -1;
};

// A turn about the vertical through a centre, of the same magnitude at every distance.
class Angular : public ForceBase {
  DECLARE_TYPE_IDENTITY(Angular, "ps::Angular", ForceBase)
 public:
  void Apply(std::vector<Particle>& particles, float seconds) override;
  std::shared_ptr<ForceBase> Clone(Emitter* owner) const override;
  void UpdateTransform() override;

  float strength = 0.0f;
  Vec3 centre, worldCentre, centreInUse;
};

// Random kicks at random intervals.
class Brownian : public ForceBase {
  DECLARE_TYPE_IDENTITY(Brownian, "ps::Brownian", ForceBase)
 public:
  Brownian();
  void Apply(std::vector<Particle>& particles, float seconds) override;
  std::shared_ptr<ForceBase> Clone(Emitter* owner) const override;

  float minStrength = 0.5f, maxStrength = 1.0f;
  std::uint32_t minInterval = 500, maxInterval = 1000;  // milliseconds
  std::uint32_t seed = 0;
};

// Attraction toward (or, with a negative strength, repulsion from) a point.
class Magnet : public ForceBase {
  DECLARE_TYPE_IDENTITY(Magnet, "ps::Magnet", ForceBase)
 public:
  void Apply(std::vector<Particle>& particles, float seconds) override;
  std::shared_ptr<ForceBase> Clone(Emitter* owner) const override;
  void UpdateTransform() override;

  float strength = 0.0f;
  float limit = 1.0f;
  Vec3 centre, worldCentre, centreInUse;
};

// Attraction toward the nearest point of a horizontal circle around the centre.
class CircularMagnet : public Magnet {
  DECLARE_TYPE_IDENTITY(CircularMagnet, "ps::CircularMagnet", Magnet)
 public:
  void Apply(std::vector<Particle>& particles, float seconds) override;
  std::shared_ptr<ForceBase> Clone(Emitter* owner) const override;

  float radius = 0.0f;
};

// A constant acceleration along a rotated (0, -1, 0).
class Force : public ForceBase {
  DECLARE_TYPE_IDENTITY(Force, "ps::Force", ForceBase)
 public:
  std::shared_ptr<ForceBase> Clone(Emitter* owner) const override;
  bool IsUniform() const override { return true; }
  Vec3 Acceleration(float seconds) override;
  void UpdateTransform() override;

  float strength = 0.0f;
  Quat rotation, worldRotation, rotationInUse;
  Vec3 acceleration;
};

// A constant acceleration along a world direction, turned into the system's frame for a
// local-space emitter.
class DirectionalForce : public ForceBase {
 public:
  bool IsUniform() const override { return true; }
  Vec3 Acceleration(float seconds) override;
  void UpdateTransform() override;

  float strength = 1.0f;
  float frame[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

 protected:
  virtual Vec3 Direction() const = 0;
};

class Gravity : public DirectionalForce {
  DECLARE_TYPE_IDENTITY(Gravity, "ps::Gravity", ForceBase)
 public:
  Gravity() { strength = 9.81f; }
  std::shared_ptr<ForceBase> Clone(Emitter* owner) const override;

 protected:
  Vec3 Direction() const override { return {0, 0, -1}; }
};

class Wind : public DirectionalForce {
  DECLARE_TYPE_IDENTITY(Wind, "ps::Wind", ForceBase)
 public:
  std::shared_ptr<ForceBase> Clone(Emitter* owner) const override;

 protected:
  Vec3 Direction() const override { return {0, 1, 0}; }
};

}  // namespace ps
