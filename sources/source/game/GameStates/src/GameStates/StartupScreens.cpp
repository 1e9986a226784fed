#include "GameStates/StartupScreens.h"

#include <utility>

#include "WickLoader/GUIManager.h"
#include "GameStates/AppModeFlags.h"
#include "Input/TouchInput.h"
#include "WickLoader/LayerManager.h"
#include "ios/PlatformQueries.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "mirel/Path.h"

namespace {
LayerManager* g_layers = nullptr;
// The layer the screens' layouts take.
constexpr std::uint32_t kScreenLayer = 0;
// The back key's event type.
constexpr std::int32_t kBackEvent = 11;
}  // namespace

void ScreenRoot::SetLayers(LayerManager* layers) { g_layers = layers; }

bool ScreenRoot::LoadScene(const kiv::String& path) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return false;
  mirel::Path parsed;
  parsed.Parse(path.CStr(), static_cast<std::uint32_t>(path.Length()));
  scene_ = gui->loader.FindWidget(parsed);
  return scene_ != nullptr;
}

void ScreenRoot::Show() {
  if (!scene_ || !g_layers) return;
  g_layers->SetLayerContent(kScreenLayer, scene_);
  g_layers->ShowLayer(kScreenLayer, true, false);
}

void ScreenRoot::Hide() {
  if (!scene_ || !g_layers || g_layers->GetLayerContent(kScreenLayer) != scene_) return;
  g_layers->ShowLayer(kScreenLayer, false, false);
  g_layers->SetLayerContent(kScreenLayer, nullptr);
}

GS_Loading::GS_Loading(kiv::String library_, kiv::String scene_, std::int32_t kind_, std::int32_t stepSet_,
                       kiv::String sceneOverride_)
    : GameState(kStateId),
      library(std::move(library_)),
      scene(std::move(scene_)),
      kind(kind_),
      stepSet(stepSet_),
      sceneOverride(std::move(sceneOverride_)) {}

void GS_Loading::OnEnter(std::int32_t) {
  ReportAppModeFlag(AppModeFlag::kLoading, true);
  if (ScreenGroup* group = ScreenGroup::Instance()) {
    group->AddHold();
    holding_ = true;
  }
  if (TouchInput* touches = TouchInput::Instance()) touches->Reset();
  // Until the loading steps exist the screen stays on what was drawn before it; the log says why,
  // once, whatever re-enters it.
  if (!toldCannotLoad_) {
    toldCannotLoad_ = true;
    KIV_LOG(kiv::kLogWarning, "[GS_Loading] cannot load the scene '%s' of '%s' yet: there are no loading steps",
            scene.CStr(), library.CStr());
  }
}

void GS_Loading::OnExit() {
  ReportAppModeFlag(AppModeFlag::kLoading, false);
  if (!holding_) return;
  holding_ = false;
  if (ScreenGroup* group = ScreenGroup::Instance()) group->ReleaseHold();
}

GS_SplashLoader::GS_SplashLoader(std::vector<ScreenPtr> screens, ManagersHook managersReady)
    : GameState(kStateId), screens_(std::move(screens)), managersReady_(std::move(managersReady)) {}

bool GS_SplashLoader::HandleEvent(EventRecord& event) {
  if (event.type != kBackEvent) return false;
  event.handled = true;
  return true;
}

void GS_SplashLoader::OnActivate(std::int32_t) {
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
  if (firstUpdate_) {
    firstUpdate_ = false;
    return;
  }
  if (!managersReady_ || !managersReady_()) return;
  if (cursor_ >= screens_.size()) return;
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  if (stack.empty() || stack.back()->id != kStateId) return;
  screens->QueueScreen(screens_[cursor_++], 0);
}

GS_Splash::GS_Splash() : GameState(kStateId) {}

void GS_Splash::OnEnter(std::int32_t) {
  if (ios::GetFreeDiskSpace() > kMinFreeSpace) RequestClose();
}

GS_LanguageSelectionScreen::GS_LanguageSelectionScreen() : GameState(kStateId) {}

void GS_LanguageSelectionScreen::Update(std::uint32_t) {
  // The language panel comes with the menus; until then the stored language stands and the
  // selection is done at once.
  if (CloseRequested()) return;
  completed.Emit();
  RequestClose();
}
