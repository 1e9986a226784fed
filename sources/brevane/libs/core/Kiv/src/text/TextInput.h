#pragma once
// TextInput: the engine's one buffer for text typed on the platform's keyboard. The platform's
// text field hands every accepted edit over as UTF-8; the input keeps the whole current text as
// code points, enforces the length limits and the optional character filter, and hides the
// keyboard when input ends. Main thread only. The platform glue reaches it as its keyboard input;
// the application's start makes the process-wide one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ios/KeyboardInput.h"

class TextInput final : public ios::KeyboardInput {
 public:
  using Filter = std::function<bool(std::uint32_t codepoint)>;  // true = accept
  using ReturnHandler = std::function<void()>;

  // What the platform offers for the on-screen keyboard (both optional).
  struct KeyboardHooks {
    std::function<void()> show;
    std::function<void()> hide;
  };

  static constexpr std::uint32_t kDefaultMaxLength = 1024;
  // Texts of this many bytes or more, and totals of this many code points or more, are dropped.
  static constexpr std::uint32_t kMaxTextBytes = 65535;
  static constexpr std::uint32_t kMaxCodepoints = 65536;

  // Inactive, empty, no filter and no return handler, maximum length 1024; becomes the current input.
  TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;
  // Frees the code points and clears the current-input pointer when it names this input.
  ~TextInput() override;

  // The process-wide input, null when there is none.
  static TextInput* Current();
  // Installed by the platform layer; the input calls them to show and hide the keyboard.
  static void SetKeyboardHooks(KeyboardHooks hooks);

  // Appends the decoded text (with a filter, only the code points it accepts). A null text, a text
  // of 65535 bytes or more, or a result of 65536 code points or more appends nothing; ill-formed
  // UTF-8 is cut at its first fault.
  void AppendText(const char* utf8);
  // Ends input: inactive, keyboard hidden, code points emptied and their storage released.
  void Close() override;
  // Starts input: sets the filter, the return handler and the maximum length, empties the text,
  // marks the input active and shows the keyboard.
  void Begin(Filter filter = {}, ReturnHandler onReturn = {}, std::uint32_t maxLength = kDefaultMaxLength);

  // Platform field glue. The field offers its whole text with an edit applied; the edit is refused
  // (false) when the text is longer than the maximum length in UTF-16 units, or when a filter is set
  // and rejects one of its code points; otherwise the buffer becomes that text and the edit is
  // accepted (true).
  bool OfferFieldText(const char* utf8) override;
  // The keyboard's return key: calls the return handler when one is set. Never inserts a line break.
  void PressReturn() override;
  std::uint32_t MaxLength() const override { return maxLength; }

  // The current text as UTF-8.
  std::string Text() const;

  bool active = false;
  Filter filter;
  ReturnHandler onReturn;
  std::vector<std::uint32_t> codePoints;
  std::uint32_t maxLength = kDefaultMaxLength;
};
