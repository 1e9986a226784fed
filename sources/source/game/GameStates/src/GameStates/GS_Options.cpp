/*
 * Builds the tabbed options screen and routes its clicks. OnEnter loads the scene and fills
 * tabButtons and pages in matching order, and Show then opens the page kept in currentTab. A tab
 * click reaches OnTabButton as a name, which becomes a tab number for SelectTab or starts one of
 * two actions that have no page. Erasing the save is a small state machine: eraseStep counts the
 * questions, ShowEraseConfirmation queues one, and its closing signal leads to OnEraseAnswer,
 * which asks again, stops or requests the reset.
 */
#include "GameStates/GS_Options.h"

#include <utility>

#include "Entities/GlobalParams.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/CustomerCare.h"
#include "GameStates/OptionsHooks.h"
#include "GameStates/OptionsPages.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/WidgetFind.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/MarketingLinks.h"
#include "Profile/AppTrackingManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "promotion/InGameBrowser.h"
#include "promotion/InGameBrowserNative.h"

const char* const GS_Options::kScene = "options/main";
const char* const GS_Options::kInGameScene = "options/ingame";
const char* const GS_Options::kCaption = "$STR_TOP_BAR_OPTIONS";
// The order matters: entries 0 to 3 stand for tabs 1 to 4, while entries 4 and 5 are actions that
// OnTabButton handles by index without changing the tab.
const char* const GS_Options::kTabNames[6] = {"SOUND", "LANGUAGE", "HELP", "ABOUT", "ACCOUNT_DELETION", "ERASE_SAVE"};

namespace {

constexpr std::int32_t kConfirmationKind = 1;
constexpr std::int32_t kPopUpLayer = 2;

// The interface sounds the scene's global sound parameters name.
void PlaySelectSound() { GS_PopUp::PlaySound(GlobalSoundParams::SoundName("ui_select")); }
void PlayBackSound() { GS_PopUp::PlaySound(GlobalSoundParams::SoundName("ui_back")); }

// A missing browser or native part counts as not showing. Link handlers that ask this first drop
// the click, sound included, while a page is already open.
bool BrowserShowing() {
  const InGameBrowser* browser = InGameBrowser::Instance();
  return browser && browser->Native() && browser->Native()->IsInIGBrowser();
}

}  // namespace

// The render barrier is set here as well as the update and event ones, which the pause menu leaves
// out to keep the gameplay drawn.
GS_Options::GS_Options(bool inGameVariant)
    : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents), inGame(inGameVariant) {}

// The closed signal's callback holds a raw this, and the pop-up queue shares ownership of the
// pop-up, so the connection is cut before anything else is torn down.
GS_Options::~GS_Options() {
  eraseConnection_.DisconnectAll();
  pages.clear();
}

