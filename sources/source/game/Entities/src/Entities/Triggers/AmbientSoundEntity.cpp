/*
 * Starts a positioned sound when the camera enters the volume and fades it out when it leaves,
 * with emitter_ linking the two calls.
 */
#include "Entities/Triggers/AmbientSoundEntity.h"

#include "Sound/SoundMgr.h"

AmbientSoundEntity::AmbientSoundEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), TriggerBase(entityTemplate) {}

void AmbientSoundEntity::SyncTransformFromNode() {
  TriggerBase::SyncTransformFromNode();
  // Set after the base has run, so this mask is the one that stands.
  clientsMask = kClientCamera;
  static const kiv::String kNone("none");
  GetString(kiv::String("AmbientSound"), &soundName);
  if (!soundName.IsNull() && soundName == kNone) soundName = kiv::String();
  GetU32(kiv::String("FadeIn"), &fadeInMs);
  GetU32(kiv::String("FadeOut"), &fadeOutMs);
}

void AmbientSoundEntity::OnEnter(GameEntity*) {
  pell::PellEngine* engine = pell::GetPellEngine();
  // A sound still playing is not started a second time.
  if (engine && engine->IsPlaying(emitter_)) return;
  SoundMgr* sounds = SoundMgr::Instance();
  if (!sounds || soundName.IsEmpty()) return;
  EmitterPlacement placement;
  const float* position = GetPosition();
  for (int i = 0; i < 3; ++i) placement.position[i] = position[i];
  emitter_ = sounds->PlaySound(soundName, &placement, static_cast<float>(fadeInMs) / 1000.0f);
}

void AmbientSoundEntity::OnExit(GameEntity*) {
  pell::PellEngine* engine = pell::GetPellEngine();
  if (!engine || !engine->IsPlaying(emitter_)) return;
  engine->Stop(emitter_, static_cast<float>(fadeOutMs) / 1000.0f);
  // Forgetting the handle lets a new entry start another sound while the old one is still fading.
  emitter_ = pell::EmitterHandle();
}
