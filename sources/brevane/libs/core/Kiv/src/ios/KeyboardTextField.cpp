/*
 * Runs each edit of a text field past a delegate, which judges the whole resulting text rather
 * than the typed fragment, and only then changes the stored UTF-16 text. Insertion and backward
 * deletion are both reduced to one replace call, so they pass the same check. The delegate hands
 * the candidate text to the current KeyboardInput as UTF-8, which puts the conversions here on the
 * path between field and input. A file-wide pointer names the registered field until it is hidden,
 * replaced or destroyed.
 */
#include "ios/KeyboardTextField.h"

#include <vector>

#include "core/Utf8.h"
#include "ios/KeyboardInput.h"

namespace ios {
namespace {
KeyboardTextField* g_field = nullptr;

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The text with [location, location + length) replaced; the range is clamped to the text.
std::u16string Replaced(const std::u16string& text, std::uint32_t location, std::uint32_t length,
                        const std::u16string& replacement) {
  // Clamping the start first keeps the subtraction below from wrapping: in a text of 5 units,
  // location 9 becomes 5 and the count 0, so the replacement is appended.
  const std::size_t start = location < text.size() ? location : text.size();
  const std::size_t count = length < text.size() - start ? length : text.size() - start;
  std::u16string out = text;
  out.replace(start, count, replacement);
  return out;
}
}  // namespace

std::u16string Utf8ToUtf16(const char* utf8) {
  std::u16string out;
  if (!utf8) return out;
  // A code point takes at least one byte, so the byte length bounds the count; the extra element
  // keeps the buffer non-empty for an empty string.
  std::vector<std::uint32_t> cps(std::char_traits<char>::length(utf8) + 1);
  std::uint32_t count = 0;
  Utf8ToUtf32(utf8, cps.data(), &count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t c = cps[i];
    if (c > 0xFFFF) {
      // Beyond U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper bits
      // give 0xD83D and lower ten bits 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::vector<std::uint32_t> cps;
  cps.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
      cps.push_back(0x10000 + ((std::uint32_t{u} - 0xD800) << 10) + (std::uint32_t{text[i + 1]} - 0xDC00));
      ++i;
    } else if (IsHigh(u) || IsLow(u)) {
      cps.push_back(kReplacementCodepoint);
    } else {
      cps.push_back(u);
    }
  }
  // Four bytes is the longest UTF-8 form of a code point, so this is the upper bound; the string
  // is cut to the written length afterwards.
  std::string out(cps.size() * 4, '\0');
  std::uint32_t n = 0;
  Utf32ToUtf8(cps.data(), static_cast<std::uint32_t>(cps.size()), reinterpret_cast<std::uint8_t*>(out.data()), &n);
  out.resize(n);
  return out;
}

bool CustomTextFieldDelegate::ShouldChangeCharactersInRange(KeyboardTextField& field, std::uint32_t location,
                                                            std::uint32_t length, const std::u16string& replacement) {
  const std::u16string text = Replaced(field.Text(), location, length, replacement);
  KeyboardInput* input = KeyboardInput::Current();
  if (!input) return true;
  if (text.size() > input->MaxLength()) return false;
  // The input decodes the UTF-8 form, applies the filter and mirrors the whole text.
  return input->OfferFieldText(Utf16ToUtf8(text).c_str());
}

bool CustomTextFieldDelegate::ShouldReturn(KeyboardTextField&) {
  if (KeyboardInput* input = KeyboardInput::Current()) input->PressReturn();
  return false;
}

KeyboardTextField::~KeyboardTextField() {
  if (g_field == this) g_field = nullptr;
}

bool KeyboardTextField::ReplaceCharacters(std::uint32_t location, std::uint32_t length,
                                          const std::u16string& replacement) {
  // By the time the delegate agrees, the input may already hold the new text, so the same Replaced
  // call must follow here to keep both in step.
  if (delegate_ && !delegate_->ShouldChangeCharactersInRange(*this, location, length, replacement)) return false;
  text_ = Replaced(text_, location, length, replacement);
  if (delegate_) delegate_->OnUpdated(*this);
  return true;
}

bool KeyboardTextField::InsertText(const char* utf8) {
  return ReplaceCharacters(static_cast<std::uint32_t>(text_.size()), 0, Utf8ToUtf16(utf8));
}

bool KeyboardTextField::DeleteBackward() {
  if (text_.empty()) return false;
  std::uint32_t n = 1;
  // Removing one half of a pair would leave a lone surrogate, which Utf16ToUtf8 turns into U+FFFD.
  if (text_.size() >= 2 && IsLow(text_.back()) && IsHigh(text_[text_.size() - 2])) n = 2;
  return ReplaceCharacters(static_cast<std::uint32_t>(text_.size()) - n, n, u"");
}

void KeyboardTextField::PressReturn() {
  if (delegate_) delegate_->ShouldReturn(*this);
}

void RegisterKeyboardTextField(KeyboardTextField* field) { g_field = field; }
KeyboardTextField* RegisteredKeyboardTextField() { return g_field; }

void HideKeyboard() {
  KeyboardTextField* field = g_field;
  if (!field) return;
  field->ResignFirstResponder();
  field->RemoveFromSuperview();
  // Cleared last, so the field is still the registered one while the two calls above run.
  g_field = nullptr;  // no field is shown any more
}

}  // namespace ios
