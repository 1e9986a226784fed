// Emitters through manual emitter steps and fake voices: commands and their fades as scenarios,
// restarts, the start delay, the step's time limit, natural ends and released handles, random
// pitch, groups, event callbacks, user records, the output's suspension, and the feed of native
// music cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PellTestEngine.h"
#include "pell.h"
#include "pell_emitter.h"
#include "pell_interactive_music.h"
#include "pell_internal.h"
#include "pell_random.h"
#include "testkit/PellEngine.h"
#include "testkit/TempDir.h"

namespace {

using pell::DataSourceHandle;
using pell::EmitterHandle;
using pell_test::FakeVoice;
using pell_test::RawSound;
using pell_test::RecordedEngine;

// Steps emitters by hand against fake voices that record what they are given, so that each effect
// can be tied to one step. A command changes the emitter's state at once or leaves a request; the
// next steps move the gain, queue decoded buffers, and start, pause, rewind or stop the voice.
// Consume stands for the device using up queued buffers, and a later step notices that and reports
// the end. State changes reach Events during steps, and sources load or fail in source steps of
// their own.
constexpr float kDt = 0.0625f;  // 1/16 s: fades of whole sixteenths end on exact steps

// The codes an emitter's callback heard.
struct Events {
  std::vector<std::int32_t> codes;
  // Static, to fit the plain function pointer of the callback; the Events object arrives as the
  // user data. It must therefore outlive the emitters that were given it.
  static void Record(EmitterHandle*, void* self, std::int32_t code) {
    static_cast<Events*>(self)->codes.push_back(code);
  }
};

class Emitters : public ::testing::Test {
 protected:
  // The voice the driver gave the emitter.
  FakeVoice* VoiceOf(const EmitterHandle& emitter) {
    pell::DriverSourceInterface* voice = nullptr;
    // For a handle that is no longer valid there is no voice to find, so tests fetch the voice
    // before they let the handle go.
    recorded_.engine.Internal().WithEmitter(emitter, [&voice](pell::EmitterObj& e) { voice = e.GetVoice(); });
    return recorded_.driver->Find(voice);
  }
  void Step(int count = 1, float dt = kDt) {
    for (int i = 0; i < count; ++i) recorded_.engine.StepEmitters(dt);
  }
  pell::EmitterParams WithEvents(pell::EmitterParams params = {}) {
    params.eventCallback = &Events::Record;
    // Emitters made this way share one log: with several of them the codes come mixed, in the
    // order they were heard.
    params.eventUserData = &events_;
    return params;
  }
  EmitterHandle Make(const RawSound& sound, const pell::EmitterParams& params) {
    // The kept handle stops the source from being released under its emitter. Every call loads a
    // source of its own.
    sources_.push_back(engine_.LoadDataSource(sound.Params()));
    return engine_.CreateEmitter(sources_.back(), params);
  }

