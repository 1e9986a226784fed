// The reward packs and pools: read from the rewards database, replaced from the online
// configuration's sections, and the notices of granted rewards.
#include <gtest/gtest.h>

#include <json/reader.h>

#include <memory>
#include <string>
#include <vector>

#include "GameLevel/RunScreens.h"
#include "GameModes/PopUpGate.h"
#include "Rewards/Logic/RewardLogicPool.h"
#include "Rewards/Logic/RewardLogicSpoils.h"
#include "Rewards/Logic/RewardLogicValue.h"
#include "Rewards/RewardsManager.h"
#include "Screens/ScreenManager.h"
#include "testkit/LogCapture.h"

namespace {

// A text that does not parse fails the test with the parser's message, but a value is still
// returned and the test goes on.
Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text << errors;
  return value;
}

// Lists the names in load order as std::string, whose comparison minds case; kiv::String ignores
// it and would hide a change of spelling.
std::vector<std::string> PackNames(const RewardsManager& rewards) {
  std::vector<std::string> names;
  for (const auto& pack : rewards.Packs()) names.emplace_back(pack->name.CStr());
  return names;
}

std::vector<std::string> PoolNames(const RewardsManager& rewards) {
  std::vector<std::string> names;
  for (const auto& pool : rewards.Pools()) names.emplace_back(pool->name.CStr());
  return names;
}

// The reward a Value logic holds; fails the test for another kind.
RewardData ValueOf(const RewardLogic& logic) {
  const RewardLogicValue* value = kiv::Cast<RewardLogicValue>(logic.Get());
  EXPECT_NE(value, nullptr);
  // The expectation above does not stop the test, so a default reward stands in for the null
  // pointer.
  return value ? value->reward : RewardData{};
}

// Compares field by field, in the order RewardData is initialised in these tests: type, character,
// param, booster, amount. The param goes through std::string so that its case counts too, and the
// label tells which case of a table failed.
void ExpectReward(const RewardData& reward, const RewardData& expected, const std::string& where) {
  EXPECT_EQ(reward.type, expected.type) << where;
  EXPECT_EQ(reward.character, expected.character) << where;
  EXPECT_EQ(std::string(reward.param.CStr()), std::string(expected.param.CStr())) << where;
  EXPECT_EQ(reward.booster, expected.booster) << where;
  EXPECT_EQ(reward.amount, expected.amount) << where;
}

// Four packs and one pool. In the pool, the item of ratio 0 and the one without a ratio get no
// entry, which leaves ratios 1 and 3. The second logic is spelled "pool" in small letters to show
// that the case of a kind does not matter.
constexpr const char* kDatabase =
    "<rewards>"
    "<packs>"
    "<pack name=\"Welcome\"><items>"
    "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"100\"/>"
    "<item logic=\"pool\" param=\"common\"/>"
    "<item logic=\"Spoils\" type=\"HardCurrency\"/>"
    "<item logic=\"Lottery\" type=\"SoftCurrency\" amount=\"5\"/>"
    "</items></pack>"
    // Every element from the first "pack" on is a pack, whatever it is called (one without a name
    // is a pack without a name).
    "<other/><pack name=\"daily\"/><extra name=\"late\"/>"
    "</packs>"
    "<pools><pool name=\"common\"><items>"
    "<item type=\"SoftCurrency\" amount=\"10\" ratio=\"1\"/>"
    "<item type=\"HardCurrency\" amount=\"1\" ratio=\"0\"/>"
    "<item type=\"Booster\" param=\"magnet\" amount=\"2\" ratio=\"3\"/>"
    "<item type=\"Energy\" amount=\"4\"/>"
    "</items></pool></pools>"
    "</rewards>";

