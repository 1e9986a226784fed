// Priority banks through played emitters: the default bank's 32, the steal modes and the short
// fade of their victims, minimum priorities, parents and their limits, limits above 32, changing
// and re-parenting banks, and the distance gains the least-audible rule ranks by.
#include <gtest/gtest.h>

#include <vector>

#include "PellTestEngine.h"
#include "pell.h"
#include "pell_emitter.h"
#include "pell_internal.h"
#include "pell_priority_bank.h"
#include "testkit/PellEngine.h"

namespace {

using pell::EmitterHandle;
using pell_test::RawSound;
using pell_test::RecordedEngine;

// Emitters compete for places in priority banks, and each test compares three views of the
// outcome: whether the engine says an emitter plays, whether the bank's manager holds it, and the
// emitter's state number. The fixture supplies a recording driver, one tone and shortcuts that
// create, play and step emitters. Admission is checked right after Play, while fades and natural
// ends need Step, which advances the engine by kDt. That is 62.5 ms, longer than the 50 ms fade of
// a stolen emitter, so one step covers the whole fade. The last test calls the distance gain
// directly, without an engine.
constexpr float kDt = 0.0625f;

class Banks : public ::testing::Test {
 protected:
  Banks() { source_ = engine_.LoadDataSource(sound_.Params()); }

  // The limit goes into the slot that limitIndex selects by default, so it is the one in force.
  // The steal modes used below are 0 oldest, 1 lower priority, 2 not higher priority, 3 least
  // audible and 4 refuse. Parent 0 is the default bank.
  pell::PriorityBankDesc Bank(const char* name, std::int32_t limit, std::int32_t stealMode, std::int32_t parent = 0) {
    pell::PriorityBankDesc desc;
    desc.name = name;
    desc.limits[desc.limitIndex] = limit;
    desc.stealMode = stealMode;
    desc.parentIndex = parent;
    return desc;
  }
  // Emitters sit on the x axis with distances 1 and 11, so under the linear model each unit beyond
  // 1 costs a tenth of the gain: x = 6 seen from the origin gives 0.5.
  EmitterHandle Emitter(std::int32_t bank, std::int32_t priority, float x = 0.0f) {
    pell::EmitterParams params;
    params.priorityBank = bank;
    params.priority = priority;
    params.position[0] = x;
    params.referenceDistance = 1.0f;
    params.maxDistance = 11.0f;
    return engine_.CreateEmitter(source_, params);
  }
  // Created, played and stepped once, so it plays.
  EmitterHandle Playing(std::int32_t bank, std::int32_t priority, float x = 0.0f) {
    EmitterHandle e = Emitter(bank, priority, x);
    engine_.Play(e, 0);
    Step();
    return e;
  }
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) recorded_.engine.StepEmitters(kDt);
  }
  pell::PriorityBankManager& Manager() { return recorded_.engine.Internal().GetPriorityBanks(); }
  // Banks hold emitter objects, not handles, so the handle is resolved first. The result starts as
  // false, so an emitter for which the callback doesn't run counts as not held.
  bool InBank(std::int32_t bank, const EmitterHandle& e) {
    bool holds = false;
    recorded_.engine.Internal().WithEmitter(e, [&](pell::EmitterObj& o) { holds = Manager().Holds(bank, &o); });
    return holds;
  }

  // The member order matters: engine_ refers into recorded_, and source_ is loaded from sound_ in
  // the constructor body, when all of them exist. On destruction the source handle goes before the
  // bytes it was loaded from, and the engine goes last.
  RecordedEngine recorded_;
  pell::PellEngine& engine_ = recorded_.engine.Engine();
  // The fake voices keep their queued buffers until a test consumes them, so this tone doesn't run
  // out by itself however many steps are made.
  const RawSound sound_{22050, 1};
  pell::DataSourceHandle source_;
};

