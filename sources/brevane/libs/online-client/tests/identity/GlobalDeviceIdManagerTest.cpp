// The global device id manager on the client's driven clock, against a front-end that records
// each assignment and lets the test answer it; and the accounts' credential texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "IdentityFixture.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/identity/GlobalDeviceIdManager.h"
#include "online-client/identity/SecureStorageManager.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"
#include "online-client/services/Nyra_Keld.h"
#include "vtwebtools/Codec.h"

namespace {

class RecordingGlobalDeviceID : public Nyra_GlobalDeviceID {
 public:
  using Nyra_GlobalDeviceID::Nyra_GlobalDeviceID;
  std::int32_t HandleAssignGlobalId(NyraRequest& request) override {
    sent.push_back(request);
    return answer;
  }
  std::vector<NyraRequest> sent;
  std::int32_t answer = 0;
};

class GlobalDeviceIdManagerTest : public online_test::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    auto frontEnd = std::make_unique<RecordingGlobalDeviceID>(nyra_);
    frontEnd_ = frontEnd.get();
    nyra_->GetServices().Set<Nyra_GlobalDeviceID>(std::move(frontEnd));
    manager_ = nyra_->GetGlobalDeviceIdManager();
  }

  // One pass of the worker loop, a second after the previous one.
  void Pass() {
    clock_.Advance(1000);
    manager_->Update();
  }
  // Passes until the next assignment is sent; the seconds waited in between.
  int SecondsUntilSent() {
    const std::size_t before = frontEnd_->sent.size();
    int passes = 0;
    while (frontEnd_->sent.size() == before && passes < 1000) {
      Pass();
      ++passes;
    }
    return passes - 1;
  }
  // Completes the last assignment with the error (and answer text) and delivers it.
  void Answer(std::int32_t error, const std::string& text = "") {
    NyraRequest& request = frontEnd_->sent.back();
    request.State().error = error;
    if (!text.empty()) NyraUtils::AssignString(request, text);
    Nyra::CompleteRequest(request);
    Nyra::DispatchPendingCallbacks();
  }

  online_test::IdentityFolders folders_;
  RecordingGlobalDeviceID* frontEnd_ = nullptr;
  GlobalDeviceIdManager* manager_ = nullptr;
};

TEST_F(GlobalDeviceIdManagerTest, ServerErrorsBackOffByFiveSecondsUpTo300) {
  manager_->Reset();
  EXPECT_EQ(SecondsUntilSent(), 1);  // started, then ready: sent on the second pass
  std::vector<int> waits;
  std::vector<int> expected;
  for (int attempt = 0; attempt < 60; ++attempt) {
    Answer(503);
    waits.push_back(SecondsUntilSent() - 1);  // the pass that reads the answer is not waiting
    expected.push_back(std::min(15 + 5 * attempt, 300));
  }
  EXPECT_EQ(waits, expected);
  EXPECT_EQ(manager_->GetBackOff(), 300.0f);
}

TEST_F(GlobalDeviceIdManagerTest, ClientErrorsAndCancellationEndTheAttempts) {
  for (std::int32_t error : {404, 400, 499, std::int32_t{NyraResult::kCancelled}, -303}) {
    SCOPED_TRACE(error);
    manager_->Reset();
    SecondsUntilSent();
    Answer(error);
    for (int i = 0; i < 400; ++i) Pass();
    EXPECT_EQ(manager_->GetState(), GlobalDeviceIdManager::kFinished);
    EXPECT_FALSE(manager_->HasId());
  }
  EXPECT_EQ(frontEnd_->sent.size(), 5u);
  // Other errors retry after 120 seconds, and a refused hand-over after the back-off.
  manager_->Reset();
  SecondsUntilSent();
  Answer(-100101);
  EXPECT_EQ(SecondsUntilSent() - 1, 120);
  frontEnd_->answer = NyraResult::kNoOperation;
  Answer(503);
  EXPECT_EQ(SecondsUntilSent() - 1, 15);
  EXPECT_EQ(manager_->GetState(), GlobalDeviceIdManager::kWaiting);
  EXPECT_EQ(SecondsUntilSent(), 20);
}

