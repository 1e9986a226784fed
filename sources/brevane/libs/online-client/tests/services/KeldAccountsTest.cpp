// The auth service's account operations against the loopback back end: the request each one sends,
// the handlers' parameter checks, the user record and what is built on it (the credentials list,
// the merge check, the credential switch), aliases, the fault plan on every route, and the device
// registration of the config store's start-up. Every test runs the secrets check.
#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AuthFixture.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraEventNotifier.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Keld.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Tavik.h"
#include "online-client/storage/ConfigStore.h"
#include "online-client/storage/UserProfile.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/TempDir.h"
#include "vtwebtools/Json.h"

namespace {

using online_test::AuthTest;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

// These numbers travel in the request parameters, while the paths and credentials sent to the
// service carry the type's name: 1 with the user name "gus" becomes "google:gus", and 20 stands
// behind the "anonymous:" credentials.
constexpr std::int32_t kFacebook = 0;
constexpr std::int32_t kGoogle = 1;
constexpr std::int32_t kSteam = 4;
constexpr std::int32_t kAnonymous = 20;

// Distinctive passwords, so the secrets check finds them wherever they show.
const std::string kGina = "gi na@x";
// Some parameter texts below spell this password out: the first test's password change, the
// credential switch and the fault plan. Changed here alone, those requests would carry another
// password than the one the login was made with.
const std::string kGinaPassword = "pw-gina-51c7e0";
const std::string kFred = "fred";
const std::string kFredPassword = "pw-fred-a9d344";
const std::string kGus = "gus";
const std::string kGusPassword = "pw-gus-77b2f1";
const std::string kGail = "gail";
const std::string kGailPassword = "pw-gail-c03e58";

// A text that does not parse is recorded as a non-fatal failure, so the test goes on with whatever
// value the reader left behind.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

HttpReply JsonAnswer(int status, const Json::Value& value) {
  return HttpReply::Text(status, vtwebtools::JsonWriter::CompactText(value), "application/json");
}

// A percent-encoded path piece, decoded.
std::string Decoded(const std::string& piece) { return OnlineBackEnd::FormValue("v=" + piece, "v"); }

// Takes the text before the first colon, so "steam:st eam@x" gives "steam". Without a colon, find
// returns npos and the whole text comes back.
std::string TypeOf(const std::string& credential) { return credential.substr(0, credential.find(':')); }

// The auth service's accounts: each holds credentials of several types, and the back end's account
// table holds every credential's password for "/authorize". The user record names the credentials
// in both forms: the first, third, ... as texts, the others as {"type", "username"} objects.
class AccountBook {
 public:
  explicit AccountBook(OnlineBackEnd& backend) : backend_(backend) {}

  // Each call opens one new account, and the order given here is the order in the user record,
  // which decides the form a credential takes there. An empty password keeps the credential out of
  // the back end's password table: "steam:sam" below is linked to an account, but Add registers no
  // password for it. The mutex is taken here, so a caller must not already hold it.
  void Add(const std::vector<std::pair<std::string, std::string>>& credentials) {
    std::lock_guard<std::mutex> lock(mutex_);
    accounts_.emplace_back();
    for (const auto& [credential, password] : credentials) {
      accounts_.back().push_back(credential);
      if (!password.empty()) backend_.AddAccount(credential, password);
    }
  }
  // The credentials of the account that holds this one (an unknown credential has one of its own).
  std::vector<std::string> AccountOf(const std::string& credential) {
    // The account is returned as a copy, so the test can compare it after the lock is gone, while
    // the routes may still change the book.
    std::lock_guard<std::mutex> lock(mutex_);
    return accounts_[IndexLocked(credential)];
  }
  // The body is sent as it stands, without being parsed, which lets a test answer with "[]" or
  // with text that is no JSON.
  void SetAliasAnswer(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    aliasAnswer_ = body;
  }

  // The route functions keep a pointer to this book, so it must live until the server has stopped.
  // Those that touch the accounts, the alias answer or the code counter take the mutex, directly
  // or through Known, Add and AddCredential, because the test body reads and changes the same
  // data.
  void Install() {
    backend_.OnService("/users/me", "auth", [this](const HttpRecord& record, const OnlineBackEnd::Grant& grant) {
      if (record.method != "GET") return HttpReply::Text(405, "method");
      std::lock_guard<std::mutex> lock(mutex_);
      Json::Value user(Json::objectValue);
      Json::Value& credentials = user["credentials"] = Json::Value(Json::arrayValue);
      // The reference points into the list of accounts and holds only while the lock does: a
      // credential seen for the first time appends an account, which can move the others.
      const std::vector<std::string>& account = accounts_[IndexLocked(grant.credential)];
      for (std::size_t i = 0; i < account.size(); ++i) {
        if (i % 2 == 0) {
          credentials.append(account[i]);
        } else {
          Json::Value element(Json::objectValue);
          element["type"] = TypeOf(account[i]);
          // Everything after the first colon is the user name, so a user name may itself hold
          // colons.
          element["username"] = account[i].substr(account[i].find(':') + 1);
          credentials.append(element);
        }
      }
      return JsonAnswer(200, user);
    });
    backend_.OnService("/devices/mydevice", "auth", [](const HttpRecord& record, const OnlineBackEnd::Grant&) {
      return record.method == "POST" ? JsonAnswer(200, Json::Value(Json::objectValue)) : HttpReply::Text(405, "m");
    });
    // Creation "/{type}:{user}" and password reset "/{type}:{user}/password", without a token.
    backend_.OnOpenUnder("/", [this](const HttpRecord& record) {
      // This route is registered under "/", so it also sees paths that have nothing to do with
      // accounts. A request other than POST, a first piece without a colon or an unknown suffix is
      // turned away with 404.
      if (record.method != "POST") return HttpReply::Text(404, "unknown");
      // The path is split while still encoded and decoded afterwards, so an encoded slash in a
      // user name cannot end the credential early. "/google:gi%20na%40x/password" gives the
      // credential "google:gi na@x" and the suffix "/password"; without a second slash the suffix
      // is empty, which means creation.
      const std::string rest = record.path.substr(1);
      const std::size_t slash = rest.find('/');
      const std::string credential = Decoded(rest.substr(0, slash));
      const std::string suffix = slash == std::string::npos ? std::string() : rest.substr(slash);
      if (credential.find(':') == std::string::npos) return HttpReply::Text(404, "unknown");
      // Known takes the mutex itself, as does Add below, so this function must not hold it: a
      // std::mutex may not be locked twice by one thread.
      if (suffix == "/password") return HttpReply::Text(Known(credential) ? 200 : 404, "");
      if (!suffix.empty()) return HttpReply::Text(404, "unknown");
      if (Known(credential)) return HttpReply::Text(409, "exists");
      // The new credential gets an account of its own and its password goes into the back end's
      // table, so it can log in from then on.
      Add({{credential, OnlineBackEnd::FormValue(record.body, "password")}});
      return JsonAnswer(200, Json::Value(Json::objectValue));
    });
    backend_.OnService(
        "/users/me/credentials", "auth",
        [this](const HttpRecord& record, const OnlineBackEnd::Grant& grant) { return AddCredential(record, grant); });
    backend_.OnServiceUnder("/users/me/credentials/", "auth",
                            [this](const HttpRecord& record, const OnlineBackEnd::Grant& grant) {
                              const std::string prefix = "/users/me/credentials/";
                              const std::string rest = record.path.substr(prefix.size());
                              // 7 is the length of "/unlink". The size is tested first because
                              // size() is unsigned, and 7 taken from a shorter text would wrap to
                              // a huge position. "steam%3Ast%20eam%40x/unlink" leaves "steam:st
                              // eam@x".
                              if (rest.size() < 7 || rest.compare(rest.size() - 7, 7, "/unlink") != 0)
                                return HttpReply::Text(404, "");
                              const std::string credential = Decoded(rest.substr(0, rest.size() - 7));
                              std::lock_guard<std::mutex> lock(mutex_);
                              std::vector<std::string>& account = accounts_[IndexLocked(grant.credential)];
                              const auto found = std::find(account.begin(), account.end(), credential);
                              // The search covers the caller's own account alone, so a credential
                              // held by another account gives 404 as well and stays where it is.
                              if (found == account.end()) return HttpReply::Text(404, "not linked");
                              account.erase(found);
                              return JsonAnswer(200, Json::Value(Json::objectValue));
                            });
    backend_.OnService("/me/permissions", "auth", [](const HttpRecord& record, const OnlineBackEnd::Grant&) {
      Json::Value answer(Json::objectValue);
      // The requested scope is echoed back, so the answer depends on the request and not on the
      // account.
      answer["scope"] = OnlineBackEnd::FormValue(record.body, "scope");
      return JsonAnswer(200, answer);
    });
    // Enciphers the token it carries (any valid one); the answer never shows the token itself.
    backend_.OnService("/encrypt_token", "", [](const HttpRecord& record, const OnlineBackEnd::Grant&) {
      // The length 4 keeps the zero byte, which a plain C string would cut off. With the nonce "n
      // 1" the answer has 4 + 3 = 7 bytes, which shows whether the client copies by size or stops
      // at the zero.
      return HttpReply::Text(200, std::string("ENC\0", 4) + OnlineBackEnd::FormValue(record.body, "nonce"),
                             "application/octet-stream");
    });
    backend_.OnService("/games/mygame/alias", "auth", [this](const HttpRecord&, const OnlineBackEnd::Grant&) {
      std::lock_guard<std::mutex> lock(mutex_);
      return HttpReply::Text(200, aliasAnswer_, "application/json");
    });
    backend_.OnServiceUnder("/games/mygame/alias/", "auth", [](const HttpRecord& record, const OnlineBackEnd::Grant&) {
      const std::string alias = Decoded(record.path.substr(std::string("/games/mygame/alias/").size()));
      // One alias is known, and it holds a space, so the lookup succeeds only if the client
      // encoded the path piece and it decodes back to the same text.
      if (alias != "al ias") return HttpReply::Text(404, "no such alias");
      return HttpReply::Text(200, R"({"credential":"google:gi na@x"})", "application/json");
    });
    backend_.OnServiceUnder(
        "/users/me/approvals/", "approval_grant",
        [](const HttpRecord&, const OnlineBackEnd::Grant&) { return JsonAnswer(200, Json::Value(Json::objectValue)); });
    // "/users/me/{credential}/change_password", with a token of the old password.
    backend_.OnServiceUnder(
        "/users/me/", "auth_change_password", [this](const HttpRecord& record, const OnlineBackEnd::Grant& grant) {
          const std::string rest = record.path.substr(std::string("/users/me/").size());
          const std::string suffix = "/change_password";
          // The size test also refuses a path with nothing in front of the suffix, and it keeps
          // the subtraction behind it from wrapping around.
          if (rest.size() <= suffix.size() || rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0)
            return HttpReply::Text(404, "unknown");
          const std::string credential = Decoded(rest.substr(0, rest.size() - suffix.size()));
          // The token must have been granted to the very credential named in the path; another
          // credential of the same account is refused too.
          if (credential != grant.credential) return HttpReply::Text(403, "not yours");
          // The new password goes into the back end's table, which is what lets the end of the
          // first test log in with it.
          backend_.AddAccount(credential, OnlineBackEnd::FormValue(record.body, "password"));
          return JsonAnswer(200, Json::Value(Json::objectValue));
        });
    backend_.OnService("/users/me/transfer_code", "auth", [this](const HttpRecord&, const OnlineBackEnd::Grant& grant) {
      std::string code;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The counter gives each code another ending, so two codes handed out in one test differ.
        // The lock covers just this step and is released before the back end is called.
        code = "xfer-9d0c7b-" + std::to_string(++codes_);
      }
      backend_.AddTransferCode(code, grant.credential);
      Json::Value answer(Json::objectValue);
      answer["transfer_code"] = code;
      return JsonAnswer(200, answer);
    });
  }

