// The sound manager and sounds on writer-made packs read through the game's file hooks: start-up,
// playing by name into the capture backend, every logged failure, the cache's purge rules on a
// fake clock, the counts an emitter's user record holds, and the file hooks themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "testkit/SoundFixture.h"
#include "Sound/GameSound.h"
#include "Sound/Sound.h"
#include "ios/GameBridge.h"
#include "pell_descriptor_sheet.h"

namespace {

using sound_test::SoundTest;

// The largest sample of what the capture backend renders in `seconds`.
int Loudest(pell::AudioCaptureBackend& backend, double seconds) {
  int loudest = 0;
  for (double done = 0; done < seconds; done += 1024.0 / 44100) {
    const std::int32_t frames = backend.Pull(1024);
    for (std::int32_t i = 0; i < 2 * frames; ++i)
      loudest = std::max(loudest, std::abs(static_cast<int>(backend.LastPull()[i])));
  }
  return loudest;
}

TEST_F(SoundTest, StartsOnTheGamesHooksAndPlaysByNameIntoTheOutput) {
  manager_->Init(3, SoundFileHooks::Table());
  // The game's engine parameters (the setup pack's configuration comes after them).
  const pell::EngineParameters parameters = engine_.Internal().GetParameters();
  EXPECT_EQ(parameters.distanceModel, 2);
  EXPECT_FLOAT_EQ(parameters.dopplerFactor, 2.0f);
  EXPECT_FLOAT_EQ(parameters.speedOfSound, 1497.0f);
  EXPECT_EQ(parameters.enhanced3d, 0);
  EXPECT_EQ(pell::PellGetFileOps().PellFileOpen, SoundFileHooks::Table().PellFileOpen);
  LoadPacks();
  EXPECT_EQ(SoundMgr::Instance(), manager_.get());
  EXPECT_EQ(manager_->LoadMode, 3);
  ASSERT_EQ(manager_->GetLoadedPacks().size(), 1u);
  EXPECT_TRUE(log_.Contains("[SoundMgr] Loading binary soundpack " + base_));
  // The setup pack made the groups the game controls.
  EXPECT_GE(engine_.Engine().GetGroupId("k_sfx"), 0);

  pell::EmitterHandle emitter = GameSound::Play(*manager_, "CLICK", nullptr, 0.0f);
  ASSERT_TRUE(engine_.Engine().IsValid(emitter));
  engine_.StepSources();
  engine_.StepEmitters(0.02f);
  EXPECT_GT(Loudest(*engine_.Backend(), 0.03), 1000);
  const CachedSound& entry = manager_->GetCache().begin()->second;
  EXPECT_EQ(manager_->GetCache().size(), 1u);
  EXPECT_EQ(entry.name, kiv::String("CLICK"));
  EXPECT_EQ(entry.playingCount.load(), 1);
  EXPECT_EQ(entry.emitterCount.load(), 1);
  EXPECT_EQ(entry.refCount.load(), 1);  // the emitter's record; the lookup's reference is back
  EXPECT_NEAR(Sound::GetDuration(emitter), 0.05f, 0.001f);
  EXPECT_FALSE(Sound::IsPaused(emitter));
  engine_.Engine().Pause(emitter, 0.0f);
  Step();
  EXPECT_TRUE(Sound::IsPaused(emitter));
  EXPECT_EQ(entry.playingCount.load(), 0);
  // The emitter ends: its record lets go of the entry.
  engine_.Engine().Stop(emitter, 0.0f);
  emitter = {};
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(entry.emitterCount.load(), 0);
  EXPECT_EQ(entry.refCount.load(), 0);
  EXPECT_EQ(entry.playingCount.load(), 0);
}

TEST_F(SoundTest, EachFailureLogsItsLine) {
  manager_->Init(3, SoundFileHooks::Table());
  const std::string missing = dir_.Str() + "/missing.pellpack";
  struct Row {
    const char* what;
    std::function<void()> act;
    std::string line;  // empty: nothing is logged
  };
  CachedSound orphan(now_);
  orphan.name = "orphan";
  orphan.holderUid = 12345;
  const Row rows[] = {
      {"setup pack missing", [&] { EXPECT_FALSE(manager_->InitDescriptorManager(missing.c_str(), 2)); },
       "[SoundMgr] Failed to init DescriptorManager. (error code 0x80010003)"},
      {"setup pack", [&] { EXPECT_TRUE(manager_->InitDescriptorManager(setup_.c_str(), 2)); }, ""},
      {"sound pack missing", [&] { EXPECT_EQ(manager_->LoadSoundPack(missing.c_str()), kiv::String()); },
       "[SoundMgr] Sound pack " + missing + " has failed to load! (error code 0x80010003)"},
      {"sound pack", [&] { EXPECT_EQ(manager_->LoadSoundPack(base_.c_str()), kiv::String("base_sounds")); }, ""},
      {"unknown name", [&] { EXPECT_EQ(manager_->FindSound("nothing", false), nullptr); },
       "[SoundMgr] Couldn't find UID for nothing"},
      {"hidden sound", [&] { EXPECT_EQ(manager_->FindSound("secret", false), nullptr); },
       "[SoundMgr] Couldn't find UID for secret"},
      {"nothing to resolve", [&] { EXPECT_EQ(manager_->FindSound("silent", false), nullptr); },
       "[SoundMgr] Failed to get Uid for 'silent'"},
      {"no codec", [&] { EXPECT_EQ(manager_->FindSound("strange", false), nullptr); },
       "[SoundMgr] Failed to get data source info."},
      {"plays", [&] { ASSERT_NE(manager_->FindSound("rare", false), nullptr); }, ""},
      {"does not play this time", [&] { EXPECT_EQ(manager_->FindSound("rare", false), nullptr); }, ""},
      {"no emitter description", [&] { EXPECT_TRUE(Sound::CreateEmitter(&orphan, nullptr, false).IsEmpty()); },
       "[SoundMgr] Failed to get emitter info for 'orphan', error " + std::to_string(pell::kDescriptorNoItem)},
  };
  for (const Row& row : rows) {
    log_.Clear();
    row.act();
    const std::vector<std::string> lines = log_.Lines();
    const auto soundLines = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("[SoundMgr] F") != std::string::npos || l.find("[SoundMgr] C") != std::string::npos ||
             l.find("[SoundMgr] S") != std::string::npos;
    });
    if (row.line.empty()) {
      EXPECT_EQ(soundLines, 0) << row.what;
    } else {
      EXPECT_EQ(soundLines, 1) << row.what;
      EXPECT_TRUE(log_.Contains(row.line)) << row.what << ": " << (lines.empty() ? "" : lines.back());
    }
  }
  // The wave without a codec is cached anyway, with an empty source.
  const auto strange = std::find_if(manager_->GetCache().begin(), manager_->GetCache().end(),
                                    [](const auto& e) { return e.second.name == kiv::String("strange"); });
  ASSERT_NE(strange, manager_->GetCache().end());
  EXPECT_EQ(strange->second.source.GetId(), -1);

  // An entry whose source the engine refuses: no emitter.
  CachedSound sourceless(now_);
  sourceless.name = "sourceless";
  sourceless.holderUid = manager_->GetDescriptorManager().GetUid("click");
  log_.Clear();
  EXPECT_TRUE(Sound::CreateEmitter(&sourceless, nullptr, false).IsEmpty());
  EXPECT_TRUE(log_.Contains("[SoundMgr] Failed to create emitter for 'sourceless'"));
  EXPECT_EQ(sourceless.emitterCount.load(), 0);

  // Without a sound manager nothing is created and nothing is said.
  manager_.reset();
  log_.Clear();
  EXPECT_TRUE(Sound::CreateEmitter(&orphan, nullptr, false).IsEmpty());
  EXPECT_EQ(log_.Count("[SoundMgr]"), 0u);
}