// Reads the database once and follows it from pack names to logics to pool shares, then reads it a
// second time to show that loading only appends.
TEST(RewardsManager, TheDatabaseGivesPacksWithTheirLogicsAndPoolsWithProbabilities) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(kDatabase));
  // Has to exist before LoadXml, since the error line of the unknown "Lottery" kind is written
  // during the read.
  testkit::LogCapture log;
  NullRunScreens screens;
  RewardsManager rewards(screens);
  EXPECT_EQ(RewardsManager::Instance(), &rewards);
  EXPECT_TRUE(rewards.IsKindOf(LevelManagerBase::StaticTypeId()));
  EXPECT_STREQ(rewards.GetTypeName(), "RewardsManager");
  rewards.LoadXml(document);

  // The empty name belongs to the "other" element, which comes after the first pack and so counts
  // as one.
  EXPECT_EQ(PackNames(rewards), (std::vector<std::string>{"Welcome", "", "daily", "late"}));
  const RewardPack* welcome = rewards.FindPack(kiv::String("WELCOME"));
  ASSERT_NE(welcome, nullptr);
  ASSERT_EQ(welcome->logics.size(), 4u);
  // The item sets only type and amount; character and booster keep the 10 and 8 a reward starts
  // from.
  ExpectReward(ValueOf(welcome->logics[0]), RewardData{0, 10, kiv::String(), 8, 100}, "value");
  const RewardLogicPool* pool = kiv::Cast<RewardLogicPool>(welcome->logics[1].Get());
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(std::string(pool->poolName.CStr()), "common");
  const RewardLogicSpoils* spoils = kiv::Cast<RewardLogicSpoils>(welcome->logics[2].Get());
  ASSERT_NE(spoils, nullptr);
  EXPECT_EQ(spoils->rewardType, 1);
  // An unknown kind keeps its place as an empty handle, with the kind's error line.
  EXPECT_EQ(welcome->logics[3].Get(), nullptr);
  EXPECT_TRUE(log.Contains("[RewardLogicTypeDef] Name of value is wrong or unhandled. Value - 'Lottery'."));

  EXPECT_EQ(PoolNames(rewards), std::vector<std::string>{"common"});
  const RewardPool* common = rewards.FindPool(kiv::String("Common"));
  ASSERT_NE(common, nullptr);
  // Of four items two remain, with a sum of 4: 1/4 gives 0.25 and 3/4 gives 0.75.
  ASSERT_EQ(common->entries.size(), 2u);
  ExpectReward(common->entries[0].reward, RewardData{0, 10, kiv::String(), 8, 10}, "pool entry 0");
  EXPECT_DOUBLE_EQ(common->entries[0].probability, 0.25);
  ExpectReward(common->entries[1].reward, RewardData{4, 10, kiv::String(), 0, 2}, "pool entry 1");
  EXPECT_DOUBLE_EQ(common->entries[1].probability, 0.75);
  EXPECT_EQ(rewards.FindPack(kiv::String("missing")), nullptr);

  // A second read adds to what is there.
  rewards.LoadXml(document);
  // Four packs and four more of the same names make 8. The lookup still returns the first
  // "Welcome" at its old address, because the list holds pointers and its growth does not move the
  // packs themselves.
  EXPECT_EQ(rewards.Packs().size(), 8u);
  EXPECT_EQ(rewards.FindPack(kiv::String("welcome")), welcome);
}

// Covers an empty text, a root without lists, lists nested one level too deep, and a "packs" whose
// only child is not called "pack", so that there is no first one to start from.
TEST(RewardsManager, ADocumentWithoutTheListsGivesNothing) {
  for (const char* xml : {"", "<rewards/>", "<rewards><other><packs><pack name=\"d\"/></packs></other></rewards>",
                          "<rewards><packs><item name=\"x\"/></packs></rewards>"}) {
    pugi::xml_document document;
    // The result is not asserted here, because the empty text does not parse; the manager then
    // reads a document without a root element.
    document.load_string(xml);
    NullRunScreens screens;
    RewardsManager rewards(screens);
    rewards.LoadXml(document);
    EXPECT_TRUE(rewards.Packs().empty()) << xml;
    EXPECT_TRUE(rewards.Pools().empty()) << xml;
  }
}

