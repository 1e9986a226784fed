#pragma once
// BreakableEntity (record type "Breakable"): a model in the level that the runner smashes. Intact,
// it has one body in the physics world. The runner's rays touch it (OnTouched), which asks the
// runner's abilities whether it breaks; when they break it (Break) the next physics update takes
// the intact body away, makes one simulated body per fragment bone ("Bone0", "Bone1", ...) flung in
// the breaker's direction (turned by a random angle about z), hides the "_HideOnBreak" nodes, shows
// the "_ShowOnBreak" ones, runs "OnBreak", starts the break effect and plays the break sound. The
// fragments show for the definition's fragments duration, blink for its blinking duration (drawn
// two frames in four), and then the breakable switches itself off until the level resets it.
//
// Its definition comes from "LocationDef" (the entry of the current location's zone code) or
// "Def"; "OverrideScript" runs the breakable's own "OnBreak" instead of the definition's.
//
// Everything waits for the device's "useBreakables" switch: with it off, a breakable sets up
// nothing, has no model and no body, draws nothing and never breaks. Bodies are added and removed
// only while no asynchronous physics step runs; a finish or reset meanwhile is postponed to the
// next physics update.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Entities/Base/Parameters.h"
#include "Entities/Deco.h"
#include "Entities/LevelPhysicsLink.h"
#include "Entities/Triggers/TriggerBase.h"
#include "GameLevel/ScriptRunner.h"
#include "mirel/PhysicsClient.h"

class BreakableDef;
class BreakableEntity;
class ParticleSystemEntity;
class PhysicsBody;
class PhysicsShape;

namespace kiv::scene {
class Node;
}

// The record of a breakable's touch handed to the runner's ability controller.
class BreakableParameters : public ParametersBase {
  DECLARE_TYPE_IDENTITY(BreakableParameters, "BreakableParameters", ParametersBase)
 public:
  explicit BreakableParameters(BreakableEntity* breakable) : breakable(breakable) {}

  BreakableEntity* breakable;  // not owned
};

class BreakableEntity : public Deco, public PhysicsClient {
  DECLARE_TYPE_IDENTITY(BreakableEntity, "BreakableEntity", Deco, PhysicsClient)
 public:
  enum State : std::int32_t { kIntact = 0, kTouched = 1, kBreakRequested = 2, kBroken = 3, kFinished = 4 };
  static const kiv::String kRecordType;  // "Breakable"
  // The collision prototype's shape names: the intact body's, and a fragment's before its number.
  static const kiv::String kIntactShapes;  // "Total_COL"
  static const kiv::String kBoneName;      // "Bone"
  // The intact body's and the fragments' collision filters.
  static constexpr std::uint16_t kBodyGroup = 8;
  static constexpr std::uint16_t kIntactMask = 16;
  static constexpr std::uint16_t kFragmentMask = 64;
  static constexpr std::int32_t kPhysicsOrder = 1000;

  // A fragment bone or a node shown or hidden at the break, with its rest pose.
  struct NodePose {
    kiv::scene::Node* node = nullptr;
    std::int32_t index = 0;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
  };
  // A fragment's body (null for a fragment without shapes), its shape and its contact collector.
  struct FragmentBody {
    PhysicsBody* body = nullptr;
    PhysicsShape* shape = nullptr;
    std::unique_ptr<TriggerBase::ContactCollector> collector;
  };

  explicit BreakableEntity(const EntityTemplate& entityTemplate);
  // Takes every body out of the world (after a running step) and destroys them, and the particle
  // entity.
  ~BreakableEntity() override;

