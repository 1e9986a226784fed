#pragma once
// Shared by the commerce tests: stepping a transfer or a request object to its end (bounded), the
// commerce cycle's steady clock run fast or counted, a loopback commerce server whose CA the
// library trusts, and a facade with the full legislation.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "Legal/CommerceRequest.h"
#include "Legal/HttpRequest.h"
#include "Legal/Legal.h"
#include "Legal/Legislation.h"
#include "Legal/Time.h"
#include "LegalFacadeSupport.h"
#include "LegalTestSupport.h"
#include "core/PlatformConfig.h"
#include "testkit/CommerceServer.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"

namespace legaltest {

inline std::uint64_t RealMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Steps until the transfer is final, for at most 10 s of real time.
inline void RunToEnd(Legal::HttpRequest& request) {
  const std::uint64_t end = RealMs() + 10000;
  while (!request.IsFinal() && RealMs() < end) {
    request.Update(10);
    request.Wait(20);
  }
}

// Steps and polls until a handler was called, for at most 10 s of real time; false if none was.
inline bool RunToEnd(Legal::CommerceRequest& request) {
  const std::uint64_t end = RealMs() + 10000;
  while (RealMs() < end) {
    request.Step(10);
    request.Wait(20);
    if (request.Poll()) return true;
  }
  return false;
}

// The commerce cycle's steady clock at rate times real time for the object's life: at 20 the
// transfer's 10 s time-out passes in half a second, the wait's bound in three quarters; at 5 the
// time-out comes a whole second before the bound.
class FastSteadyClock {
 public:
  explicit FastSteadyClock(std::uint64_t rate = 20) {
    Rate().store(rate);
    Legal::Time::SetSteadyFunction([] { return RealMs() * Rate().load(); });
  }
  ~FastSteadyClock() { Legal::Time::SetSteadyFunction(nullptr); }
  FastSteadyClock(const FastSteadyClock&) = delete;
  FastSteadyClock& operator=(const FastSteadyClock&) = delete;

 private:
  static std::atomic<std::uint64_t>& Rate() {
    static std::atomic<std::uint64_t> rate{20};
    return rate;
  }
};

// The real steady clock, counting its readings.
class CountedSteadyClock {
 public:
  CountedSteadyClock() {
    Reads().store(0);
    Legal::Time::SetSteadyFunction([] {
      Reads().fetch_add(1);
      return RealMs();
    });
  }
  ~CountedSteadyClock() { Legal::Time::SetSteadyFunction(nullptr); }
  CountedSteadyClock(const CountedSteadyClock&) = delete;
  CountedSteadyClock& operator=(const CountedSteadyClock&) = delete;
  static std::atomic<int>& Reads() {
    static std::atomic<int> reads{0};
    return reads;
  }
};

// A loopback commerce server (HTTPS, the test CA trusted through the settings) and the log.
class CommerceFixture : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    testkit::TempDirTest::SetUp();
    certificates_ = std::make_unique<testkit::TestCertificates>(dir_.Path());
    ASSERT_TRUE(certificates_->Ok());
    savedCa_ = kiv::PlatformConfig::Instance().onlineCaCertificatePath;
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = certificates_->CaFile();
    server_ = std::make_unique<testkit::CommerceServer>(*certificates_);
    ASSERT_TRUE(server_->Ok());
  }
  void TearDown() override {
    server_.reset();
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = savedCa_;
  }

  // A facade with the full legislation over this test's storage; until it is initialised its update
  // job does not run, so the test alone drives the accounting.
  std::shared_ptr<Legal::Legal> FullFacade(const std::string& serverUrl, const std::string& user = "minor-1",
                                           const std::string& configText = "") {
    Legal::InitParams params(std::make_unique<TextProvider>(configText, Legal::SUCCESS));
    params.SetStorage(std::make_unique<Legal::FileStorage>(dir_.Str() + "/legal"));
    params.enableLegislation = true;
    params.clientId = "client-7";
    params.userIdentifier = user;
    params.serverUrl = serverUrl;
    return params.Create();
  }
  static Legal::Legislation& Full(Legal::Legal& facade) {
    return static_cast<Legal::Legislation&>(facade.GetLegislation());
  }

  CapturedLog log_;
  std::unique_ptr<testkit::TestCertificates> certificates_;
  std::unique_ptr<testkit::CommerceServer> server_;
  std::string savedCa_;
};

}  // namespace legaltest
