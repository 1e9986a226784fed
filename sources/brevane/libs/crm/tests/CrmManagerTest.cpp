/*
 * Drives a CrmManager through its life: creation as the single instance, Initialize and Reset,
 * triggers, and the dispatch of fired campaigns to listeners. A configuration takes effect only on
 * a stopped manager, and one that is applied is announced to listeners of action 18. Trigger
 * merely queues what fired; Update then hands the queue to the listeners registered for each
 * action type, and Reset drops what is still waiting. The fixture tests observe this through
 * listener callbacks and the recorded events, while the last two tests use the manager purely as a
 * listener registry.
 */
#include "crm/CrmManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrmTestSupport.h"
#include "online-client/storage/CrmConfigTarget.h"

namespace {

using crmtest::Heard;
using crmtest::Parse;

// Records each call as "<context name>:<success>:<arguments' action type>".
struct Recorder {
  std::vector<std::string> calls;
};

// Passed to listeners as an untyped pointer. The registry tells listeners apart by function and
// context together, so two Context objects let one function be registered twice in the same list.
struct Context {
  Recorder* recorder;
  const char* name;
};

void Record(void* context, bool success, const Json::Value& arguments) {
  auto* c = static_cast<Context*>(context);
  // The action type comes from the arguments rather than from the registration, and -1 would show
  // that they lack one.
  c->recorder->calls.push_back(std::string(c->name) + ":" + (success ? "1" : "0") + ":" +
                               std::to_string(arguments.get("crm_action_type", -1).asInt()));
}

// A second function to pair with the same context, which shows that disabling Record for a context
// leaves other functions with that context alone.
void Other(void* context, bool, const Json::Value&) {
  auto* c = static_cast<Context*>(context);
  c->recorder->calls.push_back(std::string("other ") + c->name);
}

Json::Value Action(int type) {
  Json::Value value(Json::objectValue);
  value["crm_action_type"] = type;
  return value;
}

// The manager is also reachable through its CrmConfigTarget base, and both lookups must follow the
// same lifetime.
TEST(CrmManager, OneInstancePerProcessReachedByTheConfigStoreToo) {
  EXPECT_FALSE(CrmManager::GetInstance());
  EXPECT_FALSE(CrmConfigTarget::GetInstance());
  {
    const std::shared_ptr<CrmManager> manager = CrmManager::CreateInstance();
    ASSERT_TRUE(manager);
    // While one instance lives, a second creation yields null instead of the existing instance;
    // callers wanting that one use GetInstance.
    EXPECT_FALSE(CrmManager::CreateInstance());
    EXPECT_EQ(CrmManager::GetInstance(), manager);
    // The cast converts to the base pointer first, because a base subobject need not share the
    // address of the whole object.
    EXPECT_EQ(CrmConfigTarget::GetInstance().get(), static_cast<CrmConfigTarget*>(manager.get()));
  }
  // The caller held the last owning pointer, so leaving the scope destroyed the manager. The
  // static lookups do not keep it alive, and a new instance can be created.
  EXPECT_FALSE(CrmManager::GetInstance());
  EXPECT_FALSE(CrmConfigTarget::GetInstance());
  const std::shared_ptr<CrmManager> again = CrmManager::CreateInstance();
  EXPECT_TRUE(again);
  EXPECT_TRUE(CrmConfigTarget::GetInstance());
}

class CrmManagerTest : public crmtest::CrmStage {};

TEST_F(CrmManagerTest, InitializeOnlyAfterReset) {
  Recorder recorder;
  Context context{&recorder, "a"};
  manager_->AddListener(CrmManager::kConfigAppliedAction, Record, &context);

  // A configuration that is no object is refused with -44. The manager stays stopped and the
  // listener hears nothing, as the single call recorded further down confirms.
  EXPECT_EQ(manager_->Initialize(Json::Value("text"), true), -44);
  EXPECT_FALSE(CrmManager::IsInitialized());
  Json::Value config(Json::objectValue);
  config["pointcut_actions"] = Json::arrayValue;
  EXPECT_EQ(manager_->Initialize(config, true), 0);
  EXPECT_TRUE(CrmManager::IsInitialized());
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"a:1:18"});
  // Initialised: a new configuration changes nothing until a reset.
  EXPECT_EQ(manager_->Initialize(Parse(R"({"pointcut_actions":7})"), true), 0);
  EXPECT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(manager_->Reset(), 0);
  EXPECT_FALSE(CrmManager::IsInitialized());
  // Resetting a stopped manager succeeds too, so callers need not check the state first.
  EXPECT_EQ(manager_->Reset(), 0);
  EXPECT_EQ(manager_->Initialize(config, true), 0);
  EXPECT_EQ(recorder.calls.size(), 2u);
}

