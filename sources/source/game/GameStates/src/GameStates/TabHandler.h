#pragma once
// TabHandler: one page of a tabbed screen. It owns the page's container (which may be missing) and
// its widget connections; the screen opens and closes it. Opening a closed page calls OnActivate,
// closing an open one OnDeactivate; the container is shown and takes input exactly while the page
// is open.
#include <cstdint>
#include <memory>

#include "GameStates/GS_Menu.h"
#include "core/TypeIdentity.h"

class WidgetContainer;
struct EventRecord;

class TabHandler {
 public:
  DECLARE_ROOT_TYPE_IDENTITY(TabHandler, "TabHandler")

 public:
  // Keeps the page and closes it.
  explicit TabHandler(std::shared_ptr<WidgetContainer> page);
  virtual ~TabHandler();
  TabHandler(const TabHandler&) = delete;
  TabHandler& operator=(const TabHandler&) = delete;

  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void Update(std::uint32_t /*ms*/) {}
  virtual void OnLocaleChanged() {}
  virtual bool HandleEvent(EventRecord& /*event*/) { return false; }

  void SetActive(bool open);
  bool IsActive() const { return active_; }
  const std::shared_ptr<WidgetContainer>& Page() const { return page_; }

 protected:
  WidgetConnections connections_;

 private:
  std::shared_ptr<WidgetContainer> page_;
  bool active_ = false;
};
