/*
 * Both pop-ups let their base class handle the answer and add the effect on the game around it.
 * The exit question relies on a flag in the pop-up services, raised in Open and cleared in
 * OnDecline; the connectivity error marks other screens of the pop-up layer for closing once it
 * becomes active.
 */
#include "GameStates/PopUps/GS_PopUpSystem.h"

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/PopUpServices.h"
#include "Profile/AppTrackingManager.h"

GS_PopUpExitGame::GS_PopUpExitGame()
    : GS_PopUpConfirmation(
          PopUpConfirmationDesc(kiv::String("$STR_EXIT_GAME_TITLE"), kiv::String("$STR_EXIT_GAME_BODY"), true), nullptr,
          kKind) {}

std::shared_ptr<GS_PopUpExitGame> GS_PopUpExitGame::Open() {
  // A refused raise means the question is already pending, so the caller gets null and no second
  // one is made.
  if (!PopUpServices::Get().RaiseExitQuestion()) return nullptr;
  auto question = std::make_shared<GS_PopUpExitGame>();
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(question, kPriority, kPopUpLayer);
  return question;
}

void GS_PopUpExitGame::OnAccept() {
  if (Closed()) return;
  GS_PopUpConfirmation::OnAccept();
  // Tracking is told of the pause (and saves its record) before the game prepares to leave.
  if (AppTrackingManager* tracking = AppTrackingManager::Instance()) tracking->OnPause();
  PopUpServices::Get().PrepareForExit();
}

void GS_PopUpExitGame::OnDecline() {
  if (Closed()) return;
  GS_PopUpConfirmation::OnDecline();
  PopUpServices::Get().ClearExitQuestion();
}

GS_PopUpNoConnectivity::GS_PopUpNoConnectivity(const kiv::String& message, const kiv::String& buttonLabel)
    : GS_PopUpMessage(PopUpMessageDesc::ForError(kiv::String(kCaption), message, true, buttonLabel), nullptr, kKind) {}

void GS_PopUpNoConnectivity::OnActivate(std::int32_t uncovered) {
  GS_PopUpMessage::OnActivate(uncovered);
  const ScreenGroup* group = ScreenGroup::Instance();
  if (!group) return;
  for (const std::int32_t kind : kClosedKinds) {
    const ScreenPtr found = group->FindScreen(kind, kPopUpLayer);
    // A screen that is already closing is left alone; the others get both the closing state and
    // the close request.
    if (!found || found->groupState == kClosing) continue;
    found->groupState = kClosing;
    found->lifeFlags |= ScreenBase::kCloseRequested;
  }
}

void GS_PopUpNoConnectivity::OnAccept() {
  if (Closed()) return;
  PlaySound(kiv::String(PopUpMessageDesc::kClickSound));
  GS_PopUpMessage::OnAccept();
}