// One bad campaign rejects the configuration as a whole: the valid "ok" in front of it does not
// start the manager, and triggers answer -47 until a later configuration succeeds.
TEST_F(CrmManagerTest, AMalformedCampaignLeavesTheManagerStopped) {
  Heard heard;
  manager_->AddListener(CrmManager::kConfigAppliedAction, Heard::Keep, &heard);
  bool fired = false;
  EXPECT_EQ(Apply(R"({"pointcut_actions":[{"id":"ok","frequency":1,"type":"log"},{"id":"x","type":"log"}]})"), -34);
  EXPECT_EQ(manager_->Trigger("p", fired, true, Json::Value(), 0), -47);
  // Campaigns must come in an array; a single campaign object in its place fails with the same
  // -34.
  EXPECT_EQ(Apply(R"({"pointcut_actions":{"id":"x"}})"), -34);
  EXPECT_EQ(manager_->Trigger("p", fired, true, Json::Value(), 0), -47);
  EXPECT_TRUE(heard.actions.empty());

  // Without campaigns at all the manager starts and says so with the whole configuration.
  EXPECT_EQ(Apply(R"({"game":{"ApplePopup":{"Enable":1}}})"), 0);
  ASSERT_EQ(heard.actions.size(), 1u);
  EXPECT_EQ(heard.actions[0]["crm_action_type"].asInt(), 18);
  EXPECT_EQ(heard.actions[0]["config_object"], Parse(R"({"game":{"ApplePopup":{"Enable":1}}})"));
  EXPECT_TRUE(manager_->consentPopup.load());
  // With no campaigns the trigger itself succeeds. Code 0 therefore says that the trigger was
  // evaluated, and the bool says whether something fired.
  EXPECT_EQ(manager_->Trigger("p", fired, true, Json::Value(), 0), 0);
  EXPECT_FALSE(fired);
}

// The first configuration gets as far as its fatigue group, limited to one impression per 1000
// seconds, before the campaign "broken" fails it. The second declares "g" without a limit. Had the
// old group survived, the second trigger would be held back.
TEST_F(CrmManagerTest, AConfigurationThatFailedLeavesNoFatigueGroupBehind) {
  const char* campaign =
      R"({"id":"c","fatigue_group":"g","frequency":1,"type":"launch_store","pointcuts":[{"name":"p"}]})";
  EXPECT_EQ(Apply(std::string(R"({"fatigue_groups":[{"name":"g","limit":[{"max":1,"interval":1000}]}],
                                  "pointcut_actions":[)") +
                  campaign + R"(,{"id":"broken"}]})"),
            -34);
  ASSERT_EQ(Apply(std::string(R"({"fatigue_groups":[{"name":"g"}],"pointcut_actions":[)") + campaign + "]}"), 0);
  EXPECT_TRUE(Fire("p"));
  EXPECT_TRUE(Fire("p")) << "the group of this configuration has no limit";
}

TEST_F(CrmManagerTest, TheConfigurationSetsSwitchesAndDisabledEvents) {
  // Switches are read by truthiness, not strictly as booleans: "yes" and [1] turn a switch on, 0
  // turns it off. The disabled events are converted to integers, so 51852, 2.9, "x" and true
  // become 51852, 2, 0 and 1. The stray 3 among the fatigue groups does not fail the
  // configuration.
  ASSERT_EQ(Apply(R"({"tracking":{"browser_history":{"enabled":"yes"},"installed_apps":{"enabled":0},
                                  "track_ads_flow":{"enabled":true},"disabled_events":[51852,2.9,"x",true]},
                      "game":{"geolocation":{"enabled":[1]},"facebook":{"send_idfa":false}},
                      "fatigue_groups":[{"name":"g"},3,{"name":"h"}]})"),
            0);
  EXPECT_TRUE(manager_->browserHistoryTracking.load());
  EXPECT_FALSE(manager_->installedAppsTracking.load());
  EXPECT_TRUE(manager_->adsFlowTracking.load());
  EXPECT_TRUE(manager_->geolocation.load());
  EXPECT_FALSE(manager_->sendIdfa.load());
  for (const int id : {51852, 2, 0, 1}) EXPECT_TRUE(manager_->IsEventDisabled(id)) << id;
  EXPECT_FALSE(manager_->IsEventDisabled(3));
  // Without "disabled_events" the list stays; the switches start over.
  ASSERT_EQ(Apply(R"({"tracking":{}})"), 0);
  EXPECT_TRUE(manager_->IsEventDisabled(51852));
  EXPECT_FALSE(manager_->browserHistoryTracking.load());
}

