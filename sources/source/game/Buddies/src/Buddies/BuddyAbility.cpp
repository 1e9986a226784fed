/*
 * Reads a buddy ability from its record, decides when it fires and supplies its values, texts and
 * particle effects. InitFromRecord settles the type first, because the type selects which
 * parameters are read and which value comes from the manager's level table. TryTrigger is the gate
 * that CarryRings and BoostScore pass through: it rolls the chance, starts the owner's cast
 * through an animator variable and counts one more use of the effect. The effect appears later,
 * when OnAnimatorStateChanged sees the cast state, and the idle state sets the variable back. The
 * use count links these steps, and ReleaseEffect lowers it.
 */
#include "Buddies/BuddyAbility.h"

#include <cmath>
#include <strings.h>

#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyClone.h"
#include "Buddies/BuddyEntity.h"
#include "Characters/ActorAnimator.h"
#include "Characters/ActorState.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharacterEffects.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "Particles/ParticleSystem.h"
#include "core/GameRandom.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"

namespace {
const kiv::String kAbilityType("AbilityType");
const kiv::String kAbilityDesc("AbilityDesc");
const kiv::String kChance("Chance");
const kiv::String kGainPercent("GainPercent");
const kiv::String kRadius("Radius");
const kiv::String kDuration("Duration");
const kiv::String kAmount("Amount");
const kiv::String kHeight("Height");
const kiv::String kMagnet("Magnet");
const kiv::String kMagnetMCPSSlot("MagnetMCPSSlot");
const kiv::String kMagnetMCPSOffset("MagnetMCPSOffset");
const kiv::String kMagnetMCUseFXDummy("MagnetMCUseFXDummy");
const kiv::String kParticleSystemSlot("ParticleSystemSlot");
const kiv::String kParticleSystemOffset("ParticleSystemOffset");
const kiv::String kParticleSystemUseDummy("ParticleSystemUseDummy");
const kiv::String kAnimationStateSet("AnimationStateSet");
const kiv::String kLaserShootDuration("LaserShootDuration");
const kiv::String kLaserHangDuration("LaserHangDuration");

// The index in this table is the ability type, so the order must match the Type enum; "LastDash"
// at index 18 is kLastDash.
const char* const kTypeNames[BuddyAbility::kTypeCount] = {"BoostTotalScore",
                                                          "BoostCollectedRings",
                                                          "KillPassedOnScreenEnemies",
                                                          "BoostPassedMeters",
                                                          "SpawnBoosters",
                                                          "ProduceMagnetEffectFromJumpPanel",
                                                          "ProduceMagnetEffectFromCannon",
                                                          "ProduceMagnetEffectFromJumpPanelAndCannon",
                                                          "ItemsLastLongerForSpeedChars",
                                                          "ItemsLastLongerForFlyChars",
                                                          "ItemsLastLongerForPowerChars",
                                                          "IncreaseMagnetRadius",
                                                          "RecoverLostRings",
                                                          "KeepUsedItems",
                                                          "ObtainRingsFromEnemies",
                                                          "IncreaseScarletCoinsQuantityAgainstTheBoss",
                                                          "KeepRingsWhenDamaged",
                                                          "DealDamageInsteadOfBeingDamaged",
                                                          "LastDash",
                                                          "ConvertX10RingsIntoScarletCoins",
                                                          "ContinueWhenDefeated"};
// Indexed by type, with ValueKind numbers as entries. Type 11 has 2, so its gain comes from the
// level table. Type 2 has 1, so its chance comes from the table while its radius stays the
// record's.
constexpr std::int32_t kValueKinds[BuddyAbility::kTypeCount] = {2, 2, 1, 2, 0, 1, 1, 1, 0, 0, 0,
                                                                2, 1, 0, 0, 1, 1, 1, 0, 1, 1};
// The state labels of the buddies' cast and idle states.
constexpr std::uint8_t kLabelBuddyIdle = 16;
constexpr std::uint8_t kLabelBuddyCast = 17;

// Used both to read "Chance" and to roll in TryTrigger. A type not listed here fires without a
// roll whenever it is asked and enabled, apart from the last dash's boss level check.
bool ReadsChance(std::int32_t type) {
  switch (type) {
    case 2:
    case 5:
    case 6:
    case 7:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 19:
    case 20:
      return true;
    default:
      return false;
  }
}
bool ReadsGain(std::int32_t type) { return type == 0 || type == 1 || type == 3 || type == 4 || type == 11; }
bool ReadsDuration(std::int32_t type) { return type == 8 || type == 9 || type == 10 || type == 18; }
bool HasMagnetEffect(std::int32_t type) { return type == 5 || type == 6 || type == 7 || type == 12 || type == 18; }
bool HasLaser(std::int32_t type) { return type == 2 || type == 17; }

kiv::String Localized(const kiv::String& key) {
  if (key.IsEmpty()) return kiv::String();
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  // Without a localization manager the key itself is shown, so the text is not left blank.
  return texts ? texts->Table().Lookup(key) : key;
}
}  // namespace

