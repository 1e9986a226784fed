/*
 * Turns entries into and exits from the volume into signals and script calls. OnEnter and OnExit
 * emit their signal first and then go through RunScript, which needs the binding that
 * SyncTransformFromNode makes. The fired flag gates only OnEnter, so an exit is still reported
 * after a fire-once trigger has gone off.
 */
#include "Entities/Triggers/TriggerEntity.h"

#include <map>

#include "Entities/LevelDef.h"
#include "GameLevel/GameLevel.h"
#include "Script/LuaVM.h"
#include "core/Log.h"

TriggerEntity::TriggerEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), TriggerBase(entityTemplate) {}

void TriggerEntity::SyncTransformFromNode() {
  TriggerBase::SyncTransformFromNode();

  static const kiv::String kMainCharacter("MainCharacter"), kCurrentCamera("CurrentCamera"),
      kBuddyAndMainCharacter("BuddyAndMainCharacter");
  kiv::String text;
  GetString(kiv::String("TriggerClients"), &text);
  if (!text.IsNull() && text == kMainCharacter) {
    clientsMask = kClientCharacter;
  } else if (!text.IsNull() && text == kCurrentCamera) {
    clientsMask = kClientCamera;
  } else if (!text.IsNull() && text == kBuddyAndMainCharacter) {
    clientsMask = kClientCharacter | kClientBuddyClone;
  } else {
    // A missing or unknown text is logged and leaves clientsMask as it was.
    KIV_LOG(kiv::kLogError, "[%s] Unhandled 'TriggerClients' param value -'%s'. Entity name - '%s'", "TriggerEntity",
            text.IsNull() ? "" : text.CStr(), GetName().IsNull() ? "" : GetName().CStr());
  }

  fired = 0;
  // The old binding goes first, so without a level or a script machine none is left and RunScript
  // does nothing.
  scriptBinding.reset();
  GameLevel* level = GameLevel::Current();
  if (level && level->GetLuaVM()) {
    scriptBinding = std::make_unique<ScriptRunner>(this, level->GetLuaVM());
    LevelDef::GenerateScriptGlue(*scriptBinding, this, this, {});
  }
}

void TriggerEntity::Reset(std::uint8_t argument) {
  GameEntity::Reset(argument);
  fired = 0;
}

void TriggerEntity::RunScript(const kiv::String& function, GameEntity* entity) {
  if (!scriptBinding) return;
  if (LuaVM* vm = scriptBinding->vm) vm->SetOther(entity);
  scriptBinding->CallFunction(function);
}

void TriggerEntity::OnEnter(GameEntity* entity) {
  if (fired) return;
  enterSignal.Emit(entity);
  static const kiv::String kOnEnter("OnEnter");
  RunScript(kOnEnter, entity);
  // fired is set only after the signal and the script have run; it then blocks further entries
  // until something clears it, as Reset does.
  if (fireOnce) {
    fired = 1;
    rangeControlled = 0;
    if (activated) SetActiveState(true, false);
    SetActive(false, true);
  }
}

void TriggerEntity::OnExit(GameEntity* entity) {
  exitSignal.Emit(entity);
  static const kiv::String kOnExit("OnExit");
  RunScript(kOnExit, entity);
}

void TriggerEntity::CopyFrom(TriggerEntity* prototype) {
  if (!prototype) return;
  InitFromRecord(prototype);
  fireOnce = prototype->fireOnce;
  fired = prototype->fired;
}
