// Actor state sets and the actor animator on writer-made state-set data, clips and model: the
// states read from their records, label requests, clip ends and their fallbacks, loop segments,
// automatic and random transitions, random-choice states, and the shared set cache.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "testkit/ActorStateFixture.h"
#include "Characters/ActorAnimator.h"
#include "scene/AnimPlayer.h"

namespace actor_test {
namespace {

class ActorAnimatorTest : public ActorStateTest {
 protected:
  // An animator on a new model with the "hero" entry, in the named state.
  std::unique_ptr<ActorAnimator> Animator(const char* initial = "idle") {
    auto animator = std::make_unique<ActorAnimator>();
    animator->Init(NewModel(), kiv::String("HERO"), kiv::String(initial));
    return animator;
  }
  static kiv::scene::AnimPlayer& Player(ActorAnimator& animator) { return animator.model->PrimaryPlayer(); }
  // One frame as an owner runs it: the animator's step, then the model's players.
  static void Frame(ActorAnimator& animator, std::int32_t ms) {
    animator.Update(static_cast<std::uint32_t>(ms));
    animator.model->AdvanceAnimation(ms);
  }
};

TEST_F(ActorAnimatorTest, StatesReadTheirLabelSpeedClipRangeAndLoopSegment) {
  ASSERT_TRUE(loaded_);
  std::shared_ptr<ActorStateSet> set = ActorStateSet::Acquire(&library_->sets[1]);
  ASSERT_EQ(set->stateCount, static_cast<std::uint32_t>(kStateCount));

  const ActorState& run = *set->GetState(kRun);
  EXPECT_EQ(run.label, 2);
  EXPECT_FLOAT_EQ(run.speed, 1.5f);
  EXPECT_TRUE(run.loops);
  EXPECT_EQ(run.GetClipName(3), kiv::String("run.anim"));
  const ActorState& land = *set->GetState(kLand);
  EXPECT_FLOAT_EQ(land.speed, 1.0f);  // no "AnimSpeed": 100 %
  EXPECT_EQ(land.firstFrame, 100);
  EXPECT_EQ(land.endFrame, 300);
  EXPECT_FALSE(land.loops);
  EXPECT_EQ(land.loopStart, -1);
  EXPECT_EQ(land.loopEnd, -1);
  const ActorState& segment = *set->GetState(kSegment);
  EXPECT_EQ(segment.loopStart, 200);
  EXPECT_EQ(segment.loopEnd, 300);
  EXPECT_EQ(segment.loopCount, 2);
  // A random-choice state reads only its label; a state without a clip has no clip name.
  const ActorState& pick = *set->GetState(kPick);
  EXPECT_EQ(pick.label, 5);
  EXPECT_EQ(pick.endFrame, 0);
  EXPECT_TRUE(set->GetState(kNoClip)->GetClipName(0).IsEmpty());

  // The first state of each label; the second "idle" state does not replace the first.
  EXPECT_EQ(set->FirstByLabel(1), kIdle);
  EXPECT_EQ(set->FirstByLabel(0), kEntryPoint);
  EXPECT_EQ(set->FirstByLabel(6), kChoiceA);
  EXPECT_EQ(set->FirstByLabel(13), -1);
  EXPECT_EQ(set->FirstByLabel(27), -1);
  EXPECT_EQ(set->FindState(kiv::String("IDLE2")), set->GetState(kSecondIdle));
  EXPECT_EQ(set->FindState(kiv::String("nowhere")), nullptr);
  EXPECT_EQ(set->GetState(kStateCount), nullptr);
  EXPECT_TRUE(set->IsKindOf(StateSet::StaticTypeId()));
  EXPECT_TRUE(run.IsKindOf(StateBase::StaticTypeId()));
  EXPECT_STREQ(run.GetTypeName(), "ActorState");
}

TEST_F(ActorAnimatorTest, InputTracksOpenTheirTransitionsWindows) {
  ASSERT_TRUE(loaded_);
  std::shared_ptr<ActorStateSet> set = ActorStateSet::Acquire(&library_->sets[1]);
  struct Case {
    std::int32_t transition;
    std::int32_t first, last;
  };
  const Case cases[] = {
      {kProbeBare, -1, -1},      // a track without markers: always open
      {kProbeKeyInput, 10, 15},  // "keyInput" (any case) at 10, length 5; "execute" sets no window
      {kRunToJump, 100, 150},
      {kUnnamed, -1, -1},  // no track names it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transition);
    EXPECT_EQ(set->TransitionWindow(c.transition).first, c.first);
    EXPECT_EQ(set->TransitionWindow(c.transition).last, c.last);
  }
}

TEST_F(ActorAnimatorTest, EventMarkersNameTheirSoundAndWhetherItStopsWithTheState) {
  struct Case {
    const char* text;
    const char* name;
    bool stop;
  };
  const Case cases[] = {
      {"hop", "hop", true},
      {"whoosh,x, NoStop", "whoosh", false},
      {"thud,x,NoStop", "thud", true},   // without the blank
      {"ring, NoStop", "ring", false},   // a single comma: the second field
      {"ring,a, nostop", "ring", true},  // the case counts
      {"bell|x,y, NoStop|z", "bell", false},
      {"bell,x, NoStopped", "bell", true},
      {"chime,x,y, NoStop", "chime", true},  // the fourth field is not read
  };
  testkit::StateSetSpec spec = Named("events");
  testkit::StateSetStateSpec state = Playing("s", 1, "idle.anim", 0, 10);
  testkit::StateSetTrackSpec track{8, "", {}};
  for (const Case& c : cases) track.windows.push_back({7, 0, c.text});
  state.clips[0].tracks.push_back(track);
  state.clips[0].tracks.push_back({2, "", {{9, 0, "ignored"}}});  // other kinds are not read
  spec.states.push_back(state);
  File("states", testkit::WriteStateSets({spec}));
  StateSetLibrary library;
  ASSERT_TRUE(library.Load(kiv::String("states")));
  std::shared_ptr<ActorStateSet> set = ActorStateSet::Acquire(&library.sets[0]);
  const ActorState& read = *set->GetState(0);
  ASSERT_EQ(read.events.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(read.events[i]->name, kiv::String(cases[i].name));
    EXPECT_EQ(read.events[i]->stop, cases[i].stop);
    EXPECT_EQ(read.events[i]->frame, 7);
  }
  ActorStateSet::ClearCache();
}

TEST_F(ActorAnimatorTest, AnimSpeed150PlaysTheClipAtOneAndAHalfTimesInItsFrameRange) {
  ASSERT_TRUE(loaded_);
  auto animator = Animator();
  ASSERT_EQ(animator->currentIndex, kIdle);
  EXPECT_EQ(Player(*animator).speed, 65536);
  std::vector<std::pair<std::int32_t, std::int32_t>> changes;
  kiv::ScopedConnection connection = animator->stateChanged.Connect(
      [&](ActorState* from, ActorState* to) { changes.emplace_back(from ? from->index : -1, to->index); });

  animator->RequestLabel(2);
  EXPECT_EQ(animator->currentIndex, kRun);
  EXPECT_EQ(Player(*animator).speed, 98304);
  Frame(*animator, 100);
  EXPECT_EQ(animator->GetFrame(), 150);

  // A clip that starts later: its range and first frame, the previous frame the old one.
  animator->RequestLabel(4);
  EXPECT_EQ(animator->currentIndex, kLand);
  EXPECT_EQ(Player(*animator).startFrame, 100);
  EXPECT_EQ(Player(*animator).endFrame, 300);
  EXPECT_EQ(Player(*animator).frame, 100);
  EXPECT_EQ(Player(*animator).previousFrame, 0);
  EXPECT_EQ(Player(*animator).looping, 0);
  EXPECT_EQ(changes, (std::vector<std::pair<std::int32_t, std::int32_t>>{{kIdle, kRun}, {kRun, kLand}}));
}

TEST_F(ActorAnimatorTest, ALabelWithoutAStateChangesOnlyTheRequestedLabel) {
  ASSERT_TRUE(loaded_);
  auto animator = Animator();
  animator->RequestLabel(2);
  Frame(*animator, 40);
  int changes = 0;
  kiv::ScopedConnection connection = animator->stateChanged.Connect([&](ActorState*, ActorState*) { ++changes; });
  animator->RequestLabel(13);
  EXPECT_EQ(animator->requestedLabel, 13);
  EXPECT_EQ(animator->currentIndex, kRun);
  EXPECT_EQ(animator->GetFrame(), 60);
  EXPECT_EQ(changes, 0);
}

TEST_F(ActorAnimatorTest, TheCurrentLabelReentersItsStateFromTheStart) {
  ASSERT_TRUE(loaded_);
  auto animator = Animator();
  animator->RequestLabel(2);
  Frame(*animator, 200);
  ASSERT_EQ(animator->GetFrame(), 300);
  std::vector<std::pair<ActorState*, ActorState*>> changes;
  kiv::ScopedConnection connection =
      animator->stateChanged.Connect([&](ActorState* from, ActorState* to) { changes.emplace_back(from, to); });
  animator->RequestLabel(2);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, changes[0].second);
  EXPECT_EQ(animator->currentIndex, kRun);
  EXPECT_EQ(animator->GetFrame(), 0);
  EXPECT_EQ(Player(*animator).previousFrame, -1);
}

TEST_F(ActorAnimatorTest, ANonLoopingEndFallsBackToTheFirstIdleState) {
  ASSERT_TRUE(loaded_);
  auto animator = Animator("idle2");
  ASSERT_EQ(animator->currentIndex, kSecondIdle);
  animator->RequestLabel(4);  // "land", 200 frames, no transitions, reached directly
  ASSERT_TRUE(animator->choiceStack.empty());
  Frame(*animator, 150);
  Frame(*animator, 0);
  EXPECT_EQ(animator->currentIndex, kLand);  // not at its end yet
  Frame(*animator, 100);                     // past frame 300: the clip stops at its end
  EXPECT_EQ(animator->currentIndex, kLand);
  Frame(*animator, 0);  // the step after reports the end
  EXPECT_EQ(animator->currentIndex, kIdle);
  EXPECT_EQ(animator->GetFrame(), 0);
}

TEST_F(ActorAnimatorTest, ALoopSegmentTakesOverAndEndsTheStateAfterItsCount) {
  ASSERT_TRUE(loaded_);
  auto animator = Animator();
  animator->RequestLabel(9);
  Frame(*animator, 150);
  Frame(*animator, 100);  // frame 250: past the segment's start
  Frame(*animator, 0);
  EXPECT_EQ(Player(*animator).startFrame, 200);
  EXPECT_EQ(Player(*animator).endFrame, 300);
  EXPECT_EQ(Player(*animator).loops, 2);
  Frame(*animator, 60);  // wraps at 300 back into the segment
  Frame(*animator, 0);
  EXPECT_EQ(animator->currentIndex, kIdle);
}

TEST_F(ActorAnimatorTest, AConditionOnVariableOneFiresOnlyInsideItsWindowAndNeverUnset) {
  ASSERT_TRUE(loaded_);
  struct Case {
    bool set;
    std::int32_t value;
    std::int32_t frame;
    bool fires;
  };
  const Case cases[] = {
      {false, 0, 120, false},                        // never while unset
      {true, 2, 120, false},                         // 2 is not greater than 2
      {true, 3, 50, false},                          // before the window
      {true, 3, 100, true},                          // its first frame
      {true, 3, 120, true},   {true, 3, 150, true},  // its last frame
      {true, 3, 160, false},                         // after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    auto animator = Animator();
    animator->RequestLabel(2);
    if (c.set) animator->SetIntVariable(1, c.value);
    animator->SetFloatVariable(0, 99.0f);  // another variable changes nothing
    Player(*animator).SetFrame(c.frame);
    animator->Update(0);
    EXPECT_EQ(animator->currentIndex, c.fires ? kJump : kRun);
  }
}

TEST_F(ActorAnimatorTest, ConditionsCompareVariableZeroAsFloatAndCombineByTheirFlag) {
  ASSERT_TRUE(loaded_);
  auto animator = Animator();
  auto condition = [](std::uint8_t variable, std::uint8_t comparison, std::uint32_t value) {
    return StateEntryElement{variable, comparison, value};
  };
  StateEntryRecord transition;
  transition.elements = {condition(0, 2, FloatBits(2.5f))};  // variable 0 < 2.5
  EXPECT_FALSE(animator->CheckConditions(transition));       // unset
  animator->SetFloatVariable(0, 2.0f);
  EXPECT_TRUE(animator->CheckConditions(transition));
  animator->SetFloatVariable(0, 2.5f);
  EXPECT_FALSE(animator->CheckConditions(transition));
  transition.elements = {condition(1, 3, static_cast<std::uint32_t>(-4))};  // variable 1 != -4
  animator->SetIntVariable(1, -4);
  EXPECT_FALSE(animator->CheckConditions(transition));
  animator->SetIntVariable(1, -5);
  EXPECT_TRUE(animator->CheckConditions(transition));

  // Two conditions: flag 1 needs both, 0 either; a variable other than 0 and 1 never holds.
  transition.elements = {condition(1, 0, static_cast<std::uint32_t>(-5)), condition(2, 0, 0)};
  animator->SetIntVariable(2, 0);
  transition.entryByte2 = 1;
  EXPECT_FALSE(animator->CheckConditions(transition));
  transition.entryByte2 = 0;
  EXPECT_TRUE(animator->CheckConditions(transition));
  transition.elements.clear();
  EXPECT_TRUE(animator->CheckConditions(transition));
}

TEST_F(ActorAnimatorTest, ACyclicSetSettlesWithinAsManyStepsAsItHasStates) {
  ASSERT_TRUE(loaded_);
  auto animator = Animator("cycleA");
  animator->SetFloatVariable(0, 0.0f);  // both transitions of the cycle hold
  // Fifteen states: fifteen steps from A end on B.
  EXPECT_EQ(animator->FollowAutoTransitions(kCycleA), kCycleB);
  for (int i = 0; i < 4; ++i) {
    Frame(*animator, 16);
    EXPECT_TRUE(animator->currentIndex == kCycleA || animator->currentIndex == kCycleB);
  }
}

TEST_F(ActorAnimatorTest, ASeededRandomChoicePicksByWeightAndAnEndGoesBackThroughTheChoice) {
  ASSERT_TRUE(loaded_);
  // The draws the choices take, replayed on a generator seeded alike: weights 1 and 3 (the third
  // choice weighs 0), so the reduced draw modulo 4 picks A at 0 and B otherwise.
  kiv::GameRandom::SeedInstance(777);
  kiv::GameRandom replay = kiv::GameRandom::Instance();
  auto animator = Animator();
  int picksA = 0, picksB = 0;
  for (int i = 0; i < 24; ++i) {
    const std::int64_t r = ((replay.Next() & 0x7fffffff) >> 2) % 4;
    ASSERT_TRUE(animator->EnterState(kPick));
    EXPECT_EQ(animator->currentIndex, r == 0 ? kChoiceA : kChoiceB) << i;
    (animator->currentIndex == kChoiceA ? picksA : picksB) += 1;
    EXPECT_EQ(animator->choiceStack, std::vector<ActorState*>{animator->CurrentSet()->GetState(kPick)});
  }
  EXPECT_GT(picksA, 0);
  EXPECT_GT(picksB, picksA);

  // The chosen clip ends without transitions of its own: the choice's plain transition leads on.
  Frame(*animator, 250);
  Frame(*animator, 0);
  EXPECT_EQ(animator->currentIndex, kLand);
  EXPECT_TRUE(animator->choiceStack.empty());
}

TEST_F(ActorAnimatorTest, StatesThatCannotBeEnteredLeaveThePreviousStateCurrent) {
  ASSERT_TRUE(loaded_);
  auto animator = Animator();
  animator->RequestLabel(2);
  int changes = 0;
  kiv::ScopedConnection connection = animator->stateChanged.Connect([&](ActorState*, ActorState*) { ++changes; });
  EXPECT_FALSE(animator->EnterState(kEmptyPick));  // every choice weighs 0
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(animator->EnterState(kNoClip));  // listeners hear of it, the state stays
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(animator->currentIndex, kRun);
  EXPECT_FALSE(animator->EnterState(kStateCount));
  EXPECT_EQ(animator->currentIndex, kRun);
}

TEST_F(ActorAnimatorTest, IndexesThatTheDataGetsWrongAreSkipped) {
  ASSERT_TRUE(loaded_);
  testkit::StateSetSpec spec = Named("damaged");
  // Transitions to a state past the end, plain and automatic.
  spec.entries = {Transition(40, {}), Transition(41, {{1, 0, 0}})};
  testkit::StateSetStateSpec start = Playing("start", 2, "land.anim", 0, 50, false, {0, 1, 7});
  start.clips[0].tracks.push_back({3, std::string(1, '\5'), {{1, 2, "keyInput"}}});  // past the list
  start.clips[0].tracks.push_back({3, std::string(1, '\2'), {{1, 2, "keyInput"}}});  // names entry 7
  start.clips[0].tracks.push_back({3, "", {{1, 2, "keyInput"}}});                    // no index at all
  spec.states.push_back(start);
  testkit::StateSetStateSpec pick;
  pick.name = "pick";
  pick.branching = true;
  pick.params.push_back(Param("StateLabel", 3));
  pick.branches = {{"nowhere", 5, {}}};
  spec.states.push_back(pick);
  spec.states.push_back(Playing("idle", 1, "idle.anim", 0, 100, true));
  File("states", testkit::WriteStateSets({spec}));
  StateSetLibrary library;
  ASSERT_TRUE(library.Load(kiv::String("states")));

  ActorAnimator animator;
  animator.Init(NewModel(), kiv::String("damaged"), kiv::String("start"));
  ASSERT_EQ(animator.currentIndex, 0);
  const ActorStateSet& set = *animator.CurrentSet();
  EXPECT_EQ(set.TransitionWindow(0).first, -1);
  EXPECT_EQ(set.TransitionWindow(1).first, -1);
  EXPECT_EQ(set.GetState(0)->PickRandomTransition(set), -1);
  animator.SetIntVariable(1, 0);
  EXPECT_EQ(animator.FollowAutoTransitions(0), 0);
  // A choice whose target is missing cannot be entered.
  EXPECT_FALSE(animator.EnterState(1));
  EXPECT_EQ(animator.currentIndex, 0);
  // The clip ends with nowhere to go: the fallback takes the idle state.
  animator.model->AdvanceAnimation(60);
  animator.Update(0);
  EXPECT_EQ(animator.currentIndex, 2);
}

TEST_F(ActorAnimatorTest, AnUnknownSetOrStateGivesAnAnimatorThatDoesNothing) {
  ASSERT_TRUE(loaded_);
  ActorAnimator noSet;
  noSet.Init(NewModel(), kiv::String("villain"), kiv::String("idle"));
  EXPECT_TRUE(noSet.sets.empty());
  noSet.RequestLabel(2);
  noSet.Update(16);
  EXPECT_EQ(noSet.current, nullptr);
  EXPECT_EQ(noSet.requestedLabel, 2);

  ActorAnimator noState;
  noState.Init(NewModel(), kiv::String("hero"), kiv::String("nowhere"));
  ASSERT_EQ(noState.sets.size(), 1u);
  EXPECT_EQ(noState.current, nullptr);
  noState.Update(16);
  EXPECT_EQ(noState.current, nullptr);
  // Adding the same entry again adds nothing.
  noState.AddStateSet(kiv::String("Hero"));
  EXPECT_EQ(noState.sets.size(), 1u);
}

TEST_F(ActorAnimatorTest, OneActorsDestructionLeavesAnotherSharedEntryIntact) {
  ASSERT_TRUE(loaded_);
  auto first = Animator();
  auto second = Animator();
  ASSERT_EQ(first->sets[0], second->sets[0]);  // one shared set per entry
  EXPECT_EQ(ActorStateSet::CacheSize(), 1u);
  ActorState* running = second->CurrentSet()->GetState(kRun);

  first.reset();
  EXPECT_EQ(ActorStateSet::CacheSize(), 0u);
  second->RequestLabel(2);
  EXPECT_EQ(second->current, running);
  EXPECT_EQ(second->current->label, 2);
  EXPECT_EQ(Player(*second).speed, 98304);

  // The next animator of the entry gets a set built anew.
  auto third = Animator();
  EXPECT_NE(third->sets[0], second->sets[0]);
  EXPECT_EQ(third->CurrentSet()->GetState(kRun)->label, 2);
}

TEST_F(ActorAnimatorTest, WithoutAModelStatesAreTrackedAndNothingPlays) {
  ASSERT_TRUE(loaded_);
  ActorAnimator animator;
  animator.Init(nullptr, kiv::String("hero"), kiv::String("idle"));
  EXPECT_EQ(animator.currentIndex, kIdle);
  animator.RequestLabel(2);
  EXPECT_EQ(animator.currentIndex, kRun);
  animator.Update(16);
  EXPECT_EQ(animator.GetFrame(), 0);
  EXPECT_EQ(animator.currentIndex, kRun);
}

}  // namespace
}  // namespace actor_test