const kiv::String BuddyAbility::kRecordType("BuddyAbility");

BuddyAbility::BuddyAbility(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

BuddyAbility::~BuddyAbility() {
  // The signals are disconnected first, so that none of them can call into the ability while its
  // clone, laser and effects are being taken down.
  chunkRebuilt_.Disconnect();
  chunkRemoved_.Disconnect();
  lastRoadSign_.Disconnect();
  runOver_.Disconnect();
  ReleaseDashTrail();
  if (clone_) {
    // The clone is shared, so dropping this reference may not destroy it; it is deactivated
    // explicitly beforehand.
    clone_->Deactivate();
    clone_.reset();
  }
  DestroyLaser();
  DestroyEffects();
}

void BuddyAbility::DestroyEffects() {
  if (magnetParticleSystem_) {
    // The member is cleared before Unlink, so it never points to an effect that is already being
    // removed.
    ParticleSystemEntity* effect = magnetParticleSystem_;
    magnetParticleSystem_ = nullptr;
    effect->Unlink();
  }
  // The magnet definition is not owned, so it is only forgotten.
  magnet_ = nullptr;
  if (particleSystem_) {
    ParticleSystemEntity* effect = particleSystem_;
    particleSystem_ = nullptr;
    effect->Unlink();
  }
}

bool BuddyAbility::ParseAbilityType(std::string_view text, std::int32_t& out) {
  for (std::int32_t type = 0; type < kTypeCount; ++type) {
    const std::size_t length = std::char_traits<char>::length(kTypeNames[type]);
    // The lengths are compared first, because the view need not end in a zero and strncasecmp
    // alone would accept a longer text that begins with a type name. "lastdash" gives 18,
    // "LastDashes" gives none.
    if (text.size() == length && strncasecmp(text.data(), kTypeNames[type], length) == 0) {
      out = type;
      return true;
    }
  }
  out = kNone;
  return false;
}

std::int32_t BuddyAbility::ValueKindOf(std::int32_t type) {
  // The range check keeps kNone (22) from indexing past the 21 entries.
  return type >= 0 && type < kTypeCount ? kValueKinds[type] : kKindDuration;
}

void BuddyAbility::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  // The record is read again on each call, so InitFromRecord has to be repeatable: it drops the
  // effects of an earlier pass before making new ones.
  InitFromRecord();
}

