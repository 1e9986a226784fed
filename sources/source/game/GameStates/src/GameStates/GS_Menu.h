#pragma once
// GS_Menu: the base of every full-screen screen that shows a GUI scene. While it is the active
// screen its transition root is the content of GUI layer 7 and its buttons are bound; a state
// pushed over it hides the scene and unbinds the buttons, and its pop shows and binds them again.
// The back event becomes OnBack (a pop request) unless a pop-up is queued or shown on layer 2.
// Each update re-reads the texts once the language has changed, and while a menu world exists the
// menu drives and draws it behind the menus.
//
// MenuWorld: the 3-D world of the menus (the menu level), reached process-wide while it exists. It
// fades from black with a smoothstep tween and advances the driver's shader clocks. It holds the
// world map's controller (created with it, updated each frame while active, reaching the level
// select through LevelSelectMapScreen) and the index of the location the map shows.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "GameStates/GameState.h"
#include "GameStates/StartupScreens.h"
#include "core/FloatTween.h"
#include "text/Locale.h"

class ButtonContainer;
class GameLevel;
class MenuMapController;
class MenuMapScreen;
class SequenceContainer;
class Widget;
class WidgetEventBase;

// Connections to widget events that end together (on every deactivation and at destruction).
class WidgetConnections {
 public:
  WidgetConnections() = default;
  WidgetConnections(const WidgetConnections&) = delete;
  WidgetConnections& operator=(const WidgetConnections&) = delete;
  ~WidgetConnections() { DisconnectAll(); }
  void Add(const std::shared_ptr<WidgetEventBase>& event, std::uint32_t handle);
  void DisconnectAll();
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<WidgetEventBase> event;
    std::uint32_t handle = 0;
  };
  std::vector<Entry> entries_;
};

class GS_Menu : public GameState, public ScreenRoot {
 public:
  enum MenuFlag : std::uint16_t { MF_NO_CAMERA = 1, MF_NO_RENDER = 2, MF_NO_BACK = 4 };
  static constexpr std::int32_t kBackEvent = 11;
  static constexpr std::int32_t kPopUpStateId = 1;
  static constexpr std::int32_t kPopUpLayer = 2;
  static constexpr std::uint32_t kMenuLayer = 7, kMenuSideLayer = 10, kOptionalLayer = 14;

  GS_Menu(std::int32_t stateId, std::uint16_t barriers);
  ~GS_Menu() override;

  // MF_NO_BACK: nothing is handled; the back event (type 11) with no pop-up queued or shown on
  // layer 2 calls OnBack and is handled.
  bool HandleEvent(EventRecord& event) override;
  // Cancels touches; with keepShown only rebinds; otherwise shows the scene on layer 7 and binds
  // the buttons when this state is the top of layer 0.
  void OnActivate(std::int32_t uncovered) override;
  // Cancels touches; with keepShown only unbinds; otherwise hides layers 7 and 10 (and clears
  // layer 14 when used), unbinds and hides.
  void OnDeactivate() override;
  // The menu world (unless MF_NO_CAMERA), then OnLocaleChanged once the normalized current locale
  // differs from the one last seen.
  void Update(std::uint32_t ms) override;
  // The menu world's frame unless MF_NO_RENDER.
  void Render(ScreenRenderContext& context) override;

  void AttachScene(const std::shared_ptr<TransitionContainer>& root,
                   const std::shared_ptr<WidgetContainer>& scene) override;
  virtual bool IsBackEnabled() { return true; }
  virtual void BindButtons() {}
  virtual void OnLocaleChanged() {}
  // The root's sequences run forward for an animated entry, reversed otherwise; the menu flag is
  // reported; the root becomes layer 7's content.
  virtual void Show();
  // The sequences run reversed when closing, forward otherwise; the flag goes; layer 7 is emptied.
  virtual void Hide();
  virtual void OnBack() { RequestClose(); }
  virtual void ExtraHook() {}

  // Wraps a widget in a sequence container of the same name + "_sequence" and registers it with
  // the root, so it plays with the screen's transitions (stopTime from TransitionAnimator::Start).
  void AnimateSequence(const std::shared_ptr<Widget>& widget, const std::shared_ptr<SequenceContainer>& sequence,
                       std::int32_t stopTime);
  // Moves the widget into a new sequence container whose margins (fractions) keep the widget's
  // rectangle within the screen's scene, and leaves a size-0 spring named widget + "_spring" in its
  // place so the layout keeps the widget's space; the caller hands the result to AnimateSequence.
  std::shared_ptr<SequenceContainer> AnimateSpring(const std::shared_ptr<Widget>& widget);
  // Connects a button's click (its sensor released over it) into connections.
  void ConnectClick(const std::shared_ptr<ButtonContainer>& button, std::function<void()> onClick);
  // Whether this state is the top of layer 0 of the screen stack.
  bool IsTopOfMainLayer() const;

  WidgetConnections connections;
  std::int32_t usesLayer14 = 0;
  bool keepShown = false;
  bool shown = false;
  bool active = false;
  kiv::Locale seenLocale = kiv::Locale().Normalized();
  std::uint16_t menuFlags = 0;
};

class MenuWorld {
 public:
  static constexpr std::int32_t kFadeMs = 1000;
  // Clocks wrap by their whole seconds past this.
  static constexpr float kClockWrapS = 3600.0f;
  // The last location (ids 0 to 3).
  static constexpr std::int32_t kLastLocation = 3;

  // Becomes the process-wide world. level: the menu level (may be null).
  explicit MenuWorld(GameLevel* level);
  ~MenuWorld();
  MenuWorld(const MenuWorld&) = delete;
  MenuWorld& operator=(const MenuWorld&) = delete;
  static MenuWorld* Instance();
  // Whether the game is paused (the Game's answer; false when none is installed).
  static void SetPauseQuery(std::function<bool()> query);

  // The menu level comes into focus: the frame period from the target frame rate, the level's
  // global script and its "Initialize" function, then the map of the shown location.
  void Focus();
  // The map (while active), the fade, the level with the frame time, the shader clocks.
  void Update(std::uint32_t frameUs);
  // The next location's map (taken down, then built with the flags; 1: the player was just moved
  // into it), while the shown location is below the last (3); the previous location's map, built
  // with flags 0, while it is above the first.
  void NextLocation(std::uint32_t flags);
  void PreviousLocation();
  // The level's frame, then a black veil of (1 - fade) x 255 alpha over the screen.
  void Render(ScreenRenderContext& context);
  // Advances the driver's shader clocks by whole milliseconds of frameUs; a paused game moves
  // only the total clock.
  static void AdvanceShaderClocks(std::uint32_t frameUs, bool paused);
  // The level while it is still the current one (a load may have replaced it); null otherwise.
  GameLevel* Level() const;

  GameLevel* level = nullptr;
  std::int32_t shownLocation = 0;
  std::unique_ptr<MenuMapScreen> mapScreen;
  std::unique_ptr<MenuMapController> map;
  bool lightMapsEnabled = false;
  bool lightMapsReady = false;
  FloatTween fade{1.0f, kFadeMs};
};