void GS_Options::OnEnter(std::int32_t) {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
  std::string scene = inGame ? kInGameScene : kScene;
  // The suffix goes on whichever variant was chosen: the in-game scene on a notched phone becomes
  // "options/ingame_iphonex".
  if (GameBridge::IsNotchedPhone()) scene += "_iphonex";
  const std::shared_ptr<WidgetContainer> root = LoadScene(kiv::String(scene.c_str()));
  if (!root) KIV_LOG(kiv::kLogWarning, "[GS_Options] no layout '%s'", scene.c_str());
  if (root) KIV_LOG(kiv::kLogInfo, "[GS_Options] the options open on '%s'", scene.c_str());
  if (root) {
    if (const GUIManager* gui = GUIManager::Instance()) root->SetSize(gui->screenSize);
    root->Update(0);
  }
  // A failed load does not end the setup, so from here on FindAs must cope with a null parent and
  // a null result.
  const auto content = FindAs<WidgetContainer>(root.get(), "mc_content");
  const auto tabRow = FindAs<WidgetContainer>(content.get(), "mc_tab_buttons");
  const auto tabData = FindAs<WidgetContainer>(content.get(), "tab_data");
  const std::vector<const char*> buttonNames =
      inGame ? std::vector<const char*>{"btn_sound", "btn_help"}
             : std::vector<const char*>{"btn_sound", "btn_language",         "btn_help",
                                        "btn_about", "btn_account_deletion", "btn_erase_save"};
  // Names go by position, not by meaning. In the in-game variant btn_help is at index 1 and so
  // gets "LANGUAGE"; this still works because the help page is also second in pages there.
  for (std::size_t i = 0; i < buttonNames.size(); ++i) {
    std::shared_ptr<ButtonContainer> button = FindAs<ButtonContainer>(tabRow.get(), buttonNames[i]);
    if (button) {
      button->SetEnabled(true);
      // The click widget carries the tab's name, which the click handler reads back.
      if (!button->GetSensors().empty()) button->GetSensors().front()->SetName(kiv::String(kTabNames[i]));
    }
    // A button that was not found is stored as null, so later buttons keep their index and stay
    // paired with their pages.
    tabButtons.push_back(std::move(button));
  }
  const auto page = [&tabData](const char* name) { return FindAs<WidgetContainer>(tabData.get(), name); };
  // Pages must be added in the order of buttonNames, since SelectTab uses one index for both
  // lists. The menu variant has four pages for six buttons; the last two buttons are actions.
  pages.push_back(std::make_shared<SoundTab>(page("mc_sound")));
  if (!inGame) pages.push_back(std::make_shared<LanguageTab>(page("mc_language")));
  pages.push_back(std::make_shared<HelpTab>(page("mc_help"), inGame));
  if (!inGame) pages.push_back(std::make_shared<AboutTab>(page("mc_about")));
  const auto links = FindAs<WidgetContainer>(root.get(), "mc_buttons");
  customerCareButton = FindAs<ButtonContainer>(links.get(), "btn_cc");
  privacyButton = FindAs<ButtonContainer>(links.get(), "btn_pp");
  termsButton = FindAs<ButtonContainer>(links.get(), "btn_tou");
  cookiesButton = FindAs<ButtonContainer>(links.get(), "btn_cp");
  Setup setup;
  setup.caption = kiv::String(kCaption);
  setup.buttons[kCredits] = ButtonState{0, 0, 0};
  setup.buttons[kSettings] = ButtonState{0, 0, 0};
  SetupContent(root, setup);
  if (const auto debug = FindAs<WidgetContainer>(root.get(), "mc_debug")) {
    debug->RemoveAllChildren();
    debug->SetVisible(false);
    debug->SetEnabled(false);
  }
  // Only stored here; the page itself opens when Show passes this number to SelectTab.
  currentTab = 1;
}

void GS_Options::OnExit() {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
  // Tab 0 matches no page, so this deactivates them all before the base class exits.
  SelectTab(0);
  PlayBackSound();
  GS_TopBar::OnExit();
}

void GS_Options::OnActivate(std::int32_t uncovered) {
  GS_TopBar::OnActivate(uncovered);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kTrackingScreen);
}

void GS_Options::Show() {
  GS_TopBar::Show();
  // Show can run again after a covering state is popped, and the tab that was open then comes back
  // because SelectTab leaves currentTab alone.
  SelectTab(currentTab);
  if (PointcutsMgr* pointcuts = PointcutsMgr::Instance()) pointcuts->EnterSection(kiv::String("options"));
}

// n counts from 1. Zero or a number past the last page leaves everything closed with the page
// buttons enabled. Choosing the tab that is already open closes and reopens its page.
void GS_Options::SelectTab(std::int32_t n) {
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i < tabButtons.size() && tabButtons[i]) tabButtons[i]->SetEnabled(true);
    pages[i]->SetActive(false);
  }
  if (n < 1 || static_cast<std::size_t>(n) > pages.size()) return;
  const auto index = static_cast<std::size_t>(n - 1);
  if (index < tabButtons.size() && tabButtons[index]) tabButtons[index]->SetEnabled(false);
  pages[index]->SetActive(true);
}

void GS_Options::Update(std::uint32_t ms) {
  // The top bar's update runs the menu's own once; the menu world advances once a frame.
  GS_TopBar::Update(ms);
  // Closed pages are updated too, so a page has to check for itself whether it is active.
  for (const std::shared_ptr<TabHandler>& page : pages) page->Update(ms);
}

// The menu gets the event first, and pages get it in order until one marks it handled. The return
// value covers the menu's part only; a page's handling shows in event.handled.
bool GS_Options::HandleEvent(EventRecord& event) {
  const bool handled = GS_Menu::HandleEvent(event);
  for (const std::shared_ptr<TabHandler>& page : pages) {
    if (event.handled) break;
    page->HandleEvent(event);
  }
  return handled;
}

void GS_Options::BindButtons() {
  GS_TopBar::BindButtons();
  for (std::size_t i = 0; i < tabButtons.size(); ++i) {
    // The name is copied into the callback, so the click handler gets it as an argument without
    // asking the widget.
    const kiv::String name(kTabNames[i]);
    ConnectClick(tabButtons[i], [this, name] { OnTabButton(name); });
  }
  ConnectClick(customerCareButton, [this] { OnCustomerCare(); });
  ConnectClick(privacyButton, [this] { OnPrivacyPolicy(); });
  ConnectClick(termsButton, [this] { OnTermsOfUse(); });
  ConnectClick(cookiesButton, [this] { OnCookiePolicy(); });
}

