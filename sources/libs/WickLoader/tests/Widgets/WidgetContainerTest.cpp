// The container: child list maintenance (names, moves, insert modes, index checks), lookups by
// name and path, render order and clipping in the painter's recorded commands, touch dispatch,
// the relayout loop, margins and the box layout with right-to-left mirroring, the kept box layout
// against a fresh one, and cloning.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "text/Locale.h"
#include "video/technique/RenderState.h"

namespace {

using wick_test::Probe;

using ContainerTest = testkit::GuiFixture;

// A container that lays its children out as a box along one axis and counts its layouts.
class Box : public WidgetContainer {
 public:
  explicit Box(bool vertical = false) : vertical_(vertical) {}
  void Layout() override {
    WidgetContainer::Layout();
    LayoutChildren(vertical_);
    // Counts passes rather than calls: a single UpdateLayout may run Layout more than once, and
    // the tests below compare this number to tell whether a layout was repeated, skipped or
    // forced.
    ++layouts;
  }
  int layouts = 0;

 private:
  bool vertical_;
};

// A container whose layout always leaves it stale again.
class Restless : public WidgetContainer {
 public:
  void Layout() override {
    WidgetContainer::Layout();
    ++layouts;
    // The request comes last, so the container is stale again when the pass returns. The loop in
    // UpdateLayout then has no settled state to stop at, and only its pass limit ends it.
    SetLayoutDirty();
  }
  int layouts = 0;
};

// Copies the child names in list order, so that one comparison checks both which children are
// present and where each of them stands.
std::vector<std::string> Names(const WidgetContainer& c) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < c.GetChildCount(); ++i) names.emplace_back(c.GetChildAt(i)->GetName().CStr());
  return names;
}

std::shared_ptr<Probe> Named(const char* name) { return std::make_shared<Probe>(name); }

TEST_F(ContainerTest, NamesAreUniqueAmongChildrenAndTheEmptyNameCounts) {
  WidgetContainer c;
  // The result is the index the new child received, or -1 when the insert is refused. One unnamed
  // child is allowed, because the empty name is compared like any other name.
  EXPECT_EQ(c.AddChild(std::make_shared<Probe>()), 0);
  EXPECT_EQ(c.AddChild(std::make_shared<Probe>()), -1);  // a second unnamed child
  EXPECT_EQ(c.AddChild(Named("a")), 1);
  // Differs from the existing child only in letter case, which is enough to clash: names are
  // compared without regard to case.
  const auto clash = Named("A");
  EXPECT_EQ(c.AddChild(clash), -1);
  EXPECT_EQ(clash->GetParentPointer(), nullptr);  // a refused insert changes nothing
  EXPECT_EQ(c.AddChild(nullptr), -1);
  EXPECT_EQ(c.GetChildCount(), 2u);
  // A child already here is refused by its own name.
  EXPECT_EQ(c.AddChild(c.GetChildAt(1)), -1);
}

TEST_F(ContainerTest, AddingAChildOfAnotherContainerMovesIt) {
  auto first = std::make_shared<WidgetContainer>();
  auto second = std::make_shared<WidgetContainer>();
  const auto w = Named("w");
  first->AddChild(w);
  // Settles the layout first. Without this the flag checked at the end could be left over from
  // construction and would say nothing about the move.
  second->UpdateLayout(false);
  // The argument may be the old container's own reference to the child.
  EXPECT_EQ(second->AddChild(first->GetChildAt(0)), 0);
  // Nobody called RemoveChild on the old container: the insert itself takes the child out of its
  // former list, so a widget is never listed under two parents.
  EXPECT_EQ(first->GetChildCount(), 0u);
  EXPECT_EQ(second->GetChildAt(0), w);
  EXPECT_EQ(w->GetParent(), second);
  EXPECT_TRUE(second->IsLayoutDirty());
}

TEST_F(ContainerTest, InsertModesAndIndexChecks) {
  // Each row starts from the children a, b, c and inserts n. The result is the index of n, or -1
  // for a refusal, and the order is the whole list afterwards, so a refused row must show the
  // three children untouched.
  struct Row {
    const char* what;
    WidgetContainer::InsertMode mode;
    std::uint32_t index;
    std::int32_t result;
    std::vector<std::string> order;
  } rows[] = {
      {"after, past the end: appended", WidgetContainer::InsertAfter, 5, 3, {"a", "b", "c", "n"}},
      {"after index 0", WidgetContainer::InsertAfter, 0, 1, {"a", "n", "b", "c"}},
      {"after the last", WidgetContainer::InsertAfter, 2, 3, {"a", "b", "c", "n"}},
      {"before index 0", WidgetContainer::InsertBefore, 0, 0, {"n", "a", "b", "c"}},
      {"before the count: appended", WidgetContainer::InsertBefore, 3, 3, {"a", "b", "c", "n"}},
      {"before, past the count: refused", WidgetContainer::InsertBefore, 4, -1, {"a", "b", "c"}},
      {"replace index 1", WidgetContainer::Replace, 1, 1, {"a", "n", "c"}},
      {"replace at the count: refused", WidgetContainer::Replace, 3, -1, {"a", "b", "c"}},
      {"replace far out: refused", WidgetContainer::Replace, 1000, -1, {"a", "b", "c"}},
  };
  for (const Row& r : rows) {
    WidgetContainer c;
    // Kept in a variable because Replace drops the container's reference to b. The widget has to
    // outlive that for its parent pointer to be read below.
    const auto b = Named("b");
    c.AddChild(Named("a"));
    c.AddChild(b);
    c.AddChild(Named("c"));
    const auto n = Named("n");
    EXPECT_EQ(c.InsertChild(n, r.index, r.mode), r.result) << r.what;
    EXPECT_EQ(Names(c), r.order) << r.what;
    // The container is a local object with no shared owner, so the raw parent pointer is compared.
    // After a refusal n must still have no parent.
    EXPECT_EQ(n->GetParentPointer(), r.result < 0 ? nullptr : &c) << r.what;
    if (r.mode == WidgetContainer::Replace && r.result >= 0) {
      EXPECT_EQ(b->GetParentPointer(), nullptr) << r.what;
    }
  }
}