 private:
  // Moves a credential to the caller's account ("if_exists" "link" takes it from another account),
  // replacing one of the same type unless "resolve_conflicts" is false (a conflict: 409).
  HttpReply AddCredential(const HttpRecord& record, const OnlineBackEnd::Grant& grant) {
    // The checks run in a fixed order: already on the caller's account, then a conflict of types,
    // then held elsewhere. Each refusal for a type conflict comes before anything has moved, so
    // that 409 leaves both accounts as they were.
    const std::string credential = OnlineBackEnd::FormValue(record.body, "credential");
    const std::string password = OnlineBackEnd::FormValue(record.body, "password");
    // Conflicts are kept only for the exact text "false". Any other text, or no such parameter,
    // means that a credential of the same type is replaced.
    const bool keepConflicts = OnlineBackEnd::FormValue(record.body, "resolve_conflicts") == "false";
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The index and the reference below stay good to the end of the block, because nothing after
      // this line adds or removes an account; only the credentials inside the accounts change.
      const std::size_t me = IndexLocked(grant.credential);
      std::vector<std::string>& mine = accounts_[me];
      // Adding a credential the account already holds succeeds without changing anything, and the
      // password table is not touched either. This lets the first test add the same steam
      // credential three times in a row.
      if (std::find(mine.begin(), mine.end(), credential) != mine.end())
        return JsonAnswer(200, Json::Value(Json::objectValue));
      const auto sameType = [&](const std::string& held) { return TypeOf(held) == TypeOf(credential); };
      // With {"facebook:fred", "steam:gail"}, adding "steam:sol" and keeping conflicts stops here
      // with 409, since steam is already taken.
      if (keepConflicts && std::any_of(mine.begin(), mine.end(), sameType)) return HttpReply::Text(409, "conflict");
      for (std::size_t i = 0; i < accounts_.size(); ++i) {
        auto& other = accounts_[i];
        const auto found = std::find(other.begin(), other.end(), credential);
        if (i == me || found == other.end()) continue;
        if (OnlineBackEnd::FormValue(record.body, "if_exists") != "link") return HttpReply::Text(409, "exists");
        // An account that loses its last credential stays in the list as an empty one; removing it
        // would shift the indexes, including the caller's.
        other.erase(found);
      }
      // Old credentials of the same type go first and the new one is appended, so an account holds
      // one of that type afterwards. For a facebook account that takes in "google:gi na@x", the
      // google credential becomes the second entry and so appears as an object in the user record.
      mine.erase(std::remove_if(mine.begin(), mine.end(), sameType), mine.end());
      mine.push_back(credential);
    }
    // The back end is called once the mutex is released. A password sent with the request becomes
    // the one that logs this credential in.
    backend_.AddAccount(credential, password);
    return JsonAnswer(200, Json::Value(Json::objectValue));
  }
  // Looks without adding: unlike IndexLocked, an unknown credential leaves the book as it was, so
  // a failed password reset creates no account.
  bool Known(const std::string& credential) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& account : accounts_) {
      if (std::find(account.begin(), account.end(), credential) != account.end()) return true;
    }
    return false;
  }
  // The caller must hold the mutex. The first account with the credential wins, and an unknown one
  // gets a new account at the end, so the result is a valid index in either case. References into
  // the accounts taken before the call may no longer hold after it.
  std::size_t IndexLocked(const std::string& credential) {
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
      if (std::find(accounts_[i].begin(), accounts_[i].end(), credential) != accounts_[i].end()) return i;
    }
    accounts_.push_back({credential});
    return accounts_.size() - 1;
  }

  OnlineBackEnd& backend_;
  // Guards the accounts, the alias answer and the code counter. The functions of this class that
  // lock it do so for themselves; IndexLocked is the one that expects it locked.
  std::mutex mutex_;
  // One inner list for each account. The position in the inner list matters, as it picks the text
  // or the object form in the user record.
  std::vector<std::vector<std::string>> accounts_;
  std::string aliasAnswer_ = R"({"alias":"ay9Z"})";
  int codes_ = 0;
};

// A request handler of the front-end, as a plain function.
using Handler = std::int32_t (*)(Nyra_Keld&, NyraRequest&);
// The member function is a template argument and not a stored value, so each use yields a plain
// function pointer. That is what lets handlers stand in constant tables beside their parameters.
template <std::int32_t (Nyra_Keld::*Method)(NyraRequest&)>
std::int32_t Via(Nyra_Keld& keld, NyraRequest& request) {
  return (keld.*Method)(request);
}

// The user data must point to a vector of exactly this type that is still alive when the event
// comes. Keeping the arguments, and not just a number, lets a test check how often an event came
// and what it carried.
void CountEvent(void* userData, std::uintptr_t argument) {
  auto* heard = static_cast<std::vector<std::uintptr_t>*>(userData);
  heard->push_back(argument);
}

// Puts the account book behind the back end of AuthTest and gives the tests short ways to log in,
// to run a handler and to look at the stored logins and the granted scopes.
class KeldAccountsTest : public AuthTest {
 protected:
  void SetUp() override {
    AuthTest::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so it has to be checked
    // here before the rest builds on it. The routes are then installed ahead of StartKeld, so that
    // a request made during the start finds them.
    if (HasFatalFailure()) return;
    book_.Install();
    StartKeld();
    for (const std::string& secret : {kGinaPassword, kFredPassword, kGusPassword, kGailPassword})
      secrets_.Plant(secret);
  }

