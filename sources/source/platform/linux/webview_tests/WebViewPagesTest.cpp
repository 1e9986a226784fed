// Real pages in WebKitGTK views on a virtual X server: a pop-up package read through its scheme
// (and nothing else on the disk), a followed link and a script's result, and the promotion portal
// loaded from a loopback server and closed by its "exit:" link. The browser opener and alerts are
// testkit's recording ones, so no browser starts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/PlatformConfig.h"
#include "host/WebKitViews.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformLayer.h"
#include "popupslib/PopUpsLib.h"
#include "popupslib/internal/PopUpsView.h"
#include "popupslib/PopUpsViewCore.h"
#include "promotion/CWebView.h"
#include "promotion/FreemiumXPL.h"
#include "promotion/InGameBrowserNative.h"
#include "testkit/FakeWebView.h"
#include "testkit/HttpServer.h"
#include "testkit/PromotionPages.h"
#include "testkit/PromotionQueries.h"
#include "testkit/ScopedDocuments.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"
#include "tracking/TrackingManager.h"

// The test looks at the windows themselves.
#include <gtk/gtk.h>

namespace {

int g_window = 0;  // stands for the game's window

// Runs the pages' events and the main-thread queue until the condition holds or the time passes.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    host::WebKitPlatform::Pump();
    kiv::MainThreadQueue::Instance().Drain();
    Nyra::DispatchPendingCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class RecordingListener : public PopUpsListener {
 public:
  void OnPopupClosed(const std::string& popupId) override { closed.push_back(popupId); }
  void OnScriptResult(const std::string& result, std::int32_t scriptId) override {
    results.emplace_back(result, scriptId);
  }
  std::vector<std::string> closed;
  std::vector<std::pair<std::string, std::int32_t>> results;
};

// The GTK views behind testkit's recording opener and alert presenter.
class WebViewPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    saved_ = config;
    config.caches = (dir_.Path() / "caches").string();
    config.keychain = (dir_.Path() / "keychain").string();
    web_ = host::WebKitPlatform::Start(nullptr, dir_.Path() / "webview");
    ASSERT_NE(web_, nullptr) << "no display";
    WebPlatform::SetViewFactory(web_.get());
  }
  void TearDown() override {
    kiv::MainThreadQueue::Instance().Drain();
    kiv::MainThreadQueue::Instance().Clear();
    kiv::PlatformConfig::Instance() = saved_;
  }

  // The value a pop-up page's script gives, through the pop-up view's script call.
  std::string PopUpScript(PopUpsViewCore& core, const std::string& script) {
    const std::size_t before = listener_->results.size();
    core.EvaluateJavascript(script, static_cast<std::int32_t>(before) + 1);
    EXPECT_TRUE(PumpUntil([&] { return listener_->results.size() > before; })) << script;
    return listener_->results.size() > before ? listener_->results.back().first : "";
  }

  // The pop-ups library with its services (tracking facade, platform layer, an online client that
  // never starts) and the view object.
  std::shared_ptr<PopUpsViewCore> StartPopUps() {
    tracking_ = vtotv3::TrackingManager::CreateSingleInstance({});
    platform_ = PlatformLayer::Create();
    client_ = Nyra::CreateInstance("2590:55555:1.0.0:linux:appstore", platform_);
    PopUpsLib::SetEventSink([](const std::shared_ptr<vtotv3::Event>&) { return 1; });
    library_ = PopUpsLib::Create(tracking_, platform_, {}, client_, "");
    std::shared_ptr<PopUpsViewCore> core = PopUpsManager::CreateInstance();
    library_->SetView(core);
    library_->SetListener(listener_);
    return core;
  }
  void StopPopUps() {
    PopUpsManager::ReleaseInstance();
    PopUpsLib::SetEventSink(nullptr);
    library_.reset();
    client_.reset();
    PumpUntil([] { return !Nyra::Lives(); });
    platform_.reset();
    tracking_.reset();
  }

  testkit::TempDir dir_;
  testkit::ScopedDocuments documents_;
  kiv::PlatformConfig saved_;
  testkit::FakeWebPlatform recorded_;  // the opener and the alerts
  std::unique_ptr<host::WebKitPlatform> web_;
  std::shared_ptr<vtotv3::TrackingManager> tracking_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> client_;
  std::shared_ptr<PopUpsLib> library_;
  std::shared_ptr<RecordingListener> listener_ = std::make_shared<RecordingListener>();
};

