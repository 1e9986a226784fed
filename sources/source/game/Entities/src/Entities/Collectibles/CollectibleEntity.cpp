/*
 * Takes one placed pick-up from creation through collection to reset. Creation copies the
 * definition's models and effect, the update spins the model and acts on the state, and collection
 * plays the sound and effect and credits the run. Conversion parks the entity's own models and
 * effect in the saved fields, builds new ones from another definition, and swaps the parked ones
 * back later. The position source points into the current model, so each change of the model
 * pointer must be followed by FollowObjectDeco, before the old model goes away.
 */
#include "Entities/Collectibles/CollectibleEntity.h"

#include <cmath>

#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "Entities/Deco.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/Runner.h"
#include "WickLoader/GUIManager.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunRecords.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/RunMode.h"
#include "KivSystem/System.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "core/Quaternion.h"
#include "ios/Display.h"
#include "scene/Camera.h"

namespace {

constexpr std::uint32_t kAttachFlags = 46;  // inherited position, rotation and scale
constexpr float kPi = 3.1415927f;

// Without a level or a current definition the answer is false, so no collected model is made.
bool LevelIsLooped() {
  const GameLevel* level = GameLevel::Current();
  const LevelDefinition* definition = level ? level->Records().CurrentLevelDefinition() : nullptr;
  return definition && definition->levelType == LevelDefinition::kLooped;
}

// A repeated stretch of a loop is running on the current track.
bool InRepeatedLoop() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  return chunks && chunks->CurrentTrack().loopFlag != 0;
}

bool MainCharacterDying() {
  const GameLevel* level = GameLevel::Current();
  return level && level->Runner().CurrentState() == Runner::State::kDie;
}

// Places an entity at a world position through its attachment space.
void PlaceAt(Entity* entity, const float world[3], std::uint32_t flags) {
  float local[3];
  entity->WorldToNodeLocal(world, local);
  entity->SetPosition(local, flags);
}

}  // namespace

CollectibleEntity::CollectibleEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CompoundEntity(entityTemplate), localBounds_(Aabb::Unit()) {
  // No model exists yet, so the source starts at the entity's own position and is valid from the
  // start.
  FollowObjectDeco();
}

// After Destroy the pointers are null, so nothing is released twice.
CollectibleEntity::~CollectibleEntity() { ReleaseDecos(); }

void CollectibleEntity::ReleaseDecos() {
  // The decos and the effect are the entity's own, also while a conversion sets them aside.
  auto release = [this](auto*& entity) {
    if (!entity) return;
    GameEntity* game = entity;
    // The field is cleared and the position source moved before the unlink, so neither still
    // refers to an entity that may be gone afterwards.
    entity = nullptr;
    FollowObjectDeco();
    game->Unlink();
  };
  release(objectDeco);
  release(collectedDeco);
  release(collectEffect);
  release(savedObjectDeco);
  release(savedCollectedDeco);
  release(savedCollectEffect);
}

void CollectibleEntity::Destroy() {
  ReleaseDecos();
  CompoundEntity::Destroy();
}

void CollectibleEntity::OnCreated() {
  CollectibleDef* def = definition;
  if (def && !(GetFlags() & kFlagLibrary)) {
    const float d = def->collectionDistance;
    // The box reaches the collection distance to both sides on each axis: a distance of 2 gives a
    // cube from -2 to 2.
    localBounds_ = Aabb(-d, -d, -d, d, d, d);
    // The tests for an existing copy let this method run again. Convert relies on it: it empties
    // the fields first, so new copies are made from the new definition.
    if (def->objectDeco && !objectDeco) {
      CreateDeco(def->objectDeco, kObjectDecoSlot);
      AttachDeco(objectDeco);
    }
    // Created but not attached; Collect attaches it when the pick-up is taken on a repeated loop.
    if (LevelIsLooped() && def->collectedDeco && !collectedDeco) CreateDeco(def->collectedDeco, kCollectedDecoSlot);
    if (def->collectEffect && !collectEffect) {
      collectEffect = new ParticleSystemEntity(def->collectEffect->GetTemplate());
      collectEffect->Create(def->collectEffect);
    }
    switch (def->type) {
      case CollectibleTypeDef::kBoosterConcrete:
      case CollectibleTypeDef::kSkillBox:
      case CollectibleTypeDef::kBonusItem:
        state = kHidden;
        break;
      default:
        state = kWaiting;
        break;
    }
    // The entity has its own copy of the mask; ResetPullState restores it from the definition.
    magnetMask = def->magnetMask;
  }
  GameEntity::OnCreated();
}

