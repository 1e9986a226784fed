/*
 * Runs the open and close hooks only when the state changes, but applies visibility and input to
 * the page on every SetActive call.
 */
#include "GameStates/TabHandler.h"

#include <utility>

#include "WickLoader/Widgets/WidgetContainer.h"

TabHandler::TabHandler(std::shared_ptr<WidgetContainer> page) : page_(std::move(page)) { SetActive(false); }

TabHandler::~TabHandler() { connections_.DisconnectAll(); }

void TabHandler::SetActive(bool open) {
  if (open && !active_) OnActivate();
  if (!open && active_) OnDeactivate();
  active_ = open;
  if (page_) {
    page_->SetVisible(open);
    page_->SetEnabled(open);
  }
}
