#pragma once
// The screens of the game's start: the plain state, the loading screen, the splash state that feeds
// the start-up screens one after the other, the free-space screen and the language selection. They
// hold what the start and the frame hand them and take their places on the screen stack; the
// loading steps, the language panel and the not-enough-space pop-up that fill them out come with
// the game states and menus.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "GameLevel/LevelServices.h"
#include "GameStates/GameState.h"
#include "Screens/ScreenManager.h"
#include "core/KivString.h"
#include "core/Signal.h"

class LayerManager;
class TransitionContainer;
class Widget;
class WidgetContainer;

// What the start loads: the template library, the menu scene and the splash layout.
inline const kiv::String kTemplateLibrary = "libraries.blibmirel";
inline const kiv::String kMenuScene = "menu.bmirel";
inline const kiv::String kSplashScene = "loading/splash";
// The demo level, which the start loads where the menu's scene will be once the menus exist.
inline const kiv::String kDemoScene = "demo.bmirel";

// The GUI scene a screen shows and the full-screen transition root that holds it. LoadScene finds
// the scene among the loaded GUI files (only a container is kept), SetScene sizes it to the screen,
// lays it out once and attaches it to the root (made at the first scene; its sequences cleared when
// reused). Show and Hide put the scene itself on GUI layer 0 (the start-up screens); the menus put
// the root on their own layer.
class ScreenRoot {
 public:
  virtual ~ScreenRoot();
  // The GUI layers the screens show their layouts on (the game's; null: none).
  static void SetLayers(LayerManager* layers);
  static LayerManager* Layers();
  // Hands the container at the path (null when the path is unknown or not a container) to
  // SetScene and answers the held scene.
  const std::shared_ptr<WidgetContainer>& LoadScene(const kiv::String& path);
  // Nothing for the scene already held; otherwise replaces it and, for a scene, sizes it to the
  // screen, lays it out, makes or clears the root and attaches the scene to it.
  virtual void SetScene(const std::shared_ptr<WidgetContainer>& scene);
  // Appends the scene as the root's last child.
  virtual void AttachScene(const std::shared_ptr<TransitionContainer>& root,
                           const std::shared_ptr<WidgetContainer>& scene);
  // Drops the scene and the root.
  void Clear();
  void Show();
  void Hide();
  const std::shared_ptr<WidgetContainer>& Scene() const { return scene_; }
  const std::shared_ptr<TransitionContainer>& Root() const { return root_; }

 protected:
  std::shared_ptr<WidgetContainer> scene_;
  std::shared_ptr<TransitionContainer> root_;
};

// The loading screen: what to load (template library, scene, loading kind 0 or 9, step set 61 or
// 34) and the layout it shows. While entered it holds the screen group's pop-up lists. Its first
// update runs the level's loading steps (the per-level classes reset, the per-level caches made,
// the level made, the library and the scene read, the entities initialised, the animation state
// sets loaded once per process, the entities post-initialised, the level's post-initialisation, the
// entity pools filled); the game holds the level from when it is made. A level to run (every scene but
// the menu's) starts its run on the current mission (the first story mission of the level data
// while none is chosen) and gets the gameplay screen, queued on layer 0 as the loading screen
// closes. A scene that does not load is logged and leaves the loading screen where it is.
class GS_Loading : public GameState {
 public:
  static constexpr std::int32_t kStateId = 4;
  // The level it makes is handed the services (they outlive it); their game time resets the
  // per-level classes and holds the level.
  GS_Loading(const LevelServices& services, kiv::String library, kiv::String scene, std::int32_t kind,
             std::int32_t stepSet, kiv::String sceneOverride = kiv::String());
  void OnEnter(std::int32_t previous) override;
  void OnExit() override;
  void Update(std::uint32_t ms) override;
  // The loading steps; false when a file does not load.
  bool LoadLevel();

  const kiv::String library;
  const kiv::String scene;
  const std::int32_t kind;
  const std::int32_t stepSet;
  const kiv::String sceneOverride;

 private:
  const LevelServices services_;
  bool holding_ = false;
  bool loadTried_ = false;
};

// The splash state: shows the splash layout, lets one update pass, has the managers made on the
// next (the hook answers whether they are ready, starting them when not), then queues its start-up
// screens on layer 0 one at a time, each once the one before has closed and the splash is on top
// again. It swallows the back event.
class GS_SplashLoader : public GameState {
 public:
  static constexpr std::int32_t kStateId = 11;
  using ManagersHook = std::function<bool()>;
  // managersReady: null while the game has no managers to start (the splash then waits there).
  GS_SplashLoader(std::vector<ScreenPtr> screens, ManagersHook managersReady);
  bool HandleEvent(EventRecord& event) override;
  void OnActivate(std::int32_t uncovered) override;
  void OnDeactivate() override;
  void Update(std::uint32_t ms) override;

  const std::vector<ScreenPtr>& Screens() const { return screens_; }
  std::size_t Cursor() const { return cursor_; }

 private:
  std::vector<ScreenPtr> screens_;
  std::size_t cursor_ = 0;
  ManagersHook managersReady_;
  ScreenRoot root_;
  bool firstUpdate_ = true;
};

// The free-space screen: leaves at once when the documents' file system has more than 10 MiB
// free; otherwise it opens the not-enough-space pop-up (priority 29) and leaves once the player has
// closed it.
class GS_Splash : public GameState {
 public:
  static constexpr std::int32_t kStateId = 20;
  static constexpr std::uint64_t kMinFreeSpace = 10485760;
  static constexpr std::int32_t kPopUpPriority = 29;
  GS_Splash();
  void OnEnter(std::int32_t previous) override;
  // The pop-up it opened, or null.
  const std::shared_ptr<ScreenBase>& PopUp() const { return popUp_; }

 private:
  std::shared_ptr<ScreenBase> popUp_;
  kiv::ScopedConnection closed_;
};

// The language selection at the first start; its completion signal fires when it is done.
class GS_LanguageSelectionScreen : public GameState {
 public:
  static constexpr std::int32_t kStateId = 19;
  GS_LanguageSelectionScreen();
  void Update(std::uint32_t ms) override;
  kiv::Signal<> completed;
};
