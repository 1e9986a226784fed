// The reading of the commerce server's answers to registration, parental consent, the resets and
// the user state: status and body to a result code and the values taken, members of the expected
// JSON type only, and the lines each judge logs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Legal/Answers.h"
#include "Legal/ResultCode.h"
#include "Legal/UserInfo.h"
#include "LegalTestSupport.h"

namespace {

namespace answers = Legal::Answers;

// A record nobody stores: the judges only use its setters.
class Record {
 public:
  Legal::UserInfo& operator*() { return user_; }
  Legal::UserInfo* operator->() { return &user_; }

 private:
  // Must stay declared before user_, which holds a reference to this slot and not a copy. The slot
  // stays null, so tests may use only the record's getters and setters.
  std::unique_ptr<Legal::UserStore> store_;
  Legal::UserInfo user_{store_};
};

// The members the registration may write, as one value to compare.
struct Registration {
  bool registered = false;
  std::int32_t registerStatus = -1;
  std::int32_t age = -1;
  std::string birthDate;
  std::int32_t gender = 0;
  std::int32_t parentalConsent = 0;
  std::int32_t parentalConsentExt = -1;
  // Compares every member, so an answer that writes more than its row lists fails the test.
  bool operator==(const Registration&) const = default;
};

Registration Read(Legal::UserInfo& user) {
  // The values are matched by position, so they must follow the member order of Registration; two
  // swapped integers would still compile.
  return Registration{user.GetRegistered(),        user.GetRegisterStatus(), user.GetAge(),
                      user.GetBirthDate(),         user.GetGender(),         user.GetParentalConsent(),
                      user.GetParentalConsentExt()};
}

// gtest finds this operator through the type's namespace and prints readable members in a failed
// comparison instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Registration& r) {
  return out << "{registered " << r.registered << ", status " << r.registerStatus << ", age " << r.age << ", birth '"
             << r.birthDate << "', gender " << r.gender << ", consent " << r.parentalConsent << ", ext "
             << r.parentalConsentExt << "}";
}

// The record the registration tests start from: every member away from what the answers write.
void Seed(Legal::UserInfo& user) {
  user.SetRegisterStatus(7);
  // Setting the age also derives the birth date from the clock: 30 on 2026-01-01 gives 1995-12-31.
  // Expected and actual records match only when both are seeded under the same date.
  user.SetAge(30);
  user.SetGender(1);
  user.SetParentalConsent(0);
  user.SetParentalConsentExt(-1);
}

