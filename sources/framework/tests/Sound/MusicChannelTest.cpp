// The music channel's track stack over the sound manager: pushing, pausing and resuming, a
// jingle's natural stop bringing the track underneath back, stops of tracks that are not on top,
// failed starts; the group ids; and the stack and the cached sounds' counts with the engine's own
// update threads delivering the events (the run the thread sanitizer checks).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "testkit/SoundFixture.h"
#include "Sound/GameSound.h"
#include "Sound/MusicChannel.h"
#include "Sound/Sound.h"

namespace {

using sound_test::SoundTest;

class MusicChannelTest : public SoundTest {
 protected:
  // Steps until the condition holds (at most `steps` steps of 20 ms); whether it held.
  bool StepUntil(const std::function<bool()>& condition, int steps = 100) {
    for (int i = 0; i < steps && !condition(); ++i) Step();
    return condition();
  }
  pell::PellEngine& Engine() { return engine_.Engine(); }
};

TEST_F(MusicChannelTest, PushPauseResumeAndAJinglesNaturalStop) {
  Start();
  MusicChannel channel;
  EXPECT_EQ(MusicChannel::Instance(), &channel);
  EXPECT_EQ(channel.GetCurrentTrack(), kiv::String());
  ASSERT_EQ(channel.volumes.size(), 1u);
  EXPECT_FLOAT_EQ(channel.volumes.front().volume, 1.0f);
  EXPECT_EQ(channel.volumes.front().durationMs, 500);

  channel.PushTrack("music", false, 0.0f);
  ASSERT_TRUE(StepUntil([&] { return manager_->GetCachedSound("music") != nullptr; }));
  CachedSound* music = manager_->GetCachedSound("music");
  music->Release();
  music->Release();
  ASSERT_TRUE(StepUntil([&] { return music->playingCount.load() == 1; }));
  EXPECT_EQ(channel.GetCurrentTrack(), kiv::String("MUSIC"));  // names compare ignoring case

  // The same name again: a paused top track resumes, nothing is pushed.
  channel.Pause(0.0f);
  ASSERT_TRUE(StepUntil([&] { return music->playingCount.load() == 0; }));
  channel.PushTrack("Music", false, 0.0f);
  EXPECT_EQ(channel.GetTrackCount(), 1u);
  ASSERT_TRUE(StepUntil([&] { return music->playingCount.load() == 1; }));
  channel.PushTrack("music", false, 0.0f);  // playing: left alone
  EXPECT_EQ(channel.GetTrackCount(), 1u);

  // A jingle over it pauses the music; when the jingle ends by itself it is popped and the music
  // plays again.
  channel.PushTrack("jingle", true, 0.0f);
  EXPECT_EQ(channel.GetTrackCount(), 2u);
  EXPECT_EQ(channel.GetCurrentTrack(), kiv::String("jingle"));
  ASSERT_TRUE(StepUntil([&] { return music->playingCount.load() == 0; }));
  ASSERT_TRUE(StepUntil([&] { return channel.GetTrackCount() == 1u; }));
  EXPECT_EQ(channel.GetCurrentTrack(), kiv::String("music"));
  ASSERT_TRUE(StepUntil([&] { return music->playingCount.load() == 1; }));

  // A stop on a stack of one leaves it empty and plays nothing; on an empty stack it does nothing.
  channel.Stop(0.0f);
  EXPECT_EQ(channel.GetTrackCount(), 0u);
  channel.Stop(0.0f);
  channel.Resume(0.0f);
  channel.Pause(0.0f);
  ASSERT_TRUE(StepUntil([&] { return music->playingCount.load() == 0; }));
}

TEST_F(MusicChannelTest, StopsOfOtherTracksAndFailedStarts) {
  Start();
  MusicChannel channel;
  // A track that does not start is pushed with an empty handle and popped like any other.
  channel.PushTrack("nothing", true, 0.0f);
  EXPECT_EQ(channel.GetTrackCount(), 1u);
  channel.Pause(0.5f);
  channel.Resume(0.5f);
  channel.Stop(0.0f);
  EXPECT_EQ(channel.GetTrackCount(), 0u);

  // A jingle that is no longer on top stops: nothing changes.
  channel.PushTrack("jingle", true, 0.0f);
  channel.PushTrack("music", false, 0.0f);
  ASSERT_TRUE(StepUntil([&] { return manager_->GetCachedSound("jingle") != nullptr; }));
  CachedSound* jingle = manager_->GetCachedSound("jingle");
  jingle->Release();
  std::vector<pell::EmitterHandle> emitters(4);
  ASSERT_EQ(Engine().GetEmitters(jingle->source, emitters.data(), 4), 1);
  Engine().Stop(emitters[0], 0.0f);
  ASSERT_TRUE(StepUntil([&] { return !Engine().IsValid(emitters[0]) || Engine().GetEmitterState(emitters[0]) == 4; }));
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(channel.GetTrackCount(), 2u);
  EXPECT_EQ(channel.GetCurrentTrack(), kiv::String("music"));
  emitters.clear();
}

TEST_F(MusicChannelTest, GroupIdsResolveOnFirstUse) {
  SoundGroups& groups = SoundGroups::Instance();
  EXPECT_EQ(&groups, &SoundGroups::Instance());
  EXPECT_EQ(*groups.GetGroupId(SoundGroups::kMaster), 0);  // without asking the engine
  EXPECT_EQ(groups.GetGroupId(3), nullptr);
  manager_->Init(3, SoundFileHooks::Table());
  EXPECT_EQ(*groups.GetGroupId(SoundGroups::kMusic), -1);  // no packs yet: asked again next time
  LoadPacks();
  EXPECT_EQ(*groups.GetGroupId(SoundGroups::kMusic), Engine().GetGroupId("k_bgm"));
  EXPECT_EQ(*groups.GetGroupId(SoundGroups::kSfx), Engine().GetGroupId("k_sfx"));
  EXPECT_NE(*groups.GetGroupId(SoundGroups::kMusic), *groups.GetGroupId(SoundGroups::kSfx));
  EXPECT_EQ(AudioGroups::IdByName(GroupNameSfx), Engine().GetGroupId("k_sfx"));
  EXPECT_EQ(AudioGroups::IdByName(kiv::String()), -1);
}

TEST_F(MusicChannelTest, PlayMakesOneTrackTheOnlyOne) {
  Start();
  MusicChannel channel;
  const auto emitters = [&](const char* name) {
    CachedSound* sound = manager_->GetCachedSound(name);
    if (!sound) return -1;
    sound->Release();
    pell::EmitterHandle found[4];
    return Engine().GetEmitters(sound->source, found, 4);
  };
  // The same track twice starts once; a paused current one resumes.
  channel.Play("music", 0.0f);
  channel.Play("MUSIC", 0.3f);
  ASSERT_TRUE(StepUntil([&] { return emitters("music") == 1; }));
  EXPECT_EQ(channel.GetTrackCount(), 1u);
  CachedSound* music = manager_->GetCachedSound("music");
  music->Release();
  ASSERT_TRUE(StepUntil([&] { return music->playingCount.load() == 1; }));
  channel.Pause(0.0f);
  ASSERT_TRUE(StepUntil([&] { return music->playingCount.load() == 0; }));
  channel.Play("music", 0.0f);
  ASSERT_TRUE(StepUntil([&] { return music->playingCount.load() == 1; }));
  EXPECT_EQ(emitters("music"), 1);

  // A third track over two stacked ones stops both at once and leaves one entry.
  channel.PushTrack("jingle", false, 0.0f);
  ASSERT_EQ(channel.GetTrackCount(), 2u);
  channel.Play("click", 0.0f);
  EXPECT_EQ(channel.GetTrackCount(), 1u);
  EXPECT_EQ(channel.GetCurrentTrack(), kiv::String("click"));
  ASSERT_TRUE(StepUntil([&] { return emitters("music") == 0 && emitters("jingle") <= 0; }));

  // An unknown name is kept as the current track and not asked for again.
  log_.Clear();
  channel.Play("nothing", 0.0f);
  const std::size_t firstTry = log_.Lines().size();
  EXPECT_GT(firstTry, 0u) << "the failed start says so";
  channel.Play("nothing", 0.0f);
  EXPECT_EQ(log_.Lines().size(), firstTry);
  EXPECT_EQ(channel.GetTrackCount(), 1u);
  EXPECT_EQ(channel.GetCurrentTrack(), kiv::String("nothing"));

  // "" stops everything; on an empty stack it does nothing.
  channel.PushTrack("music", false, 0.0f);
  channel.Play("", 0.5f);
  EXPECT_EQ(channel.GetTrackCount(), 0u);
  EXPECT_EQ(channel.GetCurrentTrack(), kiv::String());
  channel.Play("", 0.0f);
  EXPECT_EQ(channel.GetTrackCount(), 0u);
}

// The engine's own threads step the emitters and deliver the events while the main thread works
// the stack and plays sounds; the output is pulled here.
class SoundThreadsTest : public SoundTest {
 protected:
  SoundThreadsTest() : SoundTest(true) {}
  // Pulls output until the condition holds or a generous bound passes (the threads run in real
  // time); whether it held.
  bool PullUntil(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition() && std::chrono::steady_clock::now() < giveUp) {
      engine_.Backend()->PullSeconds(0.01);
      std::this_thread::yield();
    }
    return condition();
  }
};

TEST_F(SoundThreadsTest, CountsAndTrackStackWithTheEngineThreadsRunning) {
  Start();
  ASSERT_TRUE(engine_.Engine().HasThreads());
  MusicChannel channel;
  channel.PushTrack("music", false, 0.0f);
  for (int round = 0; round < 3; ++round) {
    channel.PushTrack("jingle", true, 0.0f);
    for (int i = 0; i < 4; ++i) GameSound::Play(*manager_, "click", nullptr, 0.0f);
    // The jingle ends on its own: the emitter thread pops it while this thread reads the stack.
    ASSERT_TRUE(PullUntil([&] { return channel.GetCurrentTrack() == kiv::String("music"); })) << round;
    manager_->Update();
  }
  channel.Stop(0.0f);
  EXPECT_EQ(channel.GetTrackCount(), 0u);
  // Every emitter ends; their records give the entries back.
  ASSERT_TRUE(PullUntil([&] {
    for (const auto& [wave, entry] : manager_->GetCache()) {
      if (entry.emitterCount.load() != 0 || entry.playingCount.load() != 0) return false;
    }
    return true;
  }));
  manager_->PurgeUnused();
  EXPECT_TRUE(manager_->GetCache().empty());
}

}  // namespace
