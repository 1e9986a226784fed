// The buddy abilities that act on their own during a run: the laser at passed enemies
// ("KillPassedOnScreenEnemies"), the laser at what the shield took ("DealDamageInsteadOfBeingDamaged"),
// the rings pulled back in ("RecoverLostRings") and the last dash ("LastDash") with what follows it.
#include <algorithm>
#include <cmath>

#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyClone.h"
#include "Buddies/BuddyEntity.h"
#include "Cameras/BaseCamera.h"
#include "Cameras/CameraManager.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/Ability.h"
#include "Characters/AbilityReviveFlight.h"
#include "Characters/Character.h"
#include "Characters/CharacterEffects.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "Entities/Laser.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/SideBoxCamera.h"
#include "Entities/TraiDef.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/LevelFrameState.h"
#include "GameModes/CameraMgr.h"
#include "GameModes/GameModeNormalSP.h"
#include "Particles/ParticleSystem.h"
#include "Profile/MgrStatistics.h"
#include "Trails/Trail.h"
#include "Trails/TrailPool.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Project.h"

namespace {
// Update runs each frame, drops a finished particle effect and then calls the one handler that
// fits abilityType, so a single ability object behaves in a single way. The laser and ring
// handlers rely on OnCreated, which builds the beam and listens for chunk changes. What TryTrigger
// decided about an enemy or a ring is remembered per chunk, so each is asked about once while that
// memory lasts. The last dash is a state instead: StartLastDash hands magnet, effect and camera to
// a clone, UpdateLastDash moves it, and EndLastDash gives everything back and picks how the run
// goes on.
const kiv::String kLaser("Laser");
const kiv::String kTrailSkill("TrailSkill");
constexpr std::int32_t kModeGameplay = 4;
constexpr std::int32_t kStatPosition = 10;
// The buddy's magnet and the rings it takes carry this mask.
constexpr std::uint32_t kBuddyMagnetMask = 2;
constexpr float kTiny = 1.1920929e-7f;  // 2^-23
// The ability's effect rides on the clone: the node's position plus an unturned offset.
constexpr std::uint32_t kAttachOffset = 14;

Character* MainCharacter() {
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  return manager ? manager->GetCharacter().get() : nullptr;
}

ChunkGridNode* CurrentChunk() {
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  return chunks ? chunks->GetCurrentChunk() : nullptr;
}

CameraMgr* LevelCameras() {
  GameLevel* level = GameLevel::Current();
  return level ? kiv::Cast<CameraMgr>(level->GetCameraObserver()) : nullptr;
}

// The camera of the level camera manager's highest enabled level, when it is a side-box camera.
SideBoxCamera* CurrentSideBoxCamera(const CameraMgr& cameras) {
  // A negative level stands for no enabled camera, so it is turned away before it can be used as a
  // slot index.
  const std::int32_t top = cameras.GetHighestEnabledLevel();
  if (top < 0) return nullptr;
  BaseCamera* camera = cameras.GetSlot(top).camera;
  return camera ? kiv::Cast<SideBoxCamera>(camera) : nullptr;
}

void SetGameplayFreeze(bool on) {
  if (CameraManager* cameras = CameraManager::Instance()) cameras->SetGameplayFreeze(on);
}

void UpdateBoosterButtons(bool allowed) {
  if (GameLevel* level = GameLevel::Current()) level->Hud().UpdateBoosterButtons(allowed);
}

// A ring still in play: activated, waiting or being pulled.
bool IsUncollected(const CollectibleEntity* ring) {
  return ring && ring->activated &&
         (ring->state == CollectibleEntity::kWaiting || ring->state == CollectibleEntity::kAttracted);
}

float Distance(const float a[3], const float b[3]) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
}  // namespace

// --- creation and the chunk memories ---------------------------------------------------------

void BuddyAbility::BuildLaser() {
  // The old beam goes first, so a second OnCreated doesn't leave two lasers behind.
  DestroyLaser();
  Laser* prototype = nullptr;
  EntityParamReader::ReadRef(*this, prototype, kLaser);
  // Without a "Laser" parameter the ability still works: both laser handlers treat a null laser_
  // as a beam that has already ended.
  if (!prototype) return;
  laser_ = new Laser(prototype->GetTemplate());
  laser_->InitFrom(prototype);
  laser_->OnCreated();
}