TEST(LegalAnswers, RegistrationAcceptedTakesEachMemberOnlyInItsType) {
  // Fixed before the first Seed and kept for the whole test, because both the seeded and the
  // expected birth dates depend on today.
  const legaltest::FixedNow now(1767225600);  // 2026-01-01 00:00:00 UTC
  Record seeded;
  Seed(*seeded);
  const Registration start = Read(*seeded);
  struct Case {
    std::string body;
    Registration expected;
  };
  // Builds an expected record from the seeded one, so each row states only what its answer
  // changes.
  auto with = [&](auto change) {
    Registration r = start;
    change(r);
    return r;
  };
  // Integer members must be JSON integers that fit 32 bits: 4294967296 is 2^32 and 1.0 is a
  // floating-point number, so both leave the seeded status 7. A null differs by member: it turns
  // gender into 0 and parent_consent into -1.
  const std::vector<Case> cases = {
      {R"({"registered":true,"register_status":1,"age":15,"gender":"female"})", with([](Registration& r) {
         r.registered = true;
         r.registerStatus = 1;
         r.age = 15;
         // Derived from the age alone: 15 years of 365.25 days and one day are 5479.75 days, which
         // from 2026-01-01 00:00 reach back to 06:00 on 2010-12-31.
         r.birthDate = "2010-12-31";
         r.gender = 3;
       })},
      {R"({})", start},
      // One wrong type per member: each leaves its member as it was, gender excepted (present
      // with another form it reads as unknown).
      {R"({"registered":1})", start},
      {R"({"register_status":"1"})", start},
      {R"({"register_status":4294967296})", start},
      {R"({"register_status":1.0})", start},
      {R"({"age":"15"})", start},
      {R"({"birthday":20100101})", start},
      {R"({"gender":2})", with([](Registration& r) { r.gender = 0; })},
      {R"({"gender":"Male"})", with([](Registration& r) { r.gender = 0; })},
      {R"({"gender":null})", with([](Registration& r) { r.gender = 0; })},
      {R"({"gender":"male"})", with([](Registration& r) { r.gender = 2; })},
      {R"({"parent_consent":1})", start},
      {R"({"parent_consent":"true"})", start},
      {R"({"parent_consent":null})", with([](Registration& r) { r.parentalConsent = -1; })},
      {R"({"parent_consent":true})", with([](Registration& r) { r.parentalConsent = 1; })},
      {R"({"parent_consent_ext":"1"})", start},
      {R"({"parent_consent_ext":1})", with([](Registration& r) { r.parentalConsentExt = 1; })},
      // The birthday, read after the age, has the final word, in whichever order the answer has them.
      {R"({"birthday":"2012-06-01","age":40})", with([](Registration& r) {
         // The birthday replaces the 40 given by age: 2026 - 2012 is 14, less one because 1 June
         // is still ahead.
         r.age = 13;
         r.birthDate = "2012-06-01";
       })},
      {R"({"registered":false,"unknown":[1,2]})", start},
  };
  for (const Case& c : cases) {
    // A fresh record for each row, so nothing an earlier answer wrote can hide a missing write.
    Record record;
    Seed(*record);
    EXPECT_EQ(answers::JudgeRegister(200, c.body, *record), Legal::SUCCESS) << c.body;
    EXPECT_EQ(Read(*record), c.expected) << c.body;
  }
}

// Covers answers that register nobody: error codes with status 400, other statuses and bodies that
// are not a JSON object. The code, the untouched record and the log line are checked together for
// each row.
TEST(LegalAnswers, RegistrationRefusedOrUnusable) {
  struct Case {
    std::int32_t status;
    std::string body;
    std::int32_t expected;
    std::string line;
  };
  // Error codes count only with status 400 and only as integers: -38 with status 500, or as the
  // text "-38", is a plain REQUEST_FAILED. For an unreadable body the line names the status at 500
  // and 0, but not at 200 and 400.
  const std::vector<Case> cases = {
      {400, R"({"error":-23})", Legal::INVALID_NAME_FORMAT, "Register failed - Invalid name format! Response: "},
      {400, R"({"error":-22})", Legal::INVALID_PHONE_NUMBER, "Register failed - Invalid phone number!"},
      {400, R"({"error":-21})", Legal::INVALID_NATIONAL_ID, "Register failed - Invalid national id!"},
      {400, R"({"error":-37})", Legal::NAME_AND_NATIONAL_ID_MISMATCH, "Name and nationalId do not match!"},
      {400, R"({"error":-38})", Legal::ECOMM_TOO_MANY_HOURLY_ATTEMPTS, "ECOMM_TOO_MANY_HOURLY_ATTEMPTS! Response: "},
      {400, R"({"error":-39})", Legal::ECOMM_TOO_MANY_DAILY_ATTEMPTS, "ECOMM_TOO_MANY_DAILY_ATTEMPTS!"},
      {400, R"({"error":-40})", Legal::ECOMM_TOO_MANY_MINUTE_ATTEMPTS, "ECOMM_TOO_MANY_MINUTE_ATTEMPTS!"},
      {400, R"({"error":-99})", Legal::REQUEST_FAILED, "[Legal] - Register request error"},
      {400, R"({"error":"-38"})", Legal::REQUEST_FAILED, "[Legal] - Register request error"},
      {400, R"({"registered":true})", Legal::REQUEST_FAILED, "[Legal] - Register request error"},
      {400, "Bad Request", Legal::REQUEST_FAILED, "Register request received invalid json! JSON: Bad Request!"},
      {500, R"({"registered":true,"error":-38})", Legal::REQUEST_FAILED, "[Legal] - Register request error"},
      {500, "<html>oops</html>", Legal::REQUEST_FAILED,
       "Register request received invalid json with error 500! JSON: <html>oops</html>!"},
      {0, "", Legal::REQUEST_FAILED, "invalid json with error 0! JSON: !"},
      {200, "[]", Legal::REQUEST_FAILED, "Register request received invalid json! JSON: []!"},
      {200, "", Legal::REQUEST_FAILED, "Register request received invalid json!"},
      {200, R"({"registered":true} x)", Legal::REQUEST_FAILED, "Register request received invalid json!"},
      {200, "true", Legal::REQUEST_FAILED, "Register request received invalid json!"},
  };
  for (const Case& c : cases) {
    // Starts a new capture for each row, so a line logged by an earlier row cannot satisfy this
    // one.
    legaltest::CapturedLog log;
    Record record;
    Seed(*record);
    const Registration before = Read(*record);
    EXPECT_EQ(answers::JudgeRegister(c.status, c.body, *record), c.expected) << c.status << " " << c.body;
    // Also holds for the bodies that claim "registered":true: with a failing status or broken JSON
    // nothing of them is taken.
    EXPECT_EQ(Read(*record), before) << c.body;
    EXPECT_TRUE(log.Sink().Contains(c.line)) << c.status << " " << c.body;
  }
}

