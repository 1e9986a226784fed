#pragma once
// GS_PopUpGameUpdate: tells the player that a newer version of the game exists, optional (the player
// may decline it for now) or mandatory (the pop-up cannot be left), perhaps needing Wi-Fi. The
// version-update manager opens it and may hand it the download link later.
#include <cstdint>
#include <memory>

#include "GameStates/PopUps/GS_PopUp.h"
#include "core/KivString.h"

class GS_PopUpGameUpdate : public GS_PopUp {
 public:
  static constexpr std::int32_t kKind = 20;
  static constexpr std::int32_t kPriority = 44;

  GS_PopUpGameUpdate(bool isVantorelStore, kiv::String onlineTexts, kiv::String downloadLink, bool isMandatory,
                     bool needWifi);
  // Makes the pop-up (the last flag is not used by this game).
  static std::shared_ptr<GS_PopUpGameUpdate> Open(bool isVantorelStore, const kiv::String& onlineTexts,
                                                  const kiv::String& downloadLink, bool isMandatory, bool needWifi,
                                                  bool unused);

  bool isVantorelStore = false;
  kiv::String onlineTexts;
  kiv::String downloadLink;
  bool isMandatory = false;
  bool needWifi = false;
};
