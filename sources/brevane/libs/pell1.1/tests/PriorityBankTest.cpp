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

constexpr float kDt = 0.0625f;

class Banks : public ::testing::Test {
 protected:
  Banks() { source = engine.LoadDataSource(sound.Params()); }

  pell::PriorityBankDesc Bank(const char* name, std::int32_t limit, std::int32_t stealMode, std::int32_t parent = 0) {
    pell::PriorityBankDesc desc;
    desc.name = name;
    desc.limits[desc.limitIndex] = limit;
    desc.stealMode = stealMode;
    desc.parentIndex = parent;
    return desc;
  }
  EmitterHandle Emitter(std::int32_t bank, std::int32_t priority, float x = 0.0f) {
    pell::EmitterParams params;
    params.priorityBank = bank;
    params.priority = priority;
    params.position[0] = x;
    params.referenceDistance = 1.0f;
    params.maxDistance = 11.0f;
    return engine.CreateEmitter(source, params);
  }
  // Created, played and stepped once, so it plays.
  EmitterHandle Playing(std::int32_t bank, std::int32_t priority, float x = 0.0f) {
    EmitterHandle e = Emitter(bank, priority, x);
    engine.Play(e, 0);
    Step();
    return e;
  }
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) recorded.engine.StepEmitters(kDt);
  }
  pell::PriorityBankManager& Manager() { return recorded.engine.Internal().GetPriorityBanks(); }
  bool InBank(std::int32_t bank, const EmitterHandle& e) {
    bool holds = false;
    recorded.engine.Internal().WithEmitter(e, [&](pell::EmitterObj& o) { holds = Manager().Holds(bank, &o); });
    return holds;
  }

  RecordedEngine recorded;
  pell::PellEngine& engine = recorded.engine.Engine();
  const RawSound sound{22050, 1};
  pell::DataSourceHandle source;
};

TEST_F(Banks, TheDefaultBankAdmits32AndRefusesThe33rdWithAStopEvent) {
  EXPECT_EQ(engine.GetPriorityBankIndex("DEFAULT"), 0);
  EXPECT_TRUE(engine.HasPriorityBank("default"));
  EXPECT_FALSE(engine.HasPriorityBank("music"));
  std::vector<EmitterHandle> playing;
  for (int i = 0; i < 32; ++i) {
    playing.push_back(Emitter(0, 0));
    engine.Play(playing.back(), 0);
  }
  std::vector<std::int32_t> codes;
  pell::EmitterParams params;
  params.eventUserData = &codes;
  params.eventCallback = [](EmitterHandle*, void* out, std::int32_t code) {
    static_cast<std::vector<std::int32_t>*>(out)->push_back(code);
  };
  EmitterHandle refused = engine.CreateEmitter(source, params);
  engine.Play(refused, 0);
  EXPECT_FALSE(engine.IsPlaying(refused));
  EXPECT_EQ(Manager().GetEntryCount(0), 32);
  Step();
  EXPECT_EQ(codes, std::vector<std::int32_t>{4});
  for (const EmitterHandle& e : playing) EXPECT_EQ(engine.GetEmitterState(e), 1);
  // One stops and leaves its entry at once: the next one is admitted.
  engine.Stop(playing[5], 0.5f);
  EXPECT_EQ(Manager().GetEntryCount(0), 31);
  engine.Play(refused, 0);
  EXPECT_TRUE(engine.IsPlaying(refused));
}

