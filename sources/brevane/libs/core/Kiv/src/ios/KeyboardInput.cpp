#include "ios/KeyboardInput.h"

namespace ios {
namespace {
KeyboardInput* g_current = nullptr;
// Constant-initialised: a maker installed while static objects are made is never overwritten.
KeyboardInput::Maker g_maker = nullptr;
}  // namespace

KeyboardInput::KeyboardInput() { g_current = this; }

KeyboardInput::~KeyboardInput() {
  if (g_current == this) g_current = nullptr;
}

KeyboardInput* KeyboardInput::Current() { return g_current; }

void KeyboardInput::SetMaker(Maker maker) { g_maker = maker; }

KeyboardInput* KeyboardInput::Make(std::uint32_t maxLength) { return g_maker ? g_maker(maxLength) : nullptr; }

}  // namespace ios