ParticleSystemEntity* BuddyAbility::MakeParticleSystem(const kiv::String& slotParam) const {
  if (!HasParamValue(slotParam, 0)) return nullptr;
  ParticleSystemSlot* slot = nullptr;
  // A slot embedded in the parameter is preferred; only when there is none is the parameter read
  // as a reference.
  if (const std::shared_ptr<EntityParam> param = FindParam(slotParam)) {
    if (DataEntity* embedded = param->GetEntityAt(0)) slot = kiv::Cast<ParticleSystemSlot>(embedded);
  }
  if (!slot) EntityParamReader::ReadRef(*this, slot, slotParam);
  // An empty slot or one without a particle system yields null, which the callers take as "no
  // effect" and then skip the offset and dummy parameters.
  if (!slot || slot->slotType == ParticleSystemSlot::kEmpty || !slot->particleSystem) return nullptr;
  auto* effect = new ParticleSystemEntity(slot->particleSystem->GetTemplate());
  effect->Create(slot->particleSystem);
  return effect;
}

void BuddyAbility::InitFromRecord() {
  kiv::String typeName;
  GetString(kAbilityType, &typeName);
  // An unknown name is logged and leaves kNone. The initialisation goes on, but none of the
  // type-dependent parameters below is read.
  if (!ParseAbilityType(typeName.View(), abilityType)) {
    KIV_LOG(kiv::kLogError, "Can't parse BuddyAbilityType from string - '%s'",
            typeName.IsNull() ? "" : typeName.CStr());
  }
  valueKind = ValueKindOf(abilityType);
  GetString(kAbilityDesc, &descriptionKey);
  description_ = Localized(descriptionKey);

  // The record holds percent and the field a fraction: 25 becomes 0.25. The division depends on a
  // successful read, so a repeated pass without the parameter does not divide the old fraction
  // again.
  if (ReadsChance(abilityType) && GetFloat(kChance, &chance)) chance /= 100.0f;
  if (ReadsGain(abilityType) && GetFloat(kGainPercent, &gain)) gain /= 100.0f;
  if (abilityType == kKillPassedOnScreenEnemies) GetFloat(kRadius, &radius);
  if (ReadsDuration(abilityType)) GetFloat(kDuration, &duration);
  if (abilityType == kObtainRingsFromEnemies || abilityType == kIncreaseScarletCoinsQuantityAgainstTheBoss)
    GetU32(kAmount, &amount);
  if (abilityType == kLastDash) GetFloat(kHeight, &height);

  if (HasMagnetEffect(abilityType)) {
    if (magnetParticleSystem_) {
      ParticleSystemEntity* previous = magnetParticleSystem_;
      magnetParticleSystem_ = nullptr;
      previous->Unlink();
    }
    magnet_ = nullptr;
    EntityParamReader::ReadRef(*this, magnet_, kMagnet);
    magnetParticleSystem_ = MakeParticleSystem(kMagnetMCPSSlot);
    if (magnetParticleSystem_) {
      GetVec3f(kMagnetMCPSOffset, magnetOffset_);
      GetBool(kMagnetMCUseFXDummy, &magnetUseFxDummy_);
    }
  }

  if (particleSystem_) {
    ParticleSystemEntity* previous = particleSystem_;
    particleSystem_ = nullptr;
    previous->Unlink();
  }
  // The uses counted so far belonged to the effect just removed, so the new one starts at none.
  effectUseCount_ = 0;
  particleSystem_ = MakeParticleSystem(kParticleSystemSlot);
  if (particleSystem_) {
    GetVec3f(kParticleSystemOffset, particleOffset_);
    GetBool(kParticleSystemUseDummy, &particleUseDummy_);
  }

  kiv::String stateSet;
  // An empty or missing set leaves the earlier animationStateSet_ in place.
  if (HasParamValue(kAnimationStateSet, 0) && GetString(kAnimationStateSet, &stateSet) && !stateSet.IsEmpty())
    animationStateSet_ = stateSet;
  if (HasLaser(abilityType)) {
    GetFloat(kLaserShootDuration, &laserShootDuration_);
    GetFloat(kLaserHangDuration, &laserHangDuration_);
  }
}