TEST_F(ContainerTest, OutOfRangeIndexesAndCyclesDoNothing) {
  auto outer = std::make_shared<WidgetContainer>();
  auto inner = std::make_shared<WidgetContainer>();
  // Both containers get names of their own, so the refusals further down come from the ancestor
  // check and not from a clash of names.
  inner->SetName(kiv::String("inner"));
  outer->SetName(kiv::String("outer"));
  outer->AddChild(inner);
  inner->AddChild(Named("leaf"));
  EXPECT_EQ(inner->GetChildAt(1), nullptr);
  // The largest index guards against a check that adds one before comparing: the sum would wrap to
  // 0 and count as in range.
  EXPECT_EQ(inner->GetChildAt(0xFFFFFFFFu), nullptr);
  inner->RemoveChildAt(1);
  inner->RemoveChildAt(0xFFFFFFFFu);
  EXPECT_EQ(inner->GetChildCount(), 1u);
  // A container cannot hold itself or one of its ancestors.
  EXPECT_EQ(inner->AddChild(inner), -1);
  // The outer container already owns the inner one. Accepting this would make the two own each
  // other, and a walk up the parents would never end. The next two lines check that the refusal
  // also left the existing link alone.
  EXPECT_EQ(inner->AddChild(outer), -1);
  EXPECT_EQ(outer->GetParentPointer(), nullptr);
  EXPECT_EQ(inner->GetParent(), outer);
  // Removing a stranger or null changes nothing.
  inner->RemoveChild(Named("stranger"));
  inner->RemoveChild(nullptr);
  EXPECT_EQ(Names(*inner), std::vector<std::string>{"leaf"});
}

TEST_F(ContainerTest, RemovalDetachesAndAsksForLayoutUpToTheRoot) {
  auto root = std::make_shared<WidgetContainer>();
  auto middle = std::make_shared<WidgetContainer>();
  middle->SetName(kiv::String("middle"));
  root->AddChild(middle);
  const auto a = Named("a"), b = Named("b");
  middle->AddChild(a);
  middle->AddChild(b);
  // Clears the stale flags of the whole tree, so that the flags seen after the removal can only
  // come from the removal.
  root->UpdateLayout(false);
  ASSERT_FALSE(root->IsLayoutDirty());
  middle->RemoveChild(a);
  EXPECT_EQ(a->GetParentPointer(), nullptr);
  EXPECT_TRUE(middle->IsLayoutDirty());
  EXPECT_TRUE(root->IsLayoutDirty());
  middle->RemoveAllChildren();
  EXPECT_EQ(b->GetParentPointer(), nullptr);
  EXPECT_EQ(middle->GetChildCount(), 0u);
  // A destroyed container lets go of its children.
  middle->AddChild(a);
  // The root lets go of the middle container here, so the reset on the next line drops the last
  // reference and runs its destructor. The child outlives it and must not keep a pointer to the
  // destroyed parent.
  root->RemoveAllChildren();
  middle.reset();
  EXPECT_EQ(a->GetParentPointer(), nullptr);
}

TEST_F(ContainerTest, FindDescendantIsDepthFirstAndFindByPathNeedsContainers) {
  // root: [x: [target#1, y: [deep]], target#2]
  WidgetContainer root;
  auto x = std::make_shared<WidgetContainer>();
  x->SetName(kiv::String("x"));
  auto y = std::make_shared<WidgetContainer>();
  y->SetName(kiv::String("y"));
  // Two widgets may share a name here because names are unique only among the children of one
  // container, and these two end up under different parents.
  const auto first = Named("target"), second = Named("target"), deep = Named("deep");
  // x goes in before the second target, and this order decides the search: a depth-first walk
  // enters x and meets the first target there, while a level-by-level walk would return the second
  // one.
  root.AddChild(x);
  root.AddChild(second);
  x->AddChild(first);
  x->AddChild(y);
  y->AddChild(deep);
  EXPECT_EQ(root.FindDescendant(kiv::String("TARGET")), first);
  EXPECT_EQ(root.FindDescendant(kiv::String("deep")), deep);
  EXPECT_EQ(root.FindDescendant(kiv::String("none")), nullptr);
  struct Row {
    std::vector<kiv::String> path;
    std::shared_ptr<Widget> found;
  } rows[] = {
      {{}, nullptr},
      {{"x"}, x},
      {{"X", "Y", "deep"}, deep},
      {{"x", "deep"}, nullptr},           // not a direct child of x
      {{"target", "anything"}, nullptr},  // a leaf before the last component
      {{"x", "y", "deep", "more"}, nullptr},
  };
  for (const Row& r : rows) EXPECT_EQ(root.FindByPath(r.path), r.found) << r.path.size();
  // Index lookups see direct children only. The name finds the second target at index 1, although
  // FindDescendant gives the deeper one, and the deeper one itself has no index here.
  EXPECT_EQ(root.IndexOfChildByName(kiv::String("Target")), 1);
  EXPECT_EQ(root.IndexOfChild(second), 1);
  EXPECT_EQ(root.IndexOfChild(first), -1);
}

TEST_F(ContainerTest, ChildrenAreDrawnOnceInRenderLayerOrder) {
  WidgetContainer c;
  c.SetSize({100, 100});
  // Each child gets a colour of its own. All four cover the same rectangle, so the colour of a
  // recorded vertex is what tells which child a command belongs to.
  const std::uint32_t colours[] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
  const std::uint32_t layers[] = {2, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    auto p = Probe::Make(std::to_string(i).c_str(), {0, 0}, {10, 10});
    p->colour = colours[i];
    p->SetRenderLayer(layers[i]);
    c.AddChild(p);
  }
  kiv::video::Painter painter(5000, 100, 100);
  c.Render(painter, 0);
  const testkit::PainterRecord record(painter);
  ASSERT_EQ(record.commands.size(), 4u);
  std::vector<std::uint32_t> drawn;
  for (const auto& command : record.commands) drawn.push_back(command.vertices[0].Argb());
  EXPECT_EQ(drawn[0], colours[1]);  // layer 0
  EXPECT_EQ(drawn[3], colours[0]);  // layer 2
  // The two children of layer 1 in either order, each once.
  EXPECT_TRUE((drawn[1] == colours[2] && drawn[2] == colours[3]) || (drawn[1] == colours[3] && drawn[2] == colours[2]));
  EXPECT_EQ(record.MaterialOf(record.commands[0]).variantKey, kPrimitiveKey);
}

