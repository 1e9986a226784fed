/*
 * Gives menu screens their shared life cycle and drives the world drawn behind them. Activation
 * puts the root into the GUI's menu layer and binds the buttons; deactivation undoes both, unless
 * keepShown asks for the layout to stay. Click handlers are collected in WidgetConnections so that
 * one call can drop them. GS_Menu::Update and Render reach the current MenuWorld through a
 * file-wide pointer, and it in turn advances its map, fade, level and the driver's shader clocks.
 */
#include "GameStates/GS_Menu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Entities/LevelDef.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameStates/AppModeFlags.h"
#include "GameStates/GS_LevelSelect.h"
#include "MenuLevel/MenuMapController.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/Margins.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/SpringWidget.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "text/LocalizationManager.h"
#include "video/Driver/Driver.h"
#include "video/technique/Material.h"
#include "video/Painter.h"

// ---- WidgetConnections

void WidgetConnections::Add(const std::shared_ptr<WidgetEventBase>& event, std::uint32_t handle) {
  // A null event or a handle of 0 is not stored, so DisconnectAll has nothing to undo for it.
  if (event && handle != 0) entries_.push_back({event, handle});
}

void WidgetConnections::DisconnectAll() {
  // Events are held weakly: one that died with its widget is skipped. Clearing the list makes a
  // second call, such as the destructor's after OnDeactivate, do nothing.
  for (Entry& e : entries_)
    if (const auto event = e.event.lock()) event->Disconnect(e.handle);
  entries_.clear();
}

// ---- GS_Menu

GS_Menu::GS_Menu(std::int32_t stateId, std::uint16_t barriers) : GameState(stateId, std::string(), barriers) {}

GS_Menu::~GS_Menu() {
  shown = false;
  active = false;
  // Handlers may capture this screen, so they are cut before the widgets are released; a widget
  // still held elsewhere must not call into a destroyed menu.
  connections.DisconnectAll();
  root_.reset();
  scene_.reset();
}

bool GS_Menu::HandleEvent(EventRecord& event) {
  if (menuFlags & MF_NO_BACK) return false;
  if (event.type != kBackEvent) return false;
  // A pop-up that is still queued blocks the back key just like an open one, so a press between
  // the two does not reach the menu below.
  if (ScreenManager* screens = ScreenManager::Instance()) {
    for (const ScreenPtr& found :
         {screens->FindQueuedScreen(kPopUpStateId, kPopUpLayer), screens->FindScreen(kPopUpStateId, kPopUpLayer)})
      if (found && found->id == kPopUpStateId) return false;
  }
  OnBack();
  event.handled = true;
  return true;
}

bool GS_Menu::IsTopOfMainLayer() const {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return false;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  // Compares the object and not its id, so another screen of the same kind on top does not count.
  return !stack.empty() && stack.back().get() == this;
}

void GS_Menu::OnActivate(std::int32_t) {
  CancelTouches();
  active = true;
  // OnDeactivate with keepShown dropped the clicks but left the layers and the shown state alone.
  // Binding again is therefore enough, and the flag is used up here.
  if (keepShown) {
    BindButtons();
    keepShown = false;
    return;
  }
  shown = true;
  if (LayerManager* layers = Layers()) layers->ShowLayer(kMenuLayer, true, false);
  Show();
  // A menu that is not on top of layer 0 gets no click handlers.
  if (IsTopOfMainLayer()) BindButtons();
}

void GS_Menu::OnDeactivate() {
  CancelTouches();
  if (keepShown) {
    connections.DisconnectAll();
    return;
  }
  shown = false;
  active = false;
  if (LayerManager* layers = Layers()) {
    layers->ShowLayer(kMenuLayer, false, false);
    layers->ShowLayer(kMenuSideLayer, false, false);
    // The optional layer is emptied just when this menu used it, so content put there by another
    // screen is left alone.
    if (usesLayer14 != 0) {
      layers->SetLayerContent(kOptionalLayer, nullptr);
      usesLayer14 = 0;
    }
  }
  connections.DisconnectAll();
  Hide();
}

void GS_Menu::Show() {
  // A root shown with kQueued set runs forwards, without it reversed. The direction is set before
  // the root becomes the layer's content.
  if (root_) root_->SetReversed((lifeFlags & kQueued) == 0);
  ReportAppModeFlag(AppModeFlag::kMenu, true);
  if (LayerManager* layers = Layers()) {
    layers->ShowLayer(kMenuLayer, true, false);
    layers->SetLayerContent(kMenuLayer, root_);
  }
}