float BuddyAbility::LevelValue() const {
  const BuddiesManager* buddies = BuddiesManager::Instance();
  const BuddyAbilityLevels* row = buddies ? buddies->GetAbilityLevels(abilityType) : nullptr;
  if (!row) return 0.0f;
  // Levels are looked up by number, and level 0 is the one used. Without a manager, row or level
  // the value is 0, and the record's value does not step in.
  const auto level = row->levels.find(0);
  return level != row->levels.end() ? level->second : 0.0f;
}

// The level table holds percent, so its value is divided here, whereas the record's chance was
// already divided on reading. A table value of 25 and a record value of 25 both answer 0.25.
float BuddyAbility::GetChance() const { return valueKind == kKindChance ? LevelValue() / 100.0f : chance; }
float BuddyAbility::GetGainPercent() const { return valueKind == kKindGain ? LevelValue() / 100.0f : gain; }
// Durations and radii are used as stored, without the percent scaling of chance and gain.
float BuddyAbility::GetDuration() const { return valueKind == kKindDuration ? LevelValue() : duration; }
float BuddyAbility::GetRadius() const { return valueKind == kKindRadius ? LevelValue() : radius; }

kiv::String BuddyAbility::GetDescription() const {
  double shown = 0.0;
  switch (valueKind) {
    case kKindDuration:
      shown = GetDuration();
      break;
    case kKindChance:
      // Fractions are turned back into percent for the text: a chance of 0.25 is shown as 25.
      shown = GetChance() * 100.0;
      break;
    case kKindGain:
      shown = GetGainPercent() * 100.0;
      break;
    case kKindRadius:
      shown = GetRadius();
      break;
    default:
      break;
  }
  // The text is data: the checked formatter fills it, and a text it refuses shows as written.
  return kiv::SafeFormat(description_.View(), shown);
}

void BuddyAbility::SetOwnerCastVariable(float value) {
  // Variable 0 drives the owner's cast: TryTrigger sets it to 2 and the idle state returns it to
  // 0. Without an owner or animator the ability still fires, only without the cast.
  if (owner && owner->GetAnimator()) owner->GetAnimator()->SetFloatVariable(0, value);
}

bool BuddyAbility::TryTrigger() {
  if (!enabled_) return false;
  if (ReadsChance(abilityType)) {
    // The low 16 bits give r from 0 up to just below 1. With a chance of 0.25, bits up to 16384
    // fire and 16385 is the first to fail; a chance of 1 always passes.
    const std::uint32_t bits = static_cast<std::uint32_t>(kiv::GameRandom::Instance().Next()) & 0xFFFFu;
    const float r = static_cast<float>(bits) / 65536.0f;
    if (r > GetChance()) return false;
  }
  // The last dash does not fire in the boss level.
  if (abilityType == kLastDash) {
    const MiniGamesManager* miniGames = MiniGamesManager::Instance();
    if (miniGames && kiv::IsKindOf<MiniGameBossLevel>(miniGames->GetActive())) return false;
  }
  // From here on the ability has fired. The refusals all stand above, so a failed attempt starts
  // no cast and counts no use.
  SetOwnerCastVariable(2.0f);
  // The use is counted before the animator reaches the cast state, where OnAnimatorStateChanged
  // expects a count of 1 to start the effect. The last dash leaves the count alone.
  if (abilityType != kLastDash && particleSystem_) ++effectUseCount_;
  // This type fires once: with enabled_ at 0 the first check refuses further calls.
  if (abilityType == kContinueWhenDefeated) enabled_ = 0;
  if (abilityType == kLastDash) StartLastDash();
  return true;
}

float BuddyAbility::CarryRings(float held, float n) {
  if (held == 0.0f && n == 0.0f) {
    ringCarry_ = 0.0f;
    return n;
  }
  // The amount is tested before TryTrigger, so adding nothing starts no cast. The negated
  // comparison also turns away a NaN.
  if (!(n > 0.0f) || !TryTrigger()) return n;
  // The carry keeps fractions that single rings would lose. With a gain of 0.25, adding 3 leaves
  // 0.75 and answers 3; adding 3 again makes 1.5, answers 4 and keeps 0.5.
  ringCarry_ += n * GetGainPercent();
  const float whole = std::floor(ringCarry_);
  ringCarry_ -= whole;
  return n + whole;
}

