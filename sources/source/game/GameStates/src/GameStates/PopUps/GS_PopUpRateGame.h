#pragma once
// GS_PopUpRateGame: the invitation to rate the game in the store (a confirmation of kind 36 on
// "popups/rate_game": "$STR_RATE_SURE", "$STR_RATE_NEVER" and a third button, later). Whether it is
// due follows the profile's rate-game record, the last run's end, the connection and an online
// switch (the online game configuration's "rate_game_popup"): at most five prompts, the first once a
// mission of at least 5 was finished, the others after five finished runs and three days. Every
// prompt shown counts (RecordPrompt when the pop-up goes). Where the platform has its own review
// prompt it is asked instead; the desktop has none, so the pop-up is the path.
#include <cstdint>
#include <memory>
#include <string>

#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"

// What the invitation asks of the game: the connection (Wi-Fi or internet), the time (seconds since
// 1970), and the store's review page through the in-game browser.
class RateGameServices {
 public:
  virtual ~RateGameServices() = default;
  virtual bool IsConnectionAvailable() = 0;
  virtual std::int64_t Now() = 0;
  virtual void OpenStoreReview() = 0;
};

class GS_PopUpRateGame : public GS_PopUpConfirmation {
 public:
  static constexpr std::int32_t kPopUpKind = 36;
  static constexpr std::int32_t kPriority = 37;
  static constexpr std::int32_t kLayer = 2;
  static constexpr const char* kScene = "popups/rate_game";
  static constexpr std::int64_t kSecondsPerDay = 86400;
  static constexpr std::uint32_t kMaxPrompts = 5;

  GS_PopUpRateGame();

  // Allows or forbids the invitation from the online side (allowed until told otherwise), with a
  // log line.
  static void SetShouldShowOnline(bool allowed);
  // Whether the online side allows the invitation.
  static bool RateGameAllowedOnline();
  // The game's side (null: a stand-in that logs once and answers no connection).
  static void SetServices(RateGameServices* services);

  // Whether the invitation is due now.
  static bool ShouldShow();
  // The platform's review prompt when there is one (a prompt counted), else Open.
  static void Show();
  // Creates the pop-up and opens it (priority 37, layer 2).
  static std::shared_ptr<GS_PopUpRateGame> Open();
  // One prompt more, the runs since zeroed, the time stamped.
  static void RecordPrompt();

  // The confirmation's widgets, then the labelled later button ("btn_later").
  void BuildUi() override;
  // Connects the later button's click.
  void OnActivate(std::int32_t uncovered) override;
  // Rate: the store's review page, no more invitations.
  void OnAccept() override;
  // Never: no more invitations.
  void OnDecline() override;
  // Later (and the back key, and a tap beside the pop-up): after more than three prompts there
  // is no further one.
  void OnLater();
  void OnBack() override { OnLater(); }
  // Every exit counts the prompt.
  void OnExit() override;

  const std::string laterLabel = "$STR_RATE_LATER";
  const std::string laterSound = "sfx_ui_select";

 private:
  std::shared_ptr<ButtonContainer> laterButton_;
};
