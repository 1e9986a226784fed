#include "KivSystem/Application.h"

#include "text/TextInput.h"

namespace kiv {

Application::Application() = default;

Application::~Application() { started = false; }

void Application::Start() {
  started = true;
  delete TextInput::Current();  // a repeated start keeps one input
  auto* input = new TextInput();  // becomes the current text input
  input->max_length = kTextInputMaxLength;
}

void Application::Shutdown() {
  // The destructor clears the current-input pointer.
  delete TextInput::Current();
}

}  // namespace kiv