TEST_F(WebViewPagesTest, APackagePageReadsItsOwnFilesAndNoOtherFile) {
  // The page reads its own file, then tries the system's password file, a sibling package's file
  // (by a relative address and by an escaped one) and the sibling through a link inside its folder.
  dir_.Write("pkg/a1/own.txt", "own words");
  dir_.Write("pkg/a2/secret.txt", "secret");
  std::filesystem::create_symlink(dir_.Path() / "pkg" / "a2" / "secret.txt", dir_.Path() / "pkg" / "a1" / "link.txt");
  dir_.Write("pkg/a1/index.html", R"html(<html><head><title>Offer</title></head><body><script>
var results = {};
function probe(name, url) {
  return new Promise(function(done) {
    var request = new XMLHttpRequest();
    request.onload = function() { results[name] = request.status == 0 || request.status == 200 ? 'read:' + request.responseText : 'refused'; done(); };
    request.onerror = function() { results[name] = 'refused'; done(); };
    try { request.open('GET', url); request.send(); } catch (e) { results[name] = 'refused'; done(); }
  });
}
Promise.all([probe('own', 'own.txt'), probe('passwd', 'file:///etc/passwd'), probe('sibling', '../a2/secret.txt'),
             probe('escaped', '..%2Fa2%2Fsecret.txt'), probe('link', 'link.txt')]).then(function() { window.probed = true; });
</script></body></html>)html");
  std::shared_ptr<PopUpsViewCore> core = StartPopUps();
  ASSERT_EQ(core->ShowPopUpsOnView(&g_window, (dir_.Path() / "pkg" / "a1" / "index.html").string()),
            PopUpsViewCore::kShown);
  ASSERT_TRUE(PumpUntil([&] { return library_->PageLoaded(); }));
  ASSERT_TRUE(PumpUntil([&] { return PopUpScript(*core, "String(window.probed === true)") == "true"; }));
  const struct {
    const char* name;
    const char* result;
  } cases[] = {{"own", "read:own words"},
               {"passwd", "refused"},
               {"sibling", "refused"},
               {"escaped", "refused"},
               {"link", "refused"}};
  for (const auto& c : cases) EXPECT_EQ(PopUpScript(*core, std::string("results.") + c.name), c.result) << c.name;

  // The page cannot go to a local file either: it stays where it is.
  PopUpScript(*core, "location.href = 'file:///etc/passwd'; 'asked'");
  // Nothing to wait for but time: a navigation would have its chance.
  PumpUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(PopUpScript(*core, "document.title"), "Offer");
  EXPECT_TRUE(core->IsInPopUps());
  EXPECT_TRUE(recorded_.opened.empty());
  StopPopUps();
}

TEST_F(WebViewPagesTest, AFollowedLinkReachesTheLibraryAndTheOpenerAndScriptsAnswer) {
  dir_.Write(
      "pkg/b7/index.html",
      R"html(<html><head><title>Offer</title></head><body><a id="go" href="https://example.test/offer">go</a>)html"
      R"html(<a id="bad" href="browser:javascript:alert(1)">bad</a></body></html>)html");
  std::shared_ptr<PopUpsViewCore> core = StartPopUps();
  ASSERT_EQ(core->ShowPopUpsOnView(&g_window, (dir_.Path() / "pkg" / "b7" / "index.html").string()),
            PopUpsViewCore::kShown);
  ASSERT_TRUE(PumpUntil([&] { return library_->PageLoaded(); }));
  EXPECT_EQ(PopUpScript(*core, "document.title"), "Offer");
  EXPECT_EQ(PopUpScript(*core, "null"), "");  // a null result gives empty text
  core->CallJavascript("document.getElementById('go').click()");
  ASSERT_TRUE(PumpUntil([&] { return !core->IsInPopUps(); }));
  EXPECT_EQ(recorded_.opened, std::vector<std::string>{"https://example.test/offer"});
  EXPECT_NE(core->SurveyData(), "");  // the library's link report reached the view
  EXPECT_EQ(listener_->closed.size(), 1u);

  // A link whose target may not open outside closes the pop-up and opens nothing.
  recorded_.opened.clear();
  ASSERT_EQ(core->ShowPopUpsOnView(&g_window, (dir_.Path() / "pkg" / "b7" / "index.html").string()),
            PopUpsViewCore::kShown);
  ASSERT_TRUE(PumpUntil([&] { return PopUpScript(*core, "document.title") == "Offer"; }));
  core->CallJavascript("document.getElementById('bad').click()");
  ASSERT_TRUE(PumpUntil([&] { return !core->IsInPopUps(); }));
  EXPECT_TRUE(recorded_.opened.empty());
  StopPopUps();
}

