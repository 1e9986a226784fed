#pragma once
// The authentication tests' client: initialised from the loopback back end (the locator's
// configuration answer names no service, so every address is located with "/locate"), its worker
// thread running, on a clock that moves only when the test moves it, and the token store's wall
// seconds on a source the test sets. Every test runs the secrets check over the back end's
// passwords and tokens.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "ClientFixture.h"
#include "IdentityFixture.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Keld.h"
#include "online-client/services/Nyra_Keld.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/SecretsCheck.h"

namespace online_test {

// A clock the test moves by hand; a sleep only lets other threads run. The HTTP layer measures
// its stall limit on it.
class HandClock final : public vtwebtools::Clock {
 public:
  std::uint64_t NowMs() override { return now_.load(); }
  void SleepMs(std::int32_t) override { std::this_thread::yield(); }
  void Advance(std::uint64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::uint64_t> now_{5000};
};

class AuthTest : public ClientTest {
 protected:
  static constexpr std::int64_t kStart = 1'767'225'600;  // 2026-01-01, the store's wall seconds

  std::string ClientId() const override { return "game"; }
  void SetUp() override {
    ASSERT_TRUE(backend_.Ok());
    ClientTest::SetUp();
    Nyra::SetClock(&hand_);
    backend_.SetConfig("/config/game", R"({"dressin": ")" + backend_.server.BaseUrl() + R"("})");
    backend_.SetAddress("auth", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    backend_.SetTimeSource([this] { return now_.load(); });
    BeforeStart();
    ASSERT_EQ(nyra_->StartThread(true, StartCallback(), nullptr, ""), 0);
    std::string answer;
    ASSERT_EQ(nyra_->Initialize(answer), 0);
    auth_ = nyra_->GetServices().Get<Nyra_Keld>();
    ASSERT_TRUE(auth_);
    secrets_.Watch(backend_);
  }
  void TearDown() override {
    StopAndRelease(nyra_);
    ClientTest::TearDown();
  }

  // Runs before the client's worker thread starts: front-ends that stand in for the client's own
  // are put in place here.
  virtual void BeforeStart() {}
  // The callback of the client's start (none by default); the start's notices reach it too.
  virtual NyraRequest::Callback StartCallback() { return {}; }
  // Starts the authentication client and puts its store on the test's seconds.
  Keld& StartKeld() {
    EXPECT_EQ(auth_->StartService(), 0);
    std::shared_ptr<Keld> keld = auth_->KeldClient();
    EXPECT_TRUE(keld);
    keld->SetTimeSource([this] { return now_.load(); });
    return *keld;
  }
  std::string AnonymousName() {
    std::string name;
    EXPECT_EQ(nyra_->GetCredentialInfo(20, NyraContext::kCredentialUsername, name), 0);
    return name;
  }
  std::string AnonymousPassword() {
    std::string password;
    EXPECT_EQ(nyra_->GetCredentialInfo(20, NyraContext::kCredentialPassword, password), 0);
    return password;
  }
  std::string Token(std::int32_t accountType) {
    std::string token;
    auth_->GetAccessToken(accountType, token);
    return token;
  }
  // The bodies of the grants sent so far, and their "scope" values.
  std::vector<std::string> GrantBodies() {
    std::vector<std::string> bodies;
    for (const testkit::HttpRecord& record : backend_.RequestsTo("/authorize")) bodies.push_back(record.body);
    return bodies;
  }
  std::string LastGrantScope() {
    const std::vector<std::string> bodies = GrantBodies();
    return bodies.empty() ? std::string("<none>") : testkit::OnlineBackEnd::FormValue(bodies.back(), "scope");
  }

  std::atomic<std::int64_t> now_{kStart};
  HandClock hand_;  // outlives the client, whose HTTP layer keeps the clock it started with
  // Made before the back end and gone after it: the server stops before the folders go.
  IdentityFolders folders_;
  testkit::OnlineBackEnd backend_;
  testkit::SecretsCheck secrets_;
  Nyra_Keld* auth_ = nullptr;
};

}  // namespace online_test
