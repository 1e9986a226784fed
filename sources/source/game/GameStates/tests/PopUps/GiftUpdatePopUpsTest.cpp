// The gift pop-up's pages and entries, the cloud-save conflict's summaries and answers, and the
// game-update pop-up's texts, connection notice, store page and back key, each on the testkit's
// layouts over the screen harness.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/PopUps/GS_PopUpCloudSaveConflict.h"
#include "GameStates/PopUps/GS_PopUpGameUpdate.h"
#include "GameStates/PopUps/GS_PopUpGift.h"
#include "GameStates/PopUps/TrackScreenChange.h"
#include "Inbox/Gifts/CCGift.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "promotion/InGameBrowser.h"
#include "promotion/InGameBrowserNative.h"
#include "stream/MemoryStream.h"
#include "testkit/FakeWebView.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/PromotionQueries.h"
#include "testkit/ScreenHarness.h"
#include "testkit/TextsWriter.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "text/TextFormats.h"
#include "thread/MainThreadQueue.h"

namespace {

// The two integers of a screen-change event; (-1, -1) when it holds other parameters.
std::pair<std::int32_t, std::int32_t> ScreenChange(const TrackingParams& event) {
  const vtotv3::Value* from = event.Find("screen_from");
  const vtotv3::Value* to = event.Find("screen_to");
  // The count is checked as well as the names, so an event with both integers and a third
  // parameter also gives (-1, -1). The null checks must come before the reads in the next line.
  if (event.params.size() != 2 || !from || !to) return {-1, -1};
  return {from->GetInt32(), to->GetInt32()};
}

// The menus' services as the pop-ups use them: the connection kinds that are there, and the
// privacy notice asked for.
class Services : public MenuServices {
 public:
  // The top bar is given a plain pointer to this object, so the destructor has to withdraw it. As
  // the fixture's member declared after the harness and the gate, it is withdrawn before those two
  // are destroyed.
  Services() { GS_TopBar::SetServices(this); }
  ~Services() override { GS_TopBar::SetServices(nullptr); }
  bool IsOnlineFeatureReady() const override { return true; }
  bool IsCurrencyReady() const override { return true; }
  bool IsTutorialChapterRunning() const override { return false; }
  bool CheckConnectionOrShowError(std::int32_t) const override { return false; }
  bool IsConnectionAvailable(std::int32_t kind) const override {
    asked.push_back(kind);
    // Kind 0 accepts wifi alone, and other kinds accept either connection. With internet but no
    // wifi, kind 0 gives false and kind 2 gives true.
    return kind == 0 ? wifi : wifi || internet;
  }
  void ShowPrivacyNoticeIfNeeded() const override { ++privacyAsked; }
  bool IsProcessingGifts() const override { return false; }
  bool HasInternet() const override { return false; }
  bool IsTrackingPopUpCampaignEnabled() const override { return false; }
  void RequestTrackingAuthorization() const override {}
  void StartLoad(const kiv::String&, std::int32_t, std::int32_t) const override {}
  bool wifi = false, internet = false;
  // The overrides are const, so the counter and the list of asked kinds must be mutable to record
  // calls.
  mutable int privacyAsked = 0;
  mutable std::vector<std::int32_t> asked;
};

class PopUpsTest : public ::testing::Test {
 protected:
  PopUpsTest() {
    const testkit::PopUpLayoutStyle style;
    EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(style)));
    EXPECT_TRUE(h_.LoadGuiFile("cloud_save", testkit::CloudSaveFile(style)));
  }
  void Show(const std::shared_ptr<GS_PopUp>& popUp) {
    gate_.AddPopUp(popUp, 0, GS_PopUp::kPopUpLayer);
    h_.Frames(24);
  }
  void Texts(const testkit::TextsWriter& writer) {
    table_ = writer.Bytes();
    h_.Texts().Table().LoadFile(
        std::make_shared<kiv::MemoryStream>(table_.data(), static_cast<std::uint32_t>(table_.size())));
  }
  std::string Text(const std::string& path) const {
    const auto* label = kiv::Cast<LabelWidget>(h_.Find(path).get());
    // A missing widget and one that is not a label both read as "-", which keeps them apart from a
    // label that is present but empty.
    return label ? std::string(label->GetText().View()) : "-";
  }
  bool Visible(const std::string& path) const {
    const std::shared_ptr<Widget> widget = h_.Find(path);
    return widget && widget->IsVisible();
  }
  // In an entry the second value is the amount and the third the name. The names starting with
  // "Gift_Reset" are the ones the tests expect to bring up the reset page.
  static std::shared_ptr<CCGift> Gift(std::vector<GiftEntry> entries) {
    auto gift = std::make_shared<CCGift>();
    gift->id = kiv::String("g");
    gift->message = kiv::String("From us");
    gift->entries = std::move(entries);
    return gift;
  }
  // The names of the entries' cells in "ItemContainer", in order.
  std::vector<std::string> Cells() const {
    std::vector<std::string> names;
    const auto* items = kiv::Cast<WidgetContainer>(h_.Find("ItemContainer").get());
    if (!items) return names;
    for (std::uint32_t i = 0; i < items->GetChildCount(); ++i)
      names.emplace_back(items->GetChildAt(i)->GetName().View());
    return names;
  }

  testkit::ScreenHarness h_;
  PopUpGate gate_;
  Services services_;
  std::string table_;
};

