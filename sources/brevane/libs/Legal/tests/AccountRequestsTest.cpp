// The commerce client's account requests against the loopback commerce server: what each sends
// (pairs, method, signature), the checks before anything is sent, and the server's faults as rows
// of one table.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommerceTestSupport.h"
#include "Legal/Ecomm.h"
#include "testkit/CommerceAccountServer.h"

namespace {

using legaltest::CommerceFixture;

constexpr std::int64_t kNow = 1797683400;  // 2026-12-19 12:30 UTC
// Digits 7 to 14 read 20100101, matching the birth date that the registration test expects back
// from the server.
constexpr const char* kNationalId = "110101201001011237";
constexpr const char* kPhone = "13800138000";

// Runs a real client against the loopback server, whose account handlers share the client's fixed
// time. now_ is declared before accounts_ and facade_, so the clock is fixed before either exists
// and released after both are gone.
class LegalAccountRequests : public CommerceFixture {
 protected:
  void SetUp() override {
    CommerceFixture::SetUp();
    facade_ = FullFacade(server_->BaseUrl());
    // A fatal failure here makes gtest skip the test body, so the tests can use facade_ without
    // checking it again. TearDown still runs and copes with the null pointer.
    ASSERT_NE(facade_, nullptr);
    accounts_.Install(*server_);
  }
  void TearDown() override {
    // Released first, before the base class takes down what the facade was built on.
    facade_.reset();
    CommerceFixture::TearDown();
  }

  // Each call builds a fresh client, so successive requests share only the facade's pool and the
  // arguments passed in. An empty user stands for a missing credential.
  std::unique_ptr<Legal::Ecomm> Client(const std::string& url, const std::string& user = "minor-1") {
    return std::make_unique<Legal::Ecomm>("client-7", user, url, facade_->Pool());
  }
  std::shared_ptr<Legal::UserInfo> Person(const std::string& nationalId, const std::string& name,
                                          const std::string& phone) {
    // A copy of the facade's record: these setters change the copy alone, and the facade's own
    // identity members stay as they were for later requests.
    auto user = std::make_shared<Legal::UserInfo>(*facade_->User());
    user->SetNationalId(nationalId);
    user->SetName(name);
    user->SetPhone(phone);
    return user;
  }
  // Keeps order and repeats, so comparing the result also catches a pair sent twice or in another
  // place.
  static std::vector<std::string> KeysOf(const testkit::CommerceCall& call) {
    std::vector<std::string> keys;
    for (const auto& pair : call.form) keys.push_back(pair.first);
    return keys;
  }

