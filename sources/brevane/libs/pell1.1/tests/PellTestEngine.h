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
#include "testkit/PellEngine.h"

namespace pell_test {

// A mixing source without output: it keeps the buffers queued on it until the test consumes them
// (copying their bytes then, so a buffer the engine freed or reused too early shows), and records
// what the engine asked of it.
class FakeVoice final : public pell::DriverSourceInterface {
 public:
  explicit FakeVoice(bool acceptsDirect) : acceptsDirect_(acceptsDirect) {}

  void Init(const pell::TrackParams& track, const pell::VoiceSettings& settings) override {
    format = track;
    bufferCount = settings.bufferCount > 1 ? settings.bufferCount : 1;
    ++inits;
  }
  void Play() override {
    if (state != pell::kSourceFailed) state = pell::kSourcePlaying;
    ++plays;
  }
  void Stop() override {
    if (state == pell::kSourceFailed) return;
    state = pell::kSourceStopped;
    queue.clear();
    ++stops;
  }
  void Pause() override {
    if (state == pell::kSourcePlaying) state = pell::kSourcePaused;
    ++pauses;
  }
  void Rewind() override {
    if (state == pell::kSourceFailed) return;
    state = pell::kSourceInitial;
    queue.clear();
    position = 0;
    ++rewinds;
  }
  // A playing voice whose queue ran dry reports stopped.
  std::int32_t GetState() override {
    return state == pell::kSourcePlaying && queue.empty() ? pell::kSourceStopped : state;
  }
  std::int32_t GetBytePosition() override { return position; }
  void SetBytePosition(std::int32_t bytes) override { position = bytes; }
  bool CanUpload() override {
    return state != pell::kSourceFailed && static_cast<std::int32_t>(queue.size()) < bufferCount;
  }
  void UploadBuffer(const void* data, std::int32_t bytes) override {
    queue.push_back({static_cast<const std::uint8_t*>(data), bytes});
  }
  void SetGain(float value) override {
    gain = value;
    gains.push_back(value);
  }
  void SetPitch(float value) override {
    pitch = value;
    pitches.push_back(value);
  }
  float GetGain() override { return gain; }
  float GetPitch() override { return pitch; }
  void Set3DParameter(std::int32_t kind, const void* values) override {
    std::vector<float> words(kind == 0 ? 1 : kind >= 7 ? 3 : 1);
    std::memcpy(words.data(), values, words.size() * 4);
    if (kind == 0) std::memcpy(&relative, values, 4);
    placement.push_back({kind, words});
  }
  void AttachToBus(std::int32_t, const char* busName) override { buses.emplace_back(busName); }
  void SetUpdatePeriod(float seconds) override { periods.push_back(seconds); }
  bool AcceptsDirectBuffers() override { return acceptsDirect_; }
  void DiscardQueued(std::int32_t, std::int32_t* freed, std::int32_t* dropped) override {
    *freed = 0;
    *dropped = 0;
  }
  std::int32_t Describe(pell::JsonDebugWriter*, std::uint64_t) override { return -1; }
  std::int32_t GetBufferCount() override { return bufferCount; }
  void ClearQueue() override { queue.clear(); }
  void Mix(std::int32_t*, std::int32_t) override {}

  // Plays the oldest `count` queued buffers (fewer when fewer are queued): their bytes are copied
  // to `played` and their slots are free again.
  void Consume(std::size_t count = 1) {
    for (; count > 0 && !queue.empty(); --count) {
      played.insert(played.end(), queue.front().data, queue.front().data + queue.front().bytes);
      queue.erase(queue.begin());
    }
  }

  struct Queued {
    const std::uint8_t* data;
    std::int32_t bytes;
  };
  struct Placed {
    std::int32_t kind;
    std::vector<float> words;
  };
  pell::TrackParams format;
  std::int32_t bufferCount = 1;
  std::int32_t state = pell::kSourceInitial;
  std::int32_t position = 0;
  std::int32_t relative = 0;
  std::vector<Queued> queue;
  std::vector<std::uint8_t> played;
  float gain = 1.0f;
  float pitch = 1.0f;
  std::vector<float> gains;
  std::vector<float> pitches;
  std::vector<Placed> placement;
  std::vector<std::string> buses;
  std::vector<float> periods;
  int inits = 0;
  int plays = 0;
  int stops = 0;
  int pauses = 0;
  int rewinds = 0;
  bool destroyed = false;  // given back to the driver

 private:
  bool acceptsDirect_;
};

// An output driver without output: it records each parameter it is given (kind and the values'
// words), each update and each suspension and resumption, and gives fake voices (which take no
// direct buffers, so every sound streams in 250 ms buffers) unless told not to.
class RecordingDriver final : public pell::DriverInterface {
 public:
  RecordingDriver() = default;
  RecordingDriver(const RecordingDriver&) = delete;
  RecordingDriver& operator=(const RecordingDriver&) = delete;
  ~RecordingDriver() override {
    for (FakeVoice* voice : voices) pell::PellDelete(voice);
  }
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
  pell::DriverSourceInterface* CreateDriverSource() override {
    if (!givesVoices) return nullptr;
    FakeVoice* voice = pell::PellNew<FakeVoice>(PELL_SITE("test", "FakeVoice"), false);
    voices.push_back(voice);
    return voice;
  }
  // A voice given back stays in memory until the driver goes, marked destroyed, so no later voice
  // takes its address.
  void DestroyDriverSource(pell::DriverSourceInterface* source) override {
    if (FakeVoice* voice = Find(source)) voice->destroyed = true;
  }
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

  // The live fake voice given as this source (null for any other).
  FakeVoice* Find(const pell::DriverSourceInterface* source) {
    for (FakeVoice* voice : voices) {
      if (voice == source && !voice->destroyed) return voice;
    }
    return nullptr;
  }
  // Whether the engine gave the voice back.
  static bool IsDestroyed(const FakeVoice* voice) { return voice->destroyed; }

  bool givesVoices = true;
  std::vector<FakeVoice*> voices;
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

// A fresh engine over a recording driver (owned by the engine).
struct RecordedEngine {
  RecordingDriver* driver;
  testkit::FreshPellEngine engine;
  explicit RecordedEngine(testkit::FreshPellEngine::Options options = {}) : RecordedEngine(MakeDriver(), options) {}

 private:
  RecordedEngine(pell::PellUnique<RecordingDriver> made, const testkit::FreshPellEngine::Options& options)
      : driver(made.get()), engine(options, pell::PellUnique<pell::DriverInterface>(made.release())) {}
  static pell::PellUnique<RecordingDriver> MakeDriver() {
    return pell::PellMakeUnique<RecordingDriver>(PELL_SITE("test", "RecordingDriver"));
  }
};

}  // namespace pell_test