TEST(LegalAnswers, ConsentCodeTable) {
  struct Case {
    // The judge is told which path the answer came by, not its HTTP status. The same success body
    // passes with true and fails with false.
    bool succeeded;
    std::string body;
    std::int32_t expected;
    std::int32_t consent;
    std::int32_t ext;
  };
  // The record starts with consent 0 and no code requested (-1).
  const std::vector<Case> cases = {
      {true, R"({"result":"success","shortcode":"ab12","pin_code":"1234"})", Legal::SUCCESS, 0, 0},
      {true, R"({"result":"success","shortcode":null,"pin_code":7})", Legal::SUCCESS, 0, 0},
      // A member named twice: neither copy of the PIN is kept.
      {true, R"({"result":"success","shortcode":"ab12","pin_code":"4829","pin_code":"482913"})", Legal::SUCCESS, 0, 0},
      {true, R"({"result":"success","shortcode":"ab12"})", Legal::REQUEST_FAILED, 0, -1},
      {true, R"({"result":"success","pin_code":"1234"})", Legal::REQUEST_FAILED, 0, -1},
      {true, R"({"result":true,"shortcode":"ab12","pin_code":"1234"})", Legal::REQUEST_FAILED, 0, -1},
      {true, R"({"result":"Success","shortcode":"ab12","pin_code":"1234"})", Legal::REQUEST_FAILED, 0, -1},
      {true, "[]", Legal::REQUEST_FAILED, 0, -1},
      // The handler decides, not the status or the body: an error object through the success path
      // is simply not a success.
      {true, R"({"error":-3})", Legal::REQUEST_FAILED, 0, -1},
      {false, R"({"result":"success","shortcode":"ab12","pin_code":"1234"})", Legal::REQUEST_FAILED, 0, -1},
      {false, R"({"error":-23})", Legal::INVALID_USER_NAME, 0, -1},
      {false, R"({"error":-22})", Legal::INVALID_PARENT_PHONE, 0, -1},
      {false, R"({"error":-5,"additional":-27})", Legal::CONSENT_CODE_ERROR_5_27, 0, -1},
      {false, R"({"error":-5,"additional":-28})", Legal::CONSENT_CODE_ERROR_5, 0, -1},
      {false, R"({"error":-5})", Legal::CONSENT_CODE_ERROR_5, 0, -1},
      {false, R"({"error":-5,"additional":"-27"})", Legal::CONSENT_CODE_ERROR_5, 0, -1},
      {false, R"({"error":-5,"additional":7})", Legal::CONSENT_CODE_ERROR_5_OTHER, 0, -1},
      {false, R"({"error":-3})", Legal::SUCCESS, 1, 1},
      {false, R"({"error":"-3"})", Legal::REQUEST_FAILED, 0, -1},
      {false, R"({"error":-2})", Legal::CONSENT_CODE_ERROR_2, 0, 2},
      {false, R"({"error":-1})", Legal::CONSENT_CODE_ERROR_1, 0, -1},
      {false, R"({"error":-4})", Legal::REQUEST_FAILED, 0, -1},
      {false, R"({})", Legal::REQUEST_FAILED, 0, -1},
      {false, "<html>502</html>", Legal::REQUEST_FAILED, 0, -1},
  };
  for (const Case& c : cases) {
    Record record;
    // Only consent is set; ext keeps the -1 of a fresh record, so an ext of 0 in a row shows that
    // the judge wrote it.
    record->SetParentalConsent(0);
    EXPECT_EQ(answers::JudgeParentalConsentCode(c.succeeded, c.body, *record), c.expected) << c.body;
    EXPECT_EQ(record->GetParentalConsent(), c.consent) << c.body;
    EXPECT_EQ(record->GetParentalConsentExt(), c.ext) << c.body;
    // The answer is kept on every outcome, but never its PIN.
    const std::string kept = record->GetParentConsentServerResponse();
    // Answers that never mention a PIN must be kept byte for byte, even "[]" or HTML. The others
    // are kept rewritten, so only the missing PIN and the surviving result member are checked.
    if (c.body.find("pin_code") == std::string::npos) {
      EXPECT_EQ(kept, c.body);
    } else {
      EXPECT_EQ(kept.find("pin_code"), std::string::npos) << kept;
      // Guards against the PIN being removed by dropping the whole answer.
      EXPECT_NE(kept.find(R"("result":)"), std::string::npos) << kept;
    }
  }
  Record record;
  answers::JudgeParentalConsentCode(true, R"({"result":"success","shortcode":"Q7Z9","pin_code":"482913"})", *record);
  // Compared in full: removing the PIN leaves the other members in their order, as compact JSON.
  EXPECT_EQ(record->GetParentConsentServerResponse(), R"({"result":"success","shortcode":"Q7Z9"})");
}

