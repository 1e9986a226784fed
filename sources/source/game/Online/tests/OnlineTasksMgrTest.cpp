// The online task queue and the process-wide pointers of the online managers.
#include <gtest/gtest.h>

#include "Online/OnlineTasksMgr.h"
#include "Online/TimerManager.h"
#include "core/TypeIdentity.h"

namespace {

TEST(OnlineTasksMgrTest, TheDeviceInfoTaskQueuesOnlyWithAManager) {
  TaskUpdateDeviceInfo::Queue();  // no manager: nothing to queue with
  OnlineTasksMgr tasks;
  EXPECT_EQ(OnlineTasksMgr::Instance(), &tasks);
  tasks.AddTask(nullptr);
  TaskUpdateDeviceInfo::Queue();
  ASSERT_EQ(tasks.Tasks().size(), 1u);
  EXPECT_TRUE(kiv::IsKindOf<TaskUpdateDeviceInfo>(tasks.Tasks()[0].get()));
}

TEST(OnlineTasksMgrTest, ALaterManagerOutlivingAnEarlierOneStaysPublished) {
  auto first = std::make_unique<TimerManager>();
  TimerManager second;
  first.reset();
  EXPECT_EQ(TimerManager::Instance(), &second);
}

}  // namespace
