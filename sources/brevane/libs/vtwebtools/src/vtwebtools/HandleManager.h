#pragma once
// Handles of the HTTP layer. Callers never hold pointers to connection and request objects: they
// hold copyable handle objects that carry one 32-bit handle, resolved through the process-wide
// HandleManager before every operation. A handle whose object is gone, or that was never issued,
// resolves to nothing, so the operation reports -100001 instead of touching freed memory.
//
// Handle layout: bits 0 to 6 the kind (1 to 127), bits 7 to 22 the slot index, bits 23 to 31 the
// low 9 bits of the serial given at registration. A valid handle is never 0.
#include <cstdint>
#include <vector>

#include "vtwebtools/Mutex.h"
#include "vtwebtools/ReferenceCounted.h"

namespace vtwebtools {

class HandleManager {
 public:
  static constexpr std::uint32_t kMaxKind = 127;
  static constexpr std::uint32_t kMaxSlots = 65536;

  // A standalone manager (tests); the layer uses Instance.
  HandleManager() = default;
  virtual ~HandleManager() = default;
  HandleManager(const HandleManager&) = delete;
  HandleManager& operator=(const HandleManager&) = delete;

  // The process-wide manager, made on first use and never destroyed.
  static HandleManager& Instance();

  // The next handle kind; false (with a log line) once 127 kinds were handed out.
  bool AllocateKind(std::uint32_t* kind);
  // Stores the object in a slot (the most recently freed one first) and writes its new handle;
  // false when the table holds 65536 objects.
  bool Register(std::uint32_t kind, std::uint32_t serial, ReferenceCounted* object, std::uint32_t* handle);
  // The object of a valid handle, else null.
  ReferenceCounted* Lookup(std::uint32_t handle);
  // Frees the slot of a registered handle (detached or not); nothing for any other value.
  void Unregister(std::uint32_t handle);

  // Detaching: the core's teardown gives up objects that handle objects still reference. Their
  // handles resolve to nothing from then on, but the slot stays taken (so it cannot be issued again
  // under the same value) until the last reference is given back.
  void Detach(std::uint32_t handle);
  // The object of a valid or detached handle: what the handle objects' reference keeping uses.
  ReferenceCounted* LookupHeld(std::uint32_t handle);

  static std::uint32_t KindOf(std::uint32_t handle) { return handle & 0x7F; }
  static std::uint32_t IndexOf(std::uint32_t handle) { return (handle >> 7) & 0xFFFF; }
  static std::uint32_t MakeHandle(std::uint32_t kind, std::uint32_t index, std::uint32_t serial) {
    return (kind & 0x7F) | (index << 7) | ((serial & 0x1FF) << 23);
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  struct Slot {
    std::uint32_t handle = 0;  // 0 while free
    bool free = false;
    bool detached = false;
    ReferenceCounted* object = nullptr;  // while used
    std::uint32_t nextFree = kNone;      // while free
  };
  Slot* FindSlot(std::uint32_t handle);  // the slot whose handle this is, free or not; under the mutex

  Mutex mutex_;
  std::vector<Slot> slots_;
  std::uint32_t freeHead_ = kNone;
  std::uint32_t nextKind_ = 1;
};

// Gives back one reference on a registered object. An object its core has detached is destroyed
// here when this was its last reference.
void ReleaseRegistered(ReferenceCounted* object);

// The common behaviour of the handle classes (UrlConnection, UrlRequest, UrlResponse). Each live
// handle object holds one reference on its object; copies take another, destruction gives it back.
// The reference keeps the object alive, so a handle object keeps its object's address beside the
// handle and copies and releases through it, without the manager; whether the handle resolves is
// still asked of the manager.
class HandleObject {
 public:
  HandleObject() = default;
  HandleObject(const HandleObject& other);
  HandleObject& operator=(const HandleObject& other);
  virtual ~HandleObject();

  // Clears the handle and gives back its reference: 0, or -100001 when the handle does not resolve
  // (a detached object still gets its reference back).
  std::int32_t Release();
  // The handle resolves.
  bool IsHandleValid() const;
  std::uint32_t GetHandle() const { return handle_; }

 protected:
  // Takes a reference on a registered object that cannot go away meanwhile (the caller holds its
  // core's lock or another reference).
  explicit HandleObject(ReferenceCounted* object);
  // The object of the handle when it resolves and has the given kind, else null.
  ReferenceCounted* Resolve(std::uint32_t kind) const;

 private:
  void Take(const HandleObject& other);
  void Drop();

  std::uint32_t handle_ = 0;
  ReferenceCounted* object_ = nullptr;  // the referenced object while handle_ is not 0
};

}  // namespace vtwebtools
