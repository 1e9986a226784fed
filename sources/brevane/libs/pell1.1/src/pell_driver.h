#pragma once
// The audio output driver as the engine core sees it: the driver, which renders the mix for the
// platform's output, and its mixing sources, one per playing emitter, each playing a ring of PCM
// buffers that the core queues without the driver copying them.
#include <cstdint>

#include "pell_decoder.h"
#include "pell_descriptions.h"
#include "pell_json_debug_writer.h"
#include "pell_memory.h"
#include "pell_minibus_system.h"

namespace pell {

// Source states.
constexpr std::int32_t kSourceFailed = -1;
constexpr std::int32_t kSourceInitial = 0;
constexpr std::int32_t kSourcePlaying = 1;
constexpr std::int32_t kSourcePaused = 2;
constexpr std::int32_t kSourceStopped = 3;

// Engine parameter kinds (SetParameter): 0, 1 and 7..24 one float, 2 and 3 one 32-bit integer,
// 4 and 5 three floats, 6 six floats (look-at, then up).
constexpr std::int32_t kParamDopplerFactor = 0;
constexpr std::int32_t kParamSpeedOfSound = 1;
constexpr std::int32_t kParamDistanceModel = 2;
constexpr std::int32_t kParamEnhanced3d = 3;
constexpr std::int32_t kParamListenerPosition = 4;
constexpr std::int32_t kParamListenerVelocity = 5;
constexpr std::int32_t kParamListenerOrientation = 6;
constexpr std::int32_t kParamFirstEnhanced = 7;
constexpr std::int32_t kParamLast = 24;

// Distance models.
constexpr std::int32_t kDistanceNone = 0;
constexpr std::int32_t kDistanceInverseClamped = 1;
constexpr std::int32_t kDistanceLinearClamped = 2;
constexpr std::int32_t kDistanceExponentialClamped = 3;

// 3-D parameter kinds of a source (Set3DParameter): 0 relative (32-bit integer), 1..6 one float
// each, 7..9 three floats each.
constexpr std::int32_t k3dRelative = 0;
constexpr std::int32_t k3dMaxDistance = 1;
constexpr std::int32_t k3dReferenceDistance = 2;
constexpr std::int32_t k3dRolloffFactor = 3;
constexpr std::int32_t k3dInnerConeAngle = 4;
constexpr std::int32_t k3dOuterConeAngle = 5;
constexpr std::int32_t k3dOuterConeGain = 6;
constexpr std::int32_t k3dPosition = 7;
constexpr std::int32_t k3dVelocity = 8;
constexpr std::int32_t k3dDirection = 9;

// Flag bits of the descriptions.
constexpr std::uint64_t kDescribeDriver3d = 1ull << 0;
constexpr std::uint64_t kDescribeDriverParameters = 1ull << 1;
constexpr std::uint64_t kDescribeDriverListener = 1ull << 2;
constexpr std::uint64_t kDescribeDriverEnhanced = 1ull << 3;
constexpr std::uint64_t kDescribeDriverBuses = 1ull << 4;
constexpr std::uint64_t kDescribeSourceGain = 1ull << 22;
constexpr std::uint64_t kDescribeSourcePitch = 1ull << 23;
constexpr std::uint64_t kDescribeSourcePan = 1ull << 24;
constexpr std::uint64_t kDescribeSourceDoppler = 1ull << 25;
constexpr std::uint64_t kDescribeSource3d = 1ull << 26;
constexpr std::uint64_t kDescribeSourcePosition = 1ull << 27;
constexpr std::uint64_t kDescribeSourceVelocity = 1ull << 28;
constexpr std::uint64_t kDescribeSourceDirection = 1ull << 29;
constexpr std::uint64_t kDescribeSourceDistance = 1ull << 30;
constexpr std::uint64_t kDescribeSourceCone = 1ull << 31;

class DriverSourceInterface : public PellAllocated {
 public:
  virtual ~DriverSourceInterface() = default;

  // Takes the PCM format of the decoder's track and the ring's buffer count (at least 1).
  virtual void Init(const TrackParams& format, const VoiceSettings& settings) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  // Back to the initial state with an empty ring.
  virtual void Rewind() = 0;
  virtual std::int32_t GetState() = 0;
  // Bytes consumed since the last stop or rewind.
  virtual std::int32_t GetBytePosition() = 0;
  virtual void SetBytePosition(std::int32_t bytes) = 0;
  // Whether the ring's next slot is free for UploadBuffer.
  virtual bool CanUpload() = 0;
  // Queues `bytes` bytes of PCM in the next slot. The memory stays the caller's and must stay
  // valid until the slot is free again.
  virtual void UploadBuffer(const void* data, std::int32_t bytes) = 0;
  virtual void SetGain(float gain) = 0;
  virtual void SetPitch(float pitch) = 0;
  virtual float GetGain() = 0;
  virtual float GetPitch() = 0;
  virtual void Set3DParameter(std::int32_t kind, const void* values) = 0;
  // Index 0 only: plays on "AUX1", "AUX2" (ASCII case ignored) or, for any other name, "MASTER".
  virtual void AttachToBus(std::int32_t index, const char* busName) = 0;
  // The time between two updates of the emitter, which smooths pitch changes.
  virtual void SetUpdatePeriod(float seconds) = 0;
  // Whether a decoder's whole data may be queued as one buffer.
  virtual bool AcceptsDirectBuffers() = 0;
  // Drops up to `bytes` of the newest queued audio, keeping what the next mix needs.
  virtual void DiscardQueued(std::int32_t bytes, std::int32_t* freedBuffers, std::int32_t* droppedBytes) = 0;
  virtual std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) = 0;
  virtual std::int32_t GetBufferCount() { return -1; }
  // Removes every slot of the ring.
  virtual void ClearQueue() = 0;
  // Adds this source's next `frames` frames to 32-bit stereo accumulators (left, right).
  virtual void Mix(std::int32_t* accumulator, std::int32_t frames) = 0;
};

class DriverInterface : public PellAllocated {
 public:
  virtual ~DriverInterface() = default;

  virtual void Init(std::int32_t argument) = 0;
  virtual void Shutdown() = 0;
  // Fades the output out and keeps it silent; nothing is mixed until Resume.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The output is shut down and set up again at the next Update. Safe from any thread.
  virtual void RequestReset() {}
  // Housekeeping from the emitter-update thread, `seconds` since the last call.
  virtual void Update(float) {}
  virtual void SetParameter(std::int32_t kind, const void* values) = 0;
  virtual void SetBusParameter(std::int32_t index, const BusGainRequest* request) = 0;
  // A new mixing source, or null while the driver is not active.
  virtual DriverSourceInterface* CreateDriverSource() = 0;
  // Detaches the source from its bus and deletes it; null is ignored.
  virtual void DestroyDriverSource(DriverSourceInterface* source) = 0;
  virtual std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) = 0;
  // Renders `frames` frames of 44 100 Hz interleaved signed 16-bit stereo.
  virtual void FillBuffer(std::int16_t* out, std::int32_t frames) = 0;
};

}  // namespace pell
