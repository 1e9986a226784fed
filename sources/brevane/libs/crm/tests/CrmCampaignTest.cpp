// Reading campaign entries and evaluating them on pointcuts.
#include "crm/CrmCampaign.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "crm/CrmJson.h"
#include "CrmTestSupport.h"

namespace {

using crmtest::Parse;

// Compact JSON with the members sorted by key, so the tables below can spell out the expected
// arguments as one literal string.
std::string Arguments(const CrmCampaign& campaign) { return crm::CompactJson(campaign.actionArguments); }

// Each row hands one entry to CrmCampaign::Parse and checks the returned code. Accepted rows then
// read back one derived value, which pins how a member of an unexpected JSON type is converted,
// defaulted or refused.
TEST(CrmCampaign, EntriesParseAsTheirMembersSay) {
  struct Case {
    const char* entry;
    std::int32_t code;
    // Left null in the rows that expect -34: the loop then checks the code alone and never looks
    // at the half-read campaign.
    std::function<std::string(const CrmCampaign&)> read;
    std::string expected;
  };
  // Puts the stored priority group next to the action arguments because the two can differ. In row
  // "a" the input no_prio_group becomes an empty string in both, while in row "b" the campaign
  // gets default_prio_group and the arguments carry no priority_group at all.
  const auto group = [](const CrmCampaign& c) { return c.priorityGroup + "|" + Arguments(c); };
  // Numbers are converted rather than refused where a conversion exists: quantity 2.9 becomes 2,
  // id 42 becomes "42", and id 4294967295 comes out as "-1". A frequency given as the string "0.5"
  // is accepted but reads as 0, whereas a quantity given as the string "3" fails with -34. An
  // unknown type such as "teleport" is no error: the campaign parses with action type 0 and its
  // popup_id is not copied. A missing id, type or frequency is an error, as is a limit without an
  // interval.
  const Case cases[] = {
      {R"({"id":"a","priority":3,"priority_group":"no_prio_group","frequency":1,"type":"launch_store"})", 0, group,
       "|{\"campaign_id\":\"a\",\"crm_action_type\":12,\"priority\":3,\"priority_group\":\"\"}"},
      {R"({"id":"b","priority":1,"frequency":1,"type":"launch_store"})", 0, group,
       "default_prio_group|{\"campaign_id\":\"b\",\"crm_action_type\":12,\"priority\":1}"},
      {R"({"id":"c","priority":true,"priority_group":[1],"frequency":1,"type":"launch_store"})", 0, group,
       "default_prio_group|{\"campaign_id\":\"c\",\"crm_action_type\":12,\"priority\":1}"},
      {R"({"id":"d","frequency":1,"type":"launch_store"})", 0, group,
       "|{\"campaign_id\":\"d\",\"crm_action_type\":12}"},
      {R"({"id":"e","frequency":"0.5","type":"log"})", 0,
       [](const CrmCampaign& c) { return std::to_string(c.frequency); }, "0.000000"},
      {R"({"id":"e","frequency":0.25,"type":"log"})", 0,
       [](const CrmCampaign& c) { return std::to_string(c.frequency); }, "0.250000"},
      {R"({"id":42,"frequency":1,"type":"log"})", 0, [](const CrmCampaign& c) { return "[" + c.id + "]"; }, "[42]"},
      {R"({"id":4.2,"frequency":1,"type":"log"})", 0, [](const CrmCampaign& c) { return "[" + c.id + "]"; }, "[]"},
      {R"({"id":4294967295,"frequency":1,"type":"log"})", 0, [](const CrmCampaign& c) { return c.id; }, "-1"},
      {R"({"id":"f","frequency":1,"type":"give_object","item":"coins","quantity":"3"})", -34, nullptr, ""},
      {R"({"id":"f","frequency":1,"type":"give_object","item":"coins","quantity":2.9,"description":7})", 0, Arguments,
       "{\"campaign_id\":\"f\",\"crm_action_type\":7,\"description\":\"7\",\"item\":\"coins\",\"quantity\":2}"},
      {R"({"id":"g","frequency":1,"type":"show_notification_icon","icon":"i","redirect_type":"popup",
           "redirect_content":"p1"})",
       0, Arguments,
       "{\"campaign_id\":\"g\",\"crm_action_type\":16,\"icon\":\"i\",\"notification_end_date\":\"\","
       "\"notification_text\":\"\",\"redirect_content\":\"p1\",\"redirect_type\":\"popup\"}"},
      {R"({"id":"g","frequency":1,"type":"show_notification_icon","icon":"i","redirect_content":"p1"})", -34, nullptr,
       ""},
      {R"({"id":"h","frequency":1,"type":"give_bundle","bundle":{"coins":[1,2]}})", 0,
       [](const CrmCampaign& c) { return c.actionArguments["bundle_string"].asString(); }, "{\"coins\":[1,2]}\n"},
      {R"({"id":"i","frequency":1,"type":"teleport","popup_id":"x"})", 0,
       [](const CrmCampaign& c) { return std::to_string(c.actionType) + Arguments(c); },
       "0{\"campaign_id\":\"i\",\"crm_action_type\":0}"},
      {R"({"id":"j","frequency":1,"type":"popup","popup_id":5})", -34, nullptr, ""},
      {R"({"id":"k","type":"log"})", -34, nullptr, ""},
      {R"({"id":"k","frequency":null,"type":"log"})", -34, nullptr, ""},
      {R"({"id":"l","frequency":1,"limit":[{"max":1,"interval":60},{"max":2}],"type":"log"})", -34, nullptr, ""},
      {R"({"id":"m","frequency":1,"limit":{"max":1},"offline":0,"type":"log"})", 0,
       [](const CrmCampaign& c) { return std::to_string(c.limits.size()) + (c.offline ? " offline" : " online"); },
       "0 online"},
      {R"({"frequency":1,"type":"log"})", -34, nullptr, ""},
      {R"({"id":"n","frequency":1})", -34, nullptr, ""},
  };
  for (const Case& c : cases) {
    // A fresh campaign for each row, so nothing parsed from an earlier entry can satisfy a later
    // expectation.
    CrmCampaign campaign(nullptr, true);
    // Two different functions share the name here: the inner Parse turns the text into a
    // Json::Value, the outer one is the member under test.
    EXPECT_EQ(campaign.Parse(Parse(c.entry)), c.code) << c.entry;
    if (c.read) {
      EXPECT_EQ(c.read(campaign), c.expected) << c.entry;
    }
  }
}

