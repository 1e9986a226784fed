/*
 * Shows the consent service's notice and preferences as pop-ups and sends the player's answer back
 * to the service. ConsentPopUps opens a new pop-up through the gate and holds it in a slot; the
 * pop-up loads its scene on entry, takes texts and stored choices from the service, and connects
 * its buttons on activation. An answer closes the pop-up first and calls the service last, because
 * the service hides the screen in turn and that empties the slot. Toggles on the preferences page
 * change a local copy that reaches the service only through OnSave.
 */
#include "GameStates/PopUps/GS_PopUpConsent.h"

#include <map>
#include <optional>
#include <utility>

#include "GameModes/PopUpGate.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "consentwrapper/ConsentState.h"
#include "core/Log.h"

namespace {

constexpr const char* kClickSound = "sfx_ui_select";

consentwrapper::ConsentService& Service() { return *consentwrapper::ConsentService::Shared(); }

// The service's text of the key in its selected language; the key itself when it has none.
kiv::String ServiceText(const char* key) {
  const std::optional<std::string> text = Service().GetTranslatedText(key);
  return kiv::String(text ? text->c_str() : key);
}

// Gives null for a missing scene or a widget of another kind, so a layout may lack a button and
// the callers test the pointer before they label it.
std::shared_ptr<ButtonContainer> FindButton(const std::shared_ptr<WidgetContainer>& scene, const std::string& name) {
  if (!scene) return nullptr;
  const std::shared_ptr<Widget> found = scene->FindDescendant(kiv::String(name.c_str()));
  return kiv::IsKindOf<ButtonContainer>(found.get()) ? std::static_pointer_cast<ButtonContainer>(found) : nullptr;
}

void SetCaption(const std::shared_ptr<WidgetContainer>& scene, const char* key) {
  if (auto* caption = kiv::Cast<LabelWidget>(scene->FindDescendant(kiv::String("caption")).get()))
    caption->SetText(ServiceText(key));
}

// An answer of one click: the click sound, the pop-up closed, then the click told to the service
// (which stores the choice and hides the screen). Nothing once the pop-up has answered.
void AnswerWith(GS_PopUp& popUp, void (consentwrapper::ConsentService::*click)()) {
  // Close comes before the click on purpose: the service's hide reaches Shut, which finds the
  // pop-up closed and just drops the slot. The slot may have been holding the pop-up, so popUp
  // must not be used after the click.
  if (popUp.Closed()) return;
  GS_PopUp::PlaySound(kiv::String(kClickSound));
  popUp.Close();
  (Service().*click)();
}

// Loads the pop-up's scene the first time it shows; without it the pop-up still answers its keys.
bool LoadOnce(GS_PopUp& popUp, const char* what) {
  // True is returned only by the call that loaded the scene, so the callers build their widgets
  // once per load. A later entry with the scene in place returns false and keeps the widgets
  // already bound.
  if (popUp.Scene()) return false;
  if (!popUp.LoadScene(kiv::String(popUp.sceneName.c_str()))) {
    KIV_LOG(kiv::kLogWarning, "[%s] the scene '%s' is missing", what, popUp.sceneName.c_str());
    return false;
  }
  return true;
}

}  // namespace

// ---- The notice

void GS_PopUpConsentNotice::OnEnter(std::int32_t covered) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpConsentNotice] the consent notice shows");
  GS_PopUp::OnEnter(covered);
  if (LoadOnce(*this, "GS_PopUpConsentNotice")) BuildUi();
}

void GS_PopUpConsentNotice::BuildUi() {
  GS_PopUp::BuildUi();
  SetCaption(Scene(), "notice.title");
  if (auto* message = kiv::Cast<TextAreaWidget>(Scene()->FindDescendant(kiv::String("message")).get()))
    message->SetText(ServiceText("notice.text"));
  // The position in this table is the index in buttons, and OnActivate connects by that index.
  // "btn_more" is third, so it lands in buttons[2], whose click runs OnMoreInfo; reordering the
  // rows would swap the answers.
  const std::pair<const char*, const char*> named[] = {
      {"btn_accept", "notice.agree"}, {"btn_close", "notice.disagree"}, {"btn_more", "notice.learn_more"}};
  for (std::size_t i = 0; i < std::size(named); ++i) {
    buttons[i] = FindButton(Scene(), named[i].first);
    if (buttons[i]) SetButtonLabel(buttons[i], ServiceText(named[i].second));
  }
}

