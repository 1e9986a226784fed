#pragma once
// The keyboard text field: the platform's single-line field whose edits feed the engine's keyboard
// text input. The field holds its text in UTF-16 units, as platform text fields count it; every
// edit is first offered to the field's delegate, which checks it against the text input's maximum
// length and character filter and mirrors the whole accepted text into the input.
#include <cstdint>
#include <string>

namespace ios {

class KeyboardTextField;

class CustomTextFieldDelegate {
 public:
  virtual ~CustomTextFieldDelegate() = default;
  // The field's text with [location, location + length) replaced (UTF-16 units; the range is
  // clamped to the text). Refused when longer than the input's maximum length or when the filter
  // refuses a character; otherwise the input's buffer becomes the whole new text.
  virtual bool ShouldChangeCharactersInRange(KeyboardTextField& field, std::uint32_t location, std::uint32_t length,
                                             const std::u16string& replacement);
  // The return key: calls the input's return handler when one is set; never inserts a line break.
  virtual bool ShouldReturn(KeyboardTextField& field);
  virtual void OnUpdated(KeyboardTextField&) {}
};

class KeyboardTextField {
 public:
  KeyboardTextField() = default;
  KeyboardTextField(const KeyboardTextField&) = delete;
  KeyboardTextField& operator=(const KeyboardTextField&) = delete;
  virtual ~KeyboardTextField();

  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string text) { text_ = std::move(text); }
  void SetDelegate(CustomTextFieldDelegate* delegate) { delegate_ = delegate; }

  // Platform edits: each asks the delegate and applies the edit only when it agrees.
  bool ReplaceCharacters(std::uint32_t location, std::uint32_t length, const std::u16string& replacement);
  // Typed text, inserted at the end (where the caret of a single-line entry is).
  bool InsertText(const char* utf8);
  // Deletes the last character (a surrogate pair as one).
  bool DeleteBackward();
  void PressReturn();

  // What the platform does when the keyboard is hidden.
  virtual void ResignFirstResponder() {}
  virtual void RemoveFromSuperview() {}

 private:
  std::u16string text_;
  CustomTextFieldDelegate* delegate_ = nullptr;
};

// The engine's one registered keyboard text field (null: none shown).
void RegisterKeyboardTextField(KeyboardTextField* field);
KeyboardTextField* RegisteredKeyboardTextField();
// Resigns and removes the registered field; nothing when none is registered.
void HideKeyboard();

// UTF-8 <-> UTF-16. Ill-formed input ends the decoded text at its fault; a lone surrogate
// becomes U+FFFD.
std::u16string Utf8ToUtf16(const char* utf8);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace ios