// A group needs a string name, while its limits are optional: a missing or null "limit" gives 0 as
// the largest interval, but any other non-array such as "x" is refused.
TEST(CrmCampaign, FatigueGroupsNeedANameAndWholeLimits) {
  struct Case {
    const char* entry;
    std::int32_t code;
    std::uint32_t largest;
  };
  // largestInterval is the maximum over the limits, so 60 and 600 give 600. The last row shows
  // that parsing stops at the broken limit without undoing the earlier one: the code is -34, yet
  // largestInterval is already 60.
  const Case cases[] = {
      {R"({"name":"g","limit":[{"max":1,"interval":60},{"max":3,"interval":600}]})", 0, 600},
      {R"({"name":"g"})", 0, 0},
      {R"({"name":"g","limit":null})", 0, 0},
      {R"({"name":1})", -34, 0},
      {R"({"name":"g","limit":"x"})", -34, 0},
      {R"({"name":"g","limit":[{"max":1,"interval":60},{"interval":600}]})", -34, 60},
  };
  for (const Case& c : cases) {
    CrmFatigueGroup group;
    EXPECT_EQ(group.Parse(Parse(c.entry)), c.code) << c.entry;
    EXPECT_EQ(group.largestInterval, c.largest) << c.entry;
  }
}

// The JSON type of the argument, not the look of the condition text, decides how the right-hand
// side is read and which operators apply. The conditions of one pointcut must all hold, whereas
// among several pointcuts with the same name one match is enough.
TEST(CrmCampaign, ConditionsMatchTheArgumentsByTheirType) {
  struct Case {
    const char* pointcuts;
    const char* arguments;
    bool matches;
    // Text expected in matchedConditions after a match: the conditions of the pointcut that
    // matched, as written and joined by ", ". It is not compared in rows that expect no match.
    const char* matched;
  };
  // For numbers, "10abc" counts as 10, so level 12 passes "level > 10abc" and level 10 does not.
  // The operand "x" counts as 0, and an argument of 5.9 is cut to 5 before "level == 5". A
  // ten-digit operand matches level 0, while the nine-digit one keeps its value. For booleans
  // "yes" counts as false. For strings one space after the operator is a separator and further
  // spaces belong to the operand, hence " big store". Operators a type does not support, such as
  // ">=" on a number or "<" on a string, give no match rather than an error.
  const Case cases[] = {
      {R"([{"name":"p","conditions":["level > 5","section == store"]}])", R"({"level":6,"section":"store"})", true,
       "level > 5, section == store"},
      {R"([{"name":"p","conditions":["level > 5","section == store"]}])", R"({"level":5,"section":"store"})", false,
       ""},
      {R"([{"name":"p","conditions":["level > 10abc"]}])", R"({"level":12})", true, "level > 10abc"},
      {R"([{"name":"p","conditions":["level > 10abc"]}])", R"({"level":10})", false, ""},
      {R"([{"name":"p","conditions":["level == 1234567890"]}])", R"({"level":0})", true, "level == 1234567890"},
      {R"([{"name":"p","conditions":["level == 123456789"]}])", R"({"level":123456789})", true, "level == 123456789"},
      {R"([{"name":"p","conditions":["level == x"]}])", R"({"level":0})", true, "level == x"},
      {R"([{"name":"p","conditions":["level == 5"]}])", R"({"level":5.9})", true, "level == 5"},
      {R"([{"name":"p","conditions":["level < 0"]}])", R"({"level":-3})", true, "level < 0"},
      {R"([{"name":"p","conditions":["level >= 5"]}])", R"({"level":9})", false, ""},
      {R"([{"name":"p","conditions":["won == true"]}])", R"({"won":false})", false, ""},
      {R"([{"name":"p","conditions":["won != true"]}])", R"({"won":false})", true, "won != true"},
      {R"([{"name":"p","conditions":["won == yes"]}])", R"({"won":false})", true, "won == yes"},
      {R"([{"name":"p","conditions":["won > false"]}])", R"({"won":true})", false, ""},
      {R"([{"name":"p","conditions":["section  ==  big store"]}])", R"({"section":" big store"})", true,
       "section  ==  big store"},
      {R"([{"name":"p","conditions":["section != shop"]}])", R"({"section":"store"})", true, "section != shop"},
      {R"([{"name":"p","conditions":["section < shop"]}])", R"({"section":"a"})", false, ""},
      {R"([{"name":"p","conditions":["level > 1"]}])", R"({"level":[2]})", false, ""},
      {R"([{"name":"p","conditions":["level"]}])", R"({"level":2})", false, ""},
      {R"([{"name":"p","conditions":["gone == 1"]},{"name":"p","conditions":["level == 2"]}])", R"({"level":2})", true,
       "level == 2"},
      {R"([{"name":"p","conditions":[3,"level == 2"]},{"name":"p"}])", R"({"level":2})", true, ""},
      {R"([{"name":"P"},{"name":"q"}])", R"({})", false, ""},
      {R"([{"name":"p","conditions":[]}])", R"(7)", true, ""},
      {R"([])", R"({})", false, ""},
  };
  for (const Case& c : cases) {
    CrmCampaign campaign(nullptr, true);
    campaign.SetPointcuts(Parse(c.pointcuts));
    // A marker that must be overwritten. Without it, the rows that match with no conditions and
    // expect an empty text would pass even if MatchPointcut left the member untouched.
    campaign.matchedConditions = "before";
    // The result is a code, not a bool: 0 for a match and -35 for none. An argument value that is
    // no object, such as 7, can still match a pointcut whose condition list is empty.
    EXPECT_EQ(campaign.MatchPointcut("p", Parse(c.arguments)), c.matches ? 0 : -35) << c.pointcuts << c.arguments;
    if (c.matches) {
      EXPECT_EQ(campaign.matchedConditions, c.matched) << c.pointcuts;
    }
  }
}