  void TearDown() override {
    AuthTest::TearDown();
    // The routes use the book, which goes before the back end.
    backend_.server.Stop();
  }

  // The credential text of the anonymous login, in the same "type:user" form the book and the
  // credentials list use.
  std::string Anonymous() { return "anonymous:" + AnonymousName(); }
  // Logs in at once with the scope "auth", which leaves both a login and a token stored for the
  // type. The assertion is fatal only to this function, so the calling test goes on after a failed
  // login.
  void LogIn(std::int32_t type, const std::string& username, const std::string& password) {
    ASSERT_EQ(auth_->Login(type, username, password, "auth", false, {}, nullptr), 0) << type;
  }
  // Runs a handler on a request with these parameters: its result.
  std::int32_t Run(Handler handler, const Json::Value& params, NyraRequest* out = nullptr) {
    // No callback is set, so the handler does its work before it returns. Besides handing back the
    // result, this checks that the handler left the same code in the request, for each handler run
    // this way.
    NyraRequest request;
    request.State().params = params;
    const std::int32_t result = handler(*auth_, request);
    EXPECT_EQ(request.State().error, result);
    if (out) *out = request;
    return result;
  }
  // A snapshot of the stored logins by type, as "user/password" texts. Comparing two of them shows
  // whether an operation added, dropped or altered a login.
  std::map<std::int32_t, std::string> LoginNames() {
    std::map<std::int32_t, std::string> names;
    for (const auto& [type, login] : nyra_->CopyLogins()) names[type] = login.username + "/" + login.password;
    return names;
  }
  // The scopes of the grant that handed out the token; none when the back end never did.
  std::set<std::string> ScopesOf(const std::string& token) {
    // A token that no grant holds gives one marker text and not an empty set, so a caller can tell
    // an unknown token from one whose scopes merely differ from what it asked for.
    for (const OnlineBackEnd::Grant& grant : backend_.Grants()) {
      if (grant.accessToken == token) return grant.scopes;
    }
    return {"<unknown token>"};
  }

  // The back end is a member of the base class, so it exists already when this reference to it is
  // taken.
  AccountBook book_{backend_};
};

// ---- The fourteen builders, end to end ----

TEST_F(KeldAccountsTest, EachOperationSendsItsMethodPathParametersAndScope) {
  // Both credentials are on one account, with google first, so the user record read by the first
  // row names google as a text.
  book_.Add({{"google:" + kGina, kGinaPassword}, {"facebook:" + kFred, kFredPassword}});
  LogIn(kGoogle, kGina, kGinaPassword);
  // Operation 2517 takes a token and not an account type, so one is fetched here, while the login
  // is fresh, for its row to send.
  const std::string googleToken = Token(kGoogle);
  ASSERT_FALSE(googleToken.empty());
  std::string text;
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  std::vector<NyraResponse> records;
  // The sizes are passed by address, so they need objects to point to. With 1136 and 0 no
  // resolution is sent; with 1136 and 640 it is "1136x640".
  const std::uint32_t w1136 = 1136, h640 = 640, h0 = 0;
  const auto params = [](const char* json) { return Parse(json); };

  // The rows run from top to bottom and some lean on earlier ones. The steam credential must be
  // added before it can be unlinked, and the password change comes last, because the request needs
  // a token granted for the old password. A new row that changes the account has to be placed with
  // this in mind.
  const struct Row {
    const char* what;
    std::function<std::int32_t()> run;
    const char* method;
    const char* path;
    // "{token}" stands for the access token the request carried.
    const char* parameters;
    const char* scope;  // that token's grant holds it; "" any token; null: no token at all
  } rows[] = {
      {"2507", [&] { return auth_->GetUserInfo(kGoogle, kGina, "", &records, false, {}, nullptr); }, "GET", "/users/me",
       "access_token={token}", "auth"},
      {"2509 handler",
       [&] {
         Json::Value p = params(R"({"accountType":1,"model":"Pixel 9","carrier":"A&B","country":"FR",
                                    "language":"fr","firmware":"14.1","download_code":"dc 1"})");
         // The sizes are set by hand as unsigned values. A number written into the text is read as
         // a signed one, and the handler refuses a signed width with -22.
         p["width"] = Json::UInt(1136);
         p["height"] = Json::UInt(640);
         return Run(&Via<&Nyra_Keld::HandleRegisterDevice>, p);
       },
       "POST", "/devices/mydevice",
       "access_token={token}&model=Pixel%209&carrier=A%26B&country=FR&language=fr&firmware=14.1&download_code=dc%201"
       "&resolution=1136x640",
       "auth"},
      {"2509 call, one side zero",
       [&] { return auth_->RegisterDevice(kGoogle, "m", "", "", "en", "", &w1136, &h0, false, {}, nullptr); }, "POST",
       "/devices/mydevice", "access_token={token}&model=m&language=en", "auth"},
      {"2509 only the account type",
       [&] { return Run(&Via<&Nyra_Keld::HandleRegisterDevice>, params(R"({"accountType":20})")); }, "POST",
       "/devices/mydevice", "access_token={token}", "auth"},
      {"2509 call, both sides",
       [&] { return auth_->RegisterDevice(kAnonymous, "", "", "", "", "", &w1136, &h640, false, {}, nullptr); }, "POST",
       "/devices/mydevice", "access_token={token}&resolution=1136x640", "auth"},
      {"2511",
       [&] { return auth_->CreateAccount("new user@x", kSteam, "pw-new-0be1", "me@x.org", "fr", false, {}, nullptr); },
       "POST", "/steam:new%20user%40x", "password=pw-new-0be1&contact_address=me%40x.org&language=fr", nullptr},
      {"2512", [&] { return auth_->ResetPassword(kGina, kGoogle, false, {}, nullptr); }, "POST",
       "/google:gi%20na%40x/password", "", nullptr},
      {"2513 keeping conflicts",
       [&] {
         // This row really adds the steam credential, as the account has none yet. The two 2513
         // rows after it find it in place, which the service also answers with 200, so they check
         // just the form of the request.
         return Run(&Via<&Nyra_Keld::HandleAddCredential>,
                    params(R"({"username":"st eam@x","password":"pw-steam-4e1","credential_type":4,
                               "credentialsToLinkTo":1,"if_exists":"link","resolve_conflicts":false})"));
       },
       "POST", "/users/me/credentials",
       "credential=steam%3Ast%20eam%40x&password=pw-steam-4e1&access_token={token}&if_exists=link"
       "&resolve_conflicts=false",
       "auth"},
      {"2513 resolving conflicts",
       [&] {
         // True is the service's own default here, so the parameter is left out of the request
         // entirely and not sent as "true".
         return Run(&Via<&Nyra_Keld::HandleAddCredential>,
                    params(R"({"username":"st eam@x","password":"pw-steam-4e1","credential_type":4,
                               "credentialsToLinkTo":1,"if_exists":"link","resolve_conflicts":true})"));
       },
       "POST", "/users/me/credentials",
       "credential=steam%3Ast%20eam%40x&password=pw-steam-4e1&access_token={token}&if_exists=link", "auth"},
      {"2513 call", [&] { return auth_->AddCredential("st eam@x", "", kSteam, kGoogle, "", false, {}, nullptr); },
       "POST", "/users/me/credentials", "credential=steam%3Ast%20eam%40x&access_token={token}", "auth"},
      {"2515", [&] { return auth_->UnlinkCredential(kGoogle, kSteam, "st eam@x", false, {}, nullptr); }, "POST",
       "/users/me/credentials/steam%3Ast%20eam%40x/unlink", "access_token={token}", "auth"},
      {"2516", [&] { return auth_->GetPermissions(kGina, kGoogle, kAnonymous, "read write", false, {}, nullptr); },
       "POST", "/me/permissions", "username=gi%20na%40x&access_token={token}&credential_type=google&scope=read%20write",
       "auth"},
      {"2516 handler",
       [&] {
         // Both types are google here, whereas the row above names google as the credential type
         // and sends the token of the anonymous account. Together they show that the two numbers
         // are used separately.
         return Run(&Via<&Nyra_Keld::HandleGetPermissions>,
                    params(R"({"username":"x","scope":"read","credential_type":1,"credentialsToLinkTo":1})"));
       },
       "POST", "/me/permissions", "username=x&access_token={token}&credential_type=google&scope=read", "auth"},
      {"2517", [&] { return auth_->EncryptToken(googleToken, "n 1", &data, &size, false, {}, nullptr); }, "POST",
       "/encrypt_token", "access_token={token}&nonce=n%201", ""},
      {"2520", [&] { return auth_->CreateAlias(kGoogle, &text, false, {}, nullptr); }, "POST", "/games/mygame/alias",
       "access_token={token}", "auth"},
      {"2521", [&] { return Run(&Via<&Nyra_Keld::HandleObtainAlias>, params(R"({"accountType":1})")); }, "POST",
       "/games/mygame/alias", "access_token={token}", "auth"},
      {"2522", [&] { return auth_->FindAlias(kGoogle, &text, "al ias", false, {}, nullptr); }, "GET",
       "/games/mygame/alias/al%20ias", "access_token={token}", "auth"},
      {"2523",
       [&] { return Run(&Via<&Nyra_Keld::HandleSetApproval>, params(R"({"accountType":1,"type":"friend list"})")); },
       "GET", "/users/me/approvals/friend%20list/set", "access_token={token}&granted=False", "approval_grant"},
      {"2526", [&] { return Run(&Via<&Nyra_Keld::HandleGetTransferCode>, params(R"({"accountType":1})")); }, "POST",
       "/users/me/transfer_code", "access_token={token}", "auth"},
      {"2525",
       [&] {
         return Run(&Via<&Nyra_Keld::HandleChangePassword>,
                    params(R"({"accountType":1,"username":"gi na@x","old_password":"pw-gina-51c7e0",
                               "new_password":"pw-next-3d9a0f","gamespace":"g s"})"));
       },
       "POST", "/users/me/google%3Agi%20na%40x/change_password",
       "access_token={token}&password=pw-next-3d9a0f&gamespace=g%20s", "auth_change_password"},
  };
  // These passwords appear in the rows alone, so they are made known to the secrets check before
  // the first row sends one.
  secrets_.Plant("pw-new-0be1");
  secrets_.Plant("pw-steam-4e1");
  secrets_.Plant("pw-next-3d9a0f");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Several rows share a path, so the count before the row is kept, and exactly one more request
    // must follow. A handler that sent its request twice would fail here.
    const std::size_t before = backend_.Hits(row.path);
    ASSERT_EQ(row.run(), 0);
    const std::vector<HttpRecord> sent = backend_.RequestsTo(row.path);
    ASSERT_EQ(sent.size(), before + 1);
    const HttpRecord& record = sent.back();
    EXPECT_EQ(record.method, row.method);
    // A GET carries its parameters in the query and a POST in the body; the comparison below
    // covers the whole text, including the order of the parameters.
    const std::string& carried = record.method == "GET" ? record.query : record.body;
    // The token is not known in advance, so it is taken from the request itself and checked
    // against the back end's grants further down.
    const std::string token = OnlineBackEnd::FormValue(carried, "access_token");
    std::string expected = row.parameters;
    // The token as the form carries it: the comma after its account part percent-encoded.
    std::string encodedToken;
    for (const char c : token) encodedToken += c == ',' ? std::string("%2C") : std::string(1, c);
    // 7 is the length of "{token}". Rows without the mark, such as the account creation, are
    // compared as written.
    if (const std::size_t at = expected.find("{token}"); at != std::string::npos) expected.replace(at, 7, encodedToken);
    EXPECT_EQ(carried, expected);
    // A row without a scope must send no token at all. For the others the token must come from one
    // of the back end's grants, and where a scope is named that grant must hold it.
    if (!row.scope) {
      EXPECT_TRUE(token.empty());
    } else {
      ASSERT_FALSE(token.empty());
      const std::set<std::string> scopes = ScopesOf(token);
      if (*row.scope) {
        EXPECT_EQ(scopes.count(row.scope), 1u) << *scopes.begin();
      } else {
        EXPECT_EQ(scopes.count("<unknown token>"), 0u);
      }
    }
  }
  // What the operations handed back.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].tag, 8);
  // Only the first row writes to these records, so this is the account as it was before the later
  // rows added and removed credentials.
  EXPECT_EQ(records[0].value["credentials"][0].asString(), "google:" + kGina);
  // Four bytes in front plus the three of "n 1". The comparison names its length on both sides,
  // since text that ended at the zero byte would match on "ENC" alone.
  ASSERT_EQ(size, 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 7), std::string("ENC\0n 1", 7)) << "every byte";
  // The bytes were allocated for the caller, who has to release them with delete[].
  delete[] data;
  // Operation 2520 wrote to this text first and 2522 afterwards, so what is left is the body of
  // the alias lookup, handed back unchanged.
  EXPECT_EQ(text, R"({"credential":"google:gi na@x"})");
  // The new password is the one that logs in now.
  EXPECT_EQ(auth_->AuthorizeWithPassword(&text, "auth", kGoogle, kGina, "pw-next-3d9a0f", false, {}, nullptr), 0);
}

