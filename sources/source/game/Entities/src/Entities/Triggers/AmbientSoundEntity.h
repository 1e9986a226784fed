#pragma once
// AmbientSoundEntity (record type "AmbientSound"): a trigger volume that plays a positioned sound
// with a fade-in while the current camera is inside it and fades it out when the camera leaves.
// It reacts to the camera only, whatever the record says.
//
//   "AmbientSound" (text; "none" plays nothing), "FadeIn", "FadeOut" (milliseconds)
#include <cstdint>

#include "Entities/Triggers/TriggerBase.h"
#include "pell.h"

class AmbientSoundEntity : public TriggerBase {
  DECLARE_TYPE_IDENTITY(AmbientSoundEntity, "AmbientSoundEntity", TriggerBase)
 public:
  explicit AmbientSoundEntity(const EntityTemplate& entityTemplate);

  void SyncTransformFromNode() override;
  // Starts the sound at the entity's position unless it is playing.
  void OnEnter(GameEntity* entity) override;
  // Stops a playing sound with the fade-out; a later entry starts a new one.
  void OnExit(GameEntity* entity) override;

  const pell::EmitterHandle& GetEmitter() const { return emitter_; }

  kiv::String soundName;
  std::uint32_t fadeInMs = 0;
  std::uint32_t fadeOutMs = 0;

 private:
  pell::EmitterHandle emitter_;
};
