// The version check: the verdict of the locator's status (or of a refused start-up), kept in the
// local settings for offline checks, and the game-update pop-up opened once the level select exists;
// the marketing links' contact-form query and the marketing site from the locator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Online/MarketingLinks.h"
#include "core/PlatformConfig.h"
#include "Online/VersionUpdateMgr.h"
#include "testkit/OnlineClientFixture.h"
#include "Profile/ProfileManager.h"
#include "online-client/core/Nyra.h"
#include "promotion/InGameBrowser.h"
#include "promotion/InGameBrowserNative.h"
#include "testkit/FakeWebView.h"
#include "testkit/LogCapture.h"
#include "testkit/PromotionQueries.h"
#include "thread/MainThreadQueue.h"

namespace {

// The pop-up as the manager holds it, with what it was opened with.
class FakePopUp : public GameUpdatePopUpLink {
 public:
  // The request is kept whole, so that a test can later read which flags the manager opened the
  // pop-up with.
  explicit FakePopUp(VersionUpdateMgr::PopUpRequest request) : request(std::move(request)) {}
  bool HasDownloadLink() const override { return !link.IsEmpty(); }
  void SetDownloadLink(const kiv::String& value) override { link = value; }
  VersionUpdateMgr::PopUpRequest request;
  kiv::String link;
};

// A manager over scripted surroundings: online or not, a connection or not, the locator's status,
// the level select shown or not; the pop-ups it opens and the sounds it plays are recorded.
class VersionUpdateTest : public ::testing::Test {
 protected:
  // The callbacks read the fixture's members when they are called, not when the manager is made,
  // so a test can change status_ or levelSelect_ halfway through. They capture the fixture, which
  // must therefore outlive the manager.
  std::unique_ptr<VersionUpdateMgr> Make(const std::string& store = "appstore") {
    VersionUpdateMgr::Environment environment;
    environment.storeText = store;
    environment.wifi = [this] { return wifi_; };
    environment.internet = [this] { return connected_; };
    environment.connectionAvailable = [this] { return connected_ || wifi_; };
    environment.onlineInitialised = [this] { return online_; };
    environment.locatorStatus = [this] { return status_; };
    environment.levelSelectShown = [this] { return levelSelect_; };
    environment.openPopUp = [this](const VersionUpdateMgr::PopUpRequest& request) {
      popUps_.push_back(std::make_shared<FakePopUp>(request));
      // The manager gets the same object the test keeps, so a download link set on it later can be
      // seen through popUps_.
      return popUps_.back();
    };
    environment.playSound = [this](const char* sound) { sounds_.emplace_back(sound); };
    return std::make_unique<VersionUpdateMgr>(std::move(environment));
  }
  // Make hands no profile to the manager, yet its codes land in the settings of the fixture's
  // ProfileManager, which is where this reads them.
  std::int32_t StoredCode() { return profiles_.GetLocalSettings()->versionUpdateType; }

