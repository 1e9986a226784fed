/*
 * Admits, refuses and evicts emitters across a tree of banks. Admit looks up the emitter's own
 * bank and Insert climbs from there to the root, so an admitted emitter has an entry in its bank
 * and in every ancestor, each entry above the first pointing back to the child bank it came
 * through. When a bank is full, ChooseVictim picks the entry to give up, and Remove follows those
 * links up and down to clear it everywhere. Insert, ChooseVictim and the private Remove run with
 * the manager's mutex already held.
 */
#include "pell_priority_bank.h"

#include <cmath>

#include "pell_emitter.h"

namespace pell {

void ListenerSnapshot::SetPosition(float x, float y, float z) {
  ScopedLock lock(mutex_);
  position_[0] = x;
  position_[1] = y;
  position_[2] = z;
}

void ListenerSnapshot::SetDistanceModel(std::int32_t model) {
  ScopedLock lock(mutex_);
  model_ = model;
}

// Position and model are copied under one lock, so a reader never mixes coordinates from two
// SetPosition calls.
void ListenerSnapshot::Get(float position[3], std::int32_t* model) {
  ScopedLock lock(mutex_);
  for (int i = 0; i < 3; ++i) position[i] = position_[i];
  *model = model_;
}

float DistanceGain(const Placement& placement, const float listener[3], std::int32_t model) {
  // Relative and non-positional emitters are measured from the origin.
  const bool fromOrigin = placement.relative != 0;
  float squared = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = placement.position[i] - (fromOrigin ? 0.0f : listener[i]);
    squared += d * d;
  }
  const float distance = std::sqrt(squared);
  const float reference = placement.referenceDistance;
  const float maximum = placement.maxDistance;
  const float rolloff = placement.rolloff;
  const float capped = std::fmin(distance, maximum);
  switch (model) {
    case 1: {
      if (distance < reference || reference == 0.0f) return 1.0f;
      // With reference 1, rolloff 1 and maximum 10, a distance of 4 gives 1 / (1 + 3) = 0.25, and
      // a distance of 20 is capped to give 1 / (1 + 9) = 0.1.
      const float denominator = reference + rolloff * (capped - reference);
      // A default Placement has maximum 0, so from distance 1 on the denominator is 1 + (0 - 1) =
      // 0 and the gain stays 1.
      return denominator <= 0.0f ? 1.0f : reference / denominator;
    }
    case 2:
      if (distance < reference || maximum - reference <= 0.0f) return 1.0f;
      // Reference 1, maximum 11 and rolloff 1 at distance 6 give 1 - 5 / 10 = 0.5.
      return 1.0f - rolloff * (capped - reference) / (maximum - reference);
    case 3:
      if (distance < reference || reference <= 0.0f || rolloff < 0.0f) return 1.0f;
      return std::pow(capped / reference, -rolloff);
    default:
      return 1.0f;
  }
}

// Entries hold plain emitter pointers that Purge and Audibility follow, so an emitter must leave
// its banks before it is destroyed.
struct PriorityBankManager::Bank {
  PellText name;
  std::int32_t minimumPriority = -2147483647;
  std::uint32_t maxCount = kMaxCount;
  std::int32_t stealMode = kStealNone;
  Bank* parent = nullptr;
  bool useFixedParentPriority = false;
  std::int32_t fixedParentPriority = 0;
  PellArray<Entry> entries;  // oldest first
};

PriorityBankManager::PriorityBankManager(ListenerSnapshot* listener) : listener_(listener) {
  banks_.Reserve(kMaxCount);
  PriorityBankDesc desc;
  desc.name = "default";
  Bank* bank = PellNew<Bank>(PELL_SITE("pell_priority_bank", "PriorityBankManager"));
  // If any step fails the manager has no bank 0; At(0) then returns null and Admit refuses the
  // emitter.
  if (bank && bank->name.Assign(desc.name) && banks_.PushBack(bank)) {
    Apply(bank, desc);
  } else {
    PellDelete(bank);
  }
}

PriorityBankManager::~PriorityBankManager() {
  for (Bank* bank : banks_) PellDelete(bank);
}

void PriorityBankManager::Apply(Bank* bank, const PriorityBankDesc& desc) {
  bank->minimumPriority = desc.minimumPriority;
  // The selected limit read as unsigned, so the default -1 allows the most. An index outside the
  // five limits selects none, which also allows the most.
  const bool known = desc.limitIndex >= 0 && desc.limitIndex < 5;
  const std::uint32_t limit = known ? static_cast<std::uint32_t>(desc.limits[desc.limitIndex]) : 0xFFFFFFFFu;
  bank->maxCount = limit < kMaxCount ? limit : kMaxCount;
  bank->stealMode = desc.stealMode;
  bank->fixedParentPriority = desc.fixedParentPriority;
  bank->useFixedParentPriority = desc.useFixedParentPriority;
  bank->entries.Reserve(bank->maxCount);
}

