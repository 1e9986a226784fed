#pragma once
// vtotv3::NyraManager: the tracking SDK's link to the game's online client. It asks the service
// locator where the tracking service lives ("trsv2") and publishes the host and the TLS choice on
// the manager as one immutable copy; it asks the authentication service for an access token of the
// scope "tracking_bi" with the anonymous account and hands it to the storing side as a control
// event (type 8), never in the clear to anything else; it listens for changes of the player's
// credentials (notifier event 0), which drop the token (type 9) and ask again; a refusal (403)
// becomes a type-10 event and stops token requests until a token arrives. It also gives the
// identifiers every package carries: the data-centre id, the device id and the global device id.
//
// Threads: completions and the credentials listener run where the online client delivers them
// (the game thread); requests start on the network tick's thread; the getters run on the package
// builder's. The flags are atomics; the cached texts are under the link's own lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class Nyra;
class NyraRequest;

namespace vtotv3 {

class TrackingManagerImpl;

// Scheme helpers of the locator's URLs.
class Url {
 public:
  static bool ContainsHttp(const std::string& text);
  static void StripHttp(std::string& text);
  static bool ContainsHttps(const std::string& text);
  static void StripHttps(std::string& text);
};

class NyraManager : public std::enable_shared_from_this<NyraManager> {
 public:
  static constexpr char kServiceName[] = "trsv2";
  static constexpr char kTokenScope[] = "tracking_bi";
  static constexpr std::int32_t kAnonymousAccountType = 20;
  static constexpr char kNoGlobalDeviceId[] = "000000000000";

  NyraManager();
  ~NyraManager();
  NyraManager(const NyraManager&) = delete;
  NyraManager& operator=(const NyraManager&) = delete;

  // Points the link at its manager (whose onlineClient it reads and whose tracking service it
  // publishes), clears its state and registers the credentials listener when the client is there.
  void Init(TrackingManagerImpl* owner);
  // Registers the listener again; a second registration re-enables the one entry.
  void RegisterListener();
  // The listener: drops the token and asks for a new one. False without user data.
  static bool OnCredentialsChanged(void* userData);
  void RequestServiceUrl();
  void RequestHbrAccessToken();
  // The completion of both requests.
  void OnRequestComplete(NyraRequest& request);
  // Keeps the token and announces it to the storing side: type 8 with a token, type 9 without.
  void SetHbrAccessToken(const std::string& token);
  // Caches the client's data-centre id when it has one; read dataCenterId afterwards.
  void GetDataCenterId();
  std::string DataCenterId() const;
  // Stable once taken: the anonymous credential text, else a random UUID.
  std::string GetDeviceId();
  // Forgets the cached device identifier (every resume): the player may have changed accounts
  // while the game was away, and the next GetDeviceId asks again.
  void ForgetDeviceId();
  // The client's global device id, else twelve zeros; not cached.
  std::string GetGlobalDeviceId();

  std::atomic<bool> serviceUrlKnown{false};
  std::atomic<bool> dataCenterIdKnown{false};
  std::atomic<bool> tokenHeld{false};
  std::atomic<bool> listenerRegistered{false};
  std::atomic<bool> tokenRefused{false};
  std::atomic<std::uint32_t> tokenRequestTime{0};

 private:
  // The online client when it is there.
  std::shared_ptr<Nyra> Client() const;
  void AddControlEvent(std::uint32_t type);

  TrackingManagerImpl* manager_ = nullptr;
  mutable std::mutex lock_;  // the cached texts below
  std::string hbrAccessToken_;
  std::string dataCenterId_;
  std::string deviceId_;
};

}  // namespace vtotv3
