// The promotion portal over the fake web view, with a loopback promotion server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/PlatformConfig.h"
#include "promotion/FreemiumXPL.h"
#include "promotion/PromotionHttp.h"
#include "testkit/FakeWebView.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/PromotionQueries.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"
#include "webview/TopLayer.h"

namespace {

int g_host = 0;  // stands for the game's window
// Holds the reported states in order: 1 when the portal opens, 0 when it closes. It is global so
// that the plain function below can reach it, and SetUp clears it so that no state carries over
// between tests.
std::vector<int> g_states;
void RecordState(int state) { g_states.push_back(state); }

class FreemiumXPLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    // The configuration is one object for the whole process, so it is copied before the first
    // change and put back in TearDown. Otherwise the temporary folder and the loopback address
    // would reach later tests.
    saved_ = config;
    config.keychain = (dir_.Path() / "keychain").string();
    config.localeCountry = "FR";
    ASSERT_TRUE(server_.Ok());
    config.promotionBaseUrl = server_.server.BaseUrl();
    g_states.clear();
    portal_.SetFreemiumXPLStateCallback(RecordState);
  }
  void TearDown() override {
    // Tasks left in the queue could otherwise run in a later test, after this fixture's portal is
    // gone.
    kiv::MainThreadQueue::Instance().Clear();
    kiv::PlatformConfig::Instance() = saved_;
  }

  // The page link's decrypted parameter.
  std::string LinkValue(const std::string& name) const {
    // The part before the question mark is cut off, because DataParameter is given only the query.
    const std::string& link = portal_.XplUrl();
    return testkit::PromotionQueryValue(testkit::DataParameter(link.substr(link.find('?') + 1)), name);
  }

  // Drains the queue until the condition holds or a few seconds pass.
  template <typename Condition>
  static void DrainUntil(Condition done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The pause between drains gives the server and the connection time to work. Running out of
    // time is not reported here, so callers have to check their condition afterwards.
    while (!done() && std::chrono::steady_clock::now() < end) {
      kiv::MainThreadQueue::Instance().Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  kiv::PlatformConfig saved_;
  testkit::TempDir dir_;
  testkit::OnlineBackEnd server_;
  testkit::FakeWebPlatform platform_;
  // Declared last and so destroyed first, while the fake platform and the server it uses still
  // exist.
  FreemiumXPL portal_;
};

TEST_F(FreemiumXPLTest, ThePageLinkCarriesTheReplacedPlaceholders) {
  // The sides are given as 1280 by 720, yet the link is expected to carry width 720 and height
  // 1280.
  portal_.SetScreenSize(1280, 720);
  portal_.SetLanguage("sp");
  portal_.ShowOnView(&g_host, -1, "1.2.3");
  ASSERT_TRUE(portal_.IsInFreemiumXPL());
  const std::string& link = portal_.XplUrl();
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(link.rfind(server_.server.BaseUrl() + "/redir/freemium/ifreemium.php?data=", 0), 0u) << link;
  EXPECT_NE(link.find("&enc=2&xpl_rev=1.0.0"), std::string::npos);
  const struct {
    const char* name;
    const char* value;
  } cases[] = {{"from", "ZRQN"},
               {"country", "FR"},
               {"lg", "SP"},  // index -1 kept the index "sp" set: 17
               {"udid", "02:00:00:00:00:00"},
               {"ver", "1.2.3"},
               {"width", "720"},
               {"height", "1280"},
               {"idfa", "00000000-0000-0000-0000-000000000000"},
               {"xpl_rev", "1.0.0"},
               {"idfa_optout", "1"},
               {"gender", ""},
               {"age", "0"}};
  for (const auto& c : cases) EXPECT_EQ(LinkValue(c.name), c.value) << c.name;
  EXPECT_EQ(portal_.LanguageIndex(), 17);
  // The view shows the link, marked at z 200.
  testkit::FakeWebView* view = platform_.View();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->loads.size(), 1u);
  EXPECT_EQ(view->loads[0].text, link);
  EXPECT_EQ(TopLayer::Depth(view->Tag()), 200);
  EXPECT_TRUE(TopLayer::IsOverlay(view->Tag()));
  EXPECT_EQ(g_states, std::vector<int>{1});
  // A second open changes nothing.
  portal_.ShowOnView(&g_host, 2, "9");
  EXPECT_EQ(platform_.ViewsMade(), 1);
  EXPECT_EQ(portal_.LanguageIndex(), 17);
}

