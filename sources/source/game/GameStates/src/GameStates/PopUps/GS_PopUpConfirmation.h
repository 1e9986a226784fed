#pragma once
// GS_PopUpConfirmation: a yes/no question. Made with an answer slot, it writes 1 for yes and 2 for
// no when it closes with one of its buttons.
#include <cstdint>
#include <memory>
#include <string>

#include "GameStates/PopUps/GS_PopUp.h"

struct PopUpConfirmationDesc {
  PopUpConfirmationDesc(std::string title, std::string text, std::string yes = "$STR_UI_YES",
                        std::string no = "$STR_UI_NO")
      : titleKey(std::move(title)), textKey(std::move(text)), yesLabel(std::move(yes)), noLabel(std::move(no)) {}
  std::string titleKey;
  std::string textKey;
  std::string yesLabel;
  std::string noLabel;
};

class GS_PopUpConfirmation : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 42;

  GS_PopUpConfirmation(PopUpConfirmationDesc desc, std::shared_ptr<std::int32_t> answer)
      : GS_PopUp(kPopUpKind), desc_(std::move(desc)) {
    answerSlot = std::move(answer);
  }
  const PopUpConfirmationDesc& Desc() const { return desc_; }
  void OnYes() { Answer(1); }
  void OnNo() { Answer(2); }

 private:
  PopUpConfirmationDesc desc_;
};
