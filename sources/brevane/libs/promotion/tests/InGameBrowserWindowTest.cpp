// The in-game browser's window over the fake web view: rewards, the navigation policy, modal use,
// the time-out, the toolbar, closing, and the page that posts a request body.
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "InGameBrowserFixture.h"
#include "promotion/FreemiumXPL.h"
#include "promotion/InGameBrowserTexts.h"
#include "vtwebtools/Json.h"
#include "webview/TopLayer.h"

namespace {

// Opens windows over a fake web view and plays the page, the user and the clock. Navigations,
// toolbar presses, load results and time go in; the view's loads, the addresses opened outside,
// the alerts and the callbacks are then compared. Work meant for later, such as the modal script,
// the time-out and the removal of a closed view, happens when the main-thread queue is drained, so
// the place of each drain matters. The last two tests check text instead: the page that posts a
// request body and the masking of queries for the log.
constexpr char kPage[] = "https://pages.test/terms";

class InGameBrowserWindowTest : public InGameBrowserFixture {
 protected:
  // The null second argument means that there is no body to post, so the address is loaded as it
  // is. The returned reference holds until the first drain after the window closes, which removes
  // the view.
  testkit::FakeWebView& Open() {
    native_.OpenCustomLink(kPage, nullptr, true);
    EXPECT_TRUE(native_.IsInIGBrowser());
    return *platform_.View();
  }

