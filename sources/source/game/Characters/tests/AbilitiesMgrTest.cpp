#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "GameLevel/GameLevel.h"
#include "Physics/PhysicsWorld.h"

namespace characters_test {
namespace {

using Log = std::vector<std::string>;

// A stand-in for an ability of the class Base: logs what reaches it, and may run a hook when it
// starts (to post from inside the controller's work).
template <class Base>
class Stub : public Base {
 public:
  // Binds to the controller the runner holds at this moment, so Fresh has to run before a stub is
  // made. The definition is null, and the log is kept by reference.
  Stub(Character& runner, Log& log, std::string name)
      : Base(nullptr, &runner, runner.abilities.get()), log_(log), name_(std::move(name)) {}
  void Start() override {
    Base::Start();
    log_.push_back("start " + name_);
    // The hook runs after the log entry, so whatever it posts shows up behind this start in the
    // log.
    if (onStart) onStart();
  }
  void Stop(AbilityRequest request) override {
    // Logged before the base class stops, the reverse of Start, so the entry precedes anything the
    // base's stop sets off.
    log_.push_back("stop " + name_);
    Base::Stop(request);
  }
  void OnPress() override { log_.push_back("press " + name_); }
  void OnRelease() override { log_.push_back("release " + name_); }
  bool HandleEvent(AbilityEventRequest& request) override {
    // Declining leaves the event to the controller's own rules, and nothing is logged.
    if (!consumeEvents) return false;
    log_.push_back("event " + std::to_string(static_cast<int>(request.event)) + " " + name_);
    return true;
  }

  std::function<void()> onStart;
  bool consumeEvents = false;

 private:
  Log& log_;
  std::string name_;
};

// A parameter object of no ability's class; counts the live ones.
class ForeignParameters : public AbilityParameters {
 public:
  ForeignParameters() { ++alive; }
  ~ForeignParameters() override { --alive; }
  // Construction adds one and destruction takes one away, so 0 after a request means that its
  // object was freed; a leak leaves it above 0 and a second destruction takes it below.
  static inline int alive = 0;
};

class AbilitiesMgrTest : public CharacterLevel {
 protected:
  // The runner with a fresh controller and no abilities.
  AbilitiesMgr& Fresh() {
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
    // function returns a reference.
    EXPECT_TRUE(Load());
    Runner().abilities = std::make_shared<AbilitiesMgr>(Runner());
    // With asynchronous physics a step can still be running when the harness's frame returns; the
    // tests that post during a step rely on it.
    harness_.Level().SetAsyncPhysics(true);
    return *Runner().abilities;
  }
  template <class Base>
  std::shared_ptr<Stub<Base>> Add(const char* name) {
    // The controller and the caller share the stub. The order of the Add calls matters where a
    // kind is looked up by position.
    auto stub = std::make_shared<Stub<Base>>(Runner(), log_, name);
    Runner().abilities->AddAbility(stub);
    return stub;
  }
  void Frame(float seconds) {
    // Both forms of the frame time are set together so that they agree: 0.5 s is also 500000 us.
    harness_.FrameState().frameTimeS = seconds;
    harness_.FrameState().frameTimeUs = static_cast<std::uint32_t>(seconds * 1e6f);
  }

