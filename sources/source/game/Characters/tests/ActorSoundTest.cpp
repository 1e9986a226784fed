// State sounds on a fresh audio engine (capture output, a sound pack written for the test): the
// sounds of a state's event markers start when its clip passes them, and leaving the state stops
// them unless their marker says " NoStop" (with its blank).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testkit/ActorStateFixture.h"
#include "Characters/ActorAnimator.h"
#include "testkit/SoundLayer.h"

namespace actor_test {
namespace {

// The sound layer with the sounds "hop", "whoosh" and "thud" (two seconds each).
class ActorSoundTest : public testkit::SoundLayer, public ActorStateTest {
 protected:
  ActorSoundTest() : testkit::SoundLayer({{"hop", 2.0}, {"whoosh", 2.0}, {"thud", 2.0}}) {}
};

TEST_F(ActorSoundTest, LeavingAStateStopsItsSoundsExceptThoseMarkedNoStop) {
  ASSERT_TRUE(soundsReady);
  ASSERT_TRUE(loaded_);
  pell::PellEngine& engine = soundEngine.Engine();
  auto animator = std::make_unique<ActorAnimator>();
  animator->Init(NewModel(), kiv::String("hero"), kiv::String("idle"));
  EXPECT_TRUE(animator->startedSounds.empty());

  // "jump" has markers at its first frame: "hop", "whoosh,x, NoStop", "thud,x,NoStop" and "None".
  animator->RequestLabel(3);
  ASSERT_EQ(animator->startedSounds.size(), 3u);
  ASSERT_EQ(animator->stopOnExit.size(), 2u);
  const pell::EmitterHandle hop = animator->startedSounds[0];
  const pell::EmitterHandle whoosh = animator->startedSounds[1];
  const pell::EmitterHandle thud = animator->startedSounds[2];
  Step(0.02f);
  EXPECT_TRUE(engine.IsPlaying(hop));
  EXPECT_TRUE(engine.IsPlaying(whoosh));
  EXPECT_TRUE(engine.IsPlaying(thud));

  // The same step is not scanned twice: the frame stays, nothing new starts.
  animator->Update(0);
  EXPECT_EQ(animator->startedSounds.size(), 3u);

  animator->RequestLabel(2);
  EXPECT_TRUE(animator->startedSounds.empty());
  EXPECT_TRUE(animator->stopOnExit.empty());
  Step(0.02f);
  EXPECT_FALSE(engine.IsPlaying(hop));
  EXPECT_TRUE(engine.IsPlaying(whoosh));
  EXPECT_FALSE(engine.IsPlaying(thud));

  // Entering the state again plays its markers again; asking for its label while it is current
  // re-enters it, which stops them.
  animator->RequestLabel(3);
  ASSERT_EQ(animator->stopOnExit.size(), 2u);
  const pell::EmitterHandle hopAgain = animator->stopOnExit[0];
  Step(0.02f);
  EXPECT_TRUE(engine.IsPlaying(hopAgain));
  animator->RequestLabel(3);
  Step(0.02f);
  EXPECT_FALSE(engine.IsPlaying(hopAgain));

  // Destroying the animator stops the sounds of its state.
  animator->RequestLabel(2);
  animator->RequestLabel(3);
  ASSERT_EQ(animator->stopOnExit.size(), 2u);
  const pell::EmitterHandle last = animator->stopOnExit[0];
  Step(0.02f);
  EXPECT_TRUE(engine.IsPlaying(last));
  animator.reset();
  Step(0.02f);
  EXPECT_FALSE(engine.IsPlaying(last));
}

}  // namespace
}  // namespace actor_test
