// The in-game browser's news: the unread count, the read report after the news page, the
// last-news-index files, and the readers of the news answers and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InGameBrowserFixture.h"
#include "promotion/InGameBrowserTexts.h"
#include "testkit/LogCapture.h"

namespace {

// Runs native_ against scripted server answers: a test scripts what checkNews or saveNews returns,
// starts a query and calls DrainExchanges before it looks at the visits, the unread number or the
// files. SetUp hooks the unread-count callback, so counts_ keeps the reports in order and shows a
// missing or surplus one. The stored id ties the two queries together: closing the news page
// writes it to a file named by country and language, and the next count query sends it as lastId.
// The table tests feed the two readers directly with good and bad input.
class InGameBrowserNewsTest : public InGameBrowserFixture {
 protected:
  void SetUp() override {
    InGameBrowserFixture::SetUp();
    // Reports are appended and not overwritten, so a list that still holds one entry after several
    // queries shows that the later ones reported nothing.
    native_.SetUnreadNewsChangedCallback([this](int unread) { counts_.push_back(unread); });
  }
  // Reads in binary mode, so a stray line end in the file would show in a comparison. A file that
  // cannot be opened gives an empty string, which means that comparing with "12" also checks that
  // the file exists.
  std::string FileText(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<int> counts_;
};

TEST_F(InGameBrowserNewsTest, TheCountQuerySendsTheStoredIdAndReportsTheCount) {
  pages_.Script("checkNews", {200, R"({"success": true, "unread": 3})", {}});
  native_.RefreshUnreadNewsNumber();
  DrainExchanges();
  const std::vector<testkit::PromotionPages::Visit> visits = pages_.VisitsTo("checkNews");
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].method, "POST");
  EXPECT_EQ(visits[0].lastId, "0");  // no file yet
  EXPECT_EQ(visits[0].Field("from"), "ZRQN");
  EXPECT_EQ(visits[0].Field("can_open_external_pages"), "1");
  EXPECT_EQ(native_.UnreadNewsNumber(), 3);
  EXPECT_EQ(counts_, std::vector<int>{3});
  // An unsuccessful answer logs its message and changes nothing.
  testkit::LogCapture log;
  // The answer is well formed and has status 200; its "success": false alone makes it a failure,
  // so the message goes to the log and the count of 3 stays.
  pages_.Script("checkNews", {200, R"({"success": false, "message": "news are down"})", {}});
  native_.RefreshUnreadNewsNumber();
  DrainExchanges();
  EXPECT_TRUE(log.Contains("error getting news number: news are down"));
  // So do a failed exchange and an answer that is no news answer.
  pages_.Script("checkNews", {503, R"({"success": true, "unread": 9})", {}});
  // The 503 comes with a body that would be a valid count of 9. The number staying at 3 shows that
  // the status decides before the body counts.
  native_.RefreshUnreadNewsNumber();
  DrainExchanges();
  // 9.5 is a number but not a whole one, so the answer is refused as a whole and not rounded to 9
  // or 10.
  pages_.Script("checkNews", {200, R"({"success": true, "unread": 9.5})", {}});
  native_.RefreshUnreadNewsNumber();
  DrainExchanges();
  EXPECT_EQ(native_.UnreadNewsNumber(), 3);
  EXPECT_EQ(counts_, std::vector<int>{3});
  // Four visits for four calls: each query really went out, and a failed one does not block the
  // next.
  EXPECT_EQ(pages_.VisitsTo("checkNews").size(), 4u);
}

TEST_F(InGameBrowserNewsTest, ACountQueryInFlightRefusesAnother) {
  // The answer is held back for 200 ms so that the second call below meets a query still running.
  pages_.Script("checkNews", {200, R"({"success": true, "unread": 1})", std::chrono::milliseconds(200)});
  testkit::LogCapture log;
  native_.RefreshUnreadNewsNumber();
  native_.RefreshUnreadNewsNumber();
  EXPECT_TRUE(log.Contains(" refreshing news number in progress..."));
  // The read report is a query of its own.
  native_.ReadAllNews();
  DrainExchanges();
  // One visit means the refused call was dropped, not kept to run after the first.
  EXPECT_EQ(pages_.VisitsTo("checkNews").size(), 1u);
  EXPECT_EQ(pages_.VisitsTo("saveNews").size(), 1u);
}

