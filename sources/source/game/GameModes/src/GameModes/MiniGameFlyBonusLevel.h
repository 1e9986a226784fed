#pragma once
// MiniGameFlyBonusLevel: the flying bonus level after a finished run. Its set-up is all in its
// OnStart, which only an intro fade calls: the runner's speeds are kept, the run's countdown is no
// longer used and is frozen, the bonus chunks are built on the bonus track ahead of the runner,
// the statistics of a bonus level are set, the HUD is hidden, the runner is put before the first
// bonus chunk at half its height and sent into its flight (event EnterMiniGameFly). During the
// intro flight the runner is held at that height and no time counts; once it reaches the bonus
// chunk it has the controls, the HUD comes back and the time counts. The distance flown is run
// statistic 12. Its outro takes the controls away; its finish ends the level (event LevelWon).
//
// The set-up also stops the boosters and the buddies' following, cancels the HUD's end fade, puts
// the configuration's camera rig at the gameplay level (the sequence camera off), swaps the level's
// post-effect material for none, makes the configuration's background the active one and switches
// the HUD to its bonus form.
#include <cstdint>
#include <memory>

#include "GameModes/MiniGameBase.h"

class SideBoxCamera;
namespace kiv::video {
class Material;
}  // namespace kiv::video

class MiniGameFlyBonusLevel : public MiniGameBase {
  DECLARE_TYPE_IDENTITY(MiniGameFlyBonusLevel, "MiniGameFlyBonusLevel", MiniGameBase)
 public:
  using MiniGameBase::MiniGameBase;
  ~MiniGameFlyBonusLevel() override;

  void Setup() override {}
  void OnStart() override;
  void OnOutroStart() override;
  void Finish() override;
  void UpdateRunning(std::uint32_t ms) override;

  float savedForwardSpeed = 0.0f;
  float savedVerticalSpeed = 0.0f;
  bool sequenceCameraWasEnabled = false;
  bool introFlight = false;
  float startPoint[3] = {0, 0, 0};
  float targetX = 0.0f;
  float flightHeight = 0.0f;
  std::int32_t freezeToken = 0;
  bool frozen = false;
  // The configuration's camera rig: its side-box camera (not owned), null without one.
  SideBoxCamera* sideBoxCamera = nullptr;
  // The level's post-effect material as the set-up found it; null when it had none.
  std::shared_ptr<const kiv::video::Material> savedPostFx;
};
