#pragma once
// ConsentManager: the player's consent to tracking. The consent check asks whether consent must be
// collected and shows the consent notice when it must; on the desktop there is no consent service,
// so the check finds nothing to collect and the player has not agreed.
#include <cstdint>

class ConsentManager {
 public:
  ConsentManager();
  virtual ~ConsentManager();
  ConsentManager(const ConsentManager&) = delete;
  ConsentManager& operator=(const ConsentManager&) = delete;
  // The manager while it lives; null otherwise.
  static ConsentManager* Instance();

  // Starts a consent check: the agreement is cleared until the player agrees again.
  virtual void CheckConsent();
  // Forgets the stored consent choices, so the player is asked again; on the desktop there is no
  // consent service, so only the agreement is cleared and the reset counted.
  virtual void ResetData();

  std::int32_t resets = 0;

  // The player's current agreement as the manager sees it.
  bool userAgreed = false;
};
