/*
 * Decides when to invite the player to rate the game, shows the invitation and keeps the answer in
 * the profile. ShouldShow tests the conditions; Show tries the system's review request and falls
 * back on Open, which queues the pop-up. Each answer may change rateState, where only 1 allows
 * further invitations, and OnExit counts the prompt. Connection, time and store page come from a
 * replaceable service object, with a built-in substitute when none is set.
 */
#include "GameStates/PopUps/GS_PopUpRateGame.h"

#include "WickLoader/Widgets/WidgetContainer.h"

#include "WickLoader/Widgets/ButtonContainer.h"

#include <atomic>
#include <cmath>
#include <algorithm>

#include "GameModes/PopUpGate.h"
#include "Profile/MgrStatistics.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"
#include "ios/GameBridge.h"

namespace {
// Atomic, so it can be set on one thread while ShouldShow reads it on another; invitations are
// allowed until told otherwise.
std::atomic<bool> g_rateGameAllowedOnline{true};

// Stands in for the game: no connection, so no invitation.
class AbsentRateGameServices : public RateGameServices {
 public:
  // The comma operator logs first and then yields false, which makes ShouldShow refuse.
  bool IsConnectionAvailable() override { return Absent(), false; }
  std::int64_t Now() override { return Absent(), 0; }
  void OpenStoreReview() override { Absent(); }

 private:
  void Absent() {
    if (logged_) return;
    logged_ = true;
    KIV_LOG(kiv::kLogWarning, "no rate-game services: no invitation to rate");
  }
  bool logged_ = false;
};

AbsentRateGameServices g_absent;
RateGameServices* g_services = nullptr;

RateGameServices& Services() { return g_services ? *g_services : g_absent; }

PlayerProfile* Profile() {
  ProfileManager* profiles = ProfileManager::Instance();
  return profiles ? profiles->GetProfile() : nullptr;
}

// Points into the profile itself, so it is fetched anew for each use and is null without a
// profile.
PlayerProfile::RateGameRecord* Record() {
  PlayerProfile* profile = Profile();
  return profile ? &profile->rateGame : nullptr;
}

// A changed record is the profile's change: it is written with the frame's save, so an answer
// (or a prompt counted) holds after the program ends.
void RecordChanged() {
  if (PlayerProfile* profile = Profile()) profile->NotifyListeners();
}

// The last run was completed: the level-end statistic is 2, within the float tolerance.
bool LastLevelCompleted() {
  const MgrStatistics* statistics = MgrStatistics::Instance();
  const float end = statistics ? statistics->GetStat(MgrStatistics::kLevelEnd) : 0.0f;
  const float scale = std::max(std::fabs(end), 2.0f);
  // The tolerance grows with the larger value: for 2 it is about 0.00000024. Without statistics
  // end is 0 and the test fails.
  return std::fabs(end - 2.0f) <= scale * 1.1920929e-7f;
}
}  // namespace

namespace {
// Rate ("btn_accept") and never ("btn_close") on the invitation's own scene.
PopUpConfirmationDesc RateDesc() {
  PopUpConfirmationDesc desc = PopUpConfirmationDesc::InitTitled(
      kiv::String(GS_PopUpRateGame::kScene), kiv::String("$STR_RATE_TITLE"), kiv::String("$STR_RATE_BODY"), true);
  desc.message.buttonLabel = kiv::String("$STR_RATE_SURE");
  desc.noLabel = kiv::String("$STR_RATE_NEVER");
  return desc;
}
}  // namespace

// No answer slot is passed, because the overrides write the answer to the profile's record.
GS_PopUpRateGame::GS_PopUpRateGame() : GS_PopUpConfirmation(RateDesc(), nullptr, kPopUpKind) {}

void GS_PopUpRateGame::BuildUi() {
  GS_PopUpConfirmation::BuildUi();
  const std::shared_ptr<Widget> later = Scene() ? Scene()->FindDescendant(kiv::String("btn_later")) : nullptr;
  if (!kiv::IsKindOf<ButtonContainer>(later.get())) return;
  laterButton_ = std::static_pointer_cast<ButtonContainer>(later);
  SetButtonLabel(laterButton_, kiv::String(laterLabel.c_str()));
}

