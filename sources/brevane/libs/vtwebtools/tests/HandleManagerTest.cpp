#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "vtwebtools/HandleManager.h"
#include "vtwebtools/Result.h"

namespace {

using vtwebtools::HandleManager;
using vtwebtools::HandleObject;
using vtwebtools::ReferenceCounted;

// An object that counts its destructions.
class Counted final : public ReferenceCounted {
 public:
  explicit Counted(std::atomic<int>* destroyed = nullptr) : destroyed_(destroyed) {}
  ~Counted() override {
    if (destroyed_) ++*destroyed_;
  }
  bool CanBeReleased() override { return ReferenceCount() <= 0; }

 private:
  std::atomic<int>* destroyed_;
};

// A handle class over Counted objects registered in the process-wide manager.
class CountedHandle : public HandleObject {
 public:
  CountedHandle() = default;
  explicit CountedHandle(ReferenceCounted* object) : HandleObject(object) {}
};

std::uint32_t TestKind() {
  static const std::uint32_t kind = [] {
    std::uint32_t k = 0;
    EXPECT_TRUE(HandleManager::Instance().AllocateKind(&k));
    return k;
  }();
  return kind;
}

Counted* RegisterCounted(std::atomic<int>* destroyed = nullptr) {
  static std::uint32_t serial = 0;
  auto* object = new Counted(destroyed);
  std::uint32_t handle = 0;
  EXPECT_TRUE(HandleManager::Instance().Register(TestKind(), ++serial, object, &handle));
  object->SetHandle(handle);
  return object;
}

TEST(HandleManager, HandlesCarryKindIndexAndSerialAndOnlyIssuedOnesResolve) {
  HandleManager manager;
  Counted a, b;
  std::uint32_t ha = 0, hb = 0;
  ASSERT_TRUE(manager.Register(5, 0x3FF, &a, &ha));  // only the serial's low 9 bits are kept
  ASSERT_TRUE(manager.Register(127, 2, &b, &hb));
  EXPECT_EQ(ha, 5u | (0u << 7) | (0x1FFu << 23));
  EXPECT_EQ(hb, 127u | (1u << 7) | (2u << 23));
  EXPECT_EQ(manager.Lookup(ha), &a);
  EXPECT_EQ(manager.Lookup(hb), &b);

  const struct {
    const char* what;
    std::uint32_t handle;
  } invalid[] = {
      {"zero", 0},
      {"index beyond the table", HandleManager::MakeHandle(5, 2, 0x1FF)},
      {"other serial", HandleManager::MakeHandle(5, 0, 0x1FE)},
      {"other kind", HandleManager::MakeHandle(6, 0, 0x1FF)},
  };
  for (const auto& c : invalid) EXPECT_EQ(manager.Lookup(c.handle), nullptr) << c.what;

  manager.Unregister(ha);
  EXPECT_EQ(manager.Lookup(ha), nullptr) << "freed slot";
  manager.Unregister(ha);  // twice: harmless
  manager.Unregister(0);   // slot 0 is free and reads handle 0: still nothing happens
  EXPECT_EQ(manager.Lookup(hb), &b);
  // Exactly one slot (0) is free, so the next two land in 0 and 2.
  std::uint32_t h1 = 0, h2 = 0;
  ASSERT_TRUE(manager.Register(5, 3, &a, &h1));
  ASSERT_TRUE(manager.Register(5, 4, &a, &h2));
  EXPECT_EQ(HandleManager::IndexOf(h1), 0u);
  EXPECT_EQ(HandleManager::IndexOf(h2), 2u);
}

TEST(HandleManager, FreedSlotsAreReusedLastFreedFirstAndOldHandlesStayStale) {
  HandleManager manager;
  Counted objects[6];
  std::uint32_t h[6] = {};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(manager.Register(1, 1 + i, &objects[i], &h[i]));
  manager.Unregister(h[1]);
  manager.Unregister(h[0]);  // freed last: reused first
  ASSERT_TRUE(manager.Register(1, 4, &objects[3], &h[3]));
  ASSERT_TRUE(manager.Register(1, 5, &objects[4], &h[4]));
  ASSERT_TRUE(manager.Register(1, 6, &objects[5], &h[5]));
  EXPECT_EQ(HandleManager::IndexOf(h[3]), 0u);
  EXPECT_EQ(HandleManager::IndexOf(h[4]), 1u);
  EXPECT_EQ(HandleManager::IndexOf(h[5]), 3u);
  // The old handles name reused slots under other serials: they stay stale.
  EXPECT_EQ(manager.Lookup(h[0]), nullptr);
  EXPECT_EQ(manager.Lookup(h[1]), nullptr);
  manager.Unregister(h[0]);  // a stale handle unregisters nothing
  EXPECT_EQ(manager.Lookup(h[3]), &objects[3]);
  EXPECT_EQ(manager.Lookup(h[4]), &objects[4]);
  EXPECT_EQ(manager.Lookup(h[2]), &objects[2]);
}

TEST(HandleManager, TableHoldsAtMost65536ObjectsAndKindsEndAt127) {
  HandleManager manager;
  Counted object;
  std::uint32_t handle = 0, last = 0;
  for (std::uint32_t i = 0; i < HandleManager::kMaxSlots; ++i) {
    ASSERT_TRUE(manager.Register(1, i, &object, &handle)) << i;
    if (i == 1234) last = handle;
  }
  EXPECT_FALSE(manager.Register(1, 0, &object, &handle));
  manager.Unregister(last);
  ASSERT_TRUE(manager.Register(1, 7, &object, &handle));
  EXPECT_EQ(HandleManager::IndexOf(handle), 1234u);

  std::uint32_t kind = 0, previous = 0;
  int kinds = 0;
  while (manager.AllocateKind(&kind)) {
    EXPECT_EQ(kind, previous + 1);
    previous = kind;
    ++kinds;
  }
  EXPECT_EQ(kinds, 127);
}

TEST(HandleManager, DetachedSlotsResolveOnlyForTheReferencesStillHeld) {
  HandleManager manager;
  Counted object, other;
  std::uint32_t handle = 0, next = 0;
  ASSERT_TRUE(manager.Register(1, 1, &object, &handle));
  manager.Detach(handle);
  EXPECT_EQ(manager.Lookup(handle), nullptr);
  EXPECT_EQ(manager.LookupHeld(handle), &object);
  // The slot stays taken while detached, so its handle cannot be issued again meanwhile.
  ASSERT_TRUE(manager.Register(1, 1, &other, &next));
  EXPECT_NE(HandleManager::IndexOf(next), HandleManager::IndexOf(handle));
  manager.Unregister(handle);
  EXPECT_EQ(manager.LookupHeld(handle), nullptr);
}

TEST(HandleObject, CopiesAndAssignmentsKeepTheCounts) {
  std::atomic<int> destroyed{0};
  Counted* a = RegisterCounted(&destroyed);
  Counted* b = RegisterCounted(&destroyed);
  {
    CountedHandle first(a);
    EXPECT_EQ(a->ReferenceCount(), 1);
    CountedHandle copy(first);
    EXPECT_EQ(a->ReferenceCount(), 2);
    CountedHandle assigned;
    assigned = first;
    EXPECT_EQ(a->ReferenceCount(), 3);
    CountedHandle& self = assigned;
    assigned = self;  // self-assignment changes nothing
    EXPECT_EQ(a->ReferenceCount(), 3);
    EXPECT_TRUE(assigned.IsHandleValid());

    CountedHandle other(b);
    assigned = other;  // gives back a's reference, takes b's
    EXPECT_EQ(a->ReferenceCount(), 2);
    EXPECT_EQ(b->ReferenceCount(), 2);
    assigned = CountedHandle();  // an empty handle object holds nothing
    EXPECT_EQ(b->ReferenceCount(), 1);
    EXPECT_FALSE(assigned.IsHandleValid());

    EXPECT_EQ(copy.Release(), vtwebtools::kSuccess);
    EXPECT_EQ(copy.GetHandle(), 0u);
    EXPECT_EQ(a->ReferenceCount(), 1);
    EXPECT_EQ(copy.Release(), vtwebtools::kErrorInvalidHandle);
    EXPECT_EQ(a->ReferenceCount(), 1);
  }
  // Released objects stay until their owner destroys them (a core's tick, here the test).
  EXPECT_EQ(a->ReferenceCount(), 0);
  EXPECT_EQ(b->ReferenceCount(), 0);
  EXPECT_EQ(destroyed.load(), 0);
  for (Counted* object : {a, b}) {
    HandleManager::Instance().Unregister(object->GetHandle());
    delete object;
  }
}

TEST(HandleObject, DetachedObjectGoesWithItsLastReference) {
  std::atomic<int> destroyed{0};
  Counted* object = RegisterCounted(&destroyed);
  const std::uint32_t handle = object->GetHandle();
  auto first = std::make_unique<CountedHandle>(object);
  CountedHandle second(*first);

  HandleManager::Instance().Detach(handle);
  EXPECT_FALSE(object->Detach());  // still referenced: its last handle object destroys it
  EXPECT_FALSE(first->IsHandleValid());
  CountedHandle third(second);  // copies of a detached handle keep the count right
  EXPECT_EQ(object->ReferenceCount(), 3);
  EXPECT_EQ(first->Release(), vtwebtools::kErrorInvalidHandle);  // does not resolve, but lets go
  EXPECT_EQ(object->ReferenceCount(), 2);
  first.reset();
  second = CountedHandle();
  EXPECT_EQ(destroyed.load(), 0);
  third.Release();
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(HandleManager::Instance().LookupHeld(handle), nullptr);

  // Detaching an object nobody references hands it to the caller.
  Counted* lone = RegisterCounted(&destroyed);
  HandleManager::Instance().Detach(lone->GetHandle());
  EXPECT_TRUE(lone->Detach());
  EXPECT_FALSE(lone->Detach());  // only once
  HandleManager::Instance().Unregister(lone->GetHandle());
  delete lone;
}

// A teardown detaching an object while another thread drops its last handle: exactly one of the two
// destroys it (a double destruction or a leak shows under the sanitizers and in the count).
TEST(HandleObjectConcurrency, DetachAndLastReleaseDestroyOnce) {
  constexpr int kRounds = 2000;
  std::atomic<int> destroyed{0};
  for (int i = 0; i < kRounds; ++i) {
    Counted* object = RegisterCounted(&destroyed);
    auto handle = std::make_unique<CountedHandle>(object);
    std::atomic<bool> go{false};
    std::thread releaser([&] {
      while (!go.load()) std::this_thread::yield();
      handle.reset();
    });
    go.store(true);
    const std::uint32_t h = object->GetHandle();
    HandleManager::Instance().Detach(h);
    if (object->Detach()) {
      HandleManager::Instance().Unregister(h);
      delete object;
    }
    releaser.join();
  }
  EXPECT_EQ(destroyed.load(), kRounds);
}

}  // namespace
