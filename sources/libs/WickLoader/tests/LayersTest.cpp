// Stack containers and the GUI layers: stack layout and clones, type identities, the layer
// manager's 16 layers, touches through modal and disabled layers, content swaps with and without
// transitions, and the pop-up layer's veil.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WickLoader/LayerManager.h"
#include "Probe.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/DimmingOverlayHandler.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "WickLoader/Widgets/MarginContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/StaticStackContainer.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"

namespace {

using wick_test::Probe;

using LayersTest = testkit::GuiFixture;

// The container has no children and so nothing to animate: appearing and disappearing each end at
// its next update, which lets the tests count updates exactly.
std::shared_ptr<TransitionContainer> Transitioning(const char* name) {
  auto t = std::make_shared<TransitionContainer>();
  t->SetName(kiv::String(name));
  return t;
}

// Percentage margins are a share of the stack's own size, so the minimum is found by division: at
// height 50 the margins take 5 above and 5 below and leave the 40 that the tall child needs. The
// first two margin values act vertically and the last two horizontally. The positions and sizes
// given to the children are overwritten by the layout.
TEST_F(LayersTest, StackPutsEveryChildAtTheInnerAreaAndNeedsItsLargestMinimum) {
  auto stack = std::make_shared<StackContainer>();
  stack->SetMargins({MarginsUnitType::Percents, 0.1f, 0.1f, 0, 0});
  auto tall = Probe::Make("tall", {7, 7}, {1, 1});
  tall->SetMinSize({5, 40});
  auto small = Probe::Make("small", {7, 7}, {1, 1});
  small->SetMaxSize({10, 10});
  stack->AddChild(tall);
  stack->AddChild(small);
  stack->UpdateLayout(false);
  EXPECT_FLOAT_EQ(stack->GetChildrenMinSize().y, 50.0f);  // 40 / (1 - 0.2)
  EXPECT_FLOAT_EQ(stack->GetSize().y, 50.0f);
  EXPECT_FLOAT_EQ(tall->GetPosition().y, 5.0f);
  EXPECT_FLOAT_EQ(tall->GetSize().y, 40.0f);
  // With room to spare the margins grow too: 0.1 * 200 = 20 at the top and at the bottom leaves
  // 160, and the full width of 100 as the side margins are 0.
  stack->SetSize({100, 200});
  stack->UpdateLayout(false);
  EXPECT_FLOAT_EQ(tall->GetPosition().y, 20.0f);
  EXPECT_FLOAT_EQ(tall->GetSize().x, 100.0f);
  EXPECT_FLOAT_EQ(tall->GetSize().y, 160.0f);
  // Not centred: a child that cannot grow sits at the top-left corner.
  EXPECT_FLOAT_EQ(small->GetPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(small->GetPosition().y, 20.0f);
  EXPECT_FLOAT_EQ(small->GetSize().x, 10.0f);
}

// The child goes exactly to childPosition with childSize. The margins of 5 do not shift it to (8,
// 9), and its size adds nothing to the minimum the stack reports.
TEST_F(LayersTest, StaticStackPlacesChildrenWhereItsOwnerSays) {
  StaticStackContainer stack;
  stack.SetMargins({MarginsUnitType::Millimeters, 5, 5, 5, 5});
  stack.childPosition = {3, 4};
  stack.childSize = {20, 30};
  auto a = Probe::Make("a", {0, 0}, {1, 1});
  stack.AddChild(a);
  stack.UpdateLayout(false);
  EXPECT_FLOAT_EQ(a->GetPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(a->GetPosition().y, 4.0f);
  EXPECT_FLOAT_EQ(a->GetSize().y, 30.0f);
  EXPECT_FLOAT_EQ(stack.GetChildrenMinSize().x, 0.0f);
}

// A clone's type can differ from its source: the stack types in this table other than the margin
// container clone to a plain StackContainer. The dimming handler also reports its base's type
// name, so the name alone cannot tell the two layer types apart.
TEST_F(LayersTest, TypeIdentitiesAndClones) {
  struct Row {
    std::shared_ptr<Widget> widget;
    const char* name;
    // Whether the widget counts as a StackContainer and as a BasicOverlayHandler. Both answers
    // include derived types.
    bool stack, layer;
    const char* cloneName;
  } rows[] = {
      {std::make_shared<StackContainer>(), "StackContainer", true, false, "StackContainer"},
      {std::make_shared<MarginContainer>(), "MarginContainer", true, false, "MarginContainer"},
      {std::make_shared<StaticStackContainer>(), "StaticStackContainer", true, false, "StackContainer"},
      {std::make_shared<LayerStackContainer>(), "LayerStackContainer", true, false, "StackContainer"},
      {std::make_shared<BasicOverlayHandler>(), "BasicOverlayHandler", true, true, "StackContainer"},
      {std::make_shared<DimmingOverlayHandler>(), "BasicOverlayHandler", true, true, "StackContainer"},
      {std::make_shared<TransitionContainer>(), "TransitionContainer", true, false, "StackContainer"},
      {std::make_shared<WidgetContainer>(), "WidgetContainer", false, false, "WidgetContainer"},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(r.widget->GetTypeName(), r.name);
    EXPECT_EQ(kiv::IsKindOf<StackContainer>(r.widget.get()), r.stack) << r.name;
    EXPECT_EQ(kiv::IsKindOf<BasicOverlayHandler>(r.widget.get()), r.layer) << r.name;
    EXPECT_TRUE(kiv::IsKindOf<WidgetContainer>(r.widget.get())) << r.name;
    EXPECT_TRUE(kiv::IsKindOf<Widget>(r.widget.get())) << r.name;
    EXPECT_STREQ(r.widget->Clone()->GetTypeName(), r.cloneName) << r.name;
  }
  // The temporary stack and its clone live until the end of this statement, so the raw pointer is
  // valid during the check.
  EXPECT_FALSE(kiv::IsKindOf<MarginContainer>(StackContainer().Clone().get()));
  // A margin container's clone keeps its children and settings.
  MarginContainer margins;
  margins.SetMargins({MarginsUnitType::Millimeters, 1, 2, 3, 4});
  margins.AddChild(Probe::Make("inside", {0, 0}, {1, 1}));
  const std::shared_ptr<Widget> copy = margins.Clone();
  // The clone comes back as a Widget, so it is cast by the library's own type identity before its
  // margins are read. A null result would mean that the clone lost its type.
  auto* m = kiv::Cast<MarginContainer>(copy.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetMargins(), margins.GetMargins());
  EXPECT_NE(m->FindChild(kiv::String("inside")), nullptr);
}

TEST_F(LayersTest, InitBuildsSixteenHiddenLayersWithTheDimmingLayerAt11) {
  const auto& root = layers_.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName().CStr(), "layermgr_root");
  // The root is sized in GUI units: the 1024 x 768 pixel screen divided by the pixel scale.
  EXPECT_FLOAT_EQ(root->GetSize().x, 1024 / gui_.pixelScale);
  EXPECT_FLOAT_EQ(root->GetSize().y, 768 / gui_.pixelScale);
  ASSERT_EQ(root->GetChildCount(), 16u);
  for (std::uint32_t i = 0; i < 16; ++i) {
    const std::shared_ptr<Widget> layer = root->GetChildAt(i);
    EXPECT_EQ(std::string(layer->GetName().CStr()), "layermgr_layer" + std::to_string(i));
    EXPECT_STREQ(layer->GetTypeName(), "BasicOverlayHandler");
    EXPECT_FALSE(layer->IsVisible()) << i;
    EXPECT_FALSE(layer->GetEnabledFlag()) << i;
    EXPECT_FALSE(layers_.GetLayer(i)->IsModal()) << i;
    EXPECT_EQ(layers_.GetLayerContent(i), nullptr) << i;
    EXPECT_FALSE(layers_.IsLayerShown(i)) << i;
  }
  // Which layer dims shows in its drawing: make every layer modal with a content and look.
  for (std::uint32_t i = 0; i < 16; ++i) {
    layers_.ShowLayer(i, true, true);
    layers_.SetLayerContent(i, Probe::Make("content", {0, 0}, {1, 1}));
  }
  // Contents are attached during an update, and a fade lasts 1000 ms, so after these two updates
  // any veil is at full strength.
  gui_.Update(1000);
  gui_.Update(1000);
  kiv::video::Painter painter(5000, 100, 100);
  gui_.Render(painter, 0);
  const testkit::PainterRecord record(painter);
  // The contents draw nothing here, so the single command is the veil, and only one of the sixteen
  // layers dims. Its colour is black at alpha 127.
  ASSERT_EQ(record.commands.size(), 1u);
  EXPECT_EQ(record.commands[0].vertices[0].Argb(), 0x7F000000u);
  EXPECT_EQ(record.MaterialOf(record.commands[0]).variantKey, kPrimitiveKey);
}

// Valid indexes are 0 to 15. With 16, the first one past the end, or the largest 32-bit value,
// setters do nothing and getters answer null or false.
TEST_F(LayersTest, LayerIndexesAreChecked) {
  layers_.ShowLayer(16, true, true);
  layers_.ShowLayer(0xFFFFFFFFu, true, true);
  layers_.SetLayerContent(16, Probe::Make("x", {0, 0}, {1, 1}));
  EXPECT_EQ(layers_.GetLayerContent(16), nullptr);
  EXPECT_EQ(layers_.GetLayer(16), nullptr);
  EXPECT_FALSE(layers_.IsLayerShown(16));
  // A bad index must not wrap round or be clamped to a real layer, so every real one is still
  // hidden.
  for (std::uint32_t i = 0; i < 16; ++i) EXPECT_FALSE(layers_.GetLayer(i)->IsVisible());
  // A manager without its layers built takes the same calls: showing a layer has no effect and its
  // content reads as null.
  LayerManager uninitialised;
  uninitialised.ShowLayer(0, true, false);
  EXPECT_EQ(uninitialised.GetLayerContent(0), nullptr);
}

// AddChild returns the new child's index, or -1 when it refuses. The root takes only overlay
// handlers, so a probe and even a plain stack are turned away, while an extra handler lands at
// index 16, after the sixteen built-in ones.
TEST_F(LayersTest, LayersHoldOnlyTheirOwnContent) {
  const auto& root = layers_.GetRoot();
  EXPECT_EQ(root->AddChild(Probe::Make("not a layer", {0, 0}, {1, 1})), -1);
  EXPECT_EQ(root->AddChild(std::make_shared<StackContainer>()), -1);
  auto extra = std::make_shared<BasicOverlayHandler>();
  extra->SetName(kiv::String("extra"));
  EXPECT_EQ(root->AddChild(extra), 16);
  BasicOverlayHandler* layer = layers_.GetLayer(2);
  const auto content = Probe::Make("content", {0, 0}, {1, 1});
  // A layer refuses children added directly. Content gets in through SetLayerContent followed by
  // an update, which keeps the layer at one child and its swaps in order.
  EXPECT_EQ(layer->AddChild(Probe::Make("other", {0, 0}, {1, 1})), -1);
  EXPECT_EQ(layer->InsertChild(content, 0, WidgetContainer::InsertBefore), -1);
  layers_.SetLayerContent(2, content);
  gui_.Update(0);
  ASSERT_EQ(layers_.GetLayerContent(2), content);
  // Both removal calls leave the content in place: the way to empty a layer is to set its content
  // to null.
  layer->RemoveChild(content);
  layer->RemoveChildAt(0);
  EXPECT_EQ(layers_.GetLayerContent(2), content);
  // Nor can another container take it away.
  WidgetContainer thief;
  // The refused call must also leave the old link untouched, so the parent pointer and the layer's
  // child count are both checked.
  EXPECT_EQ(thief.AddChild(content), -1);
  EXPECT_EQ(content->GetParentPointer(), layer);
  EXPECT_EQ(layer->GetChildCount(), 1u);
}

// Layer 5 lies above layer 2. The probes log a touch without using it up, so "high D1 low D1"
// shows the Down of touch 1 reaching both in that order, and a missing name shows where it was
// stopped.
TEST_F(LayersTest, TouchesGoFromTheTopLayerDownUntilAModalLayer) {
  std::string log;
  const auto low = Probe::Make("low", {0, 0}, {50, 50}, &log);
  const auto high = Probe::Make("high", {0, 0}, {50, 50}, &log);
  layers_.SetLayerContent(2, low);
  layers_.SetLayerContent(5, high);
  struct Row {
    const char* what;
    bool lowShown, highShown, highEnabled, highModal, highFilled;
    const char* log;
  } rows[] = {
      {"both shown: the higher one first", true, true, true, false, true, "high D1 low D1"},
      {"a modal layer keeps the touch even unused", true, true, true, true, true, "high D1"},
      {"a shown but disabled layer gets nothing", true, true, false, false, true, "low D1"},
      {"an enabled layer without content is skipped", true, true, true, false, false, "low D1"},
      {"a hidden layer takes no touches", true, false, false, false, true, "low D1"},
  };
  for (const Row& r : rows) {
    layers_.ShowLayer(2, r.lowShown, false);
    layers_.ShowLayer(5, r.highShown, r.highModal);
    // This has to follow ShowLayer, which sets the enabled flag of a layer it shows and would undo
    // the disabling.
    layers_.GetLayer(5)->SetEnabled(r.highEnabled);
    layers_.SetLayerContent(5, r.highFilled ? high : nullptr);
    // The content change takes effect only in an update. The log is cleared after it, so that it
    // holds nothing but the touch that follows.
    gui_.Update(0);
    log.clear();
    gui_.HandlePointerEvent(testkit::Touch(1, PointerPhase::Down, {10, 10}));
    EXPECT_EQ(log, r.log) << r.what;
  }
}

// Advance moves one state along the ring from Hidden through Appearing, Shown and Disappearing
// back to Hidden. Touches are on in Shown alone, so content that is still moving cannot be
// pressed.
TEST_F(LayersTest, TransitionCycleTurnsTouchesOnOnlyWhileShown) {
  TransitionContainer t;
  EXPECT_EQ(t.GetState(), TransitionContainer::Hidden);
  EXPECT_FALSE(t.IsEnabled());
  const TransitionContainer::State cycle[] = {TransitionContainer::Appearing, TransitionContainer::Shown,
                                              TransitionContainer::Disappearing, TransitionContainer::Hidden};
  for (TransitionContainer::State s : cycle) {
    t.Advance();
    EXPECT_EQ(t.GetState(), s);
    EXPECT_EQ(t.IsEnabled(), s == TransitionContainer::Shown);
  }
  // Two steps lead from Hidden to Shown; Reset then goes straight back to Hidden without passing
  // through Disappearing.
  t.Advance();
  t.Advance();
  t.Reset();
  EXPECT_EQ(t.GetState(), TransitionContainer::Hidden);
  EXPECT_FALSE(t.IsEnabled());
  // With nothing to animate, appearing and disappearing last one update each.
  t.Advance();
  t.Update(16);
  EXPECT_EQ(t.GetState(), TransitionContainer::Shown);
  // Time alone does not end the Shown state; it takes another Advance.
  t.Update(16);
  EXPECT_EQ(t.GetState(), TransitionContainer::Shown);
  t.Advance();
  t.Update(16);
  EXPECT_EQ(t.GetState(), TransitionContainer::Hidden);
}

// A swap between transitioning contents takes two updates: in the first the old one is told to go
// and its own update hides it, in the second it is removed and the new one inserted.
// GetLayerContent reports what the layer holds now, not what was last asked for.
TEST_F(LayersTest, ATransitioningContentDisappearsBeforeTheNextAppears) {
  const auto a = Transitioning("a"), b = Transitioning("b");
  layers_.SetLayerContent(3, a);
  // One update is enough for the first content: the empty layer inserts it and tells it to appear,
  // and the content's own update then finishes the appearing.
  gui_.Update(16);
  ASSERT_EQ(layers_.GetLayerContent(3), a);
  EXPECT_EQ(a->GetState(), TransitionContainer::Shown);
  layers_.SetLayerContent(3, b);
  gui_.Update(16);  // a is told to disappear, and (with nothing to animate) is hidden by its update
  EXPECT_EQ(layers_.GetLayerContent(3), a);
  EXPECT_EQ(a->GetState(), TransitionContainer::Hidden);
  EXPECT_EQ(b->GetState(), TransitionContainer::Hidden);
  EXPECT_EQ(b->GetParentPointer(), nullptr);
  gui_.Update(16);  // a is removed, b reset, told to appear and inserted
  EXPECT_EQ(layers_.GetLayerContent(3), b);
  EXPECT_EQ(a->GetParentPointer(), nullptr);
  EXPECT_EQ(b->GetState(), TransitionContainer::Shown);
  // While the old content still disappears, the layer waits.
  b->Advance();  // disappearing, as if its animation were still playing
  const auto c = Transitioning("c");
  layers_.SetLayerContent(3, c);
  gui_.Update(16);  // b's own update then ends its disappearing
  EXPECT_EQ(layers_.GetLayerContent(3), b);
  EXPECT_EQ(c->GetParentPointer(), nullptr);
  // Now b is hidden, so it can be removed and c put in its place. Had the layer advanced b during
  // the wait, b would have been cut off before its animation ended.
  gui_.Update(16);
  EXPECT_EQ(layers_.GetLayerContent(3), c);
  // Closing: the shown content disappears and the layer ends empty.
  layers_.SetLayerContent(3, nullptr);
  gui_.Update(16);
  EXPECT_EQ(layers_.GetLayerContent(3), c);
  EXPECT_EQ(c->GetState(), TransitionContainer::Hidden);
  // Closing takes the same two updates as a swap, except that nothing is inserted in the second.
  gui_.Update(16);
  EXPECT_EQ(layers_.GetLayerContent(3), nullptr);
  EXPECT_EQ(layers_.GetLayer(3)->GetCurrent(), nullptr);
}

// Content that is not a transition container has no state to wait for, so the old one is removed
// and the new one inserted within the same update, even one of 0 ms.
TEST_F(LayersTest, APlainContentAppearsAtTheNextUpdateAndIsReplacedAtOnce) {
  const auto a = Probe::Make("a", {0, 0}, {1, 1}), b = Probe::Make("b", {0, 0}, {1, 1});
  layers_.SetLayerContent(4, a);
  EXPECT_EQ(layers_.GetLayerContent(4), nullptr);
  gui_.Update(0);
  EXPECT_EQ(layers_.GetLayerContent(4), a);
  layers_.SetLayerContent(4, b);
  gui_.Update(0);
  EXPECT_EQ(layers_.GetLayerContent(4), b);
  EXPECT_EQ(a->GetParentPointer(), nullptr);
  EXPECT_EQ(layers_.GetLayer(4)->GetChildCount(), 1u);
  // A transitioning content that was hidden while still asked for is shown again.
  const auto t = Transitioning("t");
  layers_.SetLayerContent(4, t);
  gui_.Update(0);
  // The first step takes t from Shown to Disappearing and the second to Hidden, while it remains
  // the content asked for. The next update finds it hidden and makes it appear again.
  t->Advance();
  t->Advance();  // hidden, still pending
  gui_.Update(0);
  EXPECT_EQ(layers_.GetLayerContent(4), t);
  EXPECT_EQ(t->GetState(), TransitionContainer::Shown);
}

// Being shown takes two things: the layer's visible flag and an overlap with the GUI's visible
// rectangle. Only the rectangle changes between the checks, so the answer turns false with the
// flag still set.
TEST_F(LayersTest, ShownMeansVisibleAndOnScreen) {
  layers_.ShowLayer(6, true, false);
  gui_.Update(0);
  EXPECT_TRUE(layers_.IsLayerShown(6));
  EXPECT_TRUE(layers_.GetLayer(6)->GetEnabledFlag());
  gui_.visibleRect = {-10, -10, 0, 0};  // the layers lie right and below of it
  EXPECT_FALSE(layers_.IsLayerShown(6));
}

TEST_F(LayersTest, PopUpLayerVeilFadesInToHalfOpaqueBlackAndOutAgain) {
  const auto content = Probe::Make("pop-up", {0, 0}, {10, 10});
  // Draws the GUI without updating it, so looking at the veil does not move its fade. The veil is
  // recognised as a black shape reaching the screen's far corner at (1024, 768), which the 10 x 10
  // content cannot match.
  const auto veilAlpha = [&]() -> int {
    kiv::video::Painter painter(5000, 100, 100);
    gui_.Render(painter, 0);
    const testkit::PainterRecord record(painter);
    for (const auto& c : record.commands) {
      if ((c.vertices[0].Argb() & 0x00FFFFFFu) == 0 && c.MaxX() == 1024.0f && c.MaxY() == 768.0f) {
        return static_cast<int>(c.vertices[0].Alpha());
      }
    }
    return -1;  // no veil drawn
  };
  // The layer is handed out as its base type and its type name is the base's as well. The cast is
  // valid because the layer at this index is built as a dimming handler.
  auto* layer = static_cast<DimmingOverlayHandler*>(layers_.GetLayer(LayerManager::kDimmingLayer));
  // The rows run in order on one layer and each starts from the level the last one left, so 100 ms
  // and then 900 ms make up one whole fade. Dimming needs both a modal layer and a content; losing
  // either starts the fade out. The way out follows the same curve: after 100 ms 0.9^8 = 0.4305 of
  // the veil is left. Of a full alpha of 127 that is about 54.7, cut down to 54. At level 0 no
  // veil is drawn at all, hence -1 and not 0.
  struct Row {
    const char* what;
    bool modal, filled;
    std::uint32_t ms;
    float level;
    int alpha;
  } rows[] = {
      {"non-modal with content: never dims", false, true, 1000, 0.0f, -1},
      // The octic ease-out: 1 - 0.9^8 of the way after a tenth of the time.
      {"modal: most of the way after 100 ms", true, true, 100, 0.5695329f, 72},
      {"modal: full after 1000 ms", true, true, 900, 1.0f, 127},
      {"stays full", true, true, 3000, 1.0f, 127},
      {"closed: fading out", true, false, 100, 0.4304671f, 54},
      {"closed: gone after the rest of 1000 ms", true, false, 900, 0.0f, -1},
      {"modal again, then no longer modal", true, true, 1000, 1.0f, 127},
      {"not modal: fades out", false, true, 1000, 0.0f, -1},
  };
  for (const Row& r : rows) {
    // Both settings come before the update, so that the whole of the row's time counts towards the
    // new target.
    layers_.ShowLayer(LayerManager::kDimmingLayer, true, r.modal);
    layers_.SetLayerContent(LayerManager::kDimmingLayer, r.filled ? content : nullptr);
    gui_.Update(r.ms);
    EXPECT_NEAR(layer->GetDimLevel(), r.level, 1e-6f) << r.what;
    EXPECT_EQ(veilAlpha(), r.alpha) << r.what;
  }
}

}  // namespace