TEST(LegalAnswers, ConsentCodeWithoutPinIsUnusableAndKeptRaw) {
  legaltest::CapturedLog log;
  Record record;
  const std::string body = R"({"result":"success","shortcode":"ab12"})";
  // The short code alone is not enough. ext must stay -1, or the record would claim that a code
  // had been requested successfully.
  EXPECT_EQ(answers::JudgeParentalConsentCode(true, body, *record), Legal::REQUEST_FAILED);
  // With no PIN in it the answer is stored unchanged, short code included; only the log has to
  // hide that code.
  EXPECT_EQ(record->GetParentConsentServerResponse(), body);
  EXPECT_EQ(record->GetParentalConsentExt(), -1);
  EXPECT_TRUE(log.Sink().Contains("[Legal] - GetParentalConsent request received invalid json! JSON: "));
  // The short code never reaches the log.
  for (const std::string& line : log.Sink().Lines()) EXPECT_EQ(line.find("ab12"), std::string::npos) << line;
}

TEST(LegalAnswers, ConsentCheckTable) {
  const legaltest::FixedNow now(1767225600);  // 2026-01-01
  struct Case {
    std::int32_t status;
    std::string body;
    std::int32_t expected;
    // Stands for two members at once: consent and ext both become 1 when confirmed and both stay 0
    // otherwise.
    bool confirmed;
    std::int32_t gender;
    std::string birthDate;
    // An empty line means that the log is not checked for that row, not that it must be silent.
    std::string line;
  };
  // The record starts with gender 1, no birth date, consent 0 and ext 0 (a code was sent).
  const std::vector<Case> cases = {
      {204, "", Legal::SUCCESS, false, 1, "", "No PIN code receive yet. Or user is not exist!"},
      {204, "{not json", Legal::SUCCESS, false, 1, "", "No PIN code receive yet."},
      {204, R"({"result":"success"})", Legal::SUCCESS, false, 1, "", "No PIN code receive yet."},
      {200, R"({"result":"success","birthday":"2012-06-01","gender":"male"})", Legal::SUCCESS, true, 2, "2012-06-01",
       ""},
      {200, R"({"result":"success","gender":"female"})", Legal::SUCCESS, true, 3, "", ""},
      {200, R"({"result":"success","gender":2})", Legal::SUCCESS, true, 1, "", ""},
      {200, R"({"result":"success","gender":null})", Legal::SUCCESS, true, 0, "", ""},
      {200, R"({"result":"success","gender":"Female","birthday":7})", Legal::SUCCESS, true, 0, "", ""},
      {200, R"({"result":"failed"})", Legal::REQUEST_FAILED, false, 1, "",
       "CheckParentalConsent request received invalid json!"},
      {200, R"({"result":true})", Legal::REQUEST_FAILED, false, 1, "", "received invalid json!"},
      {200, "[]", Legal::REQUEST_FAILED, false, 1, "", "received invalid json! JSON: []!"},
      {403, R"({"error":-34})", Legal::PIN_CODE_EXPIRED, false, 1, "",
       "CheckParentalConsent PIN_CODE_EXPIRED! Response: "},
      {403, R"({"error":"-34"})", Legal::SUCCESS, false, 1, "", "[Legal] - CheckParentalConsent Error!"},
      {403, R"({"error":-35})", Legal::SUCCESS, false, 1, "", "[Legal] - CheckParentalConsent Error!"},
      {500, R"({"result":"success"})", Legal::SUCCESS, false, 1, "", "[Legal] - CheckParentalConsent Error!"},
      {403, "Forbidden", Legal::REQUEST_FAILED, false, 1, "", "received invalid json! JSON: Forbidden!"},
      {0, "", Legal::REQUEST_FAILED, false, 1, "", "received invalid json!"},
  };
  for (const Case& c : cases) {
    legaltest::CapturedLog log;
    Record record;
    // Gender 1 is a value none of these answers writes (they give 0, 2 or 3), so a row that
    // expects 1 proves that the member was left alone.
    record->SetGender(1);
    record->SetParentalConsent(0);
    // ext starts at 0, away from the 1 of a confirmation and from the -1 of a fresh record.
    record->SetParentalConsentExt(0);
    EXPECT_EQ(answers::JudgeParentalConsentCheck(c.status, c.body, *record), c.expected) << c.status << c.body;
    EXPECT_EQ(record->GetParentalConsent(), c.confirmed ? 1 : 0) << c.body;
    EXPECT_EQ(record->GetParentalConsentExt(), c.confirmed ? 1 : 0) << c.body;
    EXPECT_EQ(record->GetGender(), c.gender) << c.body;
    EXPECT_EQ(record->GetBirthDate(), c.birthDate) << c.body;
    if (!c.line.empty()) {
      EXPECT_TRUE(log.Sink().Contains(c.line)) << c.status << c.body;
    }
  }
}

