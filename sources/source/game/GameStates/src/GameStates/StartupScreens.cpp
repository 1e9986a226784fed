/*
 * Shows the splash layouts at start-up and feeds the screens that follow. ScreenRoot loads a
 * layout, fits it to the screen and puts it on layer 0 of the layer manager given to SetLayers,
 * which all roots share. GS_SplashLoader queues its screens one by one while it is on top and the
 * managers are ready. GS_Splash checks the free space and asks to close, at once or after a pop-up
 * about missing space.
 */
#include "GameStates/StartupScreens.h"

#include <utility>

#include "WickLoader/GUIManager.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "GameModes/PopUpGate.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "ios/PlatformQueries.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "mirel/Path.h"

namespace {
// A plain pointer, not owned, so the manager must outlive its use by the roots. Until it is set,
// Show and Hide do nothing.
LayerManager* g_layers = nullptr;
// The layer the screens' layouts take.
constexpr std::uint32_t kScreenLayer = 0;
// The back key's event type.
constexpr std::int32_t kBackEvent = 11;
}  // namespace

ScreenRoot::~ScreenRoot() = default;

void ScreenRoot::SetLayers(LayerManager* layers) { g_layers = layers; }

LayerManager* ScreenRoot::Layers() { return g_layers; }

const std::shared_ptr<WidgetContainer>& ScreenRoot::LoadScene(const kiv::String& path) {
  std::shared_ptr<WidgetContainer> found;
  if (GUIManager* gui = GUIManager::Instance()) {
    mirel::Path parsed;
    parsed.Parse(path.CStr(), static_cast<std::uint32_t>(path.Length()));
    const std::shared_ptr<Widget> widget = gui->loader.FindWidget(parsed);
    if (kiv::IsKindOf<WidgetContainer>(widget.get())) found = std::static_pointer_cast<WidgetContainer>(widget);
  }
  // A failed load passes null on, so the caller can test the returned reference; it refers to
  // scene_ and changes with the next scene.
  SetScene(found);
  return scene_;
}

void ScreenRoot::SetScene(const std::shared_ptr<WidgetContainer>& scene) {
  if (scene == scene_) return;
  scene_ = scene;
  if (!scene_) return;
  // The size is set before the layout update, so the update works with the screen's size.
  if (GUIManager* gui = GUIManager::Instance()) scene_->SetSize(gui->screenSize);
  scene_->UpdateLayout(true);
  // The transition container is reused and emptied first, so it holds only the newest scene.
  if (root_) {
    root_->Clear();
  } else {
    root_ = std::make_shared<TransitionContainer>();
  }
  AttachScene(root_, scene_);
}

void ScreenRoot::AttachScene(const std::shared_ptr<TransitionContainer>& root,
                             const std::shared_ptr<WidgetContainer>& scene) {
  if (root && scene) root->AddChild(scene);
}

void ScreenRoot::Clear() {
  scene_.reset();
  root_.reset();
}

void ScreenRoot::Show() {
  if (!scene_ || !g_layers) return;
  g_layers->SetLayerContent(kScreenLayer, scene_);
  g_layers->ShowLayer(kScreenLayer, true, false);
}

void ScreenRoot::Hide() {
  if (!scene_ || !g_layers) return;
  // A layout shown in this same step is still the layer's pending content.
  const BasicOverlayHandler* layer = g_layers->GetLayer(kScreenLayer);
  const bool ours = g_layers->GetLayerContent(kScreenLayer) == scene_ || (layer && layer->GetPending() == scene_);
  // If another screen has already put its layout on the layer, going on here would take that
  // layout away instead.
  if (!ours) return;
  g_layers->ShowLayer(kScreenLayer, false, false);
  g_layers->SetLayerContent(kScreenLayer, nullptr);
}

GS_SplashLoader::GS_SplashLoader(std::vector<ScreenPtr> screens, ManagersHook managersReady)
    : GameState(kStateId), screens_(std::move(screens)), managersReady_(std::move(managersReady)) {}

