/*
 * Each call reads the profile afresh and either queues the pop-up or goes on to the consent check;
 * a missing manager ends the call quietly.
 */
#include "Game/PrivacyNoticeHolder.h"

#include <memory>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpPrivacy.h"
#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "Profile/ProfileManager.h"

namespace {
PrivacyNoticeHolder* g_holder = nullptr;
}  // namespace

PrivacyNoticeHolder::PrivacyNoticeHolder() { g_holder = this; }

PrivacyNoticeHolder::~PrivacyNoticeHolder() {
  // A holder made later has taken over the pointer, which must then survive this one's end.
  if (g_holder == this) g_holder = nullptr;
}

PrivacyNoticeHolder* PrivacyNoticeHolder::Instance() { return g_holder; }

void PrivacyNoticeHolder::ShowIfNeeded() {
  ProfileManager* profiles = ProfileManager::Instance();
  if (!profiles) return;
  if (!profiles->GetProfile()->privacyAccepted) {
    if (queued_) return;
    PopUpGate* gate = PopUpGate::Instance();
    if (!gate) return;
    gate->AddPopUp(std::make_shared<GS_PopUpPrivacy>(), kPopUpPriority, kPopUpLayer);
    // Set only once a gate took the pop-up, so a call without a gate can be repeated.
    queued_ = true;
    return;
  }
  if (LegalManager::ConsentForbidden()) return;
  if (ConsentManager* consent = ConsentManager::Instance()) consent->CheckConsent();
}