// Campaigns evaluated by the manager on its driven clock.
class CrmEvaluationTest : public crmtest::CrmStage {
 protected:
  // Ids of the campaigns that fired since the last call, in order.
  std::vector<std::string> Fired() {
    // Firing is read from the log records the manager sends, not from the return value of a
    // trigger, so the tests can see which campaigns fired and in what order.
    std::vector<std::string> ids;
    for (const Json::Value& record : recorder_.LogRecords())
      if (record.get("1.Function Name", "").asString() == "Trigger Success") ids.push_back(record["2.id"].asString());
    // Drops everything recorded, not just the records read above. A test that also wants to look
    // at other events must do so before calling Fired().
    recorder_.events.clear();
    return ids;
  }
  using Ids = std::vector<std::string>;
};

// Covers the two sources of a limit: the campaign's own "limit" and the one of the fatigue group
// it names. Campaigns "a" and "b" have no limit of their own, so whatever holds them back comes
// from "shared".
TEST_F(CrmEvaluationTest, ImpressionLimitsAndFatigueGroupsHoldFireBack) {
  ASSERT_EQ(Apply(R"({"fatigue_groups":[{"name":"shared","limit":[{"max":1,"interval":100}]},
                                      {"name":"other","limit":[{"max":1,"interval":5}]}],
       "pointcut_actions":[
         {"id":"daily","frequency":1,"limit":[{"max":1,"interval":86400}],"type":"launch_store",
          "pointcuts":[{"name":"daily"}]},
         {"id":"a","fatigue_group":"shared","frequency":1,"type":"launch_url","url":"u",
          "pointcuts":[{"name":"p"}]},
         {"id":"b","fatigue_group":"shared","frequency":1,"type":"launch_url","url":"u",
          "pointcuts":[{"name":"p"}]}]})"),
            0);
  const std::uint32_t start = now_;
  EXPECT_TRUE(Fire("daily"));
  // One second short of the interval the impression at start still counts. At exactly 86400
  // seconds it no longer does, so the next trigger may fire.
  now_ = start + 86399;
  EXPECT_FALSE(Fire("daily"));
  now_ = start + 86400;
  EXPECT_TRUE(Fire("daily"));
  EXPECT_EQ(Fired(), (Ids{"daily", "daily"}));

  // One group between two campaigns: the first one's impression holds the second back.
  now_ = start;
  // Both campaigns listen to "p", and "a" comes first in the configuration. Its impression is
  // counted in the group before "b" is looked at, so "b" is held back within this same trigger.
  EXPECT_TRUE(Fire("p"));
  EXPECT_EQ(Fired(), (Ids{"a"}));
  now_ = start + 99;
  EXPECT_FALSE(Fire("p"));
  // At start + 100 the group is free again, but "a" is again evaluated first and takes the single
  // impression, so "b" still does not fire.
  now_ = start + 100;
  EXPECT_TRUE(Fire("p"));
  EXPECT_EQ(Fired(), (Ids{"a"}));
}

