#pragma once
// GameMenuServices: what the menus ask of the game, answered by one Game. Online features are ready
// when they are on and the internet is there; the currencies are ready once the currency manager
// has settled on its configuration (or its wait for one ended); a tutorial chapter runs while the
// pop-up gate holds, which only a running chapter sets; the connection check shows the
// connection error when the connection is missing. The Game makes one and hands it to the menus,
// and to the store, which asks whether the menu is idle. The options screen switches the game's
// language, requests the save reset (settings and profile, no customer-care restore) and reads the
// game's version through it.
#include <cstdint>

#include "GameStates/GS_TopBar.h"
#include "GameStates/OptionsHooks.h"
#include "Profile/StoreManager.h"

class Game;

class GameMenuServices final : public MenuServices, public StoreScreenState, public OptionsHooks {
 public:
  // The game outlives the service.
  explicit GameMenuServices(Game& game) : game_(game) {}

  bool IsOnlineFeatureReady() const override;
  bool IsCurrencyReady() const override;
  bool IsTutorialChapterRunning() const override;
  bool CheckConnectionOrShowError(std::int32_t kind) const override;
  bool IsConnectionAvailable(std::int32_t kind) const override;
  void ShowPrivacyNoticeIfNeeded() const override;
  // While customer-care gifts wait to be applied.
  bool IsProcessingGifts() const override;
  // The watcher's stored internet flag.
  bool HasInternet() const override;
  // The CRM configuration's "ApplePopup" switch.
  bool IsTrackingPopUpCampaignEnabled() const override;
  void RequestTrackingAuthorization() const override;
  void StartLoad(const kiv::String& scene, std::int32_t nextScreen, std::int32_t levelSelectArgument) const override;
  // The lobby is on layer 0 (the menu scene is current) under no loading screen, no tutorial-start
  // pop-up is listed and no tutorial chapter runs.
  bool IsMenuIdle() override;

  void ChangeLanguage(const kiv::Locale& locale) override;
  void RequestSaveReset() override;
  std::string GameVersion() const override;

 private:
  Game& game_;
};