// Follows fired campaigns from Trigger to the listeners. "late" stands first in the configuration
// but has the higher priority number, so the order of the dispatched actions can only come from
// sorting by priority.
TEST_F(CrmManagerTest, FiredCampaignsDispatchInPriorityOrderAtTheNextUpdate) {
  Heard heard;
  // One listener for several action types, so heard.actions shows the order across types and not
  // just within one.
  for (const int type : {6, 7, 9, 11, 12, 16, 17}) manager_->AddListener(type, Heard::Keep, &heard);
  ASSERT_EQ(Apply(R"({"pointcut_actions":[
       {"id":"late","priority":2,"priority_group":"no_prio_group","frequency":1,"type":"launch_url","url":"u",
        "pointcuts":[{"name":"level_up","conditions":["level > 1"]}]},
       {"id":"early","priority":1,"priority_group":"no_prio_group","frequency":1,"type":"show_notification_icon",
        "icon":"i","redirect_type":"popup","redirect_content":"news","pointcuts":[{"name":"level_up"}]},
       {"id":"never","frequency":1,"type":"launch_store","pointcuts":[{"name":"launch"}]}]})"),
            0);
  // The id comes from the redirect_content of a notification icon whose redirect_type is popup, so
  // popups are collected from redirects as well as from popup campaigns.
  EXPECT_EQ(manager_->PopupIds(), std::vector<std::string>{"news"});
  bool fired = false;
  EXPECT_EQ(manager_->Trigger("level_up", fired, true, Parse(R"({"level":3})"), 0), 0);
  EXPECT_TRUE(fired);
  EXPECT_TRUE(heard.actions.empty()) << "nothing is dispatched before the update";
  manager_->Update();
  ASSERT_EQ(heard.actions.size(), 2u);
  EXPECT_EQ(heard.actions[0]["campaign_id"].asString(), "early");
  EXPECT_EQ(heard.actions[0]["action_id"].asString(), "early");
  EXPECT_EQ(heard.actions[0]["pointcut_id"].asString(), "level_up");
  EXPECT_EQ(heard.actions[1]["campaign_id"].asString(), "late");
  // The conditions that matched travel with the action as text, while trigger_data carries the
  // full arguments of the trigger.
  EXPECT_EQ(heard.actions[1]["pointcut_arguments"].asString(), "level > 1");
  EXPECT_EQ(heard.actions[1]["trigger_data"], Parse(R"({"level":3})"));
  EXPECT_FALSE(heard.actions[1].isMember("action_id"));
  // Dispatched once; a campaign that fires twice before an update still gives one action.
  manager_->Update();
  EXPECT_EQ(heard.actions.size(), 2u);
  // Level 0 fails "level > 1", so "late" stays out and "early" alone fires, twice. The count goes
  // from 2 to 3, not to 4.
  manager_->Trigger("level_up", fired, true, Parse(R"({"level":0})"), 0);
  manager_->Trigger("level_up", fired, true, Parse(R"({"level":0})"), 0);
  manager_->Update();
  ASSERT_EQ(heard.actions.size(), 3u);
  EXPECT_EQ(heard.actions[2]["campaign_id"].asString(), "early");
  // Stopped managers dispatch nothing.
  manager_->Trigger("level_up", fired, true, Parse(R"({"level":5})"), 0);
  // Both campaigns are waiting at this point. The reset comes before the update, so neither
  // reaches the listener.
  manager_->Reset();
  manager_->Update();
  EXPECT_EQ(heard.actions.size(), 3u);
}

