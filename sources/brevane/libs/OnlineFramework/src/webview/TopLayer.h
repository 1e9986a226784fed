#pragma once
// TopLayer keeps overlay views (the promotion portal and the in-game browser at z 200, web pop-ups
// at z 100) in front of a container view, ordered by the z carried in each view's tag. Overlays
// mark themselves with Present; the order takes effect once a container is registered. Views and
// containers are interfaces: a window system implements them, tests use fakes. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

// A view that can be marked as an overlay: its tag is 0 or (1000 << 16) | z.
class TopLayerView {
 public:
  virtual ~TopLayerView() = default;
  std::uint32_t Tag() const { return tag_; }
  void SetTag(std::uint32_t tag) { tag_ = tag; }

 private:
  std::uint32_t tag_ = 0;
};

// A view that holds subviews in back-to-front order and tells a hook whenever it gains one.
class TopLayerContainer {
 public:
  // Runs after a subview was added to the container.
  using SubviewAddedHook = std::function<void(TopLayerContainer& container, TopLayerView& subview)>;

  virtual ~TopLayerContainer() = default;
  virtual std::vector<TopLayerView*> Subviews() const = 0;
  virtual void BringSubviewToFront(TopLayerView& view) = 0;
  // Installs the hook and answers the one it replaced (null when none).
  virtual SubviewAddedHook ReplaceSubviewAddedHook(SubviewAddedHook hook) = 0;
  // Whether the installed hook is the top layer's own.
  virtual bool HasTopLayerHook() const = 0;
};

class TopLayer {
 public:
  static constexpr std::uint32_t kOverlayMark = 1000;

  // Marks the view as an overlay at depth z, then reorders.
  static void Present(TopLayerView& view, std::uint16_t z);
  // Removes the mark (the view keeps its place), then reorders.
  static void Dismiss(TopLayerView& view);
  // Registers the container (null or the current one: nothing). Its subview hook becomes the top
  // layer's, which runs the hook it replaced first.
  static void SetContainer(TopLayerContainer* container);
  // The registered container; null until one is set.
  static TopLayerContainer* Container();
  // Brings the container's overlays to its front, highest z frontmost.
  static void Refresh();

  // Whether a tag marks an overlay, and its z.
  static bool IsOverlay(std::uint32_t tag) { return tag / 65536u == kOverlayMark; }
  static std::uint16_t Depth(std::uint32_t tag) { return static_cast<std::uint16_t>(tag & 0xFFFFu); }
};