void GS_PopUpRateGame::OnActivate(std::int32_t uncovered) {
  GS_PopUpConfirmation::OnActivate(uncovered);
  ConnectClick(laterButton_, [this] {
    PlaySound(kiv::String(laterSound.c_str()));
    OnLater();
  });
}

void GS_PopUpRateGame::SetShouldShowOnline(bool allowed) {
  g_rateGameAllowedOnline.store(allowed);
  KIV_LOG(kiv::kLogInfo, "GS_PopUpRateGame::SetShouldShowOnline: %s", allowed ? "true" : "false");
}

bool GS_PopUpRateGame::RateGameAllowedOnline() { return g_rateGameAllowedOnline.load(); }

// Held as a plain pointer: the caller keeps ownership and must set null, which brings back the
// substitute, before destroying the object.
void GS_PopUpRateGame::SetServices(RateGameServices* services) { g_services = services; }

bool GS_PopUpRateGame::ShouldShow() {
  if (!RateGameAllowedOnline()) return false;
  if (!Services().IsConnectionAvailable()) return false;
  if (!LastLevelCompleted()) return false;
  const PlayerProfile::RateGameRecord* record = Record();
  if (!record || record->rateState != 1) return false;
  // The first invitation depends on missionMark alone; the run and time conditions below apply
  // from the second on.
  if (record->promptCount == 0) return record->missionMark >= 5;
  if (record->promptCount >= kMaxPrompts) return false;
  if (record->runsSincePrompt < 5) return false;
  // The division drops fractions: 2.9 days count as 2 and are refused, 3.0 pass. A stored time of
  // 0 skips the wait.
  return record->lastPromptTime == 0 || (Services().Now() - record->lastPromptTime) / kSecondsPerDay >= 3;
}

void GS_PopUpRateGame::Show() {
  if (GameBridge::RequestReview()) {
    // Counted here because no pop-up opens on this path, so OnExit will not do it.
    RecordPrompt();
    return;
  }
  Open();
}

std::shared_ptr<GS_PopUpRateGame> GS_PopUpRateGame::Open() {
  auto popUp = std::make_shared<GS_PopUpRateGame>();
  if (PopUpGate* gate = PopUpGate::Instance()) {
    gate->AddPopUp(popUp, kPriority, kLayer);
  } else if (ScreenGroup* group = ScreenGroup::Instance()) {
    group->AddScreen(popUp, kPriority, kLayer);
  } else {
    KIV_LOG(kiv::kLogWarning, "[GS_PopUpRateGame] no pop-up queue: no invitation");
  }
  // Returned even when there was no queue to take it, so a result does not prove that the
  // invitation is showing.
  return popUp;
}

void GS_PopUpRateGame::RecordPrompt() {
  PlayerProfile::RateGameRecord* record = Record();
  if (!record) return;
  ++record->promptCount;
  // Restarts the run count and, with the time below, the waiting period that ShouldShow checks.
  record->runsSincePrompt = 0;
  record->lastPromptTime = Services().Now();
  RecordChanged();
}

void GS_PopUpRateGame::OnAccept() {
  if (Closed()) return;
  GS_PopUpConfirmation::OnAccept();
  // Any value but 1 ends the invitations; rating leaves 0, declining leaves 2.
  if (PlayerProfile::RateGameRecord* record = Record()) record->rateState = 0;
  RecordChanged();
  // Comes last, so the answer has been recorded and reported before the store page opens.
  Services().OpenStoreReview();
}

void GS_PopUpRateGame::OnDecline() {
  if (Closed()) return;
  GS_PopUpConfirmation::OnDecline();
  if (PlayerProfile::RateGameRecord* record = Record()) record->rateState = 2;
  RecordChanged();
}

void GS_PopUpRateGame::OnLater() {
  if (Closed()) return;
  // The prompt on screen is not yet in the count, as OnExit adds it. With 3 earlier prompts the
  // state stays 1; with 4, postponing once more turns it into 2, as if declined.
  if (PlayerProfile::RateGameRecord* record = Record(); record && record->promptCount > 3) record->rateState = 2;
  RecordChanged();
  Close();
}

void GS_PopUpRateGame::OnExit() {
  GS_PopUpConfirmation::OnExit();
  // Placed at the exit so that rating, declining and postponing all count as one prompt without
  // each handler doing it.
  RecordPrompt();
}
