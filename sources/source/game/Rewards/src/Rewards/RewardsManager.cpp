#include "Rewards/RewardsManager.h"

namespace {
RewardsManager* g_rewards = nullptr;

std::vector<std::string> Names(const pugi::xml_node& list, const char* element) {
  std::vector<std::string> names;
  for (const pugi::xml_node& child : list.children(element)) {
    const char* name = child.attribute("name").value();
    if (*name) names.emplace_back(name);
  }
  return names;
}
}  // namespace

RewardsManager::RewardsManager() { g_rewards = this; }

RewardsManager::~RewardsManager() {
  if (g_rewards == this) g_rewards = nullptr;
}

RewardsManager* RewardsManager::Instance() { return g_rewards; }

void RewardsManager::LoadXml(const pugi::xml_document& document) {
  const pugi::xml_node root = document.document_element();
  packs_ = Names(root.child("packs"), "pack");
  pools_ = Names(root.child("pools"), "pool");
}
