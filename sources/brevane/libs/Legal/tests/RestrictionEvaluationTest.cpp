// Restriction blocks read into the restriction map, and both evaluations of the map against the
// user: which condition sets apply, base ids, and every id listed once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Legal/JsonManager.h"
#include "Legal/Restrictions.h"
#include "Legal/UserInfo.h"
#include "LegalTestSupport.h"
#include "testkit/ComplianceConfigWriter.h"

namespace {

using Legal::ComplianceConfig;
using Legal::JsonManager;

// The id that "forbid_chat" resolves to. The table cases put their conditions under that name
// alone, so their outcome is either an empty list or exactly this id.
constexpr std::int32_t kForbidChat = 18;

// The user a case is evaluated for.
struct UserSetup {
  // The defaults describe an unregistered ten-year-old with prior consent who never asked for
  // parental consent, by day and within the daily limit. A case names the members that matter to
  // it and leaves the rest. Designated initialisers must follow declaration order, so moving a
  // member here can stop the tables from compiling.
  std::int32_t age = 10;
  bool registered = false;
  std::int32_t priorConsent = 1;
  std::int32_t parentalConsent = 0;
  // Separate from parentalConsent: in the first evaluation the daily-limit cases turn on
  // parentalConsent, while the request and consent-given cases turn on this one. The tables use -1
  // for not requested, 0 for requested and pending, and 1 or 2 for given.
  std::int32_t parentalConsentExt = -1;
  const char* storeType = "";
  bool nightTime = false;
  bool exceeded = false;
  bool answeredTargetedAds = false;
  std::int32_t acceptedTargetedAds = 0;
  std::int32_t acceptedCrossBorderTransfer = 0;
};

// Parse turns rules into a configuration, User turns a setup into a user record, and First and
// Second run one evaluation each on such a pair. They build new objects at each call, so one table
// row cannot influence the next.
class LegalRestrictionEvaluation : public ::testing::Test {
 protected:
  // The map of a document whose "Mixt_Plus"/"EU" block is the given rules (name, conditions).
  ComplianceConfig Parse(const std::vector<std::pair<std::string, std::string>>& rules) {
    // The rules are found only if the block written here is the one the user below selects:
    // country "FR" belongs to the "EU" legislation, and game type 4 goes with "Mixt_Plus".
    // Changing one side without the other leaves the map without the rules.
    testkit::ComplianceConfigWriter writer;
    writer.Version("21.0.0").Legislation("EU", {"FR"}).StoreTypes({"apple"});
    for (const auto& [name, conditions] : rules) writer.Restriction("Mixt_Plus", "EU", name, conditions);
    std::unique_ptr<Legal::FileStorage> storage = std::make_unique<legaltest::MemoryStorage>();
    // The manager takes the pointer by reference, so storage is declared first and outlives it.
    JsonManager manager(storage);
    // The text has to be accepted before ParseConfigJson can pick a block from it. EXPECT is used
    // because the ASSERT macros need a function that returns void.
    EXPECT_EQ(manager.Initialize(writer.Text()), Legal::SUCCESS);
    auto parser = std::make_shared<Legal::UserInfo>(noStore_);
    parser->SetCountry("FR");
    parser->SetGameType(4);
    EXPECT_EQ(manager.ParseConfigJson(parser), Legal::SUCCESS);
    // Returned by value, since the manager and its storage end with this call while the tests go
    // on reading the map.
    return manager.Config();
  }

  // Turns a setup into a record through the public setters, some of which change other members
  // too, so their order counts.
  std::shared_ptr<Legal::UserInfo> User(const UserSetup& setup) {
    auto user = std::make_shared<Legal::UserInfo>(noStore_);
    user->SetAge(setup.age);
    user->SetRegistered(setup.registered);
    // Must come after SetAge and SetRegistered, which both reset prior consent to 0. Set earlier,
    // a case's value of 1 would be lost and the "prior_cons" rows would be judged for the wrong
    // user.
    user->SetPriorConsent(setup.priorConsent);
    user->SetParentalConsent(setup.parentalConsent);
    user->SetParentalConsentExt(setup.parentalConsentExt);
    user->SetStoreType(setup.storeType);
    user->SetNightTime(setup.nightTime);
    user->SetExceededDailyTimeLimit(setup.exceeded);
    user->SetAnsweredTargetedAds(setup.answeredTargetedAds);
    user->SetAcceptedTargetedAds(setup.acceptedTargetedAds);
    user->SetAcceptedCrossBorderTransfer(setup.acceptedCrossBorderTransfer);
    return user;
  }

