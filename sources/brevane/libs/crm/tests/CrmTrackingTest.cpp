// The CRM's tracking events and log records, through a recording sink in place of the facade.
#include "crm/CrmTracking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrmTestSupport.h"
#include "crm/CrmJson.h"

namespace {

using crmtest::Parse;

class CrmTrackingTest : public crmtest::CrmStage {};

TEST(CrmJson, TextsOfValues) {
  struct Case {
    const char* json;
    const char* scalar;
    const char* tracking;
  };
  const Case cases[] = {
      {"42", "42", "42"},
      {"-7", "-7", "-7"},
      {"4294967295", "-1", "4294967295"},
      {"4.2", "", "4.2"},
      {"3.14159265", "", "3.14159"},
      {"1234567.0", "", "1.23457e+06"},
      {"true", "true", "true"},
      {"\"text\"", "text", "text"},
      {"null", "", ""},
      {"[1]", "", ""},
      {"{}", "", ""},
  };
  for (const Case& c : cases) {
    const Json::Value value = Parse(std::string("[") + c.json + "]")[0];
    EXPECT_EQ(crm::ScalarText(value), c.scalar) << c.json;
    EXPECT_EQ(JsonValueToText(value), c.tracking) << c.json;
  }
}

TEST_F(CrmTrackingTest, LogActionsSendTheirEventsForKnownPointcuts) {
  ASSERT_EQ(Apply(R"({"pointcut_actions":[
       {"id":"name","frequency":1,"type":"log_name","pointcuts":[{"name":"level_up"}]},
       {"id":"log","frequency":1,"limit":[{"max":1,"interval":86400}],"type":"log",
        "pointcuts":[{"name":"my_game_thing"}]},
       {"id":"stats","frequency":1,"type":"log_stats","stats_name":"coins","pointcuts":[{"name":"finish_mission"}]},
       {"id":"full","frequency":1,"type":"log","pointcuts":[{"name":"finish_mission"}]}]})"),
            0);
  EXPECT_TRUE(Fire("level_up", R"({"level":4})"));
  const auto named = recorder_.OfType(193595);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0]->GetIntParameter("pointcut_name"), 194338u);
  EXPECT_EQ(named[0]->GetStringParameter("pointcut_prio"), "1");

  // A game-specific pointcut: the impression counts, no event goes out.
  recorder_.events.clear();
  EXPECT_TRUE(Fire("my_game_thing"));
  EXPECT_FALSE(Fire("my_game_thing")) << "the log campaign counted its impression";
  EXPECT_TRUE(recorder_.OfType(193503).empty());
  EXPECT_TRUE(recorder_.OfType(193595).empty());

  EXPECT_TRUE(Fire("finish_mission", R"({"mission":7,"success":true,"level":2.5,"quantity":[1]})"));
  const auto stats = recorder_.OfType(193597);
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0]->GetIntParameter("pointcut_batch_size"), 100u);
  EXPECT_EQ(stats[0]->GetStringParameter("stats_name"), "coins");
  const auto full = recorder_.OfType(193503);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0]->GetIntParameter("pointcut_name"), 194343u);
  EXPECT_EQ(full[0]->GetStringParameter("mission"), "7");
  EXPECT_EQ(full[0]->GetStringParameter("success"), "true");
  EXPECT_EQ(full[0]->GetStringParameter("level"), "2.5");
  EXPECT_EQ(full[0]->GetStringParameter("quantity"), "N/A");
  EXPECT_EQ(full[0]->GetStringParameter("section"), "N/A");
  EXPECT_EQ(full[0]->GetStringParameter("pointcut_prio"), "1");
  // Log actions are never dispatched.
  crmtest::Heard heard;
  for (const int type : {0, 13, 14, 15}) manager_->AddListener(type, crmtest::Heard::Keep, &heard);
  manager_->Update();
  EXPECT_TRUE(heard.actions.empty());
}