  RecordedEngine recorded_;
  // Initialised from recorded_, so it must stay declared after it.
  pell::PellEngine& engine_ = recorded_.engine.Engine();
  Events events_;
  std::vector<DataSourceHandle> sources_;
  const RawSound second_{22050, 1};  // 1 s, four buffers of 250 ms
};

// One step of a scenario: a command, or a number of steps, then what the voice and the emitter
// show (a negative expectation is not checked).
struct Act {
  char op;  // P play, S stop, Z pause, R resume, t steps (value = count)
  // Seconds of fade for the commands, a count for 't'.
  float value;
  float gain = -1.0f;
  // The state is 1 playing, 2 paused or 4 stopped, with 16 added while fading in and 32 while
  // fading out. So 17 is playing and fading in, and 33 is fading out towards a pause or a stop
  // alike. The event codes are the plain 1, 2 and 4.
  std::int32_t bits = -1;
};

struct Scenario {
  const char* name;
  std::vector<Act> acts;
  std::vector<std::int32_t> events;
  int voicePauses;
  int voiceStops;
};

TEST_F(Emitters, CommandsFadeAndTakeEffectOnTheStepsThatFollow) {
  // In the first scenario a pause over 0.125 s takes two steps of 1/16 s: gain 0.5, then 0 with
  // the state still 33. The voice is paused one step later, so its last fade step is heard first.
  // In the second, 16 steps of a 2 s stop leave gain 0.5 with 1 s to go; the 0.5 s stop ends that
  // in 8 steps, and the 3 s one is ignored.
  const Scenario scenarios[] = {
      {"pause fades out, pauses once silent; resume fades in from silence",
       {{'P', 0},
        {'t', 1, 1.0f, 1},
        {'Z', 0.125f, -1, 33},
        {'t', 1, 0.5f, 33},
        {'t', 1, 0.0f, 33},
        {'t', 1, 0.0f, 2},
        {'R', 0.5f, -1, 2},
        {'t', 1, 0.125f, 17},
        {'t', 7, 1.0f, 17},
        {'t', 1, 1.0f, 1}},
       {1, 2, 1},
       1,
       0},
      {"a shorter stop shortens the fade-out, a longer one does not lengthen it",
       {{'P', 0},
        {'t', 1, 1.0f, 1},
        {'S', 2},
        {'t', 16, 0.5f, 33},
        {'S', 0.5f},
        {'S', 3},
        {'t', 8, 0.0f, 33},
        {'t', 1, 0.0f, 4}},
       {1, 4},
       0,
       1},
      {"stop during a pause's fade-out stops once faded, with no pause",
       {{'P', 0},
        {'t', 1, 1.0f, 1},
        {'Z', 0.25f},
        {'t', 1, 0.75f, 33},
        {'S', 0.25f},
        {'t', 4, 0.0f, 33},
        {'t', 1, 0.0f, 4}},
       {1, 4},
       0,
       1},
      {"resume on a stopping emitter does nothing",
       {{'P', 0}, {'t', 1, 1.0f, 1}, {'S', 0.25f}, {'R', 0.5f, -1, 33}, {'t', 4, 0.0f, 33}, {'t', 1, 0.0f, 4}},
       {1, 4},
       0,
       1},
      {"pause before the voice started leaves it silent and idle; resume starts it",
       {{'P', 0}, {'Z', 0.25f}, {'t', 2, 0.0f, 4}, {'R', 0}, {'t', 1, 1.0f, 1}},
       {1},
       2,
       0},
      {"play on a paused emitter resumes it with the fade-in",
       {{'P', 0}, {'t', 1, 1.0f, 1}, {'Z', 0}, {'t', 2, 0.0f, 2}, {'P', 0.25f}, {'t', 1, 0.25f, 17}, {'t', 4, 1.0f, 1}},
       {1, 2, 1},
       1,
       0},
      {"stop on an emitter that never played stops it at once", {{'S', 1.0f, -1, 4}, {'t', 1, -1, 4}}, {4}, 0, 0},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    events_.codes.clear();
    EmitterHandle emitter = Make(second_, WithEvents());
    ASSERT_TRUE(engine_.IsValid(emitter));
    // Expectations are checked after commands as well as steps. That is how the scenarios show
    // that Pause sets 33 at once, while Resume on a paused emitter leaves 2 until the next step.
    for (std::size_t i = 0; i < s.acts.size(); ++i) {
      const Act& a = s.acts[i];
      SCOPED_TRACE(testing::Message() << "act " << i << " " << a.op << a.value);
      switch (a.op) {
        case 'P':
          engine_.Play(emitter, a.value);
          break;
        case 'S':
          engine_.Stop(emitter, a.value);
          break;
        case 'Z':
          engine_.Pause(emitter, a.value);
          break;
        case 'R':
          engine_.Resume(emitter, a.value);
          break;
        default:
          Step(static_cast<int>(a.value));
          break;
      }
      if (a.gain >= 0.0f) {
        EXPECT_FLOAT_EQ(VoiceOf(emitter)->gain, a.gain);
      }
      if (a.bits >= 0) {
        EXPECT_EQ(engine_.GetEmitterState(emitter), a.bits);
      }
    }
    EXPECT_EQ(events_.codes, s.events);
    // Counts calls on the voice, not state changes: a stop that overtakes a pause must never have
    // paused it.
    EXPECT_EQ(VoiceOf(emitter)->pauses, s.voicePauses);
    EXPECT_EQ(VoiceOf(emitter)->stops, s.voiceStops);
  }
}

TEST_F(Emitters, PlayOnAPlayingEmitterRestartsFromTheBeginningWithAFadeIn) {
  EmitterHandle emitter = Make(second_, WithEvents());
  engine_.Play(emitter, 0);
  Step(2);
  FakeVoice* voice = VoiceOf(emitter);
  voice->Consume(1);
  const std::vector<std::uint8_t> first = voice->played;
  // 250 ms are 5512.5 frames, cut to 5512 whole frames of 2 bytes.
  ASSERT_EQ(first.size(), 11024u);  // 250 ms of 22 050 Hz mono
  ASSERT_EQ(engine_.GetEmitterState(emitter), 1);

  // A playing voice still holds old buffers, so the restart takes two steps: one rewinds and
  // empties the queue, the next feeds and starts it.
  engine_.Play(emitter, 0.25f);
  Step();  // the voice is rewound
  EXPECT_EQ(voice->rewinds, 1);
  EXPECT_TRUE(voice->queue.empty());
  Step();  // and starts again from the first buffer, faded in from silence
  EXPECT_FLOAT_EQ(voice->gain, 0.25f);
  EXPECT_EQ(engine_.GetEmitterState(emitter), 17);
  // Cleared so that the comparison sees just what was played after the restart.
  voice->played.clear();
  voice->Consume(1);
  // The same bytes again show that the decoder's cursor went back to the start along with the
  // voice.
  EXPECT_EQ(voice->played, first);
  Step(3);
  EXPECT_FLOAT_EQ(voice->gain, 1.0f);
  // No state change was heard: it played throughout.
  EXPECT_EQ(events_.codes, std::vector<std::int32_t>{1});
}

TEST_F(Emitters, AStartDelayHoldsTheVoiceUntilItHasAlmostElapsed) {
  struct Case {
    float delay;
    int startsOnStep;
  };
  // Each step takes 1/16 s off the delay before it looks; below 0.0165 s counts as elapsed.
  const Case cases[] = {{0.0f, 1}, {0.01f, 1}, {0.07f, 1}, {0.08f, 2}, {0.2f, 3}, {0.5f, 8}};
  // A delay of 0.07 s has 0.0075 s left after one step, below the threshold, so it starts on step
  // 1. With 0.08 s there is 0.0175 s left, just above it, so it starts on step 2. For 0.2 s the
  // third step leaves 0.0125 s.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    pell::EmitterParams params;
    params.startDelay = c.delay;
    EmitterHandle emitter = Make(second_, params);
    engine_.Play(emitter, 0);
    int step = 0;
    // The limit of 20 steps turns a voice that does not start into a failed expectation instead of
    // an endless loop.
    while (VoiceOf(emitter)->plays == 0 && step < 20) {
      Step();
      ++step;
    }
    EXPECT_EQ(step, c.startsOnStep);
    EXPECT_FALSE(VoiceOf(emitter)->queue.empty());  // data is queued before the voice starts
  }
}

