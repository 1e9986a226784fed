#include "KivSystem/Application.h"

#include "ios/KeyboardInput.h"

namespace kiv {

Application::Application() = default;

Application::~Application() { started = false; }

void Application::Start() {
  started = true;
  delete ios::KeyboardInput::Current();           // a repeated start keeps one input
  ios::KeyboardInput::Make(kTextInputMaxLength);  // becomes the current text input
}

void Application::Shutdown() {
  // The destructor clears the current-input pointer.
  delete ios::KeyboardInput::Current();
}

}  // namespace kiv
