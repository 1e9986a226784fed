/*
 * Opens one package page in a web view, turns what the page does into reports to the library, and
 * takes the view down again. ShowPopUpsOnView creates the view and registers this object as its
 * delegate, so each navigation comes back through DecidePolicy: package addresses load,
 * about:blank, file and invalid ones are dropped, and the rest go to OnAssetTracking. That reports
 * the link, closes the view and then opens the target. The web view pointer and the two flags are
 * the shared state; colour and script calls test them before queuing and test the pointer again
 * when the task runs.
 */
#include "popupslib/PopUpsViewCore.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "popupslib/PopUpsLib.h"
#include "thread/MainThreadQueue.h"
#include "webview/NavigationPolicy.h"
#include "webview/TopLayer.h"

namespace {

// A function-local static is built on first use, so the slot is ready whatever order other statics
// are initialised in.
std::shared_ptr<PopUpsViewCore>& InstanceSlot() {
  static std::shared_ptr<PopUpsViewCore> instance;
  return instance;
}

}  // namespace

std::shared_ptr<PopUpsViewCore> PopUpsManager::CreateInstance() {
  if (!InstanceSlot()) InstanceSlot() = std::make_shared<PopUpsViewCore>();
  return InstanceSlot();
}

std::shared_ptr<PopUpsViewCore> PopUpsManager::Instance() { return InstanceSlot(); }

void PopUpsManager::ReleaseInstance() {
  // The view is closed explicitly because resetting the slot drops one reference: another holder
  // of the shared pointer could keep the object, and its page, alive.
  if (InstanceSlot()) InstanceSlot()->HidePopUpsView();
  InstanceSlot().reset();
}

void PopUpsViewCore::SetPopUpsViewScreenLayout(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                               std::uint32_t height) {
  // With a scale of 2, x = 101 gives 50.5 and is stored as 50. Set the scale first: a later
  // SetScreenScale does not convert a stored frame, and a view already on screen keeps the frame
  // it was given when shown.
  frame_.x = static_cast<int>(static_cast<float>(x) / screenScale_);
  frame_.y = static_cast<int>(static_cast<float>(y) / screenScale_);
  frame_.width = static_cast<int>(static_cast<float>(width) / screenScale_);
  frame_.height = static_cast<int>(static_cast<float>(height) / screenScale_);
}

int PopUpsViewCore::ShowPopUpsOnView(void* parent, const std::string& pagePath) {
  if (!parent || pagePath.empty()) return kMissingArgument;
  if (webView_) return kAlreadyShown;
  // The path is cut at the first "index.html": "/p/7/index.html?a=1" gives the folder "/p/7/" and
  // the page "index.html?a=1". A match at 0 would leave no folder to bind the page to, so it is
  // refused.
  const std::size_t page = pagePath.find("index.html");
  if (page == std::string::npos || page == 0) return kMissingArgument;
  isPopUpsLoading_ = true;
  baseView_ = parent;
  webView_ = WebPlatform::CreateView(parent);
  if (!webView_) {
    isPopUpsLoading_ = false;
    return kMissingArgument;
  }
  packageFolder_ = std::filesystem::path(pagePath.substr(0, page)).lexically_normal().string();
  // The delegate is set before the load starts, so the first navigation already passes through
  // DecidePolicy.
  webView_->SetDelegate(this);
  webView_->SetFrame(frame_);
  webView_->LoadPackagePage(packageFolder_, pagePath.substr(page));
  webView_->SetBackgroundColor(WebViewColor{});
  TopLayer::Present(*webView_, kDepth);
  isInPopUps_ = true;
  return kShown;
}

void PopUpsViewCore::ReportState(std::int32_t state) {
  if (const std::shared_ptr<PopUpsLib> library = PopUpsLib::GetInstance()) library->OnViewStateChanged(state);
}

void PopUpsViewCore::HidePopUpsView() {
  if (webView_) {
    webView_->StopLoading();
    // The view outlives this call until the queue drains; detached, it can no longer call back
    // into an object that may be gone by then.
    webView_->SetDelegate(nullptr);
    // The view may be reporting into this call: it goes at the next drain, not inside its report.
    std::shared_ptr<WebView> closing(std::move(webView_));
    // The shared pointer makes the lambda copyable, which a captured unique_ptr would not. The
    // move has already left webView_ null, so a nested call finds no view.
    kiv::MainThreadQueue::Instance().PostAfter(0, [closing] {});
  }
  isPopUpsLoading_ = false;
  isInPopUps_ = false;
  // Sent last, so a library that asks during the report finds both flags cleared.
  ReportState(PopUpsLib::kViewClosed);
}

void PopUpsViewCore::QuitAdUI() {
  if (isPopUpsLoading_ || isInPopUps_) HidePopUpsView();
}

