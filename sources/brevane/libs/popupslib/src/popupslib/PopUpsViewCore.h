#pragma once
// The native pop-up view: shows a pop-up package's page in a web view over the game (z 100 in the
// top layer), turns every link the page follows into the library's link report plus the opening of
// the link's target, tells the library when the page has loaded or the view has closed, and runs
// scripts in the page for the game. The page loads through the package scheme bound to its folder,
// so it reads only files of its own package. PopUpsManager keeps the one view object. Main thread
// only; colours and scripts are queued on the main-thread queue.
#include <cstdint>
#include <memory>
#include <string>

#include "popupslib/internal/PopUpsView.h"
#include "webview/WebView.h"

class PopUpsViewCore : public PopUpsView, public WebViewDelegate, public std::enable_shared_from_this<PopUpsViewCore> {
 public:
  static constexpr int kShown = 0;
  static constexpr int kMissingArgument = 6;  // also: the view could not be made
  static constexpr int kAlreadyShown = 7;
  static constexpr std::uint16_t kDepth = 100;

  // Frame in pixels, stored in points (divided by the screen scale, truncated).
  void SetPopUpsViewScreenLayout(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
  const WebViewFrame& Frame() const { return frame_; }
  void SetScreenScale(float scale) { screenScale_ = scale > 0 ? scale : 1.0f; }
  // Shows the package page (a path ending in "index.html", maybe with a query or fragment) over
  // the parent view.
  int ShowPopUpsOnView(void* parent, const std::string& pagePath);
  void HidePopUpsView();
  void QuitAdUI();
  // Handles a followed link: the library's report, the view closed, the target opened.
  void OnAssetTracking(const std::string& url);
  void CallJavascript(const std::string& script);
  void EvaluateJavascript(const std::string& script, std::int32_t scriptId);
  bool IsLoading() const { return isPopUpsLoading_; }
  bool IsInPopUps() const { return isInPopUps_; }

  // PopUpsView.
  void SetBackgroundColor(std::uint32_t alpha, std::uint32_t red, std::uint32_t green, std::uint32_t blue) override;
  void SetDataSurvey(const std::string& query) override { surveyData_ = query; }
  const std::string& SurveyData() const { return surveyData_; }
  void DeletePopUpsWithAssetId(const std::string& folder) override;

  // WebViewDelegate.
  NavigationDecision DecidePolicy(const NavigationAction& action) override;
  void DidFinishNavigation() override;
  void DidFailNavigation(const std::string& error, bool provisional) override;

 private:
  void ReportState(std::int32_t state);

  void* baseView_ = nullptr;
  bool isPopUpsLoading_ = false;
  bool isInPopUps_ = false;
  std::unique_ptr<WebView> webView_;
  std::string packageFolder_;
  WebViewFrame frame_;
  float screenScale_ = 1.0f;
  std::string surveyData_;
};

// Keeps the one pop-up view object.
class PopUpsManager {
 public:
  static std::shared_ptr<PopUpsViewCore> CreateInstance();
  // The view object; null before CreateInstance or after ReleaseInstance.
  static std::shared_ptr<PopUpsViewCore> Instance();
  static void ReleaseInstance();
};
