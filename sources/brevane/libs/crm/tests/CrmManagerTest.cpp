#include "crm/CrmManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each call as "<context name>:<success>:<arguments' action type>".
struct Recorder {
  std::vector<std::string> calls;
};

struct Context {
  Recorder* recorder;
  const char* name;
};

void Record(void* context, bool success, const Json::Value& arguments) {
  auto* c = static_cast<Context*>(context);
  c->recorder->calls.push_back(std::string(c->name) + ":" + (success ? "1" : "0") + ":" +
                               std::to_string(arguments.get("crm_action_type", -1).asInt()));
}

void Other(void* context, bool, const Json::Value&) {
  auto* c = static_cast<Context*>(context);
  c->recorder->calls.push_back(std::string("other ") + c->name);
}

Json::Value Action(int type) {
  Json::Value value(Json::objectValue);
  value["crm_action_type"] = type;
  return value;
}

TEST(CrmManager, OneInstancePerProcess) {
  EXPECT_FALSE(CrmManager::GetInstance());
  {
    const std::shared_ptr<CrmManager> manager = CrmManager::CreateInstance();
    ASSERT_TRUE(manager);
    EXPECT_FALSE(CrmManager::CreateInstance());
    EXPECT_EQ(CrmManager::GetInstance(), manager);
  }
  EXPECT_FALSE(CrmManager::GetInstance());
  EXPECT_TRUE(CrmManager::CreateInstance());
}

TEST(CrmManager, InitializeOnlyAfterReset) {
  const std::shared_ptr<CrmManager> manager = CrmManager::CreateInstance();
  ASSERT_TRUE(manager);
  Recorder recorder;
  Context context{&recorder, "a"};
  manager->AddListener(CrmManager::kConfigAppliedAction, Record, &context);

  EXPECT_EQ(manager->Initialize(Json::Value("text"), true), -44);
  EXPECT_FALSE(CrmManager::IsInitialized());
  Json::Value config(Json::objectValue);
  config["pointcut_actions"] = Json::arrayValue;
  EXPECT_EQ(manager->Initialize(config, true), 0);
  EXPECT_TRUE(CrmManager::IsInitialized());
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"a:1:18"});
  // Initialised: a new configuration changes nothing until a reset.
  EXPECT_EQ(manager->Initialize(config, true), 0);
  EXPECT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(manager->Reset(), 0);
  EXPECT_FALSE(CrmManager::IsInitialized());
  EXPECT_EQ(manager->Reset(), 0);
  EXPECT_EQ(manager->Initialize(config, true), 0);
  EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST(CrmManager, PauseAndResume) {
  const std::shared_ptr<CrmManager> manager = CrmManager::CreateInstance();
  ASSERT_TRUE(manager);
  EXPECT_FALSE(manager->paused);
  EXPECT_EQ(manager->Pause(), 0);
  EXPECT_TRUE(manager->paused);
  EXPECT_EQ(manager->Resume(), 0);
  EXPECT_FALSE(manager->paused);
}

TEST(CrmManager, InitialisedStateEndsWithTheManager) {
  {
    const std::shared_ptr<CrmManager> manager = CrmManager::CreateInstance();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->Initialize(Json::Value(Json::objectValue), true), 0);
    EXPECT_TRUE(CrmManager::IsInitialized());
  }
  EXPECT_FALSE(CrmManager::IsInitialized());
}

TEST(CrmListenerRegistry, ListenersAreDisabledAndEnabledNeverRemoved) {
  CrmListenerRegistry registry;
  Recorder recorder;
  Context a{&recorder, "a"};
  Context b{&recorder, "b"};
  registry.AddListener(6, Record, &a);
  registry.AddListener(6, Record, &b);
  registry.AddListener(6, Other, &a);
  registry.AddListener(7, Record, &a);
  registry.AddListener(7, nullptr, &a);  // ignored
  registry.Notify(6, true, Action(6));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a:1:6", "b:1:6", "other a"}));

  // Disabling a pair reaches every list; the same pair again is enabled in place.
  registry.DisableListener(Record, &a);
  recorder.calls.clear();
  registry.Notify(6, true, Action(6));
  registry.Notify(7, false, Action(7));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"b:1:6", "other a"}));
  registry.AddListener(6, Record, &a);
  const auto six = registry.GetListeners(6);
  ASSERT_EQ(six.size(), 3u);
  EXPECT_TRUE(six[0].enabled);
  EXPECT_EQ(six[0].context, &a);
  const auto seven = registry.GetListeners(7);
  ASSERT_EQ(seven.size(), 1u);
  EXPECT_FALSE(seven[0].enabled);
  EXPECT_TRUE(registry.GetListeners(9).empty());
}

}  // namespace
