/*
 * Keeps the installed factory and its context as one pair under a mutex, so neither is ever used
 * with another installation's partner.
 */
#include "pell_audio_output_backend.h"

#include <mutex>

namespace pell {
namespace {

std::mutex g_factory_mutex;
AudioOutputBackendFactory g_factory = nullptr;
void* g_context = nullptr;

}  // namespace

void SetAudioOutputBackendFactory(AudioOutputBackendFactory factory, void* context) {
  std::lock_guard<std::mutex> lock(g_factory_mutex);
  g_factory = factory;
  g_context = context;
}

PellUnique<AudioOutputBackend> MakeAudioOutputBackend() {
  AudioOutputBackendFactory factory;
  void* context;
  {
    std::lock_guard<std::mutex> lock(g_factory_mutex);
    factory = g_factory;
    context = g_context;
  }
  // Called after the lock is released, so a factory may install another.
  return factory ? factory(context) : nullptr;
}

}  // namespace pell