void GS_PopUpConsentNotice::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  ConnectClick(buttons[0], [this] { OnAgree(); });
  ConnectClick(buttons[1], [this] { OnDisagree(); });
  ConnectClick(buttons[2], [this] { OnMoreInfo(); });
}

// False tells the caller that the press did nothing, which is the case once the notice has closed.
bool GS_PopUpConsentNotice::PressMainButton() {
  if (Closed()) return false;
  OnAgree();
  return true;
}

void GS_PopUpConsentNotice::OnBack() { OnDisagree(); }

void GS_PopUpConsentNotice::OnAgree() {
  // AnswerWith makes the same test, but it is needed here as well so that the log doesn't record
  // an answer that was never sent.
  if (Closed()) return;
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpConsentNotice] agreed to all");
  AnswerWith(*this, &consentwrapper::ConsentService::ClickNoticeAgree);
}

void GS_PopUpConsentNotice::OnDisagree() {
  if (Closed()) return;
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpConsentNotice] refused all");
  AnswerWith(*this, &consentwrapper::ConsentService::ClickNoticeDisagree);
}

void GS_PopUpConsentNotice::OnMoreInfo() { AnswerWith(*this, &consentwrapper::ConsentService::ClickNoticeMoreInfo); }

// ---- The preferences

void GS_PopUpConsentPreferences::OnEnter(std::int32_t covered) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpConsentPreferences] the consent preferences show");
  GS_PopUp::OnEnter(covered);
  if (LoadOnce(*this, "GS_PopUpConsentPreferences")) BuildUi();
}

void GS_PopUpConsentPreferences::BuildUi() {
  GS_PopUp::BuildUi();
  SetCaption(Scene(), "preferences.title");
  const consentwrapper::UserStatus status = Service().GetCurrentUserStatus();
  // An id the service has no stored answer for counts as off, so a purpose or vendor the player
  // has not yet decided on never starts switched on.
  const auto stored = [](const std::map<std::string, bool>& known, const std::string& id) {
    const auto found = known.find(id);
    return found != known.end() && found->second;
  };
  // Emptied first so that a rebuild doesn't list the catalogue twice. The order of the two loops
  // fixes the button numbers: with 3 purposes and 2 vendors, buttons 0 to 2 are purposes and 3 and
  // 4 are vendors.
  choices.clear();
  for (const std::string& id : consentwrapper::ConsentPurposes())
    choices.push_back(Choice{id, false, stored(status.purposes, id), nullptr});
  for (const consentwrapper::ConsentVendor& vendor : consentwrapper::ConsentVendors())
    choices.push_back(Choice{vendor.id, true, stored(status.vendors, vendor.id), nullptr});
  std::size_t index = 0;
  for (Choice& choice : choices) {
    // The index advances even when the button is missing, which keeps the later choices on their
    // own numbers. A choice without a button stays in the list, so OnSave still sends its stored
    // value.
    choice.button = FindButton(Scene(), kChoicePrefix + std::to_string(index++));
    if (!choice.button) {
      KIV_LOG(kiv::kLogWarning, "[GS_PopUpConsentPreferences] no button for '%s': the layout has too few",
              choice.id.c_str());
      continue;
    }
    Label(choice);
  }
  // The layout's spare toggles show nothing.
  for (;; ++index) {
    // Continues at the first number after the catalogue and stops at the first one not found. With
    // 5 choices and buttons 0 to 7, it hides 5, 6 and 7 and ends at 8, so the layout must number
    // its toggles without gaps.
    const std::shared_ptr<ButtonContainer> spare = FindButton(Scene(), kChoicePrefix + std::to_string(index));
    if (!spare) break;
    spare->SetVisible(false);
    spare->SetEnabled(false);
  }
  const std::pair<const char*, const char*> named[] = {{"btn_accept", "preferences.save"},
                                                       {"btn_agree_all", "preferences.agree_all"},
                                                       {"btn_disagree_all", "preferences.disagree_all"}};
  for (std::size_t i = 0; i < std::size(named); ++i) {
    buttons[i] = FindButton(Scene(), named[i].first);
    if (buttons[i]) SetButtonLabel(buttons[i], ServiceText(named[i].second));
  }
}

