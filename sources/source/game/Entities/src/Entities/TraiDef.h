#pragma once
// TraiDef: a ribbon-trail template (record type "TrailDef"; the class answers "TraiDef"). The trail
// users (characters, buddies, lasers) find it through an entity path and give its settings to the
// trails they take from the trail pool. Colours are packed as alpha in bits 24-31, red 16-23,
// green 8-15 and blue 0-7, each channel the float channel x 255 truncated.
#include <cstdint>
#include <memory>

#include "Entities/Base/GameEntity.h"
#include "Entities/MaterialEntity.h"
#include "video/technique/Material.h"

struct TrailSettings {
  std::uint32_t colour1 = 0xFFFFFFFFu;
  std::uint32_t colour2 = 0xFFFFFFFFu;
  std::uint32_t fadeInColour = 0;
  std::uint32_t fadeOutColour = 0;
  std::uint32_t fadeInMs = 1000;
  std::uint32_t fadeOutMs = 1000;
  float lengthReduction = 1.0f;  // length units taken off per second
  std::uint32_t widthIncreaseMs = 0;
  std::uint32_t widthReductionDelayMs = 0;
  std::uint32_t widthReductionMs = 0;
  float fadeInEndDistance = 0.0f;
  float fadeOutEndDistance = 0.0f;
  float fadeInStartDistance = 0.0f;
  float fadeOutStartDistance = 0.0f;
  kiv::video::Material material;
  bool fadeInInMeters = false;
  bool fadeOutInMeters = false;

  // Four float channels (r, g, b, a) packed.
  static std::uint32_t Pack(const float rgba[4]);
};

class TraiDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(TraiDef, "TraiDef", GameEntity)
 public:
  static const kiv::String kRecordType;  // "TrailDef"

  explicit TraiDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's step, then the record; last the material entity's material (built when needed)
  // is copied into the settings.
  void SyncTransformFromNode() override;

  MaterialEntity* materialEntity = nullptr;
  float width = 0.0f;
  float segmentSize = 0.0f;
  kiv::String attachDummy;
  std::unique_ptr<TrailSettings> settings;
};
