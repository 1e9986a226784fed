/*
 * Shows the privacy notice until the player accepts it. The first OnEnter loads the scene and
 * finds the buttons, and OnActivate ties each to its handler by array position. Accepting starts
 * the tracking or consent question, marks the profile and closes; the links leave the notice open.
 * Entering, activating and leaving are reported to the tracking hub when there is one.
 */
#include "GameStates/PopUps/GS_PopUpPrivacy.h"
#include "Profile/AppTrackingManager.h"

#include "Entities/GlobalParams.h"
#include "GameStates/CustomerCare.h"
#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "promotion/InGameBrowser.h"

namespace {
// The order is binding: name i fills buttons_[i], and OnActivate connects handlers by the same
// index, so swapping two names would open the wrong page. A sixth name also needs a larger
// buttons_ array.
constexpr const char* kButtonNames[] = {"btn_accept", "btn_privacy_policy", "btn_terms_of_use", "btn_license",
                                        "btn_cookies"};
}  // namespace

void GS_PopUpPrivacy::OnEnter(std::int32_t covered) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpPrivacy] the privacy notice shows");
  GS_PopUp::OnEnter(covered);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
  // A later entry keeps the scene and the buttons from the first build; the hub has been told by
  // then, so re-entries are reported too.
  if (Scene()) return;
  if (!LoadScene(kiv::String(sceneName.c_str()))) {
    KIV_LOG(kiv::kLogWarning, "[GS_PopUpPrivacy] the notice's scene '%s' is missing", sceneName.c_str());
    return;
  }
  BuildUi();
}

void GS_PopUpPrivacy::OnExit() {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
  GS_PopUp::OnExit();
}

void GS_PopUpPrivacy::BuildUi() {
  GS_PopUp::BuildUi();
  for (std::size_t i = 0; i < std::size(kButtonNames); ++i) {
    const std::shared_ptr<Widget> found = Scene()->FindDescendant(kiv::String(kButtonNames[i]));
    // A widget of another kind is stored as null, which makes the unchecked cast valid for the
    // rest.
    buttons_[i] =
        kiv::IsKindOf<ButtonContainer>(found.get()) ? std::static_pointer_cast<ButtonContainer>(found) : nullptr;
  }
}

void GS_PopUpPrivacy::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  ConnectClick(buttons_[0], [this] { OnAccept(); });
  ConnectClick(buttons_[1], [this] { OnPrivacyPolicy(); });
  ConnectClick(buttons_[2], [this] { OnTermsOfUse(); });
  ConnectClick(buttons_[3], [this] { OnLicense(); });
  ConnectClick(buttons_[4], [this] { OnCookies(); });
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kTrackingScreen);
}

void GS_PopUpPrivacy::OnAccept() {
  if (Closed()) return;
  // Where the compliance rules forbid the consent flow, only the system's tracking question is asked.
  if (LegalManager::ConsentForbidden()) {
    // Exactly one of the two questions can start. If consent is allowed but has no manager,
    // neither does, and the acceptance is still recorded below.
    GameBridge::RequestTrackingAuthorization();
  } else if (ConsentManager* consent = ConsentManager::Instance()) {
    consent->CheckConsent();
  }
  PlaySound(GlobalSoundParams::SoundName("ui_select"));
  // Told to the profile's listeners: the acceptance is written with this frame's save, so the
  // notice is not asked again after a restart (or a kill).
  if (ProfileManager* profiles = ProfileManager::Instance(); profiles && profiles->GetProfile()) {
    PlayerProfile* profile = profiles->GetProfile();
    // Set before the listeners are told, so that they see the new value.
    profile->privacyAccepted = true;
    profile->NotifyListeners();
  }
  Close();
}

// The notice's links open the maker's pages in the in-game browser, as the options screen does; the
// notice stays open beneath it.
void GS_PopUpPrivacy::OnPrivacyPolicy() {
  if (InGameBrowser* browser = BrowserAtSite("GS_PopUpPrivacy")) browser->ShowPrivacyPolicy();
}
void GS_PopUpPrivacy::OnTermsOfUse() {
  if (InGameBrowser* browser = BrowserAtSite("GS_PopUpPrivacy")) browser->ShowTermsOfUse();
}
void GS_PopUpPrivacy::OnLicense() {
  if (InGameBrowser* browser = BrowserAtSite("GS_PopUpPrivacy")) browser->ShowEULA();
}
void GS_PopUpPrivacy::OnCookies() {
  if (InGameBrowser* browser = BrowserAtSite("GS_PopUpPrivacy")) browser->ShowCookiesPolicy();
}

// Does not ask for the accept button, so the key can still answer a notice whose scene failed to
// load.
bool GS_PopUpPrivacy::PressMainButton() {
  if (Closed()) return false;
  OnAccept();
  return true;
}
