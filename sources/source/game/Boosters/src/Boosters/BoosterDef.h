#pragma once
// BoosterDef: a level's booster definition (record type "BoosterDef"), one per booster type. It
// carries the booster's presentation (start and end effects, sound, trail) and a few values of its
// type (magnet, free time-freeze duration, conversion chance and template, statistics multiplier).
// Its post-initialisation builds the parameter prototype of its type from the consumables table and
// the current character, and registers it with the booster manager.
#include <cstdint>
#include <memory>

#include "core/KivString.h"
#include "mirel/Entity.h"

class BoosterParams;

class BoosterDef : public Entity {
  DECLARE_TYPE_IDENTITY(BoosterDef, "BoosterDef", Entity)
 public:
  enum BoosterType : std::int32_t {
    kMagnet = 0,
    kSpring = 1,
    kInvincible = 2,
    kTimeFreeze = 3,
    kConvertCollectiblesRings = 4,
    kConvertEnemies = 5,
    kInvincibilityMagnet = 6,
    kUnknown = 8,
  };
  static const kiv::String kRecordType;  // "BoosterDef"
  // Parameter names.
  static const kiv::String kParamBoosterType;              // "BoosterType"
  static const kiv::String kParamDuration;                 // "Duration"
  static const kiv::String kParamMagnet;                   // "Magnet"
  static const kiv::String kParamSoundEvent;               // "SoundEvent"
  static const kiv::String kParamParticleSystemSlot;       // "ParticleSystemSlot"
  static const kiv::String kParamParticleSystemOffset;     // "ParticleSystemOffset"
  static const kiv::String kParamUseFXDummy;               // "UseFXDummy"
  static const kiv::String kParamParticleSystemSlotEnd;    // "ParticleSystemSlotEnd"
  static const kiv::String kParamParticleSystemOffsetEnd;  // "ParticleSystemOffsetEnd"
  static const kiv::String kParamUseFXDummyEnd;            // "UseFXDummyEnd"
  static const kiv::String kParamPercentOfEffect;          // "PercentOfEffect"
  static const kiv::String kParamMul;                      // "Mul"
  static const kiv::String kParamTemplate;                 // "Template"
  static const kiv::String kParamUseCharacterTrailSkill;   // "UseCharacterTrailSkill"
  static const kiv::String kParamTrail;                    // "Trail"

  explicit BoosterDef(const EntityTemplate& entityTemplate);
  // The prototype it registered leaves the booster manager with it (it names the definition's
  // magnet, template and trail, which go with the level).
  ~BoosterDef() override;

  // The type of a name (ASCII case ignored); any other text, the empty one too, gives 8 and false.
  static bool ParseBoosterType(const kiv::String& text, std::int32_t& type);

  // In place of the plain post-initialisation (its embedded effect slots are post-initialised
  // first): CreateBooster, once.
  void PostInit() override;
  // Builds the parameter prototype of the definition's type and registers it with the booster
  // manager. A magnet or an invincibility magnet registers only in a running level; a type without a
  // consumables row registers nothing; a type that does not parse logs "Can't create booster from
  // def: %s".
  void CreateBooster();

  std::int32_t boosterType = kUnknown;

 private:
  std::weak_ptr<BoosterParams> registered_;
  // Info, the per-level value, effects, sound and trail of the prototype; false without a row.
  bool Fill(BoosterParams& params);
};