PriorityBankManager::Bank* PriorityBankManager::At(std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < banks_.Size() ? banks_[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

std::int32_t PriorityBankManager::IndexOf(const Bank* bank) {
  for (std::size_t i = 0; i < banks_.Size(); ++i) {
    if (banks_[i] == bank) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t PriorityBankManager::AddPriorityBank(const PriorityBankDesc& desc) {
  ScopedLock lock(mutex_);
  if (!desc.name) return -1;
  // A parent must already exist when its child is added, so adding a bank cannot close a loop.
  Bank* parent = At(desc.parentIndex);
  if (!parent) return -1;
  Bank* bank = PellNew<Bank>(PELL_SITE("pell_priority_bank", "AddPriorityBank"));
  if (!bank || !bank->name.Assign(desc.name) || !banks_.PushBack(bank)) {
    PellDelete(bank);
    return -1;
  }
  bank->parent = parent;
  Apply(bank, desc);
  return static_cast<std::int32_t>(banks_.Size() - 1);
}

bool PriorityBankManager::SetPriorityBank(std::int32_t index, const PriorityBankDesc& desc) {
  ScopedLock lock(mutex_);
  Bank* bank = At(index);
  if (!bank || !desc.name) return false;
  Bank* parent = At(desc.parentIndex);
  if (index != 0 && !parent) return false;
  if (!PellEqualsIgnoreCase(bank->name.CStr(), desc.name)) bank->name.Assign(desc.name);
  if (index != 0 && parent != bank->parent && parent != bank) {
    // A parent below this bank would close a loop: ignored.
    bool below = false;
    for (Bank* walk = parent; walk; walk = walk->parent) below = below || walk == bank;
    if (!below) {
      // The bank's emitters leave it (and its ancestors) with the short fade.
      while (!bank->entries.Empty()) Remove(bank, bank->entries.Back().emitter, true, true, true);
      // The parent changes only after the entries are gone, because Remove follows the old link to
      // clear them from the old ancestors.
      bank->parent = parent;
    }
  }
  Apply(bank, desc);
  return true;
}

// Nothing keeps names unique, so a later bank with the same name is hidden by the earlier one.
std::int32_t PriorityBankManager::FindBank(const char* name) {
  ScopedLock lock(mutex_);
  if (!name) return -1;
  for (std::size_t i = 0; i < banks_.Size(); ++i) {
    if (PellEqualsIgnoreCase(banks_[i]->name.CStr(), name)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

bool PriorityBankManager::Admit(EmitterObj* emitter, float fade) {
  ScopedLock lock(mutex_);
  Bank* bank = At(emitter->GetBankIndex());
  const bool admitted = bank && !emitter->IsInBank() && Insert(bank, emitter, nullptr, emitter->GetPriority());
  // Started under the bank mutex, so no purge finds the new entry before its play is requested.
  if (admitted) {
    emitter->SetInBank(true);
    emitter->StartAdmitted(fade);
  } else {
    emitter->StopRefused();
  }
  return admitted;
}

void PriorityBankManager::Remove(EmitterObj* emitter) {
  ScopedLock lock(mutex_);
  if (!emitter || !emitter->IsInBank()) return;
  // With no fade requested, this gives up the entries but does not call StopFaded; stopping the
  // sound is left to the caller.
  if (Bank* bank = At(emitter->GetBankIndex())) Remove(bank, emitter, false, true, true);
  // Clears the flag even when the bank held no entry and the call above returned early.
  emitter->SetInBank(false);
}

// Works from the emitter's bank upwards, and adds this bank's entry only after all ancestors have
// accepted. A refusal higher up therefore leaves no entry for the newcomer here.
bool PriorityBankManager::Insert(Bank* bank, EmitterObj* emitter, Bank* child, std::int32_t priority) {
  if (priority < bank->minimumPriority) return false;
  // With priority 10 and a fixed parent priority of 3, this bank ranks the emitter at 10, while
  // the parent tests its minimum and chooses victims using 3.
  const std::int32_t parentPriority = bank->useFixedParentPriority ? bank->fixedParentPriority : priority;
  // The size can be above the limit after SetPriorityBank lowers it, so equality would not be
  // enough.
  if (bank->entries.Size() >= bank->maxCount) {
    const std::int64_t victim = ChooseVictim(bank, emitter, priority);
    if (victim < 0) return false;
    // The victim stays removed even when the parent refuses the newcomer below.
    Remove(bank, bank->entries[static_cast<std::size_t>(victim)].emitter, true, true, true);
  }
  if (bank->parent && !Insert(bank->parent, emitter, bank, parentPriority)) return false;
  if (!bank->entries.PushBack(Entry{emitter, child, priority})) {
    // The ancestors have already accepted, so their entries are taken back. Passing stop as false
    // keeps this from walking down again or touching the emitter.
    if (bank->parent) Remove(bank->parent, emitter, false, true, false);
    return false;
  }
  return true;
}

std::int64_t PriorityBankManager::ChooseVictim(Bank* bank, EmitterObj* newcomer, std::int32_t priority) {
  const std::size_t count = bank->entries.Size();
  std::int64_t chosen = -1;
  switch (bank->stealMode) {
    case kStealOldest:
      // The count can be 0 here when the limit itself is 0; the newcomer is then refused.
      return count > 0 ? 0 : -1;
    case kStealLowerPriority:
    case kStealNotHigherPriority:
      for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t p = bank->entries[i].priority;
        const bool candidate = bank->stealMode == kStealLowerPriority ? p < priority : p <= priority;
        // The strict comparison keeps the earliest of equal priorities. For entries 4, 2, 2 and a
        // newcomer of 2, kStealNotHigherPriority takes index 1, while kStealLowerPriority finds
        // none and the newcomer is refused.
        if (candidate && (chosen < 0 || p < bank->entries[static_cast<std::size_t>(chosen)].priority)) {
          chosen = static_cast<std::int64_t>(i);
        }
      }
      return chosen;
    case kStealLeastAudible: {
      const float mine = Audibility(newcomer);
      float lowest = 0.0f;
      for (std::size_t i = 0; i < count; ++i) {
        const float a = Audibility(bank->entries[i].emitter);
        // For a newcomer at 0.5 and entries at 0.5, 0.2, 0.2, a bank with a parent takes index 2
        // and one without takes index 1. If all are at 0.5, the first takes the last entry and the
        // second refuses.
        if (bank->parent) {
          // At most the newcomer's, the latest on ties.
          if (a <= mine && (chosen < 0 || a <= lowest)) {
            chosen = static_cast<std::int64_t>(i);
            lowest = a;
          }
        } else if (a < mine && (chosen < 0 || a < lowest)) {
          // Below the newcomer's, the earliest on ties.
          chosen = static_cast<std::int64_t>(i);
          lowest = a;
        }
      }
      return chosen;
    }
    default:
      return -1;
  }
}

// The upward walk only erases entries (stop is false). The downward walk follows the child links
// to the emitter's own bank, where the in-bank flag is cleared and the fade started, so a theft in
// a parent also frees the slot in the child.
bool PriorityBankManager::Remove(Bank* bank, EmitterObj* emitter, bool fade, bool ancestors, bool stop) {
  std::size_t at = bank->entries.Size();
  for (std::size_t i = 0; i < bank->entries.Size(); ++i) {
    if (bank->entries[i].emitter == emitter) {
      at = i;
      break;
    }
  }
  if (at == bank->entries.Size()) return false;
  if (ancestors && bank->parent) Remove(bank->parent, emitter, false, true, false);
  if (stop) {
    Bank* child = bank->entries[at].child;
    if (child) {
      // Ancestors is false because this call already deals with this bank and those above it.
      Remove(child, emitter, fade, false, true);
    } else {
      emitter->SetInBank(false);
      if (fade) emitter->StopFaded(kStealFade);
    }
  }
  // The walk below may have erased other entries of this bank: find the entry again.
  for (std::size_t i = 0; i < bank->entries.Size(); ++i) {
    if (bank->entries[i].emitter == emitter) {
      bank->entries.Erase(i);
      break;
    }
  }
  return true;
}

// Ranks by distance gain alone; the emitter's own volume plays no part.
float PriorityBankManager::Audibility(EmitterObj* emitter) {
  float listener[3];
  std::int32_t model = 0;
  listener_->Get(listener, &model);
  return DistanceGain(emitter->GetPlacement(), listener, model);
}

void PriorityBankManager::Purge() {
  ScopedLock lock(mutex_);
  for (Bank* bank : banks_) {
    for (std::size_t i = 0; i < bank->entries.Size();) {
      // Copied, because Remove erases the element while its emitter is still needed.
      const Entry entry = bank->entries[i];
      // Entries with a child are skipped: the same emitter is met in its own bank, and removing it
      // there clears the ancestors too.
      if (!entry.child && !entry.emitter->HoldsBankEntry()) {
        Remove(bank, entry.emitter, false, true, true);
        continue;  // the entry at i is another one now
      }
      ++i;
    }
  }
}

std::uint32_t PriorityBankManager::GetMaxCount(std::int32_t index) {
  ScopedLock lock(mutex_);
  Bank* bank = At(index);
  return bank ? bank->maxCount : 0;
}

std::int32_t PriorityBankManager::GetParentIndex(std::int32_t index) {
  ScopedLock lock(mutex_);
  Bank* bank = At(index);
  return bank && bank->parent ? IndexOf(bank->parent) : -1;
}

// Emitters admitted through child banks count here as well.
std::int32_t PriorityBankManager::GetEntryCount(std::int32_t index) {
  ScopedLock lock(mutex_);
  Bank* bank = At(index);
  return bank ? static_cast<std::int32_t>(bank->entries.Size()) : 0;
}

bool PriorityBankManager::Holds(std::int32_t index, const EmitterObj* emitter) {
  ScopedLock lock(mutex_);
  Bank* bank = At(index);
  if (!bank) return false;
  for (const Entry& entry : bank->entries) {
    if (entry.emitter == emitter) return true;
  }
  return false;
}

}  // namespace pell
