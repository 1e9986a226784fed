#pragma once
// GimmickEntityJumpPanel: a panel on which the player must touch the screen. Entering the panel
// posts request 4 and waits for the HUD's action signal; a touch while the runner is strictly
// within the success trigger's width (its x ± its scale's x) launches the runner (request 5, jump
// kind 2) after the definition's script function "OnSuccessful"; a touch elsewhere, or leaving the
// panel without a touch, is a missed jump to the "UnsuccessfulJumpTargetMarker" marker (request 6).
//
// States (jump state, waiting): idle (0, 0); waiting (1, 1) after the entry; resolved (1 or 2, 0)
// after the touch or the exit; idle again when the runner leaves. The first trigger reports every
// entry; its listener is armed again by a reset or a new activation. The action connection exists
// only while waiting. Without a HUD to wait on, the entry resolves at once as missed; without a
// target marker a missed jump posts nothing.
#include <cstdint>
#include <memory>

#include "Entities/Gimmicks/GimmickEntity.h"
#include "GameLevel/ScriptRunner.h"

class Marker;

class GimmickEntityJumpPanel : public GimmickEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntityJumpPanel, "GimmickEntityJumpPanel", GimmickEntity)
 public:
  static const kiv::String kUnsuccessfulJumpTargetMarker;  // "UnsuccessfulJumpTargetMarker"
  static const kiv::String kOnSuccessful;                  // "OnSuccessful"
  static constexpr std::int32_t kEnterRequest = 4;
  static constexpr std::int32_t kJumpRequest = 5;
  static constexpr std::int32_t kMissRequest = 6;
  static constexpr std::uint32_t kJumpKind = 2;
  enum JumpState : std::uint8_t { kIdle = 0, kUnsuccessful = 1, kSuccessful = 2 };

  explicit GimmickEntityJumpPanel(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GimmickEntity(entityTemplate) {}
  // Disconnects the listeners and the action connection, releases the script binding.
  ~GimmickEntityJumpPanel() override;

  // The success trigger, the target marker and the script binding (from the definition taken from
  // the prototype), the gimmick's parts, then the first trigger made to report every entry.
  void OnCreated() override;
  // The gimmick's activation; the success trigger alone stays inactive, out of the physics world.
  bool Activate() override;
  void DisconnectTriggers() override;
  void OnTriggerEnter(GameEntity* entity) override;
  void OnTriggerExit(GameEntity* entity) override;
  // The player's touch while the panel waits for it.
  virtual void OnActionTouched();
  // The outcome of the jump state: the launch or the missed jump, then the model's animation.
  void Resolve();

  TriggerEntity* successTrigger = nullptr;  // a child, never in the physics world
  float successTriggerPosition[3] = {0, 0, 0};
  Marker* unsuccessfulTargetMarker = nullptr;  // not owned
  std::uint8_t jumpState = kIdle;
  std::uint8_t waiting = 0;
  kiv::ScopedConnection actionConnection;
  std::unique_ptr<ScriptRunner> scriptBinding;
};