TEST_F(ContainerTest, OnlyVisibleChildrenOnScreenAreDrawnButAllAreUpdated) {
  WidgetContainer c;
  c.SetSize({1000, 1000});
  const auto shown = Probe::Make("shown", {0, 0}, {10, 10});
  const auto hidden = Probe::Make("hidden", {0, 0}, {10, 10});
  // Spans x from -50 to -40, wholly left of the screen. It is visible by its flag, so only the
  // position can keep it from being drawn.
  const auto away = Probe::Make("away", {-50, 0}, {10, 10});
  hidden->SetVisible(false);
  for (const auto& p : {shown, hidden, away}) c.AddChild(p);
  kiv::video::Painter painter(5000, 100, 100);
  c.Update(16);
  c.Render(painter, 16);
  EXPECT_EQ(shown->renders, 1);
  EXPECT_EQ(hidden->renders, 0);
  EXPECT_EQ(away->renders, 0);
  // One update for each child: neither the visible flag nor the position holds back Update, so a
  // widget that is hidden or off the screen still keeps its time.
  EXPECT_EQ(shown->updates + hidden->updates + away->updates, 3);
}

TEST_F(ContainerTest, ClippedContainerCutsItsChildrenAndDrawsNothingWhenEmpty) {
  auto c = std::make_shared<WidgetContainer>();
  c->clipRender = 1;
  c->SetPosition({10, 10});
  c->SetSize({20, 20});
  // With the container at (10, 10) the child covers 5 to 55 on both axes, while the container ends
  // at 30, so all four sides have to be cut.
  auto p = Probe::Make("p", {-5, -5}, {50, 50});  // larger than the container on every side
  p->colour = 0xFF00FF00u;
  c->AddChild(p);
  kiv::video::Painter painter(5000, 100, 100);
  c->Render(painter, 0);
  // Whatever clip the container pushed must be popped again before Render returns, or everything
  // drawn after it would be cut to this rectangle too.
  EXPECT_EQ(painter.clipStack.depth, 0u);
  EXPECT_EQ(painter.clippingEnabled, 0);
  const testkit::PainterRecord record(painter);
  ASSERT_FALSE(record.commands.empty());
  // Recorded vertices are in pixels and widget sizes are in layout units, so the limits are
  // multiplied by the pixel scale before comparing.
  const float scale = gui_.pixelScale;
  for (const auto& command : record.commands) {
    EXPECT_GE(command.MinX(), 10 * scale - 0.01f);
    EXPECT_LE(command.MaxX(), 30 * scale + 0.01f);
    EXPECT_GE(command.MinY(), 10 * scale - 0.01f);
    EXPECT_LE(command.MaxY(), 30 * scale + 0.01f);
  }
  // Zero width: nothing at all is drawn, the children not even asked.
  c->SetSize({0, 20});
  // The probe was already drawn above, so the count is compared with this value and not with zero.
  const int before = p->renders;
  kiv::video::Painter empty(5000, 100, 100);
  c->Render(empty, 0);
  EXPECT_EQ(empty.WriteLength(), 0u);
  EXPECT_EQ(p->renders, before);
  EXPECT_EQ(empty.clipStack.depth, 0u);
}

TEST_F(ContainerTest, DebugDrawingShowsRectangleAndLimitsThenEveryChild) {
  WidgetContainer c;
  // The numbers are chosen so that each corner is distinct. From (1, 2), the rectangle ends at x =
  // 1 + 10 = 11 and y = 2 + 20 = 22, the minimum at x = 1 + 5 = 6, and the maximum at y = 2 + 40 =
  // 42.
  c.SetPosition({1, 2});
  c.SetMaxSize({30, 40});
  c.SetSize({10, 20});
  c.SetMinSize({5, 6});
  auto hidden = Probe::Make("hidden", {0, 0}, {1, 1});
  hidden->SetMaxSize({2, 2});
  hidden->SetVisible(false);
  c.AddChild(hidden);
  kiv::video::Painter painter(5000, 100, 100);
  c.DebugRender(painter);
  const testkit::PainterRecord record(painter);
  // Per widget: the veiled rectangle, then four edges up to the minimum and four up to the maximum.
  ASSERT_EQ(record.commands.size(), 2u * 9u);
  const float k = gui_.pixelScale;
  const auto& fill = record.commands[0];
  EXPECT_EQ(fill.kind, kiv::video::Painter::kKindQuad);
  EXPECT_EQ(fill.vertices[0].Argb(), 0x64000000u);
  EXPECT_FLOAT_EQ(fill.MaxX(), 11 * k);
  EXPECT_FLOAT_EQ(fill.MaxY(), 22 * k);
  EXPECT_EQ(record.commands[1].vertices[0].Argb(), 0xFF0000FFu);
  EXPECT_FLOAT_EQ(record.commands[1].MinX(), 1 * k);
  float minimumCorner = 0, maximumCorner = 0;
  // Takes the furthest extent over the four edges, so the check does not depend on the order in
  // which the edges were recorded.
  for (int i = 1; i <= 4; ++i) minimumCorner = std::max(minimumCorner, record.commands[i].MaxX());
  for (int i = 5; i <= 8; ++i) maximumCorner = std::max(maximumCorner, record.commands[i].MaxY());
  EXPECT_FLOAT_EQ(minimumCorner, 6 * k);
  EXPECT_FLOAT_EQ(maximumCorner, 42 * k);
  EXPECT_EQ(record.commands[5].vertices[0].Argb(), 0xFFFF0000u);
  EXPECT_EQ(record.commands[9].vertices[0].Argb(), 0x64000000u);  // the hidden child too
  // A copy of the primitive material with blending on.
  const kiv::video::Material& material = record.MaterialOf(fill);
  EXPECT_EQ(material.variantKey, kPrimitiveKey);
  EXPECT_NE(material.passes[0].renderState.flags & kiv::video::RenderState::kBlend, 0);
  EXPECT_EQ(material.passes[0].renderState.srcColor, 6);  // source alpha
  EXPECT_EQ(material.passes[0].renderState.dstColor, 7);  // one minus source alpha
}

