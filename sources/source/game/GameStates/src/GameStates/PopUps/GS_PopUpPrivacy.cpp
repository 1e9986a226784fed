#include "GameStates/PopUps/GS_PopUpPrivacy.h"

#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"

void GS_PopUpPrivacy::OnAccept() {
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->GetProfile()->privacyAccepted = true;
  if (!LegalManager::ConsentForbidden())
    if (ConsentManager* consent = ConsentManager::Instance()) consent->CheckConsent();
  Close();
}

namespace {
void LinkNotAvailable(const char* page) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpPrivacy] the %s is not available: no in-game browser on this platform", page);
}
}  // namespace

void GS_PopUpPrivacy::OnPrivacyPolicy() { LinkNotAvailable("privacy policy"); }
void GS_PopUpPrivacy::OnTermsOfUse() { LinkNotAvailable("terms of use"); }
void GS_PopUpPrivacy::OnLicense() { LinkNotAvailable("licence agreement"); }
void GS_PopUpPrivacy::OnCookies() { LinkNotAvailable("cookie policy"); }
