#pragma once
// The platform-independent half of the output driver. It keeps the engine's 3-D parameters and the
// listener, makes one mixing source per playing emitter, and renders blocks of 44 100 Hz
// interleaved signed 16-bit stereo: the mini-bus mixer pulls every attached source into 32-bit
// accumulators, and the sum is clipped once, at the end of the block. A platform driver derives
// from it and renders from its output callback.
//
// Each source plays a ring of PCM buffers with gain, pitch (linear interpolation), a distance
// model, sound cones, Doppler and equal-power panning, all in Q14 fixed point (16384 = 1.0).
// Gain changes ramp over 3 ms, and data that ends inside a block fades out, so nothing clicks.
//
// Locks, outermost first: the driver mutex (held for a whole block), the mixer's mixing lock, then
// a source's or a bus's mutex. The mixing state that all sources share (listener, parameters, the
// resampling work buffer, the accumulator) is process-wide: there is one driver per process.
#include <atomic>
#include <cstdint>

#include "pell_driver.h"
#include "pell_mutex_pthread.h"

namespace pell {

struct DriverBlockGains;

class DriverCallbackSource final : public DriverSourceInterface {
 public:
  explicit DriverCallbackSource(std::int32_t id);
  ~DriverCallbackSource() override;
  DriverCallbackSource(const DriverCallbackSource&) = delete;
  DriverCallbackSource& operator=(const DriverCallbackSource&) = delete;

  void Init(const TrackParams& format, const VoiceSettings& settings) override;
  void Play() override;
  void Stop() override;
  void Pause() override;
  void Rewind() override;
  std::int32_t GetState() override;
  std::int32_t GetBytePosition() override;
  void SetBytePosition(std::int32_t bytes) override;
  bool CanUpload() override;
  void UploadBuffer(const void* data, std::int32_t bytes) override;
  void SetGain(float gain) override;
  void SetPitch(float pitch) override;
  float GetGain() override;
  float GetPitch() override;
  void Set3DParameter(std::int32_t kind, const void* values) override;
  void AttachToBus(std::int32_t index, const char* busName) override;
  void SetUpdatePeriod(float seconds) override;
  bool AcceptsDirectBuffers() override { return true; }
  void DiscardQueued(std::int32_t bytes, std::int32_t* freedBuffers, std::int32_t* droppedBytes) override;
  std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) override;
  std::int32_t GetBufferCount() override;
  void ClearQueue() override;
  void Mix(std::int32_t* accumulator, std::int32_t frames) override;

  // What the source attaches to a bus.
  DataGenerator* GetDataGenerator() { return &generator_; }
  std::int32_t GetId() const { return id_; }
  // The pitch limit SetPitch clamps to (set by Init from the rate and the output period).
  float GetMaxUserPitch();
  // The resampling increment of the last mixed block (Q14).
  std::int32_t GetEffectiveStep();

 private:
  class Generator final : public DataGenerator {
   public:
    explicit Generator(DriverCallbackSource* source) : source_(source) {}
    void Generate(std::int32_t* buffer, std::int32_t frames, std::int32_t) override {
      if (source_) source_->Mix(buffer, frames);
    }

   private:
    DriverCallbackSource* source_;
  };

  struct Entry {
    const std::uint8_t* data = nullptr;  // the caller's PCM, never copied or freed here
    std::int32_t size = 0;               // bytes
    std::int32_t capacity = 0;
    std::int32_t fraction = 0;  // Q14 part of the read position
    std::int32_t consumed = 0;  // whole frames already read
    bool free = true;
  };

  std::int32_t EntryFrames(const Entry& entry) const { return entry.size / bytesPerFrame_; }
  std::int32_t Next(std::int32_t index) const { return (index + 1) % static_cast<std::int32_t>(queue_.Size()); }
  void FreeAllEntries();
  void AddBytes(std::int64_t frames);
  // The per-block 3-D terms of a mono source (Q14, from the published listener).
  std::int32_t DistanceGain() const;
  std::int32_t ConeGain() const;
  void Pan(std::int32_t* left, std::int32_t* right) const;
  float DopplerRatio() const;
  void MixUnitStep(std::int32_t* acc, std::int32_t frames, std::int32_t targetLeft, std::int32_t targetRight);
  void MixResampled(std::int32_t* acc, std::int32_t frames, std::int32_t step, std::int32_t targetLeft,
                    std::int32_t targetRight);
  // Moves the read position of the queue on by `advance` (Q14 frames), freeing used-up entries.
  void AdvanceResampled(std::int64_t advance);
  void PrepareGains(DriverBlockGains& gains, std::int32_t targetLeft, std::int32_t targetRight, std::int32_t count,
                    std::int32_t frames);

