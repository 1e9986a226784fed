#pragma once
// What the gift code asks of the parts of the game above the inbox: the Game installs these at its
// manager start (and clears them at shutdown). A hook that is not installed does nothing and
// answers false.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/KivString.h"

class CCGift;

struct GiftHooks {
  // Requests the game's save reset (reset pending, full reset) and the gift pop-up after it.
  std::function<void()> requestSaveReset;
  // Takes the game's flag that asks for the gift pop-up after a reset: true when it was set.
  std::function<bool()> takeResetGiftFlag;
  // Whether a screen with the id is open on the layer.
  std::function<bool(std::int32_t id, std::int32_t layer)> isScreenOpen;
  // Shows the gift pop-up for a gift; a null gift shows the pop-up of a profile reset.
  std::function<void(const std::shared_ptr<CCGift>& gift)> showGiftPopup;
};

// The process-wide hooks.
GiftHooks& GetGiftHooks();