bool GS_SplashLoader::HandleEvent(EventRecord& event) {
  // The back key is swallowed while the loader handles events; other types are reported as not
  // handled.
  if (event.type != kBackEvent) return false;
  event.handled = true;
  return true;
}

void GS_SplashLoader::OnActivate(std::int32_t) {
  // The layout is loaded once and reused on later activations; after a failed load the next
  // activation tries again.
  if (!root_.Scene()) {
    if (!root_.LoadScene(kSplashScene)) {
      KIV_LOG(kiv::kLogWarning, "[GS_SplashLoader] no layout '%s'", kSplashScene.CStr());
      return;
    }
    // The loading line stays hidden while the splash feeds the start-up screens.
    if (const auto* container = kiv::Cast<WidgetContainer>(root_.Scene().get())) {
      if (const std::shared_ptr<Widget> line = container->FindDescendant(kiv::String("mc2"))) line->SetVisible(false);
    }
  }
  root_.Show();
  KIV_LOG(kiv::kLogInfo, "[GS_SplashLoader] shows '%s'", kSplashScene.CStr());
}

void GS_SplashLoader::OnDeactivate() { root_.Hide(); }

void GS_SplashLoader::Update(std::uint32_t) {
  // The first update only clears the flag, so the managers are asked from the second on.
  if (firstUpdate_) {
    firstUpdate_ = false;
    return;
  }
  if (!managersReady_ || !managersReady_()) return;
  if (cursor_ >= screens_.size()) return;
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  // While another screen covers the loader, nothing more is queued.
  if (stack.empty() || stack.back()->id != kStateId) return;
  screens->QueueScreen(screens_[cursor_++], 0);
}

GS_Splash::GS_Splash() : GameState(kStateId) {}

GS_Splash::~GS_Splash() = default;

void GS_Splash::OnEnter(std::int32_t) {
  KIV_LOG(kiv::kLogInfo, "[GS_Splash] the free space is checked");
  if (!entered_) {
    entered_ = true;
    if (root_.LoadScene(kSplashScene)) {
      if (const auto* container = kiv::Cast<WidgetContainer>(root_.Scene().get()))
        if (const std::shared_ptr<Widget> line = container->FindDescendant(kiv::String("mc2"))) line->SetVisible(false);
    }
  }
  // Exactly kMinFreeSpace bytes is not enough. With more, the screen asks to close at once and
  // makes no pop-up.
  if (ios::GetFreeDiskSpace() > kMinFreeSpace) {
    RequestClose();
    return;
  }
  KIV_LOG(kiv::kLogWarning, "[GS_Splash] %llu bytes free: not enough space",
          static_cast<unsigned long long>(ios::GetFreeDiskSpace()));
  // The close handler is connected before the pop-up is queued, so an early close is not missed.
  popUp_ = std::make_shared<GS_PopUpNotEnoughSpace>();
  // The connection ends with this screen.
  connections_ += popUp_->closedSignal.Connect([this](const std::shared_ptr<GS_PopUp>&) { RequestClose(); });
  if (PopUpGate* gate = PopUpGate::Instance()) {
    gate->AddPopUp(popUp_, kPopUpPriority, GS_PopUp::kPopUpLayer);
  } else if (ScreenGroup* group = ScreenGroup::Instance()) {
    group->AddScreen(popUp_, kPopUpPriority, GS_PopUp::kPopUpLayer);
  } else {
    KIV_LOG(kiv::kLogWarning, "[GS_Splash] no pop-up queue: the start goes on");
    // Without a queue the pop-up cannot be shown and closed, so the request its signal would bring
    // is made here.
    RequestClose();
  }
}

void GS_Splash::OnActivate(std::int32_t uncovered) {
  GameState::OnActivate(uncovered);
  root_.Show();
}

void GS_Splash::OnDeactivate() {
  GameState::OnDeactivate();
  root_.Hide();
}
