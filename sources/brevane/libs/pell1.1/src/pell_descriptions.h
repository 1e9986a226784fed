#pragma once
// The descriptions callers fill to configure the engine, load sounds, create playing instances
// and define groups and priority banks. Every field starts at the engine's default, so callers
// change only what they need.
#include <cfloat>
#include <cstddef>
#include <cstdint>

namespace pell {

class EmitterHandle;

// How a mixing source queues its audio: the ring's buffer count and the length of each buffer.
struct VoiceSettings {
  std::int32_t bufferCount = 3;
  std::int32_t bufferLengthMs = 250;
  std::int64_t reserved = 0;
};

// The engine's global mixing parameters: 27 four-byte words. Words 0..3 hold kinds 0..3, words
// 9..26 kinds 7..24; words 4..8 are never read by the engine (the descriptor packs keep their
// per-device-level enhanced_3d switches there and copy the current one into word 3).
struct EngineParameters {
  float dopplerFactor = 1.0f;      // kind 0; 0 or less turns the Doppler shift off
  float speedOfSound = 343.3f;     // kind 1, position units per second
  std::int32_t distanceModel = 1;  // kind 2: 0 none, 1 inverse, 2 linear, 3 exponential (clamped)
  std::int32_t enhanced3d = 0;     // kind 3
  std::int32_t enhanced3dByDeviceLevel[5] = {0, 0, 0, 0, 0};
  float stereoPanningPower = 0.96f;    // kind 7
  float stereoMaxDelayFront = 0.355f;  // kind 8
  float stereoMaxDelayBack = 0.555f;   // kind 9
  float notchDepth = 40.0f;            // kind 10
  float notchDepthSide = -0.5f;
  float notchDepthBack = -0.1f;
  float notchDepthDistance = 0.0f;
  float notchWidth = 0.025f;  // kind 14
  float notchWidthSide = 5.0f;
  float notchWidthBack = 1.0f;
  float notchWidthDistance = 0.0f;
  float distanceWidthMinimum = 3.0f;  // kind 18
  float distanceWidthMaximum = 12.0f;
  float distanceWidthCurve = 6.0f;
  float distanceWidthSide = 0.0f;
  float distanceWidthBack = 0.2f;
  float distanceFrequency = 1500.0f;  // kind 23
  float rolloffFactor = 1.0f;         // kind 24

  // The word that holds a one-word kind (0..3, 7..24); null for the listener kinds and others.
  const void* KindWord(std::int32_t kind) const {
    if (kind >= 0 && kind <= 3) return reinterpret_cast<const unsigned char*>(this) + 4 * kind;
    if (kind >= 7 && kind <= 24) return reinterpret_cast<const unsigned char*>(this) + 4 * (kind + 2);
    return nullptr;
  }
};
static_assert(sizeof(EngineParameters) == 27 * 4);
static_assert(offsetof(EngineParameters, stereoPanningPower) == 9 * 4);
static_assert(offsetof(EngineParameters, rolloffFactor) == 26 * 4);

// Bit 16 of DataSourceParams::flags loads asynchronously; the low 16 bits are then the conversion
// mode. Without it, bit 0 converts to a RAM buffer and the value exactly 2 converts to raw PCM.
constexpr std::uint32_t kLoadAsync = 1u << 16;
constexpr std::uint32_t kLoadRamBuffer = 1u;
constexpr std::uint32_t kLoadRaw = 2u;

// The conversion modes of an asynchronous load.
constexpr std::int32_t kConvertNone = 0;
constexpr std::int32_t kConvertRamBuffer = 1;
constexpr std::int32_t kConvertRaw = 2;

// One sound to load: where its bytes are and how they are decoded.
struct DataSourceParams {
  std::int32_t streamType = -1;             // index into the stream factory table
  const void* streamParameters = nullptr;   // handed unchanged to the stream factory
  std::int32_t decoderType = -1;            // index into the decoder factory table
  const void* decoderParameters = nullptr;  // handed unchanged to the decoder factory
  std::uint32_t flags = 0;
  std::int32_t userId = -1;       // the caller's identifier, stored with the source
  std::int32_t defaultGroup = 0;  // group of emitters that name none; invalid ids become 0
  std::int32_t reserved[2] = {0, 0};
};

// A group of the mix tree.
struct GroupDesc {
  const char* name = nullptr;  // required; at most 31 characters are kept
  std::uint32_t parent = 0;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool audible = true;
};

// A priority bank: how many emitters may play at once and which one gives way.
struct PriorityBankDesc {
  const char* name = nullptr;  // required
  std::int32_t minimumPriority = -2147483647;
  std::int32_t limitIndex = 4;  // which of the limits applies
  std::int32_t limits[5] = {-1, -1, -1, -1, -1};
  std::int32_t stealMode = 4;  // 0 oldest, 1 lower priority, 2 at most equal, 3 least audible, 4 refuse
  std::int32_t parentIndex = 0;
  bool useFixedParentPriority = false;
  std::int32_t fixedParentPriority = 0;
};

// A playing instance's state changes: 1 playing, 2 paused, 4 stopped, 0 failed.
using EmitterEventCallback = void (*)(EmitterHandle* emitter, void* userData, std::int32_t code);

// What a user record ties an emitter to (the sound layer's cached sound): it counts the records
// that name it.
class EmitterUserRecordOwner {
 public:
  // A record now names this owner (it was made with it, copied, or given it).
  virtual void AddRecordUse() = 0;
  // A record no longer names this owner (it was destroyed or given another owner).
  virtual void DropRecordUse() = 0;