// The cache's purge rules, one entry per row, on the fake clock.
TEST_F(SoundTest, CachePurgeRules) {
  Start();
  enum class Hold { kNothing, kReference, kOverReleasedEmitter };
  struct Row {
    const char* what;
    const char* sound;
    Hold hold;
    std::int64_t purgeAge;
    std::int64_t idleMs;  // between the lookup and the update
    bool keptByUpdate;
    bool keptByPurge;
  };
  const Row rows[] = {
      {"purge age 0 keeps everything", "click", Hold::kNothing, 0, 50'000, true, false},
      {"young unused entry", "click", Hold::kNothing, 10'000, 9'999, true, false},
      {"unused for the purge age", "click", Hold::kNothing, 10'000, 10'000, false, false},
      {"referenced entry", "click", Hold::kReference, 10'000, 50'000, true, true},
      {"entry without a source", "strange", Hold::kNothing, 10'000, 50'000, true, false},
      {"live emitter after an over-release", "click", Hold::kOverReleasedEmitter, 10'000, 50'000, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    manager_->PurgeUnused();
    ASSERT_TRUE(manager_->GetCache().empty());
    manager_->PurgeAge = row.purgeAge;
    CachedSound* sound = manager_->FindSound(row.sound, false);
    pell::EmitterHandle emitter;
    if (row.hold == Hold::kOverReleasedEmitter) {
      emitter = Sound::CreateEmitter(sound, nullptr, false);
      ASSERT_TRUE(engine_.Engine().IsValid(emitter));
      sound->Release();
      sound->Release();  // one more than the lookup gave: the count stays at 0
      sound->Release();
      EXPECT_EQ(sound->refCount.load(), 0);
      EXPECT_EQ(sound->emitterCount.load(), 1);
    } else if (row.hold == Hold::kNothing && sound) {
      sound->Release();
    }
    ASSERT_EQ(manager_->GetCache().size(), 1u);
    const std::int64_t created = manager_->GetCache().begin()->second.lastUse;
    now_ += row.idleMs;
    manager_->Update();
    EXPECT_EQ(manager_->GetCache().size(), row.keptByUpdate ? 1u : 0u);
    if (row.keptByUpdate && (row.hold != Hold::kNothing || std::string(row.sound) == "strange") && row.purgeAge > 0) {
      EXPECT_EQ(manager_->GetCache().begin()->second.lastUse, now_);  // refreshed
    } else if (row.keptByUpdate) {
      EXPECT_EQ(manager_->GetCache().begin()->second.lastUse, created);
    }
    manager_->PurgeUnused();
    EXPECT_EQ(manager_->GetCache().size(), row.keptByPurge ? 1u : 0u);
    if (row.hold == Hold::kReference) sound->Release();
    if (row.hold == Hold::kOverReleasedEmitter) {
      engine_.Engine().Stop(emitter, 0.0f);
      emitter = {};
      for (int i = 0; i < 3; ++i) Step();
    }
  }
  manager_->PurgeUnused();
  EXPECT_TRUE(manager_->GetCache().empty());
}

TEST_F(SoundTest, SharedWavesSetsAndManyEmitters) {
  Start();
  // Two sounds over one wave share one entry.
  CachedSound* click = manager_->FindSound("click", false);
  CachedSound* alias = manager_->FindSound("alias", false);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click, alias);
  EXPECT_EQ(click->refCount.load(), 2);
  EXPECT_EQ(manager_->GetCachedSound("alias"), click);
  EXPECT_EQ(SoundLookup::ByName(*manager_, "jingle"), nullptr);  // never loads
  click->Release();
  click->Release();
  click->Release();
  EXPECT_EQ(click->refCount.load(), 0);

  // A set's children are cached without an emitter; a plain sound gets one made and dropped.
  manager_->PreloadSoundSet({"kit"}, 0);
  EXPECT_EQ(manager_->GetCache().size(), 2u);  // click and jingle
  for (const auto& [wave, entry] : manager_->GetCache()) EXPECT_EQ(entry.emitterCount.load(), 0) << wave;
  manager_->PreloadSounds({"music"}, 2);
  EXPECT_EQ(manager_->LoadMode, 3);
  EXPECT_EQ(manager_->GetCache().size(), 3u);

  // 17 emitters of one sound are all visited (the list outgrows the 16 on the stack) and stopped.
  std::vector<pell::EmitterHandle> emitters;
  for (int i = 0; i < 17; ++i) emitters.push_back(manager_->CreateSoundEmitter("click", nullptr, false));
  CachedSound* entry = manager_->GetCachedSound("click");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->emitterCount.load(), 17);
  static int visits;
  static float fade;
  visits = 0;
  const float argument = 0.25f;
  Sound::ForEachEmitter(
      entry,
      [](pell::EmitterHandle* emitter, float f) {
        ++visits;
        fade = f;
        Sound::StopEmitter(emitter, 0.0f);
      },
      &argument);
  EXPECT_EQ(visits, 17);
  EXPECT_FLOAT_EQ(fade, 0.25f);
  emitters.clear();
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(entry->emitterCount.load(), 0);
  entry->Release();
  Sound::ForEachEmitter(
      entry, [](pell::EmitterHandle*, float) { ++visits; }, &argument);
  EXPECT_EQ(visits, 17);
}

