#pragma once
// GimmickEntityCheckpole: a checkpoint post. It stands in its chunk disabled, inactive and deaf
// until the gimmicks manager asks the chunk for its next post (ChunkGridNode::ActivateNextCheckpole
// sets the enabled byte and activates it); once passed and left behind by the activity window it is
// deactivated and disabled again. Passed, it plays its animation and sound and moves the rings the
// runner carries (run statistic 0) into the ring bank (statistic 1), which the HUD's bank counter
// then shows.
#include <cstdint>

#include "Entities/Gimmicks/GimmickEntity.h"

class GimmickEntityCheckpole : public GimmickEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntityCheckpole, "GimmickEntityCheckpole", GimmickEntity)
 public:
  static constexpr std::int32_t kCarriedRings = 0;  // run statistic of the rings carried
  static constexpr std::int32_t kRingBank = 1;      // run statistic of the ring bank

  explicit GimmickEntityCheckpole(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GimmickEntity(entityTemplate) {}

  // The gimmick's creation; disabled; the animation stopped.
  void OnCreated() override;
  // The gimmick's reset; the animation rewound and stopped.
  void Reset(std::uint8_t argument) override;
  // Only while enabled.
  bool Activate() override;
  // Disabled, then the gimmick's deactivation.
  bool Deactivate() override;
  // The compound's test; a post left behind the window start is deactivated (and so disabled).
  bool UpdateActivityByRange(float minX, float maxX) override;
  // Only while enabled.
  void ConnectTriggers() override;
  // The gimmick's entry, the trigger sound, the animation from its start, the rings banked.
  void OnTriggerEnter(GameEntity* entity) override;

  std::uint8_t enabled = 1;
};
