#pragma once
// What every counted object of the engine has: an id that is never reused, a reference count and
// the generation slot it took when it was made.
#include <cstdint>

#include "pell_memory.h"
#include "pell_mutex_pthread.h"

namespace pell {

class EngineObject : public PellAllocated {
 public:
  explicit EngineObject(std::int64_t id) : id_(id) {}
  virtual ~EngineObject() = default;
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;

  void AddRef();
  // Never below 0.
  void Release();
  std::int32_t GetRefCount();
  std::int64_t GetId() const { return id_; }
  std::uint32_t GetSlot() const { return slot_; }

 protected:
  Mutex& ObjectMutex() { return mutex_; }

 private:
  friend class PellEngineInternal;
  const std::int64_t id_;
  std::int32_t refs_ = 0;
  std::uint32_t slot_ = 0;
  Mutex mutex_;
};

}  // namespace pell
