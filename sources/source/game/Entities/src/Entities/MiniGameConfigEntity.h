#pragma once
// MiniGameConfigEntity: the configuration of a mini-game of the level (record type
// "MiniGameConfig"), listed by the level definition: its kind ("Fly" is the fly bonus level, any
// other text a boss level), the background and camera rig it uses, where its chunks are built, its
// time limit, its intro and outro fades, its title, its speed and vertical bounds, and its music.
// Parameters the record does not carry keep 0, false or empty; colours are packed 0xAARRGGBB.
#include <cstdint>

#include "Entities/Base/GameEntity.h"
#include "core/KivString.h"
#include "mirel/Path.h"

class MiniGameConfigEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(MiniGameConfigEntity, "MiniGameConfigEntity", GameEntity)
 public:
  explicit MiniGameConfigEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // The record, then GameEntity's creation.
  void OnCreated() override;

  // A colour of four floats (r, g, b, a) packed as 0xAARRGGBB, each channel x 255 clamped to 0..255.
  static std::uint32_t PackColor(const float rgba[4]);

  std::uint8_t isBoss = 0;
  mirel::Path background;
  mirel::Path camera;
  float spawnPoint[3] = {0, 0, 0};
  float timeLimit = 0.0f;  // ms, 0: none
  std::uint8_t useIntroTransition = 0;
  std::uint32_t introFadeColor = 0;
  float introFadeDuration = 0.0f;             // ms
  float characterIntroFlightDuration = 0.0f;  // ms
  std::uint8_t useOutroTransition = 0;
  std::uint32_t outroFadeColor = 0;
  float outroFadeDuration = 0.0f;  // ms
  std::uint8_t useTitleText = 0;
  kiv::String titleText;
  float titleDisplayDuration = 0.0f;  // ms
  std::uint8_t useCustomSpeed = 0;
  float customSpeed = 0.0f;
  std::uint8_t useVerticalBounds = 0;  // stored; the fly bonus level always bounds the character
  float lowerBound = 0.0f;
  float upperBound = 0.0f;
  kiv::String music;  // empty: none ("none" in any case)
};

// The boss fight's configuration (record type "BossMiniGameConfig"): the path of the boss template
// ("BossEnemy") besides the rest.
class BossMiniGameConfigEntity : public MiniGameConfigEntity {
  DECLARE_TYPE_IDENTITY(BossMiniGameConfigEntity, "BossMiniGameConfigEntity", MiniGameConfigEntity)
 public:
  explicit BossMiniGameConfigEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), MiniGameConfigEntity(entityTemplate) {}

  void OnCreated() override;

  mirel::Path bossEnemy;
};
