// The consent service's notice and preferences as the game's pop-ups, answered by taps and keys on
// the real screens: the stored choice, the consent manager's agreement and the tracking SDK's gate
// follow each answer, and the preferences change and withdraw a choice at any time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpConsent.h"
#include "LegalManager/ConsentManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "consentwrapper/ConsentService.h"
#include "consentwrapper/ConsentState.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "core/PlatformConfig.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"
#include "tracking/TrackingManager.h"

namespace {

constexpr int kSlideFrames = 24;

class ConsentPopUpsTest : public ::testing::Test {
 protected:
  ConsentPopUpsTest() : saved_(kiv::PlatformConfig::Instance()) {
    EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle())));
    kiv::PlatformConfig::Instance().preferences = (prefs_.Path() / "prefs").string();
  }
  ~ConsentPopUpsTest() override {
    consent_.reset();
    if (popUps_) Service().SetUi(nullptr);
    consentwrapper::LinuxConsentBinding::ResetProcessState();
    kiv::PlatformConfig::Instance() = saved_;
  }

  static consentwrapper::ConsentService& Service() { return *consentwrapper::ConsentService::Shared(); }
  static std::shared_ptr<vtotv3::TrackingManager> Sdk() { return vtotv3::TrackingManager::GetInstance(); }

  // A first start: a fresh process's consent state with the game's pop-ups installed, the
  // consent manager made and the service ready.
  void Start() {
    consent_.reset();
    consentwrapper::LinuxConsentBinding::ResetProcessState();
    popUps_ = std::make_shared<ConsentPopUps>();
    Service().SetUi(popUps_);
    consent_ = std::make_unique<ConsentManager>();
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) kiv::MainThreadQueue::Instance().Drain();
    h_.Frames(kSlideFrames);
  }
  // Enter: the top pop-up's main button, as the host's key handling presses it.
  bool Enter() {
    const auto& stack = h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack();
    return !stack.empty() && stack.back()->PressMainButton();
  }
  std::string LabelOf(const std::shared_ptr<ButtonContainer>& button) const {
    const auto* visual = kiv::Cast<WidgetContainer>(button->GetStateChild(0).get());
    const auto* label =
        visual ? kiv::Cast<LabelWidget>(visual->FindDescendant(kiv::String("txt_label")).get()) : nullptr;
    return label ? std::string(label->GetText().View()) : "-";
  }
  bool StoredVendor(const std::string& id) {
    const consentwrapper::UserStatus status = Service().GetCurrentUserStatus();
    const auto found = status.vendors.find(id);
    return found != status.vendors.end() && found->second;
  }

  kiv::PlatformConfig saved_;
  testkit::TempDir prefs_;
  testkit::ScreenHarness h_;
  PopUpGate gate_;
  std::shared_ptr<ConsentPopUps> popUps_;
  std::unique_ptr<ConsentManager> consent_;
};

TEST_F(ConsentPopUpsTest, TheNoticeIsAskedOnceAndEachAnswerIsStoredAndHonoured) {
  enum Way { kTapAgree, kTapDisagree, kEnter, kBack };
  struct Row {
    Way way;
    bool agreed;
  };
  for (const Row row : {Row{kTapAgree, true}, Row{kTapDisagree, false}, Row{kEnter, true}, Row{kBack, false}}) {
    SCOPED_TRACE(row.way);
    Sdk()->SetConsentGiven(true);
    Start();
    EXPECT_EQ(popUps_->Notice(), nullptr) << "nothing shows before the privacy notice was accepted";
    consent_->CheckConsent();
    Settle();
    const std::shared_ptr<GS_PopUpConsentNotice> notice = popUps_->Notice();
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice->buttons[0], nullptr);
    const auto* caption = kiv::Cast<LabelWidget>(notice->Scene()->FindDescendant(kiv::String("caption")).get());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(std::string(caption->GetText().View()), "Your privacy");
    EXPECT_EQ(LabelOf(notice->buttons[1]), "Disagree");
    switch (row.way) {
      case kTapAgree:
        ASSERT_TRUE(h_.Click("btn_accept"));
        break;
      case kTapDisagree:
        ASSERT_TRUE(h_.Click("btn_close"));
        break;
      case kEnter:
        ASSERT_TRUE(Enter());
        break;
      case kBack:
        h_.Back();
        break;
    }
    Settle();
    EXPECT_TRUE(notice->Closed());
    EXPECT_FALSE(Service().IsNoticeVisible());
    EXPECT_FALSE(Service().ShouldUserStatusBeCollected()) << "the answer is stored";
    EXPECT_EQ(StoredVendor(consentwrapper::kTrackingVendorId), row.agreed);
    EXPECT_EQ(consent_->userAgreed.load(), row.agreed);
    EXPECT_EQ(Sdk()->ConsentGiven(), row.agreed) << "the tracking SDK follows the answer";
    // A later start finds the answer and asks no more.
    Start();
    consent_->CheckConsent();
    Settle();
    EXPECT_EQ(popUps_->Notice(), nullptr);
    EXPECT_EQ(Sdk()->ConsentGiven(), row.agreed) << "the stored answer holds at the next start";
    Service().Reset();
  }
  Sdk()->SetConsentGiven(true);
}