// Runs each answer under both request names, since one judge serves both: the name changes the
// wording of the log line but never the result code.
TEST(LegalAnswers, ResetRows) {
  struct Case {
    std::int32_t status;
    std::string body;
    std::int32_t expected;
    // The judging line of each name; empty: none is logged.
    std::string resetLine;
    std::string timeSpentLine;
  };
  // Only a JSON boolean counts as a verdict. A missing result, a text, a number or null passes as
  // SUCCESS with status 200 and logs nothing, while an unreadable body or another status fails
  // whatever it says.
  const std::vector<Case> cases = {
      {200, R"({"result":true})", Legal::SUCCESS, "[Legal] - RequestReset success!",
       "[Legal] - ResetTimeSpent success!"},
      {200, R"({"result":false})", Legal::REQUEST_FAILED, "[Legal] - RequestReset failed or user was reseted before!",
       "[Legal] - ResetTimeSpent failed!"},
      {200, R"({})", Legal::SUCCESS, "", ""},
      {200, R"({"result":"true"})", Legal::SUCCESS, "", ""},
      {200, R"({"result":1})", Legal::SUCCESS, "", ""},
      {200, R"({"result":null})", Legal::SUCCESS, "", ""},
      {200, "", Legal::REQUEST_FAILED, "[Legal] - RequestReset received invalid json! JSON: !",
       "[Legal] - ResetTimeSpent received invalid json! JSON: !"},
      {200, "[]", Legal::REQUEST_FAILED, "[Legal] - RequestReset received invalid json! JSON: []!",
       "[Legal] - ResetTimeSpent received invalid json! JSON: []!"},
      {500, R"({"result":true})", Legal::REQUEST_FAILED,
       R"([Legal] - RequestReset Ecomm server error! Error: {"result":true}!)",
       R"([Legal] - ResetTimeSpent Ecomm server error! Error: {"result":true}!)"},
      {0, "", Legal::REQUEST_FAILED, "[Legal] - RequestReset Ecomm server error! Error: !",
       "[Legal] - ResetTimeSpent Ecomm server error! Error: !"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"RequestReset", "ResetTimeSpent"}) {
      legaltest::CapturedLog log;
      EXPECT_EQ(answers::JudgeReset(name, c.status, c.body), c.expected) << name << " " << c.status << c.body;
      const std::string& line = std::string(name) == "RequestReset" ? c.resetLine : c.timeSpentLine;
      if (line.empty()) {
        // Here an empty expectation is strict: the judge must not have logged a single line.
        EXPECT_TRUE(log.Sink().Lines().empty()) << name << " " << c.body;
      } else {
        EXPECT_TRUE(log.Sink().Contains(line)) << name << " " << c.body;
      }
    }
  }
}