TEST_F(CrmTrackingTest, GiftsAndBundlesReportTheirRewardBeforeTheyAreDispatched) {
  ASSERT_EQ(Apply(R"({"pointcut_actions":[
       {"id":"gift","frequency":1,"type":"give_object","item":"coins","quantity":250,
        "pointcuts":[{"name":"p","conditions":["level > 2"]}]},
       {"id":"pack","frequency":1,"type":"give_bundle","bundle":{"gems":2},"description":"A pack",
        "pointcuts":[{"name":"p"}]}]})"),
            0);
  EXPECT_TRUE(Fire("p", R"({"level":3})"));
  EXPECT_TRUE(recorder_.OfType(51855).empty());
  manager_->Update();
  const auto rewards = recorder_.OfType(51855);
  ASSERT_EQ(rewards.size(), 2u);
  EXPECT_EQ(rewards[0]->GetStringParameter("action_id"), "gift");
  EXPECT_EQ(rewards[0]->GetStringParameter("reward_name"), "coins");
  EXPECT_EQ(rewards[0]->GetIntParameter("reward_amount"), 250u);
  EXPECT_EQ(rewards[0]->GetStringParameter("pointcut_id"), "p");
  EXPECT_EQ(rewards[0]->GetStringParameter("pointcut_arguments"), "level > 2");
  EXPECT_EQ(rewards[0]->GetStringParameter("description_message"), "N/A");
  EXPECT_EQ(rewards[0]->GetStringParameter("gift_bundle_content"), "N/A");
  EXPECT_EQ(rewards[1]->GetStringParameter("reward_name"), "bundle");
  EXPECT_EQ(rewards[1]->GetIntParameter("reward_amount"), 1u);
  EXPECT_EQ(rewards[1]->GetStringParameter("gift_bundle_content"), "{\"gems\":2}\n");
  EXPECT_EQ(rewards[1]->GetStringParameter("description_message"), "A pack");
}

TEST_F(CrmTrackingTest, RecordsOfOtherTypesOrFormsAreNotSent) {
  for (const char* record :
       {R"({"type":193595,"data":{}})", R"({"type":"51852","data":{}})", R"({"data":{}})", R"([1])"})
    EXPECT_FALSE(SendCrmTrackingEvent(Parse(record))) << record;
  EXPECT_TRUE(recorder_.events.empty());
  EXPECT_TRUE(SendCrmTrackingEvent(Parse(R"({"type":51852.7,"data":[]})")));
  recorder_.answer = 2;
  EXPECT_FALSE(SendCrmTrackingEvent(Parse(R"({"type":51852,"data":{"campaign_list":"a"}})")));
  ASSERT_EQ(recorder_.events.size(), 2u);
  EXPECT_EQ(recorder_.events[0]->GetStringParameter("campaign_list"), "N/A");
}

