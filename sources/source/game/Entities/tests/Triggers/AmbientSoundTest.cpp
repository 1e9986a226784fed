// The ambient sound volume on a loaded level with the sound layer on a fresh audio engine (capture
// output, a sound pack written for the test): the current camera entering starts the sound with
// its fade-in, the camera leaving stops it, and the runner is never heard.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Entities/DummyCameraEntity.h"
#include "Entities/Triggers/AmbientSoundEntity.h"
#include "PhysicsRecords.h"
#include "testkit/SoundLayer.h"

namespace physics_test {
namespace {

class AmbientSoundTest : public testkit::SoundLayer, public PhysicsLevel {
 protected:
  // "birds" loops.
  AmbientSoundTest() : testkit::SoundLayer({{"birds", 1.0, 440, true}}) {}
  void Frames(int count) {
    for (int i = 0; i < count; ++i) harness_.Frame(16667);
  }
};

TEST_F(AmbientSoundTest, TheCameraInsideFadesTheSoundInAndLeavingStopsItWhileTheRunnerIsIgnored) {
  ASSERT_TRUE(soundsReady);
  Placement placement;
  placement.position[0] = 10.0f;
  placement.scale[0] = placement.scale[1] = placement.scale[2] = 4.0f;
  Add("AmbientSound", "birds",
      Values().Text("Shape", "box").Text("AmbientSound", "birds").Int("FadeIn", 500).Int("FadeOut", 0), placement);
  ASSERT_TRUE(Load()) << LogText();
  AmbientSoundEntity* ambient = harness_.Find<AmbientSoundEntity>("birds");
  ASSERT_NE(ambient, nullptr);
  EXPECT_EQ(ambient->clientsMask, TriggerBase::kClientCamera);
  EXPECT_EQ(ambient->fadeInMs, 500u);
  ambient->Activate();
  pell::PellEngine& engine = soundEngine.Engine();

  // The runner walks in: nothing plays.
  Character runner(CharacterTemplate(), nullptr);
  PhysicsBody* runnerBody = MakeBody(&runner, 10, 0, 0);
  Frames(4);
  EXPECT_EQ(ambient->GetEmitter().GetId(), -1);
  EXPECT_TRUE(ambient->Overlaps().empty());

  // The camera comes: the sound starts with its half-second fade.
  EntityTemplate cameraTemplate;
  cameraTemplate.name = kiv::String("Camera");
  DummyCameraEntity camera(cameraTemplate);
  PhysicsBody* cameraBody = MakeBody(&camera, 10, 0, 1, 4, 0xFFFF);
  Frames(3);
  const pell::EmitterHandle emitter = ambient->GetEmitter();
  ASSERT_NE(emitter.GetId(), -1);
  // It fades in (state 17) for half a second of emitter steps, then plays (state 1).
  int fadingSteps = 0;
  for (int i = 0; i < 40 && engine.GetEmitterState(emitter) != 1; ++i) {
    Step(0.05f);
    if (engine.GetEmitterState(emitter) == 17) ++fadingSteps;
  }
  EXPECT_EQ(engine.GetEmitterState(emitter), 1);
  EXPECT_NEAR(fadingSteps * 0.05, 0.5, 0.051);

  // Staying inside starts nothing new.
  Frames(3);
  EXPECT_EQ(ambient->GetEmitter().GetId(), emitter.GetId());

  // The camera leaves: with no fade-out the sound stops at once.
  MoveBody(cameraBody, 50, 0, 0);
  Frames(3);
  EXPECT_EQ(ambient->GetEmitter().GetId(), -1);
  Step(0.02f);
  EXPECT_FALSE(engine.IsPlaying(emitter));
  (void)runnerBody;
}

}  // namespace
}  // namespace physics_test