  Log log_;
};

// The second request finds its ability already running and is neither ignored nor merged: the log
// shows a stop and a second start, and the parameters change from {1,1,0} to {0,0,1}.
TEST_F(AbilitiesMgrTest, ARunningAbilityRestartsOnItsOwnRequestWithTheNewParameters) {
  AbilitiesMgr& abilities = Fresh();
  auto die = Add<AbilityDie>("die");
  EXPECT_TRUE(abilities.RequestAbilityKind({new AbilityDie::Parameters(1, 1, 0), AbilityKind::Die}));
  EXPECT_TRUE(abilities.RequestAbilityKind({new AbilityDie::Parameters(0, 0, 1), AbilityKind::Die}));
  EXPECT_EQ(log_, (Log{"start die", "stop die", "start die"}));
  EXPECT_EQ(abilities.GetActiveAbility(), die.get());
  EXPECT_TRUE(die->IsRunning());
  EXPECT_EQ(die->parameters.knockBack, 0);
  EXPECT_EQ(die->parameters.fellOut, 1);
}

TEST_F(AbilitiesMgrTest, QueuedRequestsGoBeforeQueuedEventsEvenAnEarlierEvent) {
  AbilitiesMgr& abilities = Fresh();
  Add<AbilityFall>("fall");
  Add<AbilityIdle>("idle");
  // A forced event waits; the request after it waits too, so nothing overtakes it.
  EXPECT_TRUE(abilities.RequestAbility(AbilityEvent::EnterIdle, nullptr, true));
  EXPECT_TRUE(abilities.RequestAbilityKind({nullptr, AbilityKind::Fall}));
  EXPECT_TRUE(log_.empty());
  abilities.ProcessQueues();
  // The idle event was posted first but starts last: the drain empties the requests before it
  // turns to the events.
  EXPECT_EQ(log_, (Log{"start fall", "stop fall", "start idle"}));
}

TEST_F(AbilitiesMgrTest, TouchesDuringAPhysicsStepArriveInOrderAtTheNextDrain) {
  AbilitiesMgr& abilities = Fresh();
  auto fall = Add<AbilityFall>("fall");
  abilities.SwitchTo(fall);
  Runner().lastMove[0] = 1.0f;  // running: the manager's stuck check stays quiet
  harness_.Frame();
  // Without a running step the touches below could be delivered at once, and the test would show
  // nothing about waiting.
  ASSERT_TRUE(harness_.Level().IsPhysicsStepRunning());
  abilities.OnPress();
  abilities.OnRelease();
  // The step has to end before the drain, or the touches could not be delivered here.
  harness_.Level().GetPhysics().GetWorld()->WaitStep();
  abilities.ProcessQueues();
  EXPECT_EQ(log_, (Log{"start fall", "press fall", "release fall"}));
}

TEST_F(AbilitiesMgrTest, RequestsFromASecondThreadDuringStepsArriveInPostingOrder) {
  AbilitiesMgr& abilities = Fresh();
  auto die = Add<AbilityDie>("die");
  Runner().lastMove[0] = 1.0f;
  std::vector<int> seen;
  die->onStart = [&] {
    // Puts the three parameters back together as one number: request 57 is posted as {0,5,7} and
    // read as 0 + 50 + 7 = 57.
    seen.push_back(die->parameters.knockBack * 100 + die->parameters.throwUp * 10 + die->parameters.fellOut);
  };
  // Atomic because the posting thread writes it while the frame loop reads it.
  std::atomic<bool> done{false};
  std::thread poster([&] {
    for (std::uint8_t i = 0; i < 100; ++i)
      abilities.RequestAbilityKind({new AbilityDie::Parameters(i / 100, (i / 10) % 10, i % 10), AbilityKind::Die});
    done = true;
  });
  while (!done) harness_.Frame();
  // Once the poster has joined no more requests can come, so waiting for the last step and
  // draining once delivers whatever is still queued.
  poster.join();
  harness_.Level().GetPhysics().GetWorld()->WaitStep();
  abilities.ProcessQueues();
  // A hundred starts for a hundred requests of the same kind: none is lost and none is folded into
  // another. The loop below then checks their order.
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i) << i;
}

TEST_F(AbilitiesMgrTest, APostFromInsideTheDrainCompletesInOrder) {
  AbilitiesMgr& abilities = Fresh();
  auto fall = Add<AbilityFall>("fall");
  auto jump = Add<AbilityJump>("jump");
  auto idle = Add<AbilityIdle>("idle");
  // A script or a listener reached from the start posts again on the draining thread.
  fall->onStart = [&] {
    // Both posts are made while the fall is still starting. The jump and the idle have no hook, so
    // the chain ends with them.
    abilities.RequestAbilityKind({nullptr, AbilityKind::Jump});
    abilities.RequestAbility(AbilityEvent::EnterIdle);
  };
  for (bool queued : {true, false}) {
    // The round before leaves the idle ability active. It is stopped before the log is cleared, so
    // its stop does not count towards this round.
    abilities.StopAll();
    log_.clear();
    if (queued) {
      // The forced event is there to make the fall request wait behind it; it adds no entry of its
      // own to the log.
      abilities.RequestAbility(AbilityEvent::GroundContact, nullptr, true);
      abilities.RequestAbilityKind({nullptr, AbilityKind::Fall});
      abilities.ProcessQueues();
    } else {
      EXPECT_TRUE(abilities.RequestAbilityKind({nullptr, AbilityKind::Fall}));
    }
    // The same log is expected whether the fall starts from the drain or directly from the
    // request.
    EXPECT_EQ(log_, (Log{"start fall", "stop fall", "start jump", "stop jump", "start idle"})) << queued;
    EXPECT_EQ(abilities.GetActiveAbility(), idle.get());
  }
}

TEST_F(AbilitiesMgrTest, TheHitRuleByRingsInvincibilityAndWowChunk) {
  struct Case {
    const char* what;
    float rings;
    bool invincible, wow;
    Log expected;
    float ringsAfter, hits;
  };
  for (const Case& c : {Case{"no rings: defeated", 0, false, false, {"start die"}, 0, 1},
                        Case{"five rings: zeroed, stumble", 5, false, false, {"start stumble"}, 0, 1},
                        Case{"invincible: nothing", 5, true, false, {}, 5, 0},
                        Case{"in a Wow chunk: nothing", 5, false, true, {}, 5, 0}}) {
    AbilitiesMgr& abilities = Fresh();
    auto die = Add<AbilityDie>("die");
    Add<AbilityStumble>("stumble");
    log_.clear();
    stats_.Clear();
    stats_.AddStat(0, c.rings);
    stats_.ResetStat(5);  // the rings charged the booster already: set it to the rings held
    stats_.AddStat(5, c.rings);
    Manager().SetInWowChunk(c.wow);
    if (c.invincible) abilities.AddInvincibility({true, 1.0f});
    // The hit reports true in all four cases, so the result does not tell whether the runner was
    // hurt; the log and the stats do.
    EXPECT_TRUE(abilities.TakeHit(true)) << c.what;
    EXPECT_EQ(log_, c.expected) << c.what;
    EXPECT_EQ(stats_.GetStat(0), c.ringsAfter) << c.what;
    // The booster loses the same amount as the rings: both go from 5 to 0 on a stumble and stay at
    // 5 when the hit is ignored.
    EXPECT_EQ(stats_.GetStat(5), c.ringsAfter) << c.what;
    EXPECT_EQ(stats_.GetStat(16), c.hits) << c.what;
    if (c.rings == 0) {
      // The weights 1, 2 and 4 let one number check three flags: 1 + 1 x 2 + 0 x 4 = 3.
      EXPECT_EQ(die->parameters.knockBack + die->parameters.throwUp * 2 + die->parameters.fellOut * 4, 3)
          << "die {1,1,0}";
    }
    // A hit that counts leaves the runner invincible, and the third case was so beforehand. The
    // Wow chunk ignores the hit without adding an entry.
    EXPECT_EQ(abilities.IsInvincible(), !c.wow) << c.what;
    // The next case loads a level of its own, so the flag, the level and its records are all reset
    // here.
    Manager().SetInWowChunk(false);
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

TEST_F(AbilitiesMgrTest, ASecondHitWithinASecondDoesNothingAndTheTimerEndsBelowZero) {
  AbilitiesMgr& abilities = Fresh();
  Add<AbilityStumble>("stumble");
  stats_.AddStat(0, 5);
  EXPECT_TRUE(abilities.TakeHit(true));
  stats_.AddStat(0, 3);
  // The invincibility from the first hit swallows this one: the 3 new rings stay and no second
  // stumble starts.
  EXPECT_TRUE(abilities.TakeHit(true));
  EXPECT_EQ(log_, (Log{"start stumble"}));
  EXPECT_EQ(stats_.GetStat(0), 3.0f);
  // 1.0 s: 0.5 + 0.5 leaves exactly 0, still there; the next frame takes it below.
  Frame(0.5f);
  abilities.Update();
  abilities.Update();
  EXPECT_TRUE(abilities.IsInvincible());
  Frame(0.001f);
  abilities.Update();
  EXPECT_FALSE(abilities.IsInvincible());
  // Untimed entries stay; ids follow the largest held.
  const std::uint32_t first = abilities.AddInvincibility({false, 0.0f});
  const std::uint32_t second = abilities.AddInvincibility({true, 0.1f});
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  Frame(1.0f);
  abilities.Update();
  ASSERT_EQ(abilities.Invincibility().size(), 1u);
  // The timed entry 2 has run out and only 1 is held, so the next id is 2 again. An id is unique
  // only among the entries held at the time.
  EXPECT_EQ(abilities.AddInvincibility({false, 0.0f}), 2u);
}

TEST_F(AbilitiesMgrTest, KindsFindTheirAbilityByClassAndTheSuperAbilityByPosition) {
  AbilitiesMgr& abilities = Fresh();
  EXPECT_EQ(abilities.GetAbility(AbilityKind::Run), nullptr);
  auto rainbow = Add<AbilityDashRingRainbow>("rainbow");
  EXPECT_EQ(abilities.GetAbility(AbilityKind::SuperAbility), nullptr) << "one ability: no super ability";
  auto jump = Add<AbilityJump>("jump");
  auto panel = Add<AbilityStumbleJumpPanel>("panel");
  // The super ability is whatever was added second, whatever its class: the rainbow ring is at
  // position 0 and the jump at 1.
  EXPECT_EQ(abilities.GetAbility(AbilityKind::SuperAbility), jump);
  EXPECT_EQ(abilities.GetAbility(AbilityKind::DashRing), rainbow) << "a rainbow ring counts as a ring";
  EXPECT_EQ(abilities.GetAbility(AbilityKind::DashRingRainbow), rainbow);
  // The lookup accepts an ability of a more special class, so the jump panel stumble answers for
  // the bounce as well as for its own kind.
  EXPECT_EQ(abilities.GetAbility(AbilityKind::Bounce), panel);
  EXPECT_EQ(abilities.GetAbility(AbilityKind::StumbleJumpPanel), panel);
  EXPECT_EQ(abilities.GetAbility(AbilityKind::Fall), nullptr);
  EXPECT_EQ(abilities.GetAbility(static_cast<AbilityKind>(23)), nullptr);
  EXPECT_FALSE(abilities.RequestAbilityKind({nullptr, AbilityKind::Fall})) << "a missing kind is dropped";
}

TEST_F(AbilitiesMgrTest, ContinueRunsWithoutALandingOnTheGroundAndFallsInTheAir) {
  for (bool grounded : {true, false}) {
    AbilitiesMgr& abilities = Fresh();
    auto run = std::make_shared<Stub<AbilityRun>>(Runner(), log_, "run");
    abilities.AddAbility(run);
    Add<AbilityFall>("fall");
    log_.clear();
    // Set by hand, with no frame between this and the request that could change it.
    Runner().onGround = grounded ? 1 : 0;
    abilities.RequestContinue();
    EXPECT_EQ(log_, (Log{grounded ? "start run" : "start fall"}));
    if (grounded) {
      EXPECT_EQ(run->continued, 1);
    }
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

TEST_F(AbilitiesMgrTest, AChainedPathRequestIsConsumedWithoutASwitch) {
  AbilitiesMgr& abilities = Fresh();
  auto ring = Add<AbilityDashRing>("ring");
  auto chained = std::make_unique<AbilitySpline::Parameters>();
  chained->chained = 1;
  // True means that the event was consumed, not that an ability started: the chained path leaves
  // the log empty and no ability active.
  EXPECT_TRUE(abilities.RequestAbility(AbilityEvent::DashRing, std::move(chained)));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(abilities.GetActiveAbility(), nullptr);
  EXPECT_FALSE(abilities.RequestAbility(AbilityEvent::DashRing)) << "a ring without a path";
  EXPECT_TRUE(abilities.RequestAbility(AbilityEvent::DashRing, std::make_unique<AbilitySpline::Parameters>()));
  EXPECT_EQ(abilities.GetActiveAbility(), ring.get());
}

TEST_F(AbilitiesMgrTest, AnUnknownTypeMakesNoAbilityAndAWrongParameterClassIsFreedOnce) {
  ASSERT_TRUE(Load());
  // Uses the controller that the level itself built, not an empty one, because the type names in
  // the records are what is tested.
  AbilitiesMgr& abilities = *Runner().abilities;
  // "run" names a running ability, "die" names no type the table knows.
  ASSERT_EQ(abilities.Abilities().size(), 1u);
  EXPECT_TRUE(kiv::IsKindOf<AbilityRun>(abilities.Abilities()[0].get()));
  // Refused because there is no die ability here, yet the controller has taken the object over and
  // must still free it.
  EXPECT_FALSE(abilities.RequestAbilityKind({new ForeignParameters(), AbilityKind::Die}));
  EXPECT_EQ(ForeignParameters::alive, 0);
  // The wrong class is ignored; the ability still starts.
  Runner().onGround = 1;
  EXPECT_TRUE(abilities.RequestAbilityKind({new ForeignParameters(), AbilityKind::Run}));
  EXPECT_EQ(ForeignParameters::alive, 0);
  EXPECT_TRUE(abilities.GetActiveAbility() && abilities.GetActiveAbility()->IsRunning());
  // Events that consume, pass on or drop their object free it once as well.
  for (AbilityEvent event : {AbilityEvent::GroundContact, AbilityEvent::JumpPanel, AbilityEvent::EnterIdle,
                             AbilityEvent::Crushed, AbilityEvent::Hit, static_cast<AbilityEvent>(22)})
    abilities.RequestAbility(event, std::make_unique<ForeignParameters>());
  EXPECT_EQ(ForeignParameters::alive, 0);
  // Still queued when the controller goes.
  abilities.RequestAbility(AbilityEvent::GroundContact, std::make_unique<ForeignParameters>(), true);
  // Destroys the controller with the event still in its queue, which has to free the waiting
  // object. The reference taken above must not be used after this.
  Runner().abilities.reset();
  EXPECT_EQ(ForeignParameters::alive, 0);
}

TEST_F(AbilitiesMgrTest, FellOutDiesOrFliesBackInAWowChunkAndCrushedSparesAStumble) {
  AbilitiesMgr& abilities = Fresh();
  auto die = Add<AbilityDie>("die");
  auto flight = Add<AbilityReviveFlight>("flight");
  auto stumble = Add<AbilityStumble>("stumble");
  abilities.RequestAbility(AbilityEvent::FellOut);
  EXPECT_EQ(die->parameters.fellOut, 1);
  Manager().SetInWowChunk(true);
  // The same event that started the die ability now starts the flight, because the manager's Wow
  // flag is on.
  abilities.RequestAbility(AbilityEvent::FellOut);
  EXPECT_EQ(abilities.GetActiveAbility(), flight.get());
  abilities.RequestAbility(AbilityEvent::Crushed);
  EXPECT_EQ(abilities.GetActiveAbility(), flight.get()) << "nothing in a Wow chunk";
  Manager().SetInWowChunk(false);
  abilities.SwitchTo(stumble);
  // Outside the Wow chunk the running stumble is what holds the event off: the log below ends with
  // the stumble's start.
  abilities.RequestAbility(AbilityEvent::Crushed);
  EXPECT_EQ(abilities.GetActiveAbility(), stumble.get());
  EXPECT_EQ(log_, (Log{"start die", "stop die", "start flight", "stop flight", "start stumble"}));
}

}  // namespace
}  // namespace characters_test
