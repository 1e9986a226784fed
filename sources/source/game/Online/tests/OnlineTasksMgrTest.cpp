// The online task queue, the process-wide pointers of the online managers and the portal address.
#include <gtest/gtest.h>

#include "Online/MarketingLinks.h"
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

TEST(MarketingLinksTest, WithoutAnOnlineClientTheDefaultPortalStays) {
  MarketingLinks links;
  EXPECT_EQ(MarketingLinks::Instance(), &links);
  links.FetchMarketingSite();
  EXPECT_FALSE(links.known);
  EXPECT_EQ(links.GetPortalUrl(), MarketingLinks::kDefaultPortalUrl);
}

}  // namespace
