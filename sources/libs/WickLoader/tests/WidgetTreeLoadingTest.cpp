// Widget files: the widget file's roots built at once, other files indexed by path and their roots
// built anew on each FindWidget, unknown nodes left out with their siblings kept, a leaf's children
// passed over, references between trees (missing, to itself, between two files), pre-rendered
// images, nesting too deep, and the widget and container properties every node takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WickLoader/GUILoader.h"
#include "SpriteKit.h"
#include "WickLoader/Widgets/AspectRatioContainer.h"
#include "WickLoader/Widgets/AutoSizeContainer.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/CircularProgressBarWidget.h"
#include "WickLoader/Widgets/CircularSliderWidget.h"
#include "WickLoader/Widgets/CoverFlowContainer.h"
#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/MultiProgressWidget.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "WickLoader/Widgets/SpringWidget.h"
#include "WickLoader/Widgets/SwitchWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/FixedSizeContainer.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/HVContainer.h"
#include "WickLoader/Widgets/PageContainer.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TransformContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "testkit/GuiFixture.h"
#include "testkit/LogCapture.h"
#include "testkit/SizedTexture.h"
#include "testkit/WickWriter.h"

namespace {

using testkit::WickFile;
using testkit::WickNode;
using wick_test::PathOf;
using wick_test::StreamOf;

// Children arrive as finished bytes, so a tree is written from the inside out. The node comes back
// unserialized: a test can still add properties, but only those set before Bytes() reach the file.
WickNode Node(const char* type, const char* name, std::vector<std::string> children = {}) {
  WickNode n(type, name);
  n.children = std::move(children);
  return n;
}

// Every reference carries a stretch factor of 5, a value the target trees don't set. Found on a
// resolved widget, it must have come from the reference node.
std::string Reference(const char* name, const char* path) {
  WickNode n("Reference", name);
  n.properties.Text("ReferencePath", path).Numbers("StretchFactor", {5});
  return n.Bytes();
}

class TreeLoading : public testkit::GuiFixture {
 protected:
  // The base class is constructed before this member, so gui_ exists by the time the reference
  // binds to its loader.
  GUILoader& loader_ = gui_.loader;
};

TEST_F(TreeLoading, FindWidgetBuildsANewTreeOfAnIndexedRootInAnyLetterCase) {
  // The unknown node stands between two labels on purpose: "b" can only be found if the reader
  // steps over exactly the unknown node's bytes.
  WickNode screen = Node("StackContainer", "fade_screen",
                         {Node("Label", "a").Bytes(), Node("Bogus", "x").Bytes(), Node("Label", "b").Bytes()});
  screen.properties.Numbers("Size", {120, 80});
  // The load succeeds although the file holds an unknown root and an unknown child; neither counts
  // as a failure.
  ASSERT_TRUE(loader_.LoadFile(PathOf("ingame"), StreamOf(WickFile({screen.Bytes(), Node("Bogus", "skip").Bytes(),
                                                                    Node("Label", "other").Bytes()}))));
  ASSERT_EQ(loader_.LoadedFiles().size(), 1u);
  EXPECT_EQ(loader_.LoadedFiles()[0].roots.size(), 2u);  // the unknown root is not indexed
  const auto first = loader_.FindWidget(PathOf("ingame/fade_screen"));
  const auto second = loader_.FindWidget(PathOf("INGAME/Fade_Screen"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // Each call builds its own widgets, so a caller may change or drop one tree without touching the
  // other.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetSize(), Vec2(120, 80));
  const auto stack = std::static_pointer_cast<StackContainer>(first);
  ASSERT_EQ(stack->GetChildCount(), 2u);  // the unknown child is left out, its siblings kept
  EXPECT_STREQ(stack->GetChildAt(0)->GetName().CStr(), "a");
  EXPECT_STREQ(stack->GetChildAt(1)->GetName().CStr(), "b");
  EXPECT_TRUE(loader_.FindWidget(PathOf("ingame/other")));
  // In order: a known file without such a root, an unknown file with a known root name, a root
  // name without its file, and an empty path. All give null rather than some nearest match.
  for (const char* missing : {"ingame/nothing", "elsewhere/fade_screen", "fade_screen", ""}) {
    EXPECT_FALSE(loader_.FindWidget(PathOf(missing))) << missing;
  }
  // A second load under the same path reads nothing.
  EXPECT_TRUE(loader_.LoadFile(PathOf("InGame"), StreamOf(WickFile({Node("Label", "new").Bytes()}))));
  // "InGame" differs from "ingame" in case only and so counts as the same file. LoadFile still
  // answers true, the count stays at 1, and the new root isn't indexed.
  EXPECT_EQ(loader_.LoadedFiles().size(), 1u);
  EXPECT_FALSE(loader_.FindWidget(PathOf("ingame/new")));
}

TEST_F(TreeLoading, TheWidgetFileKeepsItsRootsAndALeafReadsNoChildren) {
  WickNode label = Node("Label", "leaf", {Node("Label", "never").Bytes()});
  WickNode row = Node("HorizontalContainer", "row", {Node("Label", "one").Bytes()});
  // The unit type is written ahead of the margins here. With Percents, each number is divided by
  // 100, and the four go to left, right, top and bottom in that order: 10 becomes a left margin of
  // 0.1.
  row.properties.Numbers("Spacing", {3}).Enum("MarginsUnitType", 1, "Percents").Numbers("Margins", {10, 20, 30, 40});
  loader_.LoadWidgets(StreamOf(WickFile({row.Bytes(), Node("Bogus", "x").Bytes(), label.Bytes()})));
  ASSERT_EQ(loader_.RootWidgets().size(), 3u);
  const auto built = std::static_pointer_cast<HVContainer>(loader_.RootWidgets()[0]);
  ASSERT_TRUE(built);
  // No Direction property was written; 0 comes from the node type HorizontalContainer itself.
  EXPECT_EQ(built->GetDirection(), 0);
  EXPECT_EQ(built->GetSpacing(), 3.0f);
  const Margins& m = built->GetMargins();
  EXPECT_EQ(m.unitType, MarginsUnitType::Percents);
  EXPECT_FLOAT_EQ(m.left, 0.1f);
  EXPECT_FLOAT_EQ(m.right, 0.2f);
  EXPECT_FLOAT_EQ(m.top, 0.3f);
  EXPECT_FLOAT_EQ(m.bottom, 0.4f);
  EXPECT_EQ(built->GetChildCount(), 1u);
  // LoadWidgets keeps a null in place of an unknown root, so positions in RootWidgets() match the
  // file's order. LoadFile differs: it leaves such a root out of its index.
  EXPECT_FALSE(loader_.RootWidgets()[1]);  // unknown: kept as null
  ASSERT_TRUE(loader_.RootWidgets()[2]);
  EXPECT_TRUE(kiv::IsKindOf<LabelWidget>(loader_.RootWidgets()[2].get()));
}

// A leaf whose node holds children (a button with a label inside, say) builds none of them, and what
// follows it reads right: its sibling inside the same container and the file's later roots.
TEST_F(TreeLoading, TheNodesAfterALeafWithChildrenReadRight) {
  // The leaf has two children and one of them has a child of its own. Passing over just the first
  // child, or just one level, would leave the reader in the middle of the leaf's data.
  WickNode leaf =
      Node("Label", "leaf",
           {Node("Label", "inner", {Node("Label", "deeper").Bytes()}).Bytes(), Node("Label", "second").Bytes()});
  WickNode row = Node("HorizontalContainer", "row", {leaf.Bytes(), Node("Label", "after").Bytes()});
  ASSERT_TRUE(loader_.LoadFile(PathOf("menu"), StreamOf(WickFile({row.Bytes(), Node("Label", "next").Bytes()}))));
  const auto built = std::static_pointer_cast<HVContainer>(loader_.FindWidget(PathOf("menu/row")));
  ASSERT_TRUE(built);
  // Two children, the leaf and "after": neither "inner" nor "second" was taken for a child of the
  // row.
  ASSERT_EQ(built->GetChildCount(), 2u);
  EXPECT_STREQ(built->GetChildAt(1)->GetName().CStr(), "after");
  // A later root is looked up by its position in the file, so it shows that the index stayed right
  // as well as the tree built above.
  const auto next = loader_.FindWidget(PathOf("menu/next"));
  ASSERT_TRUE(next);
  EXPECT_TRUE(kiv::IsKindOf<LabelWidget>(next.get()));
}

TEST_F(TreeLoading, ReferencesResolveToFreshTreesAndReferencesBackGiveNull) {
  // The capture must exist before the lookups below, since the line about a reference leading back
  // is logged while they build their trees.
  testkit::LogCapture log;
  const auto stack = [](const char* name, std::vector<std::string> children) {
    return Node("StackContainer", name, std::move(children)).Bytes();
  };
  // "a": x holds a reference to b/y; self holds one to itself; holder one to a missing tree;
  // round holds one to b/back, which holds one back to a/round.
  loader_.LoadFile(PathOf("a"),
                   StreamOf(WickFile({stack("x", {Reference("ref", "b/y")}),
                                      stack("self", {Reference("again", "a/self"), Node("Label", "l").Bytes()}),
                                      stack("holder", {Reference("gone", "b/none"), Node("Label", "kept").Bytes()}),
                                      stack("round", {Reference("there", "b/back")}), Reference("top", "b/y")})));
  loader_.LoadFile(PathOf("b"), StreamOf(WickFile({stack("y", {Node("Label", "inner").Bytes()}),
                                                   stack("back", {Reference("home", "a/round")})})));
  // A root that is itself a reference yields nothing while the file is indexed: not findable.
  EXPECT_FALSE(loader_.FindWidget(PathOf("a/top")));
  // File "a" was loaded before "b" existed, yet its reference to b/y resolves. References inside a
  // tree are followed when FindWidget builds it, so the two files may be loaded in either order.
  const auto x = std::static_pointer_cast<StackContainer>(loader_.FindWidget(PathOf("a/x")));
  ASSERT_TRUE(x);
  ASSERT_EQ(x->GetChildCount(), 1u);
  const std::shared_ptr<Widget> y = x->GetChildAt(0);
  // The target root is called "y" in its file; the built widget takes the name "ref" in its place.
  EXPECT_STREQ(y->GetName().CStr(), "ref");  // the reference's name and stretch factor carry over
  EXPECT_EQ(y->GetStretchFactor(), 5.0f);
  EXPECT_EQ(std::static_pointer_cast<StackContainer>(y)->GetChildCount(), 1u);
  // A reference back to a tree being built gives null: its parent leaves it out.
  const auto self = std::static_pointer_cast<StackContainer>(loader_.FindWidget(PathOf("a/self")));
  // Only the inner reference is dropped. The outer tree is still built, with the label that
  // follows the reference.
  ASSERT_TRUE(self);
  ASSERT_EQ(self->GetChildCount(), 1u);
  EXPECT_STREQ(self->GetChildAt(0)->GetName().CStr(), "l");
  const auto round = std::static_pointer_cast<StackContainer>(loader_.FindWidget(PathOf("a/round")));
  ASSERT_TRUE(round);
  ASSERT_EQ(round->GetChildCount(), 1u);  // b/back, without its way home
  // The path is a/round, then b/back, then a/round again. The third step is refused although it
  // lies in another file than the node asking for it, so b/back ends up empty.
  EXPECT_EQ(std::static_pointer_cast<StackContainer>(round->GetChildAt(0))->GetChildCount(), 0u);
  EXPECT_TRUE(log.Contains("leads back"));
  const auto holder = std::static_pointer_cast<StackContainer>(loader_.FindWidget(PathOf("a/holder")));
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->GetChildCount(), 1u);  // the missing reference is left out
  EXPECT_STREQ(holder->GetChildAt(0)->GetName().CStr(), "kept");
  // References in the widget file are resolved against the files loaded so far.
  loader_.LoadWidgets(StreamOf(WickFile({Reference("early", "c/y")})));
  // No file "c" was ever loaded. As with an unknown node, the root that can't be resolved stays in
  // the list as a null, here the last entry.
  EXPECT_FALSE(loader_.RootWidgets().back());
}

// Widgets in the tree under w, w included.
std::size_t CountWidgets(const Widget& w) {
  std::size_t count = 1;
  // The cast gives null for a widget that is no container, which ends the recursion at the leaves.
  if (const auto* c = kiv::Cast<WidgetContainer>(&w)) {
    // Children are dereferenced without a check. That relies on the loader leaving out nodes that
    // yield no widget, so that containers hold no null child.
    for (std::size_t i = 0; i < c->GetChildCount(); ++i) count += CountWidgets(*c->GetChildAt(i));
  }
  return count;
}

TEST_F(TreeLoading, ReferencesFanningOutStopAtTheNodeBound) {
  // A few bytes per level: root r<i> holds four references to r<i+1>, and the last root is a
  // label, so levels L make (4^(L+1) - 1) / 3 widgets.
  const auto chain = [](const char* file, int levels) {
    // With levels = 4 this writes the containers r0 to r3 and the label r4. The file grows by one
    // root per level, while the tree built from r0 grows fourfold.
    std::vector<std::string> roots;
    for (int i = 0; i < levels; ++i) {
      const std::string next = std::string(file) + "/r" + std::to_string(i + 1);
      std::vector<std::string> refs;  // named apart: a container takes one child of a name
      for (const char* name : {"ref0", "ref1", "ref2", "ref3"}) refs.push_back(Reference(name, next.c_str()));
      roots.push_back(Node("StackContainer", ("r" + std::to_string(i)).c_str(), std::move(refs)).Bytes());
    }
    roots.push_back(Node("Label", ("r" + std::to_string(levels)).c_str()).Bytes());
    return WickFile(roots);
  };
  testkit::LogCapture log;
  loader_.LoadFile(PathOf("four"), StreamOf(chain("four", 4)));
  loader_.LoadFile(PathOf("ten"), StreamOf(chain("ten", 10)));
  // The figures below, the log text included, are worked out from this default, so a change to it
  // has to be carried through the rest of the test.
  ASSERT_EQ(loader_.maxReferencedNodes, 100000u);

  const auto four = loader_.FindWidget(PathOf("four/r0"));
  ASSERT_TRUE(four);
  // Four levels give (4^5 - 1) / 3 = 1023 / 3 = 341, far below the bound, so nothing may be cut or
  // logged.
  EXPECT_EQ(CountWidgets(*four), 341u);  // whole
  EXPECT_FALSE(log.Contains("nodes"));

  // Every kept widget below the root came through a reference node, and both count: the tree is
  // cut at half the bound, not at the 1 398 101 widgets the file describes.
  const auto ten = loader_.FindWidget(PathOf("ten/r0"));
  ASSERT_TRUE(ten);
  const std::size_t count = CountWidgets(*ten);
  // Half of 100000 is 50000. The margin of one on either side allows for the root, which didn't
  // come through a reference, and for where exactly the count stops.
  EXPECT_GE(count, 49999u);
  EXPECT_LE(count, 50001u);
  // The text ends at "ten/r" because the level at which the bound is met isn't fixed by the test.
  EXPECT_TRUE(log.Contains("GUI references build more than 100000 nodes; the rest of ten/r"));
  // Many references remain unbuilt once the bound is reached, but the log gets one line for the
  // call, not one for each of them.
  EXPECT_EQ(log.Count("more than 100000 nodes"), 1u);
  // The first branch reaches the last level before the bound.
  std::shared_ptr<Widget> w = ten;
  // Following child 0 from r0 takes ten steps to the label r10. This works because trees are built
  // depth first: the first branch is finished before its siblings use up the allowance.
  int depth = 0;
  while (const auto* c = kiv::Cast<WidgetContainer>(w.get())) {
    // An assertion rather than an expectation, since GetChildAt(0) on the next line needs a child
    // to be there.
    ASSERT_GT(c->GetChildCount(), 0u);
    w = c->GetChildAt(0);
    ++depth;
  }
  EXPECT_EQ(depth, 10);
  EXPECT_TRUE(kiv::IsKindOf<LabelWidget>(w.get()));

  // The bound is a setting, and it holds for each outermost call: every call builds its whole
  // allowance again.
  loader_.maxReferencedNodes = 1000;
  // If the count carried over from one call to the next, the second call would find the 1000
  // already spent and return a far smaller tree. Both must give about 1000 / 2 = 500 widgets.
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    // Cleared so that the count of log lines below belongs to this call alone.
    log.Clear();
    const auto again = loader_.FindWidget(PathOf("ten/r0"));
    ASSERT_TRUE(again);
    EXPECT_GE(CountWidgets(*again), 499u);
    EXPECT_LE(CountWidgets(*again), 501u);
    EXPECT_EQ(log.Count("more than 1000 nodes"), 1u);
  }
}

TEST_F(TreeLoading, APreRenderReferenceAsksTheHandlerForItsImage) {
  WickNode node("PreRenderReference", "icon");
  node.properties.Text("FrameName", "boot").Numbers("UseFrameNameAsAlias", {1}).Numbers("KeepAspectRatio", {1});
  // This node has no FrameName, so there is nothing to ask the handler for.
  WickNode unnamed("PreRenderReference", "blank");
  loader_.LoadFile(PathOf("shop"),
                   StreamOf(WickFile({Node("StackContainer", "page", {node.Bytes(), unnamed.Bytes()}).Bytes()})));
  // Each call builds the page anew, so the image is requested again each time. That lets the same
  // lambda show the result without a handler and then with one. A null result means the page is
  // missing or doesn't hold exactly one child.
  const auto icon = [this]() -> std::shared_ptr<TextureWidget> {
    const auto page = std::static_pointer_cast<StackContainer>(loader_.FindWidget(PathOf("shop/page")));
    // The image without a frame name is left out.
    if (!page || page->GetChildCount() != 1) return nullptr;
    return std::static_pointer_cast<TextureWidget>(page->GetChildAt(0));
  };
  // Without a handler the image stays empty.
  auto empty = icon();
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->GetTexture());
  auto texture = std::make_shared<testkit::SizedTexture>(8, 4);
  std::vector<std::string> asked;
  // The request handler is static and shared by all loaders. This one captures the local texture
  // and list by reference, so it must be set before the page is built and may not outlast this
  // test.
  GUILoader::SetPreRenderImageRequest([&](const kiv::String& name, bool alias, TextureWidget* image) {
    asked.push_back(std::string(name.CStr()) + (alias ? " alias" : ""));
    image->SetTexture(texture);
  });
  auto image = icon();
  // Taken away as soon as the page is built, before the assertions: a failing ASSERT leaves the
  // test at once and would otherwise leave behind a handler that refers to dead locals.
  GUILoader::SetPreRenderImageRequest(nullptr);
  ASSERT_TRUE(image);
  // Exactly one request: the node without a frame name didn't reach the handler. The suffix shows
  // that UseFrameNameAsAlias came through as true.
  EXPECT_EQ(asked, std::vector<std::string>{"boot alias"});
  EXPECT_EQ(image->GetTexture(), texture);
  EXPECT_EQ(image->keepAspectRatio, 1);
  EXPECT_STREQ(image->GetName().CStr(), "icon");
}