TEST_F(PopUpsTest, TheGiftPopUpShowsItsPagesInOrder) {
  enum Page { kReset, kGift, kClosed };
  struct Case {
    const char* name;
    std::shared_ptr<CCGift> gift;
    bool reset;
    // The pages are listed in the order they must appear and end with kClosed, so a list of three
    // stands for two presses.
    std::vector<Page> pages;
    const char* resetBody;
    int privacy;
  };
  const Case cases[] = {
      {"rings set only",
       Gift({{5, 100, kiv::String("Gift_Reset_Rings")}}),
       false,
       {kReset, kClosed},
       GS_PopUpGift::kResetBody,
       0},
      {"rings set and a booster",
       Gift({{5, 100, kiv::String("Gift_Reset_Rings")}, {2, 3, kiv::String("Magnet")}}),
       false,
       {kReset, kGift, kClosed},
       GS_PopUpGift::kResetBody,
       0},
      {"progress reset", nullptr, true, {kReset, kClosed}, GS_PopUpGift::kResetProgressBody, 1},
      {"plain gift", Gift({{1, 10, kiv::String("soft")}}), false, {kGift, kClosed}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The services live as long as the fixture, so the count starts again for each case.
    services_.privacyAsked = 0;
    auto popUp = std::make_shared<GS_PopUpGift>(c.gift, c.reset);
    EXPECT_EQ(popUp->Kind(), 2);
    int closes = 0;
    kiv::ScopedConnection connection = popUp->closedSignal.Connect([&](const std::shared_ptr<GS_PopUp>&) { ++closes; });
    Show(popUp);
    // For the rings and booster case, the button turns the reset page at index 0, the back key
    // turns the gift page at index 1, and index 2 finds the pop-up closed. The cases with a single
    // page close on the button.
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i));
      if (c.pages[i] == kClosed) {
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(popUp->Closed());
        break;
      }
      const bool reset = c.pages[i] == kReset;
      EXPECT_EQ(popUp->ShowsResetPage(), reset);
      // The two pages share one layout, so the test checks that one page's parts are shown and
      // also that the other's are hidden.
      EXPECT_EQ(Visible("mc_reset"), reset);
      EXPECT_EQ(Visible("reset_title"), reset);
      EXPECT_EQ(Visible("mc_all"), !reset);
      EXPECT_EQ(Visible("gift_title"), !reset);
      if (reset) {
        EXPECT_EQ(Text("gift_body_reset"), c.resetBody);
      } else {
        EXPECT_EQ(Text("gift_body"), "From us");
      }
      // This is checked before the press, so a pop-up that closes one page too early is caught on
      // the page where it happens.
      EXPECT_EQ(closes, 0);
      // The button turns the page; the back key does the same.
      if (i % 2 == 0) {
        EXPECT_TRUE(h_.Click("btn_accept"));
      } else {
        EXPECT_TRUE(h_.Back());
      }
    }
    EXPECT_EQ(services_.privacyAsked, c.privacy) << "a reset's pop-up asks for the privacy notice as it closes";
    // The closed pop-up gets time to slide out, so the next case's searches by name do not meet
    // its widgets.
    h_.Frames(24);
    connection.Disconnect();
  }
}