 protected:
  ~EmitterUserRecordOwner() = default;
};

// The record a caller keeps on an emitter: an owner, a callback and a user datum. The engine only
// copies it in and out and destroys it with the emitter; it never calls the callback.
class EmitterUserRecord {
 public:
  EmitterUserRecord() = default;
  EmitterUserRecord(EmitterUserRecordOwner* owner, EmitterEventCallback callback, void* userData)
      : owner_(owner), callback_(callback), userData_(userData) {
    if (owner_) owner_->AddRecordUse();
  }
  EmitterUserRecord(const EmitterUserRecord& other)
      : EmitterUserRecord(other.owner_, other.callback_, other.userData_) {}
  // Hands the owner over without changing its count.
  EmitterUserRecord(EmitterUserRecord&& other) noexcept
      : owner_(other.owner_), callback_(other.callback_), userData_(other.userData_) {
    other.owner_ = nullptr;
  }
  EmitterUserRecord& operator=(const EmitterUserRecord& other) {
    if (this != &other) {
      SetOwner(other.owner_);
      callback_ = other.callback_;
      userData_ = other.userData_;
    }
    return *this;
  }
  EmitterUserRecord& operator=(EmitterUserRecord&& other) noexcept {
    if (this != &other) {
      if (owner_) owner_->DropRecordUse();
      owner_ = other.owner_;
      other.owner_ = nullptr;
      callback_ = other.callback_;
      userData_ = other.userData_;
    }
    return *this;
  }
  ~EmitterUserRecord() {
    if (owner_) owner_->DropRecordUse();
  }

  EmitterUserRecordOwner* GetOwner() const { return owner_; }
  EmitterEventCallback GetCallback() const { return callback_; }
  void* GetUserData() const { return userData_; }
  // The new owner is counted before the old one is let go.
  void SetOwner(EmitterUserRecordOwner* owner) {
    if (owner) owner->AddRecordUse();
    if (owner_) owner_->DropRecordUse();
    owner_ = owner;
  }
  void SetCallback(EmitterEventCallback callback, void* userData) {
    callback_ = callback;
    userData_ = userData;
  }

 private:
  EmitterUserRecordOwner* owner_ = nullptr;
  EmitterEventCallback callback_ = nullptr;
  void* userData_ = nullptr;
};

// One playing instance of a loaded sound.
struct EmitterParams {
  float gain = 1.0f;
  float randomGainMinimum = 1.0f;
  float randomGainMaximum = 1.0f;
  bool randomGain = false;
  float pitch = 1.0f;
  float randomPitchMinimum = 0.0f;  // cents
  float randomPitchMaximum = 0.0f;  // cents
  bool randomPitch = false;
  bool loop = false;
  bool randomStart = false;
  float startDelay = 0.0f;  // seconds
  std::int32_t reserved0 = 0;
  std::int32_t group = -1;  // -1 takes the data source's default group
  std::int32_t priorityBank = 0;
  std::int32_t priority = 0;
  bool positional = true;
  std::int32_t relative = 0;
  float maxDistance = FLT_MAX;
  float referenceDistance = 1.0f;
  float rolloffFactor = 1.0f;
  float innerConeAngle = 360.0f;  // degrees
  float outerConeAngle = 360.0f;
  float outerConeGain = 0.0f;
  float position[3] = {0.0f, 0.0f, 0.0f};
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  float direction[3] = {0.0f, 0.0f, 0.0f};
  const char* busName = nullptr;  // null plays on the master bus
  bool stopOnResume = true;
  float fadeOnPlay = 0.0f;
  float fadeOnStop = 0.05f;
  const char* startStateName = nullptr;
  std::int32_t reserved1 = -1;
  const EmitterUserRecord* userRecord = nullptr;
  EmitterEventCallback eventCallback = nullptr;
  void* eventUserData = nullptr;
  std::int64_t reserved2 = 0;
  VoiceSettings voiceSettings;
  bool loadOnPlay = false;
};

}  // namespace pell
