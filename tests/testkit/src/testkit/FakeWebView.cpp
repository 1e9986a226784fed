/*
 * Hands out recording web views and tracks which still live: each view adds itself to a shared
 * list when made and removes itself when destroyed.
 */
#include "testkit/FakeWebView.h"

#include <algorithm>
#include <utility>

namespace testkit {

// A view that leaves the platform's list of live views when it goes.
class FakeWebPlatform::Tracked : public FakeWebView {
 public:
  Tracked(void* parent, std::shared_ptr<std::vector<FakeWebView*>> live) : FakeWebView(parent), live_(std::move(live)) {
    live_->push_back(this);
  }
  ~Tracked() override { live_->erase(std::remove(live_->begin(), live_->end(), this), live_->end()); }

 private:
  // Shared with the platform, so a view that outlives it can still remove itself.
  std::shared_ptr<std::vector<FakeWebView*>> live_;
};

FakeWebPlatform::FakeWebPlatform() {
  WebPlatform::SetViewFactory(this);
  WebPlatform::SetUrlOpener(this);
  WebPlatform::SetAlertPresenter(this);
}

FakeWebPlatform::~FakeWebPlatform() {
  // The hooks go back to null, not to an earlier installation.
  WebPlatform::SetViewFactory(nullptr);
  WebPlatform::SetUrlOpener(nullptr);
  WebPlatform::SetAlertPresenter(nullptr);
}

std::unique_ptr<WebView> FakeWebPlatform::CreateView(void* parent) {
  ++made_;
  return std::make_unique<Tracked>(parent, live_);
}

// Returns a copy, so destroying views while walking it does not disturb the iteration.
std::vector<FakeWebView*> FakeWebPlatform::LiveViews() const { return *live_; }

FakeWebView* FakeWebPlatform::View() const { return live_->empty() ? nullptr : live_->back(); }

}  // namespace testkit
