// A configuration applied on a worker thread while the main thread fires pointcuts and updates:
// neither side waits on the other for good, and the manager stays whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "CrmTestSupport.h"
#include "crm/CrmManager.h"

namespace {

// The worker resets and initializes 300 times while this thread triggers and updates. A deadline
// turns a deadlock into a failed assertion in the loop and the wait below.
TEST(CrmManagerConcurrency, AWorkerReplacingTheConfigurationNeverBlocksTheMainThread) {
  const std::shared_ptr<CrmManager> manager = CrmManager::CreateInstance();
  ASSERT_TRUE(manager);
  // Both threads send log records and events.
  std::atomic<int> sent{0};
  SetCrmEventSink([&sent](const std::shared_ptr<vtotv3::Event>&) { return ++sent, 1; });
  crmtest::Heard heard;
  manager->AddListener(12, crmtest::Heard::Keep, &heard);
  const Json::Value configuration = crmtest::Parse(R"({"fatigue_groups":[{"name":"g","limit":[{"max":5,"interval":2}]}],
      "tags":["a"],"pointcut_actions":[
      {"id":"store","fatigue_group":"g","frequency":1,"type":"launch_store","limit":[{"max":3,"interval":1}],
       "pointcuts":[{"name":"p"}]},
      {"id":"pop","priority":1,"frequency":0.5,"type":"popup","popup_id":"x","pointcuts":[{"name":"p"}]},
      {"id":"log","frequency":1,"type":"log_name","pointcuts":[{"name":"level_up"}]}]})");
  ASSERT_EQ(manager->Initialize(configuration, true), 0);

  std::atomic<bool> done{false};
  // The future returned by std::async waits for its task when destroyed, so the locals captured by
  // reference outlive the worker even if an assertion leaves the test early.
  std::future<int> worker = std::async(std::launch::async, [&] {
    int applied = 0;
    for (int i = 0; i < 300; ++i) {
      // Needed in each round: an initialized manager returns 0 from Initialize without applying
      // anything, and the loop would count rounds that did nothing.
      manager->Reset();
      if (manager->Initialize(configuration, true) == 0) ++applied;
    }
    done.store(true);
    return applied;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int fired = 0;
  while (!done.load() && std::chrono::steady_clock::now() < deadline) {
    bool any = false;
    const std::int32_t code = manager->Trigger(fired % 2 ? "p" : "level_up", any, true, Json::Value(), 0);
    // A trigger can land between Reset and Initialize, when a stopped manager answers -47. That
    // and -49 are therefore accepted beside 0.
    EXPECT_TRUE(code == 0 || code == -47 || code == -49) << code;
    fired += any ? 1 : 0;
    manager->Update();
  }
  ASSERT_EQ(worker.wait_until(deadline), std::future_status::ready) << "the worker is stuck";
  EXPECT_EQ(worker.get(), 300);
  EXPECT_TRUE(CrmManager::IsInitialized());
  bool any = false;
  EXPECT_EQ(manager->Trigger("p", any, true, Json::Value(), 0), 0);
  EXPECT_TRUE(any);
  // The sink holds a reference to the local counter, so it is removed before the counter goes out
  // of scope.
  SetCrmEventSink(nullptr);
  EXPECT_GT(sent.load(), 600);
}

}  // namespace
