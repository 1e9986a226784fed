#include "vtwebtools/HandleManager.h"

#include <utility>

#include "vtwebtools/Format.h"
#include "vtwebtools/Log.h"
#include "vtwebtools/Result.h"

namespace vtwebtools {
namespace {

constexpr char kUnit[] = "HandleManager";

}  // namespace

HandleManager& HandleManager::Instance() {
  static HandleManager* manager = new HandleManager();
  return *manager;
}

bool HandleManager::AllocateKind(std::uint32_t* kind) {
  {
    MutexLock lock(mutex_);
    if (nextKind_ <= kMaxKind) {
      if (kind) *kind = nextKind_;
      ++nextKind_;
      return true;
    }
  }
  Log(kLogTrace, kUnit, __LINE__, FormatArgs_Unsigned(VTWT_TEXT("no handle kind left (limit {})"), kMaxKind));
  return false;
}

bool HandleManager::Register(std::uint32_t kind, std::uint32_t serial, ReferenceCounted* object,
                             std::uint32_t* handle) {
  MutexLock lock(mutex_);
  std::uint32_t index = kNone;
  if (freeHead_ < slots_.size() && slots_[freeHead_].free) {
    index = freeHead_;
    freeHead_ = slots_[index].nextFree;
  } else {
    freeHead_ = kNone;
    if (slots_.size() >= kMaxSlots) return false;
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.handle = MakeHandle(kind, index, serial);
  slot.free = false;
  slot.detached = false;
  slot.object = object;
  slot.nextFree = kNone;
  if (handle) *handle = slot.handle;
  return true;
}

HandleManager::Slot* HandleManager::FindSlot(std::uint32_t handle) {
  const std::uint32_t index = IndexOf(handle);
  if (handle == 0 || index >= slots_.size()) return nullptr;
  Slot& slot = slots_[index];
  return slot.handle == handle && !slot.free ? &slot : nullptr;
}

ReferenceCounted* HandleManager::Lookup(std::uint32_t handle) {
  MutexLock lock(mutex_);
  const Slot* slot = FindSlot(handle);
  return slot && !slot->detached ? slot->object : nullptr;
}

ReferenceCounted* HandleManager::LookupHeld(std::uint32_t handle) {
  MutexLock lock(mutex_);
  const Slot* slot = FindSlot(handle);
  return slot ? slot->object : nullptr;
}

void HandleManager::Unregister(std::uint32_t handle) {
  MutexLock lock(mutex_);
  Slot* slot = FindSlot(handle);
  if (!slot) return;
  slot->free = true;
  slot->detached = false;
  slot->handle = 0;
  slot->object = nullptr;
  slot->nextFree = freeHead_;
  freeHead_ = IndexOf(handle);
}

void HandleManager::Detach(std::uint32_t handle) {
  MutexLock lock(mutex_);
  if (Slot* slot = FindSlot(handle)) slot->detached = true;
}

void ReleaseRegistered(ReferenceCounted* object) {
  if (!object || !object->ReleaseAndCheckLast()) return;
  HandleManager::Instance().Unregister(object->GetHandle());
  delete object;
}

HandleObject::HandleObject(ReferenceCounted* object) {
  if (!object) return;
  object->AddRef();
  handle_ = object->GetHandle();
  if (handle_ != 0) object_ = object;
}

HandleObject::HandleObject(const HandleObject& other) { Take(other); }

HandleObject& HandleObject::operator=(const HandleObject& other) {
  if (this == &other) return *this;
  Drop();
  Take(other);
  return *this;
}

HandleObject::~HandleObject() { Drop(); }

void HandleObject::Take(const HandleObject& other) {
  // The other handle object holds a reference, so its object stays registered under its handle
  // (detached or not) while the copy takes one more.
  if (other.handle_ == 0) return;
  other.object_->AddRef();
  handle_ = other.handle_;
  object_ = other.object_;
}

void HandleObject::Drop() {
  if (std::exchange(handle_, 0) == 0) return;
  ReleaseRegistered(std::exchange(object_, nullptr));
}

std::int32_t HandleObject::Release() {
  const bool resolves = IsHandleValid();
  Drop();
  return resolves ? kSuccess : kErrorInvalidHandle;
}

bool HandleObject::IsHandleValid() const {
  return handle_ != 0 && HandleManager::Instance().Lookup(handle_) != nullptr;
}

ReferenceCounted* HandleObject::Resolve(std::uint32_t kind) const {
  if (handle_ == 0 || HandleManager::KindOf(handle_) != kind) return nullptr;
  return HandleManager::Instance().Lookup(handle_);
}

}  // namespace vtwebtools
