// The game's GUI holder: reachable while it lives, the GUI's root its layers, the pop-up stack a
// PopupStackContainer on the modal pop-up layer that shows only while it holds a pop-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/GuiLayers.h"
#include "GameStates/PopUps/NotificationQueue.h"
#include "GameStates/PopUps/PopupStackContainer.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/LayerStackContainer.h"

namespace {

TEST(GuiLayersTest, HoldsTheLayersAndThePopUpStackWhileItLives) {
  GUIManager gui;
  {
    GuiLayers layers(gui);
    EXPECT_EQ(GuiLayers::Instance(), &layers);
    EXPECT_EQ(layers.Layers().GetLayerContent(GuiLayers::kStackLayer), nullptr);
    layers.Update(0);
    gui.Update(0);
    BasicOverlayHandler* popUps = layers.Layers().GetLayer(GuiLayers::kStackLayer);
    ASSERT_NE(popUps, nullptr);
    EXPECT_EQ(popUps->GetCurrent().get(), &layers.Stack());
    EXPECT_STREQ(layers.Stack().GetTypeName(), "PopupStackContainer");
    EXPECT_FALSE(popUps->IsVisible()) << "an empty stack hides its layer";
    layers.Stack().AddChild(std::make_shared<WidgetContainer>());
    layers.Update(0);
    EXPECT_TRUE(popUps->IsVisible());
    EXPECT_TRUE(popUps->IsModal());
  }
  EXPECT_EQ(GuiLayers::Instance(), nullptr);
}

// Tears down in order: the pop-ups, the transitions (their root's children, then the entries),
// the notifications; the holder stays reachable until the end. (The layers' contents stay with the
// GUI's root, which outlives the holder.)
TEST(GuiLayersTest, TearsDownThePopUpsTransitionsNotificationsAndLayersInThatOrder) {
  GUIManager gui;
  std::vector<std::string> order;
  // A widget that only the holder keeps; its deletion writes its name and whether the holder was
  // still reachable then.
  auto tracked = [&order](const char* name) {
    return std::shared_ptr<WidgetContainer>(new WidgetContainer(), [&order, name](WidgetContainer* widget) {
      order.push_back(std::string(name) + (GuiLayers::Instance() ? "" : " (unreachable)"));
      delete widget;
    });
  };
  {
    GuiLayers layers(gui);
    layers.Stack().AddChild(tracked("pop-up"));
    layers.Transitions().root->AddChild(tracked("transition widget"));
    layers.Transitions().entries.push_back({tracked("transition entry"), {}, nullptr});
    NotificationSource source;
    source.widget = tracked("notification");
    NotificationQueue::Push(layers.Notifications(), source, 3000, 500, 500);
    source.widget.reset();
    layers.Update(0);
    gui.Update(0);
    ASSERT_TRUE(order.empty());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"pop-up", "transition widget", "transition entry", "notification"}));
  EXPECT_EQ(GuiLayers::Instance(), nullptr);
}

}  // namespace