TEST_F(PopUpsTest, TheGiftPageNamesItsCellsByTheEntrysIndexAndShowsTheSignedAmount) {
  // Entries 0 and 2 are resets and get no cell, but the others keep their place in the full list.
  // The cells are therefore numbered 1, 3 and 4 instead of 0, 1 and 2.
  auto popUp = std::make_shared<GS_PopUpGift>(Gift({{5, 0, kiv::String("Gift_Reset_Rings")},
                                                    {1, -5, kiv::String("soft")},
                                                    {6, 0, kiv::String("Gift_Reset_Profile")},
                                                    {2, 1234567, kiv::String("Magnet")},
                                                    {4, 1, kiv::String("Kib_pim")}}),
                                              false);
  Show(popUp);
  // The reset entry at index 0 brings up the reset page first, so one press is needed before the
  // cells can be examined.
  ASSERT_TRUE(popUp->ShowsResetPage());
  ASSERT_TRUE(h_.Click("btn_accept"));
  ASSERT_FALSE(popUp->ShowsResetPage());
  EXPECT_EQ(Cells(), (std::vector<std::string>{"container_1", "container_3", "marginContainer_4"}));
  EXPECT_EQ(Text("container_1/gift_1"), "-5");
  EXPECT_EQ(Text("container_3/gift_3"), "1234567") << "gift amounts are plain numbers";
  EXPECT_EQ(Text("marginContainer_4/gift_4"), "1");
  // The last entry gets a differently named container with an icon of its own, and both names
  // carry the same index 4.
  EXPECT_NE(h_.Find("marginContainer_4/gift_icon_4"), nullptr);
  const auto* label = kiv::Cast<LabelWidget>(h_.Find("container_1/gift_1").get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetAlignment(), GS_PopUpGift::kItemAlignment);
}

