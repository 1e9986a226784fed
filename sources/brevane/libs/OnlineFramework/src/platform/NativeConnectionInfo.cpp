#include "platform/NativeConnectionInfo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "thread/MainThreadQueue.h"

namespace {

std::mutex& ObserverMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
std::vector<QCPReachability::Observer*>& Observers() {
  static auto* observers = new std::vector<QCPReachability::Observer*>();
  return *observers;
}

}  // namespace

void QCPReachability::AddObserver(Observer* observer) {
  std::lock_guard<std::mutex> lock(ObserverMutex());
  if (std::find(Observers().begin(), Observers().end(), observer) == Observers().end()) Observers().push_back(observer);
}

void QCPReachability::RemoveObserver(Observer* observer) {
  std::lock_guard<std::mutex> lock(ObserverMutex());
  Observers().erase(std::remove(Observers().begin(), Observers().end(), observer), Observers().end());
}

std::unique_ptr<QCPReachability> QCPReachability::ReachabilityForInternetConnection(
    std::unique_ptr<ReachabilityProvider> provider, std::unique_ptr<RouteChangeSource> source,
    kiv::MainThreadQueue* queue) {
  if (!provider) provider = std::make_unique<KernelReachability>();
  if (!source) source = std::make_unique<NetlinkRouteWatch>();
  return std::unique_ptr<QCPReachability>(
      new QCPReachability(std::move(provider), std::move(source), queue ? queue : &kiv::MainThreadQueue::Instance()));
}

QCPReachability::QCPReachability(std::unique_ptr<ReachabilityProvider> provider,
                                 std::unique_ptr<RouteChangeSource> source, kiv::MainThreadQueue* queue)
    : provider_(std::move(provider)), source_(std::move(source)), queue_(queue), link_(std::make_shared<Link>()) {
  link_->wrapper = this;
}

QCPReachability::~QCPReachability() {
  StopNotifier();
  std::lock_guard<std::mutex> lock(link_->mutex);
  link_->wrapper = nullptr;
}

bool QCPReachability::StartNotifier() {
  if (notifying_) return true;
  notifying_ = source_->Start([this] { PostChanged(); });
  return notifying_;
}

void QCPReachability::StopNotifier() {
  if (!notifying_) return;
  source_->Stop();
  notifying_ = false;
}

void QCPReachability::PostChanged() {
  if (link_->posted.exchange(true)) return;
  std::weak_ptr<Link> weak = link_;
  queue_->Post([weak] {
    const std::shared_ptr<Link> link = weak.lock();
    if (!link) return;
    link->posted.store(false);
    std::lock_guard<std::mutex> lock(link->mutex);
    if (!link->wrapper) return;
    std::vector<Observer*> observers;
    {
      std::lock_guard<std::mutex> observerLock(ObserverMutex());
      observers = Observers();
    }
    for (Observer* observer : observers) observer->ReachabilityChanged(link->wrapper);
  });
}

NetworkStatus QCPReachability::CurrentReachabilityStatus() {
  std::lock_guard<std::mutex> lock(providerMutex_);
  return static_cast<NetworkStatus>(::CurrentReachabilityStatus(*provider_));
}

bool QCPReachability::ConnectionRequired() {
  std::lock_guard<std::mutex> lock(providerMutex_);
  std::uint32_t flags = 0;
  return provider_->ReadFlags(flags) && (flags & kReachabilityConnectionRequired) != 0;
}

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
  UpdateCacheWithReachability(internetReachability_.get());
}

NativeConnectionInfo::~NativeConnectionInfo() {
  QCPReachability::RemoveObserver(this);
  internetReachability_.reset();
}

void NativeConnectionInfo::ReachabilityChanged(QCPReachability* sender) { UpdateCacheWithReachability(sender); }

void NativeConnectionInfo::UpdateCacheWithReachability(QCPReachability* reachability) {
  if (!reachability || reachability != internetReachability_.get()) return;
  networkStatus_.store(static_cast<std::int64_t>(reachability->CurrentReachabilityStatus()));
}
