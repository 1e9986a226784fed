// The compliance manager: its restriction list fed by the library's answers, the game's request on
// the standard configuration, the failed checks that end the wait, and the consent check.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Legal/Restrictions.h"
#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "core/PlatformConfig.h"
#include "testkit/ComplianceConfigWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/ManualClock.h"
#include "testkit/ScopedDocuments.h"

namespace {

std::vector<std::int32_t> Ids(const std::vector<std::string>& names) {
  std::vector<std::int32_t> ids;
  for (const std::string& name : names) ids.push_back(Legal::GetRestrictionId(name));
  return ids;
}

// A library that accepts the first request and never answers it.
class SilentLibraryManager : public LegalManager {
 protected:
  std::int32_t RequestForDefaultUser([[maybe_unused]] Legal::ResultCallback callback) override {
    return Legal::SUCCESS;
  }
};

class LegalManagerTest : public ::testing::Test {
 protected:
  LegalManagerTest() : saved_(kiv::PlatformConfig::Instance()) {}
  ~LegalManagerTest() override {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.localeCountry = saved_.localeCountry;
    config.legalResultWaitMs = saved_.legalResultWaitMs;
  }
  std::string Folder() const { return kiv::PlatformConfig::Instance().documents + "/" + LegalManager::kStorageFolder; }
  // Waits (bounded) for the answer to the stored user's request, which comes after
  // RequestCompliance returned (the first answer's mark was cleared).
  static bool SecondAnswer(const LegalManager& manager) {
    for (int i = 0; i < 10000 && !manager.resultReceived; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return manager.resultReceived;
  }
  // One start of the game's request on the standard configuration in country; the second answer
  // is waited for.
  void SavedRun(const std::string& country) {
    kiv::PlatformConfig::Instance().localeCountry = country;
    LegalManager manager;
    manager.configJson = testkit::ComplianceConfigWriter::Standard().Text();
    manager.RequestCompliance();
    ASSERT_TRUE(SecondAnswer(manager));
  }

  kiv::PlatformConfig saved_;
  testkit::ScopedDocuments documents_;
  testkit::LogCapture log_;
};

TEST_F(LegalManagerTest, ARestrictionIsFoundLoggedAndRemovedOnlyWhenAsked) {
  LegalManager legal;
  EXPECT_EQ(LegalManager::Instance(), &legal);
  EXPECT_FALSE(legal.GetRestriction(70, legal.restrictions, false));
  EXPECT_EQ(log_.Count("Restriction present"), 0u);  // an empty list is not walked

  legal.OnComplianceResult(Legal::SUCCESS, {12, 70, 3}, "");
  EXPECT_TRUE(log_.Contains("List of restriction: " + Legal::GetRestrictionName(3)));
  EXPECT_TRUE(legal.GetRestriction(70, legal.restrictions, false));
  EXPECT_TRUE(log_.Contains("Restriction present: " + Legal::GetRestrictionName(12) + " = false"));
  EXPECT_TRUE(log_.Contains("Restriction present: forbid_didomi = true"));
  EXPECT_FALSE(log_.Contains("Restriction present: " + Legal::GetRestrictionName(3)));  // the walk stops at the match
  EXPECT_EQ(legal.restrictions, (std::vector<std::int32_t>{12, 70, 3}));
  EXPECT_TRUE(legal.GetRestriction(70, legal.restrictions, true));
  EXPECT_EQ(legal.restrictions, (std::vector<std::int32_t>{12, 3}));
  EXPECT_FALSE(legal.GetRestriction(70, legal.restrictions, false));
}

TEST_F(LegalManagerTest, EachResultReplacesTheListAndOnlySeventyForbidsTheConsentFlow) {
  EXPECT_FALSE(LegalManager::ConsentForbidden());  // no manager: no restriction
  LegalManager legal;
  EXPECT_FALSE(LegalManager::ConsentForbidden());
  legal.OnComplianceResult(Legal::SUCCESS, {69, 71}, "");
  EXPECT_FALSE(LegalManager::ConsentForbidden());
  legal.OnComplianceResult(Legal::SUCCESS, {71, LegalManager::kForbidConsent}, "");
  EXPECT_TRUE(LegalManager::ConsentForbidden());
  EXPECT_EQ(legal.restrictions.size(), 2u);
  // A failed request's answer still carries a list (the one saved last), and it is taken.
  legal.OnComplianceResult(Legal::INVALID_JSON, {}, R"({"result":"raw","pin_code":"482913","phone":"0612345678"})");
  EXPECT_TRUE(log_.Contains("result code: 28"));
  // The answer is logged masked: its shape, never the player's code or phone number.
  EXPECT_TRUE(log_.Contains(R"(response: {"result":"raw")"));
  EXPECT_TRUE(log_.Contains("********78"));
  EXPECT_FALSE(log_.Contains("482913"));
  EXPECT_FALSE(log_.Contains("0612345678"));
  EXPECT_TRUE(log_.Contains("COMPLIANCY--the check failed"));
  EXPECT_FALSE(LegalManager::ConsentForbidden());
  EXPECT_TRUE(legal.resultReceived);
}

TEST_F(LegalManagerTest, TheGamesRequestGivesTheCountrysListThenAsksForTheStoredUser) {
  kiv::PlatformConfig::Instance().localeCountry = "FR";
  LegalManager legal;
  legal.configJson = testkit::ComplianceConfigWriter::Standard().Text();
  legal.RequestCompliance();
  // Returned only once the first answer arrived.
  const std::vector<std::int32_t> expected = Ids({"require_age_gate", "forbid_targeted_ads"});
  EXPECT_EQ(legal.restrictions, expected);
  for (const char* line : {"country: FR", "store type: apple", "game Type: 4", "result code: 0",
                           "List of restriction: require_age_gate", "List of restriction: forbid_targeted_ads",
                           "COMPLIANCY--legislation type: EU", "COMPLIANCY--legislation version: 21.0.0"})
    EXPECT_TRUE(log_.Contains(line)) << line;
  EXPECT_FALSE(log_.Contains("compliance check failed"));
  ASSERT_NE(legal.legal, nullptr);
  // The storage objects went to the library.
  EXPECT_EQ(legal.storage, nullptr);
  EXPECT_EQ(legal.keyStore, nullptr);
  EXPECT_EQ(legal.logPrinter, nullptr);
  // The stored user's answer replaces the list with the same one (the first stays meanwhile).
  ASSERT_TRUE(SecondAnswer(legal));
  EXPECT_EQ(log_.Count("-------Callback-------"), 2u);
  EXPECT_EQ(legal.restrictions, expected);
  EXPECT_FALSE(log_.Contains("refused"));
  // The library keeps its files in a private folder of its own under the documents folder.
  struct stat info {};
  ASSERT_EQ(::stat(Folder().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  Legal::UserDetails user;
  ASSERT_EQ(legal.legal->GetUserDetails(user), Legal::SUCCESS);
  EXPECT_EQ(user.age, 99);
  EXPECT_EQ(user.country, "FR");
}

TEST_F(LegalManagerTest, TheUserRecordIsLoggedAtDebugLevelWithTheBirthDateMasked) {
  LegalManager legal;
  Legal::UserDetails user;
  user.age = 12;
  user.birthDate = "2014-05-17";
  user.gender = 2;
  user.country = "DE";
  user.registered = true;
  legal.LogUserInfo(user);
  for (const char* line : {"user age\t\t: 12", "user birthDate\t: ********17", "user registered\t: 1",
                           "user gender\t\t: 2", "user country\t: DE"})
    EXPECT_TRUE(log_.Contains(line)) << line;
  EXPECT_FALSE(log_.Contains("2014-05"));
}

// Each failed check ends the wait within its bound, says so, and leaves in force the list the
// library saved last (or says that none is known).
TEST_F(LegalManagerTest, FailedChecksEndTheWaitAndKeepTheSavedList) {
  const struct {
    const char* what;
    const char* country;
    bool configured;
    bool silent;
    bool savedBefore;
    const char* line;
  } cases[] = {
      {"an empty configuration", "FR", false, false, false, "the library did not initialise (code 28"},
      {"an empty country", "", true, false, false, "the library did not initialise (code 15"},
      {"a library that never answers", "FR", true, true, false, "no answer within the wait's bound"},
      {"a library that never answers, after a saved run", "FR", true, true, true, "no answer within the wait's bound"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::ScopedDocuments fresh;
    if (c.savedBefore) SavedRun("FR");
    log_.Clear();
    kiv::PlatformConfig::Instance().localeCountry = c.country;
    kiv::PlatformConfig::Instance().legalResultWaitMs = 10000;
    testkit::ManualClock clock;
    const std::unique_ptr<LegalManager> manager =
        c.silent ? std::make_unique<SilentLibraryManager>() : std::make_unique<LegalManager>();
    manager->clock = &clock;
    if (c.configured) manager->configJson = testkit::ComplianceConfigWriter::Standard().Text();
    manager->RequestCompliance();
    EXPECT_TRUE(log_.Contains(std::string("COMPLIANCY--the compliance check failed: ") + c.line));
    if (c.silent) {
      EXPECT_GE(clock.Slept(), 10000u);
      EXPECT_LT(clock.Slept(), 10000u + LegalManager::kPollMs + 1);
    } else {
      EXPECT_EQ(clock.Slept(), 0u);  // a refusal is not waited for
    }
    if (c.savedBefore) {
      EXPECT_TRUE(log_.Contains("COMPLIANCY--the restriction list saved last stays in force"));
      EXPECT_EQ(manager->restrictions, Ids({"require_age_gate", "forbid_targeted_ads"}));
    } else {
      EXPECT_TRUE(log_.Contains("COMPLIANCY--no restriction list was saved: none is known"));
      EXPECT_TRUE(manager->restrictions.empty());
    }
    EXPECT_FALSE(log_.Contains("-------Callback-------"));
  }
}

TEST_F(LegalManagerTest, TheConsentCheckClearsTheAgreement) {
  ConsentManager consent;
  EXPECT_EQ(ConsentManager::Instance(), &consent);
  consent.userAgreed = true;
  consent.CheckConsent();
  EXPECT_FALSE(consent.userAgreed);
}

}  // namespace