  legaltest::FixedNow now_{kNow};
  testkit::CommerceAccountServer accounts_{kNow};
  std::shared_ptr<Legal::Legal> facade_;
};

TEST_F(LegalAccountRequests, EachRequestSendsItsPairsSigned) {
  // The account server must know this id under this name, or the first registration below would
  // not succeed.
  accounts_.KnowPerson(kNationalId, "Li Lei");
  std::string raw;
  EXPECT_EQ(Client(server_->BaseUrl())->Register(Person(kNationalId, "Li Lei", kPhone), raw), Legal::SUCCESS);
  // This and the next registration are refused for want of a national id, yet both are sent: they
  // are the second and third of the nine recorded calls.
  EXPECT_EQ(Client(server_->BaseUrl())->Register(Person("", "", kPhone), raw), Legal::INVALID_NATIONAL_ID);
  // The "&" would split the form body if it were sent unescaped; the check on calls[2] below
  // expects the name back whole.
  EXPECT_EQ(Client(server_->BaseUrl())->Register(Person("", "Li & Lei", ""), raw), Legal::INVALID_NATIONAL_ID);
  auto parent = Person("", "", "");
  parent->SetParentPhone("13912345678");
  EXPECT_EQ(Client(server_->BaseUrl())->GetParentalConsent(parent, raw), Legal::SUCCESS);
  EXPECT_EQ(Client(server_->BaseUrl())->CheckParentalConsent(facade_->User(), raw), Legal::SUCCESS);
  EXPECT_EQ(Client(server_->BaseUrl())->ResetTimeSpent("", raw), Legal::SUCCESS);
  EXPECT_EQ(Client(server_->BaseUrl())->ResetTimeSpent(kNationalId, raw), Legal::SUCCESS);
  EXPECT_EQ(Client(server_->BaseUrl())->RequestReset("/clear-reattempt.php", raw), Legal::SUCCESS);
  bool registered = false;
  bool consent = false;
  std::int64_t left = 0;
  EXPECT_EQ(Client(server_->BaseUrl())->CheckUsersStateOnServer(registered, consent, left, raw), Legal::SUCCESS);
  EXPECT_TRUE(registered);

  const std::vector<testkit::CommerceCall> calls = server_->Calls();
  // Must be fatal: the loop below indexes expected by the number of calls, and a tenth call would
  // read past the array.
  ASSERT_EQ(calls.size(), 9u);
  struct Expected {
    const char* method;
    const char* path;
    std::vector<std::string> keys;
  };
  const std::vector<std::string> signedOnly = {"hbr_client", "hbr_credential", "timestamp", "sign"};
  const Expected expected[] = {
      {"POST",
       "/user-register.php",
       {"hbr_client", "hbr_credential", "national_id", "name", "mobile", "timestamp", "sign"}},
      // No national id: no national_id pair, and name and mobile only where they are not empty.
      {"POST", "/user-register.php", {"hbr_client", "hbr_credential", "mobile", "timestamp", "sign"}},
      {"POST", "/user-register.php", {"hbr_client", "hbr_credential", "name", "timestamp", "sign"}},
      {"POST", "/code-new.php", {"hbr_client", "hbr_credential", "parent_mobile", "timestamp", "sign"}},
      {"GET", "/code-check.php", signedOnly},
      {"POST", "/reset-timespent.php", {"hbr_client", "hbr_credential", "by", "timestamp", "sign"}},
      // By national id: neither the client nor the credential.
      {"POST", "/reset-timespent.php", {"national_id", "timestamp", "sign"}},
      {"POST", "/clear-reattempt.php", signedOnly},
      {"POST", "/get-comprehensive.php", signedOnly},
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(calls[i].record.method, expected[i].method);
    EXPECT_EQ(calls[i].record.path, expected[i].path);
    EXPECT_EQ(KeysOf(calls[i]), expected[i].keys);
    EXPECT_TRUE(calls[i].signatureValid);
  }
  EXPECT_EQ(calls[2].Value("name"), "Li & Lei");
  EXPECT_EQ(calls[5].Value("by"), "user");
  // The consent check is the one GET, so its signed pairs travel in the query and the body stays
  // empty.
  EXPECT_TRUE(calls[4].record.body.empty());
  EXPECT_FALSE(calls[4].record.query.empty());
}

TEST_F(LegalAccountRequests, NothingIsSentWithoutAddressOrCredential) {
  // A marker text: a refused request must leave raw untouched, which is checked once after all 18
  // calls.
  std::string raw = "kept";
  bool registered = false;
  bool consent = false;
  std::int64_t left = 0;
  const auto user = Person(kNationalId, "Li Lei", kPhone);
  struct Row {
    std::string url;
    std::string credential;
    std::int32_t code;
  };
  // The first row lacks both values and expects NO_SERVER_URL, which fixes the order of the
  // checks: address first, then credential.
  for (const Row& row : {Row{"", "", Legal::NO_SERVER_URL}, Row{"", "minor-1", Legal::NO_SERVER_URL},
                         Row{server_->BaseUrl(), "", Legal::NO_CREDENTIAL}}) {
    SCOPED_TRACE(row.url + "|" + row.credential);
    EXPECT_EQ(Client(row.url, row.credential)->Register(user, raw), row.code);
    EXPECT_EQ(Client(row.url, row.credential)->GetParentalConsent(user, raw), row.code);
    EXPECT_EQ(Client(row.url, row.credential)->CheckParentalConsent(user, raw), row.code);
    EXPECT_EQ(Client(row.url, row.credential)->RequestReset("/reset-registration.php", raw), row.code);
    // The national-id query sends no credential, yet one is needed.
    EXPECT_EQ(Client(row.url, row.credential)->ResetTimeSpent(kNationalId, raw), row.code);
    EXPECT_EQ(Client(row.url, row.credential)->CheckUsersStateOnServer(registered, consent, left, raw), row.code);
  }
  EXPECT_EQ(raw, "kept");
  EXPECT_EQ(server_->CallCount(), 0u);
}

TEST_F(LegalAccountRequests, RegistrationRefusalsOfTheServer) {
  accounts_.KnowPerson(kNationalId, "Li Lei");
  std::string raw;
  // The id is kNationalId without its last digit. The raw text below shows that the server, not
  // the client, turned it down.
  EXPECT_EQ(Client(server_->BaseUrl())->Register(Person("11010120100101123", "Li Lei", kPhone), raw),
            Legal::INVALID_NATIONAL_ID);
  EXPECT_EQ(raw, R"({"error":-21})");
  // The known id under another name is a mismatch, and the record must stay unregistered.
  const auto other = Person(kNationalId, "Han Mei", kPhone);
  EXPECT_EQ(Client(server_->BaseUrl())->Register(other, raw), Legal::NAME_AND_NATIONAL_ID_MISMATCH);
  EXPECT_FALSE(other->GetRegistered());
  const auto person = Person(kNationalId, "Li Lei", kPhone);
  EXPECT_EQ(Client(server_->BaseUrl())->Register(person, raw), Legal::SUCCESS);
  EXPECT_TRUE(person->GetRegistered());
  // Person sets neither birth date nor gender, so both values come from the server's answer.
  EXPECT_EQ(person->GetBirthDate(), "2010-01-01");
  EXPECT_EQ(person->GetGender(), 2);
}

TEST_F(LegalAccountRequests, FaultsOfTheServerAreFailures) {
  // A second server whose certificate carries another host name. It has working account handlers,
  // so a request that got past the certificate check would be answered and counted.
  testkit::CommerceServer wrongName(*certificates_, testkit::TestCertificates::Leaf::kWrongName);
  testkit::CommerceAccountServer wrongNameAccounts(kNow);
  wrongNameAccounts.Install(wrongName);
  // This server's clock runs one hour ahead of the client's, so every timestamp the client signs
  // is 3600 seconds old to it.
  testkit::CommerceAccountServer staleAccounts(kNow + 3600);
  testkit::HttpReply stall = testkit::HttpReply::Text(200, R"({"result":true})", "application/json");
  stall.hold = "never";
  const std::vector<std::string> paths = {"/user-register.php", "/code-new.php", "/code-check.php",
                                          "/reset-registration.php", "/get-comprehensive.php"};
  // Takes a function, not a reply, so that each path gets a reply object of its own.
  const auto answerAll = [&](const std::function<testkit::HttpReply()>& reply) {
    for (const std::string& path : paths) server_->Answer(path, reply());
  };
  struct Row {
    const char* label;
    std::function<void()> arrange;
    std::string url;
    // Register, consent code, consent check, reset, user state.
    std::vector<std::int32_t> codes;
  };
  const std::string url = server_->BaseUrl();
  const std::int32_t kFailed = Legal::REQUEST_FAILED;
  // Replies set on server_ outlast their row, so each row that uses it arranges its fault anew.
  // SUCCESS in the consent check column means only that the answer could be read; the assertions
  // after the calls show that it grants nothing.
  const Row rows[] = {
      {"500 with JSON",
       [&] { answerAll([] { return testkit::HttpReply::Text(500, R"({"result":"success"})"); }); },
       url,
       {kFailed, kFailed, Legal::SUCCESS, kFailed, kFailed}},
      {"stall", [&] { answerAll([&] { return stall; }); }, url, {kFailed, kFailed, kFailed, kFailed, kFailed}},
      {"malformed",
       [&] { answerAll([] { return testkit::HttpReply::Text(200, R"({"result":"succ)"); }); },
       url,
       {kFailed, kFailed, kFailed, kFailed, kFailed}},
      {"HTML",
       [&] { answerAll([] { return testkit::HttpReply::Text(200, "<html>hi</html>", "text/html"); }); },
       url,
       {kFailed, kFailed, kFailed, kFailed, kFailed}},
      // The server refuses the timestamp with an error object: the check reads it as an unexplained
      // refusal (no consent), the others as failures.
      {"stale timestamp",
       [&] { staleAccounts.Install(*server_); },
       url,
       {kFailed, kFailed, Legal::SUCCESS, kFailed, kFailed}},
      {"wrong certificate name", [] {}, wrongName.BaseUrl(), {kFailed, kFailed, kFailed, kFailed, kFailed}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::unique_ptr<legaltest::FastSteadyClock> fast;
    // Only the stall row speeds up the steady clock. The pointer belongs to the loop body, so
    // normal speed returns before the next row.
    if (std::string(row.label) == "stall") fast = std::make_unique<legaltest::FastSteadyClock>(5);
    row.arrange();
    const auto user = Person(kNationalId, "Li Lei", kPhone);
    user->SetParentPhone("13912345678");
    // Starts without consent but with a code requested, the state in which a wrongly read consent
    // check could do harm.
    user->SetParentalConsent(0);
    user->SetParentalConsentExt(0);
    std::string raw;
    bool registered = false;
    bool consent = false;
    std::int64_t left = 0;
    EXPECT_EQ(Client(row.url)->Register(user, raw), row.codes[0]);
    EXPECT_EQ(Client(row.url)->GetParentalConsent(user, raw), row.codes[1]);
    EXPECT_EQ(Client(row.url)->CheckParentalConsent(user, raw), row.codes[2]);
    EXPECT_EQ(Client(row.url)->RequestReset("/reset-registration.php", raw), row.codes[3]);
    EXPECT_EQ(Client(row.url)->CheckUsersStateOnServer(registered, consent, left, raw), row.codes[4]);
    // No fault registers, confirms or grants anything.
    EXPECT_FALSE(user->GetRegistered());
    EXPECT_NE(user->GetParentalConsent(), 1);
    EXPECT_FALSE(registered || consent);
    EXPECT_EQ(left, 0);
  }
  // The connection must end at the certificate, before any request reaches this server.
  EXPECT_EQ(wrongName.CallCount(), 0u);
  // Faulty answers do not excuse the client: everything it sent to the main server was still
  // correctly signed.
  for (const testkit::CommerceCall& call : server_->Calls()) EXPECT_TRUE(call.signatureValid);
}

}  // namespace
