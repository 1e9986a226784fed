#pragma once
// Counting hooks for the audio engine's memory and files, and a fresh engine file system per test.
// Each hook object installs itself at construction and puts the previous hooks back at
// destruction; one of each kind may be installed at a time.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pell_filesystem.h"
#include "pell_memory.h"

namespace testkit {

// Counts the engine's allocations by site and keeps every live block. Blocks are filled with a
// non-zero pattern, so code that relies on zero-filled memory shows. A second free of a block it
// freed is counted (BadFrees) and stopped; blocks from before it was installed go to the previous
// free.
class CountingPellMemory {
 public:
  CountingPellMemory();
  ~CountingPellMemory();
  CountingPellMemory(const CountingPellMemory&) = delete;
  CountingPellMemory& operator=(const CountingPellMemory&) = delete;

  std::size_t Allocations();
  std::size_t BadFrees();
  std::size_t LiveBlocks();
  std::size_t LiveBytes();
  // Allocations made at a site (source-file tag and function name).
  std::size_t SiteCount(const std::string& file, const std::string& function);
  // Frees of this block so far (blocks are remembered after they were freed).
  std::size_t FreesOf(const void* block);
  // The live blocks' sites, "file/function" each, for failure messages.
  std::string LiveSites();

  // Every allocation at the site fails from now on.
  void FailSite(const std::string& file, const std::string& function);
  // The n-th allocation from now (1 = the next) fails; 0 clears it.
  void FailNth(std::size_t n);
  void FailAll(bool fail);
  // Allocations that were refused.
  std::size_t Refused();

 private:
  struct Block {
    std::size_t size;
    std::string site;
  };
  static void* AllocCategory(std::size_t size, std::uint32_t category, const char* file, const char* function,
                             int line);
  static void* Alloc(std::size_t size, const char* file, const char* function, int line);
  static void Free(void* block);
  void* Take(std::size_t size, const char* file, const char* function);
  void Give(void* block);

  pell::PellMemoryHooks previous_;
  std::mutex mutex_;
  std::map<const void*, Block> live_;
  std::map<const void*, std::size_t> freed_;
  std::map<std::string, std::size_t> sites_;
  std::set<std::string> failingSites_;
  std::size_t allocations_ = 0;
  std::size_t frees_ = 0;
  std::size_t badFrees_ = 0;
  std::size_t refused_ = 0;
  std::size_t failCountdown_ = 0;
  bool failAll_ = false;
};

// Wraps the engine's file hooks that are installed (the POSIX ones of a fresh file system) and
// counts opens and closes per path; opens of chosen paths can be made to fail.
class CountingPellFiles {
 public:
  CountingPellFiles();
  ~CountingPellFiles();
  CountingPellFiles(const CountingPellFiles&) = delete;
  CountingPellFiles& operator=(const CountingPellFiles&) = delete;

  // Open attempts of exactly this path (failed ones included).
  std::size_t Opens(const std::string& path);
  std::size_t TotalOpens();
  std::size_t Closes();
  // Handles opened and not closed.
  std::size_t OpenHandles();

 private:
  static void* Open(const char* path, std::int32_t mode);
  static std::int32_t Close(void* handle);
  static std::int32_t Read(void* destination, std::int32_t elementSize, std::int32_t count, void* handle);

  pell::PellFileOps inner_;
  std::mutex mutex_;
  std::map<std::string, std::size_t> opens_;
  std::set<std::string> failing_;
  std::set<void*> handles_;
  std::size_t totalOpens_ = 0;
  std::size_t closes_ = 0;
  std::size_t reads_ = 0;
};

// The engine's clock and sleep under the test's control. The clock reads Now(); a sleep is
// recorded, advances the clock by its length and returns at once (unless a sleep action is set).
// Threads of the engine may sleep through it: tests wait for recorded sleeps with a bound.
class FakePellTime {
 public:
  explicit FakePellTime(double startSeconds = 1000.0);
  ~FakePellTime();
  FakePellTime(const FakePellTime&) = delete;
  FakePellTime& operator=(const FakePellTime&) = delete;

  double Now();
  void Advance(double seconds);
  std::vector<int> Sleeps();
  // Waits (bounded by the timeout) until at least n sleeps were recorded; false on timeout.
  bool WaitForSleeps(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  static double Clock(void* self);
  static void Sleep(int milliseconds, void* self);

  std::mutex mutex_;
  std::condition_variable changed_;
  double now_;
  std::vector<int> sleeps_;
  std::function<void(int)> onSleep_;
};

// A fresh process-wide engine file system for the test's lifetime (made now, dropped after).
class FreshPellFileSystem {
 public:
  FreshPellFileSystem();
  ~FreshPellFileSystem();
  pell::FileSystemInterface* operator->() const { return fs_; }
  pell::FileSystemInterface* Get() const { return fs_; }

 private:
  pell::FileSystemInterface* fs_;
};

}  // namespace testkit