TEST_F(TreeLoading, NodesNestedTooDeepEndTheFileWithALogLine) {
  testkit::LogCapture log;
  std::string bytes = Node("Label", "bottom").Bytes();
  // Each turn wraps the bytes so far in another container, so s199 is the outermost and the label
  // lies at the bottom. The 200 must stay above kMaxNodeDepth for the limit to be met at all.
  for (int i = 0; i < 200; ++i) bytes = Node("StackContainer", ("s" + std::to_string(i)).c_str(), {bytes}).Bytes();
  loader_.LoadWidgets(StreamOf(WickFile({bytes, Node("Label", "after").Bytes()})));
  ASSERT_EQ(loader_.RootWidgets().size(), 1u);  // the file ends at the deep node
  ASSERT_TRUE(loader_.RootWidgets()[0]);
  int depth = 0;
  std::shared_ptr<Widget> w = loader_.RootWidgets()[0];
  while (const auto* c = kiv::Cast<WidgetContainer>(w.get())) {
    // The deepest container that was kept has lost its child to the limit, so the walk ends here
    // and not at the label.
    if (c->GetChildCount() == 0) break;
    w = c->GetChildAt(0);
    ++depth;
  }
  // Depth counts steps, not nodes: a chain of kMaxNodeDepth containers is walked in one step
  // fewer.
  EXPECT_EQ(depth, GUILoader::kMaxNodeDepth - 1);
  EXPECT_TRUE(log.Contains("deeper"));
}