TEST_F(PopUpsTest, TheConflictShowsBothSavesAndAnswersOnlyByItsButtons) {
  // Each text holds one %s for the save's date. The different words in front show which side a
  // text was used for.
  Texts(testkit::TextsWriter().Add("STR_CUSTOMER_CARE_REMOTE_SAVE", "Cloud %s").Add("STR_MENU_LOCAL_SAVE", "Here %s"));
  ProfileManager profiles;
  // Loading from null still has to leave a profile behind, because the next line dereferences it.
  profiles.Load(nullptr);
  PlayerProfile& profile = *profiles.GetProfile();
  profile.Currencies().Earn(CurrencyManager::kSoftCurrency, 1234567, 0);
  profile.saveDate = 1700000000;
  auto answer = std::make_shared<std::int32_t>(-1);
  auto popUp = std::make_shared<GS_PopUpCloudSaveConflict>(answer);
  EXPECT_EQ(popUp->Kind(), 0);
  Show(popUp);

  // The expected texts are built with the harness's own formats, so the checks hold for whatever
  // date order and grouping the current locale uses.
  const kiv::TextFormats& formats = h_.Texts().Formats();
  EXPECT_EQ(Text("body_local/lbl_from"),
            std::string(kiv::SafeFormat("Here %s", formats.FormatDate(1700000000).View()).View()));
  // No cloud save was supplied, so the remote side shows date 0 and, further down, 0 rings.
  EXPECT_EQ(Text("body_remote/lbl_from"),
            std::string(kiv::SafeFormat("Cloud %s", formats.FormatDate(0).View()).View()));
  kiv::String grouped;
  formats.QuantityFormat().FormatInt(grouped, 1234567);
  EXPECT_EQ(Text("body_local/lbl_rings"), std::string(grouped.View()));
  EXPECT_NE(Text("body_local/lbl_rings"), "1234567") << "rings take the locale's grouping";
  EXPECT_EQ(Text("body_local/lbl_stars"), "0");
  EXPECT_EQ(Text("body_remote/lbl_rings"), "0");

  // Neither the back key nor a tap beside it answers.
  EXPECT_TRUE(h_.Back());
  popUp->OnBackgroundTap();
  EXPECT_FALSE(popUp->Closed());

  // Covered and uncovered, it reads the running profile again.
  auto cover = std::make_shared<GS_PopUpGift>(nullptr, true);
  // Priority 10 against the conflict's 0 brings this pop-up up over the one already showing.
  gate_.AddPopUp(cover, 10, GS_PopUp::kPopUpLayer);
  h_.Frames(24);
  profile.Currencies().Earn(CurrencyManager::kSoftCurrency, 1, 0);
  ASSERT_TRUE(h_.Click("btn_accept"));
  // Twice the usual 24 frames leaves time for the cover to slide out and then for the conflict to
  // come back.
  h_.Frames(48);
  kiv::String after;
  // One ring was earned while the conflict was covered, so 1234567 must have become 1234568
  // without the pop-up being built again.
  formats.QuantityFormat().FormatInt(after, 1234568);
  EXPECT_EQ(Text("body_local/lbl_rings"), std::string(after.View()));

  // The remote side answers 2 and the local side 1. Both buttons have the same name, so the path
  // has to start with the body that holds the button.
  EXPECT_TRUE(h_.Click("body_remote/btn_accept"));
  EXPECT_EQ(*answer, 2);
  EXPECT_TRUE(popUp->Closed());
  h_.Frames(24);

  // The same slot is used again and still holds 2 from the first choice, so the 1 read at the end
  // has to come from this pop-up.
  auto second = std::make_shared<GS_PopUpCloudSaveConflict>(answer);
  Show(second);
  EXPECT_TRUE(h_.Click("body_local/btn_accept"));
  EXPECT_EQ(*answer, 1);
}

TEST(GameUpdateTexts, TheOverrideTakesSevenNonEmptyPiecesOfTheLanguage) {
  struct Case {
    const char* json;
    std::size_t pieces;
  };
  const Case cases[] = {
      {R"({"en":"a@b@c@d@e@f@g"})", 7},
      {R"({"en":"a@b@c@@e@f@g"})", 0},     // an empty piece drops out: six
      {R"({"en":"a@b@c@d@e@f@g@h"})", 0},  // eight
      {R"({"en":"a@b@c@d@e@f"})", 0},      // six
      {R"({"fr":"a@b@c@d@e@f@g"})", 0},    // another language
      {R"({"en":7})", 0},                  // not a text
      {R"({"en":"a@b@c@d@e@f@g")", 0},     // broken JSON
      {R"(["a@b@c@d@e@f@g"])", 0},         // not an object
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The result is all or nothing: seven pieces or an empty list, not a partial one. A caller can
    // test for emptiness once and then use fixed positions.
    EXPECT_EQ(GS_PopUpGameUpdate::OverridePieces(c.json, kiv::String("en")).size(), c.pieces);
  }
}