  ProfileManager profiles_;
  bool online_ = true;
  bool connected_ = true;
  bool wifi_ = false;
  bool levelSelect_ = false;
  std::string status_;
  std::vector<std::shared_ptr<FakePopUp>> popUps_;
  std::vector<std::string> sounds_;
};

TEST_F(VersionUpdateTest, EachStatusGivesItsVerdictAndStoresItsCode) {
  struct Case {
    const char* status;
    std::int32_t code;
    bool available, required, wifi;
  };
  // The two codes that ask for wifi lie 3 above their plain forms: 1 becomes 4 and 2 becomes 5.
  // Both required forms also count as available.
  const Case cases[] = {
      {"optional_with_wifi", 4, true, false, true},
      {"optional", 1, true, false, false},
      {"upgrade_required_with_wifi", 5, true, true, true},
      {"upgrade_required", 2, true, true, false},
      {"Optional", 0, false, false, false},  // the comparison is exact
      {"", 0, false, false, false},          // no status counts as "Info Unavailable"
  };
  for (const Case& c : cases) {
    testkit::LogCapture log;
    status_ = c.status;
    // No row expects 3, so a check that stored nothing would show up, even in the rows that expect
    // 0.
    profiles_.GetLocalSettings()->versionUpdateType = 3;
    const auto manager = Make();
    EXPECT_EQ(manager->CheckForNewVersion(), c.available) << c.status;
    EXPECT_EQ(StoredCode(), c.code) << c.status;
    EXPECT_EQ(manager->required, c.required) << c.status;
    EXPECT_EQ(manager->wifiRequired, c.wifi) << c.status;
    EXPECT_FALSE(manager->loadedFromLocal);
    // A status that matches nothing is logged as "none", not with its own text, so "Optional" and
    // the empty one leave the same line.
    const std::string matched = c.code == 0 ? "none" : c.status;
    EXPECT_EQ(log.Count("[VersionUpdateMgr] versionUpdateStatus " + matched), 1u) << c.status;
  }
}

TEST_F(VersionUpdateTest, OfflineTheLastStoredVerdictHolds) {
  status_ = "upgrade_required_with_wifi";
  const auto manager = Make();
  ASSERT_TRUE(manager->CheckForNewVersion());
  EXPECT_EQ(StoredCode(), 5);

  // Both flags have to drop to reach the stored verdict. With just the online client gone, the
  // last part of this test gets a different answer.
  online_ = false;
  connected_ = false;
  testkit::LogCapture log;
  EXPECT_TRUE(manager->CheckForNewVersion());
  EXPECT_EQ(log.Count("[VersionUpdateMgr] LoadFromLocalProfile"), 1u);
  // Code 5 is turned back into its flags, required and wifi, though status_ is not consulted on
  // this path.
  EXPECT_TRUE(manager->loadedFromLocal);
  EXPECT_TRUE(manager->required);
  EXPECT_TRUE(manager->wifiRequired);

  // Connected but with no online client: nothing to ask, and the stored verdict is not read.
  connected_ = true;
  // This check clears loadedFromLocal from the previous one but leaves the stored 5 in place, so a
  // later offline check can still use it.
  EXPECT_FALSE(manager->CheckForNewVersion());
  EXPECT_EQ(log.Count("[VersionUpdateMgr] Nyra not initialized"), 1u);
  EXPECT_FALSE(manager->loadedFromLocal);
  EXPECT_EQ(StoredCode(), 5);
}

TEST_F(VersionUpdateTest, ARefusedStartUpGoesByTheStatusOfItsAnswer) {
  // The connection stays up, which without forcedUpgrade would end the check at "Nyra not
  // initialized" with nothing stored. The codes below show that the forced answer is looked at
  // before that.
  online_ = false;
  struct Case {
    const char* answer;
    std::int32_t code;
  };
  // An answer that is missing its status, has an empty one or is not JSON gives 2. A status that
  // is present but unknown, such as "current", gives 0 instead.
  const Case cases[] = {
      {R"({"status": "optional"})", 1},
      {R"({"error": "refused"})", 2},  // no status: the upgrade is required
      {"not json", 2},
      {R"({"status": ""})", 2},
      {R"({"status": "current"})", 0},
  };
  for (const Case& c : cases) {
    const auto manager = Make();
    manager->forcedUpgrade = true;
    manager->forcedText = c.answer;
    manager->CheckForNewVersion();
    EXPECT_EQ(StoredCode(), c.code) << c.answer;
  }
}

TEST_F(VersionUpdateTest, ThePopUpWaitsForTheLevelSelectAndOpensOnceWithItsSound) {
  status_ = "upgrade_required";
  const auto manager = Make();
  ASSERT_TRUE(manager->CheckForNewVersion());
  EXPECT_FALSE(manager->isOwnStore);
  EXPECT_FALSE(manager->waitingForLink) << "a store other than the maker's needs no link";
  // An available update stays pending over any number of frames; a frame without the level select
  // must neither open the pop-up nor use up the verdict.
  for (int frame = 0; frame < 3; ++frame) manager->Update(0.016f);
  EXPECT_TRUE(popUps_.empty());
  EXPECT_TRUE(sounds_.empty());

  levelSelect_ = true;
  manager->Update(0.016f);
  // The second frame has the same conditions as the first and must not open another pop-up or play
  // the sound again.
  manager->Update(0.016f);
  ASSERT_EQ(popUps_.size(), 1u);
  EXPECT_EQ(sounds_, (std::vector<std::string>{"sfx_ui_select"}));
  EXPECT_TRUE(popUps_[0]->request.required);
  EXPECT_FALSE(popUps_[0]->request.isOwnStore);

  // From now on the verdict of that check stays.
  status_ = "";
  EXPECT_FALSE(manager->CheckForNewVersion());
  EXPECT_TRUE(manager->required);
  // An empty status stores 0 in an ordinary check, so the remaining 2 shows that this one wrote
  // nothing once the pop-up had been opened.
  EXPECT_EQ(StoredCode(), 2);
}

TEST_F(VersionUpdateTest, TheMakersOwnStoreWaitsForADownloadLink) {
  status_ = "optional";
  testkit::LogCapture log;
  // The store text alone decides isOwnStore, already at construction and before any check.
  const auto manager = Make("SHOP");
  EXPECT_TRUE(manager->isOwnStore);
  EXPECT_EQ(log.Count("[VersionUpdateMgr] m_isVantorelStore: true"), 1u);
  ASSERT_TRUE(manager->CheckForNewVersion());
  EXPECT_TRUE(manager->waitingForLink);
  levelSelect_ = true;
  // An optional update with no link opens nothing; after 20 s the wait is given up.
  for (int frame = 0; frame < 19; ++frame) manager->Update(1.0f);
  // Nineteen frames of 1.0 s add up to 19 s, one short of the limit; the next frame reaches 20
  // exactly, since whole seconds add without rounding in a float.
  EXPECT_TRUE(manager->waitingForLink);
  manager->Update(1.0f);
  EXPECT_FALSE(manager->waitingForLink);
  EXPECT_EQ(log.Count("[VersionUpdateMgr] loadDownloadLink did not download"), 1u);
  EXPECT_TRUE(popUps_.empty());

  // A required one opens at once and takes the link when it comes.
  status_ = "upgrade_required";
  // No pop-up was opened by the optional update, so a new check is still free to replace its
  // verdict.
  ASSERT_TRUE(manager->CheckForNewVersion());
  manager->Update(0.016f);
  ASSERT_EQ(popUps_.size(), 1u);
  EXPECT_FALSE(popUps_[0]->HasDownloadLink());
  // The link arrives after the pop-up is already open. The next Update passes it on to that pop-up
  // and then clears updateAvailable, which ends the work for this verdict.
  manager->downloadLink = kiv::String("https://shop.example/update");
  manager->Update(0.016f);
  EXPECT_EQ(popUps_[0]->link, kiv::String("https://shop.example/update"));
  EXPECT_FALSE(manager->updateAvailable);
}

TEST(MarketingLinksQueryTest, APolishLocaleAsksForEnglishAndEachIdentityStaysOneValue) {
  struct Case {
    const char* country;
    const char* localization;
    const char* hbrId;
    const char* deviceId;
    const char* query;
  };
  // Either the country or the localization being PL, in any case, adds lg=en; otherwise no
  // language is sent. Identities are percent-encoded, so "a&ndid=x" becomes "a%26ndid%3Dx" and
  // cannot start a second ndid parameter. Empty identities keep their keys.
  const Case cases[] = {
      {"PL", "", "h1", "d1", "&lg=en&initial_hbr_id=h1&ndid=d1"},
      {"pl", "", "h1", "d1", "&lg=en&initial_hbr_id=h1&ndid=d1"},
      {"FR", "PL", "h1", "d1", "&lg=en&initial_hbr_id=h1&ndid=d1"},
      {"FR", "fr", "h1", "d1", "&initial_hbr_id=h1&ndid=d1"},
      {"", "", "a&ndid=x", "d 1", "&initial_hbr_id=a%26ndid%3Dx&ndid=d%201"},
      {"", "", "", "", "&initial_hbr_id=&ndid="},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarketingLinks::BuildContactQuery(c.country, c.localization, c.hbrId, c.deviceId), c.query)
        << c.country << "/" << c.localization;
}

// A browser over a native side of the test's own, initialised over a stand-in window.
struct TestBrowser {
  TestBrowser() {
    InGameBrowser::InitParams params;
    params.gameCode = "ZRQN";
    params.gameVersion = "1.0.10";
    params.gameLanguage = "EN";
    params.clientID = "2718:61523:1.0.10:linux:desktop";
    params.baseURL = kiv::PlatformConfig::Instance().promotionBaseUrl;
    params.anonymousAccount = "anonymous:u1";
    // The address of a plain int stands in for the window, so nothing may use it as a real one.
    params.parentView = &window;
    browser.Init(params);
  }
  // The queue is shared by the whole process. It is emptied before the members are destroyed, so
  // that no queued call is left to run against a browser that is gone.
  ~TestBrowser() { kiv::MainThreadQueue::Instance().Clear(); }
  // The order of the members matters: browser holds on to native and so comes after it, and web is
  // built first and destroyed last.
  testkit::FakeWebPlatform web;
  int window = 0;
  InGameBrowserNative native;
  InGameBrowser browser{native};
};

TEST(MarketingLinksQueryTest, WithoutAnOnlineClientTheFormOpensWithEmptyIdentitiesAndTheBaseStays) {
  TestBrowser test;
  MarketingLinks links;
  links.settingsLocalization = [] { return std::string("pl"); };
  links.OpenWithIdentity();
  // Opening the form leaves work on the main-thread queue, so the page is loaded only once the
  // queue has been drained.
  kiv::MainThreadQueue::Instance().Drain();
  ASSERT_TRUE(test.native.IsInIGBrowser());
  // at() throws when nothing was loaded, which fails the test instead of reading past the end.
  const std::string address = test.web.View()->loads.at(0).text;
  const std::string query =
      testkit::DecryptPromotionQuery(testkit::DataParameter(address.substr(address.find('?') + 1)));
  EXPECT_NE(query.find("&ctg=DLT_ACCOUNT&"), std::string::npos) << query;
  // The contact query is followed by the anonymous account given to Init. The lower-case "pl" from
  // the settings has added lg=en, and both identities are empty but present.
  const std::string tail = "&lg=en&initial_hbr_id=&ndid=&extra_4=anonymous:u1";
  // The sizes are unsigned: for a query shorter than the tail the subtraction below would wrap
  // round and substr would throw.
  ASSERT_GE(query.size(), tail.size());
  EXPECT_EQ(query.substr(query.size() - tail.size()), tail);
  EXPECT_EQ(test.native.BaseURL(), kiv::PlatformConfig::Instance().promotionBaseUrl);
}

// The live online client: the locator's answer names the status and the marketing site.
class VersionUpdateOnlineTest : public online_game_test::OnlineClientTest {
 protected:
  // The text is spliced into the members of a JSON object after others, hence the comma at its
  // start.
  std::string ConfigMembers() const override {
    return R"(, "status": "optional_with_wifi", "marketing_site": "https://marketing.example/")";
  }
};

TEST_F(VersionUpdateOnlineTest, TheLocatorsStatusAndMarketingSiteAreTheLiveClients) {
  ProfileManager profiles;
  // Built without an Environment, the manager takes its status from the running online client
  // instead of scripted callbacks.
  VersionUpdateMgr manager;
  EXPECT_TRUE(manager.CheckForNewVersion());
  EXPECT_TRUE(manager.wifiRequired);
  EXPECT_EQ(profiles.GetLocalSettings()->versionUpdateType, 4);

  // The browser starts with the configured promotion address as its base, so the marketing address
  // found at the end can only have come from GetUrl.
  TestBrowser test;
  MarketingLinks links;
  links.GetUrl();
  EXPECT_TRUE(links.known);
  EXPECT_EQ(links.GetPortalUrl(), "https://marketing.example/");
  // GetUrl fills in the links' own address at once, but the browser's base changes only when the
  // main-thread queue runs.
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(test.native.BaseURL(), "https://marketing.example/");
}

}  // namespace
