#pragma once
// RewardsManager: the reward packs and reward pools of the rewards database ("vexilrewards"), by
// name in document order. The manager start-up creates it and lets it read the document; the
// items of a pack or pool are read with the reward logic.
#include <string>
#include <vector>

#include <pugixml.hpp>

class RewardsManager {
 public:
  RewardsManager();
  ~RewardsManager();
  RewardsManager(const RewardsManager&) = delete;
  RewardsManager& operator=(const RewardsManager&) = delete;
  // The manager while it lives; null otherwise.
  static RewardsManager* Instance();

  // Reads the "pack" children of "packs" and the "pool" children of "pools" under the document's
  // root element, replacing what was read before; an element without a name is skipped. A
  // document without those elements gives no packs or pools.
  void LoadXml(const pugi::xml_document& document);

  const std::vector<std::string>& PackNames() const { return packs_; }
  const std::vector<std::string>& PoolNames() const { return pools_; }

 private:
  std::vector<std::string> packs_;
  std::vector<std::string> pools_;
};