TEST_F(PopUpsTest, TheUpdateTakesTheOnlineTextsOfTheLocalesLanguageKey) {
  struct Case {
    const char* locale;
    const char* key;
  };
  // Two locales map to a key that is not their own language code: "la" to "es" and "zh-Hant" to
  // "zt". Adding the region, as in "zh-Hant-TW", leads back to "zh", so the script alone does not
  // decide.
  for (const Case& c : {Case{"la", "es"}, Case{"zh-Hant", "zt"}, Case{"zh-Hant-TW", "zh"}, Case{"zh", "zh"},
                        Case{"es", "es"}, Case{"fr", "fr"}}) {
    SCOPED_TRACE(c.locale);
    // The harness loads no number formats, so a switch reports itself incomplete; the locale
    // is set all the same.
    h_.Texts().SetLocale(kiv::Locale::Parse(c.locale), false, true);
    ASSERT_EQ(h_.Texts().CurrentLocale(), kiv::Locale::Parse(c.locale));
    EXPECT_EQ(GS_PopUpGameUpdate::OverrideLanguageKey(), kiv::String(c.key));
  }
  // The loop above ends on "fr", for which the texts below have no entry, so the locale is set
  // back to one that reads the "es" key.
  h_.Texts().SetLocale(kiv::Locale::Parse("la"), false, true);
  ASSERT_EQ(h_.Texts().CurrentLocale(), kiv::Locale::Parse("la"));
  for (const bool wifi : {false, true}) {
    // The pieces are taken by position: caption, wifi notice, internet notice, message, decline
    // label, accept label, options caption. The last argument picks between the second and the
    // third.
    GS_PopUpGameUpdate popUp(false, kiv::String(R"({"es":"Cap@Wifi@Net@Msg@No@Go@Opt"})"), kiv::String(), false, wifi);
    EXPECT_EQ(popUp.Caption(), kiv::String("Cap"));
    EXPECT_EQ(popUp.Message(), kiv::String("Msg"));
    EXPECT_EQ(popUp.NoLabel(), kiv::String("No"));
    EXPECT_EQ(popUp.ButtonLabel(), kiv::String("Go"));
    EXPECT_EQ(popUp.OptionsCaption(), kiv::String("Opt"));
    EXPECT_EQ(popUp.NeedConnectionText(), kiv::String(wifi ? "Wifi" : "Net"));
  }
  // The empty second piece leaves six, so the whole override is dropped, including the pieces that
  // were good. The built-in texts take over, here with the message for a mandatory update.
  GS_PopUpGameUpdate plain(false, kiv::String(R"({"es":"Cap@@Net@Msg@No@Go@Opt"})"), kiv::String(), true, false);
  EXPECT_EQ(plain.Caption(), kiv::String("$STR_UPDATE_TITLE"));
  EXPECT_EQ(plain.Message(), kiv::String("$STR_UPDATE_MSG_REQUIRED"));
  EXPECT_EQ(plain.ButtonLabel(), kiv::String("$STR_UPDATE"));
}