void CollectibleEntity::CreateDeco(Deco* templateDeco, DecoSlot slot) {
  Deco*& target = slot == kObjectDecoSlot ? objectDeco : collectedDeco;
  // The old deco leaves the slot before it is unlinked, as in ReleaseDecos. A null template
  // therefore just empties the slot.
  if (target) {
    Deco* old = target;
    target = nullptr;
    FollowObjectDeco();
    old->Unlink();
  }
  if (!templateDeco) return;
  auto* deco = new Deco(templateDeco->GetTemplate());
  deco->Create(templateDeco);
  // The animation is bound again by hand with the template's frames and loop setting, so the copy
  // starts at the template's current frame.
  if (const Entity::AnimationBinding* binding = templateDeco->GetAnimation()) {
    Entity::AnimationSettings settings;
    settings.startFrame = static_cast<std::int32_t>(binding->startFrame);
    settings.currentFrame = static_cast<std::int32_t>(binding->currentFrame);
    settings.endFrame = binding->endFrame;
    settings.loop = binding->loop;
    deco->SetAnimation(binding->name, settings);
  }
  target = deco;
  FollowObjectDeco();
}

void CollectibleEntity::AttachDeco(Deco* deco) {
  if (!deco) return;
  deco->AttachToNode(this, kiv::String(), kAttachFlags);
  // Must follow the attach: PlaceAt converts through the deco's attachment space, which the attach
  // has just changed.
  PlaceAt(deco, Entity::GetPosition(), 1);
  AddChild(deco);
}

void CollectibleEntity::ResetPullState() {
  beingPulled = 0;
  velocity[0] = velocity[1] = velocity[2] = 0.0f;
  pullTime = 0.0f;
  if (definition) magnetMask = definition->magnetMask;
}

void CollectibleEntity::CreateCollectedDecoOnLoop() {
  // A collected model left from the last run is taken off the entity but kept, ready for the next
  // Collect.
  if (collectedDeco) {
    collectedDeco->AttachToNode(nullptr, kiv::String(), 0);
    DetachChild(collectedDeco);
  } else if (InRepeatedLoop() && definition && definition->collectedDeco) {
    CreateDeco(definition->collectedDeco, kCollectedDecoSlot);
  }
}

void CollectibleEntity::Reset(std::uint8_t argument) {
  const bool active = argument != 0;
  CompoundEntity::Reset(argument);
  // Icon kinds go back to hidden whatever the argument; the others return to waiting on an active
  // reset and otherwise keep their state.
  if (definition && IsIconCollectibleType(definition->type)) {
    state = kHidden;
  } else if (active) {
    state = kWaiting;
  }
  bool offer = false;
  // A home definition is set while the entity is converted. The state is set above because Convert
  // refuses anything but a waiting entity.
  if (active && homeDefinition && homeDefinition->canConvert) {
    Convert(nullptr);
    offer = activated != 0;
  } else {
    if (collectEffect) collectEffect->Reset(argument);
    // A magnet moves the model and not the entity, so the entity's own position is still the place
    // to put it back to.
    if (objectDeco) PlaceAt(objectDeco, Entity::GetPosition(), 0);
    if (active) {
      if (LevelIsLooped()) CreateCollectedDecoOnLoop();
      if (activated && objectDeco && !objectDeco->activated) objectDeco->Activate();
    }
    if (collectEffect && collectEffect->activated) collectEffect->Deactivate();
    offer = activated != 0;
  }
  // Offered after the entity has its own definition back, since the manager may convert it again
  // right here.
  if (offer && active) {
    MgrCollectibles* manager = MgrCollectibles::Instance();
    if (manager && manager->IsConversionRunning()) manager->OfferForConversion(this);
  }
  // Comes last, so the mask is taken from whichever definition is in force after the conversions
  // above.
  ResetPullState();
}