// The type numbers 23, -1 and 99 have no name to build a credential from and give -22. Type 20
// serves as the counter-example: it passes the same check and the request succeeds.
TEST_F(KeldAccountsTest, TypesWithoutANameAreRefusedBeforeAnythingIsSent) {
  EXPECT_EQ(auth_->CreateAccount("x", 23, "pw-x-1a2b", "", "", false, {}, nullptr), -22);
  EXPECT_EQ(auth_->ResetPassword("x", -1, false, {}, nullptr), -22);
  EXPECT_EQ(Run(&Via<&Nyra_Keld::HandleAddCredential>, Parse(R"({"username":"u","password":"p","credential_type":99,
                                                            "credentialsToLinkTo":20,"if_exists":"fail"})")),
            -22);
  EXPECT_EQ(auth_->UnlinkCredential(kAnonymous, 23, "u", false, {}, nullptr), -22);
  EXPECT_EQ(auth_->GetPermissions("u", 20, 20, "s", false, {}, nullptr), 0) << "20 has a name";
  EXPECT_EQ(backend_.Hits("/users/me/credentials"), 0u);
  // The paths are searched as well as counted. An unlink would carry the credential in its path,
  // and an account creation with an empty type name would start with "/:", so either would show
  // here.
  for (const HttpRecord& record : backend_.server.Requests()) {
    EXPECT_EQ(record.path.find("/users/me/credentials/"), std::string::npos) << record.path;
    EXPECT_NE(record.path.rfind("/:", 0), 0u) << record.path;
  }
}

// ---- Handler checks ----

TEST_F(KeldAccountsTest, MistypedParametersAreRefusedAndNothingIsQueuedOrSent) {
  // In each row a parameter has the wrong type, is out of range or is left out. 1099511627776 is 2
  // to the power 40 and does not fit a 32-bit account type, 1.0 is a real number and not an
  // integer, and "false" in quotes is a text and not a truth value.
  const struct {
    Handler handler;
    const char* params;
    const char* path;  // where a request would have gone
  } cases[] = {
      // A signed width: the sizes are unsigned.
      {&Via<&Nyra_Keld::HandleRegisterDevice>, R"({"accountType":20,"width":1136})", "/devices/mydevice"},
      {&Via<&Nyra_Keld::HandleRegisterDevice>, R"({"accountType":20,"model":7})", "/devices/mydevice"},
      {&Via<&Nyra_Keld::HandleAddCredential>,
       R"({"username":"u","password":"p","credential_type":4,"credentialsToLinkTo":20,"if_exists":"link",
           "resolve_conflicts":"false"})",
       "/users/me/credentials"},
      {&Via<&Nyra_Keld::HandleAddCredentialAndSwitch>,
       R"({"username":"u","password":"p","credential_type":4,"credentialsToLinkTo":20,"if_exists":"link",
           "resolve_conflicts":"false"})",
       "/users/me/credentials"},
      {&Via<&Nyra_Keld::HandleAddCredential>, R"({"username":"u","password":"p","credential_type":4,"if_exists":"x"})",
       "/users/me/credentials"},
      {&Via<&Nyra_Keld::HandleCreateAccount>,
       R"({"username":"u","password":"p","contact_address":"c","credential_type":1})", "/google:u"},
      {&Via<&Nyra_Keld::HandleResetPassword>, R"({"username":"u","accountType":"1"})", "/google:u/password"},
      {&Via<&Nyra_Keld::HandleUnlinkCredential>,
       R"({"account_type":20,"credential_username":"u","credential_type":"4"})",
       "/users/me/credentials/steam%3Au/unlink"},
      {&Via<&Nyra_Keld::HandleGetPermissions>,
       R"({"username":"u","scope":"s","credential_type":1,"credentialsToLinkTo":1.0})", "/me/permissions"},
      {&Via<&Nyra_Keld::HandleEncryptToken>, R"({"access_token":"t","nonce":5})", "/encrypt_token"},
      {&Via<&Nyra_Keld::HandleCreateAlias>, R"({"accountType":1099511627776})", "/games/mygame/alias"},
      {&Via<&Nyra_Keld::HandleObtainAlias>, R"({"accountType":true})", "/games/mygame/alias"},
      {&Via<&Nyra_Keld::HandleFindAlias>, R"({"accountType":20})", "/games/mygame/alias/"},
      {&Via<&Nyra_Keld::HandleSetApproval>, R"({"accountType":20,"type":["a"]})", "/users/me/approvals/a/set"},
      {&Via<&Nyra_Keld::HandleChangePassword>,
       R"({"accountType":20,"username":"u","old_password":"o","new_password":"n","gamespace":1})",
       "/users/me/anonymous%3Au/change_password"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    // Each case runs both directly and with a queued request. The parameters are checked before
    // queueing, so the queued form also returns -22 straight away and not through the callback.
    for (const bool async : {false, true}) {
      NyraRequest request;
      request.State().params = Parse(c.params);
      if (async) request.SetCallback([](NyraRequest&) {}, nullptr, true);
      EXPECT_EQ(c.handler(*auth_, request), -22);
      EXPECT_EQ(request.State().error, -22);
      EXPECT_FALSE(request.IsParamsValid());
    }
    EXPECT_EQ(backend_.Hits(c.path), 0u);
  }
}