TEST_F(Banks, TheDefaultBankAdmits32AndRefusesThe33rdWithAStopEvent) {
  EXPECT_EQ(engine_.GetPriorityBankIndex("DEFAULT"), 0);
  EXPECT_TRUE(engine_.HasPriorityBank("default"));
  EXPECT_FALSE(engine_.HasPriorityBank("music"));
  std::vector<EmitterHandle> playing;
  for (int i = 0; i < 32; ++i) {
    playing.push_back(Emitter(0, 0));
    engine_.Play(playing.back(), 0);
  }
  std::vector<std::int32_t> codes;
  pell::EmitterParams params;
  params.eventUserData = &codes;
  // The lambda captures nothing; the vector that collects the codes reaches it through
  // eventUserData.
  params.eventCallback = [](EmitterHandle*, void* out, std::int32_t code) {
    static_cast<std::vector<std::int32_t>*>(out)->push_back(code);
  };
  EmitterHandle refused = engine_.CreateEmitter(source_, params);
  engine_.Play(refused, 0);
  EXPECT_FALSE(engine_.IsPlaying(refused));
  EXPECT_EQ(Manager().GetEntryCount(0), 32);
  Step();
  // Exactly one event must arrive for the refused Play. Its code, 4, is also the state the other
  // tests read from an emitter that has stopped.
  EXPECT_EQ(codes, std::vector<std::int32_t>{4});
  for (const EmitterHandle& e : playing) EXPECT_EQ(engine_.GetEmitterState(e), 1);
  // One stops and leaves its entry at once: the next one is admitted.
  engine_.Stop(playing[5], 0.5f);
  // No step runs between the stop and this count, so it is the Stop call itself that releases the
  // entry, whatever fade it was given. The refused emitter can then be played again with the same
  // handle.
  EXPECT_EQ(Manager().GetEntryCount(0), 31);
  engine_.Play(refused, 0);
  EXPECT_TRUE(engine_.IsPlaying(refused));
}

