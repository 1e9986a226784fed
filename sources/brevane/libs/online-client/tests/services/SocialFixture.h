#pragma once
// The social tests' client: the authentication tests' client and back end, with the social
// service's routes on the back end and its address in the locator. The anonymous account (type
// 20) is the player; every test runs the secrets check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AuthFixture.h"
#include "testkit/SocialBackEnd.h"
#include "online-client/services/Nyra_Movran.h"

namespace online_test {

class SocialTest : public AuthTest {
 protected:
  void BeforeStart() override {
    social_ = std::make_unique<SocialBackEnd>(backend_);
    BeforeSocialStart();
  }
  void SetUp() override {
    AuthTest::SetUp();
    movran_ = nyra_->GetServices().Get<Nyra_Movran>();
    ASSERT_TRUE(movran_);
  }
  void TearDown() override {
    AuthTest::TearDown();
    // No route of the social service runs once its state is gone.
    backend_.server.Stop();
  }
  virtual void BeforeSocialStart() {}

  Nyra_Movran& Social() { return *movran_; }
  // A request of the anonymous account with the parameters.
  static NyraRequest Request(const Json::Value& params) {
    NyraRequest request;
    request.State().params = params;
    if (!request.State().params.isMember("accountType")) request.State().params["accountType"] = 20;
    return request;
  }
  std::string Me() { return "anonymous:" + AnonymousName(); }
  // Every request the social routes received, in order (locator and auth traffic left out).
  std::vector<testkit::HttpRecord> SocialRequests() {
    std::vector<testkit::HttpRecord> found;
    for (const testkit::HttpRecord& record : backend_.server.Requests()) {
      if (record.path != "/locate" && record.path != "/authorize" && record.path.rfind("/config", 0) != 0)
        found.push_back(record);
    }
    return found;
  }
  // The last social request; an empty record when there is none.
  testkit::HttpRecord Last() {
    const std::vector<testkit::HttpRecord> all = SocialRequests();
    return all.empty() ? testkit::HttpRecord() : all.back();
  }
  // The parameter text of a record: its query for GET, its body otherwise.
  static std::string Params(const testkit::HttpRecord& record) {
    return record.method == "GET" ? record.query : record.body;
  }
  // The parameter text with the access token's value cut out ("access_token=…").
  static std::string ParamsWithoutToken(const testkit::HttpRecord& record) {
    std::string text = Params(record);
    if (text.rfind("access_token=", 0) == 0) {
      const std::size_t end = text.find('&');
      text = "access_token=…" + (end == std::string::npos ? std::string() : text.substr(end));
    }
    return text;
  }
  static std::vector<Json::Value> Values(const std::vector<NyraResponse>& list) {
    std::vector<Json::Value> values;
    for (const NyraResponse& response : list) values.push_back(response.value);
    return values;
  }

  std::unique_ptr<SocialBackEnd> social_;
  Nyra_Movran* movran_ = nullptr;
};

}  // namespace online_test