TEST_F(FreemiumXPLTest, AgesGendersAndGameCodesFollowTheirRules) {
  // Ages below 13 are sent as 0: 12 gives "0" and 13 gives "13", and a negative age also gives
  // "0". Gender 0 sends an empty value, 1 and 2 send a word, and other numbers such as 3 or -1
  // leave the parameter out.
  const struct {
    int age;
    int gender;
    const char* sentAge;
    const char* sentGender;  // null: no gender parameter
  } cases[] = {
      {-5, 0, "0", ""}, {0, 1, "0", "male"}, {12, 2, "0", "female"}, {13, 3, "13", nullptr}, {40, -1, "40", nullptr}};
  for (const auto& c : cases) {
    portal_.SetUserAge(c.age);
    portal_.SetGender(c.gender);
    portal_.GetFreemiumXPLLink();
    EXPECT_EQ(LinkValue("age"), c.sentAge) << c.age;
    const auto fields =
        testkit::PromotionQueryFields(testkit::DataParameter(portal_.XplUrl().substr(portal_.XplUrl().find('?') + 1)));
    bool hasGender = false;
    // The field names are searched because an absent gender has to be told from one sent with an
    // empty value.
    for (const auto& field : fields) hasGender = hasGender || field.first == "gender";
    EXPECT_EQ(hasGender, c.sentGender != nullptr) << c.gender;
    if (c.sentGender) {
      EXPECT_EQ(LinkValue("gender"), c.sentGender);
    }
  }
  // Stored codes hold until the portal closes once.
  portal_.SetGameCodeIphone("ABCD");
  portal_.SetGameCodeIpad("ABCE");
  portal_.ShowOnView(&g_host, 0, "1");
  EXPECT_EQ(LinkValue("from"), "ABCD");
  // Closing puts the default codes back, so a code set for one opening does not reach the next.
  portal_.QuitXPLFreemium();
  EXPECT_EQ(portal_.GetGameCodeIphone(), "ZRQN");
  EXPECT_EQ(portal_.GetGameCodeIpad(), "ZRQI");
  EXPECT_EQ(g_states, (std::vector<int>{1, 0}));
  // An unknown language keeps the index.
  portal_.SetLanguage("xx");
  EXPECT_EQ(portal_.LanguageIndex(), 0);

  // A non-ASCII text in the query leaves only the padding block.
  portal_.SetGameCodeIphone("ZR\xc3\x9cN");
  portal_.GetFreemiumXPLLink();
  const std::string link = portal_.XplUrl();
  const std::string data = testkit::DataParameter(link.substr(link.find('?') + 1));
  EXPECT_EQ(data.size(), 12u);  // base64 of one 8-byte block
  EXPECT_EQ(testkit::DecryptPromotionQuery(data), "");
}

TEST_F(FreemiumXPLTest, NavigationPolicy) {
  portal_.ShowOnView(&g_host, 0, "1");
  testkit::FakeWebView* view = platform_.View();
  ASSERT_NE(view, nullptr);
  // After "play:" the rest is judged as an address of its own: an https one opens outside, a
  // javascript one is dropped. The store address leaves the view, while the ordinary portal page
  // stays in it.
  const struct {
    const char* url;
    bool userActivated;
    NavigationDecision decision;
    const char* opened;  // null: nothing opened outside
  } cases[] = {
      {"https://portal.test/page2", false, NavigationDecision::kAllow, nullptr},
      {"https://store.vantorel.com/app/12", false, NavigationDecision::kCancel, "https://store.vantorel.com/app/12"},
      {"play:https://games.test/run", false, NavigationDecision::kCancel, "https://games.test/run"},
      {"play:javascript:alert(1)", false, NavigationDecision::kCancel, nullptr},
      {"file:///etc/passwd", false, NavigationDecision::kCancel, nullptr},
      {"javascript:alert(1)", false, NavigationDecision::kCancel, nullptr},
      {"not an address", false, NavigationDecision::kCancel, nullptr},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that an address opened by one case cannot satisfy or spoil the
    // next.
    platform_.opened.clear();
    EXPECT_EQ(view->Navigate(c.url, c.userActivated), c.decision) << c.url;
    if (c.opened) {
      EXPECT_EQ(platform_.opened, std::vector<std::string>{c.opened}) << c.url;
    } else {
      EXPECT_TRUE(platform_.opened.empty()) << c.url;
    }
  }
  // A followed link comes back as a fresh load of its own.
  const std::size_t loads = view->loads.size();
  // The same store address was opened outside in the table, where no user action came with it.
  // With one, the navigation is cancelled and the view is told to load the address itself.
  EXPECT_EQ(view->Navigate("https://store.vantorel.com/app/12", true), NavigationDecision::kCancel);
  ASSERT_EQ(view->loads.size(), loads + 1);
  EXPECT_EQ(view->loads.back().text, "https://store.vantorel.com/app/12");
  // "exit:" closes the portal; the view goes at the next drain.
  EXPECT_EQ(view->Navigate("exit:"), NavigationDecision::kAllow);
  EXPECT_FALSE(portal_.IsInFreemiumXPL());
  EXPECT_EQ(g_states, (std::vector<int>{1, 0}));
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(platform_.View(), nullptr);
  EXPECT_TRUE(platform_.alerts.empty());
}

