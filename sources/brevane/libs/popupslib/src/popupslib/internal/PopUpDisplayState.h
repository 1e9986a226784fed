#pragma once
// What the display side keeps of the pop-up on screen: its id and campaign context (copied into the
// click and install records), the promoted-game tables, the link switches, the callbacks and the
// background colour. Nothing opens a pop-up yet, so these keep their first values unless the
// display side (or a test) fills them. The lock guards every field.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

struct PopUpDisplayState {
  std::mutex lock;
  std::string currentPopupId;
  std::string pointcutId;
  std::string popupId;
  std::string pointcutArguments;
  std::string actionId;
  bool promotedGameLinks = false;
  bool dismiss = false;
  // Keyed by the library's current pop-up key.
  std::map<std::string, std::string> promotedGameCodes;
  std::map<std::string, std::string> promotedGameClientIds;
  std::uint32_t popupType = 0;
  bool gotoLinks = false;
  // (target, pointcut id) after every followed link.
  std::function<void(const std::string&, const std::string&)> linkCallback;
  std::function<void(bool dismiss)> closedCallback;
  std::function<void(bool dismiss)> loadedCallback;
  std::uint32_t alpha = 0;
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
};