TEST_F(ContainerTest, TouchesReachEnabledVisibleChildrenInsideTheClosedRectangle) {
  auto c = std::make_shared<WidgetContainer>();
  c->SetPosition({10, 10});
  c->SetSize({100, 50});
  std::string log;
  const auto first = Probe::Make("first", {0, 0}, {100, 50}, &log);
  const auto off = Probe::Make("off", {0, 0}, {100, 50}, &log);
  const auto hidden = Probe::Make("hidden", {0, 0}, {100, 50}, &log);
  const auto last = Probe::Make("last", {0, 0}, {100, 50}, &log);
  off->SetEnabled(false);
  hidden->SetVisible(false);
  // Insertion order is also the order in which a plain container asks its children, so the log
  // shows the order as well as who was reached. An entry is the probe's name, the phase letter and
  // the touch id.
  for (const auto& p : {first, off, hidden, last}) c->AddChild(p);
  struct Row {
    Vec2 at;
    bool clip;
    const char* log;
  } rows[] = {
      {{110, 30}, true, "first D1 last D1"},  // on the right edge: inside
      {{10, 60}, true, "first D1 last D1"},   // on the bottom-left corner
      {{110.01f, 30}, true, ""},
      {{5, 30}, true, ""},
      {{500, 500}, false, "first D1 last D1"},  // no clipping: anywhere
  };
  // The container covers x from 10 to 110 and y from 10 to 60, edges included: 110 is still inside
  // and 110.01 is not. Each row builds a fresh event, so nothing set on one touch carries into the
  // next.
  for (const Row& r : rows) {
    log.clear();
    c->SetClipChildrenEvents(r.clip);
    PointerEvent e = testkit::Touch(1, PointerPhase::Down, r.at);
    c->HandlePointerEvent(e);
    EXPECT_EQ(log, r.log) << r.at.x << "," << r.at.y;
  }
  // A capture stops the walk; a stack asks the last child first.
  log.clear();
  // The first probe now claims the touch. The last one lies under the same point and was reached
  // before, so its absence from the log shows that the walk ended at the capture.
  first->onDown = Probe::OnDown::Capture;
  PointerEvent e = testkit::Touch(1, PointerPhase::Down, {20, 20});
  c->HandlePointerEvent(e);
  EXPECT_EQ(log, "first D1");
  EXPECT_EQ(e.capture.lock(), first);
  // Skipped or captured elsewhere: the container passes nothing on.
  log.clear();
  PointerEvent skipped = testkit::Touch(1, PointerPhase::Down, {20, 20});
  skipped.skip = c;
  c->HandlePointerEvent(skipped);
  PointerEvent held = testkit::Touch(1, PointerPhase::Down, {20, 20});
  // The holder is one of the container's own children, and still nothing is passed down: a
  // captured touch is not handed out again by the walk.
  held.capture = last;
  c->HandlePointerEvent(held);
  EXPECT_EQ(log, "");
}

TEST_F(ContainerTest, AHandlerMayDestroyTheContainersThatDispatchToIt) {
  // The child's handler empties the outer container, which held the only reference to the inner
  // one, and removes its own siblings: the walk ends cleanly.
  class Wrecker : public Probe {
   public:
    using Probe::Probe;
    void HandlePointerEvent(PointerEvent& e) override {
      Probe::HandlePointerEvent(e);
      // The shared pointer keeps the inner container alive while it empties itself. It is released
      // at the end of this statement, before the outer container is emptied.
      if (auto parent = GetParent()) parent->RemoveAllChildren();
      // The test and the inner container have both dropped their references to this probe by now,
      // so the dispatch must hold one while the handler runs. Otherwise reading this member would
      // touch a destroyed object.
      outer->RemoveAllChildren();
    }
    std::shared_ptr<WidgetContainer> outer;
  };
  std::string log;
  auto outer = std::make_shared<WidgetContainer>();
  // Clipping is off for both containers, so the touch at (0, 0) is passed on without regard to
  // their rectangles, which were never given a size.
  outer->SetClipChildrenEvents(false);
  auto inner = std::make_shared<StackContainer>();
  inner->SetClipChildrenEvents(false);
  outer->AddChild(inner);
  // Added first, so the stack would ask it last. The wrecker removes it before its turn, and the
  // log must therefore hold no entry for it.
  inner->AddChild(Probe::Make("below", {0, 0}, {1, 1}, &log));
  auto wrecker = std::make_shared<Wrecker>("wrecker", &log);
  wrecker->outer = outer;
  inner->AddChild(wrecker);
  // Watches the inner container without owning it. Once the two resets below are done, the outer
  // container is its only owner, as the scene requires.
  std::weak_ptr<Widget> watch = inner;
  inner.reset();
  wrecker.reset();
  PointerEvent e = testkit::Touch(1, PointerPhase::Down, {0, 0});
  outer->HandlePointerEvent(e);
  EXPECT_EQ(log, "wrecker D1");
  // The references taken during the walk must be gone too, so the inner container is destroyed by
  // the time the outer call returns.
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(outer->GetChildCount(), 0u);
}

TEST_F(ContainerTest, StackAsksTheTopChildFirst) {
  auto s = std::make_shared<StackContainer>();
  s->SetSize({100, 100});
  std::string log;
  // The three probes overlap completely and none captures, so each is asked and the log shows the
  // full order, the reverse of insertion.
  for (const char* name : {"bottom", "middle", "top"}) s->AddChild(Probe::Make(name, {0, 0}, {100, 100}, &log));
  PointerEvent e = testkit::Touch(4, PointerPhase::Down, {50, 50});
  s->HandlePointerEvent(e);
  EXPECT_EQ(log, "top D4 middle D4 bottom D4");
}

