#pragma once
// The cloud-storage tests' client: the authentication tests' client (loopback back end, secrets
// check) made on a platform layer whose locator the test may replace, with the storage service of
// CloudStorageBackEnd located at the back end.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AuthFixture.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "testkit/CloudStorageBackEnd.h"
#include "online-client/services/Nyra_Tavik.h"
#include "online-client/storage/UserProfile.h"
#include "platform/PlatformLayer.h"
#include "testkit/TempDir.h"
#include "vtwebtools/Json.h"

namespace online_test {

// A locator holding a fix, as a device with a location source would after its first report.
class FixedLocator final : public PlatformGeoLocator {
 public:
  FixedLocator(double latitude, double longitude) {
    location_.latitude = latitude;
    location_.longitude = longitude;
  }
  bool IsRunning() override { return true; }
  bool HasLocation() override { return true; }
  GeoLocation GetLocation() override { return location_; }

 private:
  GeoLocation location_;
};

// A buffer a read hands out (freed with delete[]).
struct ReadBytes {
  std::uint8_t* data = nullptr;
  std::int32_t size = -1;
  ~ReadBytes() { delete[] data; }
  std::string Text() const {
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
  }
};

inline Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

class TavikTest : public AuthTest {
 protected:
  std::weak_ptr<PlatformLayer> Platform() const override { return platform_; }
  void BeforeStart() override {
    ASSERT_TRUE(platform_);
    backend_.SetAddress("storage", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    storage_ = std::make_unique<CloudStorageBackEnd>(backend_);
  }
  void SetUp() override {
    AuthTest::SetUp();
    tavik_ = nyra_->GetServices().Get<Nyra_Tavik>();
    ASSERT_TRUE(tavik_);
  }
  void TearDown() override {
    AuthTest::TearDown();
    // The routes go with this fixture, before the back end: nothing may reach them afterwards.
    backend_.server.Stop();
  }

  std::string Me() { return "anonymous:" + AnonymousName(); }
  // A request of the handlers with the parameters (a JSON text) and account type 20 unless given.
  static NyraRequest Request(const std::string& params) {
    NyraRequest request;
    request.State().params = params.empty() ? Json::Value(Json::objectValue) : ParseJson(params);
    if (!request.State().params.isMember("accountType")) request.State().params["accountType"] = 20;
    return request;
  }
  // Requests to the storage service, in order.
  std::vector<testkit::HttpRecord> StorageRequests() {
    std::vector<testkit::HttpRecord> found;
    for (testkit::HttpRecord& record : backend_.server.Requests()) {
      if (record.path.rfind("/data", 0) == 0 || record.path.rfind("/profiles", 0) == 0)
        found.push_back(std::move(record));
    }
    return found;
  }
  testkit::HttpRecord LastStorageRequest() {
    std::vector<testkit::HttpRecord> found = StorageRequests();
    return found.empty() ? testkit::HttpRecord() : found.back();
  }
  // The parameter text of a request after its token (the query of a GET, the body of a POST).
  static std::string AfterToken(const testkit::HttpRecord& record) {
    const std::string& text = record.method == "GET" ? record.query : record.body;
    if (text.rfind("access_token=", 0) != 0) return "<no token>" + text;
    const std::size_t amp = text.find('&');
    return amp == std::string::npos ? std::string() : text.substr(amp);
  }
  void GiveLocatorAFix(double latitude, double longitude) {
    platform_->geoLocator = std::make_unique<FixedLocator>(latitude, longitude);
  }

  std::shared_ptr<PlatformLayer> platform_ = PlatformLayer::Create();
  std::unique_ptr<CloudStorageBackEnd> storage_;
  Nyra_Tavik* tavik_ = nullptr;
};

// The local user profile over this storage front-end, with its files in a folder of the test.
class TavikUserProfileTest : public TavikTest {
 protected:
  void SetUp() override {
    kiv::PlatformConfig::Instance().documents = documents_.Path().string();
    ios::ResetPlatformQueryCache();
    TavikTest::SetUp();
  }
  void TearDown() override {
    UserProfile::Shutdown();
    TavikTest::TearDown();
  }
  testkit::TempDir documents_;
};

}  // namespace online_test
