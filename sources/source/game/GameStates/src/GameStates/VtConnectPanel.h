#pragma once
// VtConnectPanel: the connect panel (state id 14), a top-bar screen with a forum button, a
// customer-care button that opens the customer-care pages in the in-game browser, and a more-games
// button. Its caption and content slide in when it opens; each time it is shown it tells the CRM
// that the player entered the section "vt_connect".
#include <cstdint>
#include <memory>

#include "GameStates/GS_TopBar.h"

class ButtonContainer;
class Widget;

class VtConnectPanel : public GS_TopBar {
 public:
  static constexpr std::int32_t kStateId = 14;
  static constexpr std::int32_t kSlideMs = 105;
  static const char* const kScene;    // "vt_connect/default"
  static const char* const kCaption;  // "$STR_VANTOREL_CONNECT_TITLE"
  static const char* const kSection;  // "vt_connect"

  VtConnectPanel();
  void OnEnter(std::int32_t covered) override;
  void BindButtons() override;
  void Show() override;
  // Slides the given widgets in with the screen's transitions; any may be null.
  void Refresh(const std::shared_ptr<Widget>& caption, const std::shared_ptr<Widget>& content,
               const std::shared_ptr<Widget>& extra, std::int32_t durationMs);

  std::shared_ptr<WidgetContainer> content;
  std::shared_ptr<ButtonContainer> forumButton, customerCareButton, moreGamesButton;
};