// Each case writes one reward in both formats and expects the same fields and the same number of
// error lines, which keeps the two readers in step.
TEST(RewardsManager, RewardsReadTheSameFromXmlAndJson) {
  // The starting value of each read; a case that expects it shows that the reader changed nothing,
  // not even the amount.
  const RewardData untouched{0, 10, kiv::String(), 8, 0};
  struct Case {
    const char* xml;
    const char* json;
    RewardData expected;
    const char* errorLine;  // null: no error line
  };
  // An unknown booster name still takes the type and the amount and gives booster 8, whereas an
  // unknown character or a missing buddy name rejects the whole reward. In the last case the type
  // is absent in XML and an array in JSON, and both read as an empty name. The param 7 in JSON
  // likewise counts as no name.
  const Case cases[] = {
      {"type=\"booster\" param=\"Invincible\" amount=\"3\"", R"({"type":"booster","param":"Invincible","amount":3})",
       RewardData{4, 10, kiv::String(), 2, 3}, nullptr},
      {"type=\"Booster\" param=\"nothing\" amount=\"1\"", R"({"type":"Booster","param":"nothing","amount":1})",
       RewardData{4, 10, kiv::String(), 8, 1}, nullptr},
      {"type=\"CharacterCard\" param=\"brusk\" amount=\"1\"", R"({"type":"CharacterCard","param":"brusk","amount":1})",
       RewardData{2, 1, kiv::String(), 8, 1}, nullptr},
      // An unknown character or an empty buddy leaves the reward as it was.
      {"type=\"CharacterCard\" param=\"Nobody\" amount=\"1\"",
       R"({"type":"CharacterCard","param":"Nobody","amount":1})", untouched, nullptr},
      {"type=\"BuddyCard\" amount=\"2\"", R"({"type":"BuddyCard","param":7,"amount":2})", untouched, nullptr},
      {"type=\"BuddyCard\" param=\"Kib_pim\" amount=\"2\"", R"({"type":"BuddyCard","param":"Kib_pim","amount":2})",
       RewardData{3, 10, kiv::String("Kib_pim"), 8, 2}, nullptr},
      {"type=\"energy\" amount=\"5\"", R"({"type":"energy","amount":5})", RewardData{5, 10, kiv::String(), 8, 5},
       nullptr},
      {"type=\"Coins\" amount=\"5\"", R"({"type":"Coins","amount":5})", untouched,
       "[RewardItemTypeDef] Name of value is wrong or unhandled. Value - 'Coins'."},
      {"amount=\"5\"", R"({"type":["SoftCurrency"],"amount":5})", untouched,
       "[RewardItemTypeDef] Name of value is wrong or unhandled. Value - ''."},
  };
  for (const Case& c : cases) {
    for (const bool json : {false, true}) {
      // Created anew for each read, so that the count below covers this read alone.
      testkit::LogCapture log;
      RewardData reward = untouched;
      if (json) {
        ReadRewardJson(reward, ParseJson(c.json));
      } else {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string((std::string("<item ") + c.xml + "/>").c_str()));
        ReadRewardXml(reward, document.first_child());
      }
      const std::string where = json ? c.json : c.xml;
      ExpectReward(reward, c.expected, where);
      // Counted as well as matched, so a line written twice or a line in a case that expects none
      // also fails.
      EXPECT_EQ(log.Count("[RewardItemTypeDef]"), c.errorLine ? 1u : 0u) << where;
      if (c.errorLine) {
        EXPECT_TRUE(log.Contains(c.errorLine)) << where;
      }
    }
  }
}

// Amounts are read leniently by type but strictly by range: a value of the wrong type becomes 0,
// while a number that does not fit leaves the reward as it was.
TEST(RewardsManager, JsonAmountsOfEveryKind) {
  struct Case {
    const char* amount;
    std::int32_t expected;
  };
  // A fraction is cut, not rounded, so 3.9 gives 3. True counts as 1, and a number in quotes is
  // text and gives 0. The last value is the largest int32 and must still pass.
  const Case cases[] = {
      {"250", 250}, {"3.9", 3},       {"true", 1},
      {"false", 0}, {"\"250\"", 0},   {"null", 0},
      {"[1]", 0},   {"{\"a\":1}", 0}, {"2147483647", 2147483647},
  };
  for (const Case& c : cases) {
    RewardData reward;
    ReadRewardJson(reward, ParseJson(std::string(R"({"type":"SoftCurrency","amount":)") + c.amount + "}"));
    EXPECT_EQ(reward.amount, c.expected) << c.amount;
  }
  // A negative amount or one past the int32 range is refused with a line, in JSON and in XML, and
  // the reward keeps what it held (as written it was cast).
  const RewardData held{1, 10, kiv::String(), 8, 4};
  // 2147483648 is one past the largest int32, and 18446744073709551615 is the largest unsigned
  // 64-bit value, which must not wrap round to -1 or be cut to fit. In XML "-1e20" reads as -1 and
  // is still refused for being negative.
  for (const char* amount : {"-4", "-3.9", "2147483648", "1e20", "-1e20", "18446744073709551615"}) {
    for (const bool json : {false, true}) {
      testkit::LogCapture log;
      RewardData reward = held;
      if (json) {
        ReadRewardJson(reward, ParseJson(std::string(R"({"type":"SoftCurrency","amount":)") + amount + "}"));
      } else {
        pugi::xml_document document;
        document.load_string((std::string("<item type=\"SoftCurrency\" amount=\"") + amount + "\"/>").c_str());
        ReadRewardXml(reward, document.first_child());
        // The 1 that is read is a valid amount, so this one combination is not refused and must
        // leave before the checks below.
        if (std::string(amount) == "1e20") continue;  // XML reads the leading digits: 1
      }
      // The whole reward is compared, as the type in the text differs from the one held: a refused
      // amount must not let the new type through.
      ExpectReward(reward, held, amount);
      EXPECT_EQ(log.Count("[RewardData] amount "), 1u) << amount << (json ? " json" : " xml");
    }
  }
  // A value that is neither an object nor null reads nothing.
  RewardData reward{1, 2, kiv::String(), 3, 4};
  ReadRewardJson(reward, ParseJson("[1, 2]"));
  ExpectReward(reward, RewardData{1, 2, kiv::String(), 3, 4}, "array");
}

