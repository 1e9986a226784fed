#pragma once
// RunnerService: the characters library's side of the level's Runner: the main character of the
// main-character manager, its abilities' requests built from the callers' values, and the boss's
// animation states over its model. The game's composition makes one and hands it to the level.
#include "Entities/Runner.h"

class RunnerService : public Runner {
 public:
  GameEntity* MainCharacter() const override;
  bool X(float& x) const override;
  bool Position(float position[3]) const override;
  bool Speed(float& speed) const override;
  bool Velocity(float velocity[3]) const override;
  bool ForwardSpeed(float& forwardSpeed, bool& running) const override;
  bool JumpTargetOffset(float offset[3]) const override;
  State CurrentState() const override;
  void PlaceAtStart() override;
  void SetChunkWow(bool wow) override;
  void SetChunkHasBreakables(bool breakables) override;
  void SetEnemiesInChunk(bool expected) override;
  bool ArmRunCountdown() override;
  bool IsImmune() const override;
  void RequestContact(std::unique_ptr<Parameters> payload, std::uint8_t kind) override;
  void ConnectLife(std::function<void()> died, std::function<void()> revived, kiv::ScopedConnectionList& into) override;
  std::unique_ptr<BossAnimator> MakeBossAnimator(BossEnemyEntity& boss, const kiv::String& stateSet,
                                                 const kiv::String& initialState) override;
  void RequestAbility(std::int32_t id) override;
  void RequestPathRide(std::int32_t id, const PathRide& ride) override;
  void RequestLaunch(std::int32_t id, const Launch& launch) override;
  void RequestBounce(std::int32_t id, std::unique_ptr<Parameters> record) override;
  void RequestCannon(std::int32_t id, const Cannon& launch) override;
  bool IsDying(GameEntity& character) const override;
  void RequestBreak(GameEntity& character, std::unique_ptr<BreakableParameters> payload) override;
  bool BreakerSpeeds(GameEntity& breaker, float& forward, float& sideways) const override;
};