TEST_F(ContainerTest, FirstLayoutRunsTwiceThenOnlyWhenSomethingChanged) {
  auto box = std::make_shared<Box>();
  box->UpdateLayout(false);
  EXPECT_EQ(box->layouts, 2);  // once for the stale flag, once for the pixel scale
  box->UpdateLayout(false);
  EXPECT_EQ(box->layouts, 2);
  // Nothing is marked stale here: the box compares the current pixel scale with the one it was
  // laid out for, and the difference alone costs one pass.
  gui_.pixelScale = 2.0f;
  box->UpdateLayout(false);
  EXPECT_EQ(box->layouts, 3);
  // Passing true forces a pass even though nothing has changed, which takes the count from 3 to 4.
  box->UpdateLayout(true);
  EXPECT_EQ(box->layouts, 4);
  box->SetSpacing(1.0f);
  box->SetSpacing(1.0f);
  // Two setter calls before one update lead to a single pass, from 4 to 5. The setter only leaves
  // a request, and Update carries it out.
  box->Update(0);
  EXPECT_EQ(box->layouts, 5);
  // A child's request climbs to the container.
  const auto child = Named("child");
  box->AddChild(child);
  box->Update(0);
  // How many passes the new child took is not fixed by this test, so the later check only asks for
  // more than this number.
  const int settled = box->layouts;
  child->SetMinSize({3, 3});
  EXPECT_TRUE(box->IsLayoutDirty());
  box->Update(0);
  EXPECT_GT(box->layouts, settled);
}

TEST_F(ContainerTest, ContainerThatKeepsDirtyingItselfStopsAfter51Passes) {
  Restless c;
  c.UpdateLayout(false);
  EXPECT_EQ(c.layouts, WidgetContainer::kMaxLayoutPasses);
  // The literal pins the value: a changed limit would still pass the line above but fail here.
  EXPECT_EQ(c.layouts, 51);
}

