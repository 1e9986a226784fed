// The process-wide pointers of the online managers and the portal address.
#include <gtest/gtest.h>

#include <memory>

#include "Online/MarketingLinks.h"
#include "core/PlatformConfig.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/TimerManager.h"

namespace {

// The first manager is destroyed while the second is already published, so its destructor must
// leave a pointer that no longer names it alone.
TEST(OnlineManagersTest, ALaterManagerOutlivingAnEarlierOneStaysPublished) {
  auto first = std::make_unique<TimerManager>();
  TimerManager second;
  first.reset();
  EXPECT_EQ(TimerManager::Instance(), &second);
  {
    // The scope ends the job manager's life before the null check below.
    OnlineJobMgr jobs;
    EXPECT_EQ(OnlineJobMgr::Instance(), &jobs);
  }
  EXPECT_EQ(OnlineJobMgr::Instance(), nullptr);
}

// With no client created, the fetch leaves known false and the address equals the configured
// promotionBaseUrl.
TEST(MarketingLinksTest, WithoutAnOnlineClientTheDefaultPortalStays) {
  MarketingLinks links;
  EXPECT_EQ(MarketingLinks::Instance(), &links);
  links.FetchMarketingSite();
  EXPECT_FALSE(links.known);
  EXPECT_EQ(links.GetPortalUrl(), kiv::PlatformConfig::Instance().promotionBaseUrl);
}

}  // namespace