  bool enhanced_ = false;
  Generator generator_{this};
  std::atomic<std::int32_t> updatePeriod_{540};  // Q14 seconds, smoothed by SetUpdatePeriod (no lock)
  Mutex mutex_;
  float rateRatio_ = 1.0f;  // source rate / mix rate
  TrackParams format_;
  std::int32_t rampLength_ = 132;  // 3 ms of the mix rate
  bool gainsStarted_ = false;
  bool fadeFromSilence_ = false;
  std::int32_t gain_ = 16384;
  std::int32_t currentLeft_ = 0;
  std::int32_t currentRight_ = 0;
  std::int32_t pitchTarget_ = 16384;
  std::int32_t pitch_ = 16384;
  std::int32_t glideStep_ = 0;
  std::int32_t effectiveStep_ = 16384;
  float lastDoppler_ = 1.0f;  // the Doppler ratio of the last mixed block
  float maxStep_ = 2.0f;
  float maxUserPitch_ = 2.0f;
  std::int32_t bufferCount_ = 1;
  std::int32_t writeIndex_ = 0;
  std::int32_t readIndex_ = 0;
  std::int32_t state_ = kSourceInitial;
  const std::int32_t id_;
  std::uint32_t byteCounter_ = 0;  // wraps like the engine's 32-bit positions
  std::int32_t bytesPerFrame_ = 2;
  PellArray<Entry> queue_;
  float position_[3] = {0, 0, 0};
  float velocity_[3] = {0, 0, 0};
  float direction_[3] = {0, 0, 0};
  std::int32_t relative_ = 0;
  float maxDistance_;
  float referenceDistance_ = 1.0f;
  float rolloffFactor_ = 1.0f;
  float innerConeAngle_ = 360.0f;
  float outerConeAngle_ = 360.0f;
  float outerConeGain_ = 0.0f;
};

class DriverCallbackTemplate : public DriverInterface {
 public:
  DriverCallbackTemplate();
  ~DriverCallbackTemplate() override;
  DriverCallbackTemplate(const DriverCallbackTemplate&) = delete;
  DriverCallbackTemplate& operator=(const DriverCallbackTemplate&) = delete;

  // Frees the shared mixing buffers (a platform driver calls this first from its own Init).
  void Init(std::int32_t argument) override;
  void SetParameter(std::int32_t kind, const void* values) override;
  void SetBusParameter(std::int32_t index, const BusGainRequest* request) override;
  DriverSourceInterface* CreateDriverSource() override;
  void DestroyDriverSource(DriverSourceInterface* source) override;
  std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) override;
  // Renders one block when the driver is active; silence otherwise.
  void FillBuffer(std::int16_t* out, std::int32_t frames) override;

  bool IsActive();

  // The rate everything is mixed at, and the platform's output period (Q14 seconds, never 0).
  static std::int32_t GetMixRate();
  static std::int32_t GetOutputPeriod();
  // Makes the shared work buffer at least `bytes` long; null when it cannot be had.
  static std::uint8_t* GetWorkBuffer(std::int32_t bytes);

 protected:
  // The block renderer (driver mutex held): publishes the listener and the parameters, lets the
  // mini-bus mixer pull every attached source, and clips the sum into `out`.
  void FillBufferUnlocked(std::int16_t* out, std::int32_t frames);
  // Frees the shared mixing buffers (driver mutex held).
  void InitUnlocked();
  // The mix rate step: the process-wide mix rate becomes 44 100, also for the mini-bus mixer.
  static void InitMixRate();
  // The platform's I/O buffer duration; a duration not above 0 (none given) or above 2 s gives
  // the usual 1024 frames. Returns the duration taken.
  static float SetOutputPeriod(float seconds);
  // Every engine parameter and the listener back to their defaults (driver mutex held).
  void SetDefaultParameters();
  void SetActiveUnlocked(bool active) { active_ = active; }
  bool IsActiveUnlocked() const { return active_; }
  Mutex& DriverMutex() { return mutex_; }

 private:
  Mutex mutex_;
  bool active_ = false;
  std::int32_t nextSourceId_ = 1;
  float dopplerFactor_ = 1.0f;
  float speedOfSound_ = 343.3f;
  std::int32_t distanceModel_ = kDistanceInverseClamped;
  std::int32_t enhanced3d_ = 0;
  float enhanced_[kParamLast - kParamFirstEnhanced + 1] = {};
  float listener_[12] = {};  // position, velocity, look-at, up
};

}  // namespace pell