TEST_F(Banks, AFullBankStealsByItsModeAndItsVictimFadesOutOver50Milliseconds) {
  struct Case {
    const char* name;
    std::int32_t mode;
    std::vector<std::int32_t> priorities;  // of the emitters already playing, oldest first
    std::int32_t newcomer;
    std::int32_t victim;  // index into priorities, -1: refused
  };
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
    const std::int32_t bank =
        engine.AddPriorityBank(Bank(c.name, static_cast<std::int32_t>(c.priorities.size()), c.mode));
    ASSERT_GT(bank, 0);
    std::vector<EmitterHandle> playing;
    for (std::int32_t p : c.priorities) playing.push_back(Playing(bank, p));
    EmitterHandle newcomer = Emitter(bank, c.newcomer);
    engine.Play(newcomer, 0);
    EXPECT_EQ(engine.IsPlaying(newcomer), c.victim >= 0);
    EXPECT_EQ(InBank(bank, newcomer), c.victim >= 0);
    for (std::size_t i = 0; i < playing.size(); ++i) {
      const bool victim = static_cast<std::int32_t>(i) == c.victim;
      EXPECT_EQ(InBank(bank, playing[i]), !victim) << i;
      EXPECT_EQ(engine.GetEmitterState(playing[i]), victim ? 33 : 1) << i;
    }
    if (c.victim < 0) continue;
    // 50 ms: silent after one step of 62.5 ms, stopped on the next.
    Step();
    EXPECT_EQ(engine.GetEmitterState(playing[static_cast<std::size_t>(c.victim)]), 33);
    Step();
    EXPECT_EQ(engine.GetEmitterState(playing[static_cast<std::size_t>(c.victim)]), 4);
    EXPECT_EQ(Manager().GetEntryCount(bank), static_cast<std::int32_t>(c.priorities.size()));
  }
}

TEST_F(Banks, TheLeastAudibleRuleStealsByDistanceGain) {
  engine.SetParameterInt(2, 2);  // linear: gain 1 - (d - 1) / 10 between 1 and 11
  struct Case {
    const char* name;
    bool parent;
    float listener;
    float newcomer;
    std::int32_t victim;  // of emitters at 6, 9 and 9 (gains 0.5, 0.2, 0.2); -1 refused
  };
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
    engine.SetListenerPosition(c.listener, 0.0f, 0.0f);
    // The default bank has no parent; a new bank has the default bank as its parent.
    std::int32_t bank = 0;
    if (c.parent) {
      bank = engine.AddPriorityBank(Bank(c.name, 3, 3));
    } else {
      ASSERT_TRUE(engine.SetPriorityBank(0, Bank("default", 3, 3)));
    }
    std::vector<EmitterHandle> playing = {Playing(bank, 0, 6.0f), Playing(bank, 0, 9.0f), Playing(bank, 0, 9.0f)};
    EmitterHandle newcomer = Emitter(bank, 0, c.newcomer);
    engine.Play(newcomer, 0);
    EXPECT_EQ(engine.IsPlaying(newcomer), c.victim >= 0);
    for (std::size_t i = 0; i < playing.size(); ++i) {
      EXPECT_EQ(InBank(bank, playing[i]), static_cast<std::int32_t>(i) != c.victim) << i;
      engine.Stop(playing[i], 0);
    }
    engine.Stop(newcomer, 0);
    ASSERT_TRUE(engine.SetPriorityBank(0, pell::PriorityBankDesc{"default"}));
  }
}