TEST_F(FreemiumXPLTest, APageThatDoesNotLoadInTimeClosesWithTheLanguagesAlert) {
  // Shortened before the portal opens so that the test need not wait for the usual limit; TearDown
  // restores it.
  kiv::PlatformConfig::Instance().promotionPageTimeoutMs = 100;
  portal_.SetLanguage("FR");
  portal_.ShowOnView(&g_host, -1, "1");
  testkit::FakeWebView* view = platform_.View();
  ASSERT_NE(view, nullptr);
  // A load that finishes stops the timer.
  view->Navigate("https://portal.test/a");
  view->FinishLoad();
  // 150 ms is past the 100 ms limit, so a timer still running would be due at this drain and would
  // close the portal.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_TRUE(portal_.IsInFreemiumXPL());
  // One that does not closes the portal.
  view->Navigate("https://portal.test/b");
  view->FailLoad("refused", true);
  // The time-out arrives through the main-thread queue, so the closing shows only while the queue
  // is being drained.
  DrainUntil([this] { return !portal_.IsInFreemiumXPL(); });
  EXPECT_FALSE(portal_.IsInFreemiumXPL());
  ASSERT_EQ(platform_.alerts.size(), 1u);
  EXPECT_EQ(platform_.alerts[0].title, "");
  // "FR" is language index 1, so the alert has to use that language's message.
  EXPECT_EQ(platform_.alerts[0].message, FreemiumXPL::TimeoutMessage(1));
  EXPECT_EQ(platform_.alerts[0].button, "OK");
  EXPECT_EQ(FreemiumXPL::TimeoutButton(17), "Acep.");
  // Index 17 shares its message with index 4.
  EXPECT_EQ(FreemiumXPL::TimeoutMessage(17), FreemiumXPL::TimeoutMessage(4));
}

TEST_F(FreemiumXPLTest, RedirectQueriesOpenOnlyWebAnswers) {
  // The server's handler holds both variables by reference, so a new value in `answer` changes the
  // next reply without installing another handler.
  std::vector<std::string> queries;
  // The line end is part of the reply, while the address expected at the opener has none, so it
  // has to be trimmed on the way.
  std::string answer = "https://store.test/app/7\r\n";
  server_.OnOpenUnder("/redir/", [&queries, &answer](const testkit::HttpRecord& record) {
    queries.push_back(testkit::DecryptPromotionQuery(testkit::DataParameter(record.query)));
    testkit::HttpReply reply;
    reply.body = answer;
    return reply;
  });
  const auto redirect = [&](int type, const std::string& source) {
    const std::size_t before = queries.size();
    portal_.OpenRedirectLink(type, 17, "1.0", source);
    // The query is recorded before the reply is even sent, so its count alone would end the wait
    // too early. Waiting until no exchange runs lets the answer be handled first.
    DrainUntil([&] { return queries.size() > before && PromotionHttp::Instance().Running() == 0; });
  };
  redirect(2, "abc");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_NE(queries[0].find("&ctg=PUSH&"), std::string::npos);
  EXPECT_NE(queries[0].find("&ctg_source=abc&"), std::string::npos);
  EXPECT_NE(queries[0].find("&lg=SP&"), std::string::npos);
  EXPECT_EQ(platform_.opened, std::vector<std::string>{"https://store.test/app/7"});
  // Type 1 is given the same source as type 2, but its query must not carry it.
  redirect(1, "abc");
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[1].find("ctg_source"), std::string::npos);
  // Only an http(s) answer reaches the opener.
  answer = "javascript:alert(1)";
  redirect(0, "");
  answer = "file:///etc/passwd";
  redirect(0, "");
  // The two https answers account for both entries; the javascript and file answers added none.
  EXPECT_EQ(platform_.opened.size(), 2u);
  // Type 7 only logs.
  portal_.OpenRedirectLink(7, 0, "1.0");
  // Checked without draining: had the call started an exchange, it would be counted here.
  EXPECT_EQ(PromotionHttp::Instance().Running(), 0u);
}

}  // namespace