  // GameEntity's step; with "useBreakables" the intact body leaves the world and rendering is on.
  void SyncTransformFromNode() override;
  // The set-up (definition, model, materials, fragments, node lists, the intact body, scripts, post
  // effect and particle entity, then the decoration's creation), with "useBreakables" only.
  void OnCreated() override;
  // The activity window again; a broken breakable finishes and is restored, any other is restored
  // (postponed while a step runs).
  void Reset(std::uint8_t argument) override;
  // The intact body follows the update bit while the breakable has not broken.
  void SetUpdateFlag(bool on) override;
  // The intact body's box while there is one; otherwise the model's, or the default box.
  const Aabb& GetLocalBounds() const override;
  // The model follows the entity, and so does the intact body.
  void TransformChangedHook(std::uint32_t flags) override;
  // Not drawn on the blinking frames.
  void Render() override;
  void OnPhysicsUpdate() override { PhysicsUpdate(); }

  // The runner's collision ray hit the breakable's body: an intact breakable becomes touched and
  // (unless the runner is dying) asks the runner's abilities whether it breaks.
  virtual void OnTouched(GameEntity& runner);
  // The runner's abilities break it: the break is carried out at the next physics update, flinging
  // the fragments at the breaker's speeds times the definition's factors.
  void Break(GameEntity& breaker);
  // After each physics step: a requested break, the fragments' poses, the end of the break and the
  // postponed finish and restore.
  void PhysicsUpdate();
  // The intact object again: bones at rest, break nodes as before, a new intact body.
  void RestoreIntact();
  // Switched off until the next reset (restored at once when a reset asked for it).
  void Finish();
  // The intact body joins or leaves the world; leaving it after a break also takes the fragments
  // out and switches the breakable off.
  void SetPhysicsActive(bool on);
  void RemoveIntactBody();
  void RemoveFragments();
  // Shows (or hides) the hide-on-break nodes and hides (or shows) the show-on-break nodes.
  void SetNodesVisible(bool intact);
  // Whether the frame of that number is one the blinking leaves out.
  bool IsBlinkHidden(std::uint32_t frameNumber) const;

  PhysicsBody* GetIntactBody() const { return intactBody_; }
  bool IsIntactInWorld() const { return intactInWorld_ != 0; }
  const std::vector<FragmentBody>& GetFragmentBodies() const { return fragmentBodies_; }
  bool AreFragmentsInWorld() const { return fragmentsInWorld_ != 0; }

  std::int32_t state = kIntact;
  std::uint8_t broken = 0;
  float breakVelocity[3] = {0, 0, 0};
  float fragmentSpeedFactors[2] = {0, 0};  // horizontal, vertical
  BreakableDef* definition = nullptr;      // not owned
  // The definition's post effect, kept; nothing acts on it.
  MaterialEntity* postFxMaterial = nullptr;
  std::uint32_t effectDurationMs = 0;
  std::uint8_t applySpeed = 0;
  std::uint8_t overrideScript = 0;
  std::vector<NodePose> fragments;
  std::vector<NodePose> showOnBreak;
  std::vector<NodePose> hideOnBreak;
  ParticleSystemEntity* particleEntity = nullptr;  // owned
  float boundsMin[3] = {-1, -1, -1};
  float boundsMax[3] = {1, 1, 1};
  std::int64_t breakTimeMs = 0;
  std::unique_ptr<ScriptRunner> scripts;
  std::uint8_t pendingFinish = 0;
  std::uint8_t restoreAfterFinish = 0;
  std::uint8_t pendingRestore = 0;

 private:
  static bool Enabled();
  // The break sequence (state 2 to 3).
  void StartBreak();
  // One fragment's body, or none when its bone has no shapes.
  void MakeFragmentBody(std::size_t n, FragmentBody& out);
  // The finish, now or (while a step runs) at the next physics update.
  void FinishOrPostpone();

  LevelPhysicsLink physics_;
  PhysicsBody* intactBody_ = nullptr;
  PhysicsShape* intactShape_ = nullptr;
  std::uint8_t intactInWorld_ = 0;
  std::vector<FragmentBody> fragmentBodies_;
  std::uint8_t fragmentsInWorld_ = 0;
  mutable Aabb bounds_;
};
