// The compliance configuration parsed for a user: the legislation of the country, the store-type
// check from version 20.0.0 on, the game type's block, and the document kept across starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Legal/JsonManager.h"
#include "Legal/Restrictions.h"
#include "Legal/UserInfo.h"
#include "LegalTestSupport.h"
#include "core/PlatformConfig.h"
#include "testkit/ComplianceConfigWriter.h"

namespace {

using Legal::INVALID_JSON;
using Legal::SUCCESS;
using testkit::ComplianceConfigWriter;

// Only the keys are collected, in the map's own iteration order, so a comparison with a literal
// list checks which restrictions are present and in what order, but not what they hold.
std::vector<std::int32_t> Ids(const Legal::RestrictionMap& map) {
  std::vector<std::int32_t> ids;
  for (const auto& entry : map) ids.push_back(entry.first);
  return ids;
}

// A document with the EU and China legislations and a block per legislation, one restriction
// each: EU 18, China 41, RotW 0.
ComplianceConfigWriter Base(const std::string& version) {
  // No store types are added here. From version 20.0.0 on the caller has to chain StoreTypes
  // itself to get a parse that succeeds: Base("20.0.0") alone ends in INVALID_JSON, Base("19.9.9")
  // does not.
  ComplianceConfigWriter w;
  w.Version(version)
      .Legislation("EU", {"FR", "DE"})
      .Legislation("China", {"CN"})
      .Restriction("Mixt_Plus", "EU", "forbid_chat", "[{}]")
      .Restriction("Mixt_Plus", "China", "require_real_id_registration", "[{}]")
      .Restriction("Mixt_Plus", "RotW", "require_age_gate", "[{}]");
  return w;
}

// The rows fill this by position, so a new field or a changed order has to be carried through the
// whole table. The fields what to gameType are input and label; code, legislation and ids are what
// the parse must give.
struct Case {
  const char* what;
  // Held as a string because most rows build it from a temporary writer; the pointer fields refer
  // to literals.
  std::string document;
  const char* country;
  const char* storeType;
  std::int32_t gameType;
  std::int32_t code;
  // Checked on failed parses too. A refused store type still expects "EU", because the country is
  // matched to its legislation before the store type is looked at.
  const char* legislation;
  // Empty both when the parse fails and when it succeeds but the legislation has no usable block
  // for the game type, so code is needed to tell the two apart.
  std::vector<std::int32_t> ids;
};

TEST(LegalComplianceConfig, ParseTable) {
  const std::string apple = Base("21.0.0").StoreTypes({"apple", "google"}).Text();
  // The order of entries in LegislationTypes decides a tie: with China before EU and FR in both
  // lists, the result is China with 41, not EU with 18. Game type 4 reads the Mixt_Plus block, 5
  // and 6 succeed with no restrictions, and 0 is refused with the legislation still empty.
  const Case cases[] = {
      {"country of the first list", Base("21.0.0").StoreTypes({"apple"}).Text(), "FR", "", 4, SUCCESS, "EU", {18}},
      {"country in two lists takes the first",
       ComplianceConfigWriter()
           .Version("21.0.0")
           .StoreTypes({"apple"})
           .Legislation("China", {"FR", "CN"})
           .Legislation("EU", {"FR"})
           .Restriction("Mixt_Plus", "China", "require_real_id_registration", "[{}]")
           .Restriction("Mixt_Plus", "EU", "forbid_chat", "[{}]")
           .Text(),
       "FR",
       "",
       4,
       SUCCESS,
       "China",
       {41}},
      {"no list gives RotW", apple, "US", "", 4, SUCCESS, "RotW", {0}},
      {"countries compare exactly", apple, "fr", "", 4, SUCCESS, "RotW", {0}},
      {"below 20.0.0 no store type needed", Base("19.9.9").Text(), "FR", "Apple", 4, SUCCESS, "EU", {18}},
      {"no version, no store type needed", Base("").Text(), "FR", "", 4, SUCCESS, "EU", {18}},
      {"20.0.0 without StoreType", Base("20.0.0").Text(), "FR", "", 4, INVALID_JSON, "EU", {}},
      {"20.0.0 with an empty StoreType", Base("20.0.0").StoreTypes({}).Text(), "FR", "", 4, INVALID_JSON, "EU", {}},
      {"store type listed", apple, "FR", "apple", 4, SUCCESS, "EU", {18}},
      {"store type in another case", apple, "FR", "Apple", 4, Legal::INVALID_STORE_TYPE, "EU", {}},
      {"store type part of a listed one", apple, "FR", "ppl", 4, Legal::INVALID_STORE_TYPE, "EU", {}},
      {"empty store type passes", apple, "FR", "", 4, SUCCESS, "EU", {18}},
      {"empty LegislationTypes",
       R"({"LegislationVersion":"21.0.0","LegislationTypes":[],"StoreType":["apple"],"EU":["FR"]})",
       "FR",
       "",
       4,
       INVALID_JSON,
       "",
       {}},
      {"LegislationTypes not an array",
       R"({"LegislationVersion":"21.0.0","LegislationTypes":"EU","StoreType":["apple"],"EU":["FR"]})",
       "FR",
       "",
       4,
       INVALID_JSON,
       "",
       {}},
      {"game type 6 has no block", apple, "FR", "", 6, SUCCESS, "EU", {}},
      {"game type without a block", apple, "FR", "", 5, SUCCESS, "EU", {}},
      {"non-string elements are skipped",
       R"({"LegislationVersion":"21.0.0","LegislationTypes":[1,null,"EU"],"EU":[7,{"FR":1},"FR"],)"
       R"("StoreType":[true,["apple"],"apple"],"Mixt_Plus":{"EU":{"forbid_chat":[{}]}}})",
       "FR",
       "apple",
       4,
       SUCCESS,
       "EU",
       {18}},
      {"only non-string store types",
       R"({"LegislationVersion":"21.0.0","LegislationTypes":["EU"],"EU":["FR"],"StoreType":[1,2]})",
       "FR",
       "",
       4,
       INVALID_JSON,
       "EU",
       {}},
      {"a country list that is not an array",
       R"({"LegislationTypes":["EU","China"],"EU":"FR","China":["FR"],"Mixt_Plus":{"China":{"forbid_chat":[{}]}}})",
       "FR",
       "",
       4,
       SUCCESS,
       "China",
       {18}},
      {"a block that is not an object",
       R"({"LegislationTypes":["EU"],"EU":["FR"],"Mixt_Plus":{"EU":[{"forbid_chat":[{}]}]}})",
       "FR",
       "",
       4,
       SUCCESS,
       "EU",
       {}},
      {"empty country", apple, "", "", 4, Legal::EMPTY_COUNTRY, "", {}},
      {"game type 0", apple, "FR", "", 0, Legal::INVALID_GAME_TYPE, "", {}},
  };
  // Created before the loop so that it gathers the messages of all rows; the checks after the loop
  // do not tell which row wrote one.
  legaltest::CapturedLog log;
  // An empty pointer, so the users have no store behind them. It is const and cannot be moved
  // from, so UserInfo takes it by reference, and it is declared outside the loop to outlive each
  // user.
  const std::unique_ptr<Legal::UserStore> noStore;
  for (const Case& c : cases) {
    // Each row needs fresh storage: Initialize prefers a document that is already stored, so with
    // a shared one every later row would parse the first row's document.
    std::unique_ptr<Legal::FileStorage> storage = std::make_unique<legaltest::MemoryStorage>();
    Legal::JsonManager manager(storage);
    // Even the rows with broken content are JSON objects, which Initialize accepts; their faults
    // show only in ParseConfigJson. A failure here ends the whole test, while the checks below let
    // the remaining rows run.
    ASSERT_EQ(manager.Initialize(c.document), SUCCESS) << c.what;
    auto user = std::make_shared<Legal::UserInfo>(noStore);
    user->SetCountry(c.country);
    user->SetStoreType(c.storeType);
    user->SetGameType(c.gameType);
    EXPECT_EQ(manager.ParseConfigJson(user), c.code) << c.what;
    const Legal::ComplianceConfig config = manager.Config();
    EXPECT_EQ(config.legislation, c.legislation) << c.what;
    EXPECT_EQ(Ids(config.restrictions), c.ids) << c.what;
  }
  EXPECT_TRUE(log.Sink().Contains(
      "[Legal] - Country US is not part of any of the legislations! It will be set to RestOfTheWorld"));
  // Comes from the row that passes "Apple" against a list holding "apple". The 19.9.9 row passes
  // "Apple" as well, but its version is below the check.
  EXPECT_TRUE(log.Sink().Contains("[Legal] - ParseConfigJson invalid store type received from Game. Apple!"));
  EXPECT_TRUE(log.Sink().Contains("[Legal] - ParseConfigJson invalid json. Missing StoreType! JSON: "));
  EXPECT_TRUE(log.Sink().Contains("[Legal] - ParseConfigJson invalid json. Missing LegislationTypes! JSON: "));
}

TEST(LegalComplianceConfig, TheRecordTextsAndWhatAFailedParseLeaves) {
  std::unique_ptr<Legal::FileStorage> storage = std::make_unique<legaltest::MemoryStorage>();
  Legal::JsonManager manager(storage);
  const std::unique_ptr<Legal::UserStore> noStore;
  auto user = std::make_shared<Legal::UserInfo>(noStore);
  user->SetCountry("CN");
  user->SetGameType(4);
  // Nothing to parse before Initialize.
  EXPECT_EQ(manager.ParseConfigJson(user), INVALID_JSON);
  EXPECT_FALSE(manager.IsInitialized());

  // The versions are read before LegislationTypes fails the parse; a version of another JSON
  // type is ignored.
  ASSERT_EQ(manager.Initialize(
                R"({"LegislationVersion":"21.0.0","JsonVersion":"3","PID":"p","ClientID":7,"LegislationTypes":[]})"),
            SUCCESS);
  EXPECT_TRUE(manager.IsInitialized());
  EXPECT_EQ(manager.ParseConfigJson(user), INVALID_JSON);
  // Read after a failed parse on purpose: the fields filled before the failure stay in the record.
  Legal::ComplianceConfig config = manager.Config();
  EXPECT_EQ(config.legislationVersion, "21.0.0");
  EXPECT_EQ(config.jsonVersion, "3");
  EXPECT_EQ(config.pid, "p");
  // ClientID is the number 7 in the document, so the field keeps its empty default while the
  // string fields around it are filled.
  EXPECT_EQ(config.clientId, "");
  EXPECT_EQ(config.legislation, "");
  manager.ClearConfig();
  EXPECT_EQ(manager.Config().legislationVersion, "");
  // Clearing drops the parsed record only; the manager still counts as initialised.
  EXPECT_TRUE(manager.IsInitialized());
}

TEST(LegalComplianceConfig, TheStandardDocumentAndItsCopies) {
  std::unique_ptr<Legal::FileStorage> storage = std::make_unique<legaltest::MemoryStorage>();
  Legal::JsonManager manager(storage);
  const std::unique_ptr<Legal::UserStore> noStore;
  auto user = std::make_shared<Legal::UserInfo>(noStore);
  user->SetCountry("DE");
  // The document's version is 21.0.0, so a store type that is not empty has to be in its list.
  user->SetStoreType("google");
  user->SetGameType(4);
  ASSERT_EQ(manager.Initialize(ComplianceConfigWriter::Standard().Text()), SUCCESS);
  ASSERT_EQ(manager.ParseConfigJson(user), SUCCESS);
  const Legal::ComplianceConfig copy = manager.Config();
  EXPECT_EQ(copy.legislationVersion, "21.0.0");
  EXPECT_EQ(copy.jsonVersion, "7");
  EXPECT_EQ(copy.pid, "pid-standard");
  EXPECT_EQ(copy.clientId, "client-standard");
  EXPECT_EQ(copy.legislation, "EU");
  EXPECT_EQ(copy.gameTypeName, "Mixt_Plus");
  EXPECT_EQ(Ids(copy.restrictions), (std::vector<std::int32_t>{0, 31, 44, 78}));
  // Clearing the manager's record leaves a copy whole; the next parse fills the record again.
  manager.ClearConfig();
  EXPECT_TRUE(manager.Config().restrictions.empty());
  // Reads through the copy after the manager's record was cleared, so the nested values must live
  // as long as the copy does.
  EXPECT_EQ(copy.restrictions.at(31)[0].at("max_age")->AsInt(), 16);
  // No second Initialize is needed, since the document itself survives ClearConfig.
  ASSERT_EQ(manager.ParseConfigJson(user), SUCCESS);
  EXPECT_EQ(Ids(manager.Config().restrictions), Ids(copy.restrictions));
}

TEST(LegalComplianceConfig, ALaterInitializeKeepsTheStoredDocument) {
  legaltest::CapturedLog log;
  std::unique_ptr<Legal::FileStorage> storage = std::make_unique<legaltest::MemoryStorage>();
  const std::string first = Base("19.0.0").Text();
  {
    // The inner scope destroys the first manager, as the end of a run would, while the storage
    // outlives it and carries the document to the next one.
    Legal::JsonManager manager(storage);
    ASSERT_EQ(manager.Initialize(first), SUCCESS);
    EXPECT_EQ(manager.ConfigText(), first);
  }
  // The next start hands over a newer document: the stored one stays in use.
  Legal::JsonManager manager(storage);
  // SUCCESS here does not mean that the given text was taken, only that the manager has a document
  // to work with.
  ASSERT_EQ(manager.Initialize(Base("21.0.0").StoreTypes({"apple"}).Text()), SUCCESS);
  EXPECT_TRUE(manager.IsInitialized());
  EXPECT_EQ(manager.ConfigText(), first);
  EXPECT_TRUE(log.Sink().Contains("[Legal] - Initialize Already have a json cached..using this one!"));
  const std::unique_ptr<Legal::UserStore> noStore;
  auto user = std::make_shared<Legal::UserInfo>(noStore);
  user->SetCountry("FR");
  user->SetGameType(4);
  ASSERT_EQ(manager.ParseConfigJson(user), SUCCESS);
  // The version tells the documents apart: the one passed second would have given 21.0.0.
  EXPECT_EQ(manager.Config().legislationVersion, "19.0.0");
}

TEST(LegalComplianceConfig, InitializeRefusesWhatCannotBeUsed) {
  std::unique_ptr<Legal::FileStorage> storage = std::make_unique<legaltest::MemoryStorage>();
  Legal::JsonManager manager(storage);
  EXPECT_EQ(manager.Initialize(""), INVALID_JSON);
  // Well-formed JSON, but the top level has to be an object.
  EXPECT_EQ(manager.Initialize("[1,2]"), INVALID_JSON);
  // Larger than the library reads back from its storage.
  const std::uint64_t cap = kiv::PlatformConfig::Instance().legalFileMaxBytes;
  // The wrapping adds 10 characters to the padding, so the text is 10 bytes over the cap. It is a
  // valid object otherwise, which leaves its size as the only ground for refusal.
  std::string huge = "{\"pad\":\"" + std::string(cap, 'x') + "\"}";
  EXPECT_EQ(manager.Initialize(huge), INVALID_JSON);
  EXPECT_FALSE(manager.IsInitialized());
  // The same manager took all three calls, so none of the refused texts may have been kept.
  EXPECT_TRUE(manager.ConfigText().empty());
}

}  // namespace
