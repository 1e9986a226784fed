// The consent manager against the library's own consent service: the consent check and its
// pending callbacks, the purpose check that asks for tracking authorisation, the clicks, and
// events from the service's thread while the main thread checks consent.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LegalManager/ConsentManager.h"
#include "consentwrapper/ConsentService.h"
#include "consentwrapper/ConsentWrapper.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "core/PlatformConfig.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"

namespace {

// The game's pop-up standing in for the service's screens: it records what it is asked to show.
class RecordingUi : public consentwrapper::ConsentUi {
 public:
  void ShowNotice([[maybe_unused]] consentwrapper::NativeUIHandle container) override { ++notices; }
  void HideNotice() override {}
  void ShowPreferences([[maybe_unused]] consentwrapper::NativeUIHandle container,
                       [[maybe_unused]] std::int32_t view) override {
    ++preferences;
  }
  void HidePreferences() override {}
  std::atomic<int> notices{0};
  std::atomic<int> preferences{0};
};

class ConsentManagerTest : public ::testing::Test {
 protected:
  ConsentManagerTest() : saved_(kiv::PlatformConfig::Instance()) {
    kiv::PlatformConfig::Instance().preferences = (dir_.Path() / "prefs").string();
    Fresh();
    consentwrapper::ConsentService::Shared()->SetUi(ui_);
  }
  ~ConsentManagerTest() override {
    manager_.reset();
    Fresh();
    kiv::PlatformConfig::Instance() = saved_;
  }
  static void Fresh() {
    kiv::MainThreadQueue::Instance().Clear();
    consentwrapper::LinuxConsentBinding::ResetProcessState();
  }
  // The manager, started and ready (the service starts on the main thread's queue).
  ConsentManager& Start() {
    manager_ = std::make_unique<ConsentManager>();
    manager_->SetTrackingAuthorizationRequest([this] { ++requests_; });
    Drain();
    return *manager_;
  }
  static void Drain() {
    while (kiv::MainThreadQueue::Instance().Drain() > 0) {
    }
  }
  static consentwrapper::ConsentService& Service() { return *consentwrapper::ConsentService::Shared(); }
  // The given purposes on, every other off, stored as the player's choice.
  static void Choose(const std::map<std::string, bool>& purposes) {
    std::map<std::string, bool> all = {{"cookies", false},
                                       {"create_ads_profile", false},
                                       {"select_personalized_ads", false},
                                       {"measure_ad_performance", false},
                                       {"market_research", false}};
    for (const auto& [id, on] : purposes) all[id] = on;
    Service().ClickPreferencesSaveChoices(all, {});
  }

