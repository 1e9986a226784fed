/*
 * Builds the GUI's layer stack, with a pop-up stack between a low and a top queue, and keeps it in
 * step with its contents and the display size. The constructor fills the layers and publishes the
 * instance; Update then runs the queues, drops finished stack entries and shows or hides the
 * stack's layer.
 */
#include "Game/GuiLayers.h"

#include "GameStates/PopUps/NotificationQueue.h"
#include "GameStates/PopUps/PopUpContainer.h"
#include "GameStates/PopUps/PopupStackContainer.h"
#include "KivSystem/System.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "ios/Display.h"
#include "video/Painter.h"

namespace {
GuiLayers* g_instance = nullptr;
}  // namespace

GuiLayers::GuiLayers(GUIManager& gui)
    : layers_(std::make_unique<LayerManager>()),
      lowQueue_(std::make_unique<PopUpContainer>()),
      stack_(std::make_shared<PopupStackContainer>()),
      topQueue_(std::make_unique<PopUpContainer>()),
      notifications_(std::make_unique<NotificationQueue>()),
      painter_(std::make_unique<kiv::video::Painter>(4096, 256, 256)) {
  transitions_.root = std::make_shared<WidgetContainer>();
  // The display size is fitted before the layers are initialised and their root is handed to the
  // GUI.
  ResizeToDisplay(gui);
  layers_->Init();
  gui.SetRoot(layers_->GetRoot());
  layers_->SetLayerContent(kLowQueueLayer, lowQueue_->Container());
  layers_->ShowLayer(kLowQueueLayer, false, false);
  stack_->SetName(kiv::String(kStackName));
  layers_->SetLayerContent(kStackLayer, stack_);
  layers_->ShowLayer(kStackLayer, true, true);
  layers_->SetLayerContent(kTopQueueLayer, topQueue_->Container());
  layers_->ShowLayer(kTopQueueLayer, true, false);
  g_instance = this;
}

GuiLayers::~GuiLayers() {
  // The stack's layer still holds the container: its pop-ups go now, not with the layers.
  stack_->RemoveAllChildren();
  stack_.reset();
  lowQueue_.reset();
  topQueue_.reset();
  if (transitions_.root) transitions_.root->RemoveAllChildren();
  transitions_.entries.clear();
  transitions_.root.reset();
  notifications_.reset();
  layers_.reset();
  painter_.reset();
  // When a new object replaces an old one by assignment, the new constructor runs before the old
  // destructor, so the pointer is cleared only if it still names this object.
  if (g_instance == this) g_instance = nullptr;
}

GuiLayers* GuiLayers::Instance() { return g_instance; }

void GuiLayers::Update(std::uint32_t ms) {
  lowQueue_->Update(ms);
  topQueue_->Update(ms);
  // Walks from the last child down, since a removal shifts the later indices: with entries 1 and 2
  // of three empty, 2 goes first and 1 keeps its place. An empty stack skips the loop.
  for (std::uint32_t i = stack_->GetChildCount(); i-- > 0;) {
    const std::shared_ptr<Widget> entry = stack_->GetChildAt(i);
    const auto* entryContainer = kiv::Cast<WidgetContainer>(entry.get());
    const std::shared_ptr<Widget> transform =
        entryContainer ? entryContainer->FindChild(kiv::String(kTransformName)) : nullptr;
    const auto* transformContainer = kiv::Cast<WidgetContainer>(transform.get());
    // An entry goes once its transform container has no children left; an entry without such a
    // container stays.
    if (transformContainer && transformContainer->GetChildCount() == 0) stack_->RemoveChildAt(i);
  }
  const std::uint32_t count = stack_->GetChildCount();
  // The layer is touched only when the count differs from the last one seen: going from 1 to 0
  // hides it, and an unchanged count costs nothing.
  if (count == stackCount_) return;
  stackCount_ = count;
  layers_->ShowLayer(kStackLayer, count > 0, true);
}

void GuiLayers::ResizeToDisplay(GUIManager& gui) {
  kiv::Display* display = kiv::System::GetSubsystem(0);
  if (!display) return;
  const kiv::SizeU32 size = display->GetSize();
  // A false result ends the work here, so the layout is not redone.
  if (!gui.FitToDisplay(static_cast<float>(size.width), static_cast<float>(size.height))) return;
  // A new size (a resized window): the layers' root takes it, and its layout passes it to the
  // layers and the scenes they show, which lay out again for it.
  if (const std::shared_ptr<LayerStackContainer>& root = layers_ ? layers_->GetRoot() : nullptr) {
    root->SetSize(gui.screenSize);
    root->UpdateLayout(true);
  }
}