TEST_F(TreeLoading, ScrollingSlidingAndSequenceNodesTakeTheirSettings) {
  WickNode scroll("ScrollContainer", "scroll");
  // Several numbers are fractions on purpose, to show how each setting is converted: cut to an
  // integer, tested as a flag, or turned from seconds into milliseconds.
  scroll.properties.Enum("Direction", 1, "Vertical")
      .Numbers("SnapAtChildren", {0.7})
      .Numbers("WrapContent", {1})
      .Numbers("AutoScrollEnabled", {0.6})
      .Enum("AutoScrollMode", 1, "PauseAtStart")
      .Enum("AutoScrollMode", 7, "Sideways")  // unknown: the mode stays
      .Numbers("AutoScrollDelay", {1.5})
      .Numbers("AutoScrollSpeed", {42})
      .Numbers("AutoScrollAccelTime", {250})
      .Numbers("BarVisible", {1})
      .Numbers("BarWidth", {2})
      .Numbers("BarDisplayTime", {0.75});
  WickNode page("PageContainer", "page");
  page.properties.Enum("Direction", 0, "Horizontal");
  WickNode cover("CoverFlowContainer", "cover");
  // The factors are written as percentages and the item scale and ratio as plain numbers. A column
  // count of 0 and a floor of 150 lie outside what the container accepts.
  cover.properties.Enum("Direction", 1, "Vertical")
      .Numbers("SpacingFactor", {25})
      .Numbers("ColumnCount", {0})
      .Numbers("ItemMainScale", {0.5})
      .Numbers("ItemHeightAspectRatio", {2})
      .Numbers("FadeBeginFactor", {40})
      .Numbers("FadeEndFactor", {90})
      .Numbers("FadeFloorFactor", {150});
  WickNode slide("TransformContainer", "slide");
  slide.properties.Numbers("Delay", {100})
      .Numbers("Duration", {300})
      .Enum("TransitionType", 3, "Left")
      .Enum("InterpolationMode", 5, "quadratic_o");
  WickNode still("TransformContainer", "still");
  // The same times as the node above, but no transition, which is the only difference that can
  // explain the missing steps below.
  still.properties.Numbers("Delay", {100}).Numbers("Duration", {300}).Enum("TransitionType", 0, "None");
  WickNode sequence("SequenceContainer", "sequence");
  sequence.properties.Numbers("SequenceDelay", {0.5})
      .Numbers("SequenceDuration", {1})
      .Numbers("InitialScale", {50, 50})
      .Numbers("FinalScale", {100, 100})
      .Enum("PivotH", 1, "Left")
      .Numbers("ContentAngle", {90});
  loader_.LoadWidgets(StreamOf(
      WickFile({scroll.Bytes(), page.Bytes(), cover.Bytes(), slide.Bytes(), still.Bytes(), sequence.Bytes()})));
  // The casts below are static and unchecked, so each index must match the node's place in the
  // list given to WickFile. The count is asserted first because a shorter list would be read past
  // its end.
  ASSERT_EQ(loader_.RootWidgets().size(), 6u);
  const auto s = std::static_pointer_cast<ScrollContainer>(loader_.RootWidgets()[0]);
  EXPECT_EQ(s->GetDirection(), 1);
  EXPECT_EQ(s->GetSnapAtChildren(), 0u);  // 0.7 truncated
  // AutoScrollEnabled was written as 0.6 and still counts as on. Flags are therefore not cut to an
  // integer first, as the 0.7 above was; that would give 0, which is off.
  EXPECT_TRUE(s->wrapContent && s->autoScrollEnabled && s->barVisible);
  EXPECT_EQ(s->autoScrollMode, ScrollContainer::PauseAtStart);
  // The delay is written in seconds and kept in milliseconds: 1.5 becomes 1500. The acceleration
  // time below is in milliseconds already and stays 250, while the bar's display time is converted
  // again, from 0.75 to 750.
  EXPECT_EQ(s->autoScrollDelay, 1500);
  EXPECT_EQ(s->autoScrollSpeed, 42.0f);
  EXPECT_EQ(s->autoScrollAccelTime, 250);
  EXPECT_EQ(s->barWidth, 2.0f);
  EXPECT_EQ(s->barDisplayTime, 750u);
  EXPECT_EQ(std::static_pointer_cast<PageContainer>(loader_.RootWidgets()[1])->GetDirection(), 0);
  const auto c = std::static_pointer_cast<CoverFlowContainer>(loader_.RootWidgets()[2]);
  EXPECT_EQ(c->GetDirection(), 1);
  EXPECT_FLOAT_EQ(c->GetSpacingFactor(), 0.25f);
  // A count of 0 is raised to 1, so the layout has at least one column.
  EXPECT_EQ(c->GetColumnCount(), 1u);
  EXPECT_EQ(c->GetItemMainScale(), 0.5f);
  EXPECT_EQ(c->GetItemHeightRatio(), 2.0f);
  EXPECT_FLOAT_EQ(c->fadeBegin, 0.4f);
  EXPECT_FLOAT_EQ(c->fadeEnd, 0.9f);
  // 150 percent would be 1.5; the floor is held at 1.
  EXPECT_EQ(c->fadeFloor, 1.0f);
  const auto slid = std::static_pointer_cast<TransformContainer>(loader_.RootWidgets()[3]);
  EXPECT_EQ(slid->GetStepCount(), 2u);  // a hold for the delay, then the slide
  EXPECT_EQ(std::static_pointer_cast<TransformContainer>(loader_.RootWidgets()[4])->GetStepCount(), 0u);
  const auto seq = std::static_pointer_cast<SequenceContainer>(loader_.RootWidgets()[5]);
  // The delay is part of the duration: 0.5 s + 1 s = 1500 ms.
  EXPECT_EQ(seq->GetDuration(), 1500u);
  EXPECT_TRUE(seq->IsPaused());
  EXPECT_EQ(seq->pivotH, TransformContainer2::PivotLeft);
  // Sample writes the values for the current time into the container, so it has to be called
  // before the scale is read, and again after each Update.
  seq->Sample();  // at 0: the initial state
  EXPECT_FLOAT_EQ(seq->contentScale.x, 0.5f);
  seq->Play();
  // Of these 1000 ms the first 500 are the delay. The other 500 are half of the 1000 ms run, so
  // the scale stands halfway between 0.5 and 1.0, at 0.75.
  seq->Update(1000);
  seq->Sample();
  EXPECT_FLOAT_EQ(seq->contentScale.x, 0.75f);
  EXPECT_EQ(seq->contentAngle, 0.0f);  // the tracks own the angle; the file's ContentAngle is drawn over
}

