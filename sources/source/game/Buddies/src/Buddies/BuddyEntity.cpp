/*
 * Turns a buddy record into a live buddy with a model, an ability and an animator.
 * SyncTransformFromNode must run before OnCreated, because it finds the ability whose state set
 * the animator needs. Buddy and ability point at each other, and either may be destroyed first, so
 * the buddy also keeps a handle that shows whether the ability still exists. The model is a
 * separate decoration attached to the buddy, which builds it, switches it on and off with itself
 * and unlinks it at the end.
 */
#include "Buddies/BuddyEntity.h"

#include <strings.h>

#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyType.h"
#include "Characters/ActorAnimator.h"
#include "Entities/Deco.h"
#include "GameLevel/LevelFrameState.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"
#include "scene/Model.h"
#include "text/LocalizationManager.h"

namespace {
const kiv::String kType("Type");
const kiv::String kModel("Model");
const kiv::String kRarity("Rarity");
const kiv::String kFXDummyName("FXDummyName");
const kiv::String kSortPrio("Sort Prio");
const kiv::String kName("Name");
const kiv::String kAbility("Ability");
const kiv::String kEntryPoint("Entry Point");
// The buddy models' animation options.
constexpr std::uint8_t kBuddyModelOptions = 6;

template <class T>
T* ResolveFirst(const DataEntity& record, const kiv::String& name) {
  T* out = nullptr;
  EntityParamReader::ReadRef(record, out, name);
  return out;
}

kiv::String Localized(const kiv::String& key) {
  // An empty key gives an empty text; without a localization manager the key itself is shown.
  if (key.IsEmpty()) return kiv::String();
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  return texts ? texts->Table().Lookup(key) : key;
}
}  // namespace

const kiv::String BuddyEntity::kRecordType("Buddy");

BuddyEntity::BuddyEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {
  rangeControlled = 0;
  initialRangeControlled = 0;
}

BuddyEntity::~BuddyEntity() {
  // Cut before the animator goes, since the handler holds a plain pointer to the ability. The
  // owner is cleared further down only if it is still this buddy, so an ability taken over by
  // another buddy keeps its new owner.
  abilityHandler_.Disconnect();
  if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->UnregisterBuddy(this);
  // The ability may have gone first (the level destroys its entities in any order).
  if (auto* ability = kiv::Cast<BuddyAbility>(abilityHandle_.Get()); ability && ability->owner == this)
    ability->owner = nullptr;
  if (model_) {
    Deco* model = model_;
    model_ = nullptr;
    model->Unlink();
  }
  animator_.reset();
}

bool BuddyEntity::ParseBuddyName(std::string_view text, std::int32_t& out) {
  if (BuddyType::Parse(text, out)) return true;
  // The value is set on failure too, so the caller can log the error and carry on with kNone.
  out = BuddyType::kNone;
  return false;
}

bool BuddyEntity::ParseRarity(std::string_view text, std::int32_t& out) {
  static const char* const names[] = {"Normal", "Rare", "SuperRare"};
  for (std::int32_t i = 0; i < 3; ++i) {
    const std::size_t length = std::char_traits<char>::length(names[i]);
    // The lengths are compared first because the text need not end in a zero and a matching start
    // isn't enough: "rare" gives 1, but "Rarest" must not. The index is the result, so the order
    // of the names must match the rarity values.
    if (text.size() == length && strncasecmp(text.data(), names[i], length) == 0) {
      out = i;
      return true;
    }
  }
  out = kNormal;
  return false;
}

void BuddyEntity::BuildModel(Deco* record) {
  // The old model goes even when the record is null, so calling this with null leaves the buddy
  // without one.
  if (model_) {
    Deco* previous = model_;
    model_ = nullptr;
    previous->Unlink();
  }
  if (!record) return;
  model_ = new Deco(record->GetTemplate());
  model_->Create(record);
  // The empty node name ties the model to the buddy itself and not to one of its nodes.
  model_->AttachToNode(this, kiv::String(), BuddiesManager::kAttachFollow);
  float rotation[4];
  // The record's own turn is applied on top of the buddy's, so a model stored at an angle keeps
  // it.
  kiv::Quaternion::Multiply(Entity::GetRotation(), record->Entity::GetRotation(), rotation);
  model_->SetRotation(rotation);
  if (kiv::scene::Model* shown = model_->GetModel()) {
    shown->updateMode = 0;
    shown->options = kBuddyModelOptions;
  }
  model_->rangeControlled = 0;
  model_->initialRangeControlled = 0;
}

