#pragma once
// The program's sound: the audio output (SDL2 in a window; headless, or in a window on a machine
// without a sound device, the capture backend, which renders only when pulled, one frame's worth
// per frame), the engine's memory hooks, and, while
// the game's start does not start the sound layer itself, the sound layer on the data folder's
// packs ("setup.pellpack", "base_sounds.pellpack"), playing a sound and a music track.
#include <cstdint>
#include <memory>

class MusicChannel;
class SoundMgr;

namespace app {

class SoundStart {
 public:
  // The sound the program plays at start, and its music track.
  static constexpr const char* kSound = "demo_click";
  static constexpr const char* kMusic = "demo_music";

  // Before the game starts: chooses the output and installs the memory hooks. Headless, the
  // engine runs without its update threads: each frame steps them.
  explicit SoundStart(bool headless);
  // Ends what it started (the music channel and the sound manager, with the engine).
  ~SoundStart();
  SoundStart(const SoundStart&) = delete;
  SoundStart& operator=(const SoundStart&) = delete;

  // After the game's start: starts the sound layer unless the game did, then plays the sound and
  // pushes the music track.
  void Start();
  // Once per frame: the sound manager's update; headless, one step of the engine's two threads
  // and `seconds` of output.
  void Frame(double seconds);
  // A window without a sound device: the output is the capture backend's, stepped each frame as
  // headless and not heard.
  bool Silent() const { return silent_; }

 private:
  bool headless_;
  bool silent_ = false;
  std::unique_ptr<SoundMgr> manager_;
  std::unique_ptr<MusicChannel> music_;
  int peak_ = 0;
};

}  // namespace app
