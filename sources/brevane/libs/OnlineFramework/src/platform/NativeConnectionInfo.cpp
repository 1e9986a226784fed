/*
 * Turns route changes into a cached network status. The route source calls PostChanged, which
 * queues one task; that task, run by the queue, calls the observers of the wrapper's class, and
 * NativeConnectionInfo among them reads the provider again and stores the result in an atomic. A
 * Link shared between wrapper and task lets either outlive the other. Stop the source before the
 * wrapper goes, as the destructor does.
 */
#include "platform/NativeConnectionInfo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "thread/MainThreadQueue.h"

namespace {

// Each wrapper class has its own observer list.
template <class Wrapper>
std::mutex& ObserverMutex() {
  // Allocated and never freed, so the lock and the list stay usable while static objects are being
  // destroyed at exit.
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
template <class Wrapper>
std::vector<typename ReachabilityNotifier<Wrapper>::Observer*>& Observers() {
  static auto* observers = new std::vector<typename ReachabilityNotifier<Wrapper>::Observer*>();
  return *observers;
}

}  // namespace

template <class Wrapper>
void ReachabilityNotifier<Wrapper>::AddObserver(Observer* observer) {
  std::lock_guard<std::mutex> lock(ObserverMutex<Wrapper>());
  auto& observers = Observers<Wrapper>();
  // A second registration of the same observer is ignored, so one RemoveObserver is enough and a
  // change is not reported to it twice.
  if (std::find(observers.begin(), observers.end(), observer) == observers.end()) observers.push_back(observer);
}

template <class Wrapper>
void ReachabilityNotifier<Wrapper>::RemoveObserver(Observer* observer) {
  std::lock_guard<std::mutex> lock(ObserverMutex<Wrapper>());
  auto& observers = Observers<Wrapper>();
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

template <class Wrapper>
std::unique_ptr<Wrapper> ReachabilityNotifier<Wrapper>::ReachabilityForInternetConnection(
    std::unique_ptr<ReachabilityProvider> provider, std::unique_ptr<RouteChangeSource> source,
    kiv::MainThreadQueue* queue) {
  if (!provider) provider = std::make_unique<KernelReachability>();
  if (!source) source = std::make_unique<NetlinkRouteWatch>();
  return std::unique_ptr<Wrapper>(
      new Wrapper(std::move(provider), std::move(source), queue ? queue : &kiv::MainThreadQueue::Instance()));
}

template <class Wrapper>
ReachabilityNotifier<Wrapper>::ReachabilityNotifier(std::unique_ptr<ReachabilityProvider> provider,
                                                    std::unique_ptr<RouteChangeSource> source,
                                                    kiv::MainThreadQueue* queue)
    : provider_(std::move(provider)), source_(std::move(source)), queue_(queue), link_(std::make_shared<Link>()) {
  link_->wrapper = static_cast<Wrapper*>(this);
}

template <class Wrapper>
ReachabilityNotifier<Wrapper>::~ReachabilityNotifier() {
  StopNotifier();
  // A task that is calling observers holds this lock, so destruction waits until it ends; a later
  // task finds null and returns.
  std::lock_guard<std::mutex> lock(link_->mutex);
  link_->wrapper = nullptr;
}

template <class Wrapper>
bool ReachabilityNotifier<Wrapper>::StartNotifier() {
  if (notifying_) return true;
  // The callback holds a bare pointer to this wrapper, which is why the destructor stops the
  // source first. After a failed start notifying_ stays false, so the call can be repeated.
  notifying_ = source_->Start([this] { PostChanged(); });
  return notifying_;
}

template <class Wrapper>
void ReachabilityNotifier<Wrapper>::StopNotifier() {
  if (!notifying_) return;
  source_->Stop();
  notifying_ = false;
}

template <class Wrapper>
void ReachabilityNotifier<Wrapper>::PostChanged() {
  // Three route messages before the task runs give one post: the first sets the flag, the other
  // two see it set and return.
  if (link_->posted.exchange(true)) return;
  std::weak_ptr<Link> weak = link_;
  queue_->Post([weak] {
    const std::shared_ptr<Link> link = weak.lock();
    if (!link) return;
    // Cleared before the observers read the status, so a change that arrives during their calls
    // queues another task instead of being lost.
    link->posted.store(false);
    std::lock_guard<std::mutex> lock(link->mutex);
    if (!link->wrapper) return;
    std::vector<Observer*> observers;
    {
      std::lock_guard<std::mutex> observerLock(ObserverMutex<Wrapper>());
      // The list is copied so that an observer can add or remove observers from its callback
      // without locking this mutex twice.
      observers = Observers<Wrapper>();
    }
    for (Observer* observer : observers) observer->ReachabilityChanged(link->wrapper);
  });
}

template <class Wrapper>
NetworkStatus ReachabilityNotifier<Wrapper>::CurrentReachabilityStatus() {
  std::lock_guard<std::mutex> lock(providerMutex_);
  // The leading :: picks the free function that takes a provider; without it the name would find
  // this method. The cast relies on both enumerations using the same numbers.
  return static_cast<NetworkStatus>(::CurrentReachabilityStatus(*provider_));
}

template <class Wrapper>
bool ReachabilityNotifier<Wrapper>::ConnectionRequired() {
  std::lock_guard<std::mutex> lock(providerMutex_);
  std::uint32_t flags = 0;
  return provider_->ReadFlags(flags) && (flags & kReachabilityConnectionRequired) != 0;
}

// The template bodies live in this .cpp and the header declares these instantiations extern, so a
// further wrapper class needs its own line here.
template class ReachabilityNotifier<QCPReachability>;
template class ReachabilityNotifier<Reachability>;

NativeConnectionInfo& NativeConnectionInfo::Instance() {
  // Never destroyed: other threads read the status until the process ends.
  static NativeConnectionInfo* info = new NativeConnectionInfo();
  return *info;
}

NativeConnectionInfo::NativeConnectionInfo(std::unique_ptr<QCPReachability> reachability)
    : internetReachability_(reachability ? std::move(reachability)
                                         : QCPReachability::ReachabilityForInternetConnection()) {
  // The wrapper is in place before any notification can arrive.
  QCPReachability::AddObserver(this);
  internetReachability_->StartNotifier();
  // Notifications report changes only, so the starting status is read here. Reading after the
  // start means a change in between still queues an update.
  UpdateCacheWithReachability(internetReachability_.get());
}

NativeConnectionInfo::~NativeConnectionInfo() {
  QCPReachability::RemoveObserver(this);
  internetReachability_.reset();
}

void NativeConnectionInfo::ReachabilityChanged(QCPReachability* sender) { UpdateCacheWithReachability(sender); }

void NativeConnectionInfo::UpdateCacheWithReachability(QCPReachability* reachability) {
  // The observer list is shared by the whole wrapper class, so notifications of other
  // QCPReachability objects arrive here too and must not overwrite the cache.
  if (!reachability || reachability != internetReachability_.get()) return;
  networkStatus_.store(static_cast<std::int64_t>(reachability->CurrentReachabilityStatus()));
}