TEST_F(ContainerTest, MarginConversions) {
  struct Row {
    const char* what;
    Margins in;  // unit, top, bottom, left, right
    Vec2 size;
    Margins resolved, forMinimum;
  } rows[] = {
      {"millimetres that fit",
       {MarginsUnitType::Millimeters, 1, 2, 3, 4},
       {100, 100},
       {MarginsUnitType::Millimeters, 1, 2, 3, 4},
       {MarginsUnitType::Millimeters, 1, 2, 3, 4}},
      {"millimetres too wide are scaled to fill",
       {MarginsUnitType::Millimeters, 1, 2, 30, 10},
       {20, 100},
       {MarginsUnitType::Millimeters, 1, 2, 15, 5},
       {MarginsUnitType::Millimeters, 1, 2, 30, 10}},
      {"fractions",
       {MarginsUnitType::Percents, 0.1f, 0.1f, 0.2f, 0.3f},
       {200, 50},
       {MarginsUnitType::Millimeters, 5, 5, 40, 60},
       {MarginsUnitType::Percents, 0.125f, 0.125f, 0.4f, 0.6f}},
      {"fractions above 1 are divided by their sum",
       {MarginsUnitType::Percents, 0, 0, 1.5f, 0.5f},
       {100, 100},
       {MarginsUnitType::Millimeters, 0, 0, 75, 25},
       {MarginsUnitType::Percents, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    // Fractions are taken of the size along their own axis: on 200 x 50, left 0.2 gives 40 and top
    // 0.1 gives 5. Fixed margins that do not fit keep their ratio: 30 and 10 on a width of 20 are
    // halved to 15 and 5.
    const Margins resolved = Margins::Resolve(r.in, r.size);
    // For a minimum the fractions become shares of the content: left 0.2 with right 0.3 leaves
    // 0.5, so left is 0.2 / 0.5 = 0.4. When the fractions reach 1 or more nothing is left to
    // divide by, and the margins are 0. Fixed margins pass through unscaled.
    const Margins minimum = Margins::ForMinimum(r.in);
    for (const auto& [got, want, which] :
         {std::tuple{resolved, r.resolved, "resolved"}, std::tuple{minimum, r.forMinimum, "minimum"}}) {
      EXPECT_EQ(got.unitType, want.unitType) << r.what << " " << which;
      EXPECT_FLOAT_EQ(got.top, want.top) << r.what << " " << which;
      EXPECT_FLOAT_EQ(got.bottom, want.bottom) << r.what << " " << which;
      EXPECT_FLOAT_EQ(got.left, want.left) << r.what << " " << which;
      EXPECT_FLOAT_EQ(got.right, want.right) << r.what << " " << which;
    }
  }
}

// One horizontal or vertical box per row; each child is given by (min, max, stretch factor).
TEST_F(ContainerTest, BoxLayoutSharesByStretchFactorWithinTheLimits) {
  struct Child {
    float min, max, factor;
  };
  // The largest finite float, used as a maximum that no share in these rows can reach.
  constexpr float kFree = 3.4028235e38f;
  struct Row {
    const char* what;
    bool vertical;
    float length, spacing;
    Margins margins;
    std::vector<Child> children;
    std::vector<float> sizes, positions;
  } rows[] = {
      {"factors 1 and 3", false, 100, 0, {}, {{0, kFree, 1}, {0, kFree, 3}}, {25, 75}, {0, 25}},
      {"a fixed child keeps its minimum", false, 100, 0, {}, {{30, kFree, 0}, {0, kFree, 2}}, {30, 70}, {0, 30}},
      {"spacing comes off the room", false, 100, 10, {}, {{0, kFree, 1}, {0, kFree, 1}}, {45, 45}, {0, 55}},
      {"a capped child passes the rest on", false, 100, 0, {}, {{0, 20, 1}, {0, kFree, 1}}, {20, 80}, {0, 20}},
      {"all capped: the rest stays empty at the end", false, 100, 0, {}, {{0, 20, 1}, {0, 30, 1}}, {20, 30}, {0, 20}},
      {"short of room: shrunk only to the minimums",
       false,
       50,
       0,
       {},
       {{40, kFree, 1}, {30, kFree, 1}},
       {40, 30},
       {0, 40}},
      {"margins move the origin",
       false,
       100,
       0,
       {MarginsUnitType::Millimeters, 0, 0, 10, 30},
       {{0, kFree, 1}},
       {60},
       {10}},
      {"vertical", true, 100, 0, {}, {{0, kFree, 1}, {0, kFree, 3}}, {25, 75}, {0, 25}},
  };
  // The room is the length less margins and gaps, shared by factor. With spacing 10 two equal
  // children get (100 - 10) / 2 = 45 and the second starts at 55. With a cap of 20 the first child
  // gives up 30 of its 50, and the second gets 80. Minimums of 40 and 30 hold even though 50 is
  // too short for them.
  for (const Row& r : rows) {
    auto box = std::make_shared<Box>(r.vertical);
    box->SetMargins(r.margins);
    box->SetSpacing(r.spacing);
    box->SetSize(r.vertical ? Vec2{40, r.length} : Vec2{r.length, 40});
    std::vector<std::shared_ptr<Probe>> probes;
    for (const Child& c : r.children) {
      // The running number serves as the name, because a second child with an equal or empty name
      // would be refused.
      auto p = Named(std::to_string(probes.size()).c_str());
      // Limits apply along the tested axis only. Across it the child is free, which is why it can
      // fill the full 40 checked below.
      p->SetMaxSize(r.vertical ? Vec2{kFree, c.max} : Vec2{c.max, kFree});
      p->SetMinSize(r.vertical ? Vec2{0, c.min} : Vec2{c.min, 0});
      p->SetStretchFactor(c.factor);
      box->AddChild(p);
      probes.push_back(p);
    }
    box->UpdateLayout(false);
    for (std::size_t i = 0; i < probes.size(); ++i) {
      const Vec2 size = probes[i]->GetSize(), position = probes[i]->GetPosition();
      EXPECT_NEAR(r.vertical ? size.y : size.x, r.sizes[i], 0.1f) << r.what << " child " << i;
      EXPECT_NEAR(r.vertical ? position.y : position.x, r.positions[i], 0.1f) << r.what << " child " << i;
      // Across the axis the child fills the inner area.
      EXPECT_FLOAT_EQ(r.vertical ? size.x : size.y, 40.0f) << r.what;
    }
  }
}

TEST_F(ContainerTest, BoxMinimumAddsPercentMarginsAsShares) {
  auto box = std::make_shared<Box>();
  box->SetMargins({MarginsUnitType::Percents, 0, 0, 0.1f, 0.1f});
  auto child = Named("c");
  child->SetMinSize({80, 5});
  box->AddChild(child);
  box->UpdateLayout(false);
  EXPECT_FLOAT_EQ(box->GetChildrenMinSize().x, 100.0f);  // 80 / 0.8
  EXPECT_FLOAT_EQ(box->GetMinSize().x, 100.0f);
  EXPECT_FLOAT_EQ(box->GetSize().x, 100.0f);  // grown to its new minimum
  // The left margin is 0.1 of the grown width of 100. Both margins take 20 together, which leaves
  // the child exactly its minimum of 80.
  EXPECT_FLOAT_EQ(child->GetPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(child->GetSize().x, 80.0f);
}

TEST_F(ContainerTest, CrossAxisCentresChildrenThatCannotFill) {
  auto box = std::make_shared<Box>();
  box->SetSize({100, 40});
  auto small = Named("small");
  small->SetMaxSize({Widget::kMaxExtent, 10});
  box->AddChild(small);
  box->UpdateLayout(false);
  EXPECT_FLOAT_EQ(small->GetSize().y, 10.0f);
  // The child may be at most 10 high in a box of 40, so the 30 left over are split evenly above
  // and below it.
  EXPECT_FLOAT_EQ(small->GetPosition().y, 15.0f);
}

// A box keeps its last layout while nothing it reads has changed; each change below, made after
// such a kept layout, must come out exactly as a box freshly built with the changed settings.
struct BoxChild {
  Vec2 min{}, max{Widget::kMaxExtent, Widget::kMaxExtent};
  float factor = 1.0f;
  // Goes into the probe's contentMin, a plain field. Unlike the limits set through setters,
  // writing it asks for no layout.
  Vec2 content{};
};
struct BoxSetup {
  Vec2 size{100, 40};
  float spacing = 2.0f;
  Margins margins;
  bool localize = false;
  // A capped child, one with a double share and one with defaults, so a change to any of them also
  // moves what the others receive.
  std::vector<BoxChild> children{{.max = {10, Widget::kMaxExtent}}, {.factor = 2}, {}};
  Vec2 nestedLeafMin;  // the last child is a vertical box holding one leaf
};
struct BuiltBox {
  std::shared_ptr<Box> box;
  std::vector<std::shared_ptr<Probe>> probes;
  std::shared_ptr<Box> nested;
  std::shared_ptr<Probe> leaf;
};
// Both the live and the fresh box come from here, so they agree in child order, names and
// settings, and the comparison sees only what the change did.
BuiltBox BuildBox(const BoxSetup& setup) {
  BuiltBox b{std::make_shared<Box>(), {}, std::make_shared<Box>(true), Named("leaf")};
  b.box->SetSize(setup.size);
  b.box->SetSpacing(setup.spacing);
  b.box->SetMargins(setup.margins);
  b.box->SetLocalizeLayout(setup.localize);
  for (const BoxChild& c : setup.children) {
    auto p = Named(("c" + std::to_string(b.probes.size())).c_str());
    p->SetMaxSize(c.max);
    p->SetMinSize(c.min);
    p->SetStretchFactor(c.factor);
    p->contentMin = c.content;
    b.box->AddChild(p);
    b.probes.push_back(p);
  }
  b.nested->SetName(kiv::String("nested"));
  b.leaf->SetMinSize(setup.nestedLeafMin);
  b.nested->AddChild(b.leaf);
  // The nested box goes in last, after all the probes. The row that adds a child relies on this
  // when it works out where to insert.
  b.box->AddChild(b.nested);
  return b;
}

TEST_F(ContainerTest, AChangeAfterAKeptBoxLayoutIsLaidOutAsAFreshBoxWouldBe) {
  using Edit = void (*)(BoxSetup&);
  using Act = void (*)(BuiltBox&);
  struct Row {
    const char* what;
    Edit edit;            // the same change in the settings of the fresh box
    Act act;              // the change made to the live box
    bool arabic = false;  // then the language switches to Arabic, for both boxes
  } rows[] = {
      {"a minimum below every share",
       [](BoxSetup& s) {
         s.children[2].min = {3, 0};
       },
       [](BuiltBox& b) {
         b.probes[2]->SetMinSize({3, 0});
       }},
      {"a minimum above its share",
       [](BoxSetup& s) {
         s.children[2].min = {40, 0};
       },
       [](BuiltBox& b) {
         b.probes[2]->SetMinSize({40, 0});
       }},
      {"a minimum across the axis above the box",
       [](BoxSetup& s) {
         s.children[1].min = {0, 50};
       },
       [](BuiltBox& b) {
         b.probes[1]->SetMinSize({0, 50});
       }},
      {"a minimum lowered that held its child",
       [](BoxSetup& s) {
         s.children[2].min = {1, 0};
       },
       [](BuiltBox& b) {
         // The child is first laid out at a width its minimum forced on it. After the minimum
         // drops to 1 the box must work out the share anew and not start from the 40 it finds.
         b.probes[2]->SetMinSize({40, 0});
         b.box->UpdateLayout(false);
         b.probes[2]->SetMinSize({1, 0});
       }},
      {"a maximum",
       [](BoxSetup& s) {
         s.children[1].max = {15, Widget::kMaxExtent};
       },
       [](BuiltBox& b) {
         b.probes[1]->SetMaxSize({15, Widget::kMaxExtent});
       }},
      {"a stretch factor", [](BoxSetup& s) { s.children[2].factor = 5; },
       [](BuiltBox& b) { b.probes[2]->SetStretchFactor(5); }},
      {"a content minimum changed unannounced, then a request from another child",
       [](BoxSetup& s) {
         s.children[0].content = {8, 0};
         s.children[2].min = {3, 0};
       },
       [](BuiltBox& b) {
         // Nobody is told of this write. The request on the next line comes from another child,
         // yet the pass it causes has to read this child's minimum again and not rely on a
         // remembered one.
         b.probes[0]->contentMin = {8, 0};
         b.probes[2]->SetMinSize({3, 0});
       }},
      {"the box's own size",
       [](BoxSetup& s) {
         s.size = {150, 30};
       },
       [](BuiltBox& b) {
         b.box->SetSize({150, 30});
       }},
      {"spacing", [](BoxSetup& s) { s.spacing = 5; }, [](BuiltBox& b) { b.box->SetSpacing(5); }},
      {"margins",
       [](BoxSetup& s) {
         s.margins = {MarginsUnitType::Percents, 0.1f, 0, 0.2f, 0};
       },
       [](BuiltBox& b) {
         b.box->SetMargins({MarginsUnitType::Percents, 0.1f, 0, 0.2f, 0});
       }},
      {"a child added", [](BoxSetup& s) { s.children.push_back({}); },
       [](BuiltBox& b) {
         // Appended after the nested box in the live box, so it is inserted at the same place.
         auto p = Named(("c" + std::to_string(b.probes.size())).c_str());
         // Matches the default factor in BoxChild, so the new probe shares the room as the one
         // BuildBox makes for the extra entry.
         p->SetStretchFactor(1);
         // The count less one is the index of the nested box: with three probes and the nested box
         // that is 3, and the new child lands just before it.
         b.box->InsertChild(p, b.box->GetChildCount() - 1, WidgetContainer::InsertBefore);
         b.probes.push_back(p);
       }},
      {"a child removed", [](BoxSetup& s) { s.children.erase(s.children.begin() + 1); },
       [](BuiltBox& b) {
         b.box->RemoveChild(b.probes[1]);
         b.probes.erase(b.probes.begin() + 1);
       }},
      {"a child resized by hand, then a request",
       [](BoxSetup& s) {
         s.children[2].min = {3, 0};
       },
       [](BuiltBox& b) {
         // The expected settings hold no trace of this size: the box must see that the child no
         // longer has what it was given and lay it out again, although none of its own settings
         // changed.
         b.probes[1]->SetSize({3, 3});
         b.probes[2]->SetMinSize({3, 0});
       }},
      {"a child moved by hand, then a request",
       [](BoxSetup& s) {
         s.children[2].min = {3, 0};
       },
       [](BuiltBox& b) {
         b.probes[1]->SetPosition({70, 70});
         b.probes[2]->SetMinSize({3, 0});
       }},
      {"a nested box's child",
       [](BoxSetup& s) {
         s.nestedLeafMin = {45, 0};
       },
       [](BuiltBox& b) {
         // The request starts two levels down. It has to climb through the nested box, whose own
         // minimum width grows with it, before the outer box can share out its room again.
         b.leaf->SetMinSize({45, 0});
       }},
      {"the language, for a localized box", [](BoxSetup& s) { s.localize = true; },
       [](BuiltBox& b) {
         b.box->SetLocalizeLayout(true);
         // Settles the box in English with localizing already on, so the switch of language is the
         // only thing left for the final layout to notice.
         b.box->UpdateLayout(false);
       },
       true},
  };
  for (const Row& r : rows) {
    // The last row leaves the language at Arabic, so each row sets its own starting point.
    objects_.SetLanguage(kiv::locales::kEnglish);
    BoxSetup setup;
    BuiltBox live = BuildBox(setup);
    live.box->UpdateLayout(false);
    // A change that alters nothing: the box keeps what it laid out.
    live.probes[0]->SetMinSize({0.5f, 0});
    live.box->UpdateLayout(false);
    // The harmless change is entered in the settings as well, since the fresh box must match the
    // live one in everything.
    setup.children[0].min = {0.5f, 0};
    r.act(live);
    if (r.arabic) objects_.SetLanguage(kiv::locales::kArabic);
    live.box->UpdateLayout(false);
    // The settings are edited only after the live box was built from the old ones and laid out.
    // The fresh box is then built under the same language the live one ended with.
    r.edit(setup);
    BuiltBox fresh = BuildBox(setup);
    fresh.box->UpdateLayout(false);
    // Stops the test here on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(live.probes.size(), fresh.probes.size()) << r.what;
    std::vector<std::pair<const Widget*, const Widget*>> pairs{{live.nested.get(), fresh.nested.get()},
                                                               {live.leaf.get(), fresh.leaf.get()}};
    for (std::size_t i = 0; i < live.probes.size(); ++i)
      pairs.emplace_back(live.probes[i].get(), fresh.probes[i].get());
    for (const auto& [got, want] : pairs) {
      EXPECT_FLOAT_EQ(got->GetSize().x, want->GetSize().x) << r.what << " " << want->GetName().CStr();
      EXPECT_FLOAT_EQ(got->GetSize().y, want->GetSize().y) << r.what << " " << want->GetName().CStr();
      EXPECT_FLOAT_EQ(got->GetPosition().x, want->GetPosition().x) << r.what << " " << want->GetName().CStr();
      EXPECT_FLOAT_EQ(got->GetPosition().y, want->GetPosition().y) << r.what << " " << want->GetName().CStr();
    }
    // The minimum is compared too: a box could place its children correctly and still report an
    // outdated minimum to its parent.
    EXPECT_FLOAT_EQ(live.box->GetChildrenMinSize().x, fresh.box->GetChildrenMinSize().x) << r.what;
    EXPECT_FLOAT_EQ(live.box->GetChildrenMinSize().y, fresh.box->GetChildrenMinSize().y) << r.what;
  }
  objects_.SetLanguage(kiv::locales::kEnglish);
}

TEST_F(ContainerTest, ArabicMirrorsHorizontalBoxesThatLocalizeTheirLayout) {
  struct Row {
    const char* what;
    bool vertical, localize;
    std::vector<float> arabicPositions;
  } rows[] = {
      {"horizontal, localized: reversed", false, true, {75, 50, 0}},
      {"horizontal, not localized", false, false, {0, 25, 50}},
      {"vertical, localized: kept", true, true, {0, 25, 50}},
  };
  for (const Row& r : rows) {
    objects_.SetLanguage(kiv::locales::kEnglish);
    auto box = std::make_shared<Box>(r.vertical);
    box->SetLocalizeLayout(r.localize);
    box->SetSize({100, 100});
    std::vector<std::shared_ptr<Probe>> probes;
    // Factors 1, 1 and 2 over 100 give widths 25, 25 and 50, at 0, 25 and 50 in English. Mirrored,
    // each starts at 100 - position - width: 75, 50 and 0.
    for (float factor : {1.0f, 1.0f, 2.0f}) {
      auto p = Named(std::to_string(probes.size()).c_str());
      p->SetStretchFactor(factor);
      box->AddChild(p);
      probes.push_back(p);
    }
    box->Update(0);
    const auto along = [&](int i) { return r.vertical ? probes[i]->GetPosition().y : probes[i]->GetPosition().x; };
    EXPECT_FLOAT_EQ(along(0), 0.0f) << r.what;
    // Switching the language is enough: no setter is called.
    objects_.SetLanguage(kiv::locales::kArabic);
    // The box has to notice by itself that the language differs from the one it was laid out for,
    // as the pixel scale is noticed elsewhere.
    box->Update(0);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(along(i), r.arabicPositions[i]) << r.what << " child " << i;
    objects_.SetLanguage(kiv::locales::kEnglish);
    box->Update(0);
    EXPECT_FLOAT_EQ(along(0), 0.0f) << r.what;
  }
}

TEST_F(ContainerTest, MeasuresForAGivenSideAddMarginsButNoSpacing) {
  class Wide : public Probe {
   public:
    using Probe::Probe;
    float GetWidthForHeight(float height) override { return height * 2; }
    float GetHeightForWidth(float width) override { return width / 4; }
  };
  WidgetContainer c;
  c.SetSpacing(50);
  c.AddChild(std::make_shared<Wide>("a"));
  // The order is top, bottom, left, right, so 1 + 3 = 4 comes off a given height and 2 + 6 = 8 is
  // added to the measured width.
  c.SetMargins({MarginsUnitType::Millimeters, 1, 3, 2, 6});
  EXPECT_FLOAT_EQ(c.GetWidthForHeight(14), 20 + 8);  // child: (14 - 4) * 2
  EXPECT_FLOAT_EQ(c.GetHeightForWidth(48), 10 + 4);  // child: (48 - 8) / 4
  c.SetMargins({MarginsUnitType::Percents, 0, 0, 0.25f, 0.25f});
  // The vertical fractions are 0, so the child is asked for the full height of 10 and answers 20.
  // That must be the half left between the margins, which makes 40.
  EXPECT_FLOAT_EQ(c.GetWidthForHeight(10), 20 + 20);  // 20 / (1 - 0.5)
  EXPECT_FLOAT_EQ(WidgetContainer().GetWidthForHeight(10), 0.0f);
}

TEST_F(ContainerTest, CloneCopiesSettingsAndClonesChildrenDetached) {
  auto parent = std::make_shared<WidgetContainer>();
  auto source = std::make_shared<WidgetContainer>();
  source->SetName(kiv::String("source"));
  // The source gets a parent so that the clone's missing parent, checked below, shows that the
  // link is not copied.
  parent->AddChild(source);
  source->clipRender = 1;
  source->SetClipChildrenEvents(false);
  source->SetLocalizeLayout(true);
  source->SetMargins({MarginsUnitType::Percents, 0.1f, 0.2f, 0.3f, 0.4f});
  source->SetSpacing(3);
  auto inner = std::make_shared<WidgetContainer>();
  inner->SetName(kiv::String("inner"));
  source->AddChild(inner);
  inner->AddChild(Named("leaf"));
  const std::shared_ptr<Widget> copy = source->Clone();
  auto* c = kiv::Cast<WidgetContainer>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(copy->GetTypeName(), "WidgetContainer");
  EXPECT_EQ(c->GetParentPointer(), nullptr);
  EXPECT_EQ(c->clipRender, 1);
  EXPECT_FALSE(c->GetClipChildrenEvents());
  EXPECT_TRUE(c->GetLocalizeLayout());
  EXPECT_EQ(c->GetMargins(), source->GetMargins());
  EXPECT_EQ(c->GetSpacing(), 3.0f);
  EXPECT_TRUE(c->IsLayoutDirty());
  const std::shared_ptr<Widget> leaf = c->FindByPath({kiv::String("inner"), kiv::String("leaf")});
  ASSERT_NE(leaf, nullptr);
  // The children are cloned as well, not shared: one widget cannot sit under two parents.
  EXPECT_NE(leaf, inner->GetChildAt(0));
  // The parent links of the copied tree lead to the clone, not back into the source.
  EXPECT_EQ(leaf->GetParent()->GetParentPointer(), c);
  // A stack's clone is a plain stack container.
  StackContainer stack;
  EXPECT_STREQ(stack.Clone()->GetTypeName(), "StackContainer");
}

}  // namespace