TEST_F(InGameBrowserNewsTest, ClosingTheNewsPageStoresTheNewestIdPerCountryAndLanguage) {
  pages_.Script("saveNews", {200, R"({"success": true, "current-id": 12})", {}});
  // Starting from 5 makes the later 0 a visible change. Setting the number this way is not
  // reported itself: counts_ ends as {0}, without a 5.
  native_.SetUnreadNewsNumber(5);
  native_.ShowNews();
  ASSERT_TRUE(native_.IsInIGBrowser());
  // The news page is asked for by posting the request body.
  const testkit::FakeWebView::Load& load = platform_.View()->loads.at(0);
  EXPECT_EQ(load.kind, testkit::FakeWebView::Load::Kind::kHtml);
  EXPECT_EQ(load.base, server_.server.BaseUrl() + "/redir/ingamenews.php?action=displayNews");
  EXPECT_NE(load.text.find("\"data\""), std::string::npos);
  // Closing is what starts the saveNews query. The file and the zero count exist only once its
  // answer has been handled, hence the drain before the checks.
  platform_.View()->Press(ToolbarButton::kClose);
  DrainExchanges();
  ASSERT_EQ(pages_.VisitsTo("saveNews").size(), 1u);
  const std::string path = native_.LastNewsIndexPath();
  EXPECT_EQ(path, dir_.Str() + "/caches/lastnewsindex/LNI_FR_EN.txt");
  EXPECT_EQ(FileText(path), "12");
  EXPECT_EQ(native_.UnreadNewsNumber(), 0);
  EXPECT_EQ(counts_, std::vector<int>{0});
  // The flag has to be cleared with the close, or the next window without news would send a report
  // too.
  EXPECT_FALSE(native_.NewsWereDisplayed());
  // The next count query starts from it.
  native_.RefreshUnreadNewsNumber();
  DrainExchanges();
  EXPECT_EQ(pages_.VisitsTo("checkNews").back().lastId, "12");
  // Another country, or another language, keeps a file of its own.
  kiv::PlatformConfig::Instance().localeCountry = "DE";
  // No file exists yet for this country, and a missing file reads as 0, so the next query asks
  // with "0" again.
  EXPECT_EQ(native_.GetLastNewsIndex(), 0);
  native_.RefreshUnreadNewsNumber();
  DrainExchanges();
  EXPECT_EQ(pages_.VisitsTo("checkNews").back().lastId, "0");
  // The country goes back to FR first, so that the language alone changes the path.
  kiv::PlatformConfig::Instance().localeCountry = "FR";
  native_.SetGameLanguage("jp");
  EXPECT_EQ(native_.LastNewsIndexPath(), dir_.Str() + "/caches/lastnewsindex/LNI_FR_JP.txt");
  EXPECT_EQ(native_.GetLastNewsIndex(), 0);
  // A window that showed no news sends no report.
  native_.ShowTermsOfUse();
  native_.QuitIGB();
  DrainExchanges();
  EXPECT_EQ(pages_.VisitsTo("saveNews").size(), 1u);
}

TEST_F(InGameBrowserNewsTest, LastNewsIndexFilesAreReadOnlyAsPlainIds) {
  // The rows fix the accepted form: digits that fit an int. 2147483647 is kept, while 2147483648
  // gives 0 and does not wrap round. Leading zeros are fine ("00012" is 12), but a sign, an
  // exponent or a trailing line end turns the whole text into 0, so whatever writes the file must
  // add no newline.
  const struct {
    std::string bytes;
    int index;
  } cases[] = {{"12", 12},
               {"0", 0},
               {"2147483647", 2147483647},
               {"2147483648", 0},
               {"", 0},
               {"-3", 0},
               {"1e3", 0},
               {"12\n", 0},
               {"00012", 12},
               {"x", 0},
               {std::string(17, '1'), 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ReadLastNewsIndex(c.bytes), c.index) << c.bytes;
    // The same file is overwritten in each round, so a value remembered from the round before
    // would fail the check below.
    dir_.Write("caches/lastnewsindex/LNI_FR_EN.txt", c.bytes);
    EXPECT_EQ(native_.GetLastNewsIndex(), c.index) << c.bytes;
  }
  // A country that is no two-letter code does not name a file.
  kiv::PlatformConfig::Instance().localeCountry = "../x";
  // The unusable country is replaced by XX, which keeps its dots and slash out of the path.
  EXPECT_EQ(native_.LastNewsIndexPath(), dir_.Str() + "/caches/lastnewsindex/LNI_XX_EN.txt");
}

TEST_F(InGameBrowserNewsTest, NewsAnswersAreTypedAndSizeChecked) {
  // A valid answer needs a boolean "success" and, when that is true, a whole non-negative number
  // that fits. 3.0 is refused for its form although it equals 3, and 4294967296 would become 0 if
  // cut to 32 bits. A message of the wrong type does not spoil a good count. In the last row the
  // padding alone has kMaxNewsAnswerBytes characters, so the text around it takes the body over
  // the limit.
  const struct {
    std::string body;
    bool valid;
    bool success;
    int value;
  } cases[] = {
      {R"({"success": true, "unread": 3})", true, true, 3},
      {R"({"success": true, "unread": 0, "message": 5})", true, true, 0},
      {R"({"success": false, "message": "down"})", true, false, 0},
      {R"({"success": false})", true, false, 0},
      {R"({"success": "true", "unread": 3})", false, false, 0},
      {R"({"success": true})", false, false, 0},
      {R"({"success": true, "unread": "3"})", false, false, 0},
      {R"({"success": true, "unread": 3.0})", false, false, 0},
      {R"({"success": true, "unread": -1})", false, false, 0},
      {R"({"success": true, "unread": 4294967296})", false, false, 0},
      {R"([{"success": true, "unread": 3}])", false, false, 0},
      {R"({"success": true, "unread": 3} x)", false, false, 0},
      {"{\"success\": true, \"unread\": 3, \"pad\": \"" + std::string(kMaxNewsAnswerBytes, 'p') + "\"}", false, false,
       0},
  };
  for (const auto& c : cases) {
    const NewsAnswer answer = ReadNewsAnswer(c.body, "unread");
    // The failure text is cut to 60 characters because the padded row would flood the output.
    EXPECT_EQ(answer.valid, c.valid) << c.body.substr(0, 60);
    if (!c.valid) {
      // Nothing of a refused answer shows, not even a "success" it held.
      EXPECT_FALSE(answer.success) << c.body.substr(0, 60);
      continue;
    }
    EXPECT_EQ(answer.success, c.success) << c.body;
    EXPECT_EQ(answer.value, c.value) << c.body;
  }
  EXPECT_EQ(ReadNewsAnswer(R"({"success": false, "message": "down"})", "unread").message, "down");
  // The caller names the number's key, so one reader serves both the count and the newest id.
  EXPECT_EQ(ReadNewsAnswer(R"({"success": true, "current-id": 12})", "current-id").value, 12);
}

}  // namespace