void BuddyAbility::DestroyLaser() {
  // Target and firing flag are reset before the null check, so they are cleared even for an
  // ability that has no laser.
  laserTarget_ = GameEntityHandle();
  laserFiring_ = false;
  if (!laser_) return;
  Laser* laser = laser_;
  // The member is emptied before Unlink, so nothing reached from that call can find the old beam
  // through laser_.
  laser_ = nullptr;
  laser->Unlink();
}

void BuddyAbility::SwitchLaserOff() {
  if (!laser_) return;
  if (laser_->activated) laser_->Deactivate();
  // A laser switched off aims at nothing, so it never reads an entity that is gone.
  laser_->startPoint = nullptr;
  laser_->endPoint = nullptr;
  laser_->state = Laser::kIdle;
}

void BuddyAbility::OnChunkRebuilt(ChunkGridNode* chunk) {
  // The sets hold plain addresses. If they outlived the rebuild, a new enemy or ring placed at an
  // old address would be taken for one already judged and skipped. The map entries themselves
  // stay, as the chunk is still in use.
  if (const auto found = judgedEnemies_.find(chunk); found != judgedEnemies_.end()) found->second.clear();
  if (const auto found = rings_.find(chunk); found != rings_.end()) {
    found->second.judged.clear();
    found->second.pulled.clear();
  }
}

void BuddyAbility::OnChunkRemoved(ChunkGridNode* chunk) {
  // Here the entry goes as well, because the chunk's own address is the key and could later belong
  // to another chunk.
  judgedEnemies_.erase(chunk);
  rings_.erase(chunk);
}

bool BuddyAbility::WasJudged(ChunkGridNode* chunk, const GameEntity* entity) const {
  // Both memories are searched with find, not with operator[], so a question about an unknown
  // chunk adds no entry. A ring still on its way to the buddy isn't judged yet; IsPulling answers
  // for it.
  if (const auto found = judgedEnemies_.find(chunk); found != judgedEnemies_.end() && found->second.contains(entity))
    return true;
  const auto found = rings_.find(chunk);
  return found != rings_.end() && found->second.judged.contains(entity);
}

bool BuddyAbility::IsPulling(ChunkGridNode* chunk, const CollectibleEntity* ring) const {
  const auto found = rings_.find(chunk);
  if (found == rings_.end()) return false;
  const GameEntityHandle handle = GameEntityHandle::Of(ring);
  return std::find(found->second.pulled.begin(), found->second.pulled.end(), handle) != found->second.pulled.end();
}

void BuddyAbility::OnCreated() {
  if (abilityType == kKillPassedOnScreenEnemies || abilityType == kDealDamageInsteadOfBeingDamaged) BuildLaser();
  if (abilityType == kKillPassedOnScreenEnemies || abilityType == kRecoverLostRings) {
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) {
      // Old connections are cut first, so creating the ability again doesn't make each chunk
      // signal arrive twice.
      chunkRebuilt_.Disconnect();
      chunkRemoved_.Disconnect();
      chunkRebuilt_ = chunks->chunkRecycled.Connect([this](ChunkGridNode* chunk) { OnChunkRebuilt(chunk); });
      chunkRemoved_ = chunks->chunkRemoved.Connect([this](ChunkGridNode* chunk) { OnChunkRemoved(chunk); });
    }
  }
  if (abilityType == kLastDash) {
    // Cleared before the read, so a definition from an earlier creation can't linger.
    trailDefinition_ = nullptr;
    EntityParamReader::ReadRef(*this, trailDefinition_, kTrailSkill);
  }
  GameEntity::OnCreated();
}

// --- per frame -------------------------------------------------------------------------------

void BuddyAbility::Update(std::uint32_t elapsedMs) {
  GameEntity::Update(elapsedMs);
  if (particleSystem_ && particleSystem_->GetSystem() && particleSystem_->GetSystem()->finished) {
    // The use count is zeroed before the release because a finished effect has nothing left to
    // show, whoever still counts on it.
    effectUseCount_ = 0;
    ReleaseEffect();
  }
  switch (abilityType) {
    case kKillPassedOnScreenEnemies:
      UpdateKillPassedEnemies();
      break;
    case kDealDamageInsteadOfBeingDamaged:
      UpdateShieldLaser();
      break;
    case kRecoverLostRings:
      UpdateRecoverRings();
      break;
    case kLastDash:
      UpdateLastDash();
      break;
    default:
      break;
  }
}

