// The native pop-up view over the fake web view, reporting to a live library.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PopUpsStage.h"
#include "popupslib/PopUpsViewCore.h"
#include "testkit/FakeWebView.h"
#include "thread/MainThreadQueue.h"
#include "webview/TopLayer.h"

namespace popupstest {
namespace {

// Only its address is used, as a parent window that is not null.
int g_window = 0;

// Keeps closes and script results in order of arrival, each result paired with its script id so
// that answers can be matched to requests.
class RecordingListener : public PopUpsListener {
 public:
  void OnPopupClosed(const std::string& popupId) override { closed.push_back(popupId); }
  void OnScriptResult(const std::string& result, std::int32_t scriptId) override {
    results.emplace_back(result, scriptId);
  }
  std::vector<std::string> closed;
  std::vector<std::pair<std::string, std::int32_t>> results;
};

class PopUpsViewCoreTest : public PopUpsStage {
 protected:
  // Make() first attaches the stage's recording view; the native view then takes its place, so the
  // library and the view under test talk to each other directly.
  void SetUp() override {
    Make();
    core_ = PopUpsManager::CreateInstance();
    library_->SetView(core_);
    library_->SetListener(listener_);
  }
  // Runs before the fixture's members are destroyed, so tasks still queued after the release find
  // the library and the fake platform alive. Clearing the queue keeps leftovers out of the next
  // case.
  void TearDown() override {
    PopUpsManager::ReleaseInstance();
    kiv::MainThreadQueue::Instance().Drain();
    kiv::MainThreadQueue::Instance().Clear();
  }

