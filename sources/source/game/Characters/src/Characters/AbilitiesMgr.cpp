#include "Characters/AbilitiesMgr.h"

#include <utility>

#include "Characters/Character.h"
#include "Characters/CharacterDef.h"

void AbilitiesMgr::CreateAbilities() {
  definitions_.clear();
  if (const CharacterDef* definition = owner_.GetDefinition()) definitions_ = definition->abilities;
}

void AbilitiesMgr::ProcessQueues() {
  std::vector<Request> drained;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    drained.swap(queue_);
    continuePending_ = false;
  }
  // The requests' parameter objects go with them.
}

void AbilitiesMgr::RequestAbility(AbilityEvent event, std::unique_ptr<AbilityParameters> parameters) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back({static_cast<std::int32_t>(event), std::move(parameters)});
}

void AbilitiesMgr::RequestContinue() {
  std::lock_guard<std::mutex> lock(mutex_);
  continuePending_ = true;
}

std::vector<std::int32_t> AbilitiesMgr::PendingEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::int32_t> events;
  for (const Request& request : queue_) events.push_back(request.event);
  return events;
}

bool AbilitiesMgr::ContinuePending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return continuePending_;
}

const AbilityParameters* AbilitiesMgr::PendingParameters(std::size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < queue_.size() ? queue_[index].parameters.get() : nullptr;
}