// An account type that is absent, unlike one of the wrong type, is not noticed before queueing:
// the handler returns 0 and the -22 arrives in the callback.
TEST_F(KeldAccountsTest, QueuedRequestsWithoutAnAccountTypeFailOnTheWorker) {
  online_test::Events done;
  std::vector<std::int32_t> results(2, 0);
  const std::pair<Handler, const char*> cases[] = {
      {&Via<&Nyra_Keld::HandleRegisterDevice>, R"({"model":"m"})"},
      {&Via<&Nyra_Keld::HandleGetTransferCode>, "null"},
  };
  // Both requests are made up front and outlive the wait below. The vector does not grow while
  // they are queued, so their addresses stay the same.
  std::vector<NyraRequest> requests(2);
  for (std::size_t i = 0; i < 2; ++i) {
    requests[i].State().params = Parse(cases[i].second);
    requests[i].SetCallback(
        [&results, &done, i](NyraRequest& finished) {
          // The result is stored before the event is counted, so that it is in place once the wait
          // for two events ends.
          results[i] = finished.State().error;
          done.Add();
        },
        nullptr, true);
    EXPECT_EQ(cases[i].first(*auth_, requests[i]), 0) << "queued";
  }
  done.WaitFor(2);
  EXPECT_EQ(results, (std::vector<std::int32_t>{-22, -22}));
  EXPECT_EQ(backend_.Hits("/devices/mydevice"), 0u);
  EXPECT_EQ(backend_.Hits("/users/me/transfer_code"), 0u);
}

// ---- 2507 ----

TEST_F(KeldAccountsTest, UserRecordOfAnotherUserNameAuthorisesWithTheGivenPassword) {
  // Google is logged in as gina while the record of gus is asked for. The type matches but the
  // user name does not, so the stored token cannot be used and a separate grant is needed.
  book_.Add({{"google:" + kGina, kGinaPassword}});
  book_.Add({{"google:" + kGus, kGusPassword}, {"steam:sam", ""}});
  LogIn(kGoogle, kGina, kGinaPassword);
  const std::string stored = Token(kGoogle);
  // The number of grants so far; the checks below show that the foreign user name costs exactly
  // one more and the own user name none.
  const std::size_t grants = GrantBodies().size();

  std::vector<NyraResponse> records;
  ASSERT_EQ(auth_->GetUserInfo(kGoogle, kGus, kGusPassword, &records, false, {}, nullptr), 0);
  ASSERT_EQ(GrantBodies().size(), grants + 1);
  EXPECT_EQ(OnlineBackEnd::FormValue(GrantBodies().back(), "username"), "google:" + kGus);
  EXPECT_EQ(OnlineBackEnd::FormValue(GrantBodies().back(), "password"), kGusPassword);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].value["credentials"], Parse(R"(["google:gus", {"type":"steam","username":"sam"}])"));
  EXPECT_EQ(Token(kGoogle), stored) << "a token of the password is not stored";
  EXPECT_EQ(LoginNames()[kGoogle], kGina + "/" + kGinaPassword);

  // The stored login's own user name reads with the stored token: no grant.
  records.clear();
  // The password handed in is wrong on purpose. The call still succeeds, because for the stored
  // user name the token is used and the password is not looked at.
  ASSERT_EQ(auth_->GetUserInfo(kGoogle, kGina, "ignored", &records, false, {}, nullptr), 0);
  EXPECT_EQ(GrantBodies().size(), grants + 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].value["credentials"], Parse(R"(["google:gi na@x"])"));

  // A wrong password is the grant's answer; nothing is read.
  records.clear();
  // The code of the refused grant is returned as it is, so a wrong password can be told from a
  // failed read of the record.
  EXPECT_EQ(auth_->GetUserInfo(kGoogle, kGus, "pw-wrong-e1e1", &records, false, {}, nullptr), 401);
  EXPECT_TRUE(records.empty());
}

// ---- 2505 ----

TEST_F(KeldAccountsTest, CredentialsListReadsEachAccountOnce) {
  std::vector<NyraResponse> list;
  // Only the anonymous login: its credential, nothing sent.
  ASSERT_EQ(auth_->GetCredentialsList(&list, false, {}, nullptr), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].tag, 8);
  Json::Value expected(Json::objectValue);
  // The list's one value is an object that maps each credential to its account type. An account is
  // represented by one credential, even when several logins belong to it.
  expected[Anonymous()] = 20;
  EXPECT_EQ(list[0].value, expected);
  EXPECT_EQ(backend_.Hits("/users/me"), 0u);

  // Two logins on one account (its record names google as an object): one read, one member.
  book_.Add({{Anonymous(), ""}, {"google:" + kGina, kGinaPassword}});
  // Both logins now belong to one account. Its record names the other login too, so that login
  // needs no read of its own, and "anonymous:..." sorts before "google:...", which leaves the
  // expected value as it was.
  LogIn(kGoogle, kGina, kGinaPassword);
  list.clear();
  ASSERT_EQ(auth_->GetCredentialsList(&list, false, {}, nullptr), 0);
  EXPECT_EQ(backend_.Hits("/users/me"), 1u);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, expected) << "the smaller credential text";

  // Another account: a read and a member each.
  book_.Add({{"facebook:" + kFred, kFredPassword}});
  LogIn(kFacebook, kFred, kFredPassword);
  list.clear();
  ASSERT_EQ(auth_->GetCredentialsList(&list, false, {}, nullptr), 0);
  // The counter runs on from the one read above: two accounts now cost two more, 1 + 2 = 3.
  EXPECT_EQ(backend_.Hits("/users/me"), 3u);
  ASSERT_EQ(list.size(), 1u);
  expected["facebook:" + kFred] = 0;
  EXPECT_EQ(list[0].value, expected);

  // Queued: the same answer in the caller's list.
  list.clear();
  online_test::Events done;
  std::int32_t result = -1;
  // The callback writes to variables of this test, so the test must not end before it has run; the
  // loop below waits for that.
  ASSERT_EQ(auth_->GetCredentialsList(
                &list, true,
                [&](std::int32_t op, const std::string&, std::int32_t error, void*) {
                  EXPECT_EQ(op, NyraOpCodes::kGetCredentialsList);
                  result = error;
                  done.Add();
                },
                nullptr),
            0);
  // The callback is delivered when the pending callbacks are dispatched, so the loop has to keep
  // dispatching and not just wait.
  online_test::UpdateUntil([&] {
    Nyra::DispatchPendingCallbacks();
    return done.Count() == 1;
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, expected);
}