TEST_F(Banks, ParentsCapTheirChildrenTogether) {
  // A parent that takes one emitter and refuses the rest.
  const std::int32_t parent = engine.AddPriorityBank(Bank("parent", 1, 4));
  const std::int32_t child = engine.AddPriorityBank(Bank("child", 2, 0, parent));
  EXPECT_EQ(Manager().GetParentIndex(child), parent);
  EXPECT_EQ(Manager().GetParentIndex(parent), 0);
  EXPECT_EQ(Manager().GetParentIndex(0), -1);
  EmitterHandle first = Playing(child, 0);
  EXPECT_TRUE(InBank(child, first));
  EXPECT_TRUE(InBank(parent, first));
  EXPECT_TRUE(InBank(0, first));
  // The child has room, the parent is full and refuses: refused, and the child is unchanged.
  EmitterHandle second = Emitter(child, 0);
  engine.Play(second, 0);
  EXPECT_FALSE(engine.IsPlaying(second));
  EXPECT_EQ(Manager().GetEntryCount(child), 1);
  EXPECT_EQ(engine.GetEmitterState(first), 1);

  // A full child steals, then its parent refuses: the victim is already stopped.
  pell::PriorityBankDesc strict = Bank("strict", 2, 4);
  strict.minimumPriority = 0;
  const std::int32_t top = engine.AddPriorityBank(strict);
  const std::int32_t below = engine.AddPriorityBank(Bank("below", 1, 0, top));
  EmitterHandle victim = Playing(below, 5);
  EmitterHandle low = Emitter(below, -1);
  engine.Play(low, 0);
  EXPECT_FALSE(engine.IsPlaying(low));
  EXPECT_FALSE(InBank(below, victim));
  EXPECT_FALSE(InBank(top, victim));
  EXPECT_EQ(engine.GetEmitterState(victim), 33);

  // A fixed parent priority offers every emitter to the parent with that priority.
  strict.minimumPriority = 10;
  ASSERT_TRUE(engine.SetPriorityBank(top, strict));
  pell::PriorityBankDesc fixed = Bank("fixed", 4, 4, top);
  fixed.useFixedParentPriority = true;
  fixed.fixedParentPriority = 10;
  const std::int32_t lifted = engine.AddPriorityBank(fixed);
  EmitterHandle lowButLifted = Emitter(lifted, 1);
  engine.Play(lowButLifted, 0);
  EXPECT_TRUE(engine.IsPlaying(lowButLifted));
  EmitterHandle direct = Emitter(below, 1);  // without the fixed priority the parent refuses
  engine.Play(direct, 0);
  EXPECT_FALSE(engine.IsPlaying(direct));
}

TEST_F(Banks, EmittersBelowTheMinimumPriorityAreRefusedByAnEmptyBank) {
  pell::PriorityBankDesc desc = Bank("picky", 8, 0);
  desc.minimumPriority = 3;
  const std::int32_t bank = engine.AddPriorityBank(desc);
  EmitterHandle low = Emitter(bank, 2);
  EmitterHandle high = Emitter(bank, 3);
  engine.Play(low, 0);
  engine.Play(high, 0);
  EXPECT_FALSE(engine.IsPlaying(low));
  EXPECT_TRUE(engine.IsPlaying(high));
}

TEST_F(Banks, NewBanksCountAgainstTheDefaultBankAndLimitsStopAt32) {
  pell::PriorityBankDesc unnamed;
  EXPECT_EQ(engine.AddPriorityBank(unnamed), -1);
  pell::PriorityBankDesc plain;
  plain.name = "effects";
  const std::int32_t effects = engine.AddPriorityBank(plain);
  EXPECT_EQ(effects, 1);
  EXPECT_EQ(Manager().GetMaxCount(effects), 32u);
  EXPECT_EQ(Manager().GetParentIndex(effects), 0);
  EXPECT_EQ(engine.GetPriorityBankIndex("EFFECTS"), effects);

  std::vector<EmitterHandle> playing;
  for (int i = 0; i < 20; ++i) playing.push_back(Playing(effects, 0));
  for (int i = 0; i < 12; ++i) playing.push_back(Playing(0, 0));
  EmitterHandle overA = Emitter(effects, 0);
  EmitterHandle overB = Emitter(0, 0);
  engine.Play(overA, 0);
  engine.Play(overB, 0);
  EXPECT_FALSE(engine.IsPlaying(overA));
  EXPECT_FALSE(engine.IsPlaying(overB));

  struct Case {
    std::int32_t limitIndex;
    std::int32_t limit;
    std::uint32_t count;
  };
  const Case cases[] = {{4, 100, 32}, {0, 5, 5}, {2, 0, 0}, {4, -1, 32}, {4, 32, 32}, {7, 3, 32}};
  for (const Case& c : cases) {
    pell::PriorityBankDesc desc;
    desc.name = "limited";
    desc.limitIndex = c.limitIndex;
    if (c.limitIndex >= 0 && c.limitIndex < 5) desc.limits[c.limitIndex] = c.limit;
    const std::int32_t added = engine.AddPriorityBank(desc);
    EXPECT_EQ(Manager().GetMaxCount(added), c.count) << c.limit;
    ASSERT_TRUE(engine.SetPriorityBank(effects, desc));
    EXPECT_EQ(Manager().GetMaxCount(effects), c.count) << c.limit;
  }
}

