#pragma once
// The sound layer on a fresh audio engine (capture backend; update threads off unless asked, the
// test steps them) with the game's file hooks, a fake wall clock, and the setup pack and a sound pack
// of two groups (music and effects) written on disk by the pack writers; the manager starts when
// the test says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Sound/SoundFileHooks.h"
#include "Sound/SoundMgr.h"
#include "testkit/LogCapture.h"
#include "testkit/NativeContainerWriter.h"
#include "testkit/PellArchiveWriters.h"
#include "testkit/PellEngine.h"
#include "testkit/SoundLayer.h"
#include "testkit/SoundPackWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WavBuilder.h"

namespace sound_test {

// A bundle whose one sound, "bundled", is rebuilt by copying a native container image (0.1 s of a
// constant stereo signal) out of the bundle, and the bundle's index.
inline std::pair<std::string, std::string> Bundle() {
  testkit::NativeContainerWriter native;
  native.AddSegment(testkit::NativeConstantPcm(8000, 4410), 4410);
  native.AddSequenceState("main", {0});
  const std::string image = native.Bytes();
  testkit::ZetArchiveWriter bundle;
  bundle.File("image.pln", image);
  const std::string size = std::to_string(image.size());
  return {bundle.BuildEndIndex(), "{\"bundled\":{\"filesize\":" + size +
                                      ",\"components\":[{\"name\":\"image.pln\",\"operation\":\"copy\","
                                      "\"offset\":0,\"size\":" +
                                      size + "}]}}"};
}

inline testkit::SoundPackSpec BaseSounds() {
  testkit::SoundPackSpec spec;
  spec.name = "base_sounds";
  spec.uid = 2000;
  spec.groups = {"k_bgm", "k_sfx"};
  spec.sounds = {
      {"click", {"click.wav"}, {}, "k_sfx"},
      {"alias", {"click.wav"}, {}, "k_sfx"},  // the same wave as "click"
      {"music", {"music.wav"}, {}, "k_bgm", true},
      {"jingle", {"jingle.wav"}, {}, "k_bgm"},
      {"secret", {"click.wav"}, {}, "k_sfx", false, false, true},
      {"silent", {}, {}, "k_sfx"},  // nothing to play
      {"strange", {"strange.aiff"}, {}, "k_sfx"},
      {"kit", {}, {"click", "jingle"}, "k_sfx"},
      {"placed", {"placed.wav"}, {}, "k_sfx", false, true},
      {"bundled", {"sounds.pab"}, {}, "k_sfx"},
      {"rare", {"click.wav"}, {}, "k_sfx", false, false, false, 2},  // every other trigger sits out
  };
  spec.files = {{"click.wav", testkit::ToneWav(0.05, {1000}, 12000)},
                {"music.wav", testkit::ToneWav(1.0, {220}, 12000)},
                {"jingle.wav", testkit::ToneWav(0.1, {660}, 12000)},
                {"placed.wav", testkit::ToneWav(0.05, {500}, 12000)},
                {"strange.aiff", "FORM"},
                {"sounds.pab", Bundle().first},
                {"sounds.json", Bundle().second}};
  return spec;
}

class SoundTest : public ::testing::Test {
 protected:
  explicit SoundTest(bool threads = false) : engine_(Options(threads)) {
    const testkit::GamePackPaths packs = testkit::WriteGamePacks(dir_, BaseSounds());
    setup_ = packs.setup;
    base_ = packs.base;
    manager_ = std::make_unique<SoundMgr>();
    manager_->SetWallClock([this] { return now_; });
  }
  ~SoundTest() override {
    manager_.reset();
    pell::PellSetFileOps(savedOps_);
  }

  static testkit::FreshPellEngine::Options Options(bool threads) {
    testkit::FreshPellEngine::Options options;
    options.threads = threads;
    return options;
  }

  // The game's start: engine with the game's hooks, the setup pack, the sound pack.
  void Start() {
    manager_->Init(3, SoundFileHooks::Table());
    LoadPacks();
  }
  void LoadPacks() {
    ASSERT_TRUE(manager_->InitDescriptorManager(setup_.c_str(), 2)) << LogText();
    ASSERT_EQ(manager_->LoadSoundPack(base_.c_str()), kiv::String("base_sounds"));
  }
  std::string LogText() {
    std::string text;
    for (const std::string& line : log_.Lines()) text += line;
    return text;
  }
  // One source step (asynchronous loads), one emitter step of dt seconds, and dt seconds of output
  // (the mixer plays its queued buffers only as the output pulls).
  void Step(float dt = 0.02f) {
    engine_.StepSources();
    engine_.StepEmitters(dt);
    if (engine_.Backend()) engine_.Backend()->PullSeconds(dt);
  }

  testkit::LogCapture log_;
  testkit::TempDir dir_;
  pell::PellFileOps savedOps_ = pell::PellGetFileOps();
  testkit::FreshPellEngine engine_;
  std::string setup_, base_;
  std::int64_t now_ = 1'000'000;
  std::unique_ptr<SoundMgr> manager_;
};

}  // namespace sound_test
