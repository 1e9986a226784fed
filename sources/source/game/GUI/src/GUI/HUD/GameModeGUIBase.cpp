#include "GUI/HUD/GameModeGUIBase.h"

#include "Characters/MgrCharacterMain.h"
#include "GameLevel/LevelFrameState.h"
#include "KivSystem/Application.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/PointerEvent.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "mirel/Path.h"

const kiv::String GameModeGUIBase::kScenePath = "ingame_controls/controls";
const kiv::String GameModeGUIBase::kActionSensorName = "action_sensor";

namespace {

LayerManager* g_layers = nullptr;

bool InGameplay() { return LevelFrameState::Instance().applicationMode == kiv::Application::kAppModeGameplay; }

}  // namespace

void GameModeGUIBase::SetLayers(LayerManager* layers) { g_layers = layers; }

GameModeGUIBase::GameModeGUIBase(LevelGameMode& mode) : mode_(mode) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  mirel::Path path;
  path.Parse(kScenePath.CStr(), static_cast<std::uint32_t>(kScenePath.Length()));
  const std::shared_ptr<Widget> scene = gui->loader.FindWidget(path);
  if (kiv::IsKindOf<WidgetContainer>(scene.get())) root_ = std::static_pointer_cast<WidgetContainer>(scene);
  if (root_) {
    const std::shared_ptr<Widget> sensor = root_->FindDescendant(kActionSensorName);
    if (kiv::IsKindOf<SensorWidget>(sensor.get())) actionSensor_ = std::static_pointer_cast<SensorWidget>(sensor);
  }
  if (actionSensor_) {
    pressedConnection_ = actionSensor_->OnPressed->Connect([this](std::shared_ptr<SensorWidget>) { PressAction(); });
    releasedConnection_ =
        actionSensor_->OnReleased->Connect([this](std::shared_ptr<SensorWidget>) { ReleaseAction(); });
    cancelledConnection_ =
        actionSensor_->OnCancelled->Connect([this](std::shared_ptr<SensorWidget>) { ReleaseAction(); });
  }
  gui->unclaimedTouch = [this](const PointerEvent& event) { OnUnclaimedTouch(event); };
  unclaimedInstalled_ = true;
}

GameModeGUIBase::~GameModeGUIBase() {
  if (actionSensor_) {
    actionSensor_->OnPressed->Disconnect(pressedConnection_);
    actionSensor_->OnReleased->Disconnect(releasedConnection_);
    actionSensor_->OnCancelled->Disconnect(cancelledConnection_);
  }
  if (GUIManager* gui = GUIManager::Instance(); gui && unclaimedInstalled_) gui->unclaimedTouch = nullptr;
  ShowOnLayer(false);
}

void GameModeGUIBase::Start() { Update(0); }

void GameModeGUIBase::Update(std::uint32_t) {
  const std::int32_t mode = LevelFrameState::Instance().applicationMode;
  ShowOnLayer(mode == kiv::Application::kAppModeGameplay || mode == kiv::Application::kAppModeScripted);
}

void GameModeGUIBase::ShowOnLayer(bool shown) {
  if (!g_layers || !root_) return;
  BasicOverlayHandler* layer = g_layers->GetLayer(kHudLayer);
  if (!layer) return;
  const bool ours = layer->GetCurrent() == root_ || layer->GetPending() == root_;
  if (shown) {
    if (!ours) g_layers->SetLayerContent(kHudLayer, root_);
    g_layers->ShowLayer(kHudLayer, true, false);
  } else if (ours) {
    // Only this HUD's root is taken down: the screens show their layouts on the same layer.
    g_layers->ShowLayer(kHudLayer, false, false);
    g_layers->SetLayerContent(kHudLayer, nullptr);
  }
}

void GameModeGUIBase::PressAction() {
  if (InGameplay()) {
    if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->ForwardPress();
  }
  actionSignal.Emit();
}

void GameModeGUIBase::ReleaseAction() {
  if (!InGameplay()) return;
  if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->ForwardRelease();
}

void GameModeGUIBase::OnUnclaimedTouch(const PointerEvent& event) {
  switch (event.phase) {
    case PointerPhase::Down:
      if (heldTouches_.insert(event.id).second) PressAction();
      break;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      if (heldTouches_.erase(event.id) > 0) ReleaseAction();
      break;
    case PointerPhase::Move:
      break;
  }
}
