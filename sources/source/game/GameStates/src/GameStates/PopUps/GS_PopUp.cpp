#include "GameStates/PopUps/GS_PopUp.h"

#include <utility>

#include "GameStates/AppModeFlags.h"

GS_PopUp::GS_PopUp(std::int32_t popUpKind, std::string scene) : GameState(kStateId, std::move(scene)) {
  groupKind = popUpKind;
}

void GS_PopUp::Close() {
  const bool first = !closed_;
  closed_ = true;
  RequestClose();
  if (first) closedSignal.Emit();
}

void GS_PopUp::Answer(std::int32_t answer) {
  if (Closed()) return;
  if (answerSlot) *answerSlot = answer;
  Close();
}

void GS_PopUp::OnActivate(std::int32_t) { ReportAppModeFlag(AppModeFlag::kPopUp, true); }

void GS_PopUp::OnDeactivate() { ReportAppModeFlag(AppModeFlag::kPopUp, false); }
