/*
 * Builds a fixed stack of layers under one root and then steers them by index, which is the
 * layer's place among the root's children. Init has to run first: until then GetLayer finds no
 * root and answers null, so showing a layer or giving it content does nothing. The display size is
 * read once, in Init.
 */
#include "WickLoader/LayerManager.h"

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/DimmingOverlayHandler.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "core/KivString.h"
#include "ios/Display.h"
#include "video/Driver/Driver.h"

LayerManager::~LayerManager() = default;

void LayerManager::Init() {
  root_ = std::make_shared<LayerStackContainer>();
  root_->SetName(kiv::String("layermgr_root"));
  const kiv::video::Driver* driver = kiv::video::Driver::Instance();
  const kiv::Display* display = driver ? driver->GetDisplay() : nullptr;
  const GUIManager* gui = GUIManager::Instance();
  // Without a driver, display or GUI manager no size is set here; at pixelScale 8 a 1280 x 720
  // display gives 160 x 90.
  if (display && gui) {
    const kiv::SizeU32 pixels = display->GetSize();
    const float k = 1.0f / gui->pixelScale;
    root_->SetSize(Vec2{static_cast<float>(pixels.width), static_cast<float>(pixels.height)} * k);
  }
  root_->Update(0);
  for (std::uint32_t i = 0; i < kLayerCount; ++i) {
    std::shared_ptr<BasicOverlayHandler> layer =
        i == kDimmingLayer ? std::make_shared<DimmingOverlayHandler>() : std::make_shared<BasicOverlayHandler>();
    layer->SetName(kiv::String::Format("layermgr_layer%d", static_cast<int>(i)));
    layer->SetVisible(false);
    layer->SetEnabled(false);
    // Appending at the end makes the child index equal i, which GetLayer relies on.
    root_->InsertChild(layer, root_->GetChildCount(), WidgetContainer::InsertAfter);
  }
}

BasicOverlayHandler* LayerManager::GetLayer(std::uint32_t index) const {
  if (!root_) return nullptr;
  return kiv::Cast<BasicOverlayHandler>(root_->GetChildAt(index).get());
}

void LayerManager::ShowLayer(std::uint32_t index, bool visible, bool modal) {
  BasicOverlayHandler* layer = GetLayer(index);
  if (!layer) return;
  layer->SetVisible(visible);
  layer->SetEnabled(visible);
  // The modal flag is taken as passed, even when the layer is being hidden.
  layer->SetModal(modal);
}

void LayerManager::SetLayerContent(std::uint32_t index, std::shared_ptr<Widget> content) {
  if (BasicOverlayHandler* layer = GetLayer(index)) layer->SetPending(std::move(content));
}

std::shared_ptr<Widget> LayerManager::GetLayerContent(std::uint32_t index) const {
  const BasicOverlayHandler* layer = GetLayer(index);
  return layer ? layer->GetChildAt(0) : nullptr;
}

bool LayerManager::IsLayerShown(std::uint32_t index) const {
  const std::shared_ptr<Widget> layer = root_ ? root_->GetChildAt(index) : nullptr;
  return layer && layer->IsOnScreen() && layer->IsVisible();
}