TEST_F(PopUpsTest, AcceptingOpensTheStorePageOnlyWithTheConnectionTheUpdateNeeds) {
  testkit::FakeWebPlatform web;
  int window = 0;
  InGameBrowser::InitParams params;
  params.gameCode = "ZRQN";
  params.gameVersion = "1.0.10";
  params.gameLanguage = "EN";
  params.clientID = "2718:61523:1.0.10:linux:desktop";
  params.baseURL = "http://127.0.0.1:9/";  // nothing listens: the store-link query fails at once
  // The address of a local integer stands in for a window, giving the browser a parent pointer
  // that is not null.
  params.parentView = &window;
  struct Case {
    const char* name;
    bool needWifi, wifi, internet, ownStore;
    bool opens;
  };
  const Case cases[] = {
      {"wifi needed, internet only", true, false, true, false, false},
      {"wifi needed and there", true, true, false, false, true},
      {"internet enough", false, false, true, false, true},
      {"nothing", false, false, false, false, false},
      {"the maker's store", false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A browser per case: the store-link query of one case ends with its browser.
    InGameBrowserNative native;
    // Declared after the native side it refers to, the browser is destroyed first and so does not
    // outlive it.
    InGameBrowser browser(native);
    browser.Init(params);
    services_.wifi = c.wifi;
    services_.internet = c.internet;
    services_.asked.clear();
    // The tracking count runs on through all cases, so the difference from this starting value is
    // what is compared.
    const std::uint64_t eventsBefore = h_.Tracking().AddedEventCount();
    auto popUp = std::make_shared<GS_PopUpGameUpdate>(c.ownStore, kiv::String(), kiv::String(), false, c.needWifi);
    Show(popUp);
    ASSERT_NE(popUp->Layout(), nullptr);
    EXPECT_FALSE(popUp->NoticeShown());
    EXPECT_FALSE(Visible("btn_options"));
    EXPECT_TRUE(h_.Click("btn_accept"));
    // Comparing the whole list also shows that one press asks for the connection exactly once,
    // with kind 0 when wifi is needed and kind 2 otherwise.
    EXPECT_EQ(services_.asked, std::vector<std::int32_t>{c.needWifi ? 0 : 2});
    const bool connected = c.needWifi ? c.wifi : (c.wifi || c.internet);
    EXPECT_EQ(popUp->NoticeShown(), !connected);
    // The update page's direct store link is asked of the redirect server.
    kiv::MainThreadQueue::Instance().Drain();
    EXPECT_EQ(native.InsideDirectLinkQuery(), c.opens);
    if (c.opens) {
      const std::string data = testkit::DataParameter(native.IgbUrl().substr(native.IgbUrl().find('?') + 1));
      EXPECT_EQ(testkit::PromotionQueryValue(data, "ctg"), "UPDATE");
      EXPECT_EQ(testkit::PromotionQueryValue(data, "pp"), "1");
    }

    // The pop-up's own screen change, then the store page's when connected.
    ASSERT_EQ(h_.Tracking().AddedEventCount() - eventsBefore, connected ? 2u : 1u);
    if (connected) {
      const TrackingParams& page = h_.Tracking().AddedEvents().back();
      EXPECT_EQ(page.eventId, kScreenChangeEvent);
      EXPECT_EQ(ScreenChange(page),
                std::make_pair(GS_PopUpGameUpdate::kScreenOptional, GS_PopUpGameUpdate::kScreenStorePage));
    }
    EXPECT_FALSE(popUp->Closed()) << "the pop-up stays open";
    // The connection comes back: the notice goes and the page opens.
    services_.wifi = true;
    EXPECT_TRUE(h_.Click("btn_accept"));
    EXPECT_FALSE(popUp->NoticeShown());
    // Accepting leaves the pop-up open, so it is closed by hand and given time to slide out before
    // the next case opens its own.
    popUp->Close();
    h_.Frames(24);
  }
}

TEST_F(PopUpsTest, BackIsIgnoredOnAMandatoryUpdateAndDeclinesAnOptionalOne) {
  auto mandatory = std::make_shared<GS_PopUpGameUpdate>(false, kiv::String(), kiv::String(), true, false);
  Show(mandatory);
  EXPECT_EQ(mandatory->NoButton(), nullptr) << "no 'not now'";
  // The key is reported as handled but must change nothing. With the background tap ignored as
  // well, this pop-up has to be closed directly below.
  EXPECT_TRUE(h_.Back());
  mandatory->OnBackgroundTap();
  EXPECT_FALSE(mandatory->Closed());
  mandatory->Close();
  h_.Frames(24);

  for (const bool useBack : {true, false}) {
    SCOPED_TRACE(useBack ? "back" : "not now");
    // Two events are expected from here: one as the pop-up opens and one as it is declined. The
    // last must lead from the optional update's screen to the one below, whichever way it was
    // declined.
    const std::uint64_t before = h_.Tracking().AddedEventCount();
    auto optional = std::make_shared<GS_PopUpGameUpdate>(false, kiv::String(), kiv::String(), false, false);
    Show(optional);
    if (useBack) {
      EXPECT_TRUE(h_.Back());
    } else {
      EXPECT_TRUE(h_.Click("btn_close"));
    }
    EXPECT_TRUE(optional->Closed());
    ASSERT_EQ(h_.Tracking().AddedEventCount() - before, 2u);
    EXPECT_EQ(ScreenChange(h_.Tracking().AddedEvents().back()),
              std::make_pair(GS_PopUpGameUpdate::kScreenOptional, GS_PopUpGameUpdate::kScreenBelow));
    h_.Frames(24);
  }
}

}  // namespace