void GS_PopUpConsentPreferences::Label(const Choice& choice) {
  if (!choice.button) return;
  const std::string text = (choice.vendor ? "vendor " : "") + choice.id + (choice.enabled ? ": on" : ": off");
  SetButtonLabel(choice.button, kiv::String(text.c_str()));
}

void GS_PopUpConsentPreferences::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  // The click captures the index rather than a pointer into choices, and Toggle checks it against
  // the current size.
  for (std::size_t i = 0; i < choices.size(); ++i) ConnectClick(choices[i].button, [this, i] { Toggle(i); });
  ConnectClick(buttons[0], [this] { OnSave(); });
  ConnectClick(buttons[1], [this] { OnAgreeToAll(); });
  ConnectClick(buttons[2], [this] { OnDisagreeToAll(); });
}

bool GS_PopUpConsentPreferences::PressMainButton() {
  if (Closed()) return false;
  OnSave();
  return true;
}

// No click is sent, so the toggled values are dropped with the page. Closing before the hide
// matters for the same reason as in AnswerWith.
void GS_PopUpConsentPreferences::OnBack() {
  if (Closed()) return;
  Close();
  Service().HidePreferences();
}

void GS_PopUpConsentPreferences::Toggle(std::size_t index) {
  if (Closed() || index >= choices.size()) return;
  PlaySound(kiv::String(kClickSound));
  // Flips the page's copy alone; the label is redrawn from it, and the service hears nothing until
  // the player saves.
  choices[index].enabled = !choices[index].enabled;
  Label(choices[index]);
}

void GS_PopUpConsentPreferences::OnSave() {
  if (Closed()) return;
  PlaySound(kiv::String(kClickSound));
  std::map<std::string, bool> purposes;
  std::map<std::string, bool> vendors;
  // The conditional picks one of the two maps by reference, and the index then writes into it.
  // Separate maps keep a purpose and a vendor with the same id from overwriting each other.
  for (const Choice& choice : choices) (choice.vendor ? vendors : purposes)[choice.id] = choice.enabled;
  // Both maps are complete local copies by now, so nothing of the page is read once it has closed.
  Close();
  Service().ClickPreferencesSaveChoices(purposes, vendors);
}

void GS_PopUpConsentPreferences::OnAgreeToAll() {
  AnswerWith(*this, &consentwrapper::ConsentService::ClickPreferencesAgreeToAll);
}

void GS_PopUpConsentPreferences::OnDisagreeToAll() {
  AnswerWith(*this, &consentwrapper::ConsentService::ClickPreferencesDisagreeToAll);
}

// ---- The service's hook

namespace {

// Opens a fresh pop-up of the kind through the gate and keeps it in the slot.
template <typename PopUp>
void Open(std::shared_ptr<PopUp>& slot, const char* what) {
  // Without a gate the slot is left as it was. Otherwise each opening makes a new pop-up, so the
  // preferences start from the stored choices and not from toggles left unsaved earlier.
  PopUpGate* gate = PopUpGate::Instance();
  if (!gate) {
    KIV_LOG(kiv::kLogWarning, "[ConsentPopUps] no pop-up gate: the consent %s cannot show", what);
    return;
  }
  slot = std::make_shared<PopUp>();
  gate->AddPopUp(slot, ConsentPopUps::kPriority, GS_PopUp::kPopUpLayer);
}

// Closes the pop-up of the slot unless it closed itself, and forgets it.
template <typename PopUp>
void Shut(std::shared_ptr<PopUp>& slot) {
  // An empty slot is accepted, and a pop-up that closed itself while answering is not closed a
  // second time.
  if (slot && !slot->Closed()) slot->Close();
  slot.reset();
}

}  // namespace

void ConsentPopUps::ShowNotice([[maybe_unused]] consentwrapper::NativeUIHandle container) { Open(notice_, "notice"); }

void ConsentPopUps::HideNotice() { Shut(notice_); }

void ConsentPopUps::ShowPreferences([[maybe_unused]] consentwrapper::NativeUIHandle container,
                                    [[maybe_unused]] std::int32_t view) {
  // One page lists purposes and vendors alike: both views open it.
  Open(preferences_, "preferences");
}

void ConsentPopUps::HidePreferences() { Shut(preferences_); }