void BuddyEntity::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  kiv::String typeName;
  GetString(kType, &typeName);
  if (!ParseBuddyName(typeName.View(), buddyType)) {
    KIV_LOG(kiv::kLogError, "Can't parse BuddyType from string - '%s'", typeName.IsNull() ? "" : typeName.CStr());
  }
  BuildModel(ResolveFirst<Deco>(*this, kModel));

  kiv::String rarityName;
  GetString(kRarity, &rarityName);
  if (!ParseRarity(rarityName.View(), rarity)) {
    KIV_LOG(kiv::kLogError, "[BuddyEntity] Unknown rarity '%s' of '%s'; Normal is used",
            rarityName.IsNull() ? "" : rarityName.CStr(), GetName().IsNull() ? "" : GetName().CStr());
  }
  GetString(kFXDummyName, &fxDummyName);
  GetU32(kSortPrio, &sortPriority);
  GetString(kName, &nameKey);
  displayName_ = Localized(nameKey);

  ability_ = ResolveFirst<BuddyAbility>(*this, kAbility);
  abilityHandle_ = GameEntityHandle::Of(ability_);
  // An ability knows a single owner, so the buddy that resolves it last is the one it acts for.
  if (ability_) ability_->owner = this;
  // Registration comes last, so the manager gets a buddy whose type, rarity, texts and ability are
  // already filled in.
  if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->RegisterBuddy(this);
}

void BuddyEntity::OnCreated() {
  if (ability_ && !ability_->GetAnimationStateSet().IsEmpty()) {
    animator_ = std::make_unique<ActorAnimator>();
    const std::string name = std::string(GetName().View()) + "_" + std::string(ability_->GetName().View());
    // The model may be missing; the animator is then set up with a null one.
    animator_->Init(model_ ? model_->GetModel() : nullptr, ability_->GetAnimationStateSet(), kEntryPoint, name.c_str());
    // Captured as a local copy, so the handler needs the ability to be alive but not this buddy's
    // member.
    BuddyAbility* ability = ability_;
    abilityHandler_ = animator_->stateChanged.Connect(
        [ability](ActorState* previous, ActorState* next) { ability->OnAnimatorStateChanged(previous, next); });
  }
  GameEntity::OnCreated();
}

void BuddyEntity::Update() {
  if (!animator_) return;
  const float unscaledMs = LevelFrameState::Instance().unscaledFrameTimeS * 1000.0f;
  animator_->Update(static_cast<std::uint32_t>(unscaledMs));
}

bool BuddyEntity::Activate() {
  // The model is switched on only if the buddy itself was, so the two don't drift apart.
  if (!GameEntity::Activate()) return false;
  if (model_) model_->Activate();
  return true;
}

bool BuddyEntity::Deactivate() {
  // A buddy that isn't active reports false and leaves its model untouched.
  if (!activated) return false;
  SetActiveState(false, true);
  activated = 0;
  if (model_) model_->Deactivate();
  return true;
}

void BuddyEntity::RefreshTexts() {
  // The key is kept beside the text so the lookup can be repeated when the table's content
  // changes.
  displayName_ = Localized(nameKey);
  if (ability_) ability_->RefreshTexts();
}

bool BuddyEntity::GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) {
  // An empty name means the buddy's own transform and can't fail. A named node needs a loaded
  // model, and after false the outputs must not be used.
  if (nodeName.IsEmpty()) {
    const float* position = Entity::GetPosition();
    const float* rotation = Entity::GetRotation();
    for (int i = 0; i < 3; ++i) outPosition[i] = position[i];
    for (int i = 0; i < 4; ++i) outRotation[i] = rotation[i];
    return true;
  }
  return model_ && model_->GetModel() && model_->GetNodeTransform(nodeName, outPosition, outRotation);
}

void BuddyEntity::PredictPosition(float seconds, float out[3]) const {
  const float* position = Entity::GetPosition();
  // A straight line at the present velocity: from x 10 at speed 4, half a second ahead gives 12.
  for (int i = 0; i < 3; ++i) out[i] = position[i] + velocity[i] * seconds;
}

void BuddyEntity::CopyFrom(BuddyEntity* source) {
  if (!source) return;
  GameEntity::InitFromRecord(source);
  // The source's built model serves as the record for the new one, so each buddy has its own.
  if (source->model_) BuildModel(source->model_);
}

void BuddyEntity::CreateCopy(BuddyEntity* source) {
  CopyFrom(source);
  // Reads the parameters again, now as the copy's own, which also builds the model anew and makes
  // the copy the ability's owner. OnCreated has to follow, as it uses that ability.
  SyncTransformFromNode();
  OnCreated();
}