void GS_Menu::Hide() {
  // The counterpart of Show: a menu asked to close runs reversed, one hidden for another reason
  // runs forwards.
  if (root_) root_->SetReversed((lifeFlags & kCloseRequested) != 0);
  ReportAppModeFlag(AppModeFlag::kMenu, false);
  if (LayerManager* layers = Layers()) layers->SetLayerContent(kMenuLayer, nullptr);
}

void GS_Menu::Update(std::uint32_t) {
  // The world takes the frame time in microseconds from the shared frame state; the millisecond
  // argument is not used.
  if (!(menuFlags & MF_NO_CAMERA))
    if (MenuWorld* world = MenuWorld::Instance()) world->Update(LevelFrameState::Instance().frameTimeUs);
  if (kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance()) {
    const kiv::Locale current = texts->CurrentLocale().Normalized();
    if (!(current == seenLocale)) {
      // Stored before the call, so one change of language is reported once.
      seenLocale = current;
      OnLocaleChanged();
    }
  }
}

void GS_Menu::Render(ScreenRenderContext& context) {
  if (menuFlags & MF_NO_RENDER) return;
  if (MenuWorld* world = MenuWorld::Instance()) world->Render(context);
}

void GS_Menu::AttachScene(const std::shared_ptr<TransitionContainer>& root,
                          const std::shared_ptr<WidgetContainer>& scene) {
  ScreenRoot::AttachScene(root, scene);
}

// Puts the sequence in the widget's place, with its position, size and render layer, moves the
// widget into it and registers the sequence with the root.
void GS_Menu::AnimateSequence(const std::shared_ptr<Widget>& widget, const std::shared_ptr<SequenceContainer>& sequence,
                              std::int32_t stopTime) {
  if (!widget || !sequence) return;
  sequence->SetName(kiv::String(std::string(widget->GetName().View()) + "_sequence"));
  sequence->SetPosition(widget->GetPosition());
  sequence->SetSize(widget->GetSize());
  sequence->SetRenderLayer(widget->GetRenderLayer());
  WidgetContainer* parent = widget->GetParentPointer();
  // The widget may already sit in the sequence, as it does after AnimateSpring. Then just the
  // sequence needs a place, directly under the root.
  if (parent == sequence.get()) {
    if (root_) root_->AddChild(sequence);
  } else {
    if (parent) {
      // The index is found while the widget is still in its parent. Among children A, W, C the
      // search stops at 1 and the sequence goes in before W, which keeps the order among the
      // siblings.
      std::uint32_t index = 0;
      for (; index < parent->GetChildCount(); ++index)
        if (parent->GetChildAt(index) == widget) break;
      parent->InsertChild(sequence, index, WidgetContainer::InsertBefore);
    } else if (root_) {
      root_->AddChild(sequence);
    }
    sequence->AddChild(widget);
  }
  if (root_) root_->AddSequence(sequence, stopTime);
}

// Returns a sequence that holds the widget but has no parent yet; passing both to AnimateSequence
// attaches it.
std::shared_ptr<SequenceContainer> GS_Menu::AnimateSpring(const std::shared_ptr<Widget>& widget) {
  if (!widget) return nullptr;
  auto sequence = std::make_shared<SequenceContainer>();
  if (scene_) {
    // The global position has to be read before the widget moves into the sequence below.
    const Vec2 at = widget->GetGlobalPosition(), size = widget->GetSize();
    const Vec2 sceneAt = scene_->GetGlobalPosition(), sceneSize = scene_->GetSize();
    // Guards the divisions. The margins are fractions of the scene: in a scene at 0 and 1000 wide,
    // a widget at 100 and 200 wide gets left 0.1 and right 0.7.
    if (sceneSize.x > 0.0f && sceneSize.y > 0.0f) {
      Margins margins;
      margins.unitType = MarginsUnitType::Percents;
      margins.left = (at.x - sceneAt.x) / sceneSize.x;
      margins.right = (sceneAt.x + sceneSize.x - (at.x + size.x)) / sceneSize.x;
      margins.top = (at.y - sceneAt.y) / sceneSize.y;
      margins.bottom = (sceneAt.y + sceneSize.y - (at.y + size.y)) / sceneSize.y;
      sequence->SetMargins(margins);
    }
  }
  // A spring with the widget's position and size goes in at its index, to stand in its old parent
  // once the widget has left.
  if (WidgetContainer* parent = widget->GetParentPointer()) {
    auto spring = std::make_shared<SpringWidget>();
    spring->SetName(kiv::String(std::string(widget->GetName().View()) + "_spring"));
    spring->SetPosition(widget->GetPosition());
    spring->SetSize(widget->GetSize());
    std::uint32_t index = 0;
    while (index < parent->GetChildCount() && parent->GetChildAt(index) != widget) ++index;
    parent->InsertChild(spring, index, WidgetContainer::InsertBefore);
  }
  sequence->AddChild(widget);
  return sequence;
}

