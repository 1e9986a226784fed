#pragma once
// The reference count shared by the HTTP layer's core, connection and request objects. Handle
// objects hold one reference each; the core destroys an object once nobody references it and it
// is idle.
//
// The count and the "detached" mark live in one atomic word, so that exactly one party sees an
// object become both detached (its core's teardown gave it up) and unreferenced, and destroys it.
#include <atomic>
#include <cstdint>

namespace vtwebtools {

class ReferenceCounted {
 public:
  ReferenceCounted() = default;
  virtual ~ReferenceCounted() = default;
  ReferenceCounted(const ReferenceCounted&) = delete;
  ReferenceCounted& operator=(const ReferenceCounted&) = delete;

  // Nobody references the object and it is idle.
  virtual bool CanBeReleased() = 0;
  // One reference more; the new count.
  virtual std::int32_t AddRef();
  // One reference less, never below 0; the new count.
  virtual std::int32_t Release();

  std::int32_t ReferenceCount() const { return static_cast<std::int32_t>(word_.load() >> 1); }

  // The handle under which the object is registered (0 before registration).
  std::uint32_t GetHandle() const { return handle_.load(); }
  void SetHandle(std::uint32_t handle) { handle_.store(handle); }

  // Marks the object as given up by its core. True when nobody references it: the caller destroys
  // it now. Otherwise the release of its last reference reports it (ReleaseAndCheckLast).
  bool Detach();
  // Release; true when that gave back the last reference of a detached object, which the caller
  // then destroys.
  bool ReleaseAndCheckLast();

 private:
  static constexpr std::uint32_t kDetached = 1;
  std::atomic<std::uint32_t> word_{0};  // count << 1 | detached
  std::atomic<std::uint32_t> handle_{0};
};

}  // namespace vtwebtools
