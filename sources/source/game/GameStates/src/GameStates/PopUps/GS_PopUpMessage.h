#pragma once
// GS_PopUpMessage: the message pop-up: a title and a text, both text keys that the pop-up looks up
// when it is shown, and the pop-up kind.
#include <cstdint>
#include <string>

#include "GameStates/PopUps/GS_PopUp.h"

struct PopUpMessageDesc {
  std::string titleKey;
  std::string textKey;
  std::int32_t kind = 0;
};

class GS_PopUpMessage : public GS_PopUp {
 public:
  explicit GS_PopUpMessage(PopUpMessageDesc desc) : GS_PopUp(desc.kind), desc_(std::move(desc)) {}

  const PopUpMessageDesc& Desc() const { return desc_; }

 private:
  PopUpMessageDesc desc_;
};
