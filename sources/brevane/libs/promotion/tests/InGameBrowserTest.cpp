// The in-game browser's facade (its checks and its queue), its links and the direct-link query.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "InGameBrowserFixture.h"
#include "promotion/InGameBrowser.h"
#include "testkit/LogCapture.h"
#include "testkit/SecretsCheck.h"

namespace {

using testkit::PromotionPages;

// Tests the facade InGameBrowser and the native_ object behind it. The facade checks Init's
// parameters and applies them at once, then puts later calls on the main-thread queue, so these
// tests look at native_ both before and after a drain. Other tests call native_ directly, take the
// link it built from IgbUrl or from the fake window, and decrypt single fields. The direct-link
// tests script a server answer, start a query and drain until it has been handled; one such query
// runs at a time, and closing the window cancels it.
class InGameBrowserTest : public InGameBrowserFixture {
 protected:
  // Returns a complete set by value, so a test can spoil one field of its own copy and leave the
  // others valid.
  InGameBrowser::InitParams Params() {
    InGameBrowser::InitParams params;
    params.gameCode = "ZRQI";
    params.gameVersion = "2.0.1";
    params.gameLanguage = "fr";
    params.clientID = "2718:61523:2.0.1:linux:desktop";
    params.baseURL = server_.server.BaseUrl();
    params.anonymousAccount = "x";
    // An age of 12 is not kept: after Init the tests expect 0, while the 13 set in the request
    // body test is sent as given.
    params.userAge = 12;
    params.parentView = &host_;
    return params;
  }
  // The address the newest window loaded.
  std::string WindowAddress() const {
    // Gives an empty string when there is no window or nothing was loaded, so a failed opening
    // shows up as a mismatch and not as a crash.
    const testkit::FakeWebView* view = platform_.View();
    return view && !view->loads.empty() ? view->loads.back().text : std::string();
  }
};

TEST_F(InGameBrowserTest, CallsBeforeInitAreIgnoredWithTheirWarning) {
  testkit::LogCapture log;
  InGameBrowser browser(native_);
  browser.ShowTermsOfUse();
  browser.SetGameLanguage("de");
  // The check is made when the call arrives. Nothing is queued, so an Init that came later could
  // not bring the ignored calls back.
  EXPECT_EQ(kiv::MainThreadQueue::Instance().Pending(), 0u);
  EXPECT_TRUE(log.Contains("InGameBrowser::ShowTermsOfUse will be ignored. The library must be initialized."));
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(platform_.ViewsMade(), 0);
  // Index 0 is the language before any setting, so "de" was not applied.
  EXPECT_EQ(native_.LanguageIndex(), 0);
}

TEST_F(InGameBrowserTest, InitNeedsEveryRequiredFieldAndHappensOnce) {
  // Each row blanks one field of an otherwise complete set, so its warning can come from that
  // field alone. The lambdas capture nothing and therefore convert to plain function pointers.
  const struct {
    void (*blank)(InGameBrowser::InitParams&);
    const char* warning;
  } cases[] = {
      {[](InGameBrowser::InitParams& p) { p.gameCode.clear(); }, "initParams.gameCode is empty."},
      {[](InGameBrowser::InitParams& p) { p.gameVersion.clear(); }, "initParams.gameVersion is empty."},
      {[](InGameBrowser::InitParams& p) { p.gameLanguage.clear(); }, "initParams.gameLanguage is empty."},
      {[](InGameBrowser::InitParams& p) { p.clientID.clear(); }, "initParams.clientID is empty."},
      {[](InGameBrowser::InitParams& p) { p.baseURL.clear(); }, "initParams.baseURL is empty."},
      {[](InGameBrowser::InitParams& p) { p.parentView = nullptr; }, "initParams.parentView is NULL."},
  };
  // One browser goes through all the refused attempts and then the good one, which shows that a
  // refused Init leaves nothing behind that would block the next.
  InGameBrowser browser(native_);
  for (const auto& c : cases) {
    testkit::LogCapture log;
    InGameBrowser::InitParams params = Params();
    c.blank(params);
    browser.Init(params);
    EXPECT_FALSE(browser.IsInitialized()) << c.warning;
    EXPECT_TRUE(log.Contains(std::string("InGameBrowser::Init will be ignored - ") + c.warning)) << c.warning;
  }
  browser.Init(Params());
  ASSERT_TRUE(browser.IsInitialized());
  EXPECT_EQ(native_.GameCode(), "ZRQI");
  EXPECT_EQ(native_.GameVersion(), "2.0.1");
  EXPECT_EQ(native_.LanguageIndex(), 1);
  EXPECT_EQ(native_.ClientID(), "2718:61523:2.0.1:linux:desktop");
  // The base address gets a closing slash when it has none.
  EXPECT_EQ(native_.BaseURL(), server_.server.BaseUrl() + "/");
  EXPECT_EQ(native_.AnonymousAccount(), "x");
  EXPECT_EQ(native_.UserAge(), 0u);
  EXPECT_EQ(native_.ParentView(), &host_);
  // A second Init with other values changes nothing.
  InGameBrowser::InitParams other = Params();
  other.gameCode = "OTHR";
  other.gameLanguage = "de";
  // The first Init wins: game code and language stay as they were, although the second set is
  // complete and valid.
  browser.Init(other);
  EXPECT_EQ(native_.GameCode(), "ZRQI");
  EXPECT_EQ(native_.LanguageIndex(), 1);
}

TEST_F(InGameBrowserTest, QueuedCallsRunInOrderAtTheNextDrain) {
  InGameBrowser browser(native_);
  browser.Init(Params());
  std::vector<std::string> events;
  // The callback goes through the queue as well. It is set before the contact form is asked for,
  // so it is in place when the window opens.
  browser.SetStartCallback([&events] { events.push_back("start"); });
  browser.SetGameLanguage("de");
  browser.SetGameLanguage("");  // ignored: the language stays
  browser.SetGameLanguage("pl");
  browser.SetBaseURL("");
  browser.ShowContactForm("&a=1");
  // Nothing has run yet, even on the main thread.
  EXPECT_EQ(native_.LanguageIndex(), 1);
  EXPECT_EQ(platform_.ViewsMade(), 0);
  kiv::MainThreadQueue::Instance().Drain();
  // 16 is "pl", the last language asked for. Had the calls run in another order, or had the empty
  // code reset the language, another index would show.
  EXPECT_EQ(native_.LanguageIndex(), 16);
  EXPECT_EQ(events, std::vector<std::string>{"start"});
  // The contact form carries the caller's text and the anonymous account, in the browser's language.
  const std::string address = WindowAddress();
  // Searching backwards from position 0 can match at the very start only, so this is a prefix
  // test. The prefix also shows that the empty base address did not replace the one from Init.
  ASSERT_EQ(address.rfind(server_.server.BaseUrl() + "/redir/?data=", 0), 0u) << address;
  const std::string query =
      testkit::DecryptPromotionQuery(testkit::DataParameter(address.substr(address.find('?') + 1)));
  // The caller's "&a=1" goes in unchanged between the standard fields and extra_4, so the text
  // passed in must bring its own leading "&".
  EXPECT_NE(query.find("&idfa_optout=1&a=1&extra_4=x"), std::string::npos) << query;
  EXPECT_EQ(Decrypted(address, "ctg"), "DLT_ACCOUNT");
  EXPECT_EQ(Decrypted(address, "lg"), "PL");
  // A message queued by a browser that is gone runs no more (its Init set French at once).
  {
    // The inner scope destroys the browser while its "it" message is still queued. The language
    // was 16 before, so the 1 after the drain comes from this Init and shows that the message did
    // not run.
    InGameBrowser gone(native_);
    gone.Init(Params());
    gone.SetGameLanguage("it");
  }
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(native_.LanguageIndex(), 1);
}

TEST_F(InGameBrowserTest, LanguagesAndBaseAddresses) {
  const struct {
    const char* code;
    int index;
  } languages[] = {{"sp", 4}, {"Sp", 4}, {"SP", 4}, {"zh-hans", 22}, {"ES", 17}, {"xx", 0}, {"", 0}};
  for (const auto& c : languages) {
    // Setting "de" first gives each row a different starting point: the 0 for "xx" and "" is then
    // a real fall back to the default and not a value left from the row before.
    native_.SetGameLanguage("de");
    native_.SetGameLanguage(c.code);
    EXPECT_EQ(native_.LanguageIndex(), c.index) << c.code;
  }
  const struct {
    const char* given;
    const char* kept;
  } bases[] = {{"https://pages.test", "https://pages.test/"},
               {"https://pages.test/sub/", "https://pages.test/sub/"},
               {"http://example.test/", "https://pages.test/sub/"},  // plain http off loopback: refused
               {"javascript:alert(1)", "https://pages.test/sub/"}};
  // The rows build on each other. A refused address leaves the previous one in place, so the last
  // two rows expect what the second row set; reordering them changes the expected values.
  for (const auto& c : bases) {
    native_.SetBaseURL(c.given);
    EXPECT_EQ(native_.BaseURL(), c.kept) << c.given;
  }
}

TEST_F(InGameBrowserTest, RequestBodyKeepsPlaceholdersOfMissingAccountsAndAddsGenderOnlyWhenGiven) {
  native_.SetUserAge(13);
  native_.SetAnonymousAccount("anonymous:q1");
  // An empty id counts as missing: the field is still sent, with the placeholder FACEBOOK_ID as
  // its value.
  native_.SetFacebookID("");
  // The result is left in native_ and read through IgbUrl, so it has to be fetched before the next
  // link is built.
  native_.GetIGBLink();
  const std::string body = native_.IgbUrl();
  ASSERT_EQ(body.rfind("data=", 0), 0u);
  // "&enc=2" is six characters long and must close the body, after the encrypted data.
  EXPECT_EQ(body.substr(body.size() - 6), "&enc=2");
  const struct {
    const char* name;
    const char* value;
  } fields[] = {{"from", "ZRQN"},
                {"op", "IPHO"},
                {"country", "FR"},
                {"lg", "EN"},
                {"udid", "02:00:00:00:00:00"},
                {"game_ver", "1.0.10"},
                {"anonymous", "anonymous:q1"},
                {"fbid", "FACEBOOK_ID"},
                {"vtliveusername", "VTLIVE_USERNAME"},
                {"gcid", "GAMECENTER_UID"},
                {"idfa", "00000000-0000-0000-0000-000000000000"},
                {"clientid", "2718:61523:1.0.10:linux:desktop"},
                {"user_age", "13"},
                {"can_open_external_pages", "1"},
                {"idfa_optout", "1"},
                {"chat", "0"}};
  for (const auto& f : fields) EXPECT_EQ(Decrypted(body, f.name), f.value) << f.name;
  // Gender in the request body and in a redirect link: 0 and 3 add nothing.
  const struct {
    int gender;
    const char* sent;  // null: no gender field
  } genders[] = {{0, nullptr}, {1, "male"}, {2, "female"}, {3, nullptr}};
  // Both getters write to the same IgbUrl, so each text is copied before the other call replaces
  // it. The codes 1 and 2 become words; for 0 and 3 the whole field is left out, not sent empty.
  for (const auto& g : genders) {
    native_.SetUserGender(g.gender);
    native_.GetIGBLink();
    const std::string igb = native_.IgbUrl();
    native_.GetLink("TERMS");
    const std::string link = native_.IgbUrl();
    for (const std::string& text : {igb, link}) {
      EXPECT_EQ(HasField(text, "gender"), g.sent != nullptr) << g.gender;
      if (g.sent) {
        EXPECT_EQ(Decrypted(text, "gender"), g.sent);
      }
    }
  }
  // A value is never read for placeholders itself.
  native_.SetGameVersion("LANG");
  native_.GetLink("TERMS");
  EXPECT_EQ(Decrypted(native_.IgbUrl(), "game_ver"), "LANG");
}

TEST_F(InGameBrowserTest, SocialPagesNameTheirKindAndStorePagesTheirGame) {
  // Null in a column means that the field must be absent. The Facebook page is named by t and the
  // share page by ctg, and of these six only those two carry the game.
  const struct {
    void (*open)(InGameBrowserNative&);
    const char* ctg;  // null: no ctg
    const char* t;    // null: no t
    const char* game;
  } cases[] = {
      {[](InGameBrowserNative& n) { n.ShowFacebookPage(false); }, nullptr, "facebook", "ZRQN"},
      {[](InGameBrowserNative& n) { n.ShowFacebookShare(false); }, "FBOOK", nullptr, "ZRQN"},
      {[](InGameBrowserNative& n) { n.ShowTermsOfUse(); }, "TERMS", nullptr, nullptr},
      {[](InGameBrowserNative& n) { n.ShowCookiesPolicy(); }, "COOKIE", nullptr, nullptr},
      {[](InGameBrowserNative& n) { n.ShowPrivacyPolicy(); }, "PRIVACY", nullptr, nullptr},
      {[](InGameBrowserNative& n) { n.ShowEULA(); }, "EULA", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    c.open(native_);
    ASSERT_TRUE(native_.IsInIGBrowser());
    const std::string address = WindowAddress();
    // Presence is checked apart from the value, because an absent field and an empty one could not
    // be told apart by the decrypted text.
    EXPECT_EQ(HasField(address, "ctg"), c.ctg != nullptr) << address;
    EXPECT_EQ(HasField(address, "t"), c.t != nullptr) << address;
    if (c.ctg) {
      EXPECT_EQ(Decrypted(address, "ctg"), c.ctg);
    }
    if (c.t) {
      EXPECT_EQ(Decrypted(address, "t"), c.t);
    }
    // A row without a game expects an empty string, which is what Decrypted gives for a field that
    // is not there.
    EXPECT_EQ(Decrypted(address, "game"), c.game ? c.game : "");
    // The window must be closed before the next row, since a page asked for while one is open does
    // not get a window of its own.
    native_.QuitIGB();
  }
}

TEST_F(InGameBrowserTest, EachPageReachesTheServerAndNoLogLineHoldsTheIdentityInClear) {
  const std::string credential = "anonymous:zq81credential";
  const std::string clientId = "2718:61523:zq81client";
  // Both values are planted before native_ receives them, so the check already knows them when the
  // first call that might log them is made.
  testkit::SecretsCheck secrets;
  secrets.Plant(credential);
  secrets.Plant(clientId);
  native_.SetAnonymousAccount(credential);
  native_.SetClientID(clientId);
  pages_.Script("UPDATE", {200, "https://store.vantorel.com/app/1", {}});
  pages_.Script("GAME_REVIEW", {200, "https://store.vantorel.com/app/1/review", {}});
  native_.LaunchBrowserGameUpdate(true);
  // The update query has to finish first: a second direct-link query is refused while one is
  // running, and the review would be lost.
  DrainExchanges();
  native_.LaunchBrowserGameReview(true);
  DrainExchanges();
  native_.RefreshUnreadNewsNumber();
  DrainExchanges();
  // Customer care and the forum open outside: the test follows them to the server.
  native_.ShowCustomerCare();
  native_.ShowForum();
  // The four are, in order, the update answer, the review answer, customer care and the forum; the
  // indexes used below rest on that order.
  ASSERT_EQ(platform_.opened.size(), 4u);
  const std::string care = platform_.opened[2];
  EXPECT_EQ(care.rfind(server_.server.BaseUrl() + "/redir/ingamebrowser.php?ctg=SUPPORT&data=", 0), 0u) << care;
  EXPECT_EQ(Decrypted(care, "anonymous"), credential);
  EXPECT_EQ(Decrypted(platform_.opened[3], "ctg"), "FORUM");
  // The caller's own text carries ids too, so this covers text that native_ did not build itself.
  native_.ShowContactForm("&initial_hbr_id=h&ndid=n");
  native_.QuitIGB();
  DrainExchanges();

  const std::vector<PromotionPages::Visit> visits = pages_.Visits();
  ASSERT_EQ(visits.size(), 3u);  // update, review and the news count (the contact form is no news page)
  EXPECT_EQ(visits[0].page, "UPDATE");
  EXPECT_EQ(visits[0].Field("game"), "ZRQN");
  // pp=1 goes with a direct-link query; a plain redirect link does not have the field.
  EXPECT_EQ(visits[0].Field("pp"), "1");
  EXPECT_EQ(visits[0].Field("clientid"), clientId);
  EXPECT_EQ(visits[1].page, "GAME_REVIEW");
  EXPECT_EQ(visits[2].page, "checkNews");
  EXPECT_EQ(visits[2].method, "POST");
  EXPECT_EQ(visits[2].Field("anonymous"), credential);
  EXPECT_EQ(platform_.opened[0], "https://store.vantorel.com/app/1");
  EXPECT_EQ(platform_.opened[1], "https://store.vantorel.com/app/1/review");
  // Checked last, once all the pages have been used, with one failure for each leak so that none
  // hides another.
  for (const std::string& leak : secrets.Leaks()) ADD_FAILURE() << leak;
}

TEST_F(InGameBrowserTest, ASecondDirectLinkQueryIsRefusedWhileTheFirstRuns) {
  // The body ends in a line break that the opened address below lacks, so the answer is trimmed
  // before it is used. The delay keeps the first query running during the second call.
  pages_.Script("UPDATE", {200, "https://store.vantorel.com/app/9\r\n", std::chrono::milliseconds(300)});
  testkit::LogCapture log;
  native_.LaunchBrowserGameUpdate(true);
  // The flag is set as soon as the call returns, without a drain, so a second call straight after
  // it is already refused.
  EXPECT_TRUE(native_.InsideDirectLinkQuery());
  native_.LaunchBrowserGameUpdate(true);
  EXPECT_TRUE(log.Contains("Already querying the server for the direct link"));
  DrainExchanges();
  EXPECT_FALSE(native_.InsideDirectLinkQuery());
  EXPECT_EQ(pages_.VisitsTo("UPDATE").size(), 1u);
  EXPECT_EQ(platform_.opened, std::vector<std::string>{"https://store.vantorel.com/app/9"});
}

TEST_F(InGameBrowserTest, DirectLinkAnswersReachTheCallerOnlyAsOpenableAddresses) {
  // One body goes to two users: the share link's callback and the update page. On a bad status, a
  // scheme that may not be opened or an empty body, the callback still runs but gets "", and the
  // update page opens nothing.
  const struct {
    int status;
    const char* body;
    const char* toCallback;  // what the share link's callback gets
    bool opened;             // whether the update page's answer opens outside
  } cases[] = {
      {200, "https://share.test/p/1", "https://share.test/p/1", true},
      {500, "https://share.test/p/1", "", false},
      {200, "javascript:alert(1)", "", false},
      {200, "file:///etc/passwd", "", false},
      {200, "", "", false},
  };
  for (const auto& c : cases) {
    pages_.Script("FBOOK", {c.status, c.body, {}});
    pages_.Script("UPDATE", {c.status, c.body, {}});
    std::vector<std::string> links;
    native_.GetFacebookShareLink(true, [&links](const char* link) { links.emplace_back(link); });
    DrainExchanges();
    // Comparing the whole list also catches a callback that is never called or is called twice.
    EXPECT_EQ(links, std::vector<std::string>{c.toCallback}) << c.body;
    // The fake platform keeps adding to this list, so it is emptied before the count for this row.
    platform_.opened.clear();
    native_.LaunchBrowserGameUpdate(true);
    DrainExchanges();
    EXPECT_EQ(platform_.opened.size(), c.opened ? 1u : 0u) << c.body;
  }
  // Without the direct flag the share link is the redirect address itself, and no query runs.
  const std::size_t visits = pages_.Visits().size();
  std::string link;
  // The callback has run by the time the call returns, so the link can be read with no drain in
  // between.
  native_.GetFacebookShareLink(false, [&link](const char* text) { link = text; });
  EXPECT_EQ(link.rfind(server_.server.BaseUrl() + "/redir/?data=", 0), 0u) << link;
  EXPECT_FALSE(HasField(link, "pp"));
  EXPECT_EQ(pages_.Visits().size(), visits);
}

TEST_F(InGameBrowserTest, ClosingTheWindowDuringADirectLinkQueryLetsANewOneStart) {
  pages_.Script("UPDATE", {200, "https://store.vantorel.com/app/9", std::chrono::milliseconds(300)});
  // A window has to be open here, because the cancelling below is part of closing it, and closing
  // with none open does nothing.
  native_.ShowTermsOfUse();
  native_.LaunchBrowserGameUpdate(true);
  ASSERT_TRUE(native_.InsideDirectLinkQuery());
  // The server holds the first query's answer.
  ASSERT_TRUE(DrainUntil([this] { return pages_.VisitsTo("UPDATE").size() == 1; }));
  native_.QuitIGB();
  // The flag falls with the close, not with the answer, which the server is still holding.
  EXPECT_FALSE(native_.InsideDirectLinkQuery());
  native_.LaunchBrowserGameUpdate(true);
  EXPECT_TRUE(native_.InsideDirectLinkQuery());
  DrainExchanges();
  ASSERT_TRUE(DrainUntil([this] { return pages_.VisitsTo("UPDATE").size() == 2; }));
  // Only the second query's answer opens: the cancelled one is never handled.
  EXPECT_EQ(platform_.opened, std::vector<std::string>{"https://store.vantorel.com/app/9"});
}

}  // namespace
