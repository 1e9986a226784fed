#include "Profile/MissionManager.h"

#include <utility>

namespace {
MissionManager* g_instance = nullptr;
}  // namespace

MissionManager::MissionManager() { g_instance = this; }

MissionManager::~MissionManager() {
  if (g_instance == this) g_instance = nullptr;
}

MissionManager* MissionManager::Instance() { return g_instance; }

std::shared_ptr<const ChunkSequence> MissionManager::FindSequence(const kiv::String& name) const {
  auto found = sequences_.find(name);
  return found == sequences_.end() ? nullptr : found->second;
}

void MissionManager::SetSequence(const kiv::String& name, ChunkSequence sequence) {
  sequences_[name] = std::make_shared<const ChunkSequence>(std::move(sequence));
}
