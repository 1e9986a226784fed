/*
 * Keeps typed text as decoded code points and checks an edit from the platform's field before
 * taking it over. An input runs from Begin, which resets the state and shows the keyboard, through
 * OfferFieldText calls that replace the whole text, to Close. Current answers the input
 * constructed last, through a plain pointer that owns nothing.
 */
#include "text/TextInput.h"

#include <cstring>
#include <utility>

#include "core/Utf8.h"

namespace {
TextInput* g_current = nullptr;

TextInput::KeyboardHooks& Hooks() {
  static TextInput::KeyboardHooks hooks;
  return hooks;
}

// The application's start makes the process-wide input through the platform glue, which cannot name
// this layer: the maker is installed with this file, which every program that uses the input links.
ios::KeyboardInput* MakeTextInput(std::uint32_t maxLength) {
  auto* input = new TextInput();
  input->maxLength = maxLength;
  return input;
}
[[maybe_unused]] const bool g_maker_installed = (ios::KeyboardInput::SetMaker(&MakeTextInput), true);

// Strict decoding of a whole text; on a fault, the code points before it.
std::vector<std::uint32_t> Decode(const char* utf8, std::size_t length) {
  // UTF-8 gives at most one code point per byte, so length + 1 slots are enough.
  std::vector<std::uint32_t> out(length + 1);
  std::uint32_t count = 0;
  Utf8ToUtf32(utf8, out.data(), &count);
  out.resize(count);
  return out;
}
}  // namespace

TextInput::TextInput() { g_current = this; }

TextInput::~TextInput() {
  // A newer input may have taken the pointer over, and then it must stay.
  if (g_current == this) g_current = nullptr;
}

TextInput* TextInput::Current() { return g_current; }

void TextInput::SetKeyboardHooks(KeyboardHooks hooks) { Hooks() = std::move(hooks); }

void TextInput::AppendText(const char* utf8) {
  if (!utf8) return;
  const std::size_t length = std::strlen(utf8);
  if (length + 1 > kMaxTextBytes) return;
  const std::vector<std::uint32_t> decoded = Decode(utf8, length);
  // Counts the code points before the filter runs, so a text can be dropped whole even when the
  // filter would have thinned it enough.
  if (codePoints.size() + decoded.size() >= kMaxCodepoints) return;
  for (std::uint32_t c : decoded) {
    if (!filter || filter(c)) codePoints.push_back(c);
  }
}

void TextInput::Close() {
  active = false;
  if (Hooks().hide) Hooks().hide();
  // clear() would keep the capacity; swapping with an empty vector gives it up.
  std::vector<std::uint32_t>().swap(codePoints);
}

void TextInput::Begin(Filter newFilter, ReturnHandler newOnReturn, std::uint32_t newMaxLength) {
  filter = std::move(newFilter);
  onReturn = std::move(newOnReturn);
  maxLength = newMaxLength;
  codePoints.clear();
  active = true;
  if (Hooks().show) Hooks().show();
}

bool TextInput::OfferFieldText(const char* utf8) {
  const char* text = utf8 ? utf8 : "";
  const std::size_t length = std::strlen(text);
  const std::vector<std::uint32_t> decoded = Decode(text, length);
  std::uint64_t units = 0;  // the field counts UTF-16 units
  // With a maximum of 2, the letter a followed by U+1F600 counts 1 + 2 = 3 units and is refused.
  for (std::uint32_t c : decoded) units += c > 0xFFFF ? 2 : 1;
  if (units > maxLength) return false;
  if (filter) {
    for (std::uint32_t c : decoded) {
      if (!filter(c)) return false;
    }
  }
  codePoints.clear();
  AppendText(text);
  return true;
}

void TextInput::PressReturn() {
  if (onReturn) onReturn();
}

std::string TextInput::Text() const {
  // A code point takes at most 4 bytes in UTF-8: three ASCII letters reserve 12 bytes and are cut
  // to 3.
  std::string out(codePoints.size() * 4, '\0');
  std::uint32_t n = 0;
  Utf32ToUtf8(codePoints.data(), static_cast<std::uint32_t>(codePoints.size()),
              reinterpret_cast<std::uint8_t*>(out.data()), &n);
  out.resize(n);
  return out;
}