std::uint32_t BuddyAbility::BoostScore(std::uint32_t h) {
  if (h == 0 || !TryTrigger()) return h;
  // Adding 0.5 before floor rounds to the nearest whole, halves upward: a score of 10 with a gain
  // of 0.25 has a bonus of 2.5, rounded to 3, and gives 13.
  const double bonus = std::floor(static_cast<double>(h) * GetGainPercent() + 0.5);
  const double score = static_cast<double>(h) + (bonus > 0.0 ? bonus : 0.0);
  // The sum is made in double, so it cannot wrap around, and is held at the largest 32-bit value
  // before the conversion, which would be undefined beyond that range.
  return score >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(score);
}

void BuddyAbility::ReleaseEffect() {
  if (!particleSystem_) return;
  // The count stops at 0, so a surplus release does not make it negative and simply switches the
  // effect off again.
  if (effectUseCount_ != 0) --effectUseCount_;
  if (effectUseCount_ == 0) particleSystem_->Deactivate();
}

void BuddyAbility::OnAnimatorStateChanged(ActorState* /*previous*/, ActorState* next) {
  if (!next) return;
  if (next->label == kLabelBuddyCast) {
    // Only the first use attaches and starts the effect. At a higher count it was already taken
    // into use, and at 0 no trigger is waiting for it.
    if (abilityType != kLastDash && particleSystem_ && effectUseCount_ == 1 && owner) {
      particleSystem_->AttachToNode(owner, particleUseDummy_ ? owner->fxDummyName : kiv::String(),
                                    BuddiesManager::kAttachOffset);
      particleSystem_->SetPosition(particleOffset_);
      particleSystem_->Activate();
    }
  } else if (next->label == kLabelBuddyIdle) {
    SetOwnerCastVariable(0.0f);
    if (abilityType == kKeepRingsWhenDamaged || abilityType == kDealDamageInsteadOfBeingDamaged) {
      // These two types end all their uses with the cast. Setting the count to 0 first makes
      // ReleaseEffect skip its decrement and switch the effect off however many uses were open.
      effectUseCount_ = 0;
      ReleaseEffect();
    }
  }
}

void BuddyAbility::ShowMagnetEffect() {
  if (!magnetParticleSystem_) return;
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  Character* character = manager ? manager->GetCharacter().get() : nullptr;
  if (!character || !character->GetEffects()) return;
  float offset[3];
  character->GetCenterOffset(offset);
  // The record's offset is added to the character's centre offset, so a zero "MagnetMCPSOffset"
  // places the effect at the centre.
  for (int i = 0; i < 3; ++i) offset[i] += magnetOffset_[i];
  const CharacterDef* definition = character->GetDefinition();
  // An empty node name is passed when the dummy is not wanted or the character has no definition.
  const kiv::String node = magnetUseFxDummy_ && definition ? definition->fxDummy : kiv::String();
  character->GetEffects()->AttachEffect(magnetParticleSystem_, offset, node, BuddiesManager::kAttachFollow);
}

void BuddyAbility::HideMagnetEffect() {
  if (!magnetParticleSystem_) return;
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  Character* character = manager ? manager->GetCharacter().get() : nullptr;
  // The character is fetched anew instead of being remembered from ShowMagnetEffect, so the effect
  // is detached from whichever character is the main one now.
  if (character && character->GetEffects()) character->GetEffects()->DetachEffect(magnetParticleSystem_);
}

// Only the text is looked up again from the kept key. The record is not read, so running effects
// and the use count stay untouched.
void BuddyAbility::RefreshTexts() { description_ = Localized(descriptionKey); }