// A wave named by a bundle (the bundle and its index lie in the sound pack) is rebuilt from the
// bundle and plays; the load mode plays no part there.
TEST_F(SoundTest, ABundledWaveIsRestoredFromItsBundle) {
  Start();
  CachedSound* sound = manager_->FindSound("bundled", false);
  ASSERT_NE(sound, nullptr) << LogText();
  const pell::AudioBundleHandler::SoundTable* table = manager_->GetBundleHandler().FindBundle("sounds.pab");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->count("bundled"), 1u);
  pell::EmitterHandle emitter = Sound::Play(sound, nullptr, 0.0f);
  sound->Release();
  engine_.StepSources();
  engine_.StepEmitters(0.02f);
  EXPECT_GT(Loudest(*engine_.Backend(), 0.03), 1000);
}

TEST_F(SoundTest, UserCallbacksKeepTheOwner) {
  Start();
  struct Seen {
    std::vector<std::int32_t> events;
  } seen;
  EmitterPlacement placement;
  placement.position[0] = 5.0f;
  EXPECT_TRUE(engine_.Engine().IsValid(manager_->CreateSoundEmitter("placed", &placement, false)));
  pell::EmitterHandle emitter = manager_->PlaySound("jingle", nullptr, 0.0f);
  Sound::SetCallback(
      emitter,
      [](pell::EmitterHandle*, void* data, std::int32_t event) { static_cast<Seen*>(data)->events.push_back(event); },
      &seen);
  // The owner stays on the record.
  EXPECT_EQ(engine_.Engine().GetEmitterCallback(emitter).GetOwner(), manager_->GetCachedSound("jingle"));
  manager_->GetCachedSound("jingle")->Release();
  manager_->GetCachedSound("jingle")->Release();
  for (int i = 0; i < 20 && (seen.events.empty() || seen.events.back() != 4); ++i) Step(0.02f);
  EXPECT_EQ(seen.events, (std::vector<std::int32_t>{1, 4}));
}

