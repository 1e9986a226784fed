#pragma once
// A particle system: the effect an effect file becomes (a prototype in the manager's library) or a
// playable instance of it. It holds its emitters, its transform and its play state, and advances
// them in time.
#include <cstdint>
#include <memory>
#include <vector>

#include "Particles/Forces.h"
#include "KivSystem/Resource.h"
#include "Particles/Particle.h"
#include "Particles/ParticleMath.h"
#include "Particles/Shapes.h"

namespace ps {

class ParticleSystem;

class Emitter {
 public:
  Emitter(ParticleSystem* owner, std::shared_ptr<EmitterDef> definition);

  // Adds a force: to the all-forces list, and to the uniform list when it is uniform; binds it to
  // this emitter and the system's transform version.
  void AddModifier(std::shared_ptr<ForceBase> force);
  // Replaces the spawner and binds it to this emitter and the system's transform version.
  void SetSpawner(std::unique_ptr<Shape> shape);
  void SetReferenceDistance(float distance);
  // A copy for a new instance: same definition, cloned spawner and forces, no particles.
  std::shared_ptr<Emitter> Clone(ParticleSystem* owner) const;
  bool HasParticles() const { return !particles.empty(); }

  ParticleSystem* system = nullptr;
  std::shared_ptr<EmitterDef> def;
  std::unique_ptr<Shape> spawner;
  std::vector<std::shared_ptr<ForceBase>> uniformModifiers;
  std::vector<std::shared_ptr<ForceBase>> modifiers;
  std::uint8_t emitting = 1;
  std::vector<Particle> particles;
  float cameraDistance = 0.0f;
  float referenceDistance = 20.0f;
  float invReferenceDistance = 1.0f / 20.0f;
  float thinning = 1.0f;
};

class ParticleSystem : public kiv::Resource, public std::enable_shared_from_this<ParticleSystem> {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  // The resource's set-source operation: keeps the stream to read.
  bool AttachSource(std::unique_ptr<kiv::IStream> stream) override;
  bool SetStream(std::unique_ptr<kiv::IStream> stream) { return AttachSource(std::move(stream)); }
  // Reads the effect file from the stream given to SetStream. True when the file is whole and its
  // version is 100; a short or malformed file fails and keeps no emitter.
  bool Load() override;
  void Unload() override;

  // Play state.
  void Stop();
  void SetActive(bool on);
  void SetStepped(bool on);
  // Transform; both compare bit for bit and bump the transform version on a change.
  void SetTransform(const Vec3& position, const Quat& rotation);
  void SetScale(const Vec3& scale);
  void StopEmitting(bool killParticles);

  // Simulation.
  void Advance(std::uint32_t ms);
  void SimulateEmitter(Emitter& emitter, std::uint32_t ms, float seconds);
  // Rebuilds the rotation-scale matrix when the transform changed since it was built.
  void UpdateMatrix();
  // A point of the system's frame in the world.
  Vec3 ToWorld(const Vec3& p);
  // A direction of the system's frame in the world (matrix only, no position).
  Vec3 DirectionToWorld(const Vec3& d);
  // Lengths of the matrix rows.
  Vec3 RowLengths();
  std::size_t ParticleCount() const;

  std::vector<std::shared_ptr<Emitter>> emitters;
  std::uint8_t enabled = 1;
  std::uint8_t finished = 0;
  std::uint8_t prewarmed = 0;
  std::uint8_t inDrawList = 0;
  std::uint8_t inStepList = 0;
  std::uint8_t inLiveList = 0;  // handed out by the manager (systems made elsewhere are never pooled)
  std::uint8_t transformChanged = 0;
  std::uint32_t colour = 0xFFFFFFFFu;
  Vec3 scale{1, 1, 1};
  Quat rotation;
  float matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 position;
  Vec3 carriedVelocity;
  std::int32_t transformVersion = 0;
  std::int32_t matrixVersion = -1;

 private:
  bool ReadFile();
  // Joins or leaves the manager's draw list (drawList) or step list.
  void SetListed(bool on, bool drawList);
};

}  // namespace ps
