/*
 * Reads a pick-up definition in two steps: the sync step takes the plain parameters, and the
 * creation step finds the collect effect through its slot record. The kind is read before the
 * booster type and the icons, because both depend on it. Icon sprites sit in one cache shared by
 * the definitions; the sync step fills it when a kind needs it, the static getters copy from it,
 * and releasing it makes a later sync load again.
 */
#include "Entities/Collectibles/CollectibleDef.h"

#include <cstring>

#include "Entities/Deco.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/GameLevel.h"
#include "WickLoader/GUIManager.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Path.h"
#include "mirel/Project.h"

namespace {

const kiv::String kObjectDeco = "ObjectDeco";
const kiv::String kCollectedDeco = "CollectedDeco";
const kiv::String kCollectionDistance = "CollectionDistance";
const kiv::String kCollectionSound = "CollectionSound";
const kiv::String kScore = "Score";
const kiv::String kSizeInChunk = "SizeInChunk";
const kiv::String kRotationSpeed = "RotationSpeed";
const kiv::String kType = "Type";
const kiv::String kBoosterType = "BoosterType";
const kiv::String kIconMoviePath = "IconMoviePath";
const kiv::String kIsCanConvert = "IsCanConvert";
const kiv::String kMagnetMask = "MagnetMask";
const kiv::String kParticleSystemSlot = "ParticleSystemSlot";
const kiv::String kParticlesOffset = "ParticlesOffset";

struct TypeName {
  const char* text;
  CollectibleTypeDef type;
};
// A new kind needs a row here, since a text without one is taken as Ring.
constexpr TypeName kTypeNames[] = {
    {"Ring", CollectibleTypeDef::kRing},
    {"BoosterConcrete", CollectibleTypeDef::kBoosterConcrete},
    {"RingScarlet", CollectibleTypeDef::kRingScarlet},
    {"SkillBox", CollectibleTypeDef::kSkillBox},
    {"RingEnemies", CollectibleTypeDef::kRingEnemies},
    {"BonusItem", CollectibleTypeDef::kBonusItem},
};

// Boosters are keyed by booster type. An empty map, or a bonus sprite without a bank, means "not
// loaded yet".
struct IconCaches {
  std::map<std::int32_t, SpriteDesc> boosters;
  SpriteDesc bonus;
};

// The caches are built on the first call, so their use does not depend on the order in which
// static objects are set up.
IconCaches& Icons() {
  static IconCaches caches;
  return caches;
}

}  // namespace

CollectibleTypeDef ParseCollectibleTypeDef(const kiv::String& text) {
  for (const TypeName& name : kTypeNames) {
    // The null test comes first, so a null text never reaches the comparison.
    if (!text.IsNull() && kiv::StringEqualsNoCase(text, name.text)) return name.type;
  }
  KIV_LOG(kiv::kLogError, "[CollectibleTypeDef] Name of value is wrong or unhandled. Value - '%s'.",
          text.IsNull() ? "" : text.CStr());
  return CollectibleTypeDef::kRing;
}

bool IsIconCollectibleType(CollectibleTypeDef type) {
  // CollectibleEntity::OnCreated lists the same three kinds in its own switch; a new icon kind has
  // to go into both.
  return type == CollectibleTypeDef::kBoosterConcrete || type == CollectibleTypeDef::kSkillBox ||
         type == CollectibleTypeDef::kBonusItem;
}

void CollectibleDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  EntityParamReader::ReadRef(*this, objectDeco, kObjectDeco);
  EntityParamReader::ReadRef(*this, collectedDeco, kCollectedDeco);
  // Zeroed before the read, so a distance from an earlier sync does not survive a record that
  // gives none.
  collectionDistance = 0.0f;
  GetFloat(kCollectionDistance, &collectionDistance);
  kiv::String sound;
  GetString(kCollectionSound, &sound);
  collectionSound = (sound.IsNull() || kiv::StringEqualsNoCase(sound, "none")) ? kiv::String() : sound;
  // "Score" and "MagnetMask" are read through one value set only by a parameter that is present,
  // so a record without "MagnetMask" takes its score as the mask; magnet data was made with that.
  std::uint32_t value = 0;
  // Score, size and rotation speed keep their present value when the parameter is absent, unlike
  // the distance above.
  if (HasParamValue(kScore, 0) && GetU32(kScore, &value)) score = value;
  if (HasParamValue(kSizeInChunk, 0)) GetFloat(kSizeInChunk, &sizeInChunk);
  if (HasParamValue(kRotationSpeed, 0)) GetFloat(kRotationSpeed, &rotationSpeed);
  kiv::String typeText;
  GetString(kType, &typeText);
  type = ParseCollectibleTypeDef(typeText);
  if (type == CollectibleTypeDef::kBoosterConcrete) {
    kiv::String boosterText;
    GetString(kBoosterType, &boosterText);
    // Starts from the current type, so a parse that writes nothing changes nothing. Without a
    // level the text is not parsed and the old type stays.
    std::int32_t parsed = boosterType;
    if (const GameLevel* level = GameLevel::Current()) {
      level->Boosters().ParseBoosterType(boosterText, parsed);
      boosterType = parsed;
    }
  }
  LoadIcons();
  bool convert = false;
  GetBool(kIsCanConvert, &convert);
  canConvert = convert ? 1 : 0;
  // With "Score" 10 and no "MagnetMask", value still holds 10 and becomes the mask; with neither
  // parameter the mask is 0.
  if (!GetU32(kMagnetMask, &value)) {
    KIV_LOG(kiv::kLogDebug, "[CollectibleDef] '%s' has no 'MagnetMask'; it takes the score's value %u",
            GetName().IsNull() ? "" : GetName().CStr(), value);
  }
  magnetMask = value;
}

void CollectibleDef::LoadIcons() {
  IconCaches& icons = Icons();
  // The first box definition synced while a level exists loads the icons of all spawnable boosters
  // at once. Without a level the map stays empty, so a later definition tries again.
  if ((type == CollectibleTypeDef::kBoosterConcrete || type == CollectibleTypeDef::kSkillBox) &&
      icons.boosters.empty()) {
    if (const GameLevel* level = GameLevel::Current()) {
      for (const BoosterControl::Icon& icon : level->Boosters().SpawnableBoosterIcons()) {
        // If a type is listed twice the first icon stays, and the second sprite is not loaded.
        if (!icons.boosters.count(icon.first)) icons.boosters.emplace(icon.first, LoadIcon(icon.second));
      }
    }
  }
  // A load that gives no bank leaves the cache marked as empty, so the next bonus item definition
  // tries its own path.
  if (type == CollectibleTypeDef::kBonusItem && !icons.bonus.bank) {
    kiv::String path;
    if (GetString(kIconMoviePath, &path)) icons.bonus = LoadIcon(path);
  }
}

SpriteDesc CollectibleDef::LoadIcon(const kiv::String& path) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui || path.IsNull()) return SpriteDesc();
  mirel::Path parsed;
  parsed.Parse(path.CStr(), static_cast<std::uint32_t>(std::strlen(path.CStr())));
  SpriteDesc sprite = gui->loader.GetSprite(parsed);
  // An icon plays its movie over and over from its start.
  sprite.time = 0;
  sprite.loop = 1;
  return sprite;
}

SpriteDesc CollectibleDef::GetBoosterIcon(std::int32_t boosterType) {
  const IconCaches& icons = Icons();
  // A lookup that adds nothing: an empty entry would make the map look loaded to LoadIcons.
  const auto found = icons.boosters.find(boosterType);
  return found == icons.boosters.end() ? SpriteDesc() : found->second;
}

SpriteDesc CollectibleDef::GetBonusIcon() { return Icons().bonus; }

void CollectibleDef::ReleaseIcons() {
  IconCaches& icons = Icons();
  icons.boosters.clear();
  icons.bonus = SpriteDesc();
}

void CollectibleDef::OnCreated() {
  // The first element: an embedded slot record or a path to one.
  ParticleSystemSlot* slot = nullptr;
  if (const std::shared_ptr<EntityParam> param =
          HasParamValue(kParticleSystemSlot, 0) ? FindParam(kParticleSystemSlot) : nullptr) {
    // An embedded record is at hand already and needs just the cast; otherwise the parameter is
    // resolved as a reference.
    if (DataEntity* embedded = param->GetEntityAt(0)) {
      slot = kiv::Cast<ParticleSystemSlot>(embedded);
    } else {
      EntityParamReader::ReadRef(*this, slot, kParticleSystemSlot);
    }
  }
  // A reference that names no slot counts as an Empty slot.
  if (slot && slot->slotType != ParticleSystemSlot::kEmpty) {
    // This is kept as a template: each placed entity builds its own effect from it.
    collectEffect = slot->particleSystem;
    GetVec3f(kParticlesOffset, particlesOffset);
  }
  // Runs last, so the effect and its offset are in place when the base creation starts.
  GameEntity::OnCreated();
}