// Starts each test from a small database of two packs and one pool, so that the online sections
// have something to replace.
class OnlineSectionsTest : public ::testing::Test {
 protected:
  OnlineSectionsTest() {
    pugi::xml_document document;
    document.load_string(
        "<rewards><packs><pack name=\"Welcome\"><items>"
        "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"100\"/></items></pack>"
        "<pack name=\"daily\"><items><item logic=\"Value\" type=\"HardCurrency\" amount=\"1\"/></items></pack></packs>"
        "<pools><pool name=\"common\"><items><item type=\"Energy\" amount=\"1\" ratio=\"1\"/></items></pool>"
        "</pools></rewards>");
    rewards_.LoadXml(document);
  }
  // Gives -1 when the pack is missing or does not hold exactly one logic. A negative amount is
  // refused on reading, so -1 cannot be mistaken for a real one.
  std::int32_t WelcomeAmount() {
    const RewardPack* pack = rewards_.FindPack(kiv::String("welcome"));
    return pack && pack->logics.size() == 1 ? ValueOf(pack->logics[0]).amount : -1;
  }

  NullRunScreens screens_;
  RewardsManager rewards_{screens_};
};

// A replacement keeps the position of the pack it replaces and takes the spelling of the new name:
// "WELCOME" stays first, and "event" goes to the end.
TEST_F(OnlineSectionsTest, APackOfTheSameNameInAnotherCaseIsReplacedAndANewOneAppended) {
  rewards_.LoadPacksJson(ParseJson(R"([
      {"name": "WELCOME", "items": [{"logic": "Value", "type": "SoftCurrency", "amount": 500}]},
      {"name": "event", "items": [{"logic": "Pool", "param": "common"}, {"logic": "Spoils", "type": "Booster"}]}
  ])"));
  EXPECT_EQ(PackNames(rewards_), (std::vector<std::string>{"WELCOME", "daily", "event"}));
  EXPECT_EQ(WelcomeAmount(), 500);
  // The find dereferences without a check, as the list of names above has shown that the pack
  // exists.
  EXPECT_EQ(rewards_.FindPack(kiv::String("event"))->logics.size(), 2u);
  // A pack without "items" is emptied.
  rewards_.LoadPacksJson(ParseJson(R"([{"name": "daily"}])"));
  // The name alone is enough to replace a pack: the missing "items" reads as an empty list, so the
  // old hard currency item is gone.
  EXPECT_TRUE(rewards_.FindPack(kiv::String("daily"))->logics.empty());
}

