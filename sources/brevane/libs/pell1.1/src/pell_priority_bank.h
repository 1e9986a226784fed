#pragma once
// Priority banks limit how many emitters play at once and decide which one gives way when a limit
// is reached. Playing an emitter asks its bank for an entry: the bank admits it, steals the entry
// of another emitter (stopped with a 0.05 s fade), or refuses. A bank that admits an emitter also
// offers it to its parent, so a parent's limit caps all its child banks together.
//
// One mutex guards every bank. Inside it the emitters' own locks are taken to read their states
// and to stop victims; the listener that the least-audible rule measures from is read from a copy
// the parameter setters keep, never under the engine's parameter mutex (which is taken outside the
// bank mutex when the output resumes).
#include <cstdint>

#include "pell_descriptions.h"
#include "pell_memory.h"
#include "pell_mutex_pthread.h"

namespace pell {

class EmitterObj;

// The listener position and the distance model as the banks rank by them.
class ListenerSnapshot {
 public:
  void SetPosition(float x, float y, float z);
  void SetDistanceModel(std::int32_t model);
  void Get(float position[3], std::int32_t* model);

 private:
  Mutex mutex_;
  float position_[3] = {0.0f, 0.0f, 0.0f};
  std::int32_t model_ = 1;
};

// What the least-audible rule reads of an emitter's placement.
struct Placement {
  std::int32_t relative = 0;  // -1 non-positional, 0 world, 1 relative to the listener
  float position[3] = {0.0f, 0.0f, 0.0f};
  float referenceDistance = 1.0f;
  float maxDistance = 0.0f;
  float rolloff = 1.0f;
};

// The distance gain of a placement heard from `listener` under a distance model (1 inverse,
// 2 linear, 3 exponential, all clamped; any other model gives 1).
float DistanceGain(const Placement& placement, const float listener[3], std::int32_t model);

enum StealMode : std::int32_t {
  kStealOldest = 0,
  kStealLowerPriority = 1,
  kStealNotHigherPriority = 2,
  kStealLeastAudible = 3,
  kStealNone = 4,
};

class PriorityBankManager {
 public:
  static constexpr std::uint32_t kMaxCount = 32;
  static constexpr float kStealFade = 0.05f;

  // Bank 0, "default", exists from the start: 32 entries, no stealing, no parent.
  explicit PriorityBankManager(ListenerSnapshot* listener);
  ~PriorityBankManager();
  PriorityBankManager(const PriorityBankManager&) = delete;
  PriorityBankManager& operator=(const PriorityBankManager&) = delete;

  // The new bank's index; -1 for a null name or a parent index that names no bank.
  std::int32_t AddPriorityBank(const PriorityBankDesc& desc);
  // False for an index that names no bank, a null name, or (banks other than 0) a parent index
  // that names no bank. A parent that would close a loop is ignored silently.
  bool SetPriorityBank(std::int32_t index, const PriorityBankDesc& desc);
  // The lowest index whose name matches, ASCII case ignored; -1 for a null name or no match.
  std::int32_t FindBank(const char* name);

  // Asks the emitter's bank for an entry: admitted, the emitter starts with the fade-in; refused,
  // it stops at once with a stop event. True when admitted (the emitter is then in a bank).
  bool Admit(EmitterObj* emitter, float fade);
  // Takes the emitter out of its bank chain without a fade (nothing when it is in no bank).
  void Remove(EmitterObj* emitter);
  // Drops the entries of emitters that neither play, nor wait to play, nor are paused.
  void Purge();

  // For checks: the bank count, a bank's maximum count, parent index (-1 for none) and entries.
  std::uint32_t GetMaxCount(std::int32_t index);
  std::int32_t GetParentIndex(std::int32_t index);
  std::int32_t GetEntryCount(std::int32_t index);
  bool Holds(std::int32_t index, const EmitterObj* emitter);

 private:
  struct Bank;
  struct Entry {
    EmitterObj* emitter;
    Bank* child;  // the bank through which the emitter reached this one, or none
    std::int32_t priority;
  };

  Bank* At(std::int32_t index);
  std::int32_t IndexOf(const Bank* bank);
  bool Insert(Bank* bank, EmitterObj* emitter, Bank* child, std::int32_t priority);
  // Whether the emitter had an entry in the bank.
  bool Remove(Bank* bank, EmitterObj* emitter, bool fade, bool ancestors, bool stop);
  // The entry to steal for a newcomer, or -1.
  std::int64_t ChooseVictim(Bank* bank, EmitterObj* newcomer, std::int32_t priority);
  float Audibility(EmitterObj* emitter);
  static void Apply(Bank* bank, const PriorityBankDesc& desc);

  Mutex mutex_;
  PellArray<Bank*> banks_;  // banks never move, so parents are plain pointers
  ListenerSnapshot* listener_;
};

}  // namespace pell
