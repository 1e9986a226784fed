#include "testkit/PellHooks.h"

#include "pell_clock.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testkit {
namespace {
CountingPellMemory* g_memory = nullptr;
CountingPellFiles* g_files = nullptr;
}  // namespace

// ---- memory ----

CountingPellMemory::CountingPellMemory() {
  if (g_memory) throw std::logic_error("CountingPellMemory is already installed");
  g_memory = this;
  previous_ = pell::PellGetMemoryHooks();
  pell::PellMemoryHooks hooks;
  hooks.allocCategory = &CountingPellMemory::AllocCategory;
  hooks.alloc = &CountingPellMemory::Alloc;
  hooks.free = &CountingPellMemory::Free;
  pell::PellSetMemoryHooks(hooks);
}

CountingPellMemory::~CountingPellMemory() {
  pell::PellSetMemoryHooks(previous_);
  // Blocks still live belong to objects that outlive the test (a process-wide file system made
  // during it, for example); they stay valid and are released with the heap's free.
  g_memory = nullptr;
}

void* CountingPellMemory::AllocCategory(std::size_t size, std::uint32_t, const char* file, const char* function, int) {
  return g_memory->Take(size, file, function);
}

void* CountingPellMemory::Alloc(std::size_t size, const char* file, const char* function, int) {
  return g_memory->Take(size, file, function);
}

void CountingPellMemory::Free(void* block) {
  if (g_memory) {
    g_memory->Give(block);
  } else {
    std::free(block);
  }
}

void* CountingPellMemory::Take(std::size_t size, const char* file, const char* function) {
  const std::string site = std::string(file ? file : "?") + "/" + (function ? function : "?");
  std::lock_guard<std::mutex> lock(mutex_);
  ++sites_[site];
  bool refuse = failAll_ || failingSites_.count(site) > 0;
  if (failCountdown_ > 0 && --failCountdown_ == 0) refuse = true;
  if (refuse) {
    ++refused_;
    return nullptr;
  }
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  std::memset(block, 0xCD, size);
  ++allocations_;
  live_[block] = Block{size, site};
  freed_.erase(block);
  return block;
}

void CountingPellMemory::Give(void* block) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = live_.find(block);
  if (it != live_.end()) {
    live_.erase(it);
    ++frees_;
    ++freed_[block];
    std::free(block);
    return;
  }
  auto freed = freed_.find(block);
  if (freed != freed_.end()) {
    // Freed here before and not handed out since: a double free, counted and stopped.
    ++badFrees_;
    ++freed->second;
    return;
  }
  // A block from before this counter was installed.
  lock.unlock();
  previous_.free(block);
}

