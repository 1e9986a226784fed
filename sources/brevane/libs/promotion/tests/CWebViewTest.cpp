// The web view wrapper over the fake platform view.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "promotion/CWebView.h"
#include "testkit/FakeWebView.h"

namespace {

int g_parent = 0;  // stands for the host window

// The first call runs before the fake platform exists, so there is no view factory; the second has
// a factory but no parent. The count of 0 shows that a null parent is refused without making a
// view.
TEST(CWebViewTest, WithoutAViewFactoryOrParentNoWrapperIsMade) {
  EXPECT_EQ(CWebView::Create(&g_parent), nullptr);
  testkit::FakeWebPlatform platform;
  EXPECT_EQ(CWebView::Create(nullptr), nullptr);
  EXPECT_EQ(platform.ViewsMade(), 0);
}

TEST(CWebViewTest, ForwardsToTheViewAndScriptsWithoutAResultGiveNull) {
  testkit::FakeWebPlatform platform;
  std::unique_ptr<CWebView> wrapper = CWebView::Create(&g_parent);
  ASSERT_NE(wrapper, nullptr);
  testkit::FakeWebView* view = platform.View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent, &g_parent);
  ASSERT_EQ(view->colors.size(), 1u);
  EXPECT_EQ(view->colors[0].alpha, 0.0f);  // clear

  wrapper->SetUserAgent("Brevane/1.0");
  EXPECT_EQ(view->userAgent, "Brevane/1.0");
  wrapper->LoadRequest("https://portal.test/p");
  wrapper->EnableOnCreateWindow(true);
  EXPECT_TRUE(view->scriptWindowsAllowed);
  EXPECT_TRUE(wrapper->OpenWithModalWebview());

  view->responder = [](const std::string& script) -> std::optional<std::string> {
    if (script == "1+1") return "2";
    return std::nullopt;  // a failing script, or one whose result is null
  };
  // The start value differs from both expected results, so a callback that never ran would fail
  // the first check. The checks follow each call directly, so the fake has to answer before
  // EvaluateJavaScript returns.
  std::optional<std::string> result = "unset";
  wrapper->EvaluateJavaScript("1+1", [&result](const std::optional<std::string>& r) { result = r; });
  EXPECT_EQ(result, "2");
  wrapper->EvaluateJavaScript("throw 1", [&result](const std::optional<std::string>& r) { result = r; });
  EXPECT_EQ(result, std::nullopt);
  wrapper->RunJavaScript("document.body.remove()");
  EXPECT_EQ(view->scripts.back(), "document.body.remove()");

  // Package files load only from below their folder.
  EXPECT_TRUE(wrapper->LoadHTMLFile("/cache/pkg/a1/index.html", "/cache/pkg/a1"));
  EXPECT_FALSE(wrapper->LoadHTMLFile("/cache/pkg/a2/index.html", "/cache/pkg/a1"));
  // This path begins with the allowed folder as text but climbs out to a2, so a plain prefix
  // comparison would let it through.
  EXPECT_FALSE(wrapper->LoadHTMLFile("/cache/pkg/a1/../a2/index.html", "/cache/pkg/a1"));
  EXPECT_FALSE(wrapper->LoadHTMLFile("/etc/passwd", "/cache/pkg/a1"));
  // One load comes from LoadRequest and one from the accepted package file; the three refused
  // files must leave no trace here.
  ASSERT_EQ(view->loads.size(), 2u);
  EXPECT_EQ(view->loads[0].kind, testkit::FakeWebView::Load::Kind::kUrl);
  EXPECT_EQ(view->loads[1].kind, testkit::FakeWebView::Load::Kind::kPackage);
  // The file is recorded relative to its folder, which travels separately as the base.
  EXPECT_EQ(view->loads[1].text, "index.html");
  EXPECT_EQ(view->loads[1].base, "/cache/pkg/a1");

  // Detached, the page tells nobody.
  struct Counting : WebViewDelegate {
    NavigationDecision DecidePolicy(const NavigationAction&) override {
      ++asked;
      return NavigationDecision::kAllow;
    }
    void DidFinishNavigation() override {}
    void DidFailNavigation(const std::string&, bool) override {}
    int asked = 0;
  } delegate;
  wrapper->SetCustomDelegate(&delegate);
  EXPECT_EQ(view->Navigate("https://portal.test/next"), NavigationDecision::kAllow);
  // Navigation still works afterwards, but the delegate is no longer asked, so its count stays at
  // the 1 from the earlier address.
  wrapper->StopNotifications();
  view->Navigate("https://portal.test/later");
  EXPECT_EQ(delegate.asked, 1);

  // Destroying the wrapper takes the platform view with it, so `view` must not be used from here
  // on.
  wrapper.reset();
  EXPECT_EQ(platform.View(), nullptr);
}

TEST(CWebViewTest, HitsNeedAVisibleInteractiveOpaqueEnoughWrapperAndATouchInside) {
  testkit::FakeWebPlatform platform;
  std::unique_ptr<CWebView> wrapper = CWebView::Create(&g_parent);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_TRUE(wrapper->UsesWKWebView());
  testkit::FakeWebView& view = *platform.View();
  // The frame starts at x 10, y 20 and is 100 by 50, with its far edges outside: x runs from 10 to
  // 109 and y from 20 to 69. So 109,69 is a hit while x 110 and y 70 miss.
  wrapper->SetFrame({10, 20, 100, 50});
  // `hit`: IsHit; `found`: HitTest lands on the hosted view (the kind of event plays no part there).
  const struct {
    bool visible;
    bool interaction;
    // The limit lies above 0.005 and no higher than 0.01: a wrapper at 0.01 still takes hits.
    float alpha;
    int x, y;
    // With false, IsHit refuses a point inside the frame that HitTest still finds, which is why
    // the two results have columns of their own.
    bool touch;
    bool hit;
    bool found;
  } cases[] = {
      {true, true, 1.0f, 10, 20, true, true, true},     {true, true, 0.01f, 109, 69, true, true, true},
      {true, true, 0.005f, 50, 40, true, false, false}, {false, true, 1.0f, 50, 40, true, false, false},
      {true, false, 1.0f, 50, 40, true, false, false},  {true, true, 1.0f, 50, 40, false, false, true},
      {true, true, 1.0f, 110, 40, true, false, false},  {true, true, 1.0f, 9, 40, true, false, false},
      {true, true, 1.0f, 50, 70, true, false, false},   {true, true, 1.0f, 50, 19, false, false, false},
  };
  for (const auto& c : cases) {
    view.SetVisible(c.visible);
    view.SetInteractionEnabled(c.interaction);
    view.SetAlpha(c.alpha);
    EXPECT_EQ(wrapper->IsHit(c.x, c.y, c.touch), c.hit) << c.x << "," << c.y << " alpha " << c.alpha;
    EXPECT_EQ(wrapper->HitTest(c.x, c.y), c.found ? &wrapper->GetNativeWebView() : nullptr)
        << c.x << "," << c.y << " alpha " << c.alpha;
  }
}

}  // namespace
