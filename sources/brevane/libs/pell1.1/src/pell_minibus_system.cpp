/*
 * Mixes the attached generators into one output block, through two auxiliary buses with fading
 * gains. Attach requests wait in a pending list under their own lock; Mix takes the mixing lock,
 * merges that list into the active one, advances the fades, lets the generators add their samples
 * and then routes the buses. Where locks nest, the mixing lock comes first, then the pending lock
 * or a bus's mutex, and new code must keep that order. Attachment records belong to the manager,
 * the generators do not.
 */
#include "pell_minibus_system.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>

namespace pell {
namespace {

std::atomic<MiniBusManager*> g_instance{nullptr};
std::mutex g_instance_mutex;

// Truncates toward zero: 0.5 becomes 8192.
std::int32_t ToQ14(float value) { return static_cast<std::int32_t>(value * 16384.0f); }

}  // namespace

// Sets only the fade's target; the gain that RouteInto uses changes at the next AdvanceFades, even
// for a fade time of 0.
void MiniBus::StartFade(std::int32_t kind, float dry, float wet, float seconds) {
  ScopedLock lock(mutex_);
  if (kind == 0 || kind == 2) dryFade_.Retarget(dry, seconds);
  if (kind == 1 || kind == 2) wetFade_.Retarget(wet, seconds);
}

void MiniBus::AdvanceFades(float seconds) {
  ScopedLock lock(mutex_);
  // The flag is tested before the step, so the block in which a fade finishes still stores its
  // final value; later blocks leave the gain alone.
  if (!dryFade_.done) {
    dryFade_.Advance(seconds);
    dryGain_ = ToQ14(dryFade_.Value());
  }
  if (!wetFade_.done) {
    wetFade_.Advance(seconds);
    wetGain_ = ToQ14(wetFade_.Value());
  }
}

void MiniBus::RouteInto(const std::int32_t* bus, std::int32_t* destination, std::int32_t frames) {
  ScopedLock lock(mutex_);
  const std::int32_t words = frames * 2;
  // Unity gain adds the samples unscaled, and a gain of 0 adds nothing.
  if (dryGain_ == 16384) {
    for (std::int32_t i = 0; i < words; ++i) destination[i] += bus[i];
  } else if (dryGain_ != 0) {
    for (std::int32_t i = 0; i < words; ++i) {
      // The product needs 64 bits before the shift. A sample of 1000 at gain 8192 gives 500; the
      // clamp matters only for gains beyond 1.0 in size, whose result may leave the 32-bit range.
      const std::int64_t scaled = (static_cast<std::int64_t>(bus[i]) * dryGain_) >> 14;
      destination[i] += static_cast<std::int32_t>(std::clamp<std::int64_t>(
          scaled, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
  }
}

float MiniBus::GetGain(std::int32_t which) {
  ScopedLock lock(mutex_);
  if (which == 0) return static_cast<float>(dryGain_) / 16384.0f;
  if (which == 1) return static_cast<float>(wetGain_) / 16384.0f;
  return 0.0f;
}

MiniBusManager* MiniBusManager::GetInstance() {
  MiniBusManager* manager = g_instance.load(std::memory_order_acquire);
  if (manager) return manager;
  std::lock_guard<std::mutex> lock(g_instance_mutex);
  // Another thread may have made the manager while this one waited for the mutex, so the pointer
  // is read again. The release store below pairs with the acquire load above: whoever sees the
  // pointer also sees the finished object.
  manager = g_instance.load(std::memory_order_relaxed);
  if (manager) return manager;
  manager = PellNew<MiniBusManager>(PELL_SITE("pell_minibus_system", "GetInstance"));
  if (manager && !manager->IsInitialized()) {
    PellDelete(manager);
    manager = nullptr;
  }
  g_instance.store(manager, std::memory_order_release);
  return manager;
}

MiniBusManager* MiniBusManager::GetExistingInstance() { return g_instance.load(std::memory_order_acquire); }

// Pointers obtained earlier dangle after this, so their users must have finished.
void MiniBusManager::DestroyInstance() {
  std::lock_guard<std::mutex> lock(g_instance_mutex);
  PellDelete(g_instance.exchange(nullptr));
}

MiniBusManager::MiniBusManager() {
  buses_[0] = PellNew<MiniBus>(PELL_SITE("pell_minibus_system", "MiniBusManager"));
  buses_[1] = PellNew<MiniBus>(PELL_SITE("pell_minibus_system", "MiniBusManager"));
  initialized_ = buses_[0] && buses_[1];
}

MiniBusManager::~MiniBusManager() {
  initialized_ = false;
  {
    ScopedLock lock(pendingLock_);
    FreeList(pending_);
  }
  {
    ScopedLock lock(mixing_);
    FreeList(active_);
  }
  PellDelete(buses_[0]);
  PellDelete(buses_[1]);
  // The second buffer points into the same block, so only the first is freed.
  PellFree(busBuffers_[0]);
}

void MiniBusManager::FreeList(Attachment*& list) {
  while (list) {
    Attachment* next = list->next;
    PellDelete(list);
    list = next;
  }
}

std::int32_t MiniBusManager::BusNumberFromName(const char* name) {
  if (PellEqualsIgnoreCase(name, "AUX1")) return kBusAux1;
  if (PellEqualsIgnoreCase(name, "AUX2")) return kBusAux2;
  return kBusMaster;
}

// Takes only the pending lock, which Mix holds just while it merges the list. Records are
// appended, so requests apply in the order they were made and the last one for a generator decides
// its bus.
bool MiniBusManager::AttachDataGeneratorToBus(std::int32_t bus, DataGenerator* generator) {
  ScopedLock lock(pendingLock_);
  if (!initialized_ || !generator) return false;
  Attachment* record = PellNew<Attachment>(PELL_SITE("pell_minibus_system", "AttachDataGeneratorToBus"));
  if (!record) return false;
  record->bus = bus;
  record->generator = generator;
  Attachment** tail = &pending_;
  while (*tail) tail = &(*tail)->next;
  *tail = record;
  return true;
}

namespace {

// Unlinks and frees every record of the generator.
template <class Record>
void RemoveAll(Record*& list, const DataGenerator* generator) {
  // Walks the links rather than the records, so removing the head needs no special case.
  for (Record** link = &list; *link;) {
    Record* record = *link;
    if (record->generator == generator) {
      *link = record->next;
      PellDelete(record);
    } else {
      link = &record->next;
    }
  }
}

}  // namespace

// The pending list is purged first: in the other order, a block mixed between the two steps could
// move a queued record into the active list after that was searched. The pending lock is released
// before the mixing lock is taken, which keeps clear of a deadlock with Mix.
void MiniBusManager::DetachDataGenerator(DataGenerator* generator) {
  if (!initialized_) return;
  {
    // A generator attached several times before a block has several queued records: all go.
    ScopedLock lock(pendingLock_);
    RemoveAll(pending_, generator);
  }
  ScopedLock lock(mixing_);
  RemoveAll(active_, generator);
}

void MiniBusManager::ApplyPending() {
  ScopedLock lock(pendingLock_);
  while (pending_) {
    Attachment* record = pending_;
    pending_ = record->next;
    // The record may become the tail of the active list, so it must not drag the rest of the queue
    // along.
    record->next = nullptr;
    Attachment** link = &active_;
    while (*link && (*link)->generator != record->generator) link = &(*link)->next;
    // A generator has at most one active record. If it is queued for bus 0 and then for bus 2, the
    // first record is linked in and the second only changes its bus to 2 and is freed.
    if (*link) {
      (*link)->bus = record->bus;
      PellDelete(record);
    } else {
      *link = record;
    }
  }
}

void MiniBusManager::SetSampleRate(std::int32_t rate) {
  if (rate <= 0) return;
  // Waiting for the mixing lock keeps the rate constant within a block.
  ScopedLock lock(mixing_);
  if (initialized_) sampleRate_ = rate;
}

void MiniBusManager::SetBusGain(const BusGainRequest& request) {
  ScopedLock lock(mixing_);
  if (!initialized_) return;
  std::int32_t bus;
  if (PellEqualsIgnoreCase(request.busName, "AUX1")) {
    bus = kBusAux1;
  } else if (PellEqualsIgnoreCase(request.busName, "AUX2")) {
    bus = kBusAux2;
  } else {
    // The master bus has no gains, and an unknown name must not fall back to it as in
    // BusNumberFromName.
    return;
  }
  if (request.kind < 0 || request.kind > 2) return;
  buses_[bus]->StartFade(request.kind, request.dryGain, request.wetGain, request.fadeTime);
}

float MiniBusManager::GetBusGain(std::int32_t bus, std::int32_t which) {
  if (!initialized_ || bus < 0 || bus > 1) return 0.0f;
  return buses_[bus]->GetGain(which);
}

bool MiniBusManager::EnsureBusBuffers(std::int32_t frames) {
  if (frames > busCapacity_) {
    // The old contents are not needed, so the block is freed before the larger one is requested.
    // Capacity is already 0 if that fails, so the next block tries again.
    PellFree(busBuffers_[0]);
    busBuffers_[0] = busBuffers_[1] = nullptr;
    busCapacity_ = 0;
    // 16 bytes per frame: two buses of two 4-byte samples. For 512 frames that is 8192 bytes, with
    // the second bus starting at word 1024. Shorter blocks later keep this split.
    auto* block = static_cast<std::int32_t*>(
        PellAlloc(static_cast<std::size_t>(frames) * 16, 0, "pell_minibus_system", "_InitializeBusBuffers", __LINE__));
    if (!block) return false;
    busBuffers_[0] = block;
    busBuffers_[1] = block + static_cast<std::size_t>(frames) * 2;
    busCapacity_ = frames;
  }
  // Generators add to what is there, so both buses must start each block at zero.
  std::memset(busBuffers_[0], 0, static_cast<std::size_t>(frames) * 8);
  std::memset(busBuffers_[1], 0, static_cast<std::size_t>(frames) * 8);
  return true;
}

void MiniBusManager::Mix(std::int32_t* buffer, std::int32_t frames) {
  if (!buffer || frames <= 0) return;
  ScopedLock lock(mixing_);
  if (!initialized_) return;
  ApplyPending();
  // 441 frames at 44100 Hz move the fades on by 0.01 s. This comes before the buffer check, so
  // fades keep time even when the block is then skipped.
  const float seconds = static_cast<float>(frames) / static_cast<float>(sampleRate_);
  buses_[0]->AdvanceFades(seconds);
  buses_[1]->AdvanceFades(seconds);
  if (!EnsureBusBuffers(frames)) return;
  for (Attachment* record = active_; record; record = record->next) {
    std::int32_t* target = record->bus == kBusMaster                            ? buffer
                           : record->bus == kBusAux1 || record->bus == kBusAux2 ? busBuffers_[record->bus]
                                                                                : nullptr;
    // A generator attached with an unknown bus number stays in the list but is not called.
    if (target) record->generator->Generate(target, frames, sampleRate_);
  }
  // The first bus must be routed before the second: when it feeds that one, its signal has to be
  // there already, and it then passes through both dry gains.
  buses_[0]->RouteInto(busBuffers_[0], aux1Route_ == 1 ? buffer : busBuffers_[1], frames);
  buses_[1]->RouteInto(busBuffers_[1], buffer, frames);
}

std::int32_t MiniBusManager::Describe(JsonDebugWriter* writer) {
  if (!writer) return -1;
  ScopedLock lock(mixing_);
  if (!initialized_) return -1;
  writer->BeginArray();
  for (std::int32_t bus = 0; bus < 2; ++bus) {
    writer->BeginObject();
    writer->KeyValue("name", bus == 0 ? "AUX1" : "AUX2");
    writer->KeyValue("route_to", bus == 0 && aux1Route_ == 0 ? "AUX2" : "MASTER");
    writer->KeyValue("route_dry_gain", buses_[bus]->GetGain(0));
    writer->KeyValue("route_wet_gain", buses_[bus]->GetGain(1));
    writer->KeyValue("dsp_set", false);
    writer->EndObject();
  }
  return writer->EndArray();
}

std::int32_t MiniBusManager::ActiveCount() {
  ScopedLock lock(mixing_);
  std::int32_t n = 0;
  for (Attachment* r = active_; r; r = r->next) ++n;
  return n;
}

std::int32_t MiniBusManager::PendingCount() {
  ScopedLock lock(pendingLock_);
  std::int32_t n = 0;
  for (Attachment* r = pending_; r; r = r->next) ++n;
  return n;
}

}  // namespace pell