  testkit::TempDir dir_;
  kiv::PlatformConfig saved_;
  std::shared_ptr<RecordingUi> ui_ = std::make_shared<RecordingUi>();
  std::unique_ptr<ConsentManager> manager_;
  int requests_ = 0;
};

TEST_F(ConsentManagerTest, AConsentCheckShowsTheNoticeOnlyWhileConsentMustBeCollected) {
  ConsentManager& manager = Start();
  EXPECT_EQ(ConsentManager::Instance(), &manager);
  // Nothing stored yet: two checks leave two callbacks of each kind and show the notice.
  manager.userAgreed = true;
  manager.CheckConsent();
  EXPECT_FALSE(manager.userAgreed);
  manager.CheckConsent();
  Drain();
  EXPECT_EQ(manager.PendingNoticeHiddenCallbacks(), 2u);
  EXPECT_EQ(manager.PendingAgreeCallbacks(), 2u);
  EXPECT_EQ(ui_->notices, 1);
  // The player agrees on the notice: both pending callbacks and the click itself run the purpose
  // check, each asking for tracking authorisation; hiding the notice empties both lists.
  Choose({{"cookies", true}, {"market_research", true}});
  Drain();
  const int before = requests_;
  manager.OnNoticeClickAgree();
  Drain();
  EXPECT_EQ(requests_ - before, 3);
  EXPECT_TRUE(manager.userAgreed);
  manager.OnHideNotice();
  EXPECT_EQ(manager.PendingNoticeHiddenCallbacks(), 0u);
  EXPECT_EQ(manager.PendingAgreeCallbacks(), 0u);
  // A choice is stored now: a check clears the agreement and adds nothing.
  const int notices = ui_->notices;
  manager.CheckConsent();
  Drain();
  EXPECT_FALSE(manager.userAgreed);
  EXPECT_EQ(manager.PendingAgreeCallbacks(), 0u);
  EXPECT_EQ(ui_->notices, notices);
}

TEST_F(ConsentManagerTest, OnlyCookiesWithAnAdPurposeAskForTrackingAuthorisation) {
  ConsentManager& manager = Start();
  const struct {
    std::map<std::string, bool> purposes;
    bool request;
  } cases[] = {{{{"cookies", true}}, false},
               {{{"select_personalized_ads", true}}, false},
               {{{"cookies", true}, {"measure_ad_performance", true}}, true},
               {{{"cookies", true}, {"create_ads_profile", true}, {"market_research", true}}, true}};
  for (const auto& c : cases) {
    manager.userAgreed = false;
    const int before = requests_;
    Choose(c.purposes);  // the service reports the change, which runs the purpose check
    Drain();
    EXPECT_EQ(requests_ - before, c.request ? 1 : 0) << c.purposes.size();
    EXPECT_EQ(manager.userAgreed.load(), c.request) << c.purposes.size();
  }
  // A purpose check that finds no consent leaves an agreement as it was.
  manager.userAgreed = true;
  Choose({{"cookies", true}});
  Drain();
  EXPECT_TRUE(manager.userAgreed);
}

TEST_F(ConsentManagerTest, TheClicksSetAndClearTheAgreementAndThePreferencesOpen) {
  ConsentManager& manager = Start();
  manager.CheckConsent();
  Drain();
  Service().ClickNoticeAgree();  // agrees to all, then the notice hides
  Drain();
  EXPECT_TRUE(manager.userAgreed);
  EXPECT_GE(requests_, 1);
  EXPECT_EQ(manager.PendingAgreeCallbacks(), 0u);
  Service().ClickNoticeDisagree();
  EXPECT_FALSE(manager.userAgreed);
  Service().ClickPreferencesAgreeToAll();
  EXPECT_TRUE(manager.userAgreed);
  Service().ClickPreferencesDisagreeToAll();
  EXPECT_FALSE(manager.userAgreed);
  manager.ShowPreferences();
  Drain();
  EXPECT_EQ(ui_->preferences, 1);
}

TEST_F(ConsentManagerTest, WithoutAFacadeNothingIsCollectedAndNothingFails) {
  // A facade made earlier still lives: the manager gets none and stays quiet.
  const std::shared_ptr<consentwrapper::ConsentWrapper> other = consentwrapper::CreateInstance();
  ConsentManager manager;
  manager.CheckConsent();
  manager.ShowPreferences();
  manager.CheckPurposes();
  Drain();
  EXPECT_FALSE(manager.userAgreed);
  EXPECT_EQ(manager.PendingAgreeCallbacks(), 0u);
}

TEST_F(ConsentManagerTest, ConcurrencyTheServiceThreadReportsWhileTheMainThreadChecks) {
  ConsentManager& manager = Start();
  std::atomic<bool> done{false};
  std::thread service([&] {
    for (int i = 0; i < 50; ++i) {
      Service().ClickPreferencesAgreeToAll();
      Service().ClickPreferencesDisagreeToAll();
      manager.OnNoticeClickAgree();
      manager.OnHideNotice();
    }
    done = true;
  });
  while (!done) {
    manager.CheckConsent();
    (void)manager.userAgreed.load();
    kiv::MainThreadQueue::Instance().Drain();
  }
  service.join();
  Drain();
  manager.OnHideNotice();
  EXPECT_EQ(manager.PendingAgreeCallbacks(), 0u);
  EXPECT_GT(requests_, 0);
}

}  // namespace
