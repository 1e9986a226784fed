/*
 * Runs the bar that menu screens share along their top edge: its buttons, its caption and the
 * credits number. SetupContent finds the widgets in a scene and sets each button's state from this
 * screen's settings and from the other screens on layer 0; BindButtons connects clicks to the
 * widgets found then, so it has to come afterwards. A currency signal restarts two tweens, which
 * Update plays one after the other, first the icon's pulse and then the counting number. Questions
 * about connection, tutorial and currency readiness go through one MenuServices pointer shared by
 * all bars.
 */
#include "GameStates/GS_TopBar.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "GUI/HUD/HudText.h"
#include "GameStates/GS_Options.h"
#include "GameStates/VtConnectPanel.h"
#include "Profile/CurrencyManager.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/TransformContainer2.h"
#include "core/Log.h"
#include "mirel/Path.h"

namespace {

// Answers when no service has been set. Every query says no except IsCurrencyReady: a bar hides
// its credits button only while online features are ready and the currency is not, so these
// answers keep the button shown.
class AbsentMenuServices final : public MenuServices {
 public:
  bool IsOnlineFeatureReady() const override { return Absent(false); }
  bool IsCurrencyReady() const override { return Absent(true); }
  bool IsTutorialChapterRunning() const override { return Absent(false); }
  bool CheckConnectionOrShowError(std::int32_t) const override { return Absent(false); }
  bool IsConnectionAvailable(std::int32_t) const override { return Absent(false); }
  void ShowPrivacyNoticeIfNeeded() const override { Absent(false); }
  bool IsProcessingGifts() const override { return Absent(false); }
  bool HasInternet() const override { return Absent(false); }
  bool IsTrackingPopUpCampaignEnabled() const override { return Absent(false); }
  void RequestTrackingAuthorization() const override { Absent(false); }
  void StartLoad(const kiv::String&, std::int32_t, std::int32_t) const override { Absent(false); }

 private:
  bool Absent(bool answer) const {
    // The exchange returns the previous value, so only the first of all queries logs, even if two
    // threads ask at once.
    if (!logged_.exchange(true))
      KIV_LOG(kiv::kLogWarning, "no menu service: online features, tutorial, privacy notice and loads off");
    return answer;
  }
  mutable std::atomic<bool> logged_ = false;
};

AbsentMenuServices g_absent;
// Not owned: the object given to SetServices must outlive its use by the bars. Null selects
// g_absent.
const MenuServices* g_services = nullptr;
// The live top-bar screens, so that a button walk can tell them among the states of layer 0.
std::vector<const GS_TopBar*> g_topBars;

// Finds the bar by pointer identity among the registered ones. Null means the screen has no top
// bar, and so no button settings to consult.
const GS_TopBar* AsTopBar(const ScreenBase* state) {
  for (const GS_TopBar* bar : g_topBars)
    if (static_cast<const ScreenBase*>(bar) == state) return bar;
  return nullptr;
}

// Queued with its opening transition (the queue marks the animated entry).
void QueueOnMainLayer(const ScreenPtr& screen) {
  if (ScreenManager* screens = ScreenManager::Instance()) screens->QueueScreen(screen, 0);
}

void PlayUiSound(const char* name) {
  if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, kiv::String(name), nullptr, 0.0f);
}

// Whether two amounts differ by more than float's relative tolerance.
bool Differ(float a, float b) {
  // The floor of 1 keeps the tolerance from shrinking to nothing near zero. For 1000 and 1001 it
  // is about 0.0001, so they differ; 16777216 and 16777217 become the same float and count as
  // equal.
  const float scale = std::max({std::fabs(a), std::fabs(b), 1.0f});
  return std::fabs(a - b) > scale * std::numeric_limits<float>::epsilon();
}

void Restart(FloatTween& tween, float from, float to, std::int32_t durationMs, bool running) {
  tween.from = tween.current = from;
  tween.target = to;
  tween.duration = durationMs;
  tween.elapsed = 0;
  tween.running = running;
}

}  // namespace

void GS_TopBar::SetServices(const MenuServices* services) { g_services = services; }

const MenuServices& GS_TopBar::Services() { return g_services ? *g_services : g_absent; }

// The state a button kind leads to, 0 for none. SetupButton uses it to disable a button whose
// screen is already on layer 0.
std::int32_t GS_TopBar::OpensStateId(std::int32_t kind) {
  switch (kind) {
    case 2:
      return 10;
    case 4:
    case 6:
      return 9;
    case 7:
      return 12;
    case 9:
      return 22;
    case 10:
      return kOptionsStateId;
    default:
      return 0;
  }
}

