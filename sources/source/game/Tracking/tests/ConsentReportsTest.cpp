// Each choice the player makes on the consent service's screens reaches the trackers as a consent
// interaction (399023) with its id, through the consent manager, also from the service's thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LegalManager/ConsentManager.h"
#include "TrackerFixture.h"
#include "consentwrapper/ConsentService.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "core/PlatformConfig.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"

namespace tracking_test {
namespace {

class ConsentReportsTest : public TrackerFixture {
 protected:
  ConsentReportsTest() : saved_(kiv::PlatformConfig::Instance()) {
    kiv::PlatformConfig::Instance().preferences = (dir_.Path() / "prefs").string();
    Fresh();
  }
  ~ConsentReportsTest() override {
    Fresh();
    kiv::PlatformConfig::Instance() = saved_;
  }
  static void Fresh() {
    kiv::MainThreadQueue::Instance().Clear();
    consentwrapper::LinuxConsentBinding::ResetProcessState();
  }
  static void Drain() {
    while (kiv::MainThreadQueue::Instance().Drain() > 0) {
    }
  }

  testkit::TempDir dir_;
  kiv::PlatformConfig saved_;
};

TEST_F(ConsentReportsTest, EveryNoticeAndPreferencesChoiceIsAConsentInteraction) {
  ConsentManager consent;
  Drain();
  const std::uint64_t mark = Mark();
  const std::pair<std::function<void()>, std::vector<std::int32_t>> choices[] = {
      {[&] { consent.OnNoticeClickMoreInfo(); }, {399026}},
      {[&] { consent.OnNoticeClickDisagree(); }, {399025}},
      {[&] { consent.OnNoticeClickAgree(); }, {399024}},
      {[&] { consent.OnPreferencesClickSaveChoices(); }, {399029}},
      {[&] { consent.OnPreferencesClickDisagreeToAll(); }, {399028}},
      {[&] { consent.OnPreferencesClickAgreeToAll(); }, {399027}},
      {[&] { consent.OnConsentChanged(); }, {403297}},
      // The service's own click: its report, then the change it makes.
      {[] { consentwrapper::ConsentService::Shared()->ClickPreferencesAgreeToAll(); }, {399027, 403297}},
  };
  std::vector<std::int32_t> expected;
  for (const auto& [choice, ids] : choices) {
    std::thread service(choice);  // the service reports on a thread of its own
    service.join();
    expected.insert(expected.end(), ids.begin(), ids.end());
  }
  Drain();
  std::vector<std::int32_t> sent;
  for (const TrackingParams& event : Sent(399023, mark)) sent.push_back(Int(event, "interaction_type"));
  EXPECT_EQ(sent, expected);
}

}  // namespace
}  // namespace tracking_test
