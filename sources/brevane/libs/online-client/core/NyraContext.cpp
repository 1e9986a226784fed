#include "online-client/core/NyraContext.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/PlatformConfig.h"
#include "vtwebtools/VtWebTools.h"
#include "vtwebtools/WakeUp.h"

namespace {

std::atomic<bool> g_initialised{false};
std::atomic<vtwebtools::Clock*> g_clock{nullptr};

thread_local bool t_client_thread = false;

std::mutex& HttpMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
vtwebtools::WakeUp& WorkerWakeUp() {
  static vtwebtools::WakeUp* wakeUp = new vtwebtools::WakeUp();  // never destroyed: threads may wake it at exit
  return *wakeUp;
}

void WakeWorkerEntry(void*) { WorkerWakeUp().Notify(); }

// The HTTP layer's clock: the client's clock as it is set at each reading. The layer can outlive a
// clock a caller installed and took away again (a test's, say); it never keeps a pointer to one.
class ContextClock final : public vtwebtools::Clock {
 public:
  std::uint64_t NowMs() override { return NyraContext::GetClock().NowMs(); }
  void SleepMs(std::int32_t milliseconds) override { NyraContext::GetClock().SleepMs(milliseconds); }
};
ContextClock& TheContextClock() {
  static ContextClock* clock = new ContextClock();  // never destroyed: the layer's threads may read it at exit
  return *clock;
}

std::unique_ptr<vtwebtools::VtWebTools>& HttpInstance() {
  static std::unique_ptr<vtwebtools::VtWebTools>* instance = new std::unique_ptr<vtwebtools::VtWebTools>();
  return *instance;
}

}  // namespace

NyraContext::~NyraContext() = default;

void NyraContext::SetClock(vtwebtools::Clock* clock) { g_clock.store(clock); }

vtwebtools::Clock& NyraContext::GetClock() {
  vtwebtools::Clock* clock = g_clock.load();
  return clock ? *clock : vtwebtools::Clock::System();
}

bool NyraContext::IsInitialized() { return g_initialised.load(); }
void NyraContext::SetInitializedForTesting(bool initialised) { MarkInitialized(initialised); }
void NyraContext::MarkInitialized(bool initialised) { g_initialised.store(initialised); }

void NyraContext::EnterClientThread() { t_client_thread = true; }
bool NyraContext::OnClientThread() { return t_client_thread; }

vtwebtools::VtWebTools* NyraContext::InitializeHttp() {
  std::lock_guard<std::mutex> lock(HttpMutex());
  std::unique_ptr<vtwebtools::VtWebTools>& instance = HttpInstance();
  if (!instance) instance = std::make_unique<vtwebtools::VtWebTools>();
  if (!instance->IsInitialized()) {
    vtwebtools::VtWebToolsSettings settings;
    settings.caCertificatePath = kiv::PlatformConfig::Instance().onlineCaCertificatePath;
    settings.clock = &TheContextClock();
    settings.transferEnded = &WakeWorkerEntry;
    instance->Initialize(settings);
  }
  return instance.get();
}

void NyraContext::PauseWorker(std::int32_t milliseconds) { WorkerWakeUp().Pause(GetClock(), milliseconds); }

void NyraContext::WakeWorker() { WorkerWakeUp().Notify(); }

void NyraContext::ForgetHttp() {
  std::lock_guard<std::mutex> lock(HttpMutex());
  HttpInstance().reset();
}

void NyraContext::TerminateHttp() {
  std::lock_guard<std::mutex> lock(HttpMutex());
  if (HttpInstance()) HttpInstance()->Terminate();
}
