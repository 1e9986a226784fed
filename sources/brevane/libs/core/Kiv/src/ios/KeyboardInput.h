#pragma once
// The engine's keyboard text input as the platform glue sees it: the view closes it when the
// on-screen keyboard hides, and the keyboard text field's delegate offers it every edit and the
// return key. The text layer's TextInput is the implementation; the application's start makes the
// process-wide one through the maker the text layer installs (the platform glue sits below the
// text layer and cannot name it).
#include <cstdint>

namespace ios {

class KeyboardInput {
 public:
  // Makes the process-wide input with a maximum length; it becomes the current input.
  using Maker = KeyboardInput* (*)(std::uint32_t maxLength);

  KeyboardInput(const KeyboardInput&) = delete;
  KeyboardInput& operator=(const KeyboardInput&) = delete;
  // Clears the current-input pointer when it names this input.
  virtual ~KeyboardInput();

  // The current input, null when there is none.
  static KeyboardInput* Current();
  static void SetMaker(Maker maker);
  // A new input made by the installed maker; null without a maker.
  static KeyboardInput* Make(std::uint32_t maxLength);

  // The longest text the field may hold, in UTF-16 units.
  virtual std::uint32_t MaxLength() const = 0;
  // The field's whole text with an edit applied; false refuses the edit.
  virtual bool OfferFieldText(const char* utf8) = 0;
  // The keyboard's return key.
  virtual void PressReturn() = 0;
  // Ends input and hides the keyboard.
  virtual void Close() = 0;

 protected:
  // Becomes the current input.
  KeyboardInput();
};

}  // namespace ios