  // The JSON value a line of the posting page's script gives a variable ("var <name> = <json>;").
  static Json::Value ScriptValue(const std::string& page, const std::string& name) {
    const std::string head = "var " + name + " = ";
    const std::size_t start = page.find(head);
    // An unknown name gives a null value, so the comparison fails and nothing is read from a wrong
    // place.
    if (start == std::string::npos) return Json::Value();
    const std::size_t end = page.find(";\n", start);
    Json::Value value;
    // Cuts out what lies between the head and the ";" that ends the line. For var action = "x";
    // the head has 13 characters and ";" is 16 past the start, which leaves the 3 characters of
    // "x" with its quotes. A line break inside a string is written as an escape, so the first ";"
    // before a line end closes the statement.
    vtwebtools::JsonReader::Parse(value, page.substr(start + head.size(), end - start - head.size()));
    return value;
  }
};

TEST_F(InGameBrowserWindowTest, RewardsAreHandledWhenTheWindowCloses) {
  struct Call {
    std::string id;
    bool delivered;
    // Lets two lists of calls be compared as a whole, in order and length.
    bool operator==(const Call&) const = default;
  };
  // The exit: form closes the window and counts as delivered. The plain form waits for the close
  // and takes its result from the last part, 1 or 0. A malformed address calls nothing, but a
  // window with no reward address at all still reports an empty id, not delivered. With two
  // addresses the later one replaces the earlier.
  const struct {
    std::vector<const char*> navigations;
    bool closesItself;  // else the close button closes it
    std::vector<Call> calls;
  } cases[] = {
      {{"exit:checkreward:A7"}, true, {{"A7", true}}},
      {{"checkreward:A7:delivered:0"}, false, {{"A7", false}}},
      {{"checkreward:A7:delivered:1"}, false, {{"A7", true}}},
      {{"checkreward:A7:x"}, false, {}},
      {{"checkreward:A7:delivered:1:2"}, false, {}},
      {{}, false, {{"", false}}},
      {{"checkreward:A7", "checkreward:B8:delivered:1"}, false, {{"B8", true}}},
  };
  for (const auto& c : cases) {
    std::vector<Call> calls;
    // The callback refers to this round's list, so it has to be set anew in each round.
    native_.SetRewardCallback([&calls](const std::string& id, bool delivered) { calls.push_back({id, delivered}); });
    testkit::FakeWebView& view = Open();
    // These addresses are messages to the browser, so the navigation is cancelled whether or not
    // the text is well formed.
    for (const char* url : c.navigations) EXPECT_EQ(view.Navigate(url), NavigationDecision::kCancel) << url;
    EXPECT_EQ(native_.IsInIGBrowser(), !c.closesItself);
    if (!c.closesItself) {
      EXPECT_TRUE(calls.empty()) << "nothing is handled before the window closes";
      view.Press(ToolbarButton::kClose);
    }
    EXPECT_FALSE(native_.IsInIGBrowser());
    EXPECT_EQ(calls, c.calls) << (c.navigations.empty() ? "" : c.navigations.back());
    // The stored reward is emptied on closing, or the next window would report it again.
    EXPECT_EQ(native_.LastRewardContent(), "");
    kiv::MainThreadQueue::Instance().Drain();
  }
  // Without a reward callback nothing is called.
  native_.SetRewardCallback(nullptr);
  Open().Navigate("exit:checkreward:A7");
  EXPECT_FALSE(native_.IsInIGBrowser());
}

TEST_F(InGameBrowserWindowTest, NavigationPolicy) {
  // link: and play: lose their prefix, and the rest must be an address that may be opened;
  // otherwise nothing opens but the window stays. The store address goes outside even without a
  // prefix. startchat: and exit: close the window. Other schemes, and text that is no address, are
  // cancelled even when the user clicked.
  const struct {
    const char* url;
    bool userActivated;
    NavigationDecision decision;
    bool staysOpen;
    const char* opened;  // null: nothing opened outside
  } cases[] = {
      {"https://pages.test/next", false, NavigationDecision::kAllow, true, nullptr},
      {"about:blank", false, NavigationDecision::kAllow, true, nullptr},
      {"link:https://help.test/a", false, NavigationDecision::kCancel, true, "https://help.test/a"},
      {"link:javascript:alert(1)", false, NavigationDecision::kCancel, true, nullptr},
      {"play:https://games.test/run", false, NavigationDecision::kCancel, true, "https://games.test/run"},
      {"play:file:///etc/passwd", false, NavigationDecision::kCancel, true, nullptr},
      {"https://store.vantorel.com/app/12", false, NavigationDecision::kCancel, true,
       "https://store.vantorel.com/app/12"},
      {"file:///etc/passwd", false, NavigationDecision::kCancel, true, nullptr},
      {"javascript:alert(1)", true, NavigationDecision::kCancel, true, nullptr},
      {"not an address", false, NavigationDecision::kCancel, true, nullptr},
      {"startchat:", false, NavigationDecision::kCancel, false, nullptr},
      {"exit:", false, NavigationDecision::kCancel, false, nullptr},
  };
  for (const auto& c : cases) {
    platform_.opened.clear();
    testkit::FakeWebView& view = Open();
    EXPECT_EQ(view.Navigate(c.url, c.userActivated), c.decision) << c.url;
    EXPECT_EQ(native_.IsInIGBrowser(), c.staysOpen) << c.url;
    if (c.opened) {
      EXPECT_EQ(platform_.opened, std::vector<std::string>{c.opened}) << c.url;
    } else {
      EXPECT_TRUE(platform_.opened.empty()) << c.url;
    }
    // Does nothing for the rows that closed the window themselves. With the drain after it, the
    // next row starts with a view of its own.
    native_.QuitIGB();
    kiv::MainThreadQueue::Instance().Drain();
  }
  // A followed web link comes back as a load of its own.
  testkit::FakeWebView& view = Open();
  // The same address was allowed in the first row, where no user action led to it. Here the
  // navigation is cancelled and the browser loads the address itself.
  EXPECT_EQ(view.Navigate("https://pages.test/next", true), NavigationDecision::kCancel);
  EXPECT_EQ(view.loads.back().text, "https://pages.test/next");
  EXPECT_EQ(view.loads.back().kind, testkit::FakeWebView::Load::Kind::kUrl);
}

TEST_F(InGameBrowserWindowTest, TheWindowOpensOnceAtTheTopLayerWithItsToolbar) {
  std::vector<std::string> events;
  native_.SetIGBStartCallback([&events] { events.push_back("start"); });
  native_.SetIGBExitCallback([&events] { events.push_back("exit"); });
  testkit::FakeWebView& view = Open();
  EXPECT_EQ(view.parent, &host_);
  // TopLayer is asked by the view's tag: the tag, not the view, links the window to its depth and
  // to its place as an overlay.
  EXPECT_EQ(TopLayer::Depth(view.Tag()), InGameBrowserNative::kWindowDepth);
  EXPECT_TRUE(TopLayer::IsOverlay(view.Tag()));
  EXPECT_TRUE(view.toolbarShown);
  ASSERT_FALSE(view.toolbarStates.empty());
  EXPECT_EQ(view.toolbarStates.back(), ToolbarState{});
  EXPECT_EQ(view.frame.y, 32);  // below the top bar, the toolbar's 44 below the page
  native_.OpenCustomLink("https://pages.test/other", nullptr, true);
  // Still one view: while the window is open, another link does not make a second one.
  EXPECT_EQ(platform_.ViewsMade(), 1);
  // Loading shows the indicator; a finished page with history enables back.
  view.StartLoad();
  EXPECT_TRUE(view.toolbarStates.back().loading);
  // The history flag is set before the load ends, because the state sent at the finish is the one
  // that turns "back" on.
  view.canGoBack = true;
  view.FinishLoad();
  EXPECT_EQ(view.toolbarStates.back(), (ToolbarState{true, false, false}));
  view.Press(ToolbarButton::kBack);
  view.Press(ToolbarButton::kForward);  // nothing ahead: not asked
  view.Press(ToolbarButton::kReload);
  EXPECT_EQ(view.backs, 1);
  EXPECT_EQ(view.forwards, 0);
  EXPECT_EQ(view.reloads, 1);
  // A page's new window opens in this one, web addresses only; its own close only logs.
  view.RequestNewWindow("https://pages.test/popup");
  EXPECT_EQ(view.loads.back().text, "https://pages.test/popup");
  // The number of loads is noted here so that neither the refused popup nor the page's own close
  // request can add one unseen.
  const std::size_t loads = view.loads.size();
  view.RequestNewWindow("javascript:alert(1)");
  view.RequestClose();
  EXPECT_EQ(view.loads.size(), loads);
  EXPECT_TRUE(native_.IsInIGBrowser());
  view.Press(ToolbarButton::kClose);
  // A single "start" although two links were asked for: the call on an open window did not
  // announce itself again.
  EXPECT_EQ(events, (std::vector<std::string>{"start", "exit"}));
  // Headless: no view is made, nothing opens and the music is not paused.
  native_.SetParentView(nullptr);
  native_.OpenCustomLink(kPage, nullptr, true);
  EXPECT_FALSE(native_.IsInIGBrowser());
  // No third event, so the start callback runs only when a window has really opened.
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(InGameBrowserWindowTest, AModalPageCompletesWithTheTextAfterItsExitAddress) {
  const struct {
    void (*end)(testkit::FakeWebView& view);
    const char* result;
  } cases[] = {
      {[](testkit::FakeWebView& view) { view.Navigate("done://ok"); }, "ok"},
      {[](testkit::FakeWebView& view) { view.Press(ToolbarButton::kClose); }, "modalwebviewerror:UserCancel"},
      {[](testkit::FakeWebView& view) { view.FailLoad("refused", true); }, "modalwebviewerror:LoadPageFailed"},
      {[](testkit::FakeWebView& view) { view.Navigate("done://caf%C3%A9"); }, "caf%C3%A9"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> results;
    native_.ShowModalWebView(
        kPage, "done://", [&results](const std::string& r) { results.push_back(r); }, nullptr, "window.ready();");
    testkit::FakeWebView& view = *platform_.View();
    ASSERT_TRUE(native_.IsInIGBrowser());
    EXPECT_EQ(view.loads.back().text, kPage);
    // The modal script runs in each page that finishes, at the next drain.
    view.FinishLoad();
    // The script is not run inside the finish report but queued, so without this drain the list of
    // scripts would still be empty.
    kiv::MainThreadQueue::Instance().Drain();
    EXPECT_EQ(view.scripts, std::vector<std::string>{"window.ready();"});
    c.end(view);
    EXPECT_EQ(results, std::vector<std::string>{c.result});
    EXPECT_FALSE(native_.IsInIGBrowser());
    // After completion there is no modal use left to finish, so a late call returns false and adds
    // no result.
    EXPECT_FALSE(native_.ModalWebViewFinish("late"));
    kiv::MainThreadQueue::Instance().Drain();
  }
  // Outside modal use a failed load leaves the window open.
  testkit::FakeWebView& view = Open();
  view.FailLoad("refused", false);
  EXPECT_TRUE(native_.IsInIGBrowser());
}

TEST_F(InGameBrowserWindowTest, APageThatDoesNotLoadInTimeClosesWithTheLanguagesAlert) {
  std::int64_t now = 0;
  // The queue takes its time from this variable, so half a minute passes at once and the test does
  // not depend on the machine's speed.
  kiv::MainThreadQueue::Instance().SetClock([&now] { return now; });
  // The clock counts in microseconds, hence the factor of 1000000. Moving it is not enough: a
  // timer that is due runs in the drain.
  const auto advance = [&now](std::int64_t seconds) {
    now += seconds * 1000000;
    kiv::MainThreadQueue::Instance().Drain();
  };
  // A page that finished in time stops the timer.
  Open().FinishLoad();
  // 31 seconds is past the limit of 30, so the window staying open shows that the finished load
  // ended the timer.
  advance(31);
  EXPECT_TRUE(native_.IsInIGBrowser());
  native_.QuitIGB();
  // A modal page that does not finish.
  native_.SetGameLanguage("pl");
  std::vector<std::string> results;
  native_.ShowModalWebView(
      kPage, "done://", [&results](const std::string& r) { results.push_back(r); }, nullptr, "");
  // 29 seconds is still in time, and the one second added below makes exactly 30, at which the
  // page is given up. The time counts from the opening, since the clock already stood at 31
  // seconds.
  advance(29);
  EXPECT_TRUE(native_.IsInIGBrowser());
  advance(1);
  EXPECT_FALSE(native_.IsInIGBrowser());
  EXPECT_EQ(results, std::vector<std::string>{"modalwebviewerror:Timeout"});
  // Stops the test here if there is no alert, because the next lines read the first entry.
  ASSERT_EQ(platform_.alerts.size(), 1u);
  EXPECT_EQ(platform_.alerts[0].title, "");
  EXPECT_EQ(platform_.alerts[0].message,
            "Nie udało się połączyć z serwerem. Nie znaleziono sieci. Spróbuj ponownie później.");
  EXPECT_EQ(platform_.alerts[0].button, "OK");
  // Other languages take the portal's texts.
  native_.SetGameLanguage("sp");
  Open();
  advance(30);
  ASSERT_EQ(platform_.alerts.size(), 2u);
  // "sp" has language index 4, which picks the portal's text. This window is not modal, so the
  // time-out covers both kinds.
  EXPECT_EQ(platform_.alerts[1].message, FreemiumXPL::TimeoutMessage(4));
  EXPECT_EQ(platform_.alerts[1].button, "Acep.");
}

TEST_F(InGameBrowserWindowTest, ClosingRunsItsStepsInOrder) {
  // What each callback sees of the closing around it.
  std::vector<std::string> seen;
  testkit::FakeWebView* view = nullptr;
  // Describes the window as it is at the moment a callback runs. The view pointer is captured by
  // reference, because it gets its value only after the modal call has made the view.
  const auto state = [&] {
    return std::string(native_.IsInIGBrowser() ? "open" : "closed") + (view->delegate ? ",attached" : ",detached") +
           (native_.InsideDirectLinkQuery() ? ",querying" : ",idle") + (view->stops > 0 ? ",stopped" : "");
  };
  native_.ShowModalWebView(
      kPage, "done://", [&](const std::string&) { seen.push_back("modal:" + state()); }, nullptr, "");
  view = platform_.View();
  // The delay keeps the direct-link query running when the window closes, so "querying" changing
  // to "idle" shows where in the closing it is cancelled.
  pages_.Script("UPDATE", {200, "https://store.vantorel.com/app/1", std::chrono::milliseconds(200)});
  native_.LaunchBrowserGameUpdate(true);
  native_.SetRewardCallback([&](const std::string& id, bool) { seen.push_back("reward " + id + ":" + state()); });
  native_.SetIGBExitCallback([&] { seen.push_back("exit:" + state()); });
  view->Navigate("checkreward:R1");
  view->Press(ToolbarButton::kClose);
  // The modal callback comes first and still sees an open window with its query running. Then the
  // window closes, the view is detached and stopped and the query is dropped; after that come the
  // reward and last the exit callback. Code in those two can count on a closed window, code in the
  // modal one cannot.
  EXPECT_EQ(seen, (std::vector<std::string>{"modal:open,attached,querying", "reward R1:closed,detached,idle,stopped",
                                            "exit:closed,detached,idle,stopped"}));
  EXPECT_EQ(TopLayer::IsOverlay(view->Tag()), false);
  // The view goes at the next drain, not inside its own report.
  EXPECT_EQ(platform_.View(), view);
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(platform_.View(), nullptr);
  // Closing a closed window does nothing.
  native_.QuitIGB();
  // The count stays at three, so a second close runs none of the callbacks again.
  EXPECT_EQ(seen.size(), 3u);
  DrainExchanges();
  // Even with the exchanges drained, the cancelled query's answer opens nothing.
  EXPECT_TRUE(platform_.opened.empty());
}

TEST_F(InGameBrowserWindowTest, APostedBodyArrivesFieldByFieldAndRunsNothing) {
  // Each piece tries one edge: b has a second "=", which is dropped (x=y arrives as xy); c would
  // end the script early; d has both quotes and a backslash; "&&" holds an empty piece that makes
  // no field; e has no "=" and gets an empty value.
  const std::string body = "a=1&b=x=y&c=</script><script>alert(1)</script>&d=\"'\\&&e";
  native_.OpenCustomLink("https://pages.test/news?x=\"1\"", &body, true);
  testkit::FakeWebView& view = *platform_.View();
  ASSERT_EQ(view.loads.size(), 1u);
  const testkit::FakeWebView::Load& load = view.loads[0];
  ASSERT_EQ(load.kind, testkit::FakeWebView::Load::Kind::kHtml);
  // The base address has its quotes percent-encoded, while the script's action variable, checked
  // below, keeps the address as it was given.
  EXPECT_EQ(load.base, "https://pages.test/news?x=%221%22");
  const std::string& page = load.text;
  // The page's one script ends where the page means it to.
  EXPECT_EQ(page.find("</script>"), page.rfind("</script>"));
  // First and last match are the same place, so the tag occurs once. Field c written unescaped
  // would add a second.
  EXPECT_EQ(page.find("<script>"), page.rfind("<script>"));
  EXPECT_EQ(ScriptValue(page, "action").asString(), "https://pages.test/news?x=\"1\"");
  const Json::Value fields = ScriptValue(page, "fields");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "1"}, {"b", "xy"}, {"c", "</script><script>alert(1)</script>"}, {"d", "\"'\\"}, {"e", ""}};
  // Checked before the loop, so that a missing or extra field stops the test instead of letting
  // the index run past the expected list.
  ASSERT_EQ(fields.size(), expected.size());
  for (Json::ArrayIndex i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i][0].asString(), expected[i].first);
    EXPECT_EQ(fields[i][1].asString(), expected[i].second);
  }
  // Line separators inside a value cannot end the script's string either.
  const std::string literal = ScriptStringLiteral("a\xE2\x80\xA8z\n");
  EXPECT_EQ(literal, "\"a\\u2028z\\u000a\"");
}

TEST_F(InGameBrowserWindowTest, TheLogShowsQueriesWithoutTheirIdentities) {
  // The values of identity fields become ***, even when they are just a placeholder, while an
  // empty fbid stays empty and shows that nothing was sent. The data value is masked up to the
  // next "&", including its "+", "/" and "=". Text without such fields passes unchanged.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"from=ZRQN&anonymous=anonymous:u1&clientid=c:1&gcid=GAMECENTER_UID&lg=EN",
       "from=ZRQN&anonymous=***&clientid=***&gcid=***&lg=EN"},
      {"https://p.test/redir/?data=AbC+/=&enc=2", "https://p.test/redir/?data=***&enc=2"},
      {"&a=1&extra_4=anonymous:u1&initial_hbr_id=h&ndid=n&fbid=", "&a=1&extra_4=***&initial_hbr_id=***&ndid=***&fbid="},
      {"plain text", "plain text"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskedQuery(c.text), c.shown) << c.text;
}

}  // namespace