GS_TopBar::GS_TopBar(std::int32_t stateId, std::uint16_t barriers) : GS_Menu(stateId, barriers) {
  g_topBars.push_back(this);
}

// The list holds raw pointers, so a bar has to leave it before its memory goes; AsTopBar would
// otherwise hand out a dead screen.
GS_TopBar::~GS_TopBar() { g_topBars.erase(std::remove(g_topBars.begin(), g_topBars.end(), this), g_topBars.end()); }

std::int64_t GS_TopBar::Balance() {
  const CurrencyManager* currencies = CurrencyManager::Instance();
  return currencies ? currencies->GetAmount(kCurrencyType) : 0;
}

template <class T>
std::shared_ptr<T> GS_TopBar::SetupButton(const WidgetContainer& content, const char* name, std::int32_t kind) {
  const std::shared_ptr<Widget> found = content.FindChild(kiv::String(name));
  if (!kiv::IsKindOf<T>(found.get())) return nullptr;
  const ButtonState& own = buttonStates[static_cast<std::size_t>(kind)];
  bool visible = own.visible != 0, enabled = own.enabled != 0;
  const std::int32_t opens = OpensStateId(kind);
  if (ScreenManager* screens = ScreenManager::Instance()) {
    // Settings can only be tightened here. The walk stops once the button is hidden, so no later
    // override shows it again, and enabled is only ever combined with "and". Example: a button of
    // kind 4, visible and enabled by its own settings, is disabled when a state with id 9 is in
    // the stack, and an override with enabled set does not bring it back.
    for (const ScreenPtr& state : screens->Layer(0).Stack()) {
      if (!visible) break;
      if (opens != 0 && enabled && state->id == opens) enabled = false;
      if (const GS_TopBar* bar = AsTopBar(state.get())) {
        const ButtonState& entry = bar->buttonStates[static_cast<std::size_t>(kind)];
        if (entry.override) {
          visible = entry.visible != 0;
          enabled = enabled && entry.enabled != 0;
        }
      }
    }
  }
  found->SetVisible(visible);
  found->SetEnabled(enabled);
  return std::static_pointer_cast<T>(found);
}