// A second login is needed for these faults to matter, since with the anonymous login alone the
// list is made without a request.
TEST_F(KeldAccountsTest, CredentialsListFailuresAppendNothing) {
  book_.Add({{"google:" + kGina, kGinaPassword}});
  LogIn(kGoogle, kGina, kGinaPassword);
  const struct {
    OnlineBackEnd::Fault fault;
    std::int32_t result;
  } cases[] = {
      {OnlineBackEnd::Fault(500), 500},
      {OnlineBackEnd::Fault::ExpiredToken(), 401},
      {OnlineBackEnd::Fault::NotObject(), -12},
      {OnlineBackEnd::Fault::MalformedJson(), -12},
  };
  // Transport and service errors keep their status, while an answer that cannot be read as a user
  // record gives -12. The list stays empty in each case, though the anonymous credential could
  // have been listed without any read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    backend_.FailUnder("/users/me", c.fault);
    std::vector<NyraResponse> list;
    EXPECT_EQ(auth_->GetCredentialsList(&list, false, {}, nullptr), c.result);
    EXPECT_TRUE(list.empty());
    backend_.ClearFault("/users/me");
  }
  // A record whose credentials hold something of neither form.
  backend_.OnService("/users/me", "auth", [](const HttpRecord&, const OnlineBackEnd::Grant&) {
    return HttpReply::Text(200, R"({"credentials":["google:gi na@x", 7]})", "application/json");
  });
  std::vector<NyraResponse> list;
  // The first element is a proper credential, yet the 7 behind it spoils the whole record: no
  // partial list is handed out.
  EXPECT_EQ(auth_->GetCredentialsList(&list, false, {}, nullptr), -12);
  EXPECT_TRUE(list.empty());
}

// The reader is called without a service or a back end, so this test needs no fixture.
TEST(KeldAccountReaders, CredentialsOfAUserRecord) {
  // An object with a member absent or of the wrong type counts as an element and gives an empty
  // text, whereas an element that is neither text nor object fails the record. An empty list is a
  // success; no list at all gives -12. In the failing row ["a", null] the texts stay empty
  // although "a" was readable.
  const struct {
    const char* record;
    std::int32_t result;
    std::vector<std::string> texts;
  } cases[] = {
      {R"({"credentials":["google:a", {"type":"steam","username":"b"}]})", 0, {"google:a", "steam:b"}},
      {R"({"credentials":[{"type":"steam"}, {"username":"b"}, {"type":1,"username":"b"}]})", 0, {"", "", ""}},
      {R"({"credentials":[]})", 0, {}},
      {R"({"credentials":["a", null]})", -12, {}},
      {R"({"credentials":"google:a"})", -12, {}},
      {R"({"other":[]})", -12, {}},
      {R"(["google:a"])", -12, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    EXPECT_EQ(Nyra_Keld::ReadCredentials(Parse(c.record), texts), c.result) << c.record;
    EXPECT_EQ(texts, c.texts) << c.record;
  }
}

// ---- 2506 ----

TEST_F(KeldAccountsTest, MergeCheckReportsTheCredentialTypesBothAccountsHold) {
  // Google is an object element in the first account's record and a text in the second's.
  book_.Add({{"facebook:" + kFred, kFredPassword}, {"google:" + kGina, kGinaPassword}});
  // Gus shares the type google with the first account; gail's account below has steam alone and
  // shares nothing with it. These are the conflict case and the clean case.
  book_.Add({{"google:" + kGus, kGusPassword}, {"steam:sam", ""}});
  book_.Add({{"steam:" + kGail, kGailPassword}});
  LogIn(kFacebook, kFred, kFredPassword);

  std::vector<NyraResponse> list;
  // Conflicts are reported through the result -235 together with a list. Under the shared type,
  // "1" is the credential of the first account and "2" that of the second. Facebook and steam are
  // each held by one side only and do not appear.
  EXPECT_EQ(auth_->GetMergeConflicts(kFacebook, kGoogle, kGus, kGusPassword, &list, false, {}, nullptr), -235);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].tag, 8);
  EXPECT_EQ(list[0].value, Parse(R"({"google":{"1":"google:gi na@x","2":"google:gus"}})"));

  list.clear();
  // The accounts hold facebook and google on one side and steam on the other, so there is nothing
  // to report: the result is 0 and the list is not even given an empty entry.
  EXPECT_EQ(auth_->GetMergeConflicts(kFacebook, kSteam, kGail, kGailPassword, &list, false, {}, nullptr), 0);
  EXPECT_TRUE(list.empty());

  // A wrong second password: the second read fails and its list stays empty.
  EXPECT_EQ(auth_->GetMergeConflicts(kFacebook, kGoogle, kGus, "pw-wrong-77aa", &list, false, {}, nullptr), -234);
  EXPECT_TRUE(list.empty());

  // A first type without a login: refused before anything is queued or sent.
  const std::size_t reads = backend_.Hits("/users/me");
  // The direct and the queued call give the same code at once, since the first login is looked up
  // before the request goes anywhere.
  EXPECT_EQ(auth_->GetMergeConflicts(kSteam, kGoogle, kGus, kGusPassword, &list, false, {}, nullptr), -19);
  EXPECT_EQ(auth_->GetMergeConflicts(kSteam, kGoogle, kGus, kGusPassword, &list, true, {}, nullptr), -19);
  EXPECT_EQ(backend_.Hits("/users/me"), reads);

  // A record without "credentials".
  backend_.FailUnder("/users/me", OnlineBackEnd::Fault::NotObject());
  // This answer arrives but holds no credentials, which gives -233. A read that fails outright
  // gives -234, as with the wrong password above and with the faults 503 and 404 in the fault
  // plan.
  EXPECT_EQ(auth_->GetMergeConflicts(kFacebook, kGoogle, kGus, kGusPassword, &list, false, {}, nullptr), -233);
  EXPECT_TRUE(list.empty());
}

// ---- 2514 and 2513: adding a credential ----

TEST_F(KeldAccountsTest, CredentialSwitchDropsOnlyTheRecordMadeWithThatCredential) {
  // Records the notifications; after each successful switch it must hold one more entry, and a
  // refusal must leave it alone.
  std::vector<std::uintptr_t> heard;
  NyraEventNotifier::GetInstance()->AddListener(0, &CountEvent, &heard);
  book_.Add({{"facebook:" + kFred, kFredPassword}});
  book_.Add({{"google:" + kGina, kGinaPassword}});
  book_.Add({{"google:" + kGail, kGailPassword}});
  LogIn(kFacebook, kFred, kFredPassword);
  // Adds gina's google credential to the facebook account. The user name and password here must
  // equal those of the later google login, because the match on both decides whether the stored
  // token is dropped.
  const Json::Value params = Parse(R"({"username":"gi na@x","password":"pw-gina-51c7e0","credential_type":1,
                                       "credentialsToLinkTo":0,"if_exists":"link"})");

  // The google record was made with another user name: it stays.
  LogIn(kGoogle, kGail, kGailPassword);
  const std::string gailToken = Token(kGoogle);
  // Kept to show at the end that the facebook login is still the same after both switches.
  const auto logins = LoginNames();
  ASSERT_EQ(Run(&Via<&Nyra_Keld::HandleAddCredentialAndSwitch>, params), 0);
  EXPECT_EQ(Token(kGoogle), gailToken);
  EXPECT_EQ(heard, std::vector<std::uintptr_t>{1});
  // The credential left gina's own account and was appended to fred's, so the service did the move
  // even though the client kept its google token.
  EXPECT_EQ(book_.AccountOf("facebook:" + kFred), (std::vector<std::string>{"facebook:" + kFred, "google:" + kGina}));

  // Made with exactly that user name and password: dropped until authorised again.
  LogIn(kGoogle, kGina, kGinaPassword);
  ASSERT_FALSE(Token(kGoogle).empty());
  // The account already holds the credential by now, which the service answers with success, so
  // the token is dropped and the listeners are told a second time.
  ASSERT_EQ(Run(&Via<&Nyra_Keld::HandleAddCredentialAndSwitch>, params), 0);
  std::string token = "unchanged";
  // The token is gone while the login stays, so authorising again below needs no new user name or
  // password.
  EXPECT_EQ(auth_->GetAccessToken(kGoogle, token), 404);
  EXPECT_EQ(heard, (std::vector<std::uintptr_t>{1, 1}));
  EXPECT_FALSE(Token(kFacebook).empty());
  EXPECT_EQ(LoginNames()[kGoogle], kGina + "/" + kGinaPassword) << "the logins stay";
  EXPECT_EQ(LoginNames()[kFacebook], logins.at(kFacebook));
  ASSERT_EQ(auth_->Authorize("auth", kGoogle, false, {}, nullptr), 0);
  EXPECT_EQ(auth_->GetAccessToken(kGoogle, token), 0);

  // The account to link to must be logged in: checked before queueing, nothing sent.
  Json::Value steam = params;
  // No steam login exists in this client, so there is no token the request could be made with.
  steam["credentialsToLinkTo"] = kSteam;
  const std::size_t adds = backend_.Hits("/users/me/credentials");
  NyraRequest queued;
  queued.State().params = steam;
  queued.SetCallback([](NyraRequest&) {}, nullptr, true);
  // The code comes back from the call itself although the request asks to be queued, and the count
  // of listener calls at the end shows that a refusal tells nobody.
  EXPECT_EQ(auth_->HandleAddCredentialAndSwitch(queued), -19);
  EXPECT_EQ(queued.State().error, -19);
  EXPECT_EQ(backend_.Hits("/users/me/credentials"), adds);
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(KeldAccountsTest, AddingACredentialTellsTheListenersOnlyOnSuccess) {
  std::vector<std::uintptr_t> heard;
  NyraEventNotifier::GetInstance()->AddListener(0, &CountEvent, &heard);
  // The account starts with a steam credential, which sets up the type conflict, and gina's google
  // credential belongs to another account, which sets up the refusal without "link".
  book_.Add({{"facebook:" + kFred, kFredPassword}, {"steam:" + kGail, kGailPassword}});
  book_.Add({{"google:" + kGina, kGinaPassword}});
  LogIn(kFacebook, kFred, kFredPassword);

  // A steam credential while the account holds one, conflicts kept: the service refuses.
  EXPECT_EQ(Run(&Via<&Nyra_Keld::HandleAddCredential>,
                Parse(R"({"username":"sol","password":"pw-sol-24f1","credential_type":4,"credentialsToLinkTo":0,
                          "if_exists":"link","resolve_conflicts":false})")),
            409);
  EXPECT_TRUE(heard.empty());
  // A credential of another account without "link".
  EXPECT_EQ(auth_->AddCredential(kGina, kGinaPassword, kGoogle, kFacebook, "fail", false, {}, nullptr), 409);
  EXPECT_TRUE(heard.empty());
  // Not logged in: refused before queueing.
  EXPECT_EQ(auth_->AddCredential(kGina, kGinaPassword, kGoogle, kSteam, "link", true, {}, nullptr), -19);
  // Queued, then done on the worker.
  online_test::Events done;
  std::int32_t result = -1;
  ASSERT_EQ(auth_->AddCredential(
                kGina, kGinaPassword, kGoogle, kFacebook, "link", true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) {
                  result = error;
                  done.Add();
                },
                nullptr),
            0);
  online_test::UpdateUntil([&] {
    Nyra::DispatchPendingCallbacks();
    return done.Count() == 1;
  });
  EXPECT_EQ(result, 0);
  // One entry in all: the two answers of 409 and the early refusal added nothing, and the queued
  // success added exactly one.
  EXPECT_EQ(heard, std::vector<std::uintptr_t>{1});
  // Linking appends, and conflicts of type are not involved, so the two earlier credentials keep
  // their places.
  EXPECT_EQ(book_.AccountOf("facebook:" + kFred),
            (std::vector<std::string>{"facebook:" + kFred, "steam:" + kGail, "google:" + kGina}));
}

