/*
 * Ties the engine's show and hide hooks to one text field and, when asked, to SDL's text input;
 * the destructor takes both registrations back, because they keep a raw pointer to the field.
 */
#include "host/HostTextField.h"

#include <SDL.h>

#include "text/TextInput.h"

namespace host {

HostTextField::HostTextField(bool useSdl) : useSdl_(useSdl) { SetDelegate(&delegate_); }

HostTextField::~HostTextField() {
  if (ios::RegisteredKeyboardTextField() == this) ios::RegisterKeyboardTextField(nullptr);
  if (installed_) TextInput::SetKeyboardHooks({});
}

void HostTextField::Install() {
  installed_ = true;
  TextInput::SetKeyboardHooks({[this] { Show(); }, [] { ios::HideKeyboard(); }});
}

void HostTextField::Show() {
  SetText(u"");
  ios::RegisterKeyboardTextField(this);
  shown_ = true;
  if (useSdl_) SDL_StartTextInput();
}

void HostTextField::ResignFirstResponder() {
  if (useSdl_) SDL_StopTextInput();
}

}  // namespace host