TEST_F(CrmTrackingTest, EachStepWritesItsLogRecord) {
  crmtest::Heard heard;
  manager_->AddListener(7, crmtest::Heard::Keep, &heard);
  ASSERT_EQ(Apply(R"({"fatigue_groups":[{"name":"g","limit":[{"max":1,"interval":60}]}],"pointcut_actions":[
       {"id":"gift","fatigue_group":"g","frequency":1,"type":"give_object","item":"coins","quantity":1,
        "pointcuts":[{"name":"p"}]},
       {"id":"rare","frequency":1,"limit":[{"max":1,"interval":60}],"type":"launch_store","pointcuts":[{"name":"q"}]},
       {"id":"online","offline":false,"frequency":1,"type":"launch_store","pointcuts":[{"name":"r"}]}]})"),
            0);
  const std::vector<Json::Value> initialised = recorder_.LogRecords();
  ASSERT_EQ(initialised.size(), 1u);
  EXPECT_EQ(initialised[0]["1.Function Name"].asString(), "Initialize-CrmManager");
  EXPECT_EQ(initialised[0]["2.config_object"]["fatigue_groups"][0]["name"].asString(), "g");
  recorder_.events.clear();
  now_ += 5;
  bool fired = false;
  manager_->Trigger("p", fired, true, Parse(R"({"level":1.5})"), 1'700'000'000);
  manager_->Trigger("p", fired, true, Json::Value(), 0);
  manager_->Update();
  manager_->Trigger("r", fired, false, Json::Value(), 0);
  for (int i = 0; i < 2; ++i) manager_->Trigger("q", fired, true, Json::Value(), 0);
  manager_->Pause();
  manager_->Resume();
  manager_->Reset();
  const std::vector<std::string> golden = {
      R"({"1.Function Name":"Trigger - CrmManager","2.location":"p","3.data":{"level":1.5}})",
      R"({"checking_offline_value":"true"})",
      R"({"1.Function Name":"Trigger Success","2.id":"gift","3.action_type":7,"4.data":{"level":1.5}})",
      R"({"1.Function Name":"AddImpressionsAndFatigueGroups-Actions","2.currentTimestamp":1700000000,)"
      R"("3.elapsedUnixTimeSinceTrigger":0,"4.triggerUnixTimestamp":1700000005,"5.id":"gift"})",
      // Every counted impression saves the action file (there is no documents folder here).
      R"({"1.Function Name":"SerializeActions","serializationData":{"data":[],)"
      R"("fatigue_groups":[{"GroupName":"g","ImpressionArray":[1700000000]}],"tags":""}})",
      R"({"1.Function Name":"Trigger - CrmManager","2.location":"p","3.data":null})",
      R"({"1.Function Name":"Trigger Fail","2.Fatigue limit reach":"true"})",
      R"({"Function Name":"DispatchGift","action_type":7,"data":{"campaign_id":"gift","crm_action_type":7,)"
      R"("description":"","fatigue_group":"g","item":"coins","pointcut_arguments":"","pointcut_id":"p",)"
      R"("quantity":1,"trigger_data":{"level":1.5}}})",
      R"({"1.Function Name":"Trigger - CrmManager","2.location":"r","3.data":null})",
      R"({"checking_offline_value":"true"})",
      R"({"1.Function Name":"Trigger Fail","2.Action not available":"true"})",
      R"({"1.Function Name":"Trigger - CrmManager","2.location":"q","3.data":null})",
      R"({"checking_offline_value":"true"})",
      R"({"1.Function Name":"Trigger Success","2.id":"rare","3.action_type":12,"4.data":null})",
      R"({"1.Function Name":"AddImpressionsAndFatigueGroups-Actions","2.currentTimestamp":1700000005,)"
      R"("3.elapsedUnixTimeSinceTrigger":0,"4.triggerUnixTimestamp":1700000005,"5.id":"rare"})",
      R"({"1.Function Name":"SerializeActions","serializationData":{"data":[{"expiry":1700000065,)"
      R"("gameTriggerTimestamp":1700000005,"id":"rare","impressions":[1700000005],"localTriggerTimestamp":0,)"
      R"("toBeSerialize":false}],"fatigue_groups":[{"GroupName":"g","ImpressionArray":[1700000000]}],"tags":""}})",
      R"({"1.Function Name":"Trigger - CrmManager","2.location":"q","3.data":null})",
      R"({"1.Function Name":"Trigger Fail","2.Impression limit reach":"true"})",
      R"({"1.Function Name":"OnPause"})",
      R"({"1.Function Name":"SerializeActions","serializationData":{"data":[{"expiry":1700000065,)"
      R"("gameTriggerTimestamp":1700000005,"id":"rare","impressions":[1700000005],"localTriggerTimestamp":0,)"
      R"("toBeSerialize":false}],"fatigue_groups":[{"GroupName":"g","ImpressionArray":[1700000000]}],"tags":""}})",
      R"({"1.Function Name":"OnResume"})",
      R"({"1.Function Name":"ResetCrmManager"})",
      R"({"1.Function Name":"SerializeActions","serializationData":{"data":[{"expiry":1700000065,)"
      R"("gameTriggerTimestamp":1700000005,"id":"rare","impressions":[1700000005],"localTriggerTimestamp":0,)"
      R"("toBeSerialize":false}],"fatigue_groups":[{"GroupName":"g","ImpressionArray":[1700000000]}],"tags":""}})",
  };
  std::vector<std::string> texts = recorder_.LogTexts();
  for (std::string& text : texts) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    text.pop_back();
  }
  EXPECT_EQ(texts, golden);
  EXPECT_EQ(heard.actions.size(), 1u);
}

}  // namespace
