#pragma once
// GimmickEntity (record type "GimmickEntity"): a gimmick placed in a chunk. It finds its definition
// (the current zone's entry of "LocationDef", else "GimmickDef"), builds from it a model child, one
// or two trigger children and a particle effect, and listens to the triggers. Each listener is
// one-shot: a handler disconnects its own connection first, so it runs at most once until the
// listeners are connected again (by an activation, a change of the active state or a reset).
//
// The base handlers play the definition's effect and sound when the first trigger is entered; the
// gimmick kinds below replace the handlers to post their ability requests. A gimmick of the
// library (the folder-disabled bit, a prototype) gets no triggers.
#include <cstdint>
#include <memory>

#include "Entities/CompoundEntity.h"
#include "Entities/Gimmicks/GimmickDef.h"
#include "core/KivString.h"
#include "core/Signal.h"

class Deco;
class ParticleSystemEntity;
class PathEntity;
namespace mirel {
class Path;
}
class TriggerEntity;

class GimmickEntity : public CompoundEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntity, "GimmickEntity", CompoundEntity)
 public:
  static const kiv::String kRecordType;     // "GimmickEntity"
  static const kiv::String kGimmickDefKey;  // "GimmickDef"
  // Model and triggers follow the gimmick's position, rotation and scale; the effect is placed at
  // its node with inherited position, rotation and scale.
  static constexpr std::uint32_t kPartAttachFlags = 46;
  static constexpr std::uint32_t kEffectAttachFlags = 14;

  explicit GimmickEntity(const EntityTemplate& entityTemplate);
  // Disconnects the listeners and unlinks the particle effect; the children go with the compound.
  ~GimmickEntity() override;

  // The definition (by location, else "GimmickDef"), the model, the effect, the triggers (unless
  // folder-disabled), then GameEntity's creation.
  void OnCreated() override;
  // The compound's reset; the effect stops; every listener is armed again.
  void Reset(std::uint8_t argument) override;
  // The compound's activation, then the listeners follow the update bit.
  bool Activate() override;
  // The compound's deactivation; when it was activated the effect stops and the listeners go.
  bool Deactivate() override;
  // A node of the model (the empty name: the entity itself); a name not found gives nothing.
  bool GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) override;
  // A change of the active state makes the listeners follow the update bit.
  void SetActiveState(bool active, bool force) override;

  // Becomes a copy of the prototype (record, transform and definition); deep also copies the parts
  // the prototype has: its model and triggers.
  using DataEntity::CopyFrom;
  virtual void CopyFrom(GimmickEntity* prototype, bool deep);
  // How the factory makes a live gimmick: a shallow copy, then the parts built from the definition.
  virtual void CreateFromPrototype(GimmickEntity* prototype);
  virtual void CreateFromDefinition(GimmickDef* gimmickDefinition);
  // Connected while the update bit is set, else disconnected.
  virtual void UpdateTriggerListeners();
  virtual void ConnectTriggers();
  virtual void DisconnectTriggers();
  // The first trigger entered: the effect starts and the definition's sound plays.
  virtual void OnTriggerEnter(GameEntity* entity);
  virtual void OnTriggerExit(GameEntity* entity);
  virtual void OnSecondTriggerEnter(GameEntity* entity);
  virtual void OnSecondTriggerExit(GameEntity* entity);
  // The parts, each replacing the one there was; nothing without its source in the definition.
  virtual void CreateModel();
  virtual void CreateTrigger(TriggerEntity*& child, bool second);
  virtual void CreateParticleEffect();

  // The definition's kind record, when it is of that kind (null otherwise).
  template <class T>
  T* KindRecord() const {
    return definition ? kiv::Cast<T>(definition->specification.get()) : nullptr;
  }

  GimmickDef* definition = nullptr;                // not owned
  Deco* model = nullptr;                           // a child
  TriggerEntity* trigger = nullptr;                // a child
  TriggerEntity* secondTrigger = nullptr;          // a child
  ParticleSystemEntity* particleEffect = nullptr;  // owned, attached but not a child
  kiv::ScopedConnection triggerEnter;
  kiv::ScopedConnection triggerExit;
  kiv::ScopedConnection secondTriggerEnter;
  kiv::ScopedConnection secondTriggerExit;

 protected:
  // The path-riding kinds' private copy of the path entity their definition names, made in the
  // project; null with "[<kind>] Didn't find PathEntity by ref ..." when the reference names none.
  std::shared_ptr<PathEntity> CopyRidePath(const std::shared_ptr<mirel::Path>& reference, const char* kind) const;
  // Puts the path copy on the gimmick (position and rotation forced) and rebuilds its spline there.
  void PlaceRidePath(PathEntity& path);
  // The effect turned as the model is (nothing without either).
  void TurnEffectToModel();
  // Restarts the model's animation from its first frame and poses it at once when it is animated;
  // nothing without a model.
  void RestartModelAnimation();
  // The world rotation of an entity: from its node when it has one, else its own.
  static void NodeRotation(Entity& entity, float out[4]);
  static void NodePosition(Entity& entity, float out[3]);
  // Unlinks a part and clears the pointer.
  template <class T>
  static void DropPart(T*& part) {
    if (!part) return;
    T* gone = part;
    part = nullptr;
    gone->Unlink();
  }
  // Places a part at the gimmick: attached with the part flags, local transform forced, child.
  void AttachPart(GameEntity& part, const float position[3], const float rotation[4]);
};