NavigationDecision PopUpsViewCore::DecidePolicy(const NavigationAction& action) {
  const ClassifiedLink link = ClassifyLink(action.url, kiv::PlatformConfig::Instance().webAddressMaxBytes);
  switch (link.scheme) {
    case LinkScheme::kAboutBlank:
      return NavigationDecision::kCancel;
    case LinkScheme::kPackage:
      return NavigationDecision::kAllow;
    case LinkScheme::kFile:
    case LinkScheme::kInvalid:
      // Pages read only their own package, through its scheme; other files are never loaded.
      KIV_LOG(kiv::kLogWarning, "[PopUpsView] refused a page address of %zu bytes", action.url.size());
      return NavigationDecision::kCancel;
    default:
      OnAssetTracking(action.url);
      return NavigationDecision::kCancel;
  }
}

void PopUpsViewCore::OnAssetTracking(const std::string& url) {
  // The report below runs code that may drop the last outside reference, for example through
  // ReleaseInstance; this one keeps the object valid until the function ends.
  std::shared_ptr<PopUpsViewCore> keep = shared_from_this();
  if (const std::shared_ptr<PopUpsLib> library = PopUpsLib::GetInstance()) library->OnLinkClicked(url);
  QuitAdUI();
  const ClassifiedLink link = ClassifyLink(url, kiv::PlatformConfig::Instance().webAddressMaxBytes);
  switch (link.scheme) {
    case LinkScheme::kXpromo:
    case LinkScheme::kBrowser:
      WebPlatform::OpenUrl(std::string(link.rest));
      break;
    case LinkScheme::kWeb:
      WebPlatform::OpenUrl(url);
      break;
    case LinkScheme::kSurvey:
      // surveyData_ is read after the report, so a query the library sets while handling
      // OnLinkClicked is the one appended here.
      WebPlatform::OpenUrl(std::string(link.rest) + surveyData_);
      break;
    default:
      break;
  }
}

void PopUpsViewCore::DidFinishNavigation() {
  ReportState(PopUpsLib::kPageLoaded);
  // A finish that arrives after HidePopUpsView finds the loading flag cleared and does not mark a
  // closed pop-up as shown.
  if (isPopUpsLoading_) isInPopUps_ = true;
}

void PopUpsViewCore::DidFailNavigation(const std::string& error, bool provisional) {
  KIV_LOG(kiv::kLogWarning, "[PopUpsView] the page failed: %s", error.c_str());
  // A provisional failure comes before any content is committed, so the view would cover the game
  // with nothing in it. A later failure leaves the page up.
  if (provisional) HidePopUpsView();
}

void PopUpsViewCore::SetBackgroundColor(std::uint32_t alpha, std::uint32_t red, std::uint32_t green,
                                        std::uint32_t blue) {
  if (!webView_ || !isInPopUps_) return;
  std::weak_ptr<PopUpsViewCore> weak = weak_from_this();
  const WebViewColor color{static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                           static_cast<float>(blue) / 255.0f, static_cast<float>(alpha) / 255.0f};
  // The weak pointer lets the task outlive this object, and webView_ is tested again because the
  // view may close between posting and draining.
  kiv::MainThreadQueue::Instance().PostAfter(0, [weak, color] {
    const std::shared_ptr<PopUpsViewCore> self = weak.lock();
    if (self && self->webView_) self->webView_->SetBackgroundColor(color);
  });
}

void PopUpsViewCore::CallJavascript(const std::string& script) {
  if (!webView_ || !isInPopUps_) return;
  std::weak_ptr<PopUpsViewCore> weak = weak_from_this();
  kiv::MainThreadQueue::Instance().PostAfter(0, [weak, text = script + ";"] {
    const std::shared_ptr<PopUpsViewCore> self = weak.lock();
    if (self && self->webView_) self->webView_->EvaluateScript(text, nullptr);
  });
}

void PopUpsViewCore::EvaluateJavascript(const std::string& script, std::int32_t scriptId) {
  if (!webView_ || !isInPopUps_) return;
  std::weak_ptr<PopUpsViewCore> weak = weak_from_this();
  kiv::MainThreadQueue::Instance().PostAfter(0, [weak, text = script + ";", scriptId] {
    const std::shared_ptr<PopUpsViewCore> self = weak.lock();
    if (!self || !self->webView_) return;
    // The callback captures just the id and looks the library up when the result arrives, so it
    // does not depend on this object still existing. A script without a result is reported as an
    // empty text.
    self->webView_->EvaluateScript(text, [scriptId](const std::optional<std::string>& result) {
      if (const std::shared_ptr<PopUpsLib> library = PopUpsLib::GetInstance())
        library->OnScriptResult(result.value_or(""), scriptId);
    });
  });
}

void PopUpsViewCore::DeletePopUpsWithAssetId(const std::string& folder) {
  std::error_code error;
  // The error_code overload reports failure without throwing, and a folder that does not exist is
  // not an error.
  std::filesystem::remove_all(folder, error);
  if (error) KIV_LOG(kiv::kLogWarning, "[PopUpsView] cannot delete a package folder");
}