TEST_F(Emitters, AStepAdvancesAtMostATenthOfASecondAndNeverBackwards) {
  struct Case {
    float dt;
    float gain;  // of a 1 s fade-in after one step
  };
  const Case cases[] = {{0.05f, 0.05f}, {0.1f, 0.1f}, {0.5f, 0.1f}, {30.0f, 0.1f}, {-1.0f, 0.0f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    EmitterHandle emitter = Make(second_, {});
    engine_.Play(emitter, 1.0f);
    Step(1, c.dt);
    // With a fade of 1 s the gain after one step equals the time the step really advanced: 0.5 s
    // and 30 s both give 0.1, and a negative step gives 0.
    EXPECT_NEAR(VoiceOf(emitter)->gain, c.gain, 1e-6);
    // The voice must be handed the limited time too, not the raw one.
    EXPECT_NEAR(VoiceOf(emitter)->periods.back(), c.dt > 0.1f ? 0.1f : std::fmax(c.dt, 0.0f), 1e-6);
  }
}

TEST_F(Emitters, ANaturalEndReportsStoppedOnceAndTheNextPlayStartsFromTheBeginning) {
  const RawSound shortSound(6615, 1);  // 0.3 s: a full buffer and a short one
  EmitterHandle emitter = Make(shortSound, WithEvents());
  engine_.Play(emitter, 0);
  Step(3);  // queues both buffers, starts, then finds the cursor empty
  FakeVoice* voice = VoiceOf(emitter);
  ASSERT_EQ(voice->queue.size(), 2u);
  voice->Consume(2);
  // 6615 frames of 2 bytes are 13230 bytes: a full buffer of 11024 and one of 2206.
  EXPECT_EQ(voice->played.size(), 6615u * 2);
  // More steps than the end needs, so a second report of the stop would show in the log.
  Step(4);
  EXPECT_EQ(events_.codes, (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ(engine_.GetEmitterState(emitter), 4);
  EXPECT_FALSE(engine_.IsPlaying(emitter));
  EXPECT_TRUE(engine_.IsValid(emitter));  // the handle keeps it

  voice->played.clear();
  engine_.Play(emitter, 0);
  Step(2);
  voice->Consume(1);
  // The substring is the first 250 ms buffer. A cursor left at its end would have nothing to give
  // here.
  EXPECT_EQ(std::string(voice->played.begin(), voice->played.end()), shortSound.bytes.substr(0, 11024));
  EXPECT_EQ(events_.codes, (std::vector<std::int32_t>{1, 4, 1}));
}

TEST_F(Emitters, AnEmitterWhoseHandleIsReleasedPlaysToItsEndAndIsThenDestroyed) {
  const RawSound shortSound(6615, 1);
  EmitterHandle emitter = Make(shortSound, WithEvents());
  engine_.Play(emitter, 0);
  // Taken while the handle still reaches the emitter; the released one below cannot be used to
  // look it up.
  FakeVoice* voice = VoiceOf(emitter);
  emitter = EmitterHandle();
  Step(3);
  EXPECT_EQ(recorded_.engine.Internal().GetEmitterCount(), 1u);
  EXPECT_FALSE(recorded_.driver->IsDestroyed(voice));
  voice->Consume(2);
  Step();  // ends: the event's own handle keeps it for this step
  EXPECT_EQ(events_.codes, (std::vector<std::int32_t>{1, 4}));
  Step();
  EXPECT_EQ(recorded_.engine.Internal().GetEmitterCount(), 0u);
  // The recording driver still knows a voice after its destruction, which is why the old pointer
  // can be asked about.
  EXPECT_TRUE(recorded_.driver->IsDestroyed(voice));
  // The source is free to go once its last emitter went.
  sources_.clear();
  // An emitter holds its source, so the source can go only now: no emitter is left, the test's
  // handle is cleared, and a source step does the release.
  recorded_.engine.StepSources();
  EXPECT_EQ(recorded_.engine.Internal().GetDataSourceCount(), 0u);
}

TEST_F(Emitters, ACallbackSetLaterHearsThePendingChange) {
  EmitterHandle emitter = Make(second_, {});
  engine_.Play(emitter, 0);
  Step(3);
  engine_.SetEmitterEventCallback(emitter, &Events::Record, &events_);
  // Setting the callback does not call it. The change waits and is delivered by the next step.
  EXPECT_TRUE(events_.codes.empty());
  Step();
  EXPECT_EQ(events_.codes, std::vector<std::int32_t>{1});
  // Cleared, the stop waits; set again, it is heard.
  engine_.SetEmitterEventCallback(emitter, nullptr, nullptr);
  engine_.Stop(emitter, 0);
  // The emitter stops during these steps with nobody to tell, and the 4 is kept until a callback
  // is there again.
  Step(2);
  engine_.SetEmitterEventCallback(emitter, &Events::Record, &events_);
  Step();
  EXPECT_EQ(events_.codes, (std::vector<std::int32_t>{1, 4}));
}

TEST_F(Emitters, RandomPitchIsDrawnFromTheEmittersSeedWithinItsBounds) {
  struct Case {
    float pitch;
    float minCents;
    float maxCents;
  };
  const Case cases[] = {{1.0f, -1200.0f, 1200.0f}, {1.5f, 0.0f, 700.0f}, {0.8f, -300.0f, -300.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxCents);
    const std::uint32_t seed = 1000u + static_cast<std::uint32_t>(c.maxCents);
    // Set before the emitter is made, so that its own generator and the reference one below start
    // alike.
    recorded_.engine.Internal().SetRandomSeeds(seed);
    pell::EmitterParams params;
    params.pitch = c.pitch;
    params.randomPitch = true;
    params.randomPitchMinimum = c.minCents;
    params.randomPitchMaximum = c.maxCents;
    EmitterHandle emitter = Make(second_, params);
    pell::EngineRandom random(seed);
    float expected = 0.0f;
    for (int play = 0; play < 8; ++play) {
      engine_.Play(emitter, 0);
      // The first play starts on the first step; the later ones spend that step on the rewind and
      // start on the second.
      Step(2);  // a playing emitter restarts first
      // One draw per play, in the same order as the emitter's: an extra or missing draw would
      // shift all plays after it. 1200 cents are an octave, so the factor is 2^(cents / 1200).
      // Equal bounds leave no choice: -300 cents on 0.8 gives about 0.673 on every play.
      const float cents = c.minCents + random.NextFloat() * (c.maxCents - c.minCents);
      expected = c.pitch * std::exp2(cents / 1200.0f);
      EXPECT_FLOAT_EQ(VoiceOf(emitter)->pitch, expected) << play;
      EXPECT_GE(VoiceOf(emitter)->pitch, c.pitch * std::exp2(c.minCents / 1200.0f) * 0.9999f);
      EXPECT_LE(VoiceOf(emitter)->pitch, c.pitch * std::exp2(c.maxCents / 1200.0f) * 1.0001f);
    }
  }
}

TEST_F(Emitters, AnEmitterWithoutAGroupTakesItsSourcesAndPlaysAtItsVolume) {
  pell::GroupDesc desc;
  desc.name = "effects";
  const std::int32_t effects = engine_.AddGroup(desc);
  desc.name = "steps";
  desc.parent = static_cast<std::uint32_t>(effects);
  const std::int32_t steps = engine_.AddGroup(desc);
  engine_.SetGroupVolume(effects, 0.5f, 0);
  engine_.SetGroupVolume(steps, 0.5f, 0);
  struct Case {
    std::int32_t sourceGroup;
    std::int32_t emitterGroup;
    std::int32_t group;
    float gain;
  };
  // An emitter group of -1 takes the source's group, while 0 names the master group outright and
  // overrides it. Volumes multiply down the tree, so steps plays at 0.5 * 0.5 = 0.25. The unknown
  // group 99 falls back to master at full volume.
  const Case cases[] = {{steps, -1, steps, 0.25f},
                        {effects, -1, effects, 0.5f},
                        {steps, 0, 0, 1.0f},
                        {0, effects, effects, 0.5f},
                        {99, -1, 0, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceGroup << "/" << c.emitterGroup);
    pell::DataSourceParams source = second_.Params();
    source.defaultGroup = c.sourceGroup;
    sources_.push_back(engine_.LoadDataSource(source));
    pell::EmitterParams params;
    params.group = c.emitterGroup;
    EmitterHandle emitter = engine_.CreateEmitter(sources_.back(), params);
    // A value no case expects, so a lambda that was not run cannot pass by chance.
    std::int32_t group = -9;
    recorded_.engine.Internal().WithEmitter(emitter, [&group](pell::EmitterObj& e) { group = e.GetGroup(); });
    EXPECT_EQ(group, c.group);
    engine_.Play(emitter, 0);
    Step();
    EXPECT_FLOAT_EQ(VoiceOf(emitter)->gain, c.gain);
  }
  // Pausing a group pauses the emitters below it.
  EmitterHandle a = engine_.CreateEmitter(sources_[0], {});
  EmitterHandle b = engine_.CreateEmitter(sources_[4], {});  // in the master group
  engine_.Play(a, 0);
  engine_.Play(b, 0);
  Step();
  engine_.PauseGroup(effects, 0);
  // Two steps even for a fade of 0: one to fall silent, one to pause.
  Step(2);
  EXPECT_EQ(engine_.GetEmitterState(a), 2);
  EXPECT_EQ(engine_.GetEmitterState(b), 1);
  engine_.ResumeGroup(effects, 0);
  Step();
  EXPECT_EQ(engine_.GetEmitterState(a), 1);
}

TEST_F(Emitters, OnlyTheLastResumeResumesAndItStopsTheEmittersMarkedForIt) {
  // The two emitters differ only in stopOnResume. The one that leaves the parameter at its default
  // is the one stopped by the resume.
  pell::EmitterParams keep = WithEvents();
  keep.stopOnResume = false;
  EmitterHandle stopped = Make(second_, WithEvents());
  EmitterHandle kept = Make(second_, keep);
  engine_.Play(stopped, 0);
  engine_.Play(kept, 0);
  Step();
  engine_.SuspendOutput();
  engine_.SuspendOutput();
  // The voice records one period for each step that reaches it, so an unchanged count means the
  // steps did nothing.
  const std::size_t gainsBefore = VoiceOf(stopped)->periods.size();
  engine_.Stop(kept, 0);  // recorded, but nothing happens while suspended
  // The play cancels the stop recorded just before it, so after the resume the emitter plays on
  // and its voice is never stopped.
  engine_.Play(kept, 0);
  Step(3);
  EXPECT_EQ(VoiceOf(stopped)->periods.size(), gainsBefore);
  // Suspensions are counted: the first of the two resumes leaves the output suspended and the
  // emitters untouched.
  engine_.ResumeOutput();
  EXPECT_TRUE(engine_.IsOutputSuspended());
  EXPECT_TRUE(engine_.IsPlaying(stopped));
  engine_.ResumeOutput();
  EXPECT_FALSE(engine_.IsOutputSuspended());
  EXPECT_EQ(recorded_.driver->resumes, 1);
  EXPECT_EQ(engine_.GetEmitterState(stopped), 33);  // stopping, with a fade of 0
  EXPECT_TRUE(engine_.IsPlaying(kept));
  Step();
  EXPECT_EQ(VoiceOf(stopped)->stops, 1);
  EXPECT_EQ(VoiceOf(kept)->stops, 0);
  // The two starts and one stop. The stop and play that kept was given during the suspension make
  // no event.
  EXPECT_EQ(events_.codes, (std::vector<std::int32_t>{1, 1, 4}));
}

TEST_F(Emitters, CreationNeedsALoadedSourceAVoiceAndABufferThatFits) {
  // A pending source makes no emitter now, but one that opens it later.
  DataSourceHandle pending = engine_.LoadDataSourceAsync(second_.Params());
  EXPECT_TRUE(engine_.CreateEmitter(pending, {}).IsEmpty());
  EmitterHandle later = engine_.CreateEmitterAsync(pending, WithEvents());
  ASSERT_TRUE(engine_.IsValid(later));
  FakeVoice* voice = VoiceOf(later);
  // The voice is already taken but cannot be initialised, as the track's format is unknown until
  // the source has been read.
  EXPECT_EQ(voice->inits, 0);
  engine_.Play(later, 0);
  Step();
  EXPECT_EQ(voice->plays, 0);  // the source is not read yet
  // Loads the pending source. The emitter step after it opens the cursor, sets the voice up with
  // the track's format and starts it.
  recorded_.engine.StepSources();
  Step();
  EXPECT_EQ(voice->inits, 1);
  EXPECT_EQ(voice->format.channels, 1);
  EXPECT_EQ(voice->plays, 1);
  EXPECT_EQ(events_.codes, std::vector<std::int32_t>{1});

  // Buffer sizes are worked out in 64 bits: 250 ms of this track is more than 32 bits hold.
  RawSound huge(100, 4);
  huge.track.sampleRate = 0x7FFFFFFF;
  const std::size_t made = recorded_.driver->voices.size();
  // 0x7FFFFFFF frames a second of 4 channels and 2 bytes make 4294967294 bytes in 250 ms, past
  // what a signed 32-bit size holds. Cut to 32 bits, it could pass for a small or negative size.
  EXPECT_TRUE(Make(huge, {}).IsEmpty());
  // The creation failed after a voice had been taken from the driver, so that voice must be given
  // back.
  ASSERT_EQ(recorded_.driver->voices.size(), made + 1);
  EXPECT_TRUE(recorded_.driver->IsDestroyed(recorded_.driver->voices.back()));

  // Without voices from the driver nothing is made.
  recorded_.driver->givesVoices = false;
  EXPECT_TRUE(Make(second_, {}).IsEmpty());
  EXPECT_TRUE(engine_.CreateEmitterAsync(sources_.back(), {}).IsEmpty());
}

TEST_F(Emitters, GetEmittersWritesUpToItsCapacity) {
  sources_.push_back(engine_.LoadDataSource(second_.Params()));
  std::vector<EmitterHandle> made;
  for (int i = 0; i < 5; ++i) made.push_back(engine_.CreateEmitter(sources_.back(), {}));
  Step();  // five active, then two new
  made.push_back(engine_.CreateEmitter(sources_.back(), {}));
  made.push_back(engine_.CreateEmitter(sources_.back(), {}));
  EmitterHandle found[8];
  // Capped by the capacity given, not by the number of emitters; the return value is the number of
  // handles written.
  EXPECT_EQ(engine_.GetEmitters(sources_.back(), found, 2), 2);
  EXPECT_EQ(found[0], made[0]);
  EXPECT_EQ(found[1], made[1]);
  // The search covers both the emitters that steps have adopted and those made since the last
  // step: 5 + 2 = 7, here in the order they were made.
  EXPECT_EQ(engine_.GetEmitters(sources_.back(), found, 8), 7);
  EXPECT_EQ(found[6], made[6]);
  EXPECT_EQ(engine_.GetDataSource(found[3]), sources_.back());
  EXPECT_TRUE(engine_.IsDataSourceLoaded(engine_.GetDataSource(found[3])));
}

// An owner that counts the records naming it.
struct CountingOwner final : pell::EmitterUserRecordOwner {
  int uses = 0;
  void AddRecordUse() override { ++uses; }
  void DropRecordUse() override { --uses; }
};

TEST_F(Emitters, UserRecordsAreCopiedInAndOutAndDestroyedWithTheEmitter) {
  CountingOwner owner;
  int data = 0;
  {
    const pell::EmitterUserRecord record(&owner, &Events::Record, &data);
    EXPECT_EQ(owner.uses, 1);
    pell::EmitterParams params;
    params.userRecord = &record;
    EmitterHandle emitter = Make(second_, params);
    // The test's record and the emitter's own copy. The params just point at the record, so the
    // emitter must copy it to outlast them.
    EXPECT_EQ(owner.uses, 2);
    {
      const pell::EmitterUserRecord copy = engine_.GetEmitterCallback(emitter);
      EXPECT_EQ(copy.GetOwner(), &owner);
      EXPECT_EQ(copy.GetUserData(), &data);
      EXPECT_EQ(owner.uses, 3);
    }
    CountingOwner other;
    engine_.SetEmitterCallback(emitter, pell::EmitterUserRecord(&other, nullptr, nullptr));
    // Replacing the emitter's record drops its use of the old owner at once, leaving the test's
    // own, and the temporary passed in is gone as well.
    EXPECT_EQ(owner.uses, 1);
    EXPECT_EQ(other.uses, 1);
    emitter = EmitterHandle();
    Step();  // idle without a handle: destroyed, and its record with it
    EXPECT_EQ(other.uses, 0);
    // The handle is empty by now, and asking through it gives an empty record.
    EXPECT_EQ(engine_.GetEmitterCallback(emitter).GetOwner(), nullptr);
  }
  EXPECT_EQ(owner.uses, 0);
}

TEST_F(Emitters, MonoEmittersGetTheirPlacementAndNonPositionalOnesSitOnTheListener) {
  const RawSound stereo(22050, 2);
  struct Case {
    const RawSound* sound;
    bool positional;
    std::int32_t relative;
    std::int32_t sentRelative;  // -9: nothing sent
    float x;                    // the position sent
  };
  // A nonzero relative value is sent as 1. A non-positional emitter is sent as relative with
  // position 0, which puts it on the listener whatever its own position says. Stereo sounds get no
  // placement.
  const Case cases[] = {{&second_, true, 0, 0, 5.0f},
                        {&second_, true, 3, 1, 5.0f},
                        {&second_, false, 0, 1, 0.0f},
                        {&stereo, true, 0, -9, 0.0f}};
  for (const Case& c : cases) {
    pell::EmitterParams params;
    params.positional = c.positional;
    params.relative = c.relative;
    params.position[0] = 5.0f;
    params.referenceDistance = 2.0f;
    EmitterHandle emitter = Make(*c.sound, params);
    engine_.Play(emitter, 0);
    // Two steps and yet ten entries below: the values are sent once and not repeated while nothing
    // changes.
    Step(2);
    FakeVoice* voice = VoiceOf(emitter);
    if (c.sentRelative == -9) {
      EXPECT_TRUE(voice->placement.empty());
      continue;
    }
    ASSERT_EQ(voice->placement.size(), 10u);  // every kind once, in order
    for (std::size_t kind = 0; kind < 10; ++kind)
      EXPECT_EQ(voice->placement[kind].kind, static_cast<std::int32_t>(kind));
    EXPECT_EQ(voice->relative, c.sentRelative);
    // Kind 2 carries the reference distance and kind 7 the position, with x as its first word.
    EXPECT_EQ(voice->placement[2].words[0], 2.0f);
    EXPECT_EQ(voice->placement[7].words[0], c.x);
  }
}

TEST_F(Emitters, TheBusNameReachesTheVoiceOnTheNextStep) {
  pell::EmitterParams params;
  params.busName = "AUX1";
  EmitterHandle emitter = Make(second_, params);
  EmitterHandle plain = Make(second_, {});
  Step();
  engine_.SetDSPParameter(emitter, "AUX2");
  engine_.SetDSPParameter(plain, "");  // an empty name changes nothing
  Step();
  // Null, unlike the empty name, does change the bus: it goes back to "master".
  engine_.SetDSPParameter(emitter, nullptr);
  Step(2);
  // The fake logs each assignment it gets, so the list also shows that steps without a change send
  // nothing.
  EXPECT_EQ(VoiceOf(emitter)->buses, (std::vector<std::string>{"AUX1", "AUX2", "master"}));
  EXPECT_EQ(VoiceOf(plain)->buses, std::vector<std::string>{"master"});
}

// ---- native music ----

// A native music cursor: endless silence, and the state requests it is allowed to take.
class FakeMusicCursor final : public pell::DecoderCursorInterface, public pell::InteractiveMusicInterface {
  DECLARE_TYPE_IDENTITY(FakeMusicCursor, "FakeMusicCursor", pell::DecoderCursorInterface,
                        pell::InteractiveMusicInterface)

 public:
  FakeMusicCursor(pell::DecoderInterface* decoder, pell::StreamCursorInterface* stream, std::vector<std::string>* log)
      : DecoderCursorInterface(decoder, stream), log_(log) {
    track_ = pell::TrackParams{1, 22050, 16, 0};
  }
  // Fills the whole buffer whatever the size, so with HasData true the music has no natural end.
  std::int32_t Decode(void* buffer, std::int32_t bytes) override {
    std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    return bytes;
  }
  bool HasData() override { return true; }
  // The offset is ignored: any seek is logged as a rewind.
  std::int32_t Seek(std::int32_t) override {
    log_->push_back("rewind");
    return 0;
  }
  bool IsStateTransitionAllowed(const char* name) override {
    // Searching backwards from position 0 can match just there, which makes this a test for the
    // prefix "ok".
    const bool allowed = std::string(name).rfind("ok", 0) == 0;
    log_->push_back(std::string(allowed ? "allowed " : "refused ") + name);
    return allowed;
  }
  void RequestState(const char* name) override { log_->push_back(std::string("request ") + name); }

 private:
  std::vector<std::string>* log_;
};

class FakeMusicDecoder final : public pell::DecoderInterface {
 public:
  explicit FakeMusicDecoder(std::vector<std::string>* log) : log_(log) {}
  pell::DecoderCursorInterface* CreateNewCursor(pell::StreamCursorInterface* stream) override {
    return pell::PellNew<FakeMusicCursor>(PELL_SITE("test", "FakeMusicCursor"), this, stream, log_);
  }
  std::int32_t GetDecoderType() override { return pell::kDecoderTypeNative; }
  const pell::TrackParams* GetParameters() override { return nullptr; }

 private:
  std::vector<std::string>* log_;
};

// Global because the decoder factory is registered as a bare function, with no place for a pointer
// to a log of the test's own.
std::vector<std::string> g_musicLog;

pell::PellUnique<pell::DecoderInterface> FakeMusicFactory(const void*) {
  return pell::PellMakeUnique<FakeMusicDecoder>(PELL_SITE("test", "FakeMusicDecoder"), &g_musicLog);
}

TEST_F(Emitters, NativeMusicGetsItsStartStateOnlyWhenAllowedAndTheFeedGoesOn) {
  // The engine hands out the type number, and sources then ask for this decoder by it.
  const std::int32_t type = recorded_.engine.Internal().RegisterDecoderFactory(&FakeMusicFactory);
  ASSERT_GT(type, 0);
  struct Case {
    const char* startState;
    std::vector<std::string> log;  // after Play and the first step
    std::size_t queuedAfterFirstStep;
  };
  // The start state is asked for after the rewind and before feeding. A refusal costs that step's
  // buffer and the request is dropped, so the later steps feed without asking again.
  const Case cases[] = {
      {"ok_intro", {"rewind", "allowed ok_intro", "request ok_intro"}, 1},
      {"outro", {"rewind", "refused outro"}, 0},  // dropped: nothing fed this step
      {nullptr, {"rewind"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startState ? c.startState : "none");
    pell::DataSourceParams source = second_.Params();
    source.decoderType = type;
    sources_.push_back(engine_.LoadDataSource(source));
    pell::EmitterParams params;
    params.startStateName = c.startState;
    params.loop = true;
    EmitterHandle music = engine_.CreateEmitter(sources_.back(), params);
    // The previous case's emitter is gone once its handle is: this one is the only music.
    Step();
    ASSERT_EQ(recorded_.engine.Internal().GetEmitterCount(), 1u);
    // Cleared after the step above, so that the log holds just what Play and its first step cause.
    g_musicLog.clear();
    ASSERT_TRUE(engine_.IsValid(music));
    engine_.Play(music, 0);
    Step();
    EXPECT_EQ(g_musicLog, c.log);
    FakeVoice* voice = VoiceOf(music);
    EXPECT_EQ(voice->queue.size(), c.queuedAfterFirstStep);
    // The feed never stops for good: every later step queues while there is room.
    Step(3);
    // The step count covers both cases: one buffer a step from 1 or from 0, up to the three the
    // voice has room for.
    EXPECT_EQ(voice->queue.size(), 3u);
    voice->Consume(3);
    Step(2);
    EXPECT_EQ(voice->queue.size(), 2u);
    EXPECT_TRUE(engine_.IsPlaying(music));
    // Stopped, it rewinds without asking the music anything.
    g_musicLog.clear();
    // The start state belongs to Play, so neither "allowed" nor "request" may show up in the log
    // of a stop.
    engine_.Stop(music, 0);
    Step();
    EXPECT_EQ(g_musicLog, std::vector<std::string>{"rewind"});
  }
}

// ---- a source destroying its emitters ----

TEST_F(Emitters, AFailedSourceTakesItsEmittersOutOfTheEngineWithIt) {
  testkit::TempDir dir;
  const std::string notWave = dir.Write("noise.wav", std::string(300, 'x')).string();
  pell::DataSourceParams params;
  params.streamType = pell::kStreamTypeCFile;
  // The params hold just a pointer, so the string must stay alive through the load.
  params.streamParameters = notWave.c_str();
  params.decoderType = pell::kDecoderTypeMSWav;
  DataSourceHandle source = engine_.LoadDataSourceAsync(params);
  EmitterHandle stepped = engine_.CreateEmitterAsync(source, {});
  engine_.Play(stepped, 0);
  Step();                          // adopted; it waits for its source
  recorded_.engine.StepSources();  // the source fails
  Step();
  // A source that has failed but is not yet destroyed still accepts an asynchronous emitter. With
  // no step after it, this one sits in the other map from the first, so both maps must be cleared.
  EmitterHandle fresh = engine_.CreateEmitterAsync(source, {});  // stays in the new map
  engine_.Play(fresh, 0);
  recorded_.engine.StepSources();  // the source is destroyed with both emitters
  EXPECT_EQ(recorded_.engine.Internal().GetEmitterCount(), 0u);
  EXPECT_FALSE(engine_.IsValid(stepped));
  EXPECT_FALSE(engine_.IsValid(fresh));
  // Includes the voices of emitters whose source was never read: they were taken at creation and
  // have to be returned.
  for (FakeVoice* voice : recorded_.driver->voices) EXPECT_TRUE(recorded_.driver->IsDestroyed(voice));
  // Later steps and commands find nothing (freed emitters would show under the address checker).
  Step(2);
  engine_.Stop(stepped, 0);
  engine_.SetGain(fresh, 0.5f, 0);
  // 0 is the state of a handle whose emitter is gone; a stopped emitter that still exists reports
  // 4.
  EXPECT_EQ(engine_.GetEmitterState(stepped), 0);
}

}  // namespace
