#pragma once
// BuddiesManager: the buddies of the team. For now the least of it that the magnets reach: the
// abilities of the active buddies, by type. One instance, reachable process-wide while it exists.
#include <cstdint>
#include <vector>

class BuddyAbility;

class BuddiesManager {
 public:
  BuddiesManager();
  ~BuddiesManager();
  BuddiesManager(const BuddiesManager&) = delete;
  BuddiesManager& operator=(const BuddiesManager&) = delete;

  static BuddiesManager* Instance();

  // An active buddy's ability (not owned), and one that goes with its buddy.
  void AddActiveAbility(BuddyAbility* ability);
  void RemoveActiveAbility(BuddyAbility* ability);
  bool HasActiveBuddyAbility(std::int32_t type) const { return GetActiveBuddyAbility(type) != nullptr; }
  // The first active ability of the type, or null.
  BuddyAbility* GetActiveBuddyAbility(std::int32_t type) const;
  // Whether the buddies follow the runner (the level script switches it).
  void SetBuddiesFollowing(bool on) { buddiesFollowing = on; }

  bool buddiesFollowing = true;

 private:
  std::vector<BuddyAbility*> abilities_;
};