std::size_t CountingPellMemory::Allocations() {
  std::lock_guard<std::mutex> lock(mutex_);
  return allocations_;
}
std::size_t CountingPellMemory::BadFrees() {
  std::lock_guard<std::mutex> lock(mutex_);
  return badFrees_;
}
std::size_t CountingPellMemory::LiveBlocks() {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_.size();
}
std::size_t CountingPellMemory::LiveBytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t bytes = 0;
  for (const auto& [block, info] : live_) bytes += info.size;
  return bytes;
}
std::size_t CountingPellMemory::SiteCount(const std::string& file, const std::string& function) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sites_.find(file + "/" + function);
  return it == sites_.end() ? 0 : it->second;
}
std::size_t CountingPellMemory::FreesOf(const void* block) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = freed_.find(block);
  return it == freed_.end() ? 0 : it->second;
}
std::string CountingPellMemory::LiveSites() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  for (const auto& [block, info] : live_) out += info.site + " ";
  return out;
}
void CountingPellMemory::FailSite(const std::string& file, const std::string& function) {
  std::lock_guard<std::mutex> lock(mutex_);
  failingSites_.insert(file + "/" + function);
}
void CountingPellMemory::FailNth(std::size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  failCountdown_ = n;
}
void CountingPellMemory::FailAll(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failAll_ = fail;
}
std::size_t CountingPellMemory::Refused() {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

// ---- files ----

CountingPellFiles::CountingPellFiles() {
  if (g_files) throw std::logic_error("CountingPellFiles is already installed");
  pell::GetFileSystem();  // a first file system installs the POSIX hooks, which are wrapped here
  g_files = this;
  inner_ = pell::PellGetFileOps();
  pell::PellFileOps ops = inner_;
  ops.PellFileOpen = &CountingPellFiles::Open;
  ops.PellFileClose = &CountingPellFiles::Close;
  ops.PellFileRead = &CountingPellFiles::Read;
  pell::PellSetFileOps(ops);
}

CountingPellFiles::~CountingPellFiles() {
  pell::PellSetFileOps(inner_);
  g_files = nullptr;
}

void* CountingPellFiles::Open(const char* path, std::int32_t mode) {
  CountingPellFiles& self = *g_files;
  {
    std::lock_guard<std::mutex> lock(self.mutex_);
    ++self.opens_[path ? path : ""];
    ++self.totalOpens_;
    if (self.failing_.count(path ? path : "")) return nullptr;
  }
  void* handle = self.inner_.PellFileOpen(path, mode);
  if (handle) {
    std::lock_guard<std::mutex> lock(self.mutex_);
    self.handles_.insert(handle);
  }
  return handle;
}

std::int32_t CountingPellFiles::Close(void* handle) {
  CountingPellFiles& self = *g_files;
  {
    std::lock_guard<std::mutex> lock(self.mutex_);
    ++self.closes_;
    self.handles_.erase(handle);
  }
  return self.inner_.PellFileClose(handle);
}

std::int32_t CountingPellFiles::Read(void* destination, std::int32_t elementSize, std::int32_t count, void* handle) {
  CountingPellFiles& self = *g_files;
  {
    std::lock_guard<std::mutex> lock(self.mutex_);
    ++self.reads_;
  }
  return self.inner_.PellFileRead(destination, elementSize, count, handle);
}

std::size_t CountingPellFiles::Opens(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = opens_.find(path);
  return it == opens_.end() ? 0 : it->second;
}
std::size_t CountingPellFiles::TotalOpens() {
  std::lock_guard<std::mutex> lock(mutex_);
  return totalOpens_;
}
std::size_t CountingPellFiles::Closes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}
std::size_t CountingPellFiles::OpenHandles() {
  std::lock_guard<std::mutex> lock(mutex_);
  return handles_.size();
}

// ---- time ----

FakePellTime::FakePellTime(double startSeconds) : now_(startSeconds) {
  pell::PellSetClock(&FakePellTime::Clock, this);
  pell::PellSetSleep(&FakePellTime::Sleep, this);
}

FakePellTime::~FakePellTime() {
  pell::PellSetClock(nullptr, nullptr);
  pell::PellSetSleep(nullptr, nullptr);
}

double FakePellTime::Now() {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

void FakePellTime::Advance(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ += seconds;
}

std::vector<int> FakePellTime::Sleeps() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sleeps_;
}

bool FakePellTime::WaitForSleeps(std::size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return sleeps_.size() >= n; });
}

double FakePellTime::Clock(void* self) { return static_cast<FakePellTime*>(self)->Now(); }

void FakePellTime::Sleep(int milliseconds, void* self) {
  auto* time = static_cast<FakePellTime*>(self);
  std::function<void(int)> action;
  {
    std::lock_guard<std::mutex> lock(time->mutex_);
    time->sleeps_.push_back(milliseconds);
    time->now_ += milliseconds / 1000.0;
    action = time->onSleep_;
  }
  time->changed_.notify_all();
  if (action) action(milliseconds);
}

// ---- file system ----

FreshPellFileSystem::FreshPellFileSystem() {
  pell::ResetFileSystem();
  fs_ = pell::GetFileSystem();
}

FreshPellFileSystem::~FreshPellFileSystem() { pell::ResetFileSystem(); }

}  // namespace testkit
