#include "GameStates/PopUps/GS_PopUpPrivacy.h"

#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "Profile/ProfileManager.h"

void GS_PopUpPrivacy::OnAccept() {
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->GetProfile()->privacyAccepted = true;
  if (!LegalManager::ConsentForbidden())
    if (ConsentManager* consent = ConsentManager::Instance()) consent->CheckConsent();
  Close();
}