TEST_F(TreeLoading, LayoutContainerNodesTakeTheirSettings) {
  WickNode grid("GridContainer", "grid");
  // Two numbers, one for each axis. They go to the grid's cell spacing and not to the single
  // spacing value that every container has.
  grid.properties.Numbers("Spacing", {3, 4})
      .Numbers("ColumnCount", {0})
      .Enum("Direction", 1, "Vertical")
      .Numbers("ItemAspectRatio", {1.5});
  WickNode aspect("AspectRatioContainer", "aspect");
  aspect.properties.Enum("ItemAspectRatioMode", 1, "Vertical")
      .Numbers("ItemAspectRatio", {2})
      .Enum("HorizontalAlignment", 2, "Right")
      .Enum("VerticalAlignment", 1, "Top");
  WickNode fixed("FixedSizeContainer", "fixed");
  fixed.properties.Numbers("EnableFixedWidth", {1}).Numbers("FixedWidthFactor", {40}).Enum("FixedHeightMode", 2, "Max");
  WickNode autoSize("AutoSizeContainer", "auto");
  // A known mode followed by an unknown one: the second must neither replace the first nor reset
  // it to a default.
  autoSize.properties.Enum("UndersizeMode", 3, "Distribute").Enum("UndersizeMode", 9, "Sideways");
  WickNode buttons("ButtonContainer", "buttons");
  buttons.properties.Numbers("TouchAreaGrowFactors", {10, 20, 30, 40}).Numbers("IsCheckBox", {1});
  loader_.LoadWidgets(
      StreamOf(WickFile({grid.Bytes(), aspect.Bytes(), fixed.Bytes(), autoSize.Bytes(), buttons.Bytes()})));
  ASSERT_EQ(loader_.RootWidgets().size(), 5u);
  const auto g = std::static_pointer_cast<GridContainer>(loader_.RootWidgets()[0]);
  EXPECT_EQ(g->GetCellSpacing(), Vec2(3, 4));
  EXPECT_EQ(g->GetSpacing(), 0.0f);  // the container's own spacing is left alone
  // As with the cover flow, a column count of 0 becomes 1.
  EXPECT_EQ(g->GetColumnCount(), 1u);
  EXPECT_EQ(g->GetDirection(), 1);
  EXPECT_EQ(g->GetItemRatio(), 1.5f);
  const auto a = std::static_pointer_cast<AspectRatioContainer>(loader_.RootWidgets()[1]);
  EXPECT_EQ(a->GetRatioMode(), 1);
  EXPECT_EQ(a->GetRatio(), 2.0f);
  EXPECT_EQ(a->GetHorizontalAlignment(), 2);
  EXPECT_EQ(a->GetVerticalAlignment(), 1);
  const auto f = std::static_pointer_cast<FixedSizeContainer>(loader_.RootWidgets()[2]);
  EXPECT_FLOAT_EQ(f->GetWidthFactor(), 0.4f);
  EXPECT_EQ(f->GetHeightMode(), FixedSizeContainer::Max);
  EXPECT_EQ(std::static_pointer_cast<AutoSizeContainer>(loader_.RootWidgets()[3])->GetUndersizeMode(),
            AutoSizeContainer::Distribute);  // the unknown value after it keeps it
  const auto b = std::static_pointer_cast<ButtonContainer>(loader_.RootWidgets()[4]);
  // The settings are checked on the container's first sensor, so the list must not be empty before
  // front() is called.
  ASSERT_FALSE(b->GetSensors().empty());
  const SensorWidget& sensor = *b->GetSensors().front();
  EXPECT_TRUE(sensor.isCheckBox);
  // The four factors are percentages in the order left, right, top, bottom, the same order as
  // margins.
  EXPECT_FLOAT_EQ(sensor.touchGrow.left, 0.1f);
  EXPECT_FLOAT_EQ(sensor.touchGrow.right, 0.2f);
  EXPECT_FLOAT_EQ(sensor.touchGrow.top, 0.3f);
  EXPECT_FLOAT_EQ(sensor.touchGrow.bottom, 0.4f);
}