// Works in two halves: the loop may pick one passed enemy as the beam's target, then the lower
// half follows the target until the beam is done. The lower half runs even without a chunk or
// runner, so a beam in flight is still brought to its end.
void BuddyAbility::UpdateKillPassedEnemies() {
  Character* character = MainCharacter();
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  ChunkGridNode* chunk = chunks ? chunks->GetCurrentChunk() : nullptr;
  const MgrEnemies* enemies = MgrEnemies::Instance();
  if (character && chunk && enemies) {
    const auto grid = static_cast<std::int32_t>(chunks->GetCurrentTrackIndex());
    if (enemies->HasChunkEnemies(grid, chunk)) {
      const float* p = character->Entity::GetPosition();
      std::set<const GameEntity*>& judged = judgedEnemies_[chunk];
      for (BaseEnemyEntity* enemy : enemies->FindEnemiesNear(grid, p, GetRadius())) {
        if (judged.contains(enemy)) continue;
        // Not passed yet: looked at again next frame.
        if (!(enemy->Entity::GetPosition()[0] < p[0])) continue;
        // One beam at a time: while it is busy a passed enemy waits for its turn.
        if (!laserTarget_.IsEmpty()) continue;
        const bool excluded = enemy->dead != 0 || enemy->pendingDefeat != 0;
        // TryTrigger stands last in the condition, so a boss or an enemy already beaten doesn't
        // use up a try.
        if (!kiv::IsKindOf<BossEnemyEntity>(enemy) && !excluded && TryTrigger()) {
          // The target is set even when there is no laser; the lower half then defeats the enemy
          // in this same frame.
          laserTarget_ = GameEntityHandle::Of(enemy);
          if (laser_) laser_->Fire(owner, enemy, laserShootDuration_, laserHangDuration_);
        }
        // Reached after a failed try too, so an enemy gets one chance and not a new one every
        // frame.
        judged.insert(enemy);
      }
    }
  }
  // Two different questions: IsEmpty tells whether anything was aimed at, Get whether that entity
  // still exists.
  if (laserTarget_.IsEmpty()) return;
  GameEntity* target = laserTarget_.Get();
  if (!target) {
    // The enemy went with its chunk before the beam ended.
    SwitchLaserOff();
    laserTarget_ = GameEntityHandle();
    return;
  }
  if (!laser_ || laser_->state == Laser::kDone) {
    // The beam lets go of the enemy before MarkDefeated runs, so it holds no pointer to it
    // whatever the defeat sets off. Emptying the handle afterwards frees the beam for the next
    // passed enemy.
    SwitchLaserOff();
    if (auto* enemy = kiv::Cast<BaseEnemyEntity>(target)) enemy->MarkDefeated(nullptr);
    laserTarget_ = GameEntityHandle();
  }
}

void BuddyAbility::UpdateShieldLaser() {
  // shieldTarget acts as the request and laserFiring_ as the answer: the flag keeps one request
  // from firing again every frame. The early return leaves the check for the beam's end to the
  // next frame.
  if (shieldTarget && !laserFiring_) {
    // The handle is kept beside the plain pointer because only the handle can tell later that the
    // entity is gone.
    laserTarget_ = GameEntityHandle::Of(shieldTarget);
    if (laser_) laser_->Fire(owner, shieldTarget, laserShootDuration_, laserHangDuration_);
    laserFiring_ = true;
    return;
  }
  if (!laserFiring_) return;
  // What the shield took may be gone before the beam ends; the beam stops with it.
  const bool targetGone = laserTarget_.Get() == nullptr;
  if (targetGone || !laser_ || laser_->state == Laser::kDone) {
    SwitchLaserOff();
    // The request must be cleared along with the flag; if it stayed set, the next frame would fire
    // the same beam again.
    shieldTarget = nullptr;
    laserTarget_ = GameEntityHandle();
    laserFiring_ = false;
  }
}