TEST_F(Banks, ChangingABanksParentReHomesItsEmittersUnlessItWouldCloseALoop) {
  const std::int32_t a = engine.AddPriorityBank(Bank("a", 4, 4));
  const std::int32_t b = engine.AddPriorityBank(Bank("b", 4, 4, a));
  const std::int32_t c = engine.AddPriorityBank(Bank("c", 4, 4, b));
  EmitterHandle inB = Playing(b, 0);
  // Under its own child or grandchild, or under itself: ignored, still true, nothing stopped.
  for (std::int32_t parent : {b, c}) {
    pell::PriorityBankDesc desc = Bank("B", 4, 4, parent);
    EXPECT_TRUE(engine.SetPriorityBank(b, desc));
    EXPECT_EQ(Manager().GetParentIndex(b), a);
  }
  EXPECT_TRUE(InBank(b, inB));
  EXPECT_EQ(engine.GetPriorityBankIndex("b"), b);  // renamed "B": the same bank
  // A parent index that names no bank is refused.
  EXPECT_FALSE(engine.SetPriorityBank(b, Bank("b", 4, 4, 99)));
  EXPECT_EQ(engine.AddPriorityBank(Bank("x", 4, 4, 99)), -1);
  EXPECT_EQ(engine.AddPriorityBank(Bank("x", 4, 4, -1)), -1);
  EXPECT_FALSE(engine.SetPriorityBank(42, Bank("x", 4, 4)));
  // Under another bank: its emitters leave with the short fade.
  EXPECT_TRUE(engine.SetPriorityBank(b, Bank("b", 4, 4, 0)));
  EXPECT_EQ(Manager().GetParentIndex(b), 0);
  EXPECT_FALSE(InBank(b, inB));
  EXPECT_FALSE(InBank(a, inB));
  EXPECT_EQ(engine.GetEmitterState(inB), 33);
  Step(2);
  EXPECT_EQ(engine.GetEmitterState(inB), 4);
}

TEST_F(Banks, PausedEmittersKeepTheirEntriesAndEndedOnesArePurged) {
  const std::int32_t bank = engine.AddPriorityBank(Bank("two", 2, 4));
  EmitterHandle paused = Playing(bank, 0);
  const RawSound short_sound(3000, 1);  // one buffer
  const pell::DataSourceHandle shortSource = engine.LoadDataSource(short_sound.Params());
  pell::EmitterParams params;
  params.priorityBank = bank;
  EmitterHandle ending = engine.CreateEmitter(shortSource, params);
  engine.Play(ending, 0);
  Step();
  engine.Pause(paused, 0);
  Step(2);
  EXPECT_EQ(engine.GetEmitterState(paused), 2);
  EXPECT_TRUE(InBank(bank, paused));
  EXPECT_TRUE(InBank(bank, ending));
  recorded.driver->voices.back()->Consume(1);  // the short sound has played
  Step();
  EXPECT_EQ(engine.GetEmitterState(ending), 4);
  EXPECT_FALSE(InBank(bank, ending));
  EXPECT_TRUE(InBank(bank, paused));
  EmitterHandle third = Emitter(bank, 0);
  engine.Play(third, 0);
  EXPECT_TRUE(engine.IsPlaying(third));
  // A stop leaves the bank at once.
  engine.Stop(paused, 0);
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
