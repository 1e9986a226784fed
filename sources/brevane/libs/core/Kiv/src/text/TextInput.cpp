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
ios::KeyboardInput* MakeTextInput(std::uint32_t max_length) {
  auto* input = new TextInput();
  input->max_length = max_length;
  return input;
}
[[maybe_unused]] const bool g_maker_installed = (ios::KeyboardInput::SetMaker(&MakeTextInput), true);

// Strict decoding of a whole text; on a fault, the code points before it.
std::vector<std::uint32_t> Decode(const char* utf8, std::size_t length) {
  std::vector<std::uint32_t> out(length + 1);
  std::uint32_t count = 0;
  Utf8ToUtf32(utf8, out.data(), &count);
  out.resize(count);
  return out;
}
}  // namespace

TextInput::TextInput() { g_current = this; }

TextInput::~TextInput() {
  if (g_current == this) g_current = nullptr;
}

TextInput* TextInput::Current() { return g_current; }

void TextInput::SetKeyboardHooks(KeyboardHooks hooks) { Hooks() = std::move(hooks); }

void TextInput::AppendText(const char* utf8) {
  if (!utf8) return;
  const std::size_t length = std::strlen(utf8);
  if (length + 1 > kMaxTextBytes) return;
  const std::vector<std::uint32_t> decoded = Decode(utf8, length);
  if (code_points.size() + decoded.size() >= kMaxCodepoints) return;
  for (std::uint32_t c : decoded) {
    if (!filter || filter(c)) code_points.push_back(c);
  }
}

void TextInput::Close() {
  active = false;
  if (Hooks().hide) Hooks().hide();
  std::vector<std::uint32_t>().swap(code_points);
}

void TextInput::Begin(Filter new_filter, ReturnHandler new_on_return, std::uint32_t new_max_length) {
  filter = std::move(new_filter);
  on_return = std::move(new_on_return);
  max_length = new_max_length;
  code_points.clear();
  active = true;
  if (Hooks().show) Hooks().show();
}

bool TextInput::OfferFieldText(const char* utf8) {
  const char* text = utf8 ? utf8 : "";
  const std::size_t length = std::strlen(text);
  const std::vector<std::uint32_t> decoded = Decode(text, length);
  std::uint64_t units = 0;  // the field counts UTF-16 units
  for (std::uint32_t c : decoded) units += c > 0xFFFF ? 2 : 1;
  if (units > max_length) return false;
  if (filter) {
    for (std::uint32_t c : decoded) {
      if (!filter(c)) return false;
    }
  }
  code_points.clear();
  AppendText(text);
  return true;
}

void TextInput::PressReturn() {
  if (on_return) on_return();
}

std::string TextInput::Text() const {
  std::string out(code_points.size() * 4, '\0');
  std::uint32_t n = 0;
  Utf32ToUtf8(code_points.data(), static_cast<std::uint32_t>(code_points.size()),
              reinterpret_cast<std::uint8_t*>(out.data()), &n);
  out.resize(n);
  return out;
}
