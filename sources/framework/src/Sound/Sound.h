#pragma once
// What the game does with one cached sound and its emitters: create an emitter (which carries a
// user record naming its cache entry for as long as it lives), play it, stop every emitter of the
// sound, install a user callback, read the duration and the paused state.
#include <cstdint>

#include "pell.h"

class CachedSound;
struct EmitterPlacement;

class Sound {
 public:
  using EmitterFunction = void (*)(pell::EmitterHandle* emitter, float argument);

  // An empty handle when the reference is null or there is no sound manager.
  static pell::EmitterHandle CreateEmitter(CachedSound* sound, const EmitterPlacement* placement, bool async);
  // Creates asynchronously, then plays with the fade-in (seconds).
  static pell::EmitterHandle Play(CachedSound* sound, const EmitterPlacement* placement, float fadeIn);
  // Calls the function on every emitter of the sound's data source with *argument.
  static void ForEachEmitter(CachedSound* sound, EmitterFunction function, const float* argument);
  // The function ForEachEmitter uses to stop every emitter of a sound (argument: the fade-out).
  static void StopEmitter(pell::EmitterHandle* emitter, float fadeOut);
  // Replaces the user callback and data of the emitter's record; the owner stays.
  static void SetCallback(const pell::EmitterHandle& emitter, pell::EmitterEventCallback callback, void* data);
  // Seconds of the data source the emitter plays; 0 when none.
  static float GetDuration(const pell::EmitterHandle& emitter);
  static bool IsPaused(const pell::EmitterHandle& emitter);
  // The event hook of every emitter made here (runs on the engine's emitter-update thread):
  // keeps the entry's playing count and hands the event to the record's user callback.
  static void OnEmitterEvent(pell::EmitterHandle* emitter, void* data, std::int32_t event);
};