TEST_F(GlobalDeviceIdManagerTest, AReceivedIdIsStoredReportedAndSentNextTime) {
  std::string out = "untouched";
  EXPECT_EQ(nyra_->GetGlobalDeviceId(out), NyraResult::kNoGlobalDeviceId);
  EXPECT_EQ(out, "untouched");
  manager_->Reset();
  SecondsUntilSent();
  const Json::Value& first = frontEnd_->sent.back().State().params;
  EXPECT_EQ(first["source_version"], "1.1.3");
  EXPECT_EQ(first["device_type"], "ios");
  EXPECT_EQ(first["idfa"], "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(first["global_device_id"], "");
  EXPECT_EQ(first.size(), 15u);
  EXPECT_EQ(frontEnd_->sent.back().State().opCode, NyraOpCodes::kAssignGlobalId);

  Answer(0, "123456789012");
  Pass();
  EXPECT_EQ(manager_->GetState(), GlobalDeviceIdManager::kFinished);
  EXPECT_TRUE(manager_->HasId());
  EXPECT_EQ(nyra_->GetGlobalDeviceId(out), 0);
  EXPECT_EQ(out, "123456789012");
  EXPECT_EQ(nyra_->GetCollectedDeviceInfo().globalDeviceId, "123456789012");
  // Stored enciphered, never as the digits themselves.
  const std::string stored = SecureStorageManager::GetInstance().GetValue("NYRA_NDID", false);
  EXPECT_NE(stored.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(stored.find("123456789012"), std::string::npos);
  // Nothing more is sent in this run; the next start sends the stored id along.
  for (int i = 0; i < 50; ++i) Pass();
  EXPECT_EQ(frontEnd_->sent.size(), 1u);
  manager_->Reset();
  SecondsUntilSent();
  EXPECT_EQ(frontEnd_->sent.back().State().params["global_device_id"], "123456789012");
  // Until a new one arrives the client reports the stored one.
  EXPECT_EQ(nyra_->GetGlobalDeviceId(out), 0);
  EXPECT_EQ(out, "123456789012");
}

TEST_F(GlobalDeviceIdManagerTest, StoredIdsAreChecked) {
  struct Case {
    std::string digits;
    std::int32_t result;
  };
  const Case cases[] = {
      {"100000001", 0},           {"100000000", NyraResult::kNoGlobalDeviceId},
      {"99999999999", 0},         {"12345678a9", NyraResult::kNoGlobalDeviceId},
      {"1234567890123456789", 0}, {"12345678901234567890", NyraResult::kNoGlobalDeviceId},
      {"0000000000200000000", 0},
  };
  for (const Case& c : cases) {
    const std::string text = GlobalDeviceIdManager::EncodeStoredGlobalDeviceId(c.digits);
    ASSERT_EQ(SecureStorageManager::GetInstance().SetValue("NYRA_NDID", text.c_str(), false), 0);
    std::string out = "before";
    EXPECT_EQ(manager_->LoadGlobalDeviceId(out), c.result) << c.digits;
    EXPECT_EQ(out, c.result == 0 ? c.digits : "before") << c.digits;
  }
  for (const char* bad : {"", "A", "not base64", "AAAAAAAAAAA="}) {
    ASSERT_EQ(SecureStorageManager::GetInstance().SetValue("NYRA_NDID", bad, false), 0);
    std::string out;
    EXPECT_EQ(manager_->LoadGlobalDeviceId(out), NyraResult::kNoGlobalDeviceId) << bad;
  }
}

TEST_F(GlobalDeviceIdManagerTest, ADisabledManagerDoesNothing) {
  for (int i = 0; i < 20; ++i) Pass();
  EXPECT_TRUE(frontEnd_->sent.empty());
  EXPECT_EQ(manager_->GetState(), GlobalDeviceIdManager::kStarted);
  EXPECT_FALSE(manager_->IsEnabled());
  manager_->Enable();
  EXPECT_EQ(SecondsUntilSent(), 1);
}

TEST_F(GlobalDeviceIdManagerTest, ResetAndDestructionWithAnAssignmentInFlight) {
  manager_->Reset();
  SecondsUntilSent();
  ASSERT_TRUE(manager_->IsInFlight());
  NyraRequest first = frontEnd_->sent.back();
  manager_->Reset();  // on the game thread, which is the one that delivers: it must not wait
  EXPECT_FALSE(manager_->IsInFlight());
  EXPECT_EQ(manager_->GetState(), GlobalDeviceIdManager::kStarted);
  EXPECT_TRUE(first.IsCancelled());
  // The cancelled assignment completes with 606 and is not taken for the new run's answer.
  std::int32_t delivered = 0;
  NyraRequest watcher = first;
  first.State().error = 0;
  Nyra::CompleteRequest(first);
  Nyra::DispatchPendingCallbacks();
  delivered = watcher.State().error;
  EXPECT_EQ(delivered, NyraResult::kCancelled);
  EXPECT_EQ(manager_->GetState(), GlobalDeviceIdManager::kStarted);
  EXPECT_EQ(SecondsUntilSent(), 1);
  // Destroyed with another in flight: the late completion finds no manager.
  nyra_->DestroyGlobalDeviceIdManagerForTesting();
  EXPECT_TRUE(frontEnd_->sent.back().IsCancelled());
  Answer(0, "123456789012");
  EXPECT_EQ(SecureStorageManager::GetInstance().GetValue("NYRA_NDID", false), "");
  std::string out;
  EXPECT_EQ(nyra_->GetGlobalDeviceId(out), NyraResult::kNoGlobalDeviceId);
}

// ---- Accounts ----

class NyraAccountsTest : public online_test::ClientTest {
 protected:
  online_test::IdentityFolders folders_;
};

TEST_F(NyraAccountsTest, CredentialTexts) {
  const NyraDeviceId user = NyraDeviceId::GetUserId();
  std::string bytes = "iphone_";
  bytes.append(reinterpret_cast<const char*>(user.id), 16);
  std::string expectedName;
  vtwebtools::Codec::EncodeBase64(bytes.data(), bytes.size(), expectedName, 0);
  ASSERT_EQ(expectedName.size(), 32u);

  // Before initialisation only type 20, built from the user id.
  std::string out = "replaced";
  EXPECT_EQ(nyra_->GetCredentialInfo(20, Nyra::kCredentialText, out), 0);
  EXPECT_EQ(out, "anonymous:" + expectedName);
  EXPECT_EQ(nyra_->GetCredentialInfo(20, Nyra::kCredentialPassword, out), 0);
  EXPECT_EQ(out, user.password);
  out = "untouched";
  EXPECT_EQ(nyra_->GetCredentialInfo(14, Nyra::kCredentialText, out), NyraResult::kNotInitialized);
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(nyra_->IsAccountLoggedIn(20), NyraResult::kNotInitialized);

  // Initialised: the stored anonymous login and the linked accounts' logins.
  Nyra::SetInitializedForTesting(true);
  nyra_->SetAnonymousLoginForTesting(NyraUtils::MakeAnonymousLogin(user));
  nyra_->SetLogin(NyraLoginInfo{14, "player", "pw"});
  struct Case {
    std::int32_t type;
    std::int32_t kind;
    std::int32_t result;
    const char* text;
  };
  const std::string anonymousText = "anonymous:" + expectedName;
  const Case cases[] = {
      {20, Nyra::kCredentialText, 0, anonymousText.c_str()},
      {20, Nyra::kCredentialType, 0, "anonymous"},
      {14, Nyra::kCredentialType, 0, "gamecenter"},
      {14, Nyra::kCredentialText, 0, "gamecenter:player"},
      {14, Nyra::kCredentialUsername, 0, "player"},
      {14, Nyra::kCredentialPassword, 0, "pw"},
      {14, 7, 0, "ERROR"},
      {5, Nyra::kCredentialText, NyraResult::kNotLoggedIn, "untouched"},
  };
  for (const Case& c : cases) {
    out = "untouched";
    EXPECT_EQ(nyra_->GetCredentialInfo(c.type, c.kind, out), c.result) << c.type << " " << c.kind;
    EXPECT_EQ(out, c.text) << c.type << " " << c.kind;
  }
  EXPECT_EQ(nyra_->IsAccountLoggedIn(20), 0);
  EXPECT_EQ(nyra_->IsAccountLoggedIn(14), 0);
  EXPECT_EQ(nyra_->IsAccountLoggedIn(5), NyraResult::kNotLoggedIn);
  // A client that can no longer be reached through the authentication front-end has no logins.
  nyra_->GetServices().Get<Nyra_Keld>()->client.reset();
  EXPECT_EQ(nyra_->IsAccountLoggedIn(14), NyraResult::kNotLoggedIn);
  EXPECT_EQ(nyra_->GetCredentialInfo(14, Nyra::kCredentialText, out), NyraResult::kNotLoggedIn);
}

TEST(NyraAccountTypes, Texts) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "facebook"},   {7, "vtllive"},          {8, "keld"},          {14, "gamecenter"}, {19, "dev"},
      {20, "anonymous"}, {21, "googleplaygames"}, {22, "phone_number"}, {23, ""},           {-1, ""}};
  for (const auto& [type, text] : cases) EXPECT_EQ(NyraUtils::MakeAnonymousName(type), text) << type;
}

}  // namespace
