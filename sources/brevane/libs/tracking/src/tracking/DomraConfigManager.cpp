#include "tracking/DomraConfigManager.h"

#include <string>

#include "tracking/Log.h"
#include "tracking/Messages.h"

namespace vtotv3 {

void DomraConfigManager::SetDeactivatedEvents(const std::set<std::uint32_t>& types) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    deactivatedTypes_ = types;
  }
  std::string line = msg::kDomraDeactivatedEventsListUpdatedEventsTypes;
  if (types.empty()) line += "List empty for now !";
  for (const std::uint32_t type : types) line += std::to_string(type) + " ";
  VTOTv3::Log(line, 1);
}

bool DomraConfigManager::IsDeactivated(std::uint32_t type) const {
  std::lock_guard<std::mutex> hold(lock_);
  return deactivatedTypes_ && deactivatedTypes_->count(type) != 0;
}

}  // namespace vtotv3