TEST(LegalAnswers, UserStateMemberTable) {
  struct Case {
    std::int32_t status;
    std::string body;
    std::int32_t expected;
    bool registered;
    bool consent;
    std::int64_t timeLeft;
  };
  // The caller starts from false, false and 0; the last row's outputs start the other way round.
  const std::vector<Case> cases = {
      {200, R"({"registered":true})", Legal::SUCCESS, true, false, 0},
      {200, R"({"registered":1})", Legal::SUCCESS, false, false, 0},
      {200, R"({"baseInfo":{"parent_consent":[{"parent_consent":true},{"parent_consent":false}]}})", Legal::SUCCESS,
       false, true, 0},
      {200, R"({"baseInfo":{"parent_consent":[{"parent_consent":false},{"parent_consent":true}]}})", Legal::SUCCESS,
       false, false, 0},
      {200, R"({"baseInfo":{"parent_consent":[]}})", Legal::SUCCESS, false, false, 0},
      {200, R"({"baseInfo":{"parent_consent":{"parent_consent":true}}})", Legal::SUCCESS, false, false, 0},
      {200, R"({"baseInfo":{"parent_consent":[true]}})", Legal::SUCCESS, false, false, 0},
      {200, R"({"baseInfo":[{"parent_consent":[{"parent_consent":true}]}]})", Legal::SUCCESS, false, false, 0},
      {200, R"({"timeSpent":{"remaining_time":-1}})", Legal::SUCCESS, false, false, -1},
      {200, R"({"timeSpent":{"remaining_time":9007199254740993}})", Legal::SUCCESS, false, false, 9007199254740993},
      {200, R"({"timeSpent":{"remaining_time":"60"}})", Legal::SUCCESS, false, false, 0},
      {200, R"({"timeSpent":{"remaining_time":3600.5}})", Legal::SUCCESS, false, false, 0},
      {200, R"({"timeSpent":{"remaining_time":18446744073709551615}})", Legal::SUCCESS, false, false, 0},
      {200, R"({"timeSpent":60})", Legal::SUCCESS, false, false, 0},
      {200,
       R"({"registered":true,"baseInfo":{"parent_consent":[{"parent_consent":true}]},"timeSpent":{"remaining_time":120}})",
       Legal::SUCCESS, true, true, 120},
      {200, "[]", Legal::REQUEST_FAILED, false, false, 0},
      {200, "", Legal::REQUEST_FAILED, false, false, 0},
      {401, R"({"registered":true,"timeSpent":{"remaining_time":120}})", Legal::REQUEST_FAILED, false, false, 0},
      {401, "Unauthorized", Legal::REQUEST_FAILED, false, false, 0},
  };
  for (const Case& c : cases) {
    // The outputs are reset for each row because the judge writes only what the answer carries; a
    // value left from an earlier row would otherwise show through.
    bool registered = false;
    bool consent = false;
    std::int64_t timeLeft = 0;
    EXPECT_EQ(answers::JudgeUserState(c.status, c.body, registered, consent, timeLeft), c.expected) << c.body;
    EXPECT_EQ(registered, c.registered) << c.body;
    EXPECT_EQ(consent, c.consent) << c.body;
    EXPECT_EQ(timeLeft, c.timeLeft) << c.body;
  }
  // Outputs the answer does not carry keep what the caller put in, true included.
  bool registered = true;
  bool consent = true;
  std::int64_t timeLeft = 77;
  // Only registered is in this answer, so only registered changes; a caller must therefore set the
  // outputs before the call.
  EXPECT_EQ(answers::JudgeUserState(200, R"({"registered":false})", registered, consent, timeLeft), Legal::SUCCESS);
  EXPECT_FALSE(registered);
  EXPECT_TRUE(consent);
  EXPECT_EQ(timeLeft, 77);
}

