#pragma once
// The locator's and the data-centre service's routes on the loopback HTTPS back end, over state
// the test sets: "/config/{id}" (the configuration answer), "/config/{id}/datacenters/{dc}/urls"
// (a data centre's), "/config/{id}/datacenters" (the data-centre list, by "country=") and
// "/locate" (the address of "service=", as plain text with the set Date). A status set for a path
// prefix answers every request under it with that status instead.
#include <map>
#include <mutex>
#include <string>

#include "core/PlatformConfig.h"
#include "testkit/HttpServer.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"

namespace online_test {

class LocatorBackEnd {
 public:
  explicit LocatorBackEnd(testkit::LoopbackHttpServer& server) : server_(server) {
    server_.SetFallback([this](const testkit::HttpRecord& record) { return Answer(record); });
  }

  void SetConfig(const std::string& path, const std::string& body) { Set(configs_, path, body); }
  void SetDataCenters(const std::string& country, const std::string& body) { Set(lists_, country, body); }
  void SetAddress(const std::string& service, const std::string& address) { Set(addresses_, service, address); }
  void SetDate(const std::string& date) {
    std::lock_guard<std::mutex> lock(mutex_);
    date_ = date;
  }
  void FailUnder(const std::string& prefix, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_[prefix] = status;
  }

 private:
  void Set(std::map<std::string, std::string>& map, const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    map[key] = value;
  }
  static std::string QueryValue(const std::string& query, const std::string& name) {
    const std::string key = name + "=";
    std::size_t at = 0;
    while (at <= query.size()) {
      const std::size_t end = std::min(query.find('&', at), query.size());
      if (query.compare(at, key.size(), key) == 0) return query.substr(at + key.size(), end - at - key.size());
      at = end + 1;
    }
    return {};
  }
  testkit::HttpReply Answer(const testkit::HttpRecord& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [prefix, status] : failures_) {
      if (record.path.compare(0, prefix.size(), prefix) == 0) return testkit::HttpReply::Text(status, "failed");
    }
    testkit::HttpReply reply = testkit::HttpReply::Text(404, "unknown");
    if (record.path == "/locate") {
      const auto found = addresses_.find(QueryValue(record.query, "service"));
      if (found != addresses_.end()) reply = testkit::HttpReply::Text(200, found->second);
    } else if (record.path.size() > 12 && record.path.compare(record.path.size() - 12, 12, "/datacenters") == 0) {
      const auto found = lists_.find(QueryValue(record.query, "country"));
      if (found != lists_.end()) reply = testkit::HttpReply::Text(200, found->second, "application/json");
    } else {
      const auto found = configs_.find(record.path);
      if (found != configs_.end()) reply = testkit::HttpReply::Text(200, found->second, "application/json");
    }
    reply.date = date_;
    return reply;
  }

  testkit::LoopbackHttpServer& server_;
  std::mutex mutex_;
  std::map<std::string, std::string> configs_;    // by path
  std::map<std::string, std::string> lists_;      // by country
  std::map<std::string, std::string> addresses_;  // by service
  std::map<std::string, int> failures_;
  std::string date_;
};

// The HTTPS loopback back end with these routes, made the data-centre host of the configuration
// (and its CA the one the online side trusts) for the life of the object.
class LoopbackServices {
 public:
  LoopbackServices() {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    savedCa_ = config.online_ca_certificate_path;
    savedHost_ = config.online_datacenter_host;
    config.online_ca_certificate_path = certificates.CaFile();
    config.online_datacenter_host = "127.0.0.1:" + std::to_string(server.Port());
  }
  ~LoopbackServices() {
    server.Stop();
    kiv::PlatformConfig::Instance().online_ca_certificate_path = savedCa_;
    kiv::PlatformConfig::Instance().online_datacenter_host = savedHost_;
  }
  LoopbackServices(const LoopbackServices&) = delete;
  LoopbackServices& operator=(const LoopbackServices&) = delete;
  bool Ok() const { return certificates.Ok() && server.Ok(); }

  testkit::TempDir dir;
  testkit::TestCertificates certificates{dir.Path()};
  testkit::LoopbackHttpServer server{certificates, testkit::TestCertificates::Leaf::kLoopback};
  LocatorBackEnd backend{server};

 private:
  std::string savedCa_;
  std::string savedHost_;
};

}  // namespace online_test