std::vector<int> g_portalStates;
void RecordPortalState(int state) { g_portalStates.push_back(state); }

TEST_F(WebViewPagesTest, ThePortalLoadsFromTheServerAndItsExitLinkClosesIt) {
  testkit::LoopbackHttpServer server;  // plain HTTP, as the portal may use on loopback
  ASSERT_TRUE(server.Ok());
  kiv::PlatformConfig::Instance().promotionBaseUrl = server.BaseUrl();
  std::vector<std::string> games;
  server.On("/redir/freemium/ifreemium.php", [&games](const testkit::HttpRecord& record) {
    games.push_back(testkit::PromotionQueryValue(testkit::DataParameter(record.query), "from"));
    testkit::HttpReply reply;
    reply.contentType = "text/html";
    reply.body = R"html(<html><body><a id="x" href="exit:">close</a>)html"
                 R"html(<script>setTimeout(function() { document.getElementById('x').click(); }, 200);</script>)html"
                 R"html(</body></html>)html";
    return reply;
  });
  g_portalStates.clear();
  FreemiumXPL portal;
  portal.SetFreemiumXPLStateCallback(RecordPortalState);
  portal.ShowOnView(&g_window, 1, "1.0");
  ASSERT_TRUE(portal.IsInFreemiumXPL());
  ASSERT_TRUE(PumpUntil([&] { return !portal.IsInFreemiumXPL(); }));
  EXPECT_EQ(games, std::vector<std::string>{FreemiumXPL::kPhoneGameCode});  // the page came from the server
  EXPECT_EQ(g_portalStates.front(), 1);
  EXPECT_GE(g_portalStates.size(), 2u);
  EXPECT_TRUE(recorded_.alerts.empty());  // closed by its link, not by the time-out
}

TEST_F(WebViewPagesTest, APortalPageThatDoesNotLoadInTimeClosesWithTheAlert) {
  testkit::LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  kiv::PlatformConfig::Instance().promotionBaseUrl = server.BaseUrl();
  kiv::PlatformConfig::Instance().promotionPageTimeoutMs = 300;
  testkit::HttpReply silent;
  silent.hold = "page";
  server.On("/redir/freemium/ifreemium.php", silent);
  FreemiumXPL portal;
  portal.ShowOnView(&g_window, 1, "1.0");
  ASSERT_TRUE(PumpUntil([&] { return !portal.IsInFreemiumXPL(); }));
  ASSERT_EQ(recorded_.alerts.size(), 1u);
  EXPECT_EQ(recorded_.alerts[0].message, FreemiumXPL::TimeoutMessage(1));
  server.Release("page");
  // The stopped page reports nothing more to the closed portal.
  PumpUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(recorded_.alerts.size(), 1u);
}

}  // namespace

namespace {

// Whether a shown window holds a page under a shown toolbar.
bool AWindowShowsItsToolbar() {
  bool found = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    GtkWidget* column = gtk_bin_get_child(GTK_BIN(window));
    if (!gtk_widget_get_visible(window) || !column || !GTK_IS_BOX(column)) continue;
    GList* rows = gtk_container_get_children(GTK_CONTAINER(column));
    if (rows && gtk_widget_get_visible(GTK_WIDGET(rows->data))) found = true;
    g_list_free(rows);
  }
  g_list_free(windows);
  return found;
}

