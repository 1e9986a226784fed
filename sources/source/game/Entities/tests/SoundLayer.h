#pragma once
// The sound layer on a fresh audio engine (capture output) with a sound pack written for the test:
// a looping sound of each name given, all in the group "k_sfx". Made before a level and gone after
// it (the level's entities hold emitters).
#include <memory>
#include <string>
#include <vector>

#include "Sound/SoundFileHooks.h"
#include "Sound/SoundMgr.h"
#include "testkit/PellEngine.h"
#include "testkit/SoundPackWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WavBuilder.h"

namespace entities_test {

class SoundLayer {
 protected:
  explicit SoundLayer(const std::vector<std::string>& names = {"birds"}) {
    testkit::SoundPackSpec setup;
    setup.name = "setup";
    setup.uid = 1000;
    setup.setup = true;
    setup.groups = {"k_sfx"};
    testkit::SoundPackSpec sounds;
    sounds.name = "base_sounds";
    sounds.uid = 2000;
    sounds.groups = {"k_sfx"};
    for (const std::string& name : names) {
      sounds.sounds.push_back({name, {name + ".wav"}, {}, "k_sfx", true, true});
      sounds.files.push_back({name + ".wav", testkit::ToneWav(1.0, {440}, 12000)});
    }
    const std::string setupPath = soundDir_.Write("setup.pellpack", testkit::WriteSoundPack(setup)).string();
    const std::string soundsPath = soundDir_.Write("base_sounds.pellpack", testkit::WriteSoundPack(sounds)).string();
    manager_ = std::make_unique<SoundMgr>();
    manager_->Init(3, SoundFileHooks::Table());
    ready_ = manager_->InitDescriptorManager(setupPath.c_str(), 2) &&
             manager_->LoadSoundPack(soundsPath.c_str()) == kiv::String("base_sounds");
  }
  ~SoundLayer() {
    manager_.reset();
    pell::PellSetFileOps(savedOps_);
  }
  // One source step, one emitter step of dt seconds.
  void Step(float dt) {
    engine_.StepSources();
    engine_.StepEmitters(dt);
  }

  testkit::TempDir soundDir_;
  pell::PellFileOps savedOps_ = pell::PellGetFileOps();
  testkit::FreshPellEngine engine_;
  std::unique_ptr<SoundMgr> manager_;
  bool ready_ = false;
};

}  // namespace entities_test