bool CollectibleEntity::Activate() {
  // When the base refuses, the children and both managers are left alone, so nothing is registered
  // a second time.
  if (!GameEntity::Activate()) return false;
  ForEachChild([](GameEntity* child) { child->Activate(); });
  if (MagnetManager* magnets = MagnetManager::Instance()) magnets->RegisterMagnetizable(this);
  // Convert clears this flag around its own Deactivate and Activate, so the collectibles manager's
  // registration stays untouched during a swap; the magnet manager's is still renewed.
  if (registered) {
    if (MgrCollectibles* manager = MgrCollectibles::Instance()) manager->Register(this);
  }
  return true;
}

bool CollectibleEntity::Deactivate() {
  if (!CompoundEntity::Deactivate()) return false;
  if (MagnetManager* magnets = MagnetManager::Instance()) magnets->UnregisterMagnetizable(this);
  if (registered) {
    if (MgrCollectibles* manager = MgrCollectibles::Instance()) manager->Unregister(this);
  }
  if (collectEffect && collectEffect->activated) collectEffect->Deactivate();
  return true;
}

bool CollectibleEntity::CanBeAttracted() {
  // Plain rings that are still waiting qualify; the scarlet and enemy rings do not.
  return state == kWaiting && definition && definition->type == CollectibleTypeDef::kRing;
}

void CollectibleEntity::GetPosition(float out[3]) {
  const float* p = positionSource;
  out[0] = p[0], out[1] = p[1], out[2] = p[2];
}

void CollectibleEntity::FollowObjectDeco() {
  // An entity's position getter hands out its own stored array, which lives and stays current as
  // long as the entity does: the pointer is taken once per model, not once per question.
  positionSource = objectDeco ? objectDeco->GetPosition() : Entity::GetPosition();
}

// Moves the model and the effect while the entity stays where it was placed; Reset depends on
// that.
void CollectibleEntity::SetPosition(const float position[3]) {
  if (objectDeco) PlaceAt(objectDeco, position, 0);
  if (collectEffect) PlaceAt(collectEffect, position, 0);
}

void CollectibleEntity::OnAttracted() {
  if (!objectDeco) return;
  objectDeco->rangeControlled = 0;
  if (objectDeco->activated) objectDeco->SetActiveState(true, false);
}