// Listens to the button's first sensor only; a button without sensors is passed over. The handle
// is recorded so that deactivation can disconnect it.
void GS_Menu::ConnectClick(const std::shared_ptr<ButtonContainer>& button, std::function<void()> onClick) {
  if (!button || button->GetSensors().empty() || !onClick) return;
  const std::shared_ptr<SensorWidget>& sensor = button->GetSensors().front();
  connections.Add(sensor->OnReleased,
                  sensor->OnReleased->Connect([call = std::move(onClick)](std::shared_ptr<SensorWidget>) { call(); }));
}

// ---- MenuWorld

namespace {
MenuWorld* g_world = nullptr;
std::function<bool()> g_pauseQuery;

}  // namespace

// The map gets a raw pointer to mapScreen, so mapScreen must be made first and outlive it. The
// newest world becomes the one Instance returns.
MenuWorld::MenuWorld(GameLevel* menuLevel)
    : level(menuLevel),
      mapScreen(std::make_unique<LevelSelectMapScreen>(*this)),
      map(std::make_unique<MenuMapController>(mapScreen.get())) {
  g_world = this;
}

MenuWorld::~MenuWorld() {
  // The map goes first, as it was given a raw pointer to mapScreen. The global pointer is cleared
  // just if it still names this world, so a newer one stays reachable.
  map.reset();
  if (g_world == this) g_world = nullptr;
}

void MenuWorld::Focus() {
  LevelFrameState& frame = LevelFrameState::Instance();
  // A target of 50 frames gives 20000 microseconds; a target of 0 gives 0 and avoids the division.
  frame.framePeriodUs = frame.targetFrameRate ? 1000000 / frame.targetFrameRate : 0;
  if (LevelDef* definition = LevelDef::Instance()) {
    definition->RunGlobalScript();
    definition->RunInitialize();
  }
  map->Setup(shownLocation, 0);
}

// Does nothing at the last location. Otherwise the old location is torn down before the new one is
// set up, since both use the same map object.
void MenuWorld::NextLocation(std::uint32_t flags) {
  if (shownLocation >= kLastLocation) return;
  ++shownLocation;
  map->Teardown();
  map->Setup(shownLocation, flags);
}

void MenuWorld::PreviousLocation() {
  if (shownLocation <= 0) return;
  --shownLocation;
  map->Teardown();
  map->Setup(shownLocation, 0);
}

MenuWorld* MenuWorld::Instance() { return g_world; }

void MenuWorld::SetPauseQuery(std::function<bool()> query) { g_pauseQuery = std::move(query); }

void MenuWorld::AdvanceShaderClocks(std::uint32_t frameUs, bool paused) {
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (!driver) return;
  // Whole milliseconds: a frame under one millisecond moves no clock.
  const float s = static_cast<float>(frameUs / 1000) * 0.001f;
  // totalTime runs on through a pause; the three clocks after it stand still.
  driver->totalTime += s;
  if (paused) return;
  driver->time += s;
  driver->wrappedTime += s;
  // Past the limit the whole seconds are dropped and the fraction kept, so an effect that repeats
  // every second does not jump. fractionalTime does this on every frame: 0.99 plus 0.016 leaves
  // 0.006.
  if (driver->wrappedTime > kClockWrapS) driver->wrappedTime -= std::floor(driver->wrappedTime);
  driver->fractionalTime += s;
  driver->fractionalTime -= std::floor(driver->fractionalTime);
}

void MenuWorld::Update(std::uint32_t frameUs) {
  if (map && map->IsActive()) map->UpdateState();
  // The fade moves in whole milliseconds: a frame of 16667 microseconds advances it by 16.
  fade.AdvanceSmooth(static_cast<std::int32_t>(frameUs / 1000));
  if (GameLevel* shown = Level()) shown->Update(frameUs);
  // With no pause query set the clocks run as unpaused.
  AdvanceShaderClocks(frameUs, g_pauseQuery && g_pauseQuery());
}

// The stored pointer is only compared, not followed, so a level that has since been replaced is
// never touched.
GameLevel* MenuWorld::Level() const { return level && level == GameLevel::Current() ? level : nullptr; }

void MenuWorld::Render(ScreenRenderContext& context) {
  if (GameLevel* shown = Level()) shown->Render();
  // A fade of 1 means fully visible and paints nothing. Below that the fade is painted after the
  // level so that it covers it, with the frame state's painter when the context has none.
  if (fade.current >= 1.0f) return;
  kiv::video::Painter* painter = context.painter ? context.painter : LevelFrameState::Instance().painter2D;
  if (painter) PaintScreenFade(*painter, fade.current);
}