  // Hides the stage's member of the same name: in these cases platform_ is the fake web platform,
  // while Make() still uses the stage's platform layer.
  testkit::FakeWebPlatform platform_;
  std::shared_ptr<PopUpsViewCore> core_;
  std::shared_ptr<RecordingListener> listener_ = std::make_shared<RecordingListener>();
};

TEST_F(PopUpsViewCoreTest, ShowingLoadsThePackagePageOnceAndAboutBlankCallsNothing) {
  EXPECT_EQ(core_->ShowPopUpsOnView(nullptr, "/c/pkg/a1/index.html"), PopUpsViewCore::kMissingArgument);
  // A parent alone is not enough: a path to page.htm is refused with the same code as a null
  // parent, while index.html with a query is accepted.
  EXPECT_EQ(core_->ShowPopUpsOnView(&g_window, "/c/pkg/a1/page.htm"), PopUpsViewCore::kMissingArgument);
  EXPECT_EQ(core_->ShowPopUpsOnView(&g_window, "/c/pkg/a1/index.html?lang=fr"), PopUpsViewCore::kShown);
  // A second request does not replace the page on screen, even for another package, so one view
  // and one load are expected below.
  EXPECT_EQ(core_->ShowPopUpsOnView(&g_window, "/c/pkg/a2/index.html"), PopUpsViewCore::kAlreadyShown);
  ASSERT_EQ(platform_.ViewsMade(), 1);
  testkit::FakeWebView& view = *platform_.View();
  ASSERT_EQ(view.loads.size(), 1u);
  EXPECT_EQ(view.loads[0].kind, testkit::FakeWebView::Load::Kind::kPackage);
  // The path is split after its last folder: "/c/pkg/a1/" becomes the base and
  // "index.html?lang=fr" the page, with the query kept.
  EXPECT_EQ(view.loads[0].base, "/c/pkg/a1/");
  EXPECT_EQ(view.loads[0].text, "index.html?lang=fr");
  EXPECT_EQ(TopLayer::Depth(view.Tag()), 100);

  // None of these navigations counts as a link, so the pop-up stays open whether the answer is
  // allow or cancel. File addresses are cancelled even when they name another package's index
  // page.
  const struct {
    const char* url;
    NavigationDecision decision;
  } quiet[] = {{"about:blank", NavigationDecision::kCancel},
               {"brevane-package://a1/img.png", NavigationDecision::kAllow},
               {"file:///etc/passwd", NavigationDecision::kCancel},
               {"file:///c/pkg/a2/index.html", NavigationDecision::kCancel}};
  for (const auto& c : quiet) EXPECT_EQ(view.Navigate(c.url), c.decision) << c.url;
  EXPECT_TRUE(core_->IsInPopUps());
  EXPECT_TRUE(platform_.opened.empty());
  EXPECT_EQ(core_->SurveyData(), "");  // no link reached the library
  EXPECT_TRUE(listener_->closed.empty());
}

// Each link is cancelled in the web view, and its target, if any, is opened through the platform.
// The "xpromo:" and "browser:" prefixes are removed first; "browser:javascript:alert(1)" leaves a
// target that is not a web address, so nothing opens.
TEST_F(PopUpsViewCoreTest, ALinkReachesTheLibraryClosesTheViewAndOpensOnlyWebTargets) {
  const struct {
    const char* url;
    const char* opened;  // null: nothing
  } cases[] = {
      {"https://example.test/offer", "https://example.test/offer"},
      {"xpromo:https://store.test/app/3", "https://store.test/app/3"},
      {"browser:http://example.test/news", "http://example.test/news"},
      {"browser:javascript:alert(1)", nullptr},
      {"exit:", nullptr},
  };
  for (const auto& c : cases) {
    platform_.opened.clear();
    // The same view object serves every round, so an old query would satisfy the SurveyData()
    // check below without a new report.
    core_->SetDataSurvey("");
    // Getting kShown, not kAlreadyShown, also proves that the previous round's pop-up was closed.
    ASSERT_EQ(core_->ShowPopUpsOnView(&g_window, "/c/pkg/a1/index.html"), PopUpsViewCore::kShown) << c.url;
    platform_.View()->FinishLoad();
    EXPECT_EQ(platform_.View()->Navigate(c.url), NavigationDecision::kCancel) << c.url;
    EXPECT_FALSE(core_->IsInPopUps()) << c.url;
    EXPECT_NE(core_->SurveyData(), "") << c.url;  // the library's link report hands the view its query
    if (c.opened) {
      EXPECT_EQ(platform_.opened, std::vector<std::string>{c.opened}) << c.url;
    } else {
      EXPECT_TRUE(platform_.opened.empty()) << c.url;
    }
    // The pop-up counts as closed as soon as the link is taken, but the web view is expected to be
    // gone only after the main-thread queue has run.
    kiv::MainThreadQueue::Instance().Drain();
    EXPECT_EQ(platform_.View(), nullptr) << c.url;
  }
  // The library heard of every close.
  EXPECT_EQ(listener_->closed.size(), std::size(cases));
}

TEST_F(PopUpsViewCoreTest, ScriptsAndColoursReachTheShownPageAndANullResultGivesEmptyText) {
  core_->EvaluateJavascript("1", 5);  // nothing shown: nothing runs
  ASSERT_EQ(core_->ShowPopUpsOnView(&g_window, "/c/pkg/a1/index.html"), PopUpsViewCore::kShown);
  testkit::FakeWebView& view = *platform_.View();
  // The view receives each script with a semicolon added, so "title()" arrives as "title();" and
  // must be matched in that form.
  view.responder = [](const std::string& script) -> std::optional<std::string> {
    if (script == "title();") return "Offer";
    return std::nullopt;
  };
  core_->EvaluateJavascript("title()", 41);
  core_->EvaluateJavascript("missing()", 42);
  core_->CallJavascript("go()");
  core_->SetBackgroundColor(255, 255, 0, 51);
  kiv::MainThreadQueue::Instance().Drain();
  // CallJavascript() carries no id and reports no result, so three scripts ran but two results
  // arrive. Id 5 is absent because its script was asked for before anything was shown.
  EXPECT_EQ(listener_->results, (std::vector<std::pair<std::string, std::int32_t>>{{"Offer", 41}, {"", 42}}));
  EXPECT_EQ(view.scripts, (std::vector<std::string>{"title();", "missing();", "go();"}));
  ASSERT_EQ(view.colors.size(), 2u);
  // Channels given as 0 to 255 are divided by 255: 255 gives 1.0 and 51 gives 0.2.
  EXPECT_FLOAT_EQ(view.colors[1].red, 1.0f);
  EXPECT_FLOAT_EQ(view.colors[1].blue, 0.2f);
  EXPECT_FLOAT_EQ(view.colors[1].alpha, 1.0f);

  // The layout is stored in points.
  core_->SetScreenScale(2.0f);
  // At scale 2 the x of 301 pixels becomes 150, the half point dropped, and the height of 1136
  // becomes 568.
  core_->SetPopUpsViewScreenLayout(301, 10, 640, 1136);
  EXPECT_EQ(core_->Frame().x, 150);
  EXPECT_EQ(core_->Frame().height, 568);
}

}  // namespace
}  // namespace popupstest