void CollectibleEntity::Update() {
  if (objectDeco && definition && definition->rotationSpeed > 0.0f) {
    // Whole milliseconds are used: a frame of 16667 us counts as 16 ms, or 0.016 s. At 90 degrees
    // per second that turns the model by 1.44 degrees, about 0.025 radians.
    const std::uint32_t wholeMs = LevelFrameState::Instance().frameTimeUs / 1000;
    const float seconds = static_cast<float>(wholeMs) / 1000.0f;
    const float angle = definition->rotationSpeed * kPi / 180.0f * seconds;
    // A turn about the z axis, stored x, y, z, w; a rotation quaternion holds the sine and cosine
    // of half the angle.
    const float turn[4] = {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
    float rotation[4];
    kiv::Quaternion::Multiply(turn, objectDeco->GetRotation(), rotation);
    objectDeco->SetRotation(rotation);
  }
  switch (state) {
    case kCollectedPlaying:
      if (!collectEffect || !collectEffect->activated) state = kCollectedDone;
      break;
    case kAttracted:
      // While the runner is dying the state stays as it is, so the collection is tried again on
      // the next update.
      if (!MainCharacterDying()) Collect();
      break;
    case kWaiting: {
      MgrCollectibles* manager = MgrCollectibles::Instance();
      if (manager && manager->TestCollection(this) && !MainCharacterDying()) Collect();
      break;
    }
    default:
      break;
  }
}

void CollectibleEntity::Collect() {
  if (!collectEnabled || !definition) return;
  bool onLoop = InRepeatedLoop() && LevelIsLooped();
  if (onLoop) {
    const GameLevel* level = GameLevel::Current();
    std::int32_t miniGame = 0;
    // When the mode reports a mini-game state, the loop handling holds for 0, 1 and 4; otherwise
    // the loop test above decides alone.
    if (level && level->Mode().MiniGameState(miniGame)) onLoop = miniGame == 0 || miniGame == 1 || miniGame == 4;
  }
  if (onLoop) {
    // The state changes before anything else happens, so the next update does not collect the
    // entity again. On a loop it stays here even while an effect plays.
    state = kCollectedOnLoop;
    if (collectedDeco) AttachDeco(collectedDeco);
  } else {
    // Without an effect there is nothing to wait for, so the entity is finished at once.
    state = collectEffect ? kCollectedPlaying : kCollectedDone;
  }
  if (objectDeco) objectDeco->Deactivate();
  if (!definition->collectionSound.IsNull() && definition->collectionSound.Length() > 0) {
    if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, definition->collectionSound, nullptr, 0.0f);
  }
  if (collectEffect) {
    float at[3];
    // The Magnetizable position is the model's, so a pulled pick-up plays its effect where the
    // magnet brought it. A model at (1, 2, 3) with offset (0, 0, 1) puts the effect at (1, 2, 4).
    GetPosition(at);
    for (int i = 0; i < 3; ++i) at[i] += definition->particlesOffset[i];
    static_cast<Entity*>(collectEffect)->SetPosition(at, 1);
    collectEffect->Activate();
  }
  // Without a level nothing is credited.
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  RunRecords& records = level->Records();
  switch (definition->type) {
    case CollectibleTypeDef::kRing:
      // A ring with score 10 adds 1 to stat 3 and 10 to stat 0.
      records.AddStat(3, 1.0f);
      records.AddStat(0, static_cast<float>(definition->score));
      break;
    case CollectibleTypeDef::kBoosterConcrete:
      // A manual booster is recorded as a reward and also equipped; any other is just equipped.
      // The type is the entity's own field, the one Render uses to choose the icon.
      if (level->Boosters().IsManualBooster(boosterType)) records.AddBoosterReward(boosterType);
      level->Boosters().AddEquippedBooster(boosterType, true);
      break;
    case CollectibleTypeDef::kRingScarlet:
      // A score of zero adds no special rings, but the currency below is still earned.
      if (definition->score != 0) records.AddSpecialRings(definition->score);
      records.EarnCurrency(1, 1, 1);
      break;
    case CollectibleTypeDef::kSkillBox:
      level->Boosters().ActivateBooster(boosterType, 5, 0.0f);
      break;
    case CollectibleTypeDef::kRingEnemies:
      records.AddStat(14, static_cast<float>(definition->score));
      break;
    case CollectibleTypeDef::kBonusItem:
      records.AddStat(15, 1.0f);
      break;
  }
}

bool CollectibleEntity::Convert(CollectibleDef* newDefinition) {
  // A hidden, pulled or collected entity is refused in both directions.
  if (state != kWaiting) return false;
  const bool wasActivated = activated != 0;
  if (newDefinition) {
    if (!definition || !definition->canConvert) return false;
    // The entity's own models and effect are parked, not released, so converting back needs no new
    // copies. Clearing the fields makes OnCreated build the new ones.
    savedObjectDeco = objectDeco;
    savedCollectedDeco = collectedDeco;
    savedCollectEffect = collectEffect;
    objectDeco = nullptr;
    collectedDeco = nullptr;
    collectEffect = nullptr;
    FollowObjectDeco();
    for (Deco* deco : {savedObjectDeco, savedCollectedDeco}) {
      if (!deco) continue;
      deco->Deactivate();
      // Parked decos must not stay children, or Activate would wake them together with the new
      // model.
      DetachChild(deco);
    }
    if (savedCollectEffect && savedCollectEffect->activated) savedCollectEffect->Deactivate();
    // Cleared before Deactivate and set again after Activate, so the collectibles manager does not
    // see the entity leave and return.
    registered = 0;
    if (wasActivated) Deactivate();
    homeDefinition = definition;
    SyncTransformFromNode();
    // Set after the sync and before OnCreated, which reads its models, bounds, state and mask from
    // this field. Going from A to B leaves A as home and B in force.
    definition = newDefinition;
    OnCreated();
    if (objectDeco) objectDeco->SetUpdateEnabled(true);
    if (wasActivated) Activate();
    registered = 1;
    return true;
  }
  if (!homeDefinition || !homeDefinition->canConvert) return false;
  for (GameEntity* current : {static_cast<GameEntity*>(objectDeco), static_cast<GameEntity*>(collectedDeco),
                              static_cast<GameEntity*>(collectEffect)}) {
    // The converted copies are given up here; the fields are cleared right after, so Deactivate
    // below finds no effect to stop.
    if (current) current->Unlink();
  }
  objectDeco = nullptr;
  collectedDeco = nullptr;
  collectEffect = nullptr;
  FollowObjectDeco();
  registered = 0;
  if (wasActivated) Deactivate();
  objectDeco = savedObjectDeco;
  FollowObjectDeco();
  // The model has to be a child again before Activate, which walks the children. The collected
  // model is not added, since Collect attaches it when needed.
  if (objectDeco) AddChild(objectDeco);
  collectedDeco = savedCollectedDeco;
  collectEffect = savedCollectEffect;
  savedObjectDeco = nullptr;
  savedCollectedDeco = nullptr;
  savedCollectEffect = nullptr;
  definition = homeDefinition;
  // Null marks the entity as not converted, so a second call to convert back returns false.
  homeDefinition = nullptr;
  if (wasActivated) Activate();
  registered = 1;
  return true;
}

