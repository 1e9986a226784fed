#pragma once
// Helpers of the output tests: a driver without a device (the template's mixing, rendered by
// calling FillBuffer), sources fed from buffers the test keeps, and tones written by code.
#include <cstdint>
#include <deque>
#include <vector>

#include "pell_driver_callback_template.h"

namespace pell_test {

// The mixing template with nothing under it: active from its construction, with the output period
// of the given I/O buffer duration.
class BareDriver final : public pell::DriverCallbackTemplate {
 public:
  explicit BareDriver(float ioSeconds = 1024.0f / 44100.0f) {
    pell::ScopedLock lock(DriverMutex());
    InitUnlocked();
    InitMixRate();
    SetOutputPeriod(ioSeconds);
    SetDefaultParameters();
    SetActiveUnlocked(true);
  }
  void Shutdown() override {}
  void Suspend() override {}
  void Resume() override {}

  std::vector<std::int16_t> Render(std::int32_t frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 0x5555);
    FillBuffer(out.data(), frames);
    return out;
  }
  void SetInt(std::int32_t kind, std::int32_t value) { SetParameter(kind, &value); }
  void SetFloat(std::int32_t kind, float value) { SetParameter(kind, &value); }
  void SetListener(std::int32_t kind, std::vector<float> values) { SetParameter(kind, values.data()); }
};

// A source of the driver, attached to a bus, whose buffers the test keeps alive.
struct FedSource {
  pell::DriverInterface* driver = nullptr;
  pell::DriverCallbackSource* source = nullptr;
  std::deque<std::vector<std::int16_t>> buffers;

  FedSource(pell::DriverInterface* d, std::int32_t channels, std::int32_t rate, std::int32_t bits = 16,
            std::int32_t count = 3, const char* bus = "MASTER")
      : driver(d) {
    source = static_cast<pell::DriverCallbackSource*>(driver->CreateDriverSource());
    if (!source) return;
    pell::VoiceSettings settings;
    settings.bufferCount = count;
    source->Init(pell::TrackParams{channels, rate, bits, 0}, settings);
    source->AttachToBus(0, bus);
  }
  ~FedSource() {
    if (source) driver->DestroyDriverSource(source);
  }
  FedSource(const FedSource&) = delete;
  FedSource& operator=(const FedSource&) = delete;

  // Queues a copy of the samples (which stays alive as long as this object).
  void Queue(std::vector<std::int16_t> samples) {
    buffers.push_back(std::move(samples));
    source->UploadBuffer(buffers.back().data(), static_cast<std::int32_t>(buffers.back().size() * 2));
  }
  void Set3(std::int32_t kind, float x, float y, float z) {
    const float v[3] = {x, y, z};
    source->Set3DParameter(kind, v);
  }
  void Set1(std::int32_t kind, float value) { source->Set3DParameter(kind, &value); }
};

inline std::vector<std::int16_t> Constant(std::int32_t samples, std::int16_t value) {
  return std::vector<std::int16_t>(static_cast<std::size_t>(samples), value);
}

// Interleaved stereo whose left channel is step x frame and right channel -step x frame, from
// frame `first` on.
inline std::vector<std::int16_t> StereoRamp(std::int32_t frames, std::int32_t step, std::int32_t first = 0) {
  std::vector<std::int16_t> out;
  for (std::int32_t i = first; i < first + frames; ++i) {
    out.push_back(static_cast<std::int16_t>(step * i));
    out.push_back(static_cast<std::int16_t>(-step * i));
  }
  return out;
}

}  // namespace pell_test