TEST_F(TreeLoading, LeafNodesAndTextStylesTakeTheirSettings) {
  WickNode style("TextStyle", "title_style");
  // Properties are applied in file order, and the effect's colour and thickness depend on the
  // Style read before them. Moving a line in this chain changes what the style ends up holding.
  style.properties.Text("FontName", "dejavusans.ttf")
      .Numbers("FontHeight", {0.5, 2})
      .Numbers("ShadowColor", {1, 0, 0, 1})  // before the style: dropped
      .Enum("Style", 1, "Shadow")
      .Numbers("OutlineColor", {0, 1, 0, 1})  // not the current effect: dropped
      .Numbers("ShadowThickness", {3})
      .Numbers("PrimaryColor", {1, 1, 1, 0.5});
  WickNode label("Label", "label");
  label.properties.Enum("Alignment", 5, "BottomLeft")
      .Numbers("Margins", {1, 2, 3, 4})  // the label knows MarginFactors only
      .Enum("MarginsUnitType", 1, "Percents")
      .Numbers("MarginFactors", {10, 20, 30, 40})
      .Path("TextStyle", "widgets/title_style")
      .Text("TestString", "Hello")
      .Numbers("Spacing", {1.5});
  WickNode odd("Label", "odd");
  odd.properties.Enum("Alignment", 9, "Sideways");
  WickNode button("Button", "button");
  button.properties.Numbers("Toggleable", {1})
      .Enum("ButtonEventPolicy", 0, "Whatever")
      .Numbers("TouchAreaGrowFactors", {10, 20, 30, 40});
  WickNode progress("Progress", "progress");
  progress.properties.Enum("Direction", 1, "Vertical");
  WickNode toggle("Switch", "switch");
  toggle.properties.Numbers("KnobAspectRatio", {2}).Numbers("DisabledMargin", {10}).Numbers("EnabledMargin", {6});
  WickNode spring("HorizontalSpring", "spring");
  spring.properties.Numbers("MinSize", {3, 9}).Numbers("MaxSize", {7, 9});
  WickNode gauge("CircularProgress", "gauge");
  gauge.properties.Numbers("Enabled", {1}).Numbers("KnobFactor", {20});
  WickNode gradient("Gradient", "gradient");
  gradient.properties.Enum("GradientMode", 1, "Gradient")
      .Colour("GradientColorA", 1, 0, 0, 1)
      .Colour("GradientColorB", 0, 0, 1, 1);
  WickNode movie("Movie", "movie");
  movie.properties.Enum("Fitting", 1, "Fill").Enum("Fitting", 7, "Sideways").Numbers("ClipImage", {1});
  WickNode bar("CircularProgressBar", "bar");
  bar.properties.Numbers("OffsetAngle", {90}).Numbers("MaxAngle", {180});
  WickNode multi("MultiProgress", "multi");
  WickNode area("TextArea", "area");
  area.properties.Numbers("FontHeightFactor", {50}).Enum("Alignment", 1, "TopRight");
  loader_.LoadWidgets(StreamOf(WickFile({style.Bytes(), label.Bytes(), odd.Bytes(), button.Bytes(), progress.Bytes(),
                                         toggle.Bytes(), spring.Bytes(), gauge.Bytes(), gradient.Bytes(), movie.Bytes(),
                                         bar.Bytes(), multi.Bytes(), area.Bytes()})));
  const auto& roots = loader_.RootWidgets();
  // Thirteen nodes, thirteen roots, in the order given above. The unchecked casts below pick each
  // one by index, so a node added in the middle shifts all those after it.
  ASSERT_EQ(roots.size(), 13u);
  // Stops the test at the first null, since the checks below dereference the roots without
  // looking.
  for (const auto& r : roots) ASSERT_TRUE(r);
  // A TextStyle node becomes a label that holds the style; that is how it can sit among the
  // widgets and be found by name.
  const TextStyle& held = std::static_pointer_cast<LabelWidget>(roots[0])->GetTextStyle();
  EXPECT_STREQ(held.fontName.name.CStr(), "dejavusans.ttf");
  EXPECT_EQ(held.minHeight, 0.5f);
  EXPECT_EQ(held.maxHeight, 2.0f);
  EXPECT_EQ(held.effect, TextStyle::Shadow);
  // Both colours in the file were dropped, the first for coming before Style and the second for
  // naming another effect. The thickness came after Style and matches it, so it is kept.
  EXPECT_EQ(held.effectColor, 0u);
  EXPECT_EQ(held.effectThickness, 3u);
  // Alpha is the top byte: 0.5 * 255 = 127.5 is cut to 127, or 0x7F. The three white channels are
  // 0xFF each.
  EXPECT_EQ(held.primaryColor, 0x7FFFFFFFu);
  const auto l = std::static_pointer_cast<LabelWidget>(roots[1]);
  // The stored alignment is not the index written in the file: 5 with the name BottomLeft gives
  // 68. The unknown name "Sideways" leaves the next label at 24.
  EXPECT_EQ(l->GetAlignment(), 68u);
  EXPECT_EQ(l->GetMargins().unitType, MarginsUnitType::Percents);
  EXPECT_FLOAT_EQ(l->GetMargins().left, 0.1f);
  EXPECT_FLOAT_EQ(l->GetMargins().bottom, 0.4f);
  EXPECT_STREQ(l->GetTextStyle().fontName.name.CStr(), "dejavusans.ttf");  // found among the roots
  EXPECT_STREQ(l->GetText().CStr(), "Hello");
  EXPECT_EQ(l->spacing, 1.5f);
  EXPECT_EQ(std::static_pointer_cast<LabelWidget>(roots[2])->GetAlignment(), 24u);
  const auto b = std::static_pointer_cast<ButtonWidget>(roots[3]);
  // An unknown policy name leaves the button with the Normal policy.
  EXPECT_EQ(b->eventPolicy, ButtonWidget::Normal);
  EXPECT_FLOAT_EQ(b->touchGrow.top, 0.3f);
  EXPECT_EQ(std::static_pointer_cast<SliderWidget>(roots[4])->GetKnobAspectRatio(), 0.0f);  // no knob
  EXPECT_EQ(std::static_pointer_cast<SliderWidget>(roots[4])->GetDirection(), 1);
  const auto sw = std::static_pointer_cast<SwitchWidget>(roots[5]);
  EXPECT_EQ(sw->GetKnobAspectRatio(), 2.0f);
  // The disabled margin goes to slot 0 and the enabled one to slot 1. Both are kept as written,
  // not divided by 100.
  EXPECT_EQ(sw->margins[0], 10.0f);
  EXPECT_EQ(sw->margins[1], 6.0f);
  // A horizontal spring takes just the first number of each size. The 9s are dropped, which leaves
  // the height free between 0 and 5000.
  EXPECT_EQ(roots[6]->GetMinSize(), Vec2(3, 0));
  EXPECT_EQ(roots[6]->GetMaxSize(), Vec2(7, 5000));
  EXPECT_FALSE(roots[7]->GetEnabledFlag());  // a gauge, whatever the file says
  EXPECT_FLOAT_EQ(std::static_pointer_cast<CircularSliderWidget>(roots[7])->knobFactor, 0.2f);
  const auto g = std::static_pointer_cast<GradientWidget>(roots[8]);
  // In this mode colour A goes to the top and B to the bottom, and the left colour stays white.
  // The packed values have alpha in the highest byte, then red, green and blue.
  EXPECT_EQ(g->leftColour, GradientWidget::kWhite);
  EXPECT_EQ(g->topColour, 0xFFFF0000u);
  EXPECT_EQ(g->bottomColour, 0xFF0000FFu);
  const auto mv = std::static_pointer_cast<MovieWidget>(roots[9]);
  EXPECT_EQ(mv->fitting, AspectFit::kFill);  // the unknown value after it keeps it
  EXPECT_EQ(mv->clipImage, 1);
  const auto cb = std::static_pointer_cast<CircularProgressBarWidget>(roots[10]);
  // The file gives angles in degrees and the widget keeps radians: 90 becomes pi / 2 and 180
  // becomes pi.
  EXPECT_FLOAT_EQ(cb->offsetAngle, 3.1415927f / 2);
  EXPECT_FLOAT_EQ(cb->maxAngle, 3.1415927f);
  // The node has no properties at all, so three fills are what the widget starts with.
  EXPECT_EQ(std::static_pointer_cast<MultiProgressWidget>(roots[11])->GetFillCount(), 3u);
  EXPECT_EQ(std::static_pointer_cast<TextAreaWidget>(roots[12])->GetAlignment(), 34u);
}

}  // namespace
