#pragma once
// The spawners: shapes that create particles on a schedule (a cycle with an emission window) and
// place them inside or on the boundary of the shape.
#include <cstdint>
#include <memory>

#include "Particles/Particle.h"
#include "Particles/ParticleMath.h"
#include "core/TypeIdentity.h"

namespace ps {

class Emitter;

class Shape {
  DECLARE_ROOT_TYPE_IDENTITY(Shape, "ps::Shape")
 public:
  Shape();
  Shape(const Shape&) = default;
  Shape& operator=(const Shape&) = delete;
  virtual ~Shape() = default;

  virtual void Reset();
  // A copy with a fresh seed, bound to another emitter.
  virtual std::unique_ptr<Shape> Clone(Emitter* owner) const = 0;
  // Runs the emission schedule for one step and creates the particles it asks for.
  virtual void Emit(std::uint32_t ms, float seconds);
  virtual void UpdateTransform();

  void Bind(Emitter* emitter, const std::int32_t* systemVersion);
  // Sets the cycle fields as read from a file: the window is ordered and cut to the cycle.
  void SetSchedule(std::uint32_t cycle, std::uint32_t prewarm, std::uint32_t c, std::uint32_t d, bool loop);
  void SetCount(std::uint32_t count);
  // Brings the world centre and rotation up to date when the system's transform changed.
  void Refresh();

  Emitter* owner = nullptr;
  std::uint32_t cycleLength = 1000;
  std::uint32_t prewarm = 0;
  std::uint32_t age = 0;
  std::uint32_t windowStart = 0, windowEnd = 1000;
  float rateFactor = 1.0f;
  Vec3 offset, worldCentre, centreInUse;
  float count = 100.0f;
  float speed = 1.0f;
  std::uint32_t fill = 0;
  std::uint8_t finished = 0;
  std::uint8_t loop = 1;
  const std::int32_t* systemVersion = nullptr;
  std::int32_t cachedVersion = -1;
  float accumulator = 0.0f;
  std::uint32_t emitted = 0;
  std::uint32_t seed = 0;
  Quat rotation, worldRotation, rotationInUse;

 protected:
  static constexpr Vec3 kMainAxis{0, -1, 0};
  static constexpr Vec3 kSecondAxis{0, 0, 1};

  // Places one new particle (position and velocity) and advances the seed.
  virtual void Place(Particle& particle) = 0;
  // Disks and rectangles also turn a fraction into a particle before the window opens.
  virtual bool FlushesBeforeWindow() const { return false; }
  // [0, 1) from the next step of the seed.
  float NextUnit();
};

class Box : public Shape {
  DECLARE_TYPE_IDENTITY(Box, "ps::Box", Shape)
 public:
  std::unique_ptr<Shape> Clone(Emitter* owner) const override;
  Vec3 size{1, 1, 1};

 protected:
  void Place(Particle& particle) override;
};

class Disk : public Shape {
  DECLARE_TYPE_IDENTITY(Disk, "ps::Disk", Shape)
 public:
  std::unique_ptr<Shape> Clone(Emitter* owner) const override;
  float radius = 0.0f;
  float arc = kPi;

 protected:
  void Place(Particle& particle) override;
  bool FlushesBeforeWindow() const override { return true; }
};

class Rectangle : public Shape {
  DECLARE_TYPE_IDENTITY(Rectangle, "ps::Rectangle", Shape)
 public:
  std::unique_ptr<Shape> Clone(Emitter* owner) const override;
  float sizeX = 1.0f, sizeY = 1.0f;

 protected:
  void Place(Particle& particle) override;
  bool FlushesBeforeWindow() const override { return true; }
};

class Sphere : public Shape {
  DECLARE_TYPE_IDENTITY(Sphere, "ps::Sphere", Shape)
 public:
  std::unique_ptr<Shape> Clone(Emitter* owner) const override;
  float radius = 0.0f;
  float cone = kPi;

 protected:
  void Place(Particle& particle) override;
};

}  // namespace ps
