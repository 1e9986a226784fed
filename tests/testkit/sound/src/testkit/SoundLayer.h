#pragma once
// The game's sound layer (its sound manager with the game's file hooks) on a fresh audio engine
// (capture output, update threads off: the test steps them) with the pack pair the game loads at
// start written for the test: "setup.pellpack", which creates the groups, and "base_sounds.pellpack".
//
// As a base class made before a level, the layer outlives the level's entities (they hold
// emitters); a fixture whose level goes first lists it after the level's base.
#include <memory>
#include <string>
#include <vector>

#include "Sound/SoundMgr.h"
#include "pell.h"
#include "testkit/PellEngine.h"
#include "testkit/SoundPackWriter.h"
#include "testkit/TempDir.h"

namespace testkit {

// A sound of the base pack that plays its own wave file "<name>.wav": a tone of that length and
// pitch.
struct ToneSound {
  std::string name;
  double seconds = 1.0;
  double hertz = 440;
  bool loop = false;
  bool positional = true;  // 3-D placement
};

// The base pack ("base_sounds", UID 2000) of those sounds, all in the one group.
SoundPackSpec ToneSoundPack(const std::vector<ToneSound>& sounds, const std::string& group = "k_sfx");

// The pack pair written into the folder: the setup pack (UID 1000) creating the groups of the base
// pack, and the base pack.
struct GamePackPaths {
  std::string setup;
  std::string base;
};
GamePackPaths WriteGamePacks(const TempDir& dir, const SoundPackSpec& base);

class SoundLayer {
 public:
  // The manager started in load mode 3; soundsReady tells whether both packs loaded.
  explicit SoundLayer(const std::vector<ToneSound>& sounds, const std::string& group = "k_sfx");
  ~SoundLayer();
  SoundLayer(const SoundLayer&) = delete;
  SoundLayer& operator=(const SoundLayer&) = delete;

  // One source step, one emitter step of dt seconds.
  void Step(float dt) {
    soundEngine.StepSources();
    soundEngine.StepEmitters(dt);
  }

  TempDir soundDir;
  pell::PellFileOps savedFileOps = pell::PellGetFileOps();
  FreshPellEngine soundEngine;
  std::unique_ptr<SoundMgr> soundManager;
  bool soundsReady = false;
};

}  // namespace testkit