// Feeds each malformed section to both loaders and checks that packs and pools keep their names,
// order and contents. The manager is shared by the cases, so damage from one would also show in
// the next.
TEST_F(OnlineSectionsTest, ASectionThatIsNoArrayChangesNothingAndWrongElementsAreSkippedWithALine) {
  struct Case {
    const char* section;
    std::size_t errorLines;
  };
  // A section of the wrong type costs one line however much it holds, while inside an array each
  // bad element costs its own: the four elements 7, "welcome", null and [1] give 4. Null and an
  // empty array are valid and silent.
  const Case cases[] = {
      {R"({"name": "welcome", "items": [{"logic": "Value", "type": "SoftCurrency", "amount": 1}]})", 1},
      {R"("welcome")", 1},
      {"7", 1},
      {"null", 0},
      {"[]", 0},
      {R"([7, "welcome", null, [1]])", 4},
      {R"([{"items": [{"logic": "Value", "type": "SoftCurrency", "amount": 1}]}])", 1},
      {R"([{"name": 5, "items": []}])", 1},
      // Nothing half-read replaces a pack: "items" of the wrong type leaves the pack as it was.
      {R"([{"name": "welcome", "items": {"logic": "Value", "type": "SoftCurrency", "amount": 1}}])", 1},
      {R"([{"name": "welcome", "items": "none"}])", 1},
  };
  for (const Case& c : cases) {
    testkit::LogCapture log;
    rewards_.LoadPacksJson(ParseJson(c.section));
    rewards_.LoadPoolsJson(ParseJson(c.section));
    EXPECT_EQ(PackNames(rewards_), (std::vector<std::string>{"Welcome", "daily"})) << c.section;
    EXPECT_EQ(WelcomeAmount(), 100) << c.section;
    EXPECT_EQ(PoolNames(rewards_), std::vector<std::string>{"common"}) << c.section;
    EXPECT_EQ(rewards_.FindPool(kiv::String("common"))->entries.size(), 1u) << c.section;
    // The same text went through the pack and the pool loader, so each expected line appears
    // twice.
    EXPECT_EQ(log.Count("[RewardsManager]"), 2 * c.errorLines) << c.section;
  }
}

// Tells two kinds of bad item apart. The number and the text are no objects and leave no trace but
// a line, while the object with an unknown logic is kept as an empty handle. Four items therefore
// give two handles, and the amount 7 moves up to index 0.
TEST_F(OnlineSectionsTest, ItemsThatAreNoObjectsAreSkippedWithALine) {
  testkit::LogCapture log;
  rewards_.LoadPacksJson(ParseJson(R"([{"name": "welcome", "items": [
      3, {"logic": "Value", "type": "SoftCurrency", "amount": 7}, "x", {"logic": "Bogus"}]}])"));
  const RewardPack* welcome = rewards_.FindPack(kiv::String("welcome"));
  ASSERT_EQ(welcome->logics.size(), 2u);
  EXPECT_EQ(ValueOf(welcome->logics[0]).amount, 7);
  EXPECT_EQ(welcome->logics[1].Get(), nullptr);
  EXPECT_EQ(log.Count("an item that is not an object is skipped"), 2u);
}

// The ratios 1, 2.0 and true, which counts as 1, add up to 4 and give 0.25, 0.5 and 0.25. The
// ratios 0, false, the text "4" and -2 leave no entry and no part in the sum.
TEST_F(OnlineSectionsTest, PoolsAreReplacedByNameWithTheirRatios) {
  rewards_.LoadPoolsJson(ParseJson(R"([
      {"name": "COMMON", "items": [
          {"type": "SoftCurrency", "amount": 5, "ratio": 1},
          {"type": "HardCurrency", "amount": 1, "ratio": 0},
          {"type": "Energy", "amount": 2, "ratio": 2.0},
          {"type": "Energy", "amount": 3, "ratio": true},
          {"type": "Energy", "amount": 3, "ratio": false},
          {"type": "Energy", "amount": 3, "ratio": "4"},
          {"type": "Energy", "amount": 3, "ratio": -2}]},
      {"name": "rare", "items": []}])"));
  EXPECT_EQ(PoolNames(rewards_), (std::vector<std::string>{"COMMON", "rare"}));
  const RewardPool* common = rewards_.FindPool(kiv::String("common"));
  ASSERT_EQ(common->entries.size(), 3u);
  EXPECT_DOUBLE_EQ(common->entries[0].probability, 0.25);
  EXPECT_DOUBLE_EQ(common->entries[1].probability, 0.5);
  EXPECT_DOUBLE_EQ(common->entries[2].probability, 0.25);
  // The amount 2 at index 1 shows that the entries keep the order of the items once the dropped
  // ones are left out.
  EXPECT_EQ(common->entries[1].reward.amount, 2);
  // A pool without items is still added and can be found; a draw from it gives the empty reward.
  EXPECT_TRUE(rewards_.FindPool(kiv::String("rare"))->entries.empty());
}

