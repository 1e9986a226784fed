#pragma once
// Helpers of the engine-core tests: a driver that records what the engine hands it, and sounds
// written by code (raw tone bytes and their parameters).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "pell_descriptions.h"
#include "pell_driver.h"
#include "pell_stream_memorybuffer.h"

namespace pell_test {

// An output driver without output: it records each parameter it is given (kind and the values'
// words), each update and each suspension and resumption. It gives no mixing sources.
class RecordingDriver final : public pell::DriverInterface {
 public:
  struct Parameter {
    std::int32_t kind;
    std::vector<float> floats;  // the values as floats (1, 3 or 6 of them)
    std::int32_t integer;       // the first word as an integer
  };

  void Init(std::int32_t) override {}
  void Shutdown() override {}
  void Suspend() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++suspends;
  }
  void Resume() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++resumes;
  }
  void Update(float seconds) override {
    std::lock_guard<std::mutex> lock(mutex_);
    updates.push_back(seconds);
  }
  void SetParameter(std::int32_t kind, const void* values) override {
    const std::size_t words = kind == 4 || kind == 5 ? 3 : kind == 6 ? 6 : 1;
    Parameter p{kind, std::vector<float>(words), 0};
    std::memcpy(p.floats.data(), values, words * 4);
    std::memcpy(&p.integer, values, 4);
    std::lock_guard<std::mutex> lock(mutex_);
    parameters.push_back(p);
  }
  void SetBusParameter(std::int32_t, const pell::BusGainRequest*) override {}
  pell::DriverSourceInterface* CreateDriverSource() override { return nullptr; }
  void DestroyDriverSource(pell::DriverSourceInterface*) override {}
  std::int32_t Describe(pell::JsonDebugWriter*, std::uint64_t) override { return -1; }
  void FillBuffer(std::int16_t* out, std::int32_t frames) override {
    std::memset(out, 0, static_cast<std::size_t>(frames) * 4);
  }

  // The parameters of this kind received so far.
  std::vector<Parameter> Of(std::int32_t kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Parameter> out;
    for (const Parameter& p : parameters) {
      if (p.kind == kind) out.push_back(p);
    }
    return out;
  }
  std::vector<std::int32_t> Kinds() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::int32_t> out;
    for (const Parameter& p : parameters) out.push_back(p.kind);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    parameters.clear();
    updates.clear();
  }

  std::vector<Parameter> parameters;
  std::vector<float> updates;
  int suspends = 0;
  int resumes = 0;

 private:
  std::mutex mutex_;
};

// `frames` frames of a 16-bit sine tone in every channel, as little-endian bytes.
inline std::string ToneBytes(std::int32_t frames, std::int32_t channels, double hz = 440.0, double rate = 22050.0) {
  std::string out;
  for (std::int32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * 3.14159265358979 * hz * i / rate));
    for (std::int32_t c = 0; c < channels; ++c) {
      out.push_back(static_cast<char>(v & 0xFF));
      out.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
  }
  return out;
}

// A raw sound in memory that the test keeps: its bytes, the memory stream's parameters and the
// raw decoder's track.
struct RawSound {
  std::string bytes;
  pell::StreamMemoryBufferParams memory;
  pell::TrackParams track;

  RawSound(std::int32_t frames, std::int32_t channels, std::int32_t rate = 22050)
      : bytes(ToneBytes(frames, channels, 440.0, rate)),
        memory{bytes.data(), static_cast<std::int32_t>(bytes.size()), false, false},
        track{channels, rate, 16, frames} {}
  RawSound(const RawSound&) = delete;
  RawSound& operator=(const RawSound&) = delete;

  pell::DataSourceParams Params(std::uint32_t flags = 0) const {
    pell::DataSourceParams p;
    p.streamType = pell::kStreamTypeMemoryBuffer;
    p.streamParameters = &memory;
    p.decoderType = pell::kDecoderTypeRaw;
    p.decoderParameters = &track;
    p.flags = flags;
    return p;
  }
};

}  // namespace pell_test