// The secured campaigns do fire, but at the update their rewards end in a refusal event instead of
// a listener call. Listeners are registered for the reward types to prove that nothing slips
// through.
TEST_F(CrmManagerTest, SecuredRewardsAreRefusedNeverDispatched) {
  Heard heard;
  for (const int type : {6, 7, 8, 9, 10}) manager_->AddListener(type, Heard::Keep, &heard);
  ASSERT_EQ(Apply(R"({"pointcut_actions":[
       {"id":"sg","frequency":1,"type":"give_object_secured","item":"gems","quantity":5,"pointcuts":[{"name":"p"}]},
       {"id":"sb","frequency":1,"type":"give_bundle_secured","bundle":{"gems":1},"pointcuts":[{"name":"p"}]}]})"),
            0);
  EXPECT_TRUE(Fire("p"));
  // Removes what the trigger itself logged, so the four events counted below belong to the update
  // alone: one log line and one refusal for each of the two campaigns.
  recorder_.events.clear();
  manager_->Update();
  EXPECT_TRUE(heard.actions.empty());
  EXPECT_EQ(recorder_.LogFunctions(),
            (std::vector<std::string>{"SecureGiftZinnetRequest", "SecureBundleZinnetRequest"}));
  EXPECT_EQ(recorder_.LogRecords()[0]["data"].asString(),
            "SECURE GIFT FEATURE IS NOT ENABLE. PLEASE ACTIVATE USE_ZINNET");
  const auto refused = recorder_.OfType(221908);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(recorder_.events.size(), 4u) << "a log line and an event each, nothing else";
  struct Expected {
    const char* id;
    const char* name;
    std::uint32_t amount;
  };
  // A gift reports its item and quantity. A bundle is reported as one reward named "bundle",
  // whatever it holds, and its content goes into a parameter of its own.
  const Expected expected[] = {{"sg", "gems", 5}, {"sb", "bundle", 1}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(refused[i]->GetStringParameter("action_id"), expected[i].id);
    EXPECT_EQ(refused[i]->GetStringParameter("reward_name"), expected[i].name);
    EXPECT_EQ(refused[i]->GetIntParameter("reward_amount"), expected[i].amount);
    EXPECT_EQ(refused[i]->GetStringParameter("pointcut_id"), "p");
    EXPECT_EQ(refused[i]->GetStringParameter("zinnet_error"), "DEFINE USE_ZINNET NOT ENABLE!");
    EXPECT_EQ(refused[i]->GetIntParameter("zinnet_action"), 221909u);
  }
  // The bundle is serialized with a trailing newline, which is part of the expected value.
  EXPECT_EQ(refused[1]->GetStringParameter("gift_bundle_content"), "{\"gems\":1}\n");
}

// The manager remembers the last reported tags across configurations. An empty list is neither
// reported nor remembered, so applying the first list again after it adds no event.
TEST_F(CrmManagerTest, TheSameTagsAreReportedOnce) {
  const char* config = R"({"tags":["zeta","Alpha",3,"beta"]})";
  ASSERT_EQ(Apply(config), 0);
  ASSERT_EQ(Apply(R"({"tags":[]})"), 0);
  ASSERT_EQ(Apply(config), 0);
  const auto tags = recorder_.OfType(51852);
  ASSERT_EQ(tags.size(), 1u);
  // The report is sorted with capitals before small letters, and the 3 is left out because it is
  // no string.
  EXPECT_EQ(tags[0]->GetStringParameter("campaign_list"), "Alpha, beta, zeta");
  // One added tag makes the list differ from the remembered one, which brings the second event.
  ASSERT_EQ(Apply(R"({"tags":["zeta","Alpha","beta","gamma"]})"), 0);
  EXPECT_EQ(recorder_.OfType(51852).size(), 2u);
}