  // SUCCESS is expected even when no set applies: the code tells that the map could be evaluated,
  // and an empty list is a normal answer. A row that does not apply therefore shows up as an empty
  // list, not as an error.
  std::vector<std::int32_t> First(const ComplianceConfig& config, const UserSetup& setup) {
    std::vector<std::int32_t> out;
    EXPECT_EQ(JsonManager::ExtractRestrictionsFromJsonInfo(config, User(setup), out), Legal::SUCCESS);
    return out;
  }
  // Takes the same input as First, so a different answer comes from the evaluation itself. For
  // {"min_age":13} and age 13, First gives an empty list and Second gives 18.
  std::vector<std::int32_t> Second(const ComplianceConfig& config, const UserSetup& setup) {
    std::vector<std::int32_t> out;
    EXPECT_EQ(JsonManager::ExtractRestrictionsFromJsonInfo2(config, User(setup), out), Legal::SUCCESS);
    return out;
  }

  // Stays null, since the evaluations need only the members held in memory. It is a fixture member
  // because UserInfo takes the pointer by reference and the users outlive the helper that builds
  // them.
  std::unique_ptr<Legal::UserStore> noStore_;
};

TEST_F(LegalRestrictionEvaluation, TheBlockIsReadIntoTypedSetsUnderBaseAndUnknownIds) {
  const ComplianceConfig config = Parse({
      {"forbid_chat", "[{}]"},
      {"forbid_ads", R"([{"registered":true}])"},
      {"forbid_social_features_26", R"([{"min_age":1.5,"max_age":12,"x":null,"y":[1],"z":{},"big":3000000000}])"},
      {"no_such_restriction", R"([{"store_type":"apple"}])"},
      {"another_unknown", R"([{"max_age":7},5,"s",{"max_age":7,"max_age":9}])"},
      {"forbid_promo_tags", R"({"max_age":7})"},
  });
  const Legal::RestrictionMap& map = config.restrictions;
  // Six rules give five entries, under 18, 55, 20, 84 and 53, because the two unknown names end up
  // under the same id.
  ASSERT_EQ(map.size(), 5u);
  EXPECT_EQ(map.at(kForbidChat).size(), 1u);
  EXPECT_TRUE(map.at(kForbidChat)[0].empty());
  // A boolean is ignored: an empty set, which always applies.
  EXPECT_TRUE(map.at(55)[0].empty());
  // The variant keeps its own id in the map; only the 32-bit integer survives.
  const Legal::ConditionSet& social = map.at(20)[0];
  // Of the six members, min_age is a fraction, x is null, y and z are containers, and 3000000000
  // is above the 32-bit maximum of 2147483647. That leaves max_age.
  ASSERT_EQ(social.size(), 1u);
  EXPECT_TRUE(social.at("max_age")->IsInt());
  EXPECT_EQ(social.at("max_age")->AsInt(), 12);
  // Unknown names share 84, the later one staying; non-objects are skipped; a repeated key keeps
  // its later value.
  ASSERT_EQ(map.at(Legal::kNoRestriction).size(), 2u);
  // The number 5 and the text "s" leave no gap, so the second object moves up to index 1. The size
  // of 2 also shows that the list of "no_such_restriction", which had one set, was replaced and
  // not extended.
  EXPECT_EQ(map.at(Legal::kNoRestriction)[1].at("max_age")->AsInt(), 9);
  // A value that is not an array gives an empty list: it never applies.
  EXPECT_TRUE(map.at(53).empty());

  // Both evaluations: the empty sets apply to everyone; the variant reports its base.
  const UserSetup adult{.age = 30};
  // At age 30 the max_age bounds 12, 7 and 9 all fail, and id 53 has no set that could apply. What
  // remains are the two empty sets, reported in ascending id order.
  EXPECT_EQ(First(config, adult), (std::vector<std::int32_t>{kForbidChat, 55}));
  EXPECT_EQ(Second(config, adult), (std::vector<std::int32_t>{kForbidChat, 55}));
  // Age 5 is below 12, so the variant 20 applies and is reported as its base 19. It is also below
  // 7 and 9, so both sets under 84 match, yet 84 appears once. The store type changes nothing
  // here, as the rule that asked for it was replaced.
  const UserSetup child{.age = 5, .storeType = "apple"};
  EXPECT_EQ(Second(config, child), (std::vector<std::int32_t>{kForbidChat, 19, 55, Legal::kNoRestriction}));
}

TEST_F(LegalRestrictionEvaluation, EachIdIsListedOnceAtItsFirstAddition) {
  // "forbid_ads_48" has id 56 and base 55, so it stands apart from "forbid_ads" in the map but
  // reports the same id. It is written first on purpose of order: the expected lists below still
  // begin with 18, so they follow the ids and not the order in the document.
  const ComplianceConfig config = Parse({
      {"forbid_ads_48", R"([{},{"max_age":18}])"},
      {"forbid_ads", R"([{"registered":0},{}])"},
      {"forbid_chat", R"([{"max_age":18},{"registered":0}])"},
  });
  // All six sets match this user: age 10 is below 18, the user is unregistered, and empty sets
  // match anyone. The six matches must shrink to two ids, once within a single list of sets and
  // once across a base and its variant.
  const UserSetup child{.age = 10};
  EXPECT_EQ(First(config, child), (std::vector<std::int32_t>{kForbidChat, 55}));
  EXPECT_EQ(Second(config, child), (std::vector<std::int32_t>{kForbidChat, 55}));
}

// An empty map is an error and not a case of nothing applying: the code is INVALID_JSON, whereas a
// filled map without a match gives SUCCESS. The list handed in stays empty.
TEST_F(LegalRestrictionEvaluation, AnEmptyMapIsInvalidForBothEvaluations) {
  // Created before the calls, so that the lines they log are captured.
  legaltest::CapturedLog log;
  const ComplianceConfig empty;
  std::vector<std::int32_t> out;
  EXPECT_EQ(JsonManager::ExtractRestrictionsFromJsonInfo(empty, User({}), out), Legal::INVALID_JSON);
  EXPECT_EQ(JsonManager::ExtractRestrictionsFromJsonInfo2(empty, User({}), out), Legal::INVALID_JSON);
  EXPECT_TRUE(out.empty());
  // In the searched text a space follows the function name, so a line naming
  // ExtractRestrictionsFromJsonInfo2 would not satisfy it.
  EXPECT_TRUE(log.Sink().Contains("[Legal] - ExtractRestrictionsFromJsonInfo invalid json!"));
}

// One table row: the label printed on failure, the complete JSON value stored under "forbid_chat",
// the user, and whether the id is expected.
struct Case {
  const char* what;
  const char* conditions;
  // A row that gives {} gets the UserSetup defaults, so it is judged for an unregistered
  // ten-year-old with prior consent.
  UserSetup user;
  bool applies;
};

// This evaluation runs several separate checks, and a set applies as soon as one of them takes it,
// even if another would refuse it. With {"exceeded_daily_time_limit":1,"max_age":18}, a
// 17-year-old within the limit is taken by the age check. An 18-year-old who exceeded it is taken
// by the daily check, and a 19-year-old by neither. When changing one check, look at what the
// others accept for the same keys.
TEST_F(LegalRestrictionEvaluation, FirstEvaluation) {
  // The daily and night rows for min_age use an age equal to the bound, because the age check
  // refuses equality and so cannot hide the result of the check under test. "prior_cons" matches
  // the opposite of the user's value: 0 applies at consent 1, and 1 applies at consent 0. A store
  // type is looked for as a case-sensitive piece of the whole condition text, so "ppl" is found in
  // "apple,google". An empty store type is refused, although an empty text occurs in any text.
  const Case cases[] = {
      // Age and store: exclusive bounds.
      {"min_age equal", R"([{"min_age":13}])", {.age = 13}, false},
      {"min_age below", R"([{"min_age":13}])", {.age = 14}, true},
      {"max_age equal", R"([{"max_age":13}])", {.age = 13}, false},
      {"max_age above", R"([{"max_age":13}])", {.age = 12}, true},
      {"min_age as text", R"([{"min_age":"1"}])", {.age = 13}, false},
      {"registered excludes age check", R"([{"registered":1,"max_age":99}])", {.age = 13}, false},
      {"store substring", R"([{"store_type":"apple,google"}])", {.storeType = "ppl"}, true},
      {"store word", R"([{"store_type":"apple,google"}])", {.storeType = "google"}, true},
      {"store case", R"([{"store_type":"apple,google"}])", {.storeType = "Apple"}, false},
      {"store empty", R"([{"store_type":"apple,google"}])", {.storeType = ""}, false},
      {"prior_cons 0, consent 1", R"([{"prior_cons":0}])", {.priorConsent = 1}, true},
      {"prior_cons 0, consent 0", R"([{"prior_cons":0}])", {.priorConsent = 0}, false},
      {"prior_cons 1, consent 0", R"([{"prior_cons":1}])", {.priorConsent = 0}, true},
      // Daily limit and night time: inclusive bounds.
      {"daily min_age equal", R"([{"exceeded_daily_time_limit":1,"min_age":13}])", {.age = 13, .exceeded = true}, true},
      {"daily not exceeded", R"([{"exceeded_daily_time_limit":1,"min_age":13}])", {.age = 13}, false},
      {"daily max_age equal", R"([{"exceeded_daily_time_limit":1,"max_age":18}])", {.age = 18, .exceeded = true}, true},
      {"daily over max_age", R"([{"exceeded_daily_time_limit":1,"max_age":18}])", {.age = 19, .exceeded = true}, false},
      // The age-and-store check takes this set for every minor, limit reached or not.
      {"daily minor, not exceeded", R"([{"exceeded_daily_time_limit":1,"max_age":18}])", {.age = 17}, true},
      {"daily needs consent",
       R"([{"exceeded_daily_time_limit":1,"parental_consent":1}])",
       {.parentalConsent = 0, .exceeded = true},
       false},
      {"daily with consent",
       R"([{"exceeded_daily_time_limit":1,"parental_consent":1}])",
       {.parentalConsent = 1, .exceeded = true},
       true},
      {"night min_age equal", R"([{"night_time_active":1,"min_age":13}])", {.age = 13, .nightTime = true}, true},
      {"night by day", R"([{"night_time_active":1,"min_age":13}])", {.age = 13}, false},
      // Unregistered users.
      {"registered 0, consent 1", R"([{"registered":0}])", {.priorConsent = 1}, true},
      {"registered 0, consent 0", R"([{"registered":0}])", {.priorConsent = 0}, true},
      {"prior_cons 1 while consent 1", R"([{"registered":0,"prior_cons":1}])", {.priorConsent = 1}, false},
      {"prior_cons 1 while consent 0", R"([{"registered":0,"prior_cons":1}])", {.priorConsent = 0}, true},
      {"guest mode 0", R"([{"registered":0,"guest_mode":0}])", {}, false},
      {"guest mode 1", R"([{"registered":0,"guest_mode":1}])", {}, true},
      {"registered user", R"([{"registered":0}])", {.registered = true}, false},
      // Consent requests.
      {"not requested yet",
       R"([{"requested_parental_consent":0}])",
       {.registered = true, .parentalConsentExt = -1},
       true},
      {"requested", R"([{"requested_parental_consent":1}])", {.registered = true, .parentalConsentExt = 0}, true},
      {"requested, other state",
       R"([{"requested_parental_consent":1}])",
       {.registered = true, .parentalConsentExt = -1},
       false},
      {"requested, unregistered", R"([{"requested_parental_consent":0}])", {.parentalConsentExt = -1}, false},
      {"minor without consent",
       R"([{"registered":1,"max_age":16,"parental_consent":0}])",
       {.age = 10, .registered = true, .parentalConsentExt = 0},
       true},
      {"adult without consent",
       R"([{"registered":1,"max_age":16,"parental_consent":0}])",
       {.age = 16, .registered = true, .parentalConsentExt = 0},
       false},
      // Consent given.
      {"consent given",
       R"([{"registered":1,"parental_consent":1}])",
       {.registered = true, .parentalConsentExt = 1},
       true},
      {"consent state 2 minor",
       R"([{"registered":1,"max_age":16}])",
       {.age = 10, .registered = true, .parentalConsentExt = 2},
       true},
      {"consent state 2 at max_age",
       R"([{"registered":1,"max_age":16}])",
       {.age = 16, .registered = true, .parentalConsentExt = 2},
       false},
      {"consent state 1 needs the key",
       R"([{"registered":1,"max_age":16}])",
       {.age = 10, .registered = true, .parentalConsentExt = 1},
       false},
      {"consent given, night set",
       R"([{"registered":1,"parental_consent":1,"night_time_active":1}])",
       {.registered = true, .parentalConsentExt = 1},
       false},
      {"consent given, unregistered", R"([{"registered":1,"parental_consent":1}])", {.parentalConsentExt = 1}, false},
  };
  // A configuration is parsed for each row, so the map holds that row's sets and nothing else.
  for (const Case& c : cases) {
    const ComplianceConfig config = Parse({{"forbid_chat", c.conditions}});
    const std::vector<std::int32_t> out = First(config, c.user);
    // An EXPECT lets the loop go on after a mismatch, so one run reports all failing rows by their
    // label.
    EXPECT_EQ(!out.empty(), c.applies) << c.what;
    // An unexpectedly empty list was already reported above; the content is compared only when
    // there is some.
    if (!out.empty()) {
      EXPECT_EQ(out, std::vector<std::int32_t>{kForbidChat}) << c.what;
    }
  }
}

// Here one rule covers the whole set: the keys this evaluation knows must all pass, and one
// failure rejects the set. {"max_age":18,"registered":1} fails for an unregistered ten-year-old
// although 10 is below 18. Keys it does not know, and "guest_mode", are passed over, so a set made
// of those alone applies to everyone. A known key with the wrong JSON type fails instead of being
// skipped.
TEST_F(LegalRestrictionEvaluation, SecondEvaluation) {
  // min_age is inclusive and max_age exclusive, so bands that share a bound do not overlap: at 13,
  // {"min_age":13} applies and {"max_age":13} does not. The consent and request rows set
  // registered where they expect a match, because the same consent state fails for an unregistered
  // user. A "requested_parental_consent" of 1 matches state 0, a value of 0 matches state -1, and
  // state 1 no longer counts as requested.
  const Case cases[] = {
      {"min_age equal", R"([{"min_age":13}])", {.age = 13}, true},
      {"min_age above", R"([{"min_age":13}])", {.age = 12}, false},
      {"max_age equal", R"([{"max_age":13}])", {.age = 13}, false},
      {"max_age above", R"([{"max_age":13}])", {.age = 12}, true},
      {"wrong kind fails", R"([{"min_age":"13"}])", {.age = 30}, false},
      {"registered 1", R"([{"registered":1}])", {.registered = true}, true},
      {"registered 1, guest", R"([{"registered":1}])", {}, false},
      {"registered 0", R"([{"registered":0}])", {}, true},
      {"prior_cons 1, consent 0", R"([{"prior_cons":1}])", {.priorConsent = 0}, true},
      {"prior_cons 1, consent 1", R"([{"prior_cons":1}])", {.priorConsent = 1}, false},
      {"prior_cons 0, consent 1", R"([{"prior_cons":0}])", {.priorConsent = 1}, true},
      {"cross border equal", R"([{"accepted_cross_border_transfer":1}])", {.acceptedCrossBorderTransfer = 1}, true},
      {"cross border differs", R"([{"accepted_cross_border_transfer":1}])", {}, false},
      {"targeted ads equal", R"([{"accepted_targeted_ads":0}])", {}, true},
      {"targeted ads differs", R"([{"accepted_targeted_ads":0}])", {.acceptedTargetedAds = 2}, false},
      {"answered", R"([{"answered_targeted_ads":1}])", {.answeredTargetedAds = true}, true},
      {"not answered", R"([{"answered_targeted_ads":1}])", {}, false},
      {"store substring", R"([{"store_type":"apple,google"}])", {.storeType = "ppl"}, true},
      {"store empty", R"([{"store_type":"apple,google"}])", {}, false},
      {"store as number", R"([{"store_type":1}])", {.storeType = "1"}, false},
      {"consent 1, given", R"([{"parental_consent":1}])", {.registered = true, .parentalConsentExt = 2}, true},
      {"consent 1, unregistered", R"([{"parental_consent":1}])", {.parentalConsentExt = 2}, false},
      {"consent 0, none", R"([{"parental_consent":0}])", {.registered = true, .parentalConsentExt = 0}, true},
      {"night 1 at night", R"([{"night_time_active":1}])", {.nightTime = true}, true},
      {"night 1 by day", R"([{"night_time_active":1}])", {}, false},
      {"limit 0 not exceeded", R"([{"exceeded_daily_time_limit":0}])", {}, true},
      {"limit 0 exceeded", R"([{"exceeded_daily_time_limit":0}])", {.exceeded = true}, false},
      {"requested 1", R"([{"requested_parental_consent":1}])", {.registered = true, .parentalConsentExt = 0}, true},
      {"requested 0", R"([{"requested_parental_consent":0}])", {.registered = true, .parentalConsentExt = -1}, true},
      {"requested 0, unregistered", R"([{"requested_parental_consent":0}])", {.parentalConsentExt = -1}, false},
      {"requested 1, other state",
       R"([{"requested_parental_consent":1}])",
       {.registered = true, .parentalConsentExt = 1},
       false},
      {"guest_mode not looked at", R"([{"guest_mode":0}])", {}, true},
      {"unknown key not looked at", R"([{"colour":3}])", {}, true},
      {"every key must pass", R"([{"max_age":18,"registered":1}])", {.age = 10}, false},
  };
  for (const Case& c : cases) {
    const ComplianceConfig config = Parse({{"forbid_chat", c.conditions}});
    // The only step that differs from the loop of FirstEvaluation; the expectations on the result
    // are the same.
    const std::vector<std::int32_t> out = Second(config, c.user);
    EXPECT_EQ(!out.empty(), c.applies) << c.what;
    if (!out.empty()) {
      EXPECT_EQ(out, std::vector<std::int32_t>{kForbidChat}) << c.what;
    }
  }
}

// Runs the whole path on a full configuration instead of a single rule: the user's country and
// game type select the block, and the same user is then evaluated against it.
TEST_F(LegalRestrictionEvaluation, TheStandardConfigurationForAChineseMinor) {
  std::unique_ptr<Legal::FileStorage> storage = std::make_unique<legaltest::MemoryStorage>();
  JsonManager manager(storage);
  ASSERT_EQ(manager.Initialize(testkit::ComplianceConfigWriter::Standard().Text()), Legal::SUCCESS);
  // Consent state 0 with a registered user stands for a request still pending. The exceeded flag
  // keeps its default of false, which is why sets that need the limit to be reached stay out.
  auto user = User({.age = 12,
                    .registered = true,
                    .priorConsent = 0,
                    .parentalConsentExt = 0,
                    .storeType = "apple",
                    .nightTime = true});
  // Country and game type are not part of UserSetup, and ParseConfigJson uses them to choose the
  // block, so they are set before it runs.
  user->SetCountry("CN");
  user->SetGameType(4);
  ASSERT_EQ(manager.ParseConfigJson(user), Legal::SUCCESS);
  // Confirms that "CN" was mapped to its legislation, so a wrong id list below cannot be blamed on
  // a wrong block.
  EXPECT_EQ(manager.Config().legislation, "China");
  std::vector<std::int32_t> out;
  ASSERT_EQ(JsonManager::ExtractRestrictionsFromJsonInfo2(manager.Config(), user, out), Legal::SUCCESS);
  // Age gate, daily limit bookkeeping, night-time ban and the pending consent; not the real-name
  // registration (registered) nor the daily limit (not exceeded).
  EXPECT_EQ(out, (std::vector<std::int32_t>{0, 45, 61, 67}));
}

}  // namespace
