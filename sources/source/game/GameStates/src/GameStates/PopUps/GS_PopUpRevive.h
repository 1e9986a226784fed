#pragma once
// GS_PopUpRevive: the revive offer after a death or when the run's time ran out (pop-up kind 29,
// scene "popups/generic_revive"). For now what its buttons do: accepting spends the price in rings
// and revives (a death: the revive flight) or restores the time (a time-out), declining hands the
// end of the run to the game mode. The not-enough kinds (3, 4) only decline.
#include <cstdint>

#include "GameLevel/RunScreens.h"
#include "GameStates/PopUps/GS_PopUp.h"

class GS_PopUpRevive : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 29;
  static constexpr std::int32_t kSpendReason = 6;

  explicit GS_PopUpRevive(ReviveOffer offer);

  // Spends the price (nothing happens when the balance is short), closes, shows the character again;
  // kinds 1 and 2 restore the time, kinds 0 and 2 request the revive flight. False when nothing was
  // spent.
  bool OnAccept();
  // Closes; kinds 1, 2 and 4 end the run as a declined revive, 0 and 3 as a death.
  void OnDecline();

  const ReviveOffer& Offer() const { return offer_; }

 private:
  ReviveOffer offer_;
};
