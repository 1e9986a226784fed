/*
 * Runs a pool of animals, with a queue of pool indices recording which ones fly and in what order
 * they were released. Definitions and the throw definition have to be set before OnLevelStart,
 * which hands them to the animals it creates. ReleaseAnimal then appends to the queue and
 * OnAnimalLanded shortens it from the front.
 */
#include "Entities/MgrAnimals.h"

#include <algorithm>

#include "Entities/AnimalEntity.h"
#include "core/GameRandom.h"
#include "core/Log.h"

namespace {
MgrAnimals* g_instance = nullptr;
}  // namespace

MgrAnimals::MgrAnimals() : LevelManagerBase(kFlags) { g_instance = this; }

MgrAnimals::~MgrAnimals() {
  for (AnimalEntity* animal : animals_) animal->Unlink();
  animals_.clear();
  inFlight_.clear();
  definitions_.clear();
  // A manager constructed later has already replaced the pointer, and destroying the older one
  // must not clear it.
  if (g_instance == this) g_instance = nullptr;
}

MgrAnimals* MgrAnimals::Instance() { return g_instance; }

void MgrAnimals::RegisterDef(AnimalEntityDef* definition) {
  if (definition) definitions_.push_back(definition);
}

void MgrAnimals::OnLevelStart() {
  // A filled pool is kept, so definitions registered after it was built get no animal.
  if (!animals_.empty()) return;
  animals_.reserve(definitions_.size());
  for (AnimalEntityDef* definition : definitions_) {
    auto* animal = new AnimalEntity(definition->GetTemplate());
    animal->Init(definition, throwDef_);
    animals_.push_back(animal);
  }
}

void MgrAnimals::ReleaseAnimal(const float position[3]) {
  // This has to come first: with no animals, 0 >= 0 below would take the front of an empty queue.
  if (animals_.empty()) {
    KIV_LOG(kiv::kLogDebug, "[MgrAnimals] No animal to release; the release is ignored");
    return;
  }
  if (!throwDef_ || !throwDef_->IsUsable()) {
    KIV_LOG(kiv::kLogError,
            "[MgrAnimals] The level has no usable 'AnimalThrow' definition ('SpeedDefault' missing or 0); no animal "
            "is released");
    return;
  }
  const std::uint32_t count = static_cast<std::uint32_t>(animals_.size());
  std::uint32_t chosen = 0;
  bool activated = false;
  const std::deque<std::uint32_t> before = inFlight_;
  // With three animals and the queue 2, 0, 1, animal 2 is chosen and the queue becomes 0, 1, 2.
  if (inFlight_.size() >= count) {
    // Every animal flies: the oldest one is thrown again from where it is, still active.
    chosen = inFlight_.front();
    inFlight_.pop_front();
    inFlight_.push_back(chosen);
  } else {
    std::vector<std::uint32_t> candidates;
    candidates.reserve(count - inFlight_.size());
    for (std::uint32_t i = 0; i < count; ++i) {
      if (std::find(inFlight_.begin(), inFlight_.end(), i) == inFlight_.end()) candidates.push_back(i);
    }
    // The mask keeps 31 bits, so r is never negative and the remainder is a valid index. With
    // candidates 0 and 2, r = 7 gives index 1, animal 2.
    const std::int64_t r = kiv::GameRandom::Instance().Next() & 0x7FFFFFFF;
    chosen = candidates[static_cast<std::size_t>(r % static_cast<std::int64_t>(candidates.size()))];
    inFlight_.push_back(chosen);
    animals_[chosen]->Activate();
    activated = true;
  }
  AnimalEntity* animal = animals_[chosen];
  float was[3];
  std::copy_n(animal->Entity::GetPosition(), 3, was);
  animal->Entity::SetPosition(position);
  if (animal->Throw()) return;
  // Nothing new flies (the throw logged why): the release is undone. A new animal goes back to
  // idle; an animal that was flying already flies on from where it was, still the oldest.
  inFlight_ = before;
  if (activated) {
    animal->Deactivate();
  } else {
    animal->Entity::SetPosition(was);
  }
}

void MgrAnimals::OnAnimalLanded() {
  // Calling pop_front on an empty deque is undefined behaviour.
  if (inFlight_.empty()) {
    KIV_LOG(kiv::kLogDebug, "[MgrAnimals] A landing with no animal in flight is ignored");
    return;
  }
  inFlight_.pop_front();
}
