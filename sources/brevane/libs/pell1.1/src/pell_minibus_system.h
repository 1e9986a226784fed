#pragma once
// The mixing graph of the audio output. Everything that sounds is a DataGenerator attached to one
// of three buses: the auxiliary buses "AUX1" and "AUX2" and "MASTER", which is the output block
// itself. For each block the mixer lets every attached generator add its frames to its bus, then
// routes "AUX1" into "MASTER" (or into "AUX2") and "AUX2" into "MASTER", each with a dry gain that
// can fade over time. Attaching only queues the change for the next block, so producers never
// wait for a block being mixed; detaching waits for it, and afterwards the generator is never
// called again.
#include <cstdint>

#include "pell_fade.h"
#include "pell_json_debug_writer.h"
#include "pell_memory.h"
#include "pell_mutex_pthread.h"

namespace pell {

constexpr std::int32_t kBusAux1 = 0;
constexpr std::int32_t kBusAux2 = 1;
constexpr std::int32_t kBusMaster = 2;

// A producer of sound on a bus.
class DataGenerator {
 public:
  virtual ~DataGenerator() = default;
  // Adds `frames` stereo pairs of 32-bit samples (left, right) to `buffer`.
  virtual void Generate(std::int32_t* buffer, std::int32_t frames, std::int32_t sampleRate) = 0;
};

// A change of an auxiliary bus's gains: kind 0 fades the dry gain, kind 1 the wet gain, kind 2
// both, over the fade time in seconds. Other buses and kinds are ignored.
struct BusGainRequest {
  const char* busName = nullptr;
  std::int32_t kind = 0;
  float dryGain = 1.0f;
  float wetGain = 0.0f;
  float fadeTime = 0.0f;
};

// One auxiliary bus: its dry and wet gains (Q14, 16384 = 1.0) and their fades. The wet gain is
// kept and described, but no effect stage produces a wet signal, so only the dry one is heard.
class MiniBus : public PellAllocated {
 public:
  virtual ~MiniBus() = default;

  // Starts fades from the gains' current values (kind 0 dry, 1 wet, 2 both).
  void StartFade(std::int32_t kind, float dry, float wet, float seconds);
  // Moves the fades on by one block.
  void AdvanceFades(float seconds);
  // Adds the bus signal, times the dry gain, to `destination`.
  void RouteInto(const std::int32_t* bus, std::int32_t* destination, std::int32_t frames);
  // The dry (0) or wet (1) gain as a float; 0 for any other value.
  float GetGain(std::int32_t which);

 private:
  std::int32_t dryGain_ = 16384;
  std::int32_t wetGain_ = 0;
  Fade dryFade_{1.0f, 1.0f, 0.0f};
  Fade wetFade_{0.0f, 0.0f, 0.0f};
  Mutex mutex_;
};

class MiniBusManager : public PellAllocated {
 public:
  // The process-wide manager, made on first use; null when its buses could not be made (the
  // next call tries again), and callers then skip mixing.
  static MiniBusManager* GetInstance();
  // The process-wide manager when it exists; never makes one.
  static MiniBusManager* GetExistingInstance();
  // Destroys the process-wide manager (at shutdown; tests start from a fresh one).
  static void DestroyInstance();

  // A manager of its own (tests); IsInitialized is false when a bus could not be made.
  MiniBusManager();
  virtual ~MiniBusManager();
  MiniBusManager(const MiniBusManager&) = delete;
  MiniBusManager& operator=(const MiniBusManager&) = delete;

  bool IsInitialized() const { return initialized_; }

  // "AUX1" 0, "AUX2" 1 (ASCII case ignored), anything else, null included, the master bus 2.
  static std::int32_t BusNumberFromName(const char* name);

  // Queues the generator for the bus; the next block applies it, moving a generator that is
  // already attached. False, and nothing queued, when uninitialised or out of memory.
  bool AttachDataGeneratorToBus(std::int32_t bus, DataGenerator* generator);
  // Removes every queued and attached record of the generator. Returns after a block being
  // mixed has finished; from then on the generator is not called.
  void DetachDataGenerator(DataGenerator* generator);
  // The rate given to generators and used to time the fades; rates of 0 or less are ignored.
  void SetSampleRate(std::int32_t rate);
  std::int32_t GetSampleRate() const { return sampleRate_; }
  void SetBusGain(const BusGainRequest& request);
  // The dry (which 0) or wet (which 1) gain of bus 0 or 1; 0 for anything else.
  float GetBusGain(std::int32_t bus, std::int32_t which);
  // Adds one block of every attached generator to `buffer` (frames stereo pairs of 32-bit
  // samples, zeroed by the caller). When the bus buffers cannot grow the block stays as it was.
  void Mix(std::int32_t* buffer, std::int32_t frames);
  // An array of the two auxiliary buses' objects.
  std::int32_t Describe(JsonDebugWriter* writer);

  // Attached generators: the records the last block used, and those still queued.
  std::int32_t ActiveCount();
  std::int32_t PendingCount();

 private:
  struct Attachment {
    std::int32_t bus = 0;
    DataGenerator* generator = nullptr;
    Attachment* next = nullptr;
  };
  static void FreeList(Attachment*& list);
  // Moves the queued records into the active list (mixing lock held).
  void ApplyPending();
  bool EnsureBusBuffers(std::int32_t frames);

  std::int32_t sampleRate_ = 44100;
  std::int32_t aux1Route_ = 1;  // 1: "AUX1" into "MASTER"; otherwise into "AUX2"
  MiniBus* buses_[2] = {nullptr, nullptr};
  Attachment* active_ = nullptr;
  Attachment* pending_ = nullptr;
  std::int32_t busCapacity_ = 0;
  std::int32_t* busBuffers_[2] = {nullptr, nullptr};  // one block, "AUX2" in its second half
  Mutex mixing_;
  Mutex pendingLock_;
  bool initialized_ = false;
};

}  // namespace pell
