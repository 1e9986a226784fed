// The facade and its handles: neutral results, Initialize and its factory tables, the counted
// suspension of the output, the thread steps on the engine clock, handles that outlive their
// objects, and the real update threads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PellTestEngine.h"
#include "pell.h"
#include "pell_decoder_raw.h"
#include "pell_driver_iphone_remoteio.h"
#include "pell_internal.h"
#include "pell_thread_pthread.h"
#include "testkit/PellEngine.h"
#include "testkit/PellHooks.h"
#include "testkit/ToolFiles.h"

namespace {

using pell::DataSourceHandle;
using pell_test::RawSound;
using pell_test::RecordedEngine;
using pell_test::RecordingDriver;
using testkit::FreshPellEngine;

// Answers how many references the engine holds for the handle's source. The handle comes in by
// reference because a copy would hold a reference of its own and raise the number being measured.
std::int32_t RefCount(pell::PellEngineInternal& internal, const DataSourceHandle& handle) {
  // Stays -1 when the lambda is not run, so a handle that reaches no source cannot be mistaken for
  // a source with zero references.
  std::int32_t refs = -1;
  internal.WithDataSource(handle, [&refs](pell::DataSourceObj& source) { refs = source.GetRefCount(); });
  return refs;
}

// The rows run after the calls without a result, so they also show that Initialize and the setters
// left the facade as neutral as before.
TEST(PellEngineFacade, WithoutAnInternalEngineEveryOperationAnswersItsNeutralResult) {
  // The facade gets the address of this pointer, not the pointer itself. That lets the last check
  // of the test see that Initialize did not put an engine into it.
  pell::PellEngineInternal* none = nullptr;
  pell::PellEngine engine(&none);
  const RawSound sound(100, 1);
  const DataSourceHandle empty;
  pell::GroupDesc group;
  group.name = "music";
  // Results are widened to double so that ids, flags, durations and times share one table and one
  // comparison; small whole values such as -1, 0 and 1 are exact in a double.
  struct Row {
    const char* operation;
    std::function<double()> call;
    double neutral;
  };
  // Neutral is not the same as zero. Ids and indexes answer -1, because 0 is a usable index, and
  // IsOutputSuspended answers true here, while an engine that exists but has no driver answers
  // false.
  const std::vector<Row> rows = {
      {"LoadDataSource", [&] { return static_cast<double>(engine.LoadDataSource(sound.Params()).GetId()); }, -1},
      {"LoadDataSource async",
       [&] { return static_cast<double>(engine.LoadDataSource(sound.Params(pell::kLoadAsync)).GetId()); }, -1},
      {"LoadDataSourceAsync", [&] { return static_cast<double>(engine.LoadDataSourceAsync(sound.Params()).GetId()); },
       -1},
      {"IsDataSourceLoaded", [&] { return static_cast<double>(engine.IsDataSourceLoaded(empty)); }, 0},
      {"GetDuration", [&] { return static_cast<double>(engine.GetDuration(empty)); }, 0},
      {"IsOutputSuspended", [&] { return static_cast<double>(engine.IsOutputSuspended()); }, 1},
      {"AddGroup", [&] { return static_cast<double>(engine.AddGroup(group)); }, -1},
      {"SetGroup", [&] { return static_cast<double>(engine.SetGroup("master", group)); }, 0},
      {"HasGroup", [&] { return static_cast<double>(engine.HasGroup("master")); }, 0},
      {"GetGroupId", [&] { return static_cast<double>(engine.GetGroupId("master")); }, -1},
      {"GetStartTime", [&] { return engine.GetStartTime(); }, 0},
  };
  // The operations without a result reach nothing.
  engine.Initialize();
  // From here to SetParameterInt nothing is compared; a call passes by returning without following
  // the null pointer.
  engine.RunEmitterStep();
  engine.RunSourceStep();
  engine.SuspendOutput();
  engine.ResumeOutput();
  engine.SetGroupVolume(0, 0.5f, 0.0f);
  engine.SetGroupMute(0, false, 0.0f);
  engine.SetListenerPosition(1, 2, 3);
  engine.SetListenerOrientation(0, 0, 1, 0, 1, 0);
  engine.SetParameters(pell::EngineParameters{});
  engine.SetParameter(0, 2.0f);
  engine.SetParameterInt(2, 3);
  for (const Row& row : rows) EXPECT_EQ(row.call(), row.neutral) << row.operation;
  EXPECT_FALSE(engine.IsInitialized());
  EXPECT_FALSE(engine.HasThreads());
  EXPECT_EQ(none, nullptr);
}

// Runs one set of calls on two engines: a working one that is handed empty handles, and one
// without an internal engine. Both have to give the same answers.
TEST(PellEngineFacade, EmitterAndBankOperationsOnEmptyHandlesAnswerTheirNeutralResults) {
  FreshPellEngine harness;
  pell::PellEngineInternal* none = nullptr;
  pell::PellEngine detached(&none);
  const RawSound sound(100, 1);
  // A real source, needed for the last check: there CreateEmitter has to answer -1 because the
  // engine is absent, not because the source handle is empty.
  const DataSourceHandle loaded = harness.Engine().LoadDataSource(sound.Params());
  const DataSourceHandle emptySource;
  const pell::EmitterHandle empty;
  pell::PriorityBankDesc bank;
  bank.name = "voices";
  // Its address is the user data given to both callback setters. The GetEmitterCallback row then
  // expects a record without user data, which fails if a setter stored anything for an empty
  // handle.
  int data = 0;
  struct Row {
    const char* operation;
    // The engine is a parameter rather than a capture, so the same rows can be called on both
    // engines.
    std::function<double(pell::PellEngine&)> call;
    double neutral;
  };
  const std::vector<Row> rows = {
      {"CreateEmitter",
       [&](pell::PellEngine& e) { return static_cast<double>(e.CreateEmitter(emptySource, {}).GetId()); }, -1},
      {"CreateEmitterAsync",
       [&](pell::PellEngine& e) { return static_cast<double>(e.CreateEmitterAsync(emptySource, {}).GetId()); }, -1},
      {"GetEmitters",
       [&](pell::PellEngine& e) {
         pell::EmitterHandle out[2];
         return static_cast<double>(e.GetEmitters(emptySource, out, 2));
       },
       0},
      {"GetEmitterCallback",
       [&](pell::PellEngine& e) {
         // Folds three null checks into one number: 1 means owner, callback and user data are all
         // absent, which is why this row expects 1 and not 0.
         const pell::EmitterUserRecord record = e.GetEmitterCallback(empty);
         return static_cast<double>(!record.GetOwner() && !record.GetCallback() && !record.GetUserData());
       },
       1},
      {"GetDataSource", [&](pell::PellEngine& e) { return static_cast<double>(e.GetDataSource(empty).GetId()); }, -1},
      {"IsValid", [&](pell::PellEngine& e) { return static_cast<double>(e.IsValid(empty)); }, 0},
      {"IsPlaying", [&](pell::PellEngine& e) { return static_cast<double>(e.IsPlaying(empty)); }, 0},
      {"GetEmitterState", [&](pell::PellEngine& e) { return static_cast<double>(e.GetEmitterState(empty)); }, 0},
  };
  for (pell::PellEngine* engine : {&harness.Engine(), &detached}) {
    SCOPED_TRACE(engine == &detached ? "without an internal engine" : "with an empty handle");
    engine->SetEmitterCallback(empty, pell::EmitterUserRecord(nullptr, nullptr, &data));
    engine->SetEmitterEventCallback(empty, nullptr, &data);
    engine->SetGain(empty, 0.5f, 0.0f);
    engine->SetLooping(empty, true);
    engine->Play(empty, 0.0f);
    engine->Stop(empty, 0.0f);
    engine->Pause(empty, 0.0f);
    engine->Resume(empty, 0.0f);
    engine->SetDSPParameter(empty, "AUX1");
    engine->PauseGroup(0, 0.0f);
    engine->ResumeGroup(0, 0.0f);
    for (const Row& row : rows) EXPECT_EQ(row.call(*engine), row.neutral) << row.operation;
  }
  // Both create calls returned id -1 above; this also rules out an emitter that was made and then
  // left behind in the working engine.
  EXPECT_EQ(harness.Internal().GetEmitterCount(), 0u);
  // Without an internal engine the bank operations are neutral too; adding answers 0.
  EXPECT_EQ(detached.AddPriorityBank(bank), 0);
  EXPECT_FALSE(detached.SetPriorityBank(0, bank));
  EXPECT_FALSE(detached.HasPriorityBank("default"));
  EXPECT_EQ(detached.GetPriorityBankIndex("default"), -1);
  EXPECT_EQ(detached.CreateEmitter(loaded, {}).GetId(), -1);
}

// Covers the state between construction and Initialize, where the internal engine exists but has
// neither factories nor a driver.
TEST(PellEngineFacade, EmptyHandlesAndAnEngineBeforeInitializeChangeNothing) {
  FreshPellEngine::Options options;
  options.initialize = false;
  FreshPellEngine harness(options);
  pell::PellEngine& engine = harness.Engine();
  const RawSound sound(100, 1);
  const DataSourceHandle empty;
  // No factories yet: nothing loads; no driver yet: a suspension is not counted.
  EXPECT_TRUE(engine.LoadDataSource(sound.Params()).IsEmpty());
  // An async load is refused at once too. It does not hand out a handle that fails at a later
  // source step, as happens with a missing file once the factories are there.
  EXPECT_TRUE(engine.LoadDataSourceAsync(sound.Params()).IsEmpty());
  engine.SuspendOutput();
  EXPECT_FALSE(engine.IsOutputSuspended());
  EXPECT_EQ(harness.Internal().GetDriver(), nullptr);
  EXPECT_FALSE(engine.IsDataSourceLoaded(empty));
  EXPECT_EQ(engine.GetDuration(empty), 0.0f);
  EXPECT_TRUE(harness.Internal().ConvertToRawSource(empty).IsEmpty());
  EXPECT_TRUE(harness.Internal().ConvertToRamBufferSource(empty).IsEmpty());
  // The refused loads left no half-made source behind.
  EXPECT_EQ(harness.Internal().GetDataSourceCount(), 0u);

  // After Initialize the sound loads, and the earlier suspension was never counted: one suspend
  // and one resume bring the output back.
  engine.Initialize();
  // The parameters are the ones refused above, so Initialize alone makes the difference.
  const DataSourceHandle loaded = engine.LoadDataSource(sound.Params());
  EXPECT_TRUE(engine.IsDataSourceLoaded(loaded));
  EXPECT_FALSE(engine.IsOutputSuspended());
  engine.SuspendOutput();
  engine.ResumeOutput();
  EXPECT_FALSE(engine.IsOutputSuspended());
}

// Initialize has already run inside the harness when the checks begin; the explicit call near the
// end is the second one.
TEST(PellEngineFacade, InitializeMakesTheDriverOnTheInstalledBackendAndFixesTheFactoryIndexes) {
  // Has to be declared before the harness, since the allocations of the first Initialize happen
  // while the harness is being constructed.
  testkit::CountingPellMemory memory;
  FreshPellEngine::Options options;
  options.threads = true;
  FreshPellEngine harness(options);
  pell::PellEngine& engine = harness.Engine();
  pell::PellEngineInternal& internal = harness.Internal();
  ASSERT_NE(internal.GetDriver(), nullptr);
  ASSERT_NE(harness.Backend(), nullptr);
  EXPECT_TRUE(harness.Backend()->IsRunning());
  EXPECT_TRUE(engine.IsInitialized());
  EXPECT_TRUE(engine.HasThreads());
  // These totals are also the next free indexes: the test of the full table goes on registering at
  // stream 2 and decoder 6.
  EXPECT_EQ(internal.GetStreamFactoryCount(), 2);
  EXPECT_EQ(internal.GetDecoderFactoryCount(), 6);

  // The indexes are the types: a wave file by path is stream 1, decoder 1; Vorbis is 2; Musepack
  // is 3; a wave through another decoder and type 5 load nothing.
  const std::string wav = testkit::ToolSound("pcm16_mono.wav");
  const std::string mpc = testkit::ToolSound("tone_mono.mpc");
  const std::string ogg = testkit::ToolSound("tone_mono.ogg");
  struct Case {
    std::int32_t stream;
    const std::string* path;
    std::int32_t decoder;
    bool loads;
  };
  // The refused rows reuse the wave file that loads in the first row, so the file cannot be the
  // cause. In the last row stream 2 is the first index past the two registered ones, 0 and 1.
  const Case cases[] = {{1, &wav, 1, true},  {1, &mpc, 3, true},  {1, &ogg, 2, true}, {1, &wav, 2, false},
                        {1, &wav, 4, false}, {1, &wav, 5, false}, {2, &wav, 1, false}};
  for (const Case& c : cases) {
    pell::DataSourceParams params;
    params.streamType = c.stream;
    params.streamParameters = c.path->c_str();
    params.decoderType = c.decoder;
    // A refused load gives a handle for which IsDataSourceLoaded is false, so one expression
    // covers both outcomes. The handle is a temporary and lets its source go at the end of the
    // statement.
    EXPECT_EQ(engine.IsDataSourceLoaded(engine.LoadDataSource(params)), c.loads) << c.stream << "/" << c.decoder;
  }

  // A second Initialize starts no thread and registers nothing.
  const std::size_t threadsMade = memory.SiteCount("pell", "Initialize");
  // The fixed number matters: if the site name matched nothing, the comparison after the second
  // Initialize would be 0 against 0 and would prove nothing.
  EXPECT_EQ(threadsMade, 2u);
  engine.Initialize();
  EXPECT_EQ(memory.SiteCount("pell", "Initialize"), threadsMade);
  EXPECT_EQ(internal.GetStreamFactoryCount(), 2);
  EXPECT_EQ(internal.GetDecoderFactoryCount(), 6);
}

// The backend factory has to be removed before Initialize, because that is where the driver is
// made. Hence the harness starts uninitialized and the test calls Initialize itself.
TEST(PellEngineFacade, WithoutABackendFactoryThereIsNoDriver) {
  FreshPellEngine::Options options;
  options.initialize = false;
  FreshPellEngine harness(options);
  pell::SetAudioOutputBackendFactory(nullptr, nullptr);
  harness.Engine().Initialize();
  EXPECT_EQ(harness.Internal().GetDriver(), nullptr);
  // Sounds still load; the output simply cannot be suspended.
  const RawSound sound(100, 1);
  EXPECT_TRUE(harness.Engine().IsDataSourceLoaded(harness.Engine().LoadDataSource(sound.Params())));
  harness.Engine().SuspendOutput();
  EXPECT_FALSE(harness.Engine().IsOutputSuspended());
}

// Fills both tables through their register calls, which answer the new entry's index, or -1 when
// there is no room.
TEST(PellEngineFacade, AFullFactoryTableRefusesThe32ndEntry) {
  FreshPellEngine harness;
  pell::PellEngineInternal& internal = harness.Internal();
  // Initialize took decoder indexes 0 to 5, so 25 more registrations fill 6 to 30. The table then
  // holds 31 entries and refuses the next.
  for (std::int32_t index = 6; index < 31; ++index) {
    EXPECT_EQ(internal.RegisterDecoderFactory(&pell::DecoderRawFactory), index);
  }
  EXPECT_EQ(internal.RegisterDecoderFactory(&pell::DecoderRawFactory), -1);
  EXPECT_EQ(internal.GetDecoderFactoryCount(), 31);
  // Streams start with two entries, so here 29 registrations are needed to reach the same limit of
  // 31.
  for (std::int32_t index = 2; index < 31; ++index) {
    EXPECT_EQ(internal.RegisterStreamFactory(&pell::StreamMemoryBufferFactory), index);
  }
  EXPECT_EQ(internal.RegisterStreamFactory(&pell::StreamMemoryBufferFactory), -1);
  EXPECT_EQ(internal.GetStreamFactoryCount(), 31);
  // The last entries work like the first ones.
  const RawSound sound(100, 1);
  pell::DataSourceParams params = sound.Params();
  // Index 30 is the last one accepted in either table. The load passes only if the lookup reaches
  // as far as the registration does.
  params.streamType = 30;
  params.decoderType = 30;
  EXPECT_TRUE(harness.Engine().IsDataSourceLoaded(harness.Engine().LoadDataSource(params)));
}

// A suspend reaches the driver when the count goes from 0 to 1, and a resume when it goes from 1
// to 0. The calls in between change the count alone.
TEST(PellEngineFacade, SuspensionsAreCountedAndOnlyTheLastResumeResumesTheDriver) {
  struct Case {
    const char* calls;  // S suspend, R resume
    int suspends;
    int resumes;
    bool suspended;
  };
  // A resume at zero is dropped, not owed. In "RS" a count that fell to -1 would come back to 0
  // and leave the output running, but the driver is suspended once. In "SSRRR" the third R finds 0
  // and sends no second resume.
  const Case cases[] = {
      {"S", 1, 0, true},  {"SS", 1, 0, true},   {"SSR", 1, 0, true},   {"SSRR", 1, 1, false},  {"R", 0, 0, false},
      {"RS", 1, 0, true}, {"SRR", 1, 1, false}, {"SRSR", 2, 2, false}, {"SSRRR", 1, 1, false}, {"RRSR", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    // A new engine for each case, so the count and the driver's tallies start at zero.
    RecordedEngine recorded;
    pell::PellEngine& engine = recorded.engine.Engine();
    for (const char* call = c.calls; *call; ++call) {
      if (*call == 'S') {
        engine.SuspendOutput();
      } else {
        engine.ResumeOutput();
      }
    }
    EXPECT_EQ(recorded.driver->suspends, c.suspends);
    EXPECT_EQ(recorded.driver->resumes, c.resumes);
    EXPECT_EQ(engine.IsOutputSuspended(), c.suspended);
  }
}

// Leaves work waiting for both steps, a changed parameter and a released source, then checks that
// it is held during the suspension and carried out after it.
TEST(PellEngineFacade, WhileSuspendedBothStepsDoNothing) {
  RecordedEngine recorded;
  FreshPellEngine& harness = recorded.engine;
  pell::PellEngine& engine = harness.Engine();
  const RawSound sound(100, 1);
  DataSourceHandle source = engine.LoadDataSource(sound.Params());
  engine.SuspendOutput();
  engine.SetParameter(0, 2.0f);
  // Drops the last reference. The source is now due for destruction, but that is the work of the
  // source step, so it still counts as one below.
  source = DataSourceHandle();
  harness.StepEmitters(0.02f);
  harness.StepSources();
  EXPECT_TRUE(recorded.driver->parameters.empty());
  EXPECT_TRUE(recorded.driver->updates.empty());
  EXPECT_EQ(harness.Internal().GetDataSourceCount(), 1u);

  engine.ResumeOutput();
  harness.StepEmitters(0.02f);
  harness.StepSources();
  EXPECT_EQ(recorded.driver->Kinds(), std::vector<std::int32_t>{0});
  // A single update of 0.02 and not 0.04: the step taken during the suspension is not made up for
  // later.
  EXPECT_EQ(recorded.driver->updates, std::vector<float>{0.02f});
  EXPECT_EQ(harness.Internal().GetDataSourceCount(), 0u);
}

TEST(PellEngineFacade, TheEmitterStepMeasuresEngineTimeSinceTheLastStep) {
  testkit::FakePellTime time(500.0);
  RecordedEngine recorded;
  pell::PellEngine& engine = recorded.engine.Engine();
  EXPECT_EQ(engine.GetStartTime(), 500.0);
  struct Step {
    double advance;
    float handed;  // the driver's update, after the engine's clamp to 0..0.1 s
  };
  // Each step is measured from the one before it, even when that one was clamped. After -1.0 the
  // clock stands at 499.55, and the next step at 499.59 hands on 0.04. Measured from the highest
  // time so far, 500.55, it would be negative and come out as 0.
  const Step steps[] = {{0.0, 0.0f}, {0.02, 0.02f}, {0.03, 0.03f}, {0.5, 0.1f}, {-1.0, 0.0f}, {0.04, 0.04f}};
  std::vector<float> expected;
  for (const Step& step : steps) {
    time.Advance(step.advance);
    engine.RunEmitterStep();
    expected.push_back(step.handed);
  }
  // Stops the test if the counts differ, so the loop below cannot index past the recorded updates.
  // It also shows that steps of zero length still reach the driver.
  ASSERT_EQ(recorded.driver->updates.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The differences are taken between times near 500, so they carry rounding errors and are not
    // compared exactly.
    EXPECT_NEAR(recorded.driver->updates[i], expected[i], 1e-6) << i;
  }
}

// The seed is the clock in milliseconds with the fraction cut off: 12.3456 s is 12345.6 ms and
// gives 12345, where rounding would give 12346.
TEST(PellEngineFacade, RandomSeedsComeFromTheEngineClockUnlessATestSetsThem) {
  testkit::FakePellTime time(12.3456);
  FreshPellEngine harness;
  EXPECT_EQ(harness.Internal().NewRandomSeed(), 12345u);
  time.Advance(0.001);
  EXPECT_EQ(harness.Internal().NewRandomSeed(), 12346u);
  // From here the seeds count up from the given value. The clock does not move between the next
  // two calls, so the 8 comes from counting.
  harness.Internal().SetRandomSeeds(7);
  EXPECT_EQ(harness.Internal().NewRandomSeed(), 7u);
  EXPECT_EQ(harness.Internal().NewRandomSeed(), 8u);
}

// Follows the reference count of one source through copy, move, self-assignment and replacement,
// with the source step called by hand so that the moment of destruction is known.
TEST(PellEngineHandles, CopiesHoldReferencesAndTheLastReleaseDestroysTheSourceAtTheNextStep) {
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  pell::PellEngineInternal& internal = harness.Internal();
  const RawSound a(100, 1);
  const RawSound b(200, 1);
  DataSourceHandle first = engine.LoadDataSource(a.Params());
  DataSourceHandle other = engine.LoadDataSource(b.Params());
  EXPECT_EQ(RefCount(internal, first), 1);

  DataSourceHandle copy = first;
  EXPECT_EQ(RefCount(internal, first), 2);
  EXPECT_TRUE(copy == first);
  // A move passes the reference on: the source of the move becomes empty and the count stays at 2.
  DataSourceHandle moved = std::move(copy);
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(RefCount(internal, first), 2);
  DataSourceHandle& alias = moved;
  // Releasing the old value before taking the new one could lose the reference here, so the count
  // must still be 2 afterwards.
  moved = alias;  // to itself
  EXPECT_EQ(RefCount(internal, first), 2);
  moved = first;  // the same object: never without a reference in between
  EXPECT_EQ(RefCount(internal, first), 2);

  // Assigning another source lets the first one go.
  moved = other;
  // This was the last handle to the first source, whose count went from 2 to 1 on the line before
  // and now reaches 0. The other source is held by other, moved and first, which makes 3.
  first = other;
  EXPECT_EQ(RefCount(internal, other), 3);
  harness.StepSources();
  EXPECT_EQ(internal.GetDataSourceCount(), 1u);
  EXPECT_TRUE(engine.IsDataSourceLoaded(other));

  moved = DataSourceHandle();
  first = DataSourceHandle();
  // Two of the three references are gone, and a step in this state must not destroy the source.
  harness.StepSources();
  EXPECT_TRUE(engine.IsDataSourceLoaded(other));
  other = DataSourceHandle();
  harness.StepSources();
  EXPECT_EQ(internal.GetDataSourceCount(), 0u);
}

// A handle carries a slot and a generation. The slot is used again by later objects, so the
// generation has to tell the old handle from the new owners.
TEST(PellEngineHandles, AStaleHandleStaysInvalidAfterOtherObjectsReusedItsSlot) {
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  pell::PellEngineInternal& internal = harness.Internal();

  // A source that fails is destroyed even while a handle remains.
  pell::DataSourceParams missing;
  missing.streamType = pell::kStreamTypeCFile;
  missing.streamParameters = "no/such/sound.wav";
  missing.decoderType = pell::kDecoderTypeMSWav;
  // The async load does not touch the missing file yet, so the handle is valid at first and the
  // failure comes with the source step.
  DataSourceHandle stale = engine.LoadDataSourceAsync(missing);
  std::uint32_t generation = 0;
  std::uint32_t slot = 0;
  stale.GetGeneration(&generation, &slot);
  harness.StepSources();  // fails
  // True although the load failed: IsDataSourceLoaded tells that the object still exists, not that
  // its sound is ready. It takes one step to fail and another to be destroyed.
  EXPECT_TRUE(engine.IsDataSourceLoaded(stale));
  harness.StepSources();  // destroyed
  EXPECT_FALSE(engine.IsDataSourceLoaded(stale));
  EXPECT_NE(internal.GetGeneration(slot), generation);

  // 17 rounds of the 16 slots: more than 16 objects take the stale handle's slot after it, most
  // of them destroyed again (each moving the slot's generation on), some kept alive.
  const RawSound sound(100, 1);
  std::vector<DataSourceHandle> kept;
  std::size_t reused = 0;
  // Each handle goes out of scope at the end of its round, so its source is destroyed at the next
  // source step, which comes after every tenth load.
  for (int i = 0; i < 17 * 16; ++i) {
    DataSourceHandle made = engine.LoadDataSource(sound.Params());
    std::uint32_t g = 0;
    std::uint32_t s = 0;
    made.GetGeneration(&g, &s);
    if (s == slot) {
      ++reused;
      // Keeps the 4th, 8th, 12th object of the slot and so on. They are alive at the same time in
      // one slot, so the slot number alone does not identify an object.
      if (reused % 4 == 0) kept.push_back(made);
    }
    if (i % 10 == 9) harness.StepSources();
  }
  // The last step inside the loop comes at i = 269, which leaves the sources of rounds 270 and 271
  // to be cleared here.
  harness.StepSources();
  ASSERT_GT(reused, 16u);
  ASSERT_FALSE(kept.empty());
  EXPECT_FALSE(engine.IsDataSourceLoaded(stale));
  EXPECT_EQ(engine.GetDuration(stale), 0.0f);
  // Copying and dropping the stale handle touches none of the live objects of its slot.
  {
    // If the slot were trusted without the generation, this copy would add a reference to a live
    // object and its end, or the assignment after it, would take one away. The counts of 1 below
    // rule out both.
    DataSourceHandle copy = stale;
    EXPECT_FALSE(engine.IsDataSourceLoaded(copy));
  }
  stale = DataSourceHandle();
  for (const DataSourceHandle& h : kept) EXPECT_EQ(RefCount(internal, h), 1);
  EXPECT_EQ(internal.GetDataSourceCount(), kept.size());
  for (const DataSourceHandle& h : kept) EXPECT_TRUE(engine.IsDataSourceLoaded(h));
}

// Here the engine's own threads do the stepping, so the test cannot know when a source is ready or
// gone. It waits for recorded sleeps and asks again.
TEST(PellEngineThreads, TheRealThreadsLoadConvertAndDestroySourcesWhileTheGameCallsIn) {
  // Declared before the harness, so the fake clock is in place before the threads start and is
  // still there when the engine is taken down.
  testkit::FakePellTime time;  // the threads' sleeps are recorded and return at once
  testkit::FreshPellEngine::Options options;
  options.threads = true;
  FreshPellEngine harness(options);
  pell::PellEngine& engine = harness.Engine();
  ASSERT_TRUE(engine.HasThreads());
  const RawSound sound(2000, 2);
  pell::GroupDesc desc;
  desc.name = "effects";
  const std::int32_t group = engine.AddGroup(desc);

  std::vector<DataSourceHandle> pending;
  for (int round = 0; round < 20; ++round) {
    // The low bits run through 0, 1 and 2, so the source thread gets a mix of load modes. The
    // handles stay in pending and keep the sources alive until the end.
    pending.push_back(engine.LoadDataSource(sound.Params(pell::kLoadAsync | (round % 3))));
    // Loads on the calling thread while the source thread is at work. The handle is dropped at the
    // end of the round, so there is also something to destroy each time.
    DataSourceHandle sync = engine.LoadDataSource(sound.Params(round % 2 == 0 ? pell::kLoadRaw : pell::kLoadRamBuffer));
    EXPECT_TRUE(engine.IsDataSourceLoaded(sync));
    engine.SetParameter(0, 1.0f + static_cast<float>(round));
    engine.SetListenerPosition(static_cast<float>(round), 0, 0);
    engine.SetGroupVolume(group, 0.5f, 0.1f);
    engine.SetGroupMute(group, round % 2 == 0, 0.05f);
    // Rounds 0, 5, 10 and 15 suspend and resume in a pair. The count is back at 0 afterwards,
    // otherwise the threads' steps would stop doing anything.
    if (round % 5 == 0) {
      engine.SuspendOutput();
      engine.ResumeOutput();
    }
    harness.Backend()->Pull(256);
    // Four further sleeps mean the threads went on running during this round. The total does not
    // tell which thread slept, so nothing about a particular source is assumed from it.
    ASSERT_TRUE(time.WaitForSleeps(time.Sleeps().size() + 4));
  }
  // Every pending source becomes ready.
  const float duration = 2000.0f / 22050.0f;
  // Polls for a limited number of rounds and does not fail by itself when they run out; the
  // comparison after the loop then reports the sources that are not ready.
  for (int wait = 0; wait < 200; ++wait) {
    bool ready = true;
    for (const DataSourceHandle& h : pending) ready = ready && engine.GetDuration(h) == duration;
    if (ready) break;
    ASSERT_TRUE(time.WaitForSleeps(time.Sleeps().size() + 2));
  }
  for (const DataSourceHandle& h : pending) EXPECT_FLOAT_EQ(engine.GetDuration(h), duration);
  // Released, everything goes.
  pending.clear();
  // No step is called here: the count can fall to zero only through the source thread, now that
  // the last handles are gone.
  for (int wait = 0; wait < 200 && harness.Internal().GetDataSourceCount() > 0; ++wait) {
    ASSERT_TRUE(time.WaitForSleeps(time.Sleeps().size() + 2));
  }
  EXPECT_EQ(harness.Internal().GetDataSourceCount(), 0u);
}

}  // namespace
