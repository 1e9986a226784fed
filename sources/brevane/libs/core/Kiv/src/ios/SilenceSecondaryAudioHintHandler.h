#pragma once
// Whether other applications' audio should silence the game's music. A desktop has no system-wide
// hint, so no audio ever asks for it: IsOtherAudioPlaying answers false, and the installed
// callback is only kept (the host or a test may call it with the flag).
#include <cstdint>

class SilenceSecondaryAudioHintHandler {
 public:
  // 1: silence the game's music; 0: it may play again.
  using Callback = void (*)(std::int32_t silence);

  // The single handler, made on first use.
  static SilenceSecondaryAudioHintHandler& Instance();
  void initHandler() { m_callback = nullptr; }
  void setSecondaryAudioHintCallback(Callback callback) { m_callback = callback; }
  // Passes a hint to the callback, when one is set.
  void handle_secondaryAudioHintNotification(bool silence) const {
    if (m_callback) m_callback(silence ? 1 : 0);
  }
  Callback callback() const { return m_callback; }

 private:
  Callback m_callback = nullptr;
};

// Makes the handler on first use and stores the callback.
void InstallSilenceSecondaryAudioHintHandler(SilenceSecondaryAudioHintHandler::Callback callback);
// Other audio never asks the game's music to give way on the desktop.
bool IsOtherAudioPlaying();