// ---- 2521 ----

TEST_F(KeldAccountsTest, ObtainedAliasIsTheAnswersAliasRotated) {
  // Each character moves two places within its own group and wraps at the end: a becomes c, y
  // becomes a, 9 becomes 1 and Z becomes B, so "ay9Z" gives "ca1B". An object without an alias, or
  // with an empty one, is a success with empty text. An answer that is no object gives -24.
  const struct {
    const char* answer;
    std::int32_t result;
    const char* alias;
  } cases[] = {
      {R"({"alias":"ay9Z"})", 0, "ca1B"},
      {"{}", 0, ""},
      {R"({"alias":""})", 0, ""},
      {"[]", -24, ""},
      {"not json", -24, ""},
      {R"("ay9Z")", -24, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    book_.SetAliasAnswer(c.answer);
    // A value that none of the answers produces, so the check shows that the caller's text is
    // overwritten even when the answer is refused.
    std::string alias = "before";
    NyraRequest request;
    request.State().params = Parse(R"({"accountType":20})");
    request.SetOutText(&alias);
    EXPECT_EQ(auth_->HandleObtainAlias(request), c.result);
    EXPECT_EQ(alias, c.alias);
    std::string stored;
    // A response is stored in the request even with -24, and it is the empty text. A failed send
    // further down stores none and reading it gives -300.
    EXPECT_EQ(request.GetResponseAsString(stored), 0);
    EXPECT_EQ(stored, c.alias);
  }
  // Operation 2520 hands the body back as it came.
  book_.SetAliasAnswer(R"({"alias":"ay9Z"})");
  // No rotation takes place here: the caller gets the JSON text itself and not the alias inside
  // it.
  std::string body;
  ASSERT_EQ(auth_->CreateAlias(kAnonymous, &body, false, {}, nullptr), 0);
  EXPECT_EQ(body, R"({"alias":"ay9Z"})");
  // A failed send stores no text.
  backend_.FailUnder("/games/mygame/alias", 503);
  NyraRequest failed;
  failed.State().params = Parse(R"({"accountType":20})");
  EXPECT_EQ(auth_->HandleObtainAlias(failed), 503);
  std::string none;
  EXPECT_EQ(failed.GetResponseAsString(none), -300);
}

// ---- 2526 and the transfer-code grant ----

TEST_F(KeldAccountsTest, TransferCodeLogsItsAccountInOnce) {
  // The code is fetched with gina's token, so the later login by code must lead to her credential,
  // without the request naming a user or a type.
  book_.Add({{"google:" + kGina, kGinaPassword}});
  LogIn(kGoogle, kGina, kGinaPassword);
  NyraRequest request;
  request.State().params = Parse(R"({"accountType":1})");
  ASSERT_EQ(auth_->HandleGetTransferCode(request), 0);
  std::string answer;
  ASSERT_EQ(request.GetResponseAsString(answer), 0);
  const std::string code = Parse(answer)["transfer_code"].asString();
  ASSERT_FALSE(code.empty());
  // The code is made by the back end at run time, so it can be added to the secrets check only
  // now, before it is sent back.
  secrets_.Plant(code);

  Json::Value params(Json::objectValue);
  params["transfer_code"] = code;
  NyraRequest login;
  EXPECT_EQ(Run(&Via<&Nyra_Keld::HandleLoginWithTransferCode>, params, &login), 0);
  // The newest grant is the one made for the code; its credential shows which account the code
  // logged in.
  EXPECT_EQ(backend_.Grants().back().credential, "google:" + kGina);
  EXPECT_EQ(Run(&Via<&Nyra_Keld::HandleLoginWithTransferCode>, params), 401) << "used once";

  // An account type that cannot be authorised: its code, and no request.
  NyraRequest refused;
  refused.State().params = Parse(R"({"accountType":4})");
  // Steam has no stored login, so the authorisation fails with -19 before the operation sends its
  // own request. The count of 1 belongs to the successful call above.
  EXPECT_EQ(auth_->HandleGetTransferCode(refused), -19);
  EXPECT_EQ(backend_.Hits("/users/me/transfer_code"), 1u);
}

// ---- The fault plan ----

TEST_F(KeldAccountsTest, FaultsOnEveryRouteGiveTheirCodesAndChangeNoLogin) {
  // Sam is on gina's account for the rows that add and unlink a steam credential, and gus is the
  // second account of the merge check.
  book_.Add({{"google:" + kGina, kGinaPassword}, {"steam:sam", ""}});
  book_.Add({{"google:" + kGus, kGusPassword}});
  LogIn(kGoogle, kGina, kGinaPassword);
  std::string text;
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  std::vector<NyraResponse> records;
  const std::uint32_t side = 100;
  // Wraps a handler and its parameters as a function to be called later. Both are copied into it,
  // since it runs long after this call has returned.
  const auto handler = [&](Handler h, const char* params) {
    return [this, h, params] { return Run(h, Parse(params)); };
  };
  // Operations that do not read their answer give 0 for cut-off JSON; those that parse it have a
  // code of their own, -12, -24 or -234. The password change sets the same password again, so the
  // authorisations of later rounds work whatever became of that request.
  const struct Op {
    const char* prefix;
    std::function<std::int32_t()> run;
    std::int32_t malformed;  // the result when the answer is cut-off JSON
    // The result of every fault, for the merge check: its first read fails too.
    std::int32_t anyFault = 0;
  } ops[] = {
      {"/users/me", [&] { return auth_->GetUserInfo(kGoogle, kGina, "", &records, false, {}, nullptr); }, -12},
      {"/users/me", [&] { return auth_->GetCredentialsList(&records, false, {}, nullptr); }, -12},
      {"/users/me",
       [&] { return auth_->GetMergeConflicts(kGoogle, kGoogle, kGus, kGusPassword, &records, false, {}, nullptr); },
       -234, -234},
      {"/devices/mydevice",
       [&] { return auth_->RegisterDevice(kGoogle, "m", "", "", "", "", &side, &side, false, {}, nullptr); }, 0},
      {"/steam:", [&] { return auth_->CreateAccount("new", kSteam, "pw-new-81c2", "", "", false, {}, nullptr); }, 0},
      {"/google:", [&] { return auth_->ResetPassword(kGina, kGoogle, false, {}, nullptr); }, 0},
      {"/users/me/credentials",
       handler(&Via<&Nyra_Keld::HandleAddCredential>, R"({"username":"sam","password":"","credential_type":4,
                                                   "credentialsToLinkTo":1,"if_exists":"link"})"),
       0},
      {"/users/me/credentials",
       handler(&Via<&Nyra_Keld::HandleAddCredentialAndSwitch>, R"({"username":"sam","password":"","credential_type":4,
                                                            "credentialsToLinkTo":1,"if_exists":"link"})"),
       0},
      {"/users/me/credentials/", [&] { return auth_->UnlinkCredential(kGoogle, kSteam, "sam", false, {}, nullptr); },
       0},
      {"/me/permissions", [&] { return auth_->GetPermissions(kGina, kGoogle, kGoogle, "s", false, {}, nullptr); }, 0},
      {"/encrypt_token", [&] { return auth_->EncryptToken(Token(kGoogle), "n", &data, &size, false, {}, nullptr); }, 0},
      {"/games/mygame/alias", [&] { return auth_->CreateAlias(kGoogle, &text, false, {}, nullptr); }, 0},
      {"/games/mygame/alias", handler(&Via<&Nyra_Keld::HandleObtainAlias>, R"({"accountType":1})"), -24},
      {"/games/mygame/alias/", [&] { return auth_->FindAlias(kGoogle, &text, "al ias", false, {}, nullptr); }, 0},
      {"/users/me/approvals/", handler(&Via<&Nyra_Keld::HandleSetApproval>, R"({"accountType":1,"type":"t"})"), 0},
      {"/users/me/google", handler(&Via<&Nyra_Keld::HandleChangePassword>, R"({"accountType":1,"username":"gi na@x",
                                                    "old_password":"pw-gina-51c7e0","new_password":"pw-gina-51c7e0"})"),
       0},
      {"/users/me/transfer_code", handler(&Via<&Nyra_Keld::HandleGetTransferCode>, R"({"accountType":1})"), 0},
  };
  secrets_.Plant("pw-new-81c2");
  // Taken once before all rounds, so that a login lost in any of them shows in the comparison of
  // that round and not just at the end.
  const auto logins = LoginNames();
  for (const Op& op : ops) {
    SCOPED_TRACE(op.prefix);
    const struct {
      OnlineBackEnd::Fault fault;
      std::int32_t result;  // 1: the row's own
    } faults[] = {
        {OnlineBackEnd::Fault(503), 503},
        {OnlineBackEnd::Fault(404), 404},
        {OnlineBackEnd::Fault::MalformedJson(), 1},
    };
    for (const auto& f : faults) {
      // Authorised first, so that the fault meets the operation's own request.
      ASSERT_EQ(auth_->Authorize("auth", kGoogle, false, {}, nullptr), 0);
      backend_.FailUnder(op.prefix, f.fault);
      records.clear();
      // The row's fixed code comes first, then its code for cut-off JSON, then the status itself.
      // The merge check gives -234 for 503, while the alias handler gives 503 for 503 and -24 for
      // cut-off JSON.
      const std::int32_t expected = op.anyFault != 0 ? op.anyFault : f.result == 1 ? op.malformed : f.result;
      EXPECT_EQ(op.run(), expected) << f.result;
      backend_.ClearFault(op.prefix);
      // Encrypting succeeds with cut-off JSON and then hands over bytes to release. Deleting a
      // null pointer does nothing for the other rows, and the reset keeps the next round from
      // releasing the same bytes again.
      delete[] data;
      data = nullptr;
      EXPECT_EQ(LoginNames(), logins);
    }
  }
  // A token the service no longer takes: 401, and the next authorisation asks anew.
  backend_.FailUnder("/devices/mydevice", OnlineBackEnd::Fault::ExpiredToken());
  // The two calls below must cost one grant between them: the first goes out with the token in
  // hand and is refused, and the second has to fetch a new one because the refused token was
  // dropped.
  const std::size_t grants = GrantBodies().size();
  EXPECT_EQ(auth_->RegisterDevice(kGoogle, "m", "", "", "", "", &side, &side, false, {}, nullptr), 401);
  backend_.ClearFault("/devices/mydevice");
  EXPECT_EQ(auth_->RegisterDevice(kGoogle, "m", "", "", "", "", &side, &side, false, {}, nullptr), 0);
  EXPECT_EQ(GrantBodies().size(), grants + 1);
  EXPECT_EQ(LoginNames(), logins);
}

