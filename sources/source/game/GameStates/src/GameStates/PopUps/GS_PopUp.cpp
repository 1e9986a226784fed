#include "GameStates/PopUps/GS_PopUp.h"

#include <utility>

GS_PopUp::GS_PopUp(std::int32_t popUpKind, std::string scene) : GameState(kStateId, std::move(scene)) {
  groupKind = popUpKind;
}

void GS_PopUp::Close() {
  closed_ = true;
  RequestClose();
}