// The notices: what reaches the pop-up gate, in arrival order. Without a screen group the gate
// holds every pop-up, which keeps them for the test to read.
class RewardNoticesTest : public ::testing::Test {
 protected:
  // The game's screens of the notices: a reveal and a list recorded, each an empty screen of its
  // pop-up kind.
  class NoticeScreens : public NullRunScreens {
   public:
    std::shared_ptr<ScreenBase> MakeCharacterReveal(std::int32_t id) override {
      // Recorded when the screen is made, so a test can see which characters were asked for, apart
      // from what reached the gate.
      revealed.push_back(id);
      return Screen(33);
    }
    std::shared_ptr<ScreenBase> MakeRewardList(const std::vector<RewardData>& rewards) override {
      // Keeps a copy of each list handed over, since the manager's own list ends with its call.
      lists.push_back(rewards);
      return Screen(24);
    }
    std::vector<std::int32_t> revealed;
    std::vector<std::vector<RewardData>> lists;
  };

  static std::shared_ptr<ScreenBase> Screen(std::int32_t kind) {
    auto screen = std::make_shared<EmptyScreen>();
    // The kind is the only mark on these empty screens, and the test reads it back from the gate
    // to tell a reveal from a list.
    screen->groupKind = kind;
    return screen;
  }
  // The order matters: the manager and the two references below are bound to this object, so it
  // has to be built first.
  NoticeScreens screens_;
  RewardsManager rewards_{screens_};
  std::vector<std::int32_t>& revealed_ = screens_.revealed;
  std::vector<std::vector<RewardData>>& lists_ = screens_.lists;
};

// Checks three things for each grant: the screens that reached the gate with their priority and
// layer, the character ids asked for, and the contents of the single list.
TEST_F(RewardNoticesTest, CharacterCardsEachGetARevealBeforeOneListOfTheRest) {
  const RewardData coins{0, 10, kiv::String(), 8, 100};
  const RewardData buddy{3, 10, kiv::String("Kib_pim"), 8, 1};
  struct Case {
    std::vector<RewardData> granted;
    std::vector<std::int32_t> kinds;
    std::vector<std::int32_t> revealed;
    std::vector<std::int32_t> listAmounts;  // the one list's amounts; empty: no list
  };
  // The first case has only cards, so there is no list, and it includes character 0, which must
  // count as a valid id. The third has a card between two other rewards: the reveal still comes
  // first, and the list keeps coins before buddy with amounts 100 and 1.
  const Case cases[] = {
      {{RewardData{2, 3, kiv::String(), 8, 1}, RewardData{2, 0, kiv::String(), 8, 1}}, {33, 33}, {3, 0}, {}},
      {{}, {}, {}, {}},
      {{coins, RewardData{2, 5, kiv::String(), 8, 1}, buddy}, {33, 24}, {5}, {100, 1}},
      {{buddy}, {24}, {}, {1}},
  };
  for (const Case& c : cases) {
    // The recording screens live as long as the fixture, so what the previous case left has to be
    // cleared by hand.
    revealed_.clear();
    lists_.clear();
    PopUpGate fresh;  // a gate of its own for each case
    rewards_.ShowRewardNotices(c.granted);
    std::vector<std::int32_t> kinds;
    for (const PopUpGate::HeldPopUp& held : fresh.Held()) {
      // Reveals before the list, both on the pop-up layer.
      EXPECT_EQ(held.priority, held.screen->groupKind == 33 ? 15 : 14);
      EXPECT_EQ(held.layer, 2);
      kinds.push_back(held.screen->groupKind);
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(revealed_, c.revealed);
    // An empty list must not even be made, so it is the maker's record that is checked and not
    // only the gate.
    if (c.listAmounts.empty()) {
      EXPECT_TRUE(lists_.empty());
    } else {
      // The first list is read below, so the test has to stop here when there is none.
      ASSERT_EQ(lists_.size(), 1u);
      std::vector<std::int32_t> amounts;
      for (const RewardData& reward : lists_[0]) {
        EXPECT_NE(reward.type, 2);
        amounts.push_back(reward.amount);
      }
      EXPECT_EQ(amounts, c.listAmounts);
    }
  }
}

}  // namespace