TEST_F(CrmEvaluationTest, AClockOrGameTimeThatGoesBackNeverEmptiesTheLimitHistory) {
  // A once-a-day campaign fired five times in one day, the time moved back 60 s before each
  // pointcut: the local clock (game time unknown), then the game time handed in.
  for (const bool gameTime : {false, true}) {
    SCOPED_TRACE(gameTime ? "game time" : "local clock");
    ASSERT_EQ(Apply(R"({"pointcut_actions":[
         {"id":"daily","frequency":1,"limit":[{"max":1,"interval":86400}],"type":"launch_store",
          "pointcuts":[{"name":"daily"}]}]})"),
              0);
    // Called for its side effect: it clears the events recorded so far.
    Fired();
    std::uint32_t time = 1'700'000'000;
    int fired = 0;
    for (int i = 0; i < 5; ++i) {
      bool once = false;
      if (gameTime) {
        // The last argument is the game time. In this branch the clock now_ stays where it is, so
        // the limit has to be judged by the time handed in.
        EXPECT_EQ(manager_->Trigger("daily", once, true, crmtest::Parse("{}"), time), 0);
      } else {
        now_ = time;
        once = Fire("daily");
      }
      fired += once ? 1 : 0;
      // The five triggers run at T, T-60, T-120, T-180 and T-240. An impression that lies in the
      // future of the current time must still count, or each step back would let the campaign fire
      // again.
      time -= 60;
    }
    EXPECT_EQ(fired, 1);
    // A day after the first trigger it fires again.
    bool again = false;
    if (gameTime) {
      EXPECT_EQ(manager_->Trigger("daily", again, true, crmtest::Parse("{}"), 1'700'000'000 + 86400), 0);
    } else {
      now_ = 1'700'000'000 + 86400;
      again = Fire("daily");
    }
    EXPECT_TRUE(again);
  }
}

