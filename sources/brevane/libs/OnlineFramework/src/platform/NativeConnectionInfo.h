#pragma once
// The platform layer's cached answer to whether the device reaches the internet and over which
// kind of link. QCPReachability (and its twin Reachability) wraps one reachability source (the kernel's routes on
// Linux) and, once its notifier is started, tells its observers on the main thread whenever the routes change;
// NativeConnectionInfo owns the wrapper for the internet route and caches its status, which the
// device facts turn into a connection type.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "ios/Reachability.h"

namespace kiv {
class MainThreadQueue;
}

enum class NetworkStatus : std::int64_t {
  None = 0,      // no route
  WiFi = 1,      // a route that does not use the cellular link
  Cellular = 2,  // a route over the cellular link
};

// One reachability source for the internet route and its change notification. The behaviour of the
// two wrapper classes below is one; each has its own notification and its own observers, so an
// observer of one never hears the other.
template <class Wrapper>
class ReachabilityNotifier {
 public:
  class Observer {
   public:
    virtual ~Observer() = default;
    // On the main thread; `sender` is the wrapper whose routes changed.
    virtual void ReachabilityChanged(Wrapper* sender) = 0;
  };
  // Observers of every wrapper's notification of this class (the notification centre's role).
  static void AddObserver(Observer* observer);
  static void RemoveObserver(Observer* observer);

  // The wrapper for the internet route. Null provider: the kernel's; null source: the route socket;
  // null queue: the process-wide main-thread queue.
  static std::unique_ptr<Wrapper> ReachabilityForInternetConnection(
      std::unique_ptr<ReachabilityProvider> provider = nullptr, std::unique_ptr<RouteChangeSource> source = nullptr,
      kiv::MainThreadQueue* queue = nullptr);
  ~ReachabilityNotifier();
  ReachabilityNotifier(const ReachabilityNotifier&) = delete;
  ReachabilityNotifier& operator=(const ReachabilityNotifier&) = delete;

  // Starts watching route changes; false when they cannot be watched.
  bool StartNotifier();
  void StopNotifier();
  NetworkStatus CurrentReachabilityStatus();
  // Whether the flags could be read and say a connection must first be made.
  bool ConnectionRequired();
  // Hands the change notification to the main thread: at most one waits there at a time, so a
  // storm of route messages cannot make the queue grow.
  void PostChanged();

 protected:
  ReachabilityNotifier(std::unique_ptr<ReachabilityProvider> provider, std::unique_ptr<RouteChangeSource> source,
                       kiv::MainThreadQueue* queue);

 private:
  // What a posted notification holds on to: cleared when the wrapper goes.
  struct Link {
    std::mutex mutex;
    Wrapper* wrapper = nullptr;
    std::atomic<bool> posted{false};
  };

  std::mutex providerMutex_;  // the provider is read on the main thread and by callers
  std::unique_ptr<ReachabilityProvider> provider_;
  std::unique_ptr<RouteChangeSource> source_;
  kiv::MainThreadQueue* queue_;
  std::shared_ptr<Link> link_;
  bool notifying_ = false;
};

// The wrapper the platform layer's connection info owns.
class QCPReachability final : public ReachabilityNotifier<QCPReachability> {
 public:
  // The name of the change notification its observers receive.
  static constexpr const char* kChangedNotification = "kNetworkQCPReachabilityChangedNotification";

 private:
  friend class ReachabilityNotifier<QCPReachability>;
  QCPReachability(std::unique_ptr<ReachabilityProvider> provider, std::unique_ptr<RouteChangeSource> source,
                  kiv::MainThreadQueue* queue)
      : ReachabilityNotifier(std::move(provider), std::move(source), queue) {}
};

// The second wrapper, kept beside the first for the game's own platform code: the same operations,
// its own notification.
class Reachability final : public ReachabilityNotifier<Reachability> {
 public:
  static constexpr const char* kChangedNotification = "kNetworkReachabilityChangedNotification";

 private:
  friend class ReachabilityNotifier<Reachability>;
  Reachability(std::unique_ptr<ReachabilityProvider> provider, std::unique_ptr<RouteChangeSource> source,
               kiv::MainThreadQueue* queue)
      : ReachabilityNotifier(std::move(provider), std::move(source), queue) {}
};

extern template class ReachabilityNotifier<QCPReachability>;
extern template class ReachabilityNotifier<Reachability>;

class NativeConnectionInfo : public QCPReachability::Observer {
 public:
  // The process-wide object, made on first use (the platform layer's creation, on the main thread)
  // and kept for the life of the process.
  static NativeConnectionInfo& Instance();

  // Observes change notifications, takes the wrapper (null: the kernel's internet route), starts
  // its notifier and caches its status.
  explicit NativeConnectionInfo(std::unique_ptr<QCPReachability> reachability = nullptr);
  ~NativeConnectionInfo() override;
  NativeConnectionInfo(const NativeConnectionInfo&) = delete;
  NativeConnectionInfo& operator=(const NativeConnectionInfo&) = delete;

  // Only a notification of the owned wrapper updates the cache.
  void ReachabilityChanged(QCPReachability* sender) override;
  void UpdateCacheWithReachability(QCPReachability* reachability);
  // The cached status; any thread.
  NetworkStatus GetNetworkStatus() const { return static_cast<NetworkStatus>(networkStatus_.load()); }
  QCPReachability* InternetReachability() const { return internetReachability_.get(); }

 private:
  std::atomic<std::int64_t> networkStatus_{0};
  std::unique_ptr<QCPReachability> internetReachability_;
};