// ---- The config store's start-up ----

// The storage service's profile, so that the local profile comes up and the store goes on to the
// registration.
class ProfileStandIn : public Nyra_Tavik {
 public:
  // Keeps one profile in memory and sends nothing. Both methods answer at once through their
  // result and do not call the callback, even when asked to run queued.
  explicit ProfileStandIn(std::weak_ptr<NyraContext> client) : Nyra_Tavik(std::move(client)) {}
  std::int32_t GetProfile(std::int32_t, std::vector<NyraResponse>* resultList, const std::string&, const std::string&,
                          const std::string&, bool, const NyraCallback&, void*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Until a profile has been set there is none to give, which is reported as 404; afterwards the
    // caller gets the last one stored, whatever account type is asked for.
    if (profile_.isNull()) return 404;
    if (resultList) resultList->push_back(NyraResponse{profile_, 22});
    return 0;
  }
  std::int32_t SetProfile(std::int32_t, Json::Value& value, std::int32_t, const std::string&, const std::string&,
                          const std::string&, bool, const NyraCallback&, void*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes a copy, so later changes to the caller's value do not reach the stored profile.
    profile_ = value;
    return 0;
  }

 private:
  std::mutex mutex_;
  Json::Value profile_;
};

// Adds what the config store needs to start: a documents folder of its own and a storage service
// that answers from memory.
class StartUpRegistrationTest : public KeldAccountsTest {
 protected:
  void BeforeStart() override {
    kiv::PlatformConfig::Instance().documents = documents_.Path().string();
    // The service is registered before the start, so that the profile calls of the start-up reach
    // it and not the back end, which has no route for them here.
    nyra_->GetServices().Set<Nyra_Tavik>(std::make_unique<ProfileStandIn>(nyra_));
  }
  void TearDown() override {
    // The profile is shared by the whole process, so it is shut down here, while the client and
    // the temporary folder still exist, before the base class takes the rest down.
    UserProfile::Shutdown();
    KeldAccountsTest::TearDown();
  }
  testkit::TempDir documents_;
};

TEST_F(StartUpRegistrationTest, TheStoreRegistersTheDeviceWithoutASizeTheLayerDoesNotKnow) {
  // The services container owns the store; the test just borrows the pointer.
  ConfigStore* store = nyra_->GetServices().Get<ConfigStore>();
  ASSERT_TRUE(store);
  store->SetOfflineStoreCallback([](const std::string&) { return 0; });
  ConfigInitParams params;
  params.language = "fr";
  // The default configuration is handed over enciphered, so the plain text is put through the
  // store's own function first.
  ASSERT_EQ(ConfigStore::EncryptBlob(R"({"offline_store":{}})", params.defaultConfig), 0);
  bool reported = false;
  // The call is not queued, so the status report and the device registration have happened by the
  // time it returns and can be checked without waiting.
  ASSERT_EQ(store->Initialize(
                params, [&](const InitStatus& status) { reported = status.userProfileReady; }, false, NyraCallback(),
                nullptr),
            0);
  EXPECT_TRUE(reported);
  const std::vector<HttpRecord> sent = backend_.RequestsTo("/devices/mydevice");
  // Exactly one registration, so the start-up neither skips it nor repeats it.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  const std::string token = OnlineBackEnd::FormValue(sent[0].body, "access_token");
  EXPECT_EQ(ScopesOf(token).count("auth"), 1u);
  EXPECT_EQ(OnlineBackEnd::FormValue(sent[0].body, "language"), "fr");
  // The start parameters name a language but no screen size. The resolution must then be absent
  // altogether, and not sent as something like "0x0".
  EXPECT_EQ(sent[0].body.find("resolution"), std::string::npos) << sent[0].body;
}

}  // namespace
