#pragma once
// The engine's output driver. It sets up the platform's output unit (through an
// AudioOutputBackend) for a 44 100 Hz interleaved 16-bit stereo stream and renders the mix from
// the unit's callback in fixed-size blocks sized from the hardware I/O buffer. It fades the output
// out and in around Suspend and Resume, restarts the unit about 1.5 s after an audio interruption
// has ended, retries a failed start once a second (six failures at most, and no new set-up while
// another program plays audio), and while the unit cannot play it keeps the mix running into a
// discarded buffer (a fake fill), so the sources advance as if they were heard.
//
// The callback never waits for a driver that is starting or stopping the unit: the platform may
// hold its own device lock around the callback while the driver, holding the driver mutex, asks
// it to stop, so the callback outputs silence while the busy flag is set.
#include <atomic>
#include <cstdint>

#include "pell_audio_output_backend.h"
#include "pell_driver_callback_template.h"

namespace pell {

class DriverIPhoneRemoteIO final : public DriverCallbackTemplate {
 public:
  explicit DriverIPhoneRemoteIO(PellUnique<AudioOutputBackend> backend);
  ~DriverIPhoneRemoteIO() override;

  // Sets up the output (mix rate, default parameters, the unit, the period and the block).
  void Init(std::int32_t argument) override;
  // Stops and releases the unit, then frees the block buffers.
  void Shutdown() override;
  void Suspend() override;
  void Resume() override;
  void RequestReset() override;
  void Update(float seconds) override;

  // The unit's render callback; `reference` is the driver given to the backend's Setup.
  static std::int32_t RenderCallback(void* reference, void* buffer, std::int32_t bytes);
  // The audio session's interruption events for the process's current driver (1 begins one,
  // 0 ends it); ignored while no driver has started its unit.
  static void InterruptionListener(std::uint32_t state);

  // The block size in frames (0 without a block buffer).
  std::int32_t GetBlockFrames();
  // Failed set-ups and starts counted towards the limit of six.
  std::int32_t GetFailedAttempts();

 private:
  // Initialisation with the driver mutex held.
  void InitOutputUnlocked();
  // Creates and starts the unit; on failure the driver keeps needing it.
  void SetupSessionAndUnit();
  void StartUnit();
  void StopUnit();
  void Reactivate();
  // The stop and free steps of Shutdown.
  void StopAndFreeUnlocked();
  // Every field back to its constructed value.
  void ResetFields();
  void Render(std::int16_t* out, std::int32_t frames);
  void FakeFillBuffer(std::int32_t frames);

  PellUnique<AudioOutputBackend> backend_;
  double mixRate_ = 44100.0;
  std::int16_t* block_ = nullptr;
  std::int32_t blockBytes_ = 0;  // -1 when it could not be allocated
  std::int32_t blockFrames_ = 0;
  std::int64_t readPosition_ = 0;  // Q14 frames into the block
  std::int16_t* fakeFill_ = nullptr;
  std::int32_t fakeFillFrames_ = 0;
  bool fadeOutRequested_ = false;
  bool fadeInRequested_ = false;
  std::atomic<bool> resetRequested_{false};  // set from any thread, without the mutex
  bool suspended_ = false;
  bool muted_ = false;
  std::atomic<bool> busy_{false};  // read by the callback without the mutex
  bool needsInit_ = true;
  bool startFailed_ = false;
  bool interrupted_ = false;
  bool interruptionEnded_ = false;
  bool resumePending_ = false;
  std::int32_t failedAttempts_ = 0;
  std::int32_t interruptionDepth_ = 0;
  float retryTimer_ = 0.0f;
  float resumeTimer_ = 0.0f;
  std::int32_t resumeTicks_ = 0;
};

// The process's output driver on the backend of the installed factory, set up; null without a
// backend or without memory.
PellUnique<DriverInterface> CreateDriver();

}  // namespace pell
