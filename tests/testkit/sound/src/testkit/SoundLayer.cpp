/*
 * Writes a setup pack and a base pack into a temporary folder, then starts a SoundMgr on them. The
 * constructor and destructor bracket the manager's life: the file operations saved by the member
 * initialiser come back only once the manager is gone.
 */
#include "testkit/SoundLayer.h"

#include "Sound/SoundFileHooks.h"
#include "testkit/WavBuilder.h"

namespace testkit {

SoundPackSpec ToneSoundPack(const std::vector<ToneSound>& sounds, const std::string& group) {
  SoundPackSpec spec;
  spec.name = "base_sounds";
  spec.uid = 2000;
  spec.groups = {group};
  for (const ToneSound& sound : sounds) {
    // The wave file is named after the sound, so names within one pack must be distinct.
    const std::string wave = sound.name + ".wav";
    spec.sounds.push_back({sound.name, {wave}, {}, group, sound.loop, sound.positional});
    spec.files.push_back({wave, ToneWav(sound.seconds, {sound.hertz}, 12000)});
  }
  return spec;
}

GamePackPaths WriteGamePacks(const TempDir& dir, const SoundPackSpec& base) {
  SoundPackSpec setup;
  setup.name = "setup";
  setup.uid = 1000;
  setup.setup = true;
  // Both packs list the same groups.
  setup.groups = base.groups;
  return {dir.Write("setup.pellpack", WriteSoundPack(setup)).string(),
          dir.Write(base.name + ".pellpack", WriteSoundPack(base)).string()};
}

SoundLayer::SoundLayer(const std::vector<ToneSound>& sounds, const std::string& group) {
  const GamePackPaths packs = WriteGamePacks(soundDir, ToneSoundPack(sounds, group));
  soundManager = std::make_unique<SoundMgr>();
  soundManager->Init(3, SoundFileHooks::Table());
  // The setup pack has to load first; if it fails, the base pack is not tried and soundsReady
  // stays false.
  soundsReady = soundManager->InitDescriptorManager(packs.setup.c_str(), 2) &&
                soundManager->LoadSoundPack(packs.base.c_str()) == kiv::String("base_sounds");
}

SoundLayer::~SoundLayer() {
  // The manager goes first, so that it never runs on the restored file operations.
  soundManager.reset();
  pell::PellSetFileOps(savedFileOps);
}

}  // namespace testkit
