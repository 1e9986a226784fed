#pragma once
// GS_Gacha: the gacha screen (state id 32), a top-bar screen in front of the menu world seen
// through the gacha camera. It shows the three draw tiers, the free draw with its egg and cooldown
// countdown, and the bonus area. It holds no draw logic: its tier, information, free and bonus
// buttons only play the select sound. Its one live state is the free draw's availability, worked
// out every frame from the profile's stored cooldown end against the server clock.
#include <cstdint>
#include <memory>

#include "GameStates/GS_TopBar.h"
#include "Profile/InventoryItems.h"

class MarginContainer;

class GS_Gacha : public GS_TopBar {
 public:
  static constexpr std::int32_t kStateId = 32;
  static constexpr const char* kScene = "gacha/lobby";
  static constexpr const char* kEggIcon = "pr_menu_gacha_egg_free";
  static constexpr const char* kCameraPath = "/menu/menu_gacha/mn_gacha_CameraDirect";

  GS_Gacha();

  // Loads "gacha/lobby", binds its widgets, sets the top bar up and puts the free egg in its slot.
  void OnEnter(std::int32_t previous) override;
  void OnExit() override {}
  // The top bar's update, then the free draw: shown while its cooldown has ended, else hidden with
  // the time left.
  void Update(std::uint32_t ms) override;
  void BindButtons() override;
  // The menu's Show, then the gacha camera at the menu's camera level.
  void Show() override;
  // The select sound, then the top bar's settings action.
  void OpenOptions() override;

  // The current time in seconds for the cooldown: the server's while its clock is synchronised;
  // without synchronisation 0 (the local clock only with the fallback on).
  std::int64_t CooldownNow() const;

  void OnTierGood();
  void OnTierGoodInfo();
  void OnTierGreat();
  void OnTierGreatInfo();
  void OnTierSuper();
  void OnTierSuperInfo();
  void OnFree();
  void OnBonus();

  std::shared_ptr<WidgetContainer> tierGood;
  std::shared_ptr<ButtonContainer> btnTierGood, btnTierGoodInfo;
  std::shared_ptr<WidgetContainer> tierGreat;
  std::shared_ptr<ButtonContainer> btnTierGreat, btnTierGreatInfo;
  std::shared_ptr<WidgetContainer> tierSuper;
  std::shared_ptr<ButtonContainer> btnTierSuper, btnTierSuperInfo;
  std::shared_ptr<WidgetContainer> freeArea;
  std::shared_ptr<ButtonContainer> btnFree;
  std::shared_ptr<WidgetContainer> countdownArea;
  std::shared_ptr<LabelWidget> countdownText;
  std::shared_ptr<WidgetContainer> bonusArea;
  std::shared_ptr<ButtonContainer> btnBonus;
  std::shared_ptr<MarginContainer> bonusProgress;
  std::shared_ptr<WidgetContainer> bonusItems;
  std::shared_ptr<LabelWidget> bonusCounter;
  std::shared_ptr<ButtonContainer> btnBack;
  // Whether an unsynchronised server clock gives way to the local clock (never set).
  bool localClockFallback = false;
  // The key with which the player's bonus egg fragments are counted.
  ItemBonusEggFragment bonusEggFragment;
  // The bonus egg fragments owned, read each frame.
  std::int32_t bonusEggFragments = 0;
};