void BuddyAbility::UpdateRecoverRings() {
  if (LevelFrameState::Instance().applicationMode != kModeGameplay) return;
  if (!magnet_ || !owner) return;
  // A magnetId of zero is read as not attached yet. The mask is set before attaching, so the
  // magnet starts out with the buddy's own mask.
  if (magnet_->magnetId == 0) {
    magnet_->magnetMask = kBuddyMagnetMask;
    MagnetManager::AttachCollector(magnet_, owner);
  }
  Character* character = MainCharacter();
  ChunkGridNode* chunk = CurrentChunk();
  if (character && chunk) {
    const float x = character->Entity::GetPosition()[0];
    const float* b = owner->Entity::GetPosition();
    // New rings are looked for in the current chunk only, but the loop further down follows pulled
    // rings in all remembered chunks, so a ring isn't forgotten when the runner crosses into the
    // next one.
    RingMemory& memory = rings_[chunk];
    for (CollectibleEntity* ring : chunk->FindCollectiblesNear(b, magnet_->radius, x)) {
      // A ring something else is pulling is passed over without being judged, so it can be
      // considered again if that pull ends.
      if (memory.judged.contains(ring) || ring->beingPulled != 0) continue;
      const GameEntityHandle handle = GameEntityHandle::Of(ring);
      if (std::find(memory.pulled.begin(), memory.pulled.end(), handle) != memory.pulled.end()) continue;
      if (TryTrigger()) {
        // Giving the ring the buddy's mask is what pairs it with the buddy's magnet. A ring that
        // fails the try keeps its mask and isn't asked about again while this memory lasts.
        ring->magnetMask = kBuddyMagnetMask;
        memory.pulled.push_back(handle);
      } else {
        memory.judged.insert(ring);
      }
    }
  }
  MagnetManager* magnets = MagnetManager::Instance();
  for (auto& [node, memory] : rings_) {
    auto& pulled = memory.pulled;
    for (auto it = pulled.begin(); it != pulled.end();) {
      auto* ring = kiv::Cast<CollectibleEntity>(it->Get());
      if (IsUncollected(ring)) {
        float at[3];
        // Zero seconds ahead gives the buddy's present position.
        owner->PredictPosition(0.0f, at);
        // A ring without a definition has a reach of 0 and can't be collected here, since no
        // distance is below 0. With a reach of 1.5, a buddy at (10, 2, 0) and a ring at (11, 2, 1)
        // are about 1.41 apart, so the ring is collected.
        const float reach = ring->definition ? ring->definition->collectionDistance : 0.0f;
        if (Distance(at, ring->Entity::GetPosition()) < reach) ring->Collect();
      }
      // Asked again because Collect may just have changed the ring's state. A ring that no longer
      // exists comes back as null and counts as done too.
      const bool done = !IsUncollected(ring);
      if (!done) {
        ++it;
        continue;
      }
      if (ring) {
        if (magnets) magnets->DropFromMagnets(ring);
        // Marked as judged so the search above doesn't start on the same ring again.
        memory.judged.insert(ring);
      }
      // erase returns the following element, so the iterator must not be advanced as well.
      it = pulled.erase(it);
    }
  }
}

// --- the last dash ---------------------------------------------------------------------------

void BuddyAbility::SetCameraTarget(SideBoxCamera* camera, const std::shared_ptr<BuddyClone>& target) {
  if (!camera || !target) return;
  // The new pointer shares the clone's reference count while pointing at its SideCameraTarget
  // part, so a camera that holds it keeps the clone alive even after clone_ is reset.
  camera->SetTarget(std::shared_ptr<SideCameraTarget>(target, static_cast<SideCameraTarget*>(target.get())));
}