TEST_F(Banks, AFullBankStealsByItsModeAndItsVictimFadesOutOver50Milliseconds) {
  struct Case {
    const char* name;
    std::int32_t mode;
    std::vector<std::int32_t> priorities;  // of the emitters already playing, oldest first
    std::int32_t newcomer;
    std::int32_t victim;  // index into priorities, -1: refused
  };
  // With priorities {5, 3} and a newcomer of 4, mode 1 finds only the 3 below it and takes index
  // 1; a newcomer of 3 finds nothing strictly below and is refused, while mode 2 accepts the equal
  // 3 as victim. The newcomers of -50 and 100 show that modes 0 and 4 ignore priority.
  const Case cases[] = {
      {"lower priority: the lowest below the newcomer", 1, {5, 3}, 4, 1},
      {"lower priority: none below it", 1, {5, 3}, 3, -1},
      {"lower priority: the earliest of equals", 1, {2, 7, 2}, 4, 0},
      {"not higher: an equal one", 2, {5, 3}, 3, 1},
      {"not higher: none at most it", 2, {5, 5}, 1, -1},
      {"oldest", 0, {1, 9}, -50, 0},
      {"refuse", 4, {1, 9}, 100, -1},
      {"unknown modes refuse", 17, {1, 9}, 100, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit equals the number of emitters already playing, so the bank is exactly full when
    // the newcomer arrives. The cases add at most 17 entries to the default bank above them, too
    // few for its limit of 32 to interfere.
    const std::int32_t bank =
        engine_.AddPriorityBank(Bank(c.name, static_cast<std::int32_t>(c.priorities.size()), c.mode));
    ASSERT_GT(bank, 0);
    std::vector<EmitterHandle> playing;
    for (std::int32_t p : c.priorities) playing.push_back(Playing(bank, p));
    EmitterHandle newcomer = Emitter(bank, c.newcomer);
    engine_.Play(newcomer, 0);
    EXPECT_EQ(engine_.IsPlaying(newcomer), c.victim >= 0);
    EXPECT_EQ(InBank(bank, newcomer), c.victim >= 0);
    for (std::size_t i = 0; i < playing.size(); ++i) {
      const bool victim = static_cast<std::int32_t>(i) == c.victim;
      // The victim loses its entry during the newcomer's Play, but its state is 33 while it fades;
      // the others stay at 1, playing.
      EXPECT_EQ(InBank(bank, playing[i]), !victim) << i;
      EXPECT_EQ(engine_.GetEmitterState(playing[i]), victim ? 33 : 1) << i;
    }
    if (c.victim < 0) continue;
    // 50 ms: silent after one step of 62.5 ms, stopped on the next.
    Step();
    EXPECT_EQ(engine_.GetEmitterState(playing[static_cast<std::size_t>(c.victim)]), 33);
    Step();
    EXPECT_EQ(engine_.GetEmitterState(playing[static_cast<std::size_t>(c.victim)]), 4);
    // The count is back at the limit: the newcomer took the victim's place and the finished fade
    // removed nothing more.
    EXPECT_EQ(Manager().GetEntryCount(bank), static_cast<std::int32_t>(c.priorities.size()));
  }
}

TEST_F(Banks, TheLeastAudibleRuleStealsByDistanceGain) {
  // The model must be set before anything is ranked, because with model 0 the gain is 1 at any
  // distance and there would be no quietest emitter.
  engine_.SetParameterInt(2, 2);  // linear: gain 1 - (d - 1) / 10 between 1 and 11
  struct Case {
    const char* name;
    bool parent;
    float listener;
    float newcomer;
    std::int32_t victim;  // of emitters at 6, 9 and 9 (gains 0.5, 0.2, 0.2); -1 refused
  };
  // From a listener at 0, newcomers at 3 and 9 have gains 0.8 and 0.2. A root bank wants a
  // strictly lower gain and keeps the first of equals; a child accepts an equal gain and takes the
  // last. From a listener at 9, the emitter at 6 has gain 0.8 and the two at 9 have 1, so index 0
  // goes; a newcomer at 20 is 11 away with gain 0, and nothing lies below that.
  const Case cases[] = {
      {"root: the lowest below, the earliest of equals", false, 0.0f, 3.0f, 1},
      {"root: none below an equal newcomer", false, 0.0f, 9.0f, -1},
      {"child: the lowest at most, the latest of equals", true, 0.0f, 3.0f, 2},
      {"child: an equal one may go", true, 0.0f, 9.0f, 2},
      {"root: heard from the listener, the one at 6 is the quietest", false, 9.0f, 9.0f, 0},
      {"root: from the listener nothing is quieter than 20", false, 9.0f, 20.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.SetListenerPosition(c.listener, 0.0f, 0.0f);
    // The default bank has no parent; a new bank has the default bank as its parent.
    std::int32_t bank = 0;
    if (c.parent) {
      bank = engine_.AddPriorityBank(Bank(c.name, 3, 3));
    } else {
      // The default bank itself is narrowed to three entries here. The helper's parent index 0 is
      // then the bank's own index, and the call must still succeed.
      ASSERT_TRUE(engine_.SetPriorityBank(0, Bank("default", 3, 3)));
    }
    // A braced list is evaluated from left to right, so the emitters start in the order 6, 9, 9.
    // The cases with equal gains depend on that order.
    std::vector<EmitterHandle> playing = {Playing(bank, 0, 6.0f), Playing(bank, 0, 9.0f), Playing(bank, 0, 9.0f)};
    EmitterHandle newcomer = Emitter(bank, 0, c.newcomer);
    engine_.Play(newcomer, 0);
    EXPECT_EQ(engine_.IsPlaying(newcomer), c.victim >= 0);
    for (std::size_t i = 0; i < playing.size(); ++i) {
      EXPECT_EQ(InBank(bank, playing[i]), static_cast<std::int32_t>(i) != c.victim) << i;
      engine_.Stop(playing[i], 0);
    }
    // Stopping the newcomer and the three others empties the bank for the next case, as a stop
    // releases the entry at once. The default description set afterwards lifts the limit of 3,
    // which would otherwise also bind the child banks under it.
    engine_.Stop(newcomer, 0);
    ASSERT_TRUE(engine_.SetPriorityBank(0, pell::PriorityBankDesc{"default"}));
  }
}

TEST_F(Banks, ParentsCapTheirChildrenTogether) {
  // A parent that takes one emitter and refuses the rest.
  const std::int32_t parent = engine_.AddPriorityBank(Bank("parent", 1, 4));
  const std::int32_t child = engine_.AddPriorityBank(Bank("child", 2, 0, parent));
  EXPECT_EQ(Manager().GetParentIndex(child), parent);
  EXPECT_EQ(Manager().GetParentIndex(parent), 0);
  EXPECT_EQ(Manager().GetParentIndex(0), -1);
  // One played emitter takes an entry in its own bank and in each ancestor up to the default bank.
  EmitterHandle first = Playing(child, 0);
  EXPECT_TRUE(InBank(child, first));
  EXPECT_TRUE(InBank(parent, first));
  EXPECT_TRUE(InBank(0, first));
  // The child has room, the parent is full and refuses: refused, and the child is unchanged.
  EmitterHandle second = Emitter(child, 0);
  engine_.Play(second, 0);
  EXPECT_FALSE(engine_.IsPlaying(second));
  EXPECT_EQ(Manager().GetEntryCount(child), 1);
  EXPECT_EQ(engine_.GetEmitterState(first), 1);

  // A full child steals, then its parent refuses: the victim is already stopped.
  pell::PriorityBankDesc strict = Bank("strict", 2, 4);
  // The minimum of 0 is what turns the newcomer of priority -1 away from the top bank. Its limit
  // of 2 can't be the cause, since the victim was its only entry.
  strict.minimumPriority = 0;
  const std::int32_t top = engine_.AddPriorityBank(strict);
  const std::int32_t below = engine_.AddPriorityBank(Bank("below", 1, 0, top));
  EmitterHandle victim = Playing(below, 5);
  EmitterHandle low = Emitter(below, -1);
  engine_.Play(low, 0);
  EXPECT_FALSE(engine_.IsPlaying(low));
  EXPECT_FALSE(InBank(below, victim));
  EXPECT_FALSE(InBank(top, victim));
  EXPECT_EQ(engine_.GetEmitterState(victim), 33);

  // A fixed parent priority offers every emitter to the parent with that priority.
  strict.minimumPriority = 10;
  // With the minimum at 10, an emitter of priority 1 enters through the bank that offers
  // everything as 10, yet is refused through the other child, which passes its own 1 upward. The
  // top bank holds one of two entries by then, so room isn't the reason.
  ASSERT_TRUE(engine_.SetPriorityBank(top, strict));
  pell::PriorityBankDesc fixed = Bank("fixed", 4, 4, top);
  fixed.useFixedParentPriority = true;
  fixed.fixedParentPriority = 10;
  const std::int32_t lifted = engine_.AddPriorityBank(fixed);
  EmitterHandle lowButLifted = Emitter(lifted, 1);
  engine_.Play(lowButLifted, 0);
  EXPECT_TRUE(engine_.IsPlaying(lowButLifted));
  EmitterHandle direct = Emitter(below, 1);  // without the fixed priority the parent refuses
  engine_.Play(direct, 0);
  EXPECT_FALSE(engine_.IsPlaying(direct));
}

TEST_F(Banks, EmittersBelowTheMinimumPriorityAreRefusedByAnEmptyBank) {
  pell::PriorityBankDesc desc = Bank("picky", 8, 0);
  // The minimum is inclusive: 2 is refused and 3 admitted. The bank has eight free places and
  // would steal the oldest, so neither room nor stealing overrides the minimum.
  desc.minimumPriority = 3;
  const std::int32_t bank = engine_.AddPriorityBank(desc);
  EmitterHandle low = Emitter(bank, 2);
  EmitterHandle high = Emitter(bank, 3);
  engine_.Play(low, 0);
  engine_.Play(high, 0);
  EXPECT_FALSE(engine_.IsPlaying(low));
  EXPECT_TRUE(engine_.IsPlaying(high));
}

TEST_F(Banks, NewBanksCountAgainstTheDefaultBankAndLimitsStopAt32) {
  pell::PriorityBankDesc unnamed;
  EXPECT_EQ(engine_.AddPriorityBank(unnamed), -1);
  pell::PriorityBankDesc plain;
  plain.name = "effects";
  const std::int32_t effects = engine_.AddPriorityBank(plain);
  // The unnamed bank refused just before used up no index, so the first one added gets 1.
  EXPECT_EQ(effects, 1);
  EXPECT_EQ(Manager().GetMaxCount(effects), 32u);
  EXPECT_EQ(Manager().GetParentIndex(effects), 0);
  EXPECT_EQ(engine_.GetPriorityBankIndex("EFFECTS"), effects);

  std::vector<EmitterHandle> playing;
  // 20 emitters in the child and 12 directly in the default bank make 32 there. The child holds
  // only 20 of its own 32, so its next emitter is refused because of the parent.
  for (int i = 0; i < 20; ++i) playing.push_back(Playing(effects, 0));
  for (int i = 0; i < 12; ++i) playing.push_back(Playing(0, 0));
  EmitterHandle overA = Emitter(effects, 0);
  EmitterHandle overB = Emitter(0, 0);
  engine_.Play(overA, 0);
  engine_.Play(overB, 0);
  EXPECT_FALSE(engine_.IsPlaying(overA));
  EXPECT_FALSE(engine_.IsPlaying(overB));

  struct Case {
    std::int32_t limitIndex;
    std::int32_t limit;
    std::uint32_t count;
  };
  // A limit of 100 is cut to 32 and -1 also gives 32, but 0 is a real limit that admits nothing.
  // Index 7 selects no slot and gives 32, so the 3 beside it is unused.
  const Case cases[] = {{4, 100, 32}, {0, 5, 5}, {2, 0, 0}, {4, -1, 32}, {4, 32, 32}, {7, 3, 32}};
  for (const Case& c : cases) {
    pell::PriorityBankDesc desc;
    desc.name = "limited";
    desc.limitIndex = c.limitIndex;
    // The check keeps the test from writing outside the limits for index 7; the bank still
    // receives that index.
    if (c.limitIndex >= 0 && c.limitIndex < 5) desc.limits[c.limitIndex] = c.limit;
    const std::int32_t added = engine_.AddPriorityBank(desc);
    EXPECT_EQ(Manager().GetMaxCount(added), c.count) << c.limit;
    ASSERT_TRUE(engine_.SetPriorityBank(effects, desc));
    EXPECT_EQ(Manager().GetMaxCount(effects), c.count) << c.limit;
  }
}

TEST_F(Banks, ChangingABanksParentReHomesItsEmittersUnlessItWouldCloseALoop) {
  const std::int32_t a = engine_.AddPriorityBank(Bank("a", 4, 4));
  const std::int32_t b = engine_.AddPriorityBank(Bank("b", 4, 4, a));
  const std::int32_t c = engine_.AddPriorityBank(Bank("c", 4, 4, b));
  EmitterHandle inB = Playing(b, 0);
  // Under its own child or grandchild, or under itself: ignored, still true, nothing stopped.
  for (std::int32_t parent : {b, c}) {
    pell::PriorityBankDesc desc = Bank("B", 4, 4, parent);
    EXPECT_TRUE(engine_.SetPriorityBank(b, desc));
    EXPECT_EQ(Manager().GetParentIndex(b), a);
  }
  EXPECT_TRUE(InBank(b, inB));
  EXPECT_EQ(engine_.GetPriorityBankIndex("b"), b);  // renamed "B": the same bank
  // A parent index that names no bank is refused.
  EXPECT_FALSE(engine_.SetPriorityBank(b, Bank("b", 4, 4, 99)));
  EXPECT_EQ(engine_.AddPriorityBank(Bank("x", 4, 4, 99)), -1);
  // Having no parent is reserved for the default bank: adding a bank with parent -1 fails, just as
  // with the unknown 99.
  EXPECT_EQ(engine_.AddPriorityBank(Bank("x", 4, 4, -1)), -1);
  EXPECT_FALSE(engine_.SetPriorityBank(42, Bank("x", 4, 4)));
  // Under another bank: its emitters leave with the short fade.
  EXPECT_TRUE(engine_.SetPriorityBank(b, Bank("b", 4, 4, 0)));
  EXPECT_EQ(Manager().GetParentIndex(b), 0);
  // The move removes the emitter from the bank and from its former ancestor. It isn't carried over
  // to the new parent but fades like a stolen one and reads 4 after two steps.
  EXPECT_FALSE(InBank(b, inB));
  EXPECT_FALSE(InBank(a, inB));
  EXPECT_EQ(engine_.GetEmitterState(inB), 33);
  Step(2);
  EXPECT_EQ(engine_.GetEmitterState(inB), 4);
}

TEST_F(Banks, PausedEmittersKeepTheirEntriesAndEndedOnesArePurged) {
  const std::int32_t bank = engine_.AddPriorityBank(Bank("two", 2, 4));
  EmitterHandle paused = Playing(bank, 0);
  // 3000 frames at 22050 Hz last about 136 ms, which fits one 250 ms buffer, so consuming a single
  // buffer later finishes the sound.
  const RawSound shortSound(3000, 1);  // one buffer
  const pell::DataSourceHandle shortSource = engine_.LoadDataSource(shortSound.Params());
  pell::EmitterParams params;
  params.priorityBank = bank;
  EmitterHandle ending = engine_.CreateEmitter(shortSource, params);
  engine_.Play(ending, 0);
  Step();
  engine_.Pause(paused, 0);
  Step(2);
  EXPECT_EQ(engine_.GetEmitterState(paused), 2);
  EXPECT_TRUE(InBank(bank, paused));
  EXPECT_TRUE(InBank(bank, ending));
  // The short sound was played last, so its voice is the last one created. With its queue empty
  // the fake voice reports stopped, and the next step takes that as the end and frees the entry.
  recorded_.driver->voices.back()->Consume(1);  // the short sound has played
  Step();
  EXPECT_EQ(engine_.GetEmitterState(ending), 4);
  EXPECT_FALSE(InBank(bank, ending));
  EXPECT_TRUE(InBank(bank, paused));
  EmitterHandle third = Emitter(bank, 0);
  // The bank has two places and refuses when full, so this Play succeeds only because the ended
  // emitter was purged while the paused one kept its place.
  engine_.Play(third, 0);
  EXPECT_TRUE(engine_.IsPlaying(third));
  // A stop leaves the bank at once.
  engine_.Stop(paused, 0);
  EXPECT_FALSE(InBank(bank, paused));
}

TEST(PellDistanceGain, TheThreeClampedModelsAndTheirEdges) {
  struct Case {
    std::int32_t model;
    std::int32_t relative;
    float x;
    float listenerX;
    float reference;
    float maximum;
    float rolloff;
    float gain;
  };
  // The linear gain is 1 - rolloff x (d - reference) / (maximum - reference), with d held between
  // the two distances: at 30 with rolloff 2, d becomes 11 and the gain 1 - 2 = -1. In the inverse
  // model, rolloff -1 at 5 makes the denominator 1 - 4 = -3, and the gain falls back to 1.
  const Case cases[] = {
      {2, 0, 6.0f, 0.0f, 1.0f, 11.0f, 1.0f, 0.5f},      // linear: halfway
      {2, 0, 0.5f, 0.0f, 1.0f, 11.0f, 1.0f, 1.0f},      // inside the reference distance
      {2, 0, 30.0f, 0.0f, 1.0f, 11.0f, 1.0f, 0.0f},     // capped at the maximum
      {2, 0, 30.0f, 0.0f, 1.0f, 11.0f, 2.0f, -1.0f},    // not clamped at 0
      {2, 0, 6.0f, 0.0f, 11.0f, 11.0f, 1.0f, 1.0f},     // no range between the distances
      {2, 0, 16.0f, 10.0f, 1.0f, 11.0f, 1.0f, 0.5f},    // measured from the listener
      {2, 1, 6.0f, 10.0f, 1.0f, 11.0f, 1.0f, 0.5f},     // relative: from the origin
      {2, -1, 6.0f, 10.0f, 1.0f, 11.0f, 1.0f, 0.5f},    // non-positional: from the origin
      {1, 0, 5.0f, 0.0f, 1.0f, 100.0f, 1.0f, 0.2f},     // inverse: 1 / (1 + 4)
      {1, 0, 5.0f, 0.0f, 0.0f, 100.0f, 1.0f, 1.0f},     // reference 0
      {1, 0, 5.0f, 0.0f, 1.0f, 100.0f, -1.0f, 1.0f},    // denominator at or below 0
      {3, 0, 4.0f, 0.0f, 1.0f, 100.0f, 2.0f, 0.0625f},  // exponential: 4^-2
      {3, 0, 4.0f, 0.0f, 1.0f, 2.0f, 2.0f, 0.25f},      // capped at the maximum
      {3, 0, 4.0f, 0.0f, 1.0f, 100.0f, -1.0f, 1.0f},    // negative rolloff
      {0, 0, 50.0f, 0.0f, 1.0f, 11.0f, 1.0f, 1.0f},     // no model
  };
  for (const Case& c : cases) {
    pell::Placement placement;
    placement.relative = c.relative;
    placement.position[0] = c.x;
    placement.referenceDistance = c.reference;
    placement.maxDistance = c.maximum;
    placement.rolloff = c.rolloff;
    const float listener[3] = {c.listenerX, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(pell::DistanceGain(placement, listener, c.model), c.gain) << "model " << c.model << " at " << c.x;
  }
}

}  // namespace