void GS_TopBar::SetupContent(const std::shared_ptr<WidgetContainer>& scene, const Setup& setup) {
  if (!scene) return;
  // Stored before any SetupButton call, which reads it, as do other bars when they walk layer 0.
  buttonStates = setup.buttons;
  static const kiv::String kTopBar("top_bar");
  // The scene may be the bar itself or contain it as a child.
  if (scene->GetName() == kTopBar) {
    topBar = scene;
  } else {
    const std::shared_ptr<Widget> bar = scene->FindChild(kTopBar);
    topBar = kiv::IsKindOf<WidgetContainer>(bar.get()) ? std::static_pointer_cast<WidgetContainer>(bar) : nullptr;
  }
  if (topBar && !setup.barLayout.IsEmpty()) {
    std::shared_ptr<Widget> replacement;
    if (GUIManager* gui = GUIManager::Instance()) {
      mirel::Path path;
      path.Parse(setup.barLayout.CStr(), static_cast<std::uint32_t>(setup.barLayout.Length()));
      replacement = gui->loader.FindWidget(path);
    }
    WidgetContainer* parent = topBar->GetParentPointer();
    if (kiv::IsKindOf<WidgetContainer>(replacement.get()) && parent) {
      auto bar = std::static_pointer_cast<WidgetContainer>(replacement);
      // The place is looked up before the old bar is removed, because removal shifts the siblings.
      // With the old bar at index 2 of 4, the former child 3 moves to 2 and the new bar goes in
      // before it, keeping the order. The new bar also takes the old one's name, so a later setup
      // finds it under "top_bar".
      std::uint32_t index = 0;
      while (index < parent->GetChildCount() && parent->GetChildAt(index) != topBar) ++index;
      bar->SetName(kTopBar);
      bar->SetPosition(topBar->GetPosition());
      bar->SetSize(topBar->GetSize());
      parent->RemoveChild(topBar);
      parent->InsertChild(bar, index, WidgetContainer::InsertBefore);
      topBar = bar;
    } else {
      KIV_LOG(kiv::kLogWarning, "[GS_TopBar] no bar layout \"%s\": the scene's own stays", setup.barLayout.CStr());
    }
  }
  // Without a "content" container no button is looked up, but the currency part below still runs.
  const std::shared_ptr<Widget> contentWidget = topBar ? topBar->FindChild(kiv::String("content")) : nullptr;
  if (const auto* content = kiv::Cast<WidgetContainer>(contentWidget.get())) {
    captionLabel = SetupButton<LabelWidget>(*content, "val_caption", kCaption);
    if (captionLabel) captionLabel->SetText(setup.caption);
    backButton = SetupButton<ButtonContainer>(*content, "btn_back", kBack);
    profileButton = SetupButton<ButtonContainer>(*content, "btn_profile", kProfile);
    creditsButton = SetupButton<ButtonContainer>(*content, "btn_credits", kCredits);
    settingsButton = SetupButton<ButtonContainer>(*content, "btn_settings", kSettings);
    const std::shared_ptr<Widget> connect = content->FindChild(kiv::String("btn_connect"));
    connectButton =
        kiv::IsKindOf<ButtonContainer>(connect.get()) ? std::static_pointer_cast<ButtonContainer>(connect) : nullptr;
    if (connectButton) {
      // This button does not pass through SetupButton: only its enabled flag is set, off while a
      // connect panel is already open, and its visibility stays as the scene has it.
      const ScreenManager* screens = ScreenManager::Instance();
      connectButton->SetEnabled(!(screens && screens->FindScreen(VtConnectPanel::kStateId, 0)));
    }
    if (creditsButton) {
      const std::shared_ptr<Widget> icon = creditsButton->FindDescendant(kiv::String("credit_icon_container"));
      creditIcon = kiv::IsKindOf<TransformContainer2>(icon.get()) ? std::static_pointer_cast<TransformContainer2>(icon)
                                                                  : nullptr;
    }
  }
  ResetCounterLabel();
  shownBalance_ = Balance();
  WriteAmount(shownBalance_);
  // Comes after SetupButton, so it overrides the visibility set there. Update lifts it once the
  // currency is ready or online features are no longer ready.
  if (Services().IsOnlineFeatureReady() && !Services().IsCurrencyReady()) {
    if (creditsButton) creditsButton->SetVisible(false);
    creditsHidden = true;
  }
  // One connection at a time: setting up again replaces the earlier one.
  currencyLink_.DisconnectAll();
  if (CurrencyManager* currencies = CurrencyManager::Instance()) {
    currencyLink_ +=
        currencies->GetChangeSignal().Connect([this](std::int32_t type, std::int32_t before, std::int32_t after) {
          if (type != kCurrencyType) return;
          OnCurrencyChanged(before, after);
          // Takes the new amount at once, while the labels are still counting towards it.
          shownBalance_ = after;
        });
  }
}

// A change during a running animation starts both tweens over, the count from the given old amount
// rather than from the number on display. Equal amounts leave the counter stopped, but the pulse
// still plays.
void GS_TopBar::OnCurrencyChanged(std::int64_t oldAmount, std::int64_t newAmount) {
  const auto from = static_cast<float>(oldAmount), to = static_cast<float>(newAmount);
  Restart(counter, from, to, kCounterMs, Differ(from, to));
  Restart(pulse, 1.0f, kPulseScale, kPulseOutMs, true);
  counting = true;
}

// Expects the gain to be in the balance already: with a balance of 500 and a gain of 50 the number
// runs from 450 to 500.
void GS_TopBar::StartCounterAnimation(std::int64_t gained) {
  if (gained == 0) return;
  const std::int64_t balance = Balance();
  OnCurrencyChanged(balance - gained, balance);
  shownBalance_ = balance;
}

void GS_TopBar::ResetCounterNow() {
  const std::int64_t balance = Balance();
  WriteAmount(balance);
  const auto value = static_cast<float>(balance);
  Restart(counter, value, value, kCounterMs, false);
  Restart(pulse, kPulseScale, kPulseScale, pulse.duration, false);
  counting = false;
  shownBalance_ = balance;
}

void GS_TopBar::ResetCounterLabel() {
  if (!counterLabel) return;
  counterLabel->SetText(kiv::String(""));
  counterLabel->SetText(kiv::String("0"));
}

// Leaves the tweens alone, so a count in progress writes over this amount at its next step.
void GS_TopBar::RefreshCurrencyCounters() {
  WriteAmount(Balance());
  ResetCounterLabel();
}