// Listeners are identified by the pair of function and context. Disabling keeps the entry and its
// place in the list, so enabling it again restores the original call order.
TEST(CrmListenerRegistry, ListenersAreDisabledAndEnabledNeverRemoved) {
  const std::shared_ptr<CrmManager> registry = CrmManager::CreateInstance();
  ASSERT_TRUE(registry);
  Recorder recorder;
  Context a{&recorder, "a"};
  Context b{&recorder, "b"};
  registry->AddListener(6, Record, &a);
  registry->AddListener(6, Record, &b);
  registry->AddListener(6, Other, &a);
  registry->AddListener(7, Record, &a);
  registry->AddListener(7, nullptr, &a);  // ignored
  registry->Notify(6, true, Action(6));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a:1:6", "b:1:6", "other a"}));

  // Disabling a pair reaches every list; the same pair again is enabled in place.
  registry->DisableListener(Record, &a);
  recorder.calls.clear();
  registry->Notify(6, true, Action(6));
  registry->Notify(7, false, Action(7));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"b:1:6", "other a"}));
  // Adding the known pair flips its flag instead of appending, so list 6 still has three entries
  // with this one in front. The call concerns type 6 alone, and the entry in list 7 stays
  // disabled.
  registry->AddListener(6, Record, &a);
  const auto six = registry->GetListeners(6);
  ASSERT_EQ(six.size(), 3u);
  EXPECT_TRUE(six[0].enabled);
  EXPECT_EQ(six[0].context, &a);
  const auto seven = registry->GetListeners(7);
  ASSERT_EQ(seven.size(), 1u);
  EXPECT_FALSE(seven[0].enabled);
  EXPECT_TRUE(registry->GetListeners(9).empty());
}

// A listener that changes the lists while it is called: it disables the next listener, adds a new
// one and scribbles on its arguments.
struct Meddler {
  static void Call(void* context, bool, const Json::Value& arguments) {
    auto* self = static_cast<Meddler*>(context);
    self->seen.push_back("meddler " + arguments["n"].asString());
    self->registry->DisableListener(Plain, self);
    self->registry->AddListener(6, Added, self);
    // Casting away const is allowed because the underlying value is not const. It stands for a
    // listener that breaks its promise: neither the next listener nor the caller may see the
    // change.
    const_cast<Json::Value&>(arguments)["n"] = "changed";
  }
  static void Plain(void* context, bool, const Json::Value& arguments) {
    static_cast<Meddler*>(context)->seen.push_back("plain " + arguments["n"].asString());
  }
  static void Added(void* context, bool, const Json::Value&) {
    static_cast<Meddler*>(context)->seen.push_back("added");
  }
  // Not owned; the test sets it before the first Notify, and the registry must outlive the calls.
  CrmListenerRegistry* registry = nullptr;
  std::vector<std::string> seen;
};

// Notify works on the listeners as they were when it began, each shielded from changes to the
// arguments. In the first round Plain still runs although Call has just disabled it, and Added
// does not run yet.
TEST(CrmListenerRegistry, AListenerThatChangesTheListsDoesNotDisturbTheRunningDispatch) {
  const std::shared_ptr<CrmManager> registry = CrmManager::CreateInstance();
  ASSERT_TRUE(registry);
  Meddler meddler;
  meddler.registry = registry.get();
  registry->AddListener(6, Meddler::Call, &meddler);
  registry->AddListener(6, Meddler::Plain, &meddler);
  Json::Value arguments(Json::objectValue);
  arguments["n"] = "1";
  registry->Notify(6, true, arguments);
  EXPECT_EQ(meddler.seen, (std::vector<std::string>{"meddler 1", "plain 1"}));
  EXPECT_EQ(arguments["n"].asString(), "1");
  meddler.seen.clear();
  registry->Notify(6, true, arguments);
  // The changes show from the second dispatch on. Added appears once, although Call registers it
  // again during this round, because the pair is already listed.
  EXPECT_EQ(meddler.seen, (std::vector<std::string>{"meddler 1", "added"}));
}

}  // namespace
