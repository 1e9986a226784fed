// Overlays kept in front of a container in z order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "webview/TopLayer.h"

namespace {

struct FakeView : TopLayerView {};

// A container that keeps its subviews back to front and runs its hook as a view system would.
class FakeContainer : public TopLayerContainer {
 public:
  void AddSubview(TopLayerView& view) {
    subviews_.push_back(&view);
    if (hook_) hook_(*this, view);
  }
  std::vector<TopLayerView*> Subviews() const override { return subviews_; }
  void BringSubviewToFront(TopLayerView& view) override {
    subviews_.erase(std::remove(subviews_.begin(), subviews_.end(), &view), subviews_.end());
    subviews_.push_back(&view);
  }
  SubviewAddedHook ReplaceSubviewAddedHook(SubviewAddedHook hook) override {
    ++replacements;
    SubviewAddedHook old = std::move(hook_);
    hook_ = std::move(hook);
    topLayerHook_ = true;
    return old;
  }
  bool HasTopLayerHook() const override { return topLayerHook_; }
  // The view system's own hook, which the top layer's must keep running.
  void InstallSystemHook(SubviewAddedHook hook) { hook_ = std::move(hook); }

  int replacements = 0;

 private:
  std::vector<TopLayerView*> subviews_;
  SubviewAddedHook hook_;
  bool topLayerHook_ = false;
};

class TopLayerTest : public ::testing::Test {
 protected:
  // The registered container lives for the process; each test registers its own.
  static FakeContainer& NewContainer() {
    static std::vector<std::unique_ptr<FakeContainer>> containers;
    containers.push_back(std::make_unique<FakeContainer>());
    return *containers.back();
  }
};

TEST_F(TopLayerTest, WithoutAContainerPresentingOnlyMarksTheView) {
  FakeView view;
  TopLayer::Present(view, 200);
  EXPECT_EQ(view.Tag(), (1000u << 16) | 200u);
  EXPECT_TRUE(TopLayer::IsOverlay(view.Tag()));
  EXPECT_EQ(TopLayer::Depth(view.Tag()), 200);
  TopLayer::Dismiss(view);
  EXPECT_EQ(view.Tag(), 0u);
  EXPECT_FALSE(TopLayer::IsOverlay(0));
}

TEST_F(TopLayerTest, OverlaysStayInFrontInZOrderWhenPlainViewsArriveLater) {
  FakeContainer& container = NewContainer();
  FakeView game, portal, popUp, later;
  container.AddSubview(game);
  TopLayer::SetContainer(&container);
  container.AddSubview(portal);
  container.AddSubview(popUp);
  TopLayer::Present(portal, 200);
  TopLayer::Present(popUp, 100);
  EXPECT_EQ(container.Subviews(), (std::vector<TopLayerView*>{&game, &popUp, &portal}));
  // The hook sends the overlays back to the front over the newcomer.
  container.AddSubview(later);
  EXPECT_EQ(container.Subviews(), (std::vector<TopLayerView*>{&game, &later, &popUp, &portal}));
  // A dismissed overlay keeps its place and is no longer reordered.
  TopLayer::Dismiss(portal);
  FakeView last;
  container.AddSubview(last);
  EXPECT_EQ(container.Subviews(), (std::vector<TopLayerView*>{&game, &later, &portal, &last, &popUp}));
}

TEST_F(TopLayerTest, RegisteringTheSameContainerTwiceReplacesItsHookOnce) {
  FakeContainer& container = NewContainer();
  TopLayer::SetContainer(&container);
  TopLayer::SetContainer(&container);
  TopLayer::SetContainer(nullptr);
  EXPECT_EQ(container.replacements, 1);
  EXPECT_EQ(TopLayer::Container(), &container);
}

TEST_F(TopLayerTest, TheReplacedHookStillRunsBeforeTheReordering) {
  FakeContainer& container = NewContainer();
  std::vector<std::size_t> seen;  // subview counts the view system's own hook saw
  container.InstallSystemHook([&seen](TopLayerContainer& c, TopLayerView&) { seen.push_back(c.Subviews().size()); });
  TopLayer::SetContainer(&container);
  FakeView overlay, plain;
  container.AddSubview(overlay);
  TopLayer::Present(overlay, 100);
  container.AddSubview(plain);
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(container.Subviews(), (std::vector<TopLayerView*>{&plain, &overlay}));
}

}  // namespace
