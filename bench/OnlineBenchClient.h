#pragma once
// The online benchmarks' client: folders of its own under /tmp with the platform settings pointing
// into them, a loopback back end whose configuration and named service addresses are itself, and
// a started, initialised online client. Routes go on the back end before Start; the destructor
// stops the client, delivers what is pending and removes the back end and the folders.
#include <curl/curl.h>
#include <json/reader.h>
#include <json/value.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Keld.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/UrlConnection.h"
#include "vtwebtools/VtWebTools.h"

namespace bench {

// Stops the client and lets it go. A job thread may still hold it and hand its teardown to this
// thread: delivered until a new client can be made, so the next run's start finds none left
// (bounded: a stuck teardown makes that start fail instead).
inline void ReleaseClient(std::shared_ptr<Nyra>& nyra) {
  if (nyra) nyra->StopThread();
  nyra.reset();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    Nyra::DispatchPendingCallbacks();
    if (Nyra::CreateInstance("probe", {}) || std::chrono::steady_clock::now() > limit) break;
    std::this_thread::yield();
  }
}

// What every request of the client carries besides its own fields: the HTTP layer's User-Agent and
// its Accept-Encoding offer. A plain anchor sends the same, so that the server reads and answers
// the same bytes on both sides.
inline void SendClientHeaders(CURL* easy) {
  static const std::string userAgent = vtwebtools::BuildUserAgent(vtwebtools::VtWebToolsSettings());
  static const std::string encodings = vtwebtools::UrlConnection::CreationSettings().acceptEncoding;
  curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, encodings.c_str());
}

// An answer read as the client reads its services' answers: JsonCpp's strict reader, one value and
// nothing after it. False when the text is no such JSON.
inline bool ReadAnswer(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &root, nullptr);
}

class OnlineBenchClient {
 public:
  // `loopPeriodMs` is the worker loop's period; a negative value keeps the setting as it is.
  OnlineBenchClient(const std::string& name, std::initializer_list<const char*> services, std::int32_t loopPeriodMs) {
    std::string pattern = "/tmp/" + name + "_XXXXXX";
    root_ = ::mkdtemp(pattern.data()) ? pattern : "";
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.keychain = root_ + "/keychain";
    config.preferences = root_ + "/preferences";
    config.caches = root_ + "/caches";
    config.documents = root_ + "/documents";
    config.networkInterface = "brv-none0";
    if (loopPeriodMs >= 0) config.onlineLoopPeriodMs = loopPeriodMs;
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    backend_ = std::make_unique<testkit::OnlineBackEnd>();
    backend_->SetConfig("/config/bench", R"({"dressin": ")" + backend_->server.BaseUrl() + R"("})");
    const std::string address = "127.0.0.1:" + std::to_string(backend_->server.Port());
    for (const char* service : services) backend_->SetAddress(service, address);
  }
  ~OnlineBenchClient() {
    ReleaseClient(nyra_);
    backend_.reset();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  OnlineBenchClient(const OnlineBenchClient&) = delete;
  OnlineBenchClient& operator=(const OnlineBenchClient&) = delete;

  // Creates, starts and initialises the client: false when a step fails.
  bool Start() {
    nyra_ = Nyra::CreateInstance("bench", {});
    std::string answer;
    return nyra_ && nyra_->StartThread(true, {}, nullptr, "") == 0 && nyra_->Initialize(answer) == 0;
  }
  // Grants `scope` to the anonymous type 20 and, when `token` is given, reads its access token.
  bool Authorize(const char* scope, std::string* token = nullptr) {
    Nyra_Keld* auth = Get<Nyra_Keld>();
    return auth && auth->Authorize(scope, 20, false, {}, nullptr) == 0 &&
           (!token || auth->GetAccessToken(20, *token) == 0);
  }
  // The client's front-end of that type; null before Start.
  template <class FrontEnd>
  FrontEnd* Get() {
    return nyra_ ? nyra_->GetServices().Get<FrontEnd>() : nullptr;
  }
  Nyra& Client() { return *nyra_; }
  testkit::OnlineBackEnd& Backend() { return *backend_; }

 private:
  std::string root_;
  std::unique_ptr<testkit::OnlineBackEnd> backend_;
  std::shared_ptr<Nyra> nyra_;
};

}  // namespace bench