TEST_F(ConsentPopUpsTest, ThePreferencesChangeAndWithdrawTheChoiceAtAnyTime) {
  Sdk()->SetConsentGiven(true);
  Start();
  Service().SetUserAgreeToAll();
  consent_->RefreshTrackingConsent();
  ASSERT_TRUE(Sdk()->ConsentGiven());

  // "Choose" on the notice leads to the preferences as well.
  consent_->ShowPreferences();
  Settle();
  std::shared_ptr<GS_PopUpConsentPreferences> page = popUps_->Preferences();
  ASSERT_NE(page, nullptr);
  const std::size_t catalogue = consentwrapper::ConsentPurposes().size() + consentwrapper::ConsentVendors().size();
  ASSERT_EQ(page->choices.size(), catalogue);
  std::size_t tracking = 0;
  for (; tracking < page->choices.size(); ++tracking)
    if (page->choices[tracking].id == consentwrapper::kTrackingVendorId) break;
  ASSERT_LT(tracking, catalogue);
  const std::string path = "btn_choice_" + std::to_string(tracking);
  EXPECT_EQ(LabelOf(page->choices[tracking].button), "vendor brevane-tracking: on");
  // The spare toggles of the layout are hidden.
  const std::shared_ptr<Widget> spare = h_.Find("btn_choice_11");
  ASSERT_NE(spare, nullptr);
  EXPECT_FALSE(spare->IsVisible());
  EXPECT_TRUE(page->choices[0].button->IsVisible());

  // Withdraw the tracking vendor only, by a tap on its toggle and on save.
  ASSERT_TRUE(h_.Click(path));
  EXPECT_EQ(LabelOf(page->choices[tracking].button), "vendor brevane-tracking: off");
  ASSERT_TRUE(h_.Click("btn_accept"));
  Settle();
  EXPECT_TRUE(page->Closed());
  EXPECT_FALSE(StoredVendor(consentwrapper::kTrackingVendorId));
  EXPECT_TRUE(StoredVendor("101")) << "the other choices stay";
  EXPECT_FALSE(Sdk()->ConsentGiven()) << "tracking stops with the withdrawal";

  // The back key leaves the page without a change.
  consent_->ShowPreferences();
  Settle();
  page = popUps_->Preferences();
  ASSERT_NE(page, nullptr);
  h_.Back();
  Settle();
  EXPECT_TRUE(page->Closed());
  EXPECT_FALSE(Service().IsPreferencesVisible());
  EXPECT_FALSE(Sdk()->ConsentGiven());

  // Agree to all: tracking again.
  consent_->ShowPreferences();
  Settle();
  ASSERT_NE(popUps_->Preferences(), nullptr);
  ASSERT_TRUE(h_.Click("btn_agree_all"));
  Settle();
  EXPECT_TRUE(StoredVendor(consentwrapper::kTrackingVendorId));
  EXPECT_TRUE(Sdk()->ConsentGiven());
  EXPECT_TRUE(consent_->userAgreed.load());

  // Disagree to all, then Enter on a fresh page saves what it shows (all off).
  consent_->ShowPreferences();
  Settle();
  ASSERT_TRUE(h_.Click("btn_disagree_all"));
  Settle();
  EXPECT_FALSE(Sdk()->ConsentGiven());
  EXPECT_FALSE(consent_->userAgreed.load());
  consent_->ShowPreferences();
  Settle();
  ASSERT_TRUE(Enter());
  Settle();
  EXPECT_FALSE(StoredVendor(consentwrapper::kTrackingVendorId));
  Sdk()->SetConsentGiven(true);
}

}  // namespace