void CollectibleEntity::Render() {
  // Hidden and collected icons are not drawn; the manager's reveal is what makes a box appear.
  if (state != kWaiting || !definition) return;
  const CollectibleTypeDef type = definition->type;
  if (!IsIconCollectibleType(type)) return;
  kiv::video::Painter* painter = LevelFrameState::Instance().painter2D;
  GameLevel* level = GameLevel::Current();
  kiv::Display* display = kiv::System::GetDisplay();
  if (!painter || !level || !display) return;
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The positions below are worked out in screen units already, so no earlier transform may apply.
  painter->SetTransform(kIdentity);
  kiv::scene::Camera& camera = level->GetMainCamera();
  // The projection below uses the camera's matrices, so they are brought up to date first.
  if (camera.NeedsUpdate()) camera.UpdateMatrices();
  const float h = definition->sizeInChunk * 0.5f;
  const float down[3] = {0.0f, -1.0f, 0.0f};
  const float left[3] = {-1.0f, 0.0f, 0.0f};
  float d[3], l[3];
  kiv::Quaternion::Rotate(camera.rotation, down, d);
  kiv::Quaternion::Rotate(camera.rotation, left, l);
  const float* e = Entity::GetPosition();
  float p1[3], p2[3];
  for (int i = 0; i < 3; ++i) {
    // The two points lie sizeInChunk apart along the camera's horizontal axis, and both are
    // shifted one unit against its down direction. A size of 2 gives h = 1.
    p1[i] = e[i] - h * l[i] - d[i];
    p2[i] = e[i] + h * l[i] - d[i];
  }
  float s1[3], s2[3];
  // If either point cannot be projected, there is no width to measure and the icon is skipped for
  // this frame.
  if (!camera.Project(s1, p1) || !camera.Project(s2, p2)) return;
  std::uint32_t viewport[4];
  camera.GetViewport(viewport);
  const kiv::SizeU32 screen = display->GetSize();
  // The viewport's edges are inclusive: 0 to 1919 is 1920 wide.
  const float viewportWidth = static_cast<float>(viewport[2] - viewport[0] + 1);
  const float viewportHeight = static_cast<float>(viewport[3] - viewport[1] + 1);
  // Scales viewport units to display units: a display 960 wide with a viewport 1920 wide gives
  // 0.5.
  const float sx = static_cast<float>(screen.width) / viewportWidth;
  const float sy = static_cast<float>(screen.height) / viewportHeight;
  const float ax = sx * s1[0], ay = sy * s1[1];
  const float bx = sx * s2[0];
  // The projected distance sets the size, so icons shrink as they get farther away. The absolute
  // value keeps it positive whichever point lies further left.
  const float side = std::fabs(bx - ax);
  SpriteDesc sprite = type == CollectibleTypeDef::kBonusItem ? CollectibleDef::GetBonusIcon()
                                                             : CollectibleDef::GetBoosterIcon(boosterType);
  // With an empty cache or a booster type without an icon, nothing is drawn.
  if (!sprite.bank) return;
  // The square is centred on ay vertically: ax 200, bx 264 and ay 150 give a side of 64 and a
  // position of (200, 118).
  GUIManager::RenderSpriteFrame(sprite, *painter, Vec2{ax, ay - side / 2.0f}, Vec2{side, side});
}
