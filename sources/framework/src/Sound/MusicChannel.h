#pragma once
// The music channel: a stack of music tracks. Starting a track pauses the one underneath, stopping
// the top track resumes the one below, and a jingle pushed with pop-on-stop comes off the stack by
// itself when it ends.
//
// The game's main thread works the stack, and the engine's emitter-update thread pops it when a
// jingle stops: one mutex guards the stack and is taken before any engine call, so the engine
// (which calls events with no lock of its own held) never waits on the channel while holding one.
#include <cstdint>
#include <deque>
#include <mutex>

#include "core/KivString.h"
#include "pell.h"

struct MusicTrack {
  kiv::String name;
  pell::EmitterHandle emitter;  // empty when the start failed
};

// A volume the channel moves to and the milliseconds it takes.
struct MusicVolume {
  float volume = 1.0f;
  std::int32_t durationMs = 500;
};

class MusicChannel {
 public:
  // Becomes the process-wide channel.
  MusicChannel();
  ~MusicChannel();
  MusicChannel(const MusicChannel&) = delete;
  MusicChannel& operator=(const MusicChannel&) = delete;

  static MusicChannel* Instance();

  // Makes name the only track: "" stops everything at once; the current track (names compare
  // ignoring case) is only resumed with the fade when paused, never restarted; any other name stops
  // every track at once, then starts (fade-in in seconds) and pushes it, also when it did not
  // start, so an unknown name is not tried again while it stays current.
  void Play(const kiv::String& name, float fade);
  // The same name as the top track resumes it; otherwise pauses the top track, starts the new one
  // (fade in seconds) and pushes it, also when it did not start.
  void PushTrack(const kiv::String& name, bool popOnStop, float fade);
  void Pause(float fade);
  // Resumes the top track only when it is paused.
  void Resume(float fade);
  // Stops and pops the top track, then plays the one below again.
  void Stop(float fade);
  // Stops every track of the stack (fade in seconds) and empties it; nothing is resumed.
  void StopAll(float fade);
  // The top track's name; empty for an empty stack.
  kiv::String GetCurrentTrack();
  std::size_t GetTrackCount();
  // Whether the top track's emitter is playing (false for an empty stack).
  bool IsCurrentPlaying();
  // A jingle's emitter event hook: its stop pops it when it is still the top track.
  static void OnTrackEvent(pell::EmitterHandle* emitter, void* data, std::int32_t event);

  // The volumes the channel moves through (used by the game's music player).
  std::deque<MusicVolume> volumes{MusicVolume{}};

 private:
  void PauseLocked(float fade);
  void ResumeLocked(float fade);
  void StopLocked(float fade);
  void StopAllLocked(float fade);
  void StartLocked(const kiv::String& name, bool popOnStop, float fade);

  std::mutex mutex_;
  std::deque<MusicTrack> tracks_;
};
