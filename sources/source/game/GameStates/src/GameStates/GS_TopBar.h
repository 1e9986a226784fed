#pragma once
// GS_TopBar: the base of the main-menu screens that carry the top bar. It finds the bar in the
// screen's scene (or swaps in a replacement layout), sets the caption, decides for each bar button
// whether it is visible and enabled (a button is disabled while the screen it opens is on layer 0,
// and a top-bar screen below may override a button for every screen above it), binds the back,
// profile, credits, settings and connect buttons, and shows the credits (currency type 0) on the credits
// button: each change pulses the icon to 1.2 in 100 ms and back in 50 ms, then counts from the old
// to the new balance in 1000 ms (quadratic ease-in), written with the locale's number format.
#include <array>
#include <cstdint>
#include <memory>

#include "GameStates/GS_Menu.h"
#include "core/FloatTween.h"
#include "core/KivString.h"
#include "core/Signal.h"

class ButtonContainer;
class LabelWidget;
class TransformContainer2;

// What the menus ask of the game and the tutorial. An absent role logs once and answers that no
// online feature is ready, the currencies are ready, no tutorial chapter runs, no connection is
// there, no pop-up campaign asks for tracking and no gift is being applied; it shows no privacy
// notice, asks for no tracking authorisation and starts no load.
class MenuServices {
 public:
  virtual ~MenuServices() = default;
  virtual bool IsOnlineFeatureReady() const = 0;
  // The currency manager's data has arrived.
  virtual bool IsCurrencyReady() const = 0;
  virtual bool IsTutorialChapterRunning() const = 0;
  // Whether a connection of the kind (1: the internet) is there; shows the connection error when not.
  virtual bool CheckConnectionOrShowError(std::int32_t kind) const = 0;
  // Whether a connection of the kind (0 Wi-Fi, 1 the internet, 2 either) is there after a fresh
  // reachability check; shows nothing.
  virtual bool IsConnectionAvailable(std::int32_t kind) const = 0;
  // Queues the privacy notice when the player has not accepted it yet (once per run).
  virtual void ShowPrivacyNoticeIfNeeded() const = 0;
  // Customer-care gifts are being applied (the level select then offers no tutorial).
  virtual bool IsProcessingGifts() const = 0;
  // The internet flag the connectivity watcher last stored (no fresh check).
  virtual bool HasInternet() const = 0;
  // The pop-up campaign's switch that has the main menu ask once for tracking authorisation.
  virtual bool IsTrackingPopUpCampaignEnabled() const = 0;
  // Asks the system for tracking authorisation (where there is no such request, it answers at once).
  virtual void RequestTrackingAuthorization() const = 0;
  // A load: every screen of layer 0 closes and a loading screen for the scene of the template
  // library is queued there, followed by the screen of nextScreen (GS_Loading's kinds), which is
  // handed levelSelectArgument (the soft currency a run earned, for the level select).
  virtual void StartLoad(const kiv::String& scene, std::int32_t nextScreen,
                         std::int32_t levelSelectArgument = 0) const = 0;
};

class GS_TopBar : public GS_Menu {
 public:
  // Button kinds: indexes into the 13 entries.
  enum ButtonKind : std::int32_t {
    kCaption = 0,
    kBack = 1,
    kProfile = 2,
    kCredits = 4,
    kSettings = 10,
    kButtonKindCount = 13,
  };
  struct ButtonState {
    std::uint8_t visible = 1;
    std::uint8_t enabled = 1;
    std::uint8_t override = 0;
  };
  // Built by each screen and handed to SetupContent.
  struct Setup {
    kiv::String barLayout;  // replacement bar layout (empty: the scene's own)
    kiv::String caption;
    std::array<ButtonState, kButtonKindCount> buttons{};
  };
  static constexpr std::int32_t kCurrencyType = 0;
  static constexpr std::int32_t kCounterMs = 1000, kPulseOutMs = 100, kPulseBackMs = 50;
  static constexpr float kPulseScale = 1.2f;
  static constexpr std::int32_t kRefreshEvent = 8, kRefreshEventParameter = 2, kPassEvent = 15;
  static constexpr std::int32_t kOptionsStateId = 13;
  static constexpr std::int32_t kInternetConnection = 1;

  // The menus' role (null: the absent role).
  static void SetServices(const MenuServices* services);
  static const MenuServices& Services();
  // The state id the button kind opens (0: none).
  static std::int32_t OpensStateId(std::int32_t kind);

  GS_TopBar(std::int32_t stateId, std::uint16_t barriers);
  ~GS_TopBar() override;

  bool HandleEvent(EventRecord& event) override;
  void OnActivate(std::int32_t uncovered) override;
  void Update(std::uint32_t ms) override;
  void BindButtons() override;
  void OnBack() override { Close(kiv::String()); }

  virtual void Close(const kiv::String& argument);
  virtual void OnProfileButton();
  virtual void OnCreditsButton();
  virtual void OnOnlineButton();
  virtual void OpenConnectPanel();
  virtual void OnButtonHookA();
  virtual void OnButtonHookB();
  virtual void OpenOptions();
  virtual void OnButtonHookC();
  virtual void RefreshCurrencyCounters();

  // Called by each screen once its scene is loaded.
  void SetupContent(const std::shared_ptr<WidgetContainer>& scene, const Setup& setup);
  // The counter runs from (balance - gained) to the balance; nothing for 0.
  void StartCounterAnimation(std::int64_t gained);
  // The balance at once, the tweens stopped.
  void ResetCounterNow();
  void ResetCounterLabel();

  // Read by tests and subclasses.
  std::shared_ptr<WidgetContainer> topBar;
  std::shared_ptr<LabelWidget> captionLabel;
  std::shared_ptr<LabelWidget> counterLabel;
  std::array<ButtonState, kButtonKindCount> buttonStates{};
  std::shared_ptr<ButtonContainer> profileButton, creditsButton, backButton, settingsButton;
  // "btn_connect": opens the connect panel; it has no entry among the button kinds, so it shows as
  // the layout has it and is disabled while a connect panel is on layer 0.
  std::shared_ptr<ButtonContainer> connectButton;
  std::shared_ptr<TransformContainer2> creditIcon;
  bool counting = false;
  FloatTween counter{0.0f, kCounterMs};
  FloatTween pulse{1.0f, kPulseOutMs};
  bool creditsHidden = false;

 protected:
  // A change of the currency from old to new: the count (when they differ) and the pulse start.
  void OnCurrencyChanged(std::int64_t oldAmount, std::int64_t newAmount);

 private:
  template <class T>
  std::shared_ptr<T> SetupButton(const WidgetContainer& content, const char* name, std::int32_t kind);
  void ApplyButtonLabels(const kiv::String& text);
  void WriteAmount(std::int64_t amount);
  static std::int64_t Balance();

  // The balance the counter last settled on.
  std::int64_t shownBalance_ = 0;
  // The connection to the currencies' change signal; one at a time, gone with the bar.
  kiv::ScopedConnectionList currencyLink_;
};