TEST(SoundFileHooks, ReadSeekTellAndRefusals) {
  testkit::TempDir dir;
  const std::string path = dir.Write("wave.bin", "0123456789").string();
  const pell::PellFileOps ops = SoundFileHooks::Table();
  EXPECT_EQ(ops.PellFileIsDirectory, nullptr);
  void* file = ops.PellFileOpen(path.c_str(), 6);
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(ops.PellFileRead(buffer, 2, 2, file), 2);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(ops.PellFileRead(buffer, 0, 5, file), 0);
  struct Seek {
    std::int32_t offset, origin, position;
  };
  for (const Seek& s : {Seek{7, 0, 7}, Seek{-3, 1, 4}, Seek{2, 1, 6}, Seek{-4, 2, 6}, Seek{0, 2, 10}, Seek{3, 9, 10}}) {
    EXPECT_EQ(ops.PellFileSeek(file, s.offset, s.origin), 0);
    EXPECT_EQ(ops.PellFileTell(file), s.position) << s.offset << " from " << s.origin;
  }
  ops.PellFileSeek(file, 7, 0);
  EXPECT_EQ(ops.PellFileRead(buffer, 2, 4, file), 1);      // three bytes: one whole element
  EXPECT_EQ(ops.PellFileOpen, &GameBridge::PellFileOpen);  // the bridge's hooks, no copy
  testkit::LogCapture log;
  EXPECT_EQ(ops.PellFileWrite(buffer, 1, 1, file), -1);
  EXPECT_TRUE(log.Contains("PellFileWrite is unsupported!"));
  EXPECT_EQ(ops.PellFileClose(file), 0);
  // A file that is not there is an empty stream.
  void* missing = ops.PellFileOpen((dir.Str() + "/none.bin").c_str(), 6);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(ops.PellFileRead(buffer, 1, 4, missing), 0);
  EXPECT_EQ(ops.PellFileClose(missing), 0);
}

TEST(SoundFileHooks, ReadsCountWholeElementsLeftAndPathsAreNormalised) {
  testkit::TempDir dir;
  dir.Write("sounds/long.bin", std::string(1000, 'x'));
  const pell::PellFileOps ops = SoundFileHooks::Table();
  // The name is normalised (its file part lower-cased), as every data file's is.
  void* file = ops.PellFileOpen((dir.Str() + "/sounds/LONG.BIN").c_str(), 6);
  char buffer[64] = {};
  ops.PellFileSeek(file, -100, 2);
  EXPECT_EQ(ops.PellFileTell(file), 900);
  ops.PellFileSeek(file, 982, 0);  // 18 bytes left
  EXPECT_EQ(ops.PellFileRead(buffer, 4, 10, file), 4);
  EXPECT_EQ(ops.PellFileRead(buffer, 4, 10, file), 0);  // 2 bytes: no whole element
  EXPECT_EQ(ops.PellFileClose(file), 0);
}

TEST(SoundMemoryHooks, ZeroFilledBlocks) {
  const pell::PellMemoryHooks hooks = SoundMgr::MemoryHooks();
  auto* block = static_cast<unsigned char*>(hooks.allocCategory(64, 3, "f", "g", 1));
  auto* other = static_cast<unsigned char*>(hooks.alloc(64, "f", "g", 1));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(std::all_of(block, block + 64, [](unsigned char c) { return c == 0; }));
  EXPECT_TRUE(std::all_of(other, other + 64, [](unsigned char c) { return c == 0; }));
  hooks.free(block);
  hooks.free(other);
  hooks.free(nullptr);
}

}  // namespace