void BuddyAbility::StartLastDash() {
  Character* character = MainCharacter();
  if (!owner || !character) return;
  UpdateBoosterButtons(false);
  dashRunning_ = true;
  // Seconds become whole milliseconds: a duration of 2.5 gives 2500.
  dashRemainingMs_ = static_cast<std::int32_t>(GetDuration() * 1000.0f);
  if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->SetBuddiesFollowing(false);
  owner->SetRenderEnabled(false);

  // The clone takes the runner's x, the buddy's y and the chunk's course height.
  if (clone_) {
    clone_->Deactivate();
    clone_.reset();
  }
  clone_ = std::make_shared<BuddyClone>(*owner);
  const float* p = character->Entity::GetPosition();
  ChunkGridNode* chunk = CurrentChunk();
  const float start[3] = {p[0], owner->Entity::GetPosition()[1], chunk ? chunk->EvaluateAt(p[0]) : p[2]};
  // The position is set before activation, so the clone doesn't become active anywhere but at its
  // start.
  clone_->SetPosition(start);
  clone_->Activate();
  clone_->SetRenderEnabled(true);
  // The buddy's magnet now collects for the clone; the buddy itself is hidden and no longer
  // follows.
  if (magnet_) MagnetManager::AttachCollector(magnet_, clone_.get());

  if (trailDefinition_) {
    float at[3], rotation[4];
    if (clone_->GetNodeTransform(trailDefinition_->attachDummy, at, rotation)) {
      ReleaseDashTrail();
      dashTrail_ = std::make_unique<DashTrail>();
      dashTrail_->definition = trailDefinition_;
      dashTrail_->node = trailDefinition_->attachDummy;
      dashTrail_->halfWidth = trailDefinition_->width * 0.5f;
      // Seeded with the start point, so the first piece of trail appears only after the clone has
      // moved a full segment.
      std::copy(at, at + 3, dashTrail_->lastPoint);
      // The pool may be missing or have no trail to give. The DashTrail then stays without one,
      // and the frame update skips drawing.
      if (TrailPool* pool = TrailPool::Instance()) dashTrail_->trail = pool->Acquire();
      if (dashTrail_->trail) {
        if (trailDefinition_->settings) CopyTrailSettings(*trailDefinition_->settings, *dashTrail_->trail);
        dashTrail_->trail->visible = 1;
      }
    }
  }
  if (particleSystem_) {
    particleSystem_->AttachToNode(clone_.get(), particleUseDummy_ ? owner->fxDummyName : kiv::String(), kAttachOffset);
    particleSystem_->SetPosition(particleOffset_);
    particleSystem_->Activate();
  }
  if (CameraMgr* cameras = LevelCameras()) SetCameraTarget(CurrentSideBoxCamera(*cameras), clone_);

  // Running out of time may end the dash until the last road sign is passed. From then on only
  // runOver ends it.
  mayEndByTime_ = true;
  // Cut before connecting again, so a second dash doesn't get each signal twice.
  lastRoadSign_.Disconnect();
  runOver_.Disconnect();
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) {
    if (mode->lastRoadSignPassed) lastRoadSign_ = mode->lastRoadSignPassed->Connect([this] { mayEndByTime_ = false; });
    if (mode->runOver) runOver_ = mode->runOver->Connect([this] { EndLastDash(true, true); });
  }

  // The runner stays where it fell, hidden and out of the world's way.
  character->collisionEnabled = 0;
  character->gravityEnabled = 0;
  character->motionMode = 0;
  character->onGround = 0;
  character->velocity[0] = 0.0f;
  character->velocity[2] = 0.0f;
  character->SetRenderEnabled(false);
}

void BuddyAbility::UpdateLastDash() {
  if (!dashRunning_) {
    // The clone outlives the dash until its body has left the world, because a removal asked for
    // during a physics step is only carried out in the clone's own update. After a run that is
    // over the body isn't taken out, so the clone stays until the next dash replaces it.
    if (clone_ && !clone_->IsBodyInWorld() && !clone_->IsAddPending()) {
      clone_->Deactivate();
      clone_.reset();
    }
    return;
  }
  const LevelFrameState& frame = LevelFrameState::Instance();
  // Microseconds are cut to whole milliseconds: a frame of 16667 takes off 16.
  dashRemainingMs_ -= static_cast<std::int32_t>(frame.frameTimeUs / 1000u);
  ChunkGridNode* chunk = CurrentChunk();
  if (clone_) {
    const float* c = clone_->Entity::GetPosition();
    const float speed = chunk ? chunk->defaultSpeed : 0.0f;
    // The chunk's default speed drives the clone, not the clone's own velocity. At speed 12 and a
    // frame of 0.016 s it moves 0.192.
    const float x = c[0] + speed * frame.frameTimeS;
    // The clone rides at a fixed height above the course. Without a chunk the height is taken off
    // and put back, so with height 1.5 a z of 6 becomes 4.5 and then 6 again.
    const float to[3] = {x, c[1], (chunk ? chunk->EvaluateAt(x) : c[2] - height) + height};
    clone_->SetPosition(to);
    if (MgrStatistics* stats = MgrStatistics::Instance()) {
      // Resetting before adding turns the sum into a plain value, so the statistic holds the
      // present x.
      stats->ResetStat(kStatPosition);
      stats->AddStat(kStatPosition, x);
    }
    if (dashTrail_ && dashTrail_->trail) {
      float at[3], rotation[4];
      if (clone_->GetNodeTransform(dashTrail_->node, at, rotation)) {
        float d[3] = {at[0] - dashTrail_->lastPoint[0], at[1] - dashTrail_->lastPoint[1],
                      at[2] - dashTrail_->lastPoint[2]};
        const float m = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // lastPoint moves only when a segment is laid, so short steps add up. With a segment size
        // of 0.5 and steps of 0.2, the distance reads 0.2, 0.4, 0.6, and the third step lays one.
        if (m > dashTrail_->definition->segmentSize) {
          // Keeps the division away from a length near zero, which a segment size of 0 would let
          // through.
          if (m > kTiny)
            for (float& v : d) v /= m;
          std::copy(at, at + 3, dashTrail_->lastPoint);
          // side = (0, -1, 0) x d, times the half width.
          const float side[3] = {-d[2] * dashTrail_->halfWidth, 0.0f, d[0] * dashTrail_->halfWidth};
          const float a[3] = {at[0] + side[0], at[1] + side[1], at[2] + side[2]};
          const float b[3] = {at[0] - side[0], at[1] - side[1], at[2] - side[2]};
          dashTrail_->trail->AddSegment(a, b, 1.0f);
        }
      }
    }
  }
  const bool inWow = chunk && chunk->isWow != 0;
  // The remaining time may run below zero inside a wow chunk; the dash then ends on the first
  // frame outside it.
  if (dashRemainingMs_ <= 0 && !inWow && mayEndByTime_) EndLastDash(false, false);
}