void GS_Options::OnLocaleChanged() {
  RefreshCurrencyCounters();
  for (const std::shared_ptr<TabHandler>& page : pages) page->OnLocaleChanged();
}

// Turns a name into a tab number: "HELP" is entry 2, giving tab 3, which is pages[2]. In the
// in-game variant the help button sends "LANGUAGE", giving tab 2 and pages[1], again the help
// page.
void GS_Options::OnTabButton(const kiv::String& name) {
  PlaySelectSound();
  std::int32_t tab = 0;
  for (std::int32_t i = 0; i < 4; ++i)
    if (name == kiv::String(kTabNames[i])) tab = i + 1;
  // The two actions return before currentTab is written, so the open page stays as it is.
  if (name == kiv::String(kTabNames[4])) {
    GS_PopUp::PlaySound(kiv::String("sfx_ui_select"));
    if (MarketingLinks* links = MarketingLinks::Instance()) {
      links->OpenWithIdentity();
    } else {
      KIV_LOG(kiv::kLogWarning, "[GS_Options] no marketing links: the account deletion page does not open");
    }
    return;
  }
  if (name == kiv::String(kTabNames[5])) {
    GS_PopUp::PlaySound(kiv::String("sfx_ui_select"));
    eraseStep = 1;
    ShowEraseConfirmation();
    return;
  }
  currentTab = tab;
  SelectTab(tab);
}

void GS_Options::OnCustomerCare() {
  if (BrowserShowing()) return;
  PlaySelectSound();
  OpenCustomerCare(0);
}

void GS_Options::OnPrivacyPolicy() {
  if (BrowserShowing()) return;
  PlaySelectSound();
  if (InGameBrowser* browser = BrowserAtSite("GS_Options")) browser->ShowPrivacyPolicy();
}

void GS_Options::OnTermsOfUse() {
  if (BrowserShowing()) return;
  PlaySelectSound();
  if (InGameBrowser* browser = BrowserAtSite("GS_Options")) browser->ShowTermsOfUse();
}

void GS_Options::OnCookiePolicy() {
  PlaySelectSound();
  if (InGameBrowser* browser = BrowserAtSite("GS_Options")) browser->ShowCookiesPolicy();
}

// Shows the question for the current step, where step 2 takes kBodies[1]. Steps outside 1 to 3 are
// refused, which keeps the index within the array.
void GS_Options::ShowEraseConfirmation() {
  static const char* const kBodies[] = {"$STR_MENU_RESET_1", "$STR_MENU_RESET_2", "$STR_MENU_RESET_BODY_1"};
  if (eraseStep < 1 || eraseStep > 3) return;
  const PopUpConfirmationDesc desc = PopUpConfirmationDesc::InitTitled(kiv::String(PopUpConfirmationDesc::kScene),
                                                                       kiv::String("$STR_MENU_OPTIONS_RESET_1"),
                                                                       kiv::String(kBodies[eraseStep - 1]), true);
  auto popUp = std::make_shared<GS_PopUpConfirmation>(desc, eraseAnswer, kConfirmationKind);
  if (PopUpGate* gate = PopUpGate::Instance()) {
    gate->AddPopUp(popUp, kErasePriority, kPopUpLayer);
  } else {
    KIV_LOG(kiv::kLogWarning, "[GS_Options] no pop-up queue: the save is not erased");
    // With no question queued there will be no answer, so the sequence goes back to idle.
    eraseStep = 0;
    return;
  }
  // Each question is a new pop-up, so the link to the previous one is dropped before this one is
  // connected.
  eraseConnection_.DisconnectAll();
  eraseConnection_ += popUp->closedSignal.Connect([this](const std::shared_ptr<GS_PopUp>&) { OnEraseAnswer(); });
}

// Any answer but yes, including the initial -1, cancels the whole sequence. Three yeses move the
// step 1, 2, 3 and then to 0, and only the third requests the reset.
void GS_Options::OnEraseAnswer() {
  if (*eraseAnswer != kYes) {
    eraseStep = 0;
    return;
  }
  switch (eraseStep) {
    case 1:
    case 2:
      ++eraseStep;
      ShowEraseConfirmation();
      break;
    case 3:
      eraseStep = 0;
      OptionsHooks::Get().RequestSaveReset();
      break;
    default:
      break;
  }
}
