// The services against a back end that lies, stalls or redirects: each fault of the loopback back
// end's plans fails the request with its code and leaves what the store holds as it was, and the
// next request, once the fault is gone, works. Beside them: a header the HTTP layer refuses keeps
// a conditional store from going out, each service has its own answer cap, and a grant the token
// store holds is answered while another authorisation waits for the server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "TavikFixture.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraResult.h"

namespace {

using online_test::AuthTest;
using online_test::ReadBytes;
using online_test::TavikTest;
using testkit::OnlineBackEnd;

constexpr std::int32_t kTimedOut = -100008;
constexpr std::int32_t kOverLimit = -100005;
constexpr std::int32_t kTransferFailed = -100000;
constexpr std::int32_t kTlsRefused = -100106;
constexpr std::int32_t kHeaderRefused = -100002;

// The platform configuration as the test found it, restored when the test ends.
class ConfigRestore {
 public:
  ConfigRestore() : saved_(kiv::PlatformConfig::Instance()) {}
  ~ConfigRestore() { kiv::PlatformConfig::Instance() = saved_; }

 private:
  kiv::PlatformConfig saved_;
};

// Moves the online side's clock ahead while a call runs: a dripping answer then comes a byte every
// few tens of seconds of client time, and stalls never pass the stall limit.
class RunningClock {
 public:
  RunningClock(online_test::HandClock& clock, std::uint64_t stepMs)
      : thread_([this, &clock, stepMs] {
          while (!stop_.load()) {
            clock.Advance(stepMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~RunningClock() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class ServiceFaultsTest : public TavikTest {
 protected:
  std::string Stored(const std::string& key) {
    online_test::CloudStorageBackEnd::Entry entry;
    return storage_->GetEntry(Me(), key, entry) ? entry.value : std::string("<none>");
  }
  std::int32_t Read(const std::string& key, std::string* text = nullptr) {
    ReadBytes read;
    const std::int32_t result = tavik_->GetData(key, &read.data, &read.size, 20, 0, "", false, {}, nullptr);
    if (text) *text = read.Text();
    return result;
  }
  std::int32_t Write(const std::string& key, const std::string& value) {
    return tavik_->SetData(key, value, 20, 0, "", 0, false, {}, nullptr);
  }

  ConfigRestore config_;
};

TEST_F(ServiceFaultsTest, EachFaultFailsTheRequestLeavesTheStoreAndTheNextRequestWorks) {
  const std::string value(40, 'v');
  ASSERT_EQ(Write("k", value), 0);
  // The storage client and its token exist before any fault: the faults meet the storage service.
  ASSERT_EQ(Read("k"), 0);
  kiv::PlatformConfig::Instance().online_max_save_object_bytes = 4096;
  struct Row {
    const char* name;
    OnlineBackEnd::Fault fault;
    bool write;  // a store, else a read
    std::int32_t result;
    std::uint64_t clockStepMs;  // the client's clock moves this much per 5 ms while the call runs
  };
  const Row rows[] = {
      {"a body over the cap", OnlineBackEnd::Fault::OverCap(4097), false, kOverLimit, 0},
      // A byte every 40 s of client time: under the stall limit, far under the low-speed limit.
      {"a drip", OnlineBackEnd::Fault::Drip(std::chrono::milliseconds(20)), false, kTimedOut, 10'000},
      {"a body cut short", OnlineBackEnd::Fault::CutShort(), false, kTransferFailed, 0},
      {"a connection reset mid-body", OnlineBackEnd::Fault::ResetMidBody(), false, kTransferFailed, 0},
      {"the wrong name on the first connection", OnlineBackEnd::Fault::WrongNameHandshake().Times(1), false,
       kTlsRefused, 0},
      // The store carries the token: the 307 is its answer, and the other host sees nothing.
      {"a redirect to another host", OnlineBackEnd::Fault::RedirectElsewhere(), true, 307, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    backend_.FailUnder("/data/", row.fault);
    std::int32_t result = 0;
    {
      std::unique_ptr<RunningClock> running;
      if (row.clockStepMs != 0) running = std::make_unique<RunningClock>(hand_, row.clockStepMs);
      result = row.write ? Write("k", "overwritten") : Read("k");
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(Stored("k"), value);
    EXPECT_TRUE(backend_.OtherHostRequests().empty());
    backend_.ClearFault("/data/");
    std::string text;
    EXPECT_EQ(Read("k", &text), 0);
    EXPECT_EQ(text, value);
  }
}

TEST_F(ServiceFaultsTest, AConditionalStoreWhoseETagTheLayerRefusesIsNotSent) {
  ASSERT_EQ(Write("k", "kept"), 0);
  online_test::CloudStorageBackEnd::Entry entry;
  ASSERT_TRUE(storage_->GetEntry(Me(), "k", entry));
  const std::size_t sent = StorageRequests().size();
  // A line break would end the If-Match line early: without it the store would be unconditional.
  for (const std::string& etag : {entry.etag + "\r\nX-Other: 1", std::string("\"v\"\n")}) {
    EXPECT_EQ(tavik_->SetDataWithEtag("k", etag, "overwritten", 20, 0, "", 0, false, {}, nullptr), kHeaderRefused);
  }
  EXPECT_EQ(StorageRequests().size(), sent);
  EXPECT_EQ(Stored("k"), "kept");
  // The request after them goes out as usual.
  EXPECT_EQ(tavik_->SetDataWithEtag("k", entry.etag, "changed", 20, 0, "", 0, false, {}, nullptr), 0);
  EXPECT_EQ(Stored("k"), "changed");
}

TEST_F(ServiceFaultsTest, EachServiceHasItsOwnAnswerCap) {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  config.online_max_answer_bytes = 1024;
  config.online_max_save_object_bytes = 8192;
  // A stored value is a save object: above the JSON answers' cap, within its own.
  const std::string save(4096, 's');
  ASSERT_EQ(Write("save", save), 0);
  std::string text;
  EXPECT_EQ(Read("save", &text), 0);
  EXPECT_EQ(text, save);
  ASSERT_EQ(Write("big", std::string(8193, 'b')), 0);
  EXPECT_EQ(Read("big"), kOverLimit);
  // A profile is a JSON answer: its cap is the smaller one.
  Json::Value profile(Json::objectValue);
  profile["note"] = std::string(2048, 'n');
  ASSERT_EQ(tavik_->SetProfile(20, profile, 4, "me", "", "", false, {}, nullptr), 0);
  std::vector<NyraResponse> answers;
  EXPECT_EQ(tavik_->GetProfile(20, &answers, "me", "", "", false, {}, nullptr), kOverLimit);
  EXPECT_TRUE(answers.empty());
}

TEST_F(ServiceFaultsTest, AnswersAreReadStrictly) {
  const std::string path = "/profiles/me/myprofile";
  struct Case {
    const char* body;
    std::int32_t result;
  };
  const Case cases[] = {{"// a comment\n{\"a\": 1}", -12},
                        {"{\"a\": 1} /* after */", -12},
                        {"\"a bare string\"", -12},
                        {"42", -12},
                        {"true", -12},
                        {"{\"a\": 1} {}", -12},
                        {"{\"a\": 1}", 0},
                        {"[{\"a\": 1}]", 0},
                        {"null", 0}};
  // The profile read of a request handler reads its answer as records (the public call keeps the
  // whole document as it is).
  for (const Case& c : cases) {
    storage_->PutAnswer(path, c.body);
    NyraRequest request = Request(R"({"credential": "me", "include_fields": ""})");
    EXPECT_EQ(tavik_->HandleGetProfile(request), c.result) << c.body;
  }
}

TEST_F(AuthTest, AGrantTheStoreHoldsIsAnsweredWhileAnotherAuthorisationWaitsForTheServer) {
  StartKeld();
  ASSERT_EQ(auth_->Authorize("storage", 20, false, {}, nullptr), 0);
  const std::size_t grants = backend_.Hits("/authorize");
  const std::size_t requests = backend_.server.Requests().size();
  backend_.FailUnder("/authorize", OnlineBackEnd::Fault::Hold());
  std::atomic<std::int32_t> slowResult{-1};
  std::thread slow([&] { slowResult.store(auth_->Authorize("leaderboard", 20, false, {}, nullptr)); });
  ASSERT_TRUE(backend_.server.WaitForRequests(requests + 1, std::chrono::seconds(10)));
  // The exchange for "leaderboard" is held by the server; "storage" is in the store.
  std::future<std::int32_t> held =
      std::async(std::launch::async, [&] { return auth_->Authorize("storage", 20, false, {}, nullptr); });
  const bool answered = held.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  backend_.ReleaseHeld();
  slow.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(held.get(), 0);
  EXPECT_EQ(slowResult.load(), 0);
  EXPECT_EQ(backend_.Hits("/authorize"), grants + 1);
}

}  // namespace
