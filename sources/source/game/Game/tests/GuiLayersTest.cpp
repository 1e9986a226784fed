// The game's GUI holder: reachable while it lives, the GUI's root its layers, the pop-up stack a
// PopupStackContainer on the modal pop-up layer that shows only while it holds a pop-up.
#include <gtest/gtest.h>

#include <memory>

#include "Game/GuiLayers.h"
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

}  // namespace
