/*
 * Puts the GUI screen over the showcase scene and turns host touches into GUI pointer events. Load
 * mounts the data folder's GUI files, builds the managers, shows the screen and installs a touch
 * handler; from then on touches reach the GUI manager through that handler, while Draw advances
 * and renders it once a frame. The GUI manager pointer doubles as the "loaded" state: while it is
 * null, Draw and Release do nothing.
 */
#include "showcase/ShowcaseHud.h"

#include <filesystem>
#include <string>

#include "WickLoader/GUILoader.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"
#include "stream/StreamManager.h"
#include "video/Painter.h"

namespace app {
namespace {

std::shared_ptr<kiv::IStream> Open(const char* name) {
  return std::shared_ptr<kiv::IStream>(kiv::StreamManager::Instance().CreateStream(kiv::String(name)));
}

// The length passed to Parse leaves out the terminating zero.
mirel::Path PathOf(const char* text) {
  mirel::Path path;
  path.Parse(text, static_cast<std::uint32_t>(std::char_traits<char>::length(text)));
  return path;
}

PointerPhase PhaseOf(ios::TouchPhase phase) {
  switch (phase) {
    case ios::TouchPhase::kBegan:
      return PointerPhase::Down;
    case ios::TouchPhase::kEnded:
      return PointerPhase::Up;
    case ios::TouchPhase::kCancelled:
      return PointerPhase::Cancel;
    // Every phase other than began, ended and cancelled counts as a move.
    default:
      return PointerPhase::Move;
  }
}

}  // namespace

ShowcaseHud::ShowcaseHud() = default;
ShowcaseHud::~ShowcaseHud() { Release(); }

bool ShowcaseHud::Load(std::uint32_t width, std::uint32_t height) {
  const std::string folder = kiv::PlatformConfig::Instance().applicationRoot + "/gui";
  // Checked before anything is created, so a data folder without the file leaves no manager behind
  // and the later Draw and Release calls return at once.
  if (!std::filesystem::is_regular_file(folder + "/hud.bwick")) {
    KIV_LOG(kiv::kLogWarning, "[Host] no GUI files in '%s': the scene runs without its GUI", folder.c_str());
    return false;
  }
  // Must come before the Open calls below, which ask the stream manager for bare file names.
  kiv::StreamManager::Instance().Mount(kiv::String(folder.c_str()), "*");
  kiv::StreamManager::Instance().RefreshAll();
  fonts_ = std::make_unique<kiv::FontLoader>();
  gui_ = std::make_unique<GUIManager>();
  localization_ = std::make_unique<kiv::LocalizationManager>();
  layers_ = std::make_unique<LayerManager>();
  GUIManager& gui = *gui_;
  // The GUI works in units, not pixels: at a pixel scale of 4, a 640 x 360 surface is 160 x 90
  // units.
  gui.screenSize = Vec2{static_cast<float>(width), static_cast<float>(height)} * (1.0f / gui.pixelScale);
  gui.visibleRect = {0.0f, 0.0f, gui.screenSize.x, gui.screenSize.y};
  layers_->Init();
  gui.SetRoot(layers_->GetRoot());
  gui.primitiveMaterial.SetTechnique(kiv::String("_primitive"));
  gui.default2dMaterial.SetTechnique(kiv::String("_default2d"));
  gui.default2dColorMaterial.SetTechnique(kiv::String("_default2d_customcolor"));
  gui.textMaterial.SetTechnique(kiv::String("_cl_text"));
  gui.primitiveMaterial.SampleWhiteWhenUntextured();
  // The game's order: widgets, sprites, loading, then the screen under its base name.
  gui.loader.LoadWidgets(Open("widgets.bwick"));
  gui.loader.LoadSprites(Open("sprites.bwick"));
  gui.loader.LoadFile(PathOf("loading"), Open("loading.bwick"));
  gui.loader.LoadFile(PathOf("hud"), Open("hud.bwick"));
  // The path joins the name the file was loaded under, "hud", with the widget "main" inside it.
  const std::shared_ptr<Widget> screen = gui.loader.FindWidget(PathOf("hud/main"));
  if (!screen) {
    KIV_LOG(kiv::kLogWarning, "[Host] the GUI screen 'hud/main' is not in '%s'", folder.c_str());
    return false;
  }
  layers_->SetLayerContent(0, screen);
  layers_->ShowLayer(0, true, false);
  const auto* container = kiv::Cast<WidgetContainer>(screen.get());
  const std::shared_ptr<Widget> found = container ? container->FindDescendant(kiv::String("pause")) : nullptr;
  if (auto* button = kiv::Cast<ButtonWidget>(found.get())) {
    button->OnClicked->Connect([this](std::shared_ptr<ButtonWidget>) {
      ++clicks_;
      KIV_LOG(kiv::kLogInfo72, "[Host] the GUI button was tapped (%d)", clicks_);
    });
  }
  // Host touches (surface pixels) go to the GUI in its units until the game's input exists.
  GameBridge::SetTouchHandler([this](const ios::Touch& touch, std::int32_t x, std::int32_t y) {
    if (!gui_) return;
    PointerEvent e;
    e.id = static_cast<std::uint32_t>(touch.id);
    e.phase = PhaseOf(touch.phase);
    // The same scale as the screen size: at 4 pixels a unit, a touch at (48, 36) lands at (12, 9).
    e.Position() = Vec2{static_cast<float>(x), static_cast<float>(y)} * (1.0f / gui_->pixelScale);
    gui_->HandlePointerEvent(e);
  });
  KIV_LOG(kiv::kLogInfo72, "[Host] the GUI screen 'hud' is shown");
  return true;
}

void ShowcaseHud::Draw(kiv::video::Painter& painter, std::uint32_t ms) {
  if (!gui_) return;
  gui_->Update(ms);
  gui_->Render(painter, ms);
}

void ShowcaseHud::Release() {
  // Makes a second call harmless, such as the destructor's after an explicit Release.
  if (!gui_) return;
  GameBridge::SetTouchHandler(nullptr);
  // The managers go in the reverse of the order Load made them; the click count is kept.
  layers_.reset();
  localization_.reset();
  gui_.reset();
  fonts_.reset();
}

}  // namespace app
