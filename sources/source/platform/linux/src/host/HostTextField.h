#pragma once
// The desktop's keyboard text field: shown (SDL text input started, registered as the engine's
// keyboard text field) when the engine's text input begins, hidden when it closes. In headless
// runs no SDL call is made; the field still registers so that tests can type into it.
#include "ios/KeyboardTextField.h"

namespace host {

class HostTextField final : public ios::KeyboardTextField {
 public:
  explicit HostTextField(bool useSdl);
  ~HostTextField() override;

  // Connects the field to the engine's text input (its show and hide hooks).
  void Install();
  void Show();
  bool Shown() const { return shown_; }

  void ResignFirstResponder() override;
  void RemoveFromSuperview() override { shown_ = false; }

 private:
  ios::CustomTextFieldDelegate delegate_;
  bool useSdl_;
  bool shown_ = false;
  bool installed_ = false;
};

}  // namespace host