void GS_TopBar::WriteAmount(std::int64_t amount) { ApplyButtonLabels(hud_text::Number(amount)); }

void GS_TopBar::ApplyButtonLabels(const kiv::String& text) {
  if (!creditsButton) return;
  static const kiv::String kLabels[] = {kiv::String("default_label"), kiv::String("pressed_label"),
                                        kiv::String("txt_lbl")};
  // Each container child is one look of the button, with its own label. All are written, so that a
  // change of look does not bring up an old amount.
  for (std::uint32_t i = 0; i < creditsButton->GetChildCount(); ++i) {
    const auto* look = kiv::Cast<WidgetContainer>(creditsButton->GetChildAt(i).get());
    if (!look) continue;
    for (const kiv::String& name : kLabels)
      if (auto* label = kiv::Cast<LabelWidget>(look->FindChild(name).get())) label->SetText(text);
  }
}

bool GS_TopBar::HandleEvent(EventRecord& event) {
  if (event.type == kPassEvent) return true;
  if (event.type != kBackEvent) {
    const bool handled = GS_Menu::HandleEvent(event);
    if (event.type == kRefreshEvent && event.position == kRefreshEventParameter) ResetCounterLabel();
    return handled;
  }
  // Close is virtual, so a derived screen's own closing runs. During a tutorial chapter nothing
  // closes, yet the event is still marked handled.
  if (!Services().IsTutorialChapterRunning()) Close(kiv::String());
  event.handled = true;
  return true;
}

void GS_TopBar::OnActivate(std::int32_t uncovered) {
  GS_Menu::OnActivate(uncovered);
  ResetCounterLabel();
}

void GS_TopBar::Update(std::uint32_t ms) {
  GS_Menu::Update(ms);
  if (creditsHidden && (!Services().IsOnlineFeatureReady() || Services().IsCurrencyReady())) {
    creditsHidden = false;
    if (creditsButton) creditsButton->SetVisible(true);
  }
  if (!counting) return;
  const auto step = static_cast<std::int32_t>(ms);
  if (pulse.AdvanceEaseIn(step)) {
    if (creditIcon) creditIcon->contentScale = Vec2{pulse.current, pulse.current};
    // The number waits until the pulse is over.
    return;
  }
  // The target tells which half has ended. Above 1 it was the swelling, so the way back to 1
  // starts; at 1 both halves are done and the counter gets its turn. This relies on kPulseScale
  // being greater than 1.
  if (pulse.target > 1.0f) {
    Restart(pulse, kPulseScale, 1.0f, kPulseBackMs, true);
    return;
  }
  counting = counter.AdvanceEaseIn(step);
  // The cast drops the fraction: 120.7 is written as 120.
  if (counting) WriteAmount(static_cast<std::int64_t>(counter.current));
}

void GS_TopBar::BindButtons() {
  ConnectClick(backButton, [this] { Close(kiv::String()); });
  ConnectClick(settingsButton, [this] { OpenOptions(); });
  ConnectClick(creditsButton, [this] { OnCreditsButton(); });
  ConnectClick(profileButton, [this] { OnProfileButton(); });
  ConnectClick(connectButton, [this] { OpenConnectPanel(); });
}

void GS_TopBar::Close(const kiv::String&) {
  PlayUiSound("sfx_ui_back");
  RequestClose();
}

void GS_TopBar::OnProfileButton() { PlayUiSound("sfx_ui_select"); }
void GS_TopBar::OnCreditsButton() { PlayUiSound("sfx_ui_select"); }
void GS_TopBar::OnOnlineButton() {
  // The sound plays only when the connection check passes; with no service set it never does.
  if (Services().CheckConnectionOrShowError(kInternetConnection)) PlayUiSound("sfx_ui_select");
}
void GS_TopBar::OpenConnectPanel() {
  PlayUiSound("sfx_ui_select");
  QueueOnMainLayer(std::make_shared<VtConnectPanel>());
}
void GS_TopBar::OnButtonHookA() { PlayUiSound("sfx_ui_select"); }
void GS_TopBar::OnButtonHookB() { PlayUiSound("sfx_ui_select"); }
void GS_TopBar::OpenOptions() {
  PlayUiSound("sfx_ui_select");
  QueueOnMainLayer(std::make_shared<GS_Options>());
}
void GS_TopBar::OnButtonHookC() { PlayUiSound("sfx_ui_select"); }
