/*
 * Gives a test a fresh mixer singleton and a capture slot for the output factory, then clears both
 * when the test is done.
 */
#include "testkit/PellOutput.h"

#include "pell_minibus_system.h"

namespace testkit {

PellCaptureOutput::PellCaptureOutput(const pell::AudioCaptureSettings& settings) {
  slot_.settings = settings;
  pell::MiniBusManager::DestroyInstance();
  pell::SetAudioOutputBackendFactory(&pell::AudioCaptureBackendFactory, &slot_);
}

PellCaptureOutput::~PellCaptureOutput() {
  pell::SetAudioOutputBackendFactory(nullptr, nullptr);
  pell::MiniBusManager::DestroyInstance();
}

}  // namespace testkit
