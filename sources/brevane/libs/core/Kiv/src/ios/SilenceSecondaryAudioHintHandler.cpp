/*
 * Creates the one handler on first use, running initHandler before anyone can reach it, so a
 * callback installed through Instance is not cleared again.
 */
#include "ios/SilenceSecondaryAudioHintHandler.h"

SilenceSecondaryAudioHintHandler& SilenceSecondaryAudioHintHandler::Instance() {
  static auto* handler = [] {
    auto* made = new SilenceSecondaryAudioHintHandler();
    made->initHandler();
    return made;
  }();
  return *handler;
}

void InstallSilenceSecondaryAudioHintHandler(SilenceSecondaryAudioHintHandler::Callback callback) {
  SilenceSecondaryAudioHintHandler::Instance().setSecondaryAudioHintCallback(callback);
}

bool IsOtherAudioPlaying() { return false; }