TEST(LegalAnswers, UserStateFailureLines) {
  struct Case {
    std::int32_t status;
    std::string body;
    std::string line;
  };
  // A readable error object gets the short line. An unreadable body is quoted, with the status
  // named at 401 but not at 200.
  const std::vector<Case> cases = {
      {401, R"({"error":1})", "[Legal] - CheckUsersStateOnServer request error"},
      {401, "Unauthorized",
       "CheckUsersStateOnServer request received invalid json with error 401! JSON: Unauthorized!"},
      {200, "[]", "[Legal] - CheckUsersStateOnServer request received invalid json! JSON: []!"},
  };
  for (const Case& c : cases) {
    legaltest::CapturedLog log;
    bool registered = false;
    bool consent = false;
    std::int64_t timeLeft = 0;
    // The result code is ignored here because the member table already checks it for such answers.
    answers::JudgeUserState(c.status, c.body, registered, consent, timeLeft);
    EXPECT_TRUE(log.Sink().Contains(c.line)) << c.body;
  }
}

// What the judges log of an answer carries no national id, phone number, PIN or short code.
TEST(LegalAnswers, LoggedAnswersAreMasked) {
  // One capture spans all three judgements, so the search below covers the lines of every one of
  // them.
  legaltest::CapturedLog log;
  Record record;
  const std::string personal =
      R"({"error":-37,"national_id":"110101201001011234","mobile":"13812345678","name":"Li Lei"})";
  EXPECT_EQ(answers::JudgeRegister(400, personal, *record), Legal::NAME_AND_NATIONAL_ID_MISMATCH);
  EXPECT_EQ(answers::JudgeParentalConsentCode(true, R"({"result":"success","shortcode":"Q7Z9","pin_code":"482913"})",
                                              *record),
            Legal::SUCCESS);
  // This body is not JSON, so masking cannot rely on member names: the bare digits in plain text
  // must be hidden as well.
  EXPECT_EQ(answers::JudgeParentalConsentCode(false, "pin 482913 for 13812345678", *record), Legal::REQUEST_FAILED);
  const std::vector<std::string> lines = log.Sink().Lines();
  // Fatal on purpose: with nothing logged the loop below would pass without having checked
  // anything.
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    for (const char* secret : {"110101201001011234", "13812345678", "Li Lei", "Q7Z9", "482913"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
    }
  }
  // All but the last two characters are starred: 16 stars and "34" for the 18-digit id, 9 stars
  // and "78" for the 11-digit phone number.
  EXPECT_TRUE(log.Sink().Contains(R"("national_id":"****************34")")) << lines.front();
  EXPECT_TRUE(log.Sink().Contains(R"("mobile":"*********78")"));
  // The record keeps the answer as it came.
  EXPECT_EQ(record->GetParentConsentServerResponse(), "pin 482913 for 13812345678");
}

}  // namespace