// "first" and "second" name no priority group but have a priority, so they share
// default_prio_group, and one trigger fires at most one of them. "free" opted out with
// no_prio_group and fires beside them.
TEST_F(CrmEvaluationTest, APriorityGroupFiresItsLowestPriorityFirst) {
  ASSERT_EQ(Apply(R"({"pointcut_actions":[
         {"id":"second","priority":2,"frequency":1,"type":"launch_store","pointcuts":[{"name":"p"}]},
         {"id":"first","priority":1,"frequency":1,"limit":[{"max":1,"interval":1000}],"type":"launch_store",
          "pointcuts":[{"name":"p"}]},
         {"id":"free","priority":5,"priority_group":"no_prio_group","frequency":1,"type":"launch_store",
          "pointcuts":[{"name":"p"}]}]})"),
            0);
  EXPECT_TRUE(Fire("p"));
  EXPECT_EQ(Fired(), (Ids{"first", "free"}));
  // "first" has used up its one impression per 1000 seconds, so the group falls through to its
  // next priority instead of staying silent.
  EXPECT_TRUE(Fire("p"));
  EXPECT_EQ(Fired(), (Ids{"second", "free"}));
}

// The third argument of Fire tells whether the player is online. Offline, "secured" is ruled out
// by its action type and "online_only" by its "offline" member. "plain" has no such member, so
// leaving it out allows offline firing.
TEST_F(CrmEvaluationTest, OfflineOnlyPlainCampaignsThatAllowItFire) {
  ASSERT_EQ(Apply(R"({"pointcut_actions":[
         {"id":"secured","frequency":1,"type":"give_object_secured","item":"coins","quantity":1,
          "pointcuts":[{"name":"p"}]},
         {"id":"online_only","offline":false,"frequency":1,"type":"launch_store","pointcuts":[{"name":"p"}]},
         {"id":"plain","frequency":1,"type":"launch_store","pointcuts":[{"name":"p"}]}]})"),
            0);
  EXPECT_TRUE(Fire("p", "{}", false));
  EXPECT_EQ(Fired(), (Ids{"plain"}));
  EXPECT_TRUE(Fire("p", "{}", true));
  EXPECT_EQ(Fired(), (Ids{"secured", "online_only", "plain"}));
}

// Runs 1000 triggers per frequency and checks the count against a range, since the outcome is
// drawn at random. For 0.5 the standard deviation is about 16, so 430 to 570 leaves more than four
// deviations on either side of 500.
TEST_F(CrmEvaluationTest, FrequencyIsTheShareOfEligibleTriggersThatFire) {
  struct Case {
    const char* frequency;
    int least;
    int most;
  };
  // The quoted "0.5" is a JSON string and reads as 0, so it shares the range of 0.0. That range
  // starts at 1: a frequency of zero still fires now and then. A frequency of 1 must fire on all
  // 1000 triggers.
  for (const Case c : {Case{"0.5", 430, 570}, Case{"\"0.5\"", 1, 30}, Case{"0.0", 1, 30}, Case{"1", 1000, 1000}}) {
    // The frequency is pasted in as raw JSON text, which is how the quoted case reaches the parser
    // as a string and the others as numbers.
    ASSERT_EQ(Apply(std::string(R"({"pointcut_actions":[{"id":"f","type":"launch_store","pointcuts":[{"name":"p"}],
                                  "frequency":)") +
                    c.frequency + "}]}"),
              0);
    int fired = 0;
    for (int draw = 0; draw < 1000; ++draw) fired += Fire("p") ? 1 : 0;
    EXPECT_GE(fired, c.least) << c.frequency;
    EXPECT_LE(fired, c.most) << c.frequency;
    recorder_.events.clear();
  }
}

// Both campaigns carry the same limit of one impression per day. Over three triggers "url" fires
// once and is then held back, while "pop" fires three times because its impressions are not
// counted when it triggers.
TEST_F(CrmEvaluationTest, APopUpCampaignNeverCountsItsImpressions) {
  ASSERT_EQ(Apply(R"({"pointcut_actions":[
         {"id":"pop","frequency":1,"limit":[{"max":1,"interval":86400}],"type":"popup","popup_id":"welcome",
          "pointcuts":[{"name":"p"}]},
         {"id":"url","frequency":1,"limit":[{"max":1,"interval":86400}],"type":"launch_url","url":"u",
          "pointcuts":[{"name":"p"}]}]})"),
            0);
  for (int i = 0; i < 3; ++i) Fire("p");
  EXPECT_EQ(Fired(), (Ids{"pop", "url", "pop", "pop"}));
  EXPECT_EQ(manager_->PopupIds(), std::vector<std::string>{"welcome"});
}

}  // namespace
