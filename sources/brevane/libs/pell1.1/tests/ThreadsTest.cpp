// The periodic thread, the locks and the linear allocator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "pell_linear_allocator.h"
#include "pell_mutex_pthread.h"
#include "pell_thread_pthread.h"
#include "testkit/PellHooks.h"

namespace {

using pell::LinearAllocator;
using pell::Mutex;
using pell::PellThread;
using pell::RWLock;

// The expected values follow 66 ms less the time since the last start, less the callback's time,
// each cut to whole milliseconds, and the result held between 1 and 33. The late period: 40.5 and
// 10.5 ms count as 40 and 10, so 66 - 40 - 10 = 16. The 40 ms callback: 66 - 33 - 40 = -7, raised
// to 1.
TEST(PellThreadSleep, FollowsTheCadenceAndClamps) {
  struct Case {
    const char* what;
    // Clock readings in seconds, while sleep is in milliseconds. The last row's 3.0e6 s are
    // 3,000,000,000 ms, above the 2,147,483,647 a 32-bit int can hold, so the difference must be
    // limited before it is narrowed.
    double lastStart, periodStart, callbackEnd;
    int sleep;
  };
  const Case cases[] = {
      {"a callback of 40 ms sleeps 1 ms after it", 10.0, 10.0335, 10.0740, 1},
      {"a callback of 0 ms in a 33 ms cadence sleeps 33 ms", 10.0, 10.0335, 10.0335, 33},
      {"a late period shortens the next sleep", 10.0, 10.0405, 10.0510, 16},
      {"an early period is clamped to 33 ms", 10.0, 10.0105, 10.0105, 33},
      {"the first period (last start 0) sleeps 1 ms", 0.0, 5000.0, 5000.0, 1},
      {"a clock far past 32-bit milliseconds", 0.0, 3.0e6, 3.0e6, 1},
  };
  for (const Case& c : cases) {
    // The argument order is not that of the struct: the last start comes last.
    EXPECT_EQ(PellThread::SleepAfterPeriod(c.periodStart, c.callbackEnd, c.lastStart), c.sleep) << c.what;
  }
}

// Shared between the test and the thread that runs the callback. Only calls is atomic; seenData
// and seenValue are plain, so the test reads them after Stop.
struct Periods {
  testkit::FakePellTime* time;
  // Milliseconds; calls beyond the end of the list take 0.5 ms.
  std::vector<double> callbackMs;  // how long each call takes
  std::atomic<int> calls{0};
  void* seenData = nullptr;
  std::int64_t seenValue = 0;
};

// Runs on the PellThread. It moves the fake clock forward instead of spending real time, which
// makes the measured callback length exact and the test quick.
void TimedCallback(void* userData, std::int64_t userValue) {
  auto* p = static_cast<Periods*>(userData);
  p->seenData = userData;
  p->seenValue = userValue;
  const int i = p->calls++;
  p->time->Advance((i < static_cast<int>(p->callbackMs.size()) ? p->callbackMs[static_cast<std::size_t>(i)] : 0.5) /
                   1000.0);
}

TEST(PellThread, SleepsWhatTheCadenceLeavesAndStops) {
  testkit::FakePellTime time;
  // The clock and the periods are declared before the thread, so they outlive it and the callback
  // never sees them destroyed.
  Periods periods{&time, {40.5, 0.5, 0.5, 0.5}};
  PellThread thread(&TimedCallback, &periods, 77, "PellEngine::UpdateEmitters");
  ASSERT_TRUE(thread.HasThread());
  // The thread keeps running until Stop and may sleep more than four times by then, hence the
  // check for at least four and the comparison of just the first four.
  ASSERT_TRUE(time.WaitForSleeps(4));
  thread.Stop();
  EXPECT_FALSE(thread.HasThread());
  EXPECT_FALSE(thread.IsAlive());
  EXPECT_TRUE(thread.IsFinished());
  // First period 1 ms; then 66 - 41 - 0 = 25; then 66 - 25 = 41 clamped to 33; then 33.
  const std::vector<int> sleeps = time.Sleeps();
  ASSERT_GE(sleeps.size(), 4u);
  EXPECT_EQ(std::vector<int>(sleeps.begin(), sleeps.begin() + 4), (std::vector<int>{1, 25, 33, 33}));
  EXPECT_EQ(periods.seenData, &periods);
  EXPECT_EQ(periods.seenValue, 77);
  EXPECT_STREQ(thread.Name(), "PellEngine::UpdateEmitters");
}

TEST(PellThread, NamesAndMissingThreads) {
  const std::string longName(100, 'n');
  {
    testkit::FakePellTime time;
    // One Periods per thread, because both callbacks write the plain fields and would race on a
    // shared one.
    Periods namedPeriods{&time, {}};
    Periods unnamedPeriods{&time, {}};
    PellThread named(&TimedCallback, &namedPeriods, 0, longName.c_str());
    PellThread unnamed(&TimedCallback, &unnamedPeriods, 0, nullptr);
    // Of the 100 characters 63 are kept; a null name becomes "PellThread".
    EXPECT_EQ(std::string(named.Name()), longName.substr(0, 63));
    EXPECT_STREQ(unnamed.Name(), "PellThread");
  }
  // No callback: no thread, not alive; stopping only tidies up.
  PellThread idle(nullptr, nullptr, 0, "idle");
  EXPECT_FALSE(idle.HasThread());
  EXPECT_FALSE(idle.IsAlive());
  idle.Stop();
  // No memory for the handle: the same.
  testkit::CountingPellMemory memory;
  memory.FailSite("pell_thread_pthread", "PellThread");
  // The clock pointer is null, so a callback that did run would crash on it; the count of 0 calls
  // confirms that none did.
  Periods periods{nullptr, {}};
  PellThread starved(&TimedCallback, &periods, 0, "starved");
  EXPECT_FALSE(starved.HasThread());
  EXPECT_FALSE(starved.IsAlive());
  EXPECT_EQ(periods.calls.load(), 0);
}

TEST(Mutex, WithoutMemoryDoesNothingAndTryLockSucceeds) {
  testkit::CountingPellMemory memory;
  {
    memory.FailSite("pell_mutex_pthread", "Mutex");
    Mutex empty;
    EXPECT_FALSE(empty.HasMutex());
    EXPECT_EQ(empty.Lock(), 0);
    // Twice in a row without an unlock: with no mutex behind it nothing is ever held, so success
    // here does not mean exclusion. HasMutex is how a caller can tell.
    EXPECT_TRUE(empty.TryLock());
    EXPECT_TRUE(empty.TryLock());
    EXPECT_EQ(empty.Unlock(), 0);
  }
  EXPECT_EQ(memory.LiveBlocks(), 0u);
}

TEST(Mutex, TryLockFailsWhileAnotherThreadHoldsIt) {
  testkit::CountingPellMemory memory;
  {
    Mutex mutex;
    ASSERT_TRUE(mutex.HasMutex());
    EXPECT_EQ(memory.SiteCount("pell_mutex_pthread", "Mutex"), 1u);
    ASSERT_EQ(mutex.Lock(), 0);
    // Starts as true so that the expected false can only come from TryLock. Joining the thread at
    // once makes the plain bool safe to read afterwards.
    bool taken = true;
    std::thread([&] { taken = mutex.TryLock(); }).join();
    EXPECT_FALSE(taken);
    ASSERT_EQ(mutex.Unlock(), 0);
    std::thread([&] {
      taken = mutex.TryLock();
      // Unlocked by the thread that took it, as a pthread mutex requires, and before the mutex is
      // destroyed at the end of the block.
      if (taken) mutex.Unlock();
    }).join();
    EXPECT_TRUE(taken);
  }
  EXPECT_EQ(memory.LiveBlocks(), 0u);
}

// Polls of the lock are sleeps of the fake time; each wakes the test, which waits for them with a
// bound instead of sleeping itself.
TEST(RWLock, ReadersTogetherAndAWriterAlone) {
  testkit::FakePellTime time;
  RWLock lock;

  // Three readers hold the lock at the same moment: none could pass the latch otherwise.
  {
    std::latch allIn(3);
    std::atomic<int> most{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
      readers.emplace_back([&] {
        lock.LockShared();
        allIn.arrive_and_wait();
        most = std::max(most.load(), lock.Readers());
        lock.UnlockShared();
      });
    }
    for (auto& t : readers) t.join();
    EXPECT_EQ(most.load(), 3);
    EXPECT_EQ(lock.Readers(), 0);
  }

  // A writer waits for the reader that holds the lock.
  lock.LockShared();
  std::atomic<bool> writerIn{false};
  // Keeps the writer inside the lock until the test has looked at the counts and seen a reader
  // wait.
  std::atomic<bool> releaseWriter{false};
  std::thread writer([&] {
    lock.LockExclusive();
    writerIn = true;
    while (!releaseWriter) std::this_thread::yield();
    lock.UnlockExclusive();
  });
  ASSERT_TRUE(time.WaitForSleeps(1));  // the writer found the reader and polled
  EXPECT_FALSE(writerIn.load());
  lock.UnlockShared();
  while (!writerIn) std::this_thread::yield();
  EXPECT_EQ(lock.Writers(), 1);
  EXPECT_EQ(lock.Readers(), 0);

  // While the writer holds it, a reader waits.
  const std::size_t polls = time.Sleeps().size();
  std::atomic<bool> readerIn{false};
  std::thread reader([&] {
    lock.LockShared();
    readerIn = true;
    lock.UnlockShared();
  });
  // The writer is in and no longer polls, so one sleep beyond those already counted must be the
  // reader's. Without this wait readerIn could be false merely because the reader had not started.
  ASSERT_TRUE(time.WaitForSleeps(polls + 1));
  EXPECT_FALSE(readerIn.load());
  // Has to come before the joins: the writer spins on this flag and the reader waits for the
  // writer.
  releaseWriter = true;
  writer.join();
  reader.join();
  EXPECT_TRUE(readerIn.load());
  EXPECT_EQ(lock.Writers(), 0);
  EXPECT_EQ(lock.Readers(), 0);
}

// Reserve adds up what is needed, Allocate gets one block for it, and Carve hands out the pieces
// in the same order. For 10 at 4 then 16 at 16, the 10 is padded to 16 and 16 more make 32; adding
// the largest alignment as slack gives a block of 48.
TEST(LinearAllocator, ReservesOnceAndCarvesAlignedPieces) {
  struct Piece {
    std::int32_t size, alignment;
  };
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    std::int32_t capacity;  // after the reservations
    std::int32_t block;     // bytes obtained
    // Never below 8: the row with alignments 2 and 4 needs 5, padded to 8, plus 6, so 14, and the
    // slack of 8 makes 22.
    std::int32_t largest;
  };
  const Case cases[] = {
      {"10 at 4 then 16 at 16", {{10, 4}, {16, 16}}, 32, 48, 16},
      {"three growing alignments", {{3, 1}, {4, 4}, {8, 8}}, 16, 24, 8},
      {"alignments below 8 keep the slack at 8", {{5, 2}, {6, 4}}, 14, 22, 8},
      {"one empty table (an empty archive)", {{0, 16}}, 0, 16, 16},
  };
  for (const Case& c : cases) {
    testkit::CountingPellMemory memory;
    {
      LinearAllocator allocator;
      for (const Piece& p : c.pieces) allocator.Reserve(p.size, p.alignment);
      EXPECT_EQ(allocator.Capacity(), c.capacity) << c.what;
      EXPECT_EQ(allocator.LargestAlignment(), c.largest) << c.what;
      ASSERT_TRUE(allocator.Allocate()) << c.what;
      // Capacity changes its meaning here: before Allocate it is the sum of the reservations,
      // afterwards the size of the block including the slack.
      EXPECT_EQ(allocator.Capacity(), c.block) << c.what;
      EXPECT_EQ(memory.LiveBytes(), static_cast<std::size_t>(c.block)) << c.what;
      EXPECT_EQ(memory.SiteCount("pell_linear_allocator", "Allocate"), 1u) << c.what;
      const auto base = reinterpret_cast<std::uintptr_t>(allocator.Base());
      std::uintptr_t previousEnd = base;
      for (const Piece& p : c.pieces) {
        void* piece = allocator.Carve(p.size, p.alignment);
        ASSERT_NE(piece, nullptr) << c.what;
        const auto at = reinterpret_cast<std::uintptr_t>(piece);
        // The address itself is aligned, not just the offset from Base; the slack leaves room for
        // that shift when the block starts at a less aligned address.
        EXPECT_EQ(at % static_cast<std::uintptr_t>(p.alignment), 0u) << c.what;
        // Pieces follow one another without overlap; an empty piece still gets a non-null address.
        EXPECT_GE(at, previousEnd) << c.what;
        EXPECT_LE(at + static_cast<std::uintptr_t>(p.size), base + static_cast<std::uintptr_t>(c.block)) << c.what;
        std::memset(piece, 0x5A, static_cast<std::size_t>(p.size));  // the piece is really ours
        previousEnd = at + static_cast<std::uintptr_t>(p.size);
      }
      // Past the block: this and every later request fail.
      EXPECT_EQ(allocator.Carve(c.block + 1, 1), nullptr) << c.what;
      // Zero bytes would fit, yet the request fails: one refused Carve makes the later ones fail
      // too.
      EXPECT_EQ(allocator.Carve(0, 1), nullptr) << c.what;
      allocator.Release();
      EXPECT_EQ(allocator.Base(), nullptr);
    }
    EXPECT_EQ(memory.LiveBlocks(), 0u) << c.what;
  }
}

TEST(LinearAllocator, FailsWithoutMemoryOrWhenTheReservationsOverflow) {
  testkit::CountingPellMemory memory;
  memory.FailSite("pell_linear_allocator", "Allocate");
  LinearAllocator starved;
  starved.Reserve(64, 16);
  EXPECT_FALSE(starved.Allocate());
  // A reservation alone gives nothing to carve from; without a block the result is null.
  EXPECT_EQ(starved.Carve(64, 16), nullptr);

  LinearAllocator huge;
  huge.Reserve(INT32_MAX - 4, 4);
  // The first sum is padded to 2,147,483,644, and the second reservation brings it to
  // 4,294,967,287, far past INT32_MAX. Allocate must fail rather than obtain a block sized by a
  // wrapped total.
  huge.Reserve(INT32_MAX - 4, 4);
  EXPECT_FALSE(huge.Allocate());
  EXPECT_EQ(memory.Allocations(), 0u);
}

}  // namespace