TEST_F(WebViewPagesTest, TheBrowserWindowPostsItsFormShowsItsToolbarAndClosesOnExit) {
  kiv::PlatformConfig::Instance().localeCountry = "FR";
  testkit::LoopbackHttpServer server;  // plain HTTP, as the pages may use on loopback
  ASSERT_TRUE(server.Ok());
  kiv::PlatformConfig::Instance().promotionBaseUrl = server.BaseUrl();
  testkit::PromotionPages pages(server);
  // The news page closes itself a moment after it shows.
  pages.Script("displayNews", {200,
                               "<html><body>news<script>setTimeout(function() { location.href = 'exit:'; }, 300);"
                               "</script></body></html>",
                               {},
                               "text/html"});
  pages.Script("saveNews", {200, R"({"success":true,"current-id":1})", {}, "application/json"});
  InGameBrowserNative browser;
  browser.SetParentView(&g_window);
  browser.SetGameCode("ZRQN");
  browser.SetGameVersion("1.0.10");
  browser.SetClientID("2718:61523:1.0.10:linux:desktop");
  browser.ShowNews();
  bool sawToolbar = false;
  ASSERT_TRUE(PumpUntil([&] {
    sawToolbar = sawToolbar || AWindowShowsItsToolbar();
    return !pages.VisitsTo("displayNews").empty() && !browser.IsInIGBrowser();
  }));
  EXPECT_TRUE(sawToolbar);
  // The form was posted to the news page, its fields readable by the server (whose reading restores
  // the base64 padding the form drops).
  const std::vector<testkit::PromotionPages::Visit> shown = pages.VisitsTo("displayNews");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].method, "POST");
  EXPECT_EQ(shown[0].Field("from"), "ZRQN");
  // Closed by its "exit:", the window reports the news read.
  EXPECT_TRUE(PumpUntil([&] { return !pages.VisitsTo("saveNews").empty(); }));
  EXPECT_TRUE(recorded_.alerts.empty());
}

// A button observed by the WebKitGTK view: each click reaches the observer while both live; a
// button destroyed first, or a view destroyed first, leaves nothing behind to call.
TEST_F(WebViewPagesTest, AnObservedButtonsClicksReachTheObserverWhileTheViewAndTheButtonLive) {
  int parent = 0;
  std::unique_ptr<WebView> view = web_->CreateView(&parent);
  ASSERT_NE(view, nullptr);
  GtkWidget* kept = GTK_WIDGET(g_object_ref_sink(gtk_button_new_with_label("kept")));
  GtkWidget* gone = GTK_WIDGET(g_object_ref_sink(gtk_button_new_with_label("gone")));
  GtkWidget* label = GTK_WIDGET(g_object_ref_sink(gtk_label_new("not a button")));
  int keptClicks = 0, goneClicks = 0, labelCalls = 0;
  view->ObserveButton(kept, [&keptClicks] { ++keptClicks; });
  view->ObserveButton(gone, [&goneClicks] { ++goneClicks; });
  view->ObserveButton(label, [&labelCalls] { ++labelCalls; });
  gtk_button_clicked(GTK_BUTTON(kept));
  gtk_button_clicked(GTK_BUTTON(kept));
  gtk_button_clicked(GTK_BUTTON(gone));
  EXPECT_EQ(keptClicks, 2);
  EXPECT_EQ(goneClicks, 1);
  EXPECT_EQ(labelCalls, 0);
  gtk_widget_destroy(gone);
  g_object_unref(gone);  // the button is gone before the view
  view.reset();
  gtk_button_clicked(GTK_BUTTON(kept));
  EXPECT_EQ(keptClicks, 2);

  // The wrapper's observer is its (empty) click handler; a click after the wrapper went calls nothing.
  std::unique_ptr<CWebView> wrapper = CWebView::Create(&parent);
  ASSERT_NE(wrapper, nullptr);
  wrapper->ObserveButton(kept);
  gtk_button_clicked(GTK_BUTTON(kept));
  wrapper.reset();
  gtk_button_clicked(GTK_BUTTON(kept));
  EXPECT_EQ(keptClicks, 2);
  gtk_widget_destroy(kept);
  g_object_unref(kept);
  g_object_unref(label);
}

}  // namespace
