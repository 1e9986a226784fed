#pragma once
// TriggerEntity (record type "trigger"): a trigger volume that runs the record's script functions
// "OnEnter" and "OnExit" (the entity concerned in the script machine's other-entity slot) and emits
// its enter and exit signals, which gimmicks connect to. By default it fires once: the first entry
// switches it off (reporting that entity as leaving at once) until the level resets it.
//
//   "TriggerClients": "MainCharacter" (1), "CurrentCamera" (2), "BuddyAndMainCharacter" (5)
#include <cstdint>
#include <memory>

#include "Entities/Triggers/TriggerBase.h"
#include "GameLevel/ScriptRunner.h"
#include "core/Signal.h"

class TriggerEntity : public TriggerBase {
  DECLARE_TYPE_IDENTITY(TriggerEntity, "TriggerEntity", TriggerBase)
 public:
  explicit TriggerEntity(const EntityTemplate& entityTemplate);

  // The volume, the clients mask, the fired flag cleared and the script functions bound anew.
  void SyncTransformFromNode() override;
  // GameEntity's reset, and the trigger is armed again.
  void Reset(std::uint8_t argument) override;
  void OnEnter(GameEntity* entity) override;
  void OnExit(GameEntity* entity) override;

  // Becomes a copy of the prototype as InitFromRecord makes it, with its fire-once and fired flags.
  using DataEntity::CopyFrom;
  void CopyFrom(TriggerEntity* prototype);

  kiv::Signal<GameEntity*> enterSignal;
  kiv::Signal<GameEntity*> exitSignal;
  std::unique_ptr<ScriptRunner> scriptBinding;
  std::uint8_t fireOnce = 1;
  std::uint8_t fired = 0;

 private:
  void RunScript(const kiv::String& function, GameEntity* entity);
};
