// Emitters on the real output driver over the capture backend: a sox-made WAV comes out as the file
// holds it, and halved at half gain; a play into a full least-audible bank does not wait for the
// parameter mutex; a failed source takes its playing emitters with it while the output mixes; and
// the real update threads play, change and release emitters while the game thread calls in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "PellTestDecoders.h"
#include "PellTestEngine.h"
#include "pell.h"
#include "pell_decoder.h"
#include "pell_internal.h"
#include "testkit/PellEngine.h"
#include "testkit/PellHooks.h"
#include "testkit/TempDir.h"
#include "testkit/ToolFiles.h"

namespace {

using pell::DataSourceHandle;
using pell::EmitterHandle;
using testkit::FreshPellEngine;

pell::DataSourceParams WaveFile(const std::string& path) {
  pell::DataSourceParams params;
  params.streamType = pell::kStreamTypeCFile;
  params.streamParameters = path.c_str();
  params.decoderType = pell::kDecoderTypeMSWav;
  return params;
}

TEST(EmitterOutput, ASoxMadeStereoWavComesOutAsTheFileAndHalvedAtHalfGain) {
  const std::string path = testkit::ToolSound("pcm16_stereo.wav");
  const std::vector<std::int16_t> reference = pell_test::ReadS16(path + ".s16");
  struct Case {
    float gain;
    std::int32_t q14;  // the gain as the mixer applies it
  };
  for (const Case& c : {Case{1.0f, 16384}, Case{0.5f, 8192}}) {
    SCOPED_TRACE(c.gain);
    FreshPellEngine::Options options;
    options.capture.record = true;
    FreshPellEngine harness(options);
    pell::PellEngine& engine = harness.Engine();
    const DataSourceHandle source = engine.LoadDataSource(WaveFile(path));
    ASSERT_TRUE(engine.IsDataSourceLoaded(source));
    pell::EmitterParams params;
    params.gain = c.gain;
    std::atomic<int> stopped{0};
    params.eventUserData = &stopped;
    params.eventCallback = [](EmitterHandle*, void* count, std::int32_t code) {
      if (code == 4) ++*static_cast<std::atomic<int>*>(count);
    };
    {
      const EmitterHandle emitter = engine.CreateEmitter(source, params);
      ASSERT_TRUE(engine.IsValid(emitter));
      engine.Play(emitter, 0);
      for (int guard = 0; guard < 20000 && stopped == 0; ++guard) {
        harness.StepEmitters(0.01f);
        harness.Backend()->Pull(256);
      }
      EXPECT_EQ(stopped, 1);
      // The last block the mixer rendered ahead reaches the recording.
      for (int more = 0; more < 8; ++more) harness.Backend()->Pull(256);
    }
    const std::vector<std::int16_t> played(harness.Backend()->Recorded(),
                                           harness.Backend()->Recorded() + 2 * harness.Backend()->RecordedFrames());
    // Sample for sample, up to the fade-out that the end of the data makes in the last block.
    const std::size_t frames = static_cast<std::size_t>(engine.GetDuration(source) * 44100.0f + 0.5f);
    ASSERT_GE(reference.size(), 2 * frames);
    ASSERT_GT(played.size(), 2 * frames);
    const std::size_t compared = 2 * (frames - 132);
    std::vector<std::int16_t> expected(compared);
    for (std::size_t i = 0; i < compared; ++i) {
      expected[i] = static_cast<std::int16_t>((c.q14 * static_cast<std::int32_t>(reference[i])) >> 14);
    }
    EXPECT_EQ(pell_test::MaxDifference(pell_test::Slice(played, 0, compared), expected), 0);
  }
}

TEST(EmitterOutput, APlayIntoAFullLeastAudibleBankDoesNotWaitForTheParameterMutex) {
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  const pell_test::RawSound sound(22050, 1);
  const DataSourceHandle source = engine.LoadDataSource(sound.Params());
  pell::PriorityBankDesc bank;
  bank.name = "default";
  bank.limits[bank.limitIndex] = 2;
  bank.stealMode = 3;
  ASSERT_TRUE(engine.SetPriorityBank(0, bank));
  engine.SetParameterInt(2, 2);
  engine.SetListenerPosition(1.0f, 0.0f, 0.0f);
  std::vector<EmitterHandle> emitters;
  for (float x : {30.0f, 20.0f, 0.0f}) {
    pell::EmitterParams params;
    params.position[0] = x;
    params.maxDistance = 100.0f;
    emitters.push_back(engine.CreateEmitter(source, params));
  }
  engine.Play(emitters[0], 0);
  engine.Play(emitters[1], 0);
  harness.StepEmitters(0.01f);

  std::promise<void> held;
  std::promise<void> release;
  std::thread holder([&] {
    pell::ScopedLock lock(harness.Internal().GetParameterMutex());
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  auto play = std::async(std::launch::async, [&] { engine.Play(emitters[2], 0); });
  const bool done = play.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  release.set_value();
  holder.join();
  play.wait();
  ASSERT_TRUE(done) << "Play waited for the parameter mutex";
  // The farthest one from the listener gave way.
  EXPECT_TRUE(engine.IsPlaying(emitters[2]));
  EXPECT_EQ(engine.GetEmitterState(emitters[0]), 33);
  EXPECT_EQ(engine.GetEmitterState(emitters[1]), 1);
}

TEST(EmitterOutput, AFailedSourceTakesItsPlayingEmittersWithItWhileTheOutputMixes) {
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  testkit::TempDir dir;
  const std::string notWave = dir.Write("noise.wav", std::string(300, 'x')).string();
  const pell_test::RawSound sound(22050, 1);
  const DataSourceHandle good = engine.LoadDataSource(sound.Params());
  const DataSourceHandle failing = engine.LoadDataSourceAsync(WaveFile(notWave));
  const EmitterHandle playing = engine.CreateEmitter(good, {});
  const EmitterHandle stepped = engine.CreateEmitterAsync(failing, {});
  engine.Play(playing, 0);
  engine.Play(stepped, 0);
  harness.StepEmitters(0.01f);  // adopted; the asynchronous one waits for its source
  harness.Backend()->Pull(512);
  harness.StepSources();  // the source fails
  harness.StepEmitters(0.01f);
  const EmitterHandle fresh = engine.CreateEmitterAsync(failing, {});  // in the new map
  engine.Play(fresh, 0);
  EXPECT_EQ(harness.Internal().GetEmitterCount(), 3u);
  harness.StepSources();  // destroyed with both of its emitters
  EXPECT_EQ(harness.Internal().GetEmitterCount(), 1u);
  EXPECT_FALSE(engine.IsValid(stepped));
  EXPECT_FALSE(engine.IsValid(fresh));
  EXPECT_FALSE(engine.IsDataSourceLoaded(failing));
  // Nothing left refers to them: the steps, the mixer and the commands go on.
  for (int i = 0; i < 4; ++i) {
    harness.StepEmitters(0.01f);
    harness.Backend()->Pull(512);
  }
  engine.Stop(stepped, 0);
  engine.SetGain(fresh, 0.5f, 0);
  EXPECT_EQ(engine.GetEmitterState(fresh), 0);
  EXPECT_EQ(engine.GetEmitterState(playing), 1);
}

TEST(EmitterThreads, TheRealThreadsPlayChangeAndReleaseEmittersWhileTheGameCallsIn) {
  testkit::FakePellTime time;  // the threads' sleeps are recorded and return at once
  FreshPellEngine::Options options;
  options.threads = true;
  FreshPellEngine harness(options);
  pell::PellEngine& engine = harness.Engine();
  ASSERT_TRUE(engine.HasThreads());
  const pell_test::RawSound mono(4410, 1);
  const pell_test::RawSound stereo(4410, 2);
  pell::GroupDesc desc;
  desc.name = "effects";
  const std::int32_t group = engine.AddGroup(desc);
  pell::PriorityBankDesc bank;
  bank.name = "few";
  bank.limits[bank.limitIndex] = 3;
  bank.stealMode = 3;
  const std::int32_t few = engine.AddPriorityBank(bank);
  std::atomic<int> events{0};

  std::vector<EmitterHandle> kept;
  for (int round = 0; round < 24; ++round) {
    const DataSourceHandle source =
        engine.LoadDataSource((round % 2 ? stereo : mono).Params(round % 3 == 0 ? pell::kLoadAsync : 0));
    pell::EmitterParams params;
    params.group = round % 2 ? group : -1;
    params.priorityBank = round % 4 == 0 ? few : 0;
    params.position[0] = static_cast<float>(round);
    params.randomPitch = true;
    params.randomPitchMaximum = 100.0f;
    params.eventUserData = &events;
    params.eventCallback = [](EmitterHandle* emitter, void* count, std::int32_t) {
      ++*static_cast<std::atomic<int>*>(count);
      // A callback may call back into the engine.
      pell::GetPellEngine()->IsPlaying(*emitter);
    };
    EmitterHandle emitter =
        round % 3 == 0 ? engine.CreateEmitterAsync(source, params) : engine.CreateEmitter(source, params);
    engine.Play(emitter, 0);
    engine.SetGain(emitter, 0.5f, 0);
    if (round % 2 == 0) kept.push_back(emitter);  // the others play to their end unheld
    if (round % 5 == 0) engine.PauseGroup(group, 0);
    if (round % 5 == 2) engine.ResumeGroup(group, 0);
    if (round % 7 == 0) {
      engine.SuspendOutput();
      engine.ResumeOutput();
    }
    if (round % 3 == 1 && !kept.empty()) engine.Stop(kept.front(), 0);
    engine.SetListenerPosition(static_cast<float>(round), 0, 0);
    time.Advance(0.02);
    harness.Backend()->Pull(512);
    ASSERT_TRUE(time.WaitForSleeps(time.Sleeps().size() + 4));
  }
  {
    EmitterHandle found[4];
    EXPECT_GT(engine.GetEmitters(engine.GetDataSource(kept.back()), found, 4), 0);
  }
  for (const EmitterHandle& e : kept) engine.Stop(e, 0);
  kept.clear();
  // Everything ends and is released: the emitters, then their sources.
  for (int wait = 0; wait < 400; ++wait) {
    if (harness.Internal().GetEmitterCount() + harness.Internal().GetDataSourceCount() == 0) break;
    time.Advance(0.05);
    harness.Backend()->Pull(4096);
    ASSERT_TRUE(time.WaitForSleeps(time.Sleeps().size() + 2));
  }
  EXPECT_EQ(harness.Internal().GetEmitterCount(), 0u);
  EXPECT_EQ(harness.Internal().GetDataSourceCount(), 0u);
  EXPECT_GT(events.load(), 0);
}

}  // namespace
