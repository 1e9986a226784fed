/*
 * Spawns a container's children from records and later resets, activates and unlinks them, at once
 * or spread over frames under time budgets. BeginSpawn collects the records, SpawnPending consumes
 * them, and each sub-container repeats this one level down. Reset and activation each have a queue
 * that keeps its place between calls, and Update continues them while their pending flags are set.
 */
#include "Entities/EntityContainer.h"

#include "Entities/Chunks/GameEntityFactory.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "core/Log.h"
#include "core/Quaternion.h"

namespace {
constexpr std::uint32_t kChildAttachFlags = 46;
// Containers counted inside one another right now (a container naming itself is counted once).
int g_countingDepth = 0;
}  // namespace

// A poolable entity counts as one, even if it is a container; a container that is not poolable is
// not counted itself, just its contents.
void CountPooledEntity(GameEntity* entity, PooledCounts& counts) {
  if (!entity) return;
  if (entity->IsPoolable()) {
    counts[entity] += 1;
  } else if (EntityContainer* container = kiv::Cast<EntityContainer>(entity)) {
    if (g_countingDepth >= EntityContainer::kMaxNesting) return;
    ++g_countingDepth;
    container->CountPooledEntities(counts);
    --g_countingDepth;
  }
}

EntityContainer::EntityContainer(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CompoundEntity(entityTemplate) {
  childrenRangeTested = 1;
}

void EntityContainer::OnCreated() {
  GameEntity::OnCreated();
  if (GetFlags() & kFlagLibrary) return;
  // A container with neither an owner nor a pool stays empty here and is filled when BeginSpawn is
  // called on it.
  if (!GetOwner() && !IsPoolable()) return;
  GameEntityFactory::RaisePoolBypass();
  BeginSpawn(false);
  GameEntityFactory::LowerPoolBypass();
}

bool EntityContainer::Activate() {
  activationPending = 1;
  UpdateRegistration();
  return GameEntity::Activate();
}

bool EntityContainer::Deactivate() {
  activationPending = 0;
  // A pass cut short starts afresh at the next activation (else it would find its queue empty and
  // activate nothing).
  activationStarted = 0;
  activationQueue.clear();
  const bool was = CompoundEntity::Deactivate();
  UpdateRegistration();
  return was;
}

void EntityContainer::RecomputeBounds() {
  // Bounds taken from a half-spawned tree would leave out the children still to come.
  if (IsFullySpawned()) CompoundEntity::RecomputeBounds();
}

void EntityContainer::Update() {
  GameLevel* level = GameLevel::Current();
  const LevelFrameState& frame = LevelFrameState::Instance();
  std::int64_t spawn = frame.containerSpawnBudgetUs;
  std::int64_t activation = frame.containerActivationBudgetUs;
  // With a level, all containers draw on the same two budgets through these references. Without
  // one, each call works on local copies of the frame's values.
  std::int64_t& spawnBudget = level ? level->SpawnBudget() : spawn;
  std::int64_t& activationBudget = level ? level->ActivationBudget() : activation;
  // Resets are charged to the spawn budget, activations to their own. An unfinished reset does not
  // hold activation back.
  if (resetPending) ResetChildrenTimeSliced(spawnBudget, resetArgument);
  if (activationPending) ActivateChildrenTimeSliced(activationBudget);
}

void EntityContainer::ResetSelf(std::uint8_t argument) { GameEntity::Reset(argument); }

void EntityContainer::OnChildSpawned(GameEntity* child) {
  // Each owner passes the report on, so a child spawned deep down is announced to every container
  // above it.
  if (owner) owner->OnChildSpawned(child);
}

void EntityContainer::BeginSpawn(bool defer) {
  // A second call does nothing, even with another defer value: a sub-container that filled itself
  // on creation is not filled again by SpawnChild.
  if (spawnStarted) return;
  spawnStarted = 1;
  // Records that name their own container (directly or round a loop) would spawn without end.
  int depth = 0;
  for (const EntityContainer* up = owner; up; up = up->owner) ++depth;
  // A container without an owner has depth 0. One refused here keeps no records, so it counts as
  // fully spawned and does not block its owners.
  if (depth >= kMaxNesting) {
    KIV_LOG(kiv::kLogError, "[EntityContainer] '%s' is nested %d containers deep: it spawns nothing",
            GetName().IsNull() ? "" : GetName().CStr(), depth);
    return;
  }
  deferSpawning = defer ? 1 : 0;
  spawnRecords.clear();
  CollectSpawnRecords(spawnRecords);
  if (!defer) SpawnPending(spawnRecords.size());
}

void EntityContainer::SpawnPending(std::size_t n) {
  for (std::size_t i = 0; i < n && !spawnRecords.empty(); ++i) {
    // Copied and removed before the spawn, so that a nested call cannot take the same record
    // twice. Records are used from last to first.
    const SpawnRecord record = spawnRecords.back();
    spawnRecords.pop_back();
    SpawnChild(record.definition, record.position, record.rotation, record.scale);
  }
}

GameEntity* EntityContainer::SpawnChild(GameEntity* definition, const float position[3], const float rotation[4],
                                        const float scale[3]) {
  const bool bypass = IsPoolable();
  if (bypass) GameEntityFactory::RaisePoolBypass();
  GameEntity* entity = GameEntityFactory::CreateEntity(definition);
  if (entity) {
    entity->AttachToNode(this, kiv::String(), kChildAttachFlags);
    const Entity::Attachment* attached = definition->GetAttachment();
    const float* baseRotation = attached ? attached->localRotation : definition->GetRotation();
    float localRotation[4];
    // The definition's own rotation is the left factor and the record's the right one; quaternion
    // products depend on this order.
    kiv::Quaternion::Multiply(baseRotation, rotation, localRotation);
    const float* definitionScale = definition->GetScale();
    // Scales multiply axis by axis: a record scale of 2 on a definition scale of 1.5 gives 3.
    const float localScale[3] = {scale[0] * definitionScale[0], scale[1] * definitionScale[1],
                                 scale[2] * definitionScale[2]};
    entity->SetTransform(position, localRotation, localScale, 1);
    AddChild(entity);
    if (EntityContainer* sub = kiv::Cast<EntityContainer>(entity)) {
      // The owner has to be set before BeginSpawn, which counts the nesting depth along it.
      // Children that the sub-container already has were spawned without this owner, so they are
      // reported now; those that BeginSpawn adds report themselves up the chain.
      sub->owner = this;
      NotifySpawnedTree(sub, this);
      sub->BeginSpawn(deferSpawning != 0);
      subContainers.push_back(sub);
    }
    OnChildSpawned(entity);
    entity->OnSpawned();
  }
  // Also reached when the creation failed, so that each raise is matched by a lower.
  if (bypass) GameEntityFactory::LowerPoolBypass();
  return entity;
}

void EntityContainer::NotifySpawnedTree(EntityContainer* container, EntityContainer* owner) {
  if (!container || !owner) return;
  container->ForEachChild([owner](GameEntity* child) { owner->OnChildSpawned(child); });
  for (EntityContainer* sub : container->subContainers) NotifySpawnedTree(sub, owner);
}

bool EntityContainer::SpawnTimeSliced(std::int64_t& budget) {
  // A poolable container spawns all its children on creation, so nothing is left to spread out.
  if (IsPoolable()) return true;
  // The budget is tested before a spawn and charged after it: with 500 left, a child that costs
  // 800 is still finished and leaves -300, which ends the loop.
  while (!spawnRecords.empty() && budget > 0) {
    BudgetMeter meter;
    SpawnPending(1);
    meter.Charge(budget);
  }
  // Runs after this container's own records, so sub-containers spawned just above already get what
  // is left of the budget.
  for (EntityContainer* sub : subContainers) {
    if (budget <= 0) break;
    if (!sub->IsFullySpawned()) sub->SpawnTimeSliced(budget);
  }
  RecomputeBounds();
  const bool done = IsFullySpawned();
  if (done) deferSpawning = 0;
  return done;
}

bool EntityContainer::IsFullySpawned() const {
  if (!spawnRecords.empty()) return false;
  for (const EntityContainer* sub : subContainers)
    if (!sub->IsFullySpawned()) return false;
  return true;
}

bool EntityContainer::ResetChildrenTimeSliced(std::int64_t& budget, std::uint8_t argument) {
  // The container's own reset and the filling of the queue happen once per pass, even with no
  // budget left; later calls go straight on with the queue.
  if (!resetStarted) {
    BudgetMeter meter;
    ResetSelf(argument);
    resetStarted = 1;
    resetQueue.clear();
    ForEachChild([this](GameEntity* child) { resetQueue.push_back(child); });
    meter.Charge(budget);
  }
  while (!resetQueue.empty() && budget > 0) {
    GameEntity* child = resetQueue.front();
    if (EntityContainer* sub = kiv::Cast<EntityContainer>(child)) {
      // A sub-container leaves the queue just when its whole subtree is done; until then it stays
      // in front and is resumed by the next call.
      if (sub->ResetChildrenTimeSliced(budget, argument)) resetQueue.pop_front();
    } else {
      BudgetMeter meter;
      child->Reset(argument);
      resetQueue.pop_front();
      meter.Charge(budget);
    }
  }
  if (!resetQueue.empty()) return false;
  resetPending = 0;
  resetStarted = 0;
  UpdateRegistration();
  return true;
}

bool EntityContainer::ActivateChildrenTimeSliced(std::int64_t& budget) {
  if (!activationStarted) {
    activationStarted = 1;
    // A sub-container reached through its parent's queue may not be activated yet. Activate also
    // raises activationPending, which is cleared again at the end of the pass.
    if (!activated) Activate();
    activationQueue.clear();
    ForEachChild([this](GameEntity* child) { activationQueue.push_back(child); });
  }
  while (!activationQueue.empty() && budget > 0) {
    GameEntity* child = activationQueue.front();
    if (EntityContainer* sub = kiv::Cast<EntityContainer>(child)) {
      // Handed down before the descent, so that the whole subtree treats its children alike.
      sub->keepChildrenActive = keepChildrenActive;
      if (sub->ActivateChildrenTimeSliced(budget)) activationQueue.pop_front();
    } else {
      BudgetMeter meter;
      child->Activate();
      // Unless children are to be kept active, each is activated and then switched inactive at
      // once.
      if (!keepChildrenActive) child->SetActive(false, false);
      activationQueue.pop_front();
      meter.Charge(budget);
    }
  }
  if (!activationQueue.empty()) return false;
  activationPending = 0;
  activationStarted = 0;
  UpdateRegistration();
  return true;
}

bool EntityContainer::UnlinkChildrenTimeSliced(std::int64_t& budget) {
  if (IsPoolable()) return true;
  // Walked from the back, so that erasing an entry does not shift those still to be visited.
  for (std::size_t i = subContainers.size(); i-- > 0 && budget > 0;) {
    if (subContainers[i]->UnlinkChildrenTimeSliced(budget)) subContainers.erase(subContainers.begin() + i);
  }
  while (budget > 0) {
    // The last child is read afresh each time; the loop relies on Unlink taking it out of the
    // list.
    GameEntity* last = children.Back();
    if (!last) break;
    BudgetMeter meter;
    last->Unlink();
    meter.Charge(budget);
  }
  if (GetLinks().size() >= 2) return false;
  return children.Back() == nullptr;
}

void EntityContainer::UpdateRegistration() {
  const std::uint8_t wanted = IsActiveForUpdate() ? 1 : 0;
  if (wanted == updateRegistered) return;
  // The wanted state is remembered even while the container is not activated or not active,
  // although the level is not told then.
  updateRegistered = wanted;
  if (activated && active) {
    if (GameLevel* level = GameLevel::Current()) level->SetUpdateRegistration(this, wanted != 0);
  }
}