void BuddyAbility::ReleaseDashTrail() {
  if (!dashTrail_) return;
  if (dashTrail_->trail) {
    if (TrailPool* pool = TrailPool::Instance()) pool->Release(dashTrail_->trail, 0.0f);
  }
  dashTrail_.reset();
}

// Called with both flags false when the dash time has run out, and with both true from runOver.
// The order matters: the clone's position is read first, then the buddy, camera and following are
// restored, and only then is it decided whether the run carries on.
void BuddyAbility::EndLastDash(bool timeUp, bool runEnded) {
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  Character* character = MainCharacter();
  if (character) {
    character->collisionEnabled = 1;
    character->gravityEnabled = 1;
  }
  UpdateBoosterButtons(true);
  dashRunning_ = false;
  if (magnet_) MagnetManager::SetCollectorMagnet(magnet_, true);

  if (clone_ && manager) {
    manager->inputEnabled = 0;
    const float* at = clone_->Entity::GetPosition();
    // Stored before the signal goes out, so listeners to died find the place where the dash ended.
    std::copy(at, at + 3, manager->deathPosition);
    if (manager->died) manager->died->Emit();
    // With both flags set the runner isn't moved and the clone keeps its body. Otherwise the
    // runner is put where the clone got to, so play can go on from there.
    if (!(timeUp && runEnded)) {
      if (character) character->SetPosition(at);
      clone_->RemoveBodyFromWorld();
    }
  }

  ReleaseDashTrail();
  ReleaseEffect();
  if (owner) owner->SetRenderEnabled(true);
  if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->SetBuddiesFollowing(true);
  if (CameraMgr* cameras = LevelCameras()) {
    if (SideBoxCamera* camera = CurrentSideBoxCamera(*cameras)) {
      // Replaces the clone as the side camera's target, so the view follows the usual observer
      // target again.
      if (std::shared_ptr<SideCameraTarget> target = cameras->GetObserverTarget()) camera->SetTarget(target);
    }
  }

  BuddiesManager* buddies = BuddiesManager::Instance();
  BuddyAbility* carryOn = buddies ? buddies->GetActiveBuddyAbility(kContinueWhenDefeated) : nullptr;
  // An active buddy's kContinueWhenDefeated ability can save the run, if its own TryTrigger
  // agrees. The revive flight then starts from where the runner now is, without a bonus level.
  if (carryOn && carryOn->TryTrigger()) {
    if (character && character->abilities) {
      auto parameters = std::make_unique<AbilityReviveFlight::Parameters>();
      parameters->atCurrentPosition = 1;
      parameters->toBonusLevel = 0;
      character->abilities->RequestAbility(AbilityEvent::ReviveFlight, std::move(parameters));
    }
    // Freeze and popup are left for timeUp without runEnded; in the other cases the runner appears
    // at once and play isn't frozen.
    if (runEnded || !timeUp) {
      if (character) character->SetRenderEnabled(true);
      SetGameplayFreeze(false);
    } else {
      SetGameplayFreeze(true);
      if (manager) manager->ShowRevivePopup(MgrCharacterMain::kReviveNoTime);
    }
    return;
  }
  // No buddy saved the run. Both flags true only shows the runner again, while both false freezes
  // play and opens the popup with kReviveDied.
  if (runEnded) {
    if (character) character->SetRenderEnabled(true);
  } else {
    SetGameplayFreeze(true);
    if (manager)
      manager->ShowRevivePopup(timeUp ? MgrCharacterMain::kReviveNoTimeDying : MgrCharacterMain::kReviveDied);
  }
  lastRoadSign_.Disconnect();
  runOver_.Disconnect();
}
