#pragma once
// CollectibleDef: one kind of pick-up of a run, a record of the level's template library (record
// types "CollectibleTemplate" and "CollectibleTemplatePath"): the model to show and the one to show
// once collected on a repeated loop, the collection distance, the sound, the collect effect and
// its offset, the score and the kind. Every CollectibleEntity placed in a chunk is bound to one.
//
// Booster boxes, skill boxes and the bonus item are drawn as screen icons; their sprites are kept
// process-wide (one per spawnable booster type, one for the bonus item) from the first definition
// that needs them until the level releases them (ReleaseIcons).
#include <cstdint>
#include <map>

#include "Entities/Base/GameEntity.h"
#include "WickLoader/SpriteDesc.h"
#include "core/KivString.h"

class Deco;
class ParticleSystemEntity;

// The collectible kinds, as the "Type" parameter names them (ASCII case ignored).
enum class CollectibleTypeDef : std::int32_t {
  kRing = 0,             // "Ring"
  kBoosterConcrete = 1,  // "BoosterConcrete": a box giving a booster of a fixed type
  kRingScarlet = 2,      // "RingScarlet": the special ring
  kSkillBox = 3,         // "SkillBox": starts a booster at once
  kRingEnemies = 4,      // "RingEnemies": left by defeated enemies
  kBonusItem = 5,        // "BonusItem": revealed once per level at a random time
};

// The kind of a text; any other text (or none) is logged and gives Ring.
CollectibleTypeDef ParseCollectibleTypeDef(const kiv::String& text);
// Booster boxes, skill boxes and bonus items: drawn as icons, hidden until revealed.
bool IsIconCollectibleType(CollectibleTypeDef type);

class CollectibleDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(CollectibleDef, "CollectibleDef", GameEntity)
 public:
  explicit CollectibleDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's step, then the record: "ObjectDeco", "CollectedDeco" (when present),
  // "CollectionDistance", "CollectionSound" ("none" in any case: none), "Score", "SizeInChunk",
  // "RotationSpeed" (when present), "Type", "BoosterType" (booster boxes), "IconMoviePath" (bonus
  // items, once), "IsCanConvert" and "MagnetMask". The icons are loaded once the type is known. A
  // missing "MagnetMask" keeps the score's value, as magnet data was made with that reading.
  void SyncTransformFromNode() override;
  // The collect effect of the "ParticleSystemSlot" (none for an Empty slot or one naming nothing)
  // with "ParticlesOffset", then GameEntity's creation.
  void OnCreated() override;

  // The icon of a booster type; an empty description when it has none.
  static SpriteDesc GetBoosterIcon(std::int32_t boosterType);
  // The bonus item's icon (empty until a bonus item definition loaded it).
  static SpriteDesc GetBonusIcon();
  // Empties both icon caches (the level does it when it is destroyed).
  static void ReleaseIcons();
  // The sprite of a path from the GUI manager's loader, set to loop as an icon; an empty
  // description without a GUI manager or for an unknown sprite.
  static SpriteDesc LoadIcon(const kiv::String& path);

  Deco* objectDeco = nullptr;     // the template of a collectible's model; not owned
  Deco* collectedDeco = nullptr;  // shown once collected on a repeated loop; not owned
  float collectionDistance = 0.0f;
  kiv::String collectionSound;  // empty: none
  std::uint32_t score = 0;
  float sizeInChunk = 0.0f;  // world size of an icon
  float particlesOffset[3] = {0, 0, 0};
  ParticleSystemEntity* collectEffect = nullptr;  // the template of a collectible's effect; not owned
  CollectibleTypeDef type = CollectibleTypeDef::kRing;
  std::int32_t boosterType = 0;
  std::uint8_t canConvert = 0;
  std::uint32_t magnetMask = 0;
  float rotationSpeed = 0.0f;  // degrees per second; 0: no spinning

 private:
  void LoadIcons();
};
