#pragma once
// The screens of the game's start: the splash state that feeds the start-up screens one after the
// other and the free-space screen; the screens' GUI scene holder. The loading screen
// (GS_Loading.h) and the language selection (GS_LanguageSelectionScreen.h) have files of their own.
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
// free; otherwise it opens the not-enough-space message (priority 29 on the pop-up layer) and
// leaves when the player closes it: too little space never stops the start. It shows the splash
// layout meanwhile.
class GS_PopUpNotEnoughSpace;
class GS_Splash : public GameState {
 public:
  static constexpr std::int32_t kStateId = 20;
  static constexpr std::uint64_t kMinFreeSpace = 10485760;
  static constexpr std::int32_t kPopUpPriority = 29;
  GS_Splash();
  ~GS_Splash() override;
  void OnEnter(std::int32_t previous) override;
  void OnActivate(std::int32_t uncovered) override;
  void OnDeactivate() override;

  // The message while it is open; null when none was needed.
  const std::shared_ptr<GS_PopUpNotEnoughSpace>& PopUp() const { return popUp_; }

 private:
  ScreenRoot root_;
  std::shared_ptr<GS_PopUpNotEnoughSpace> popUp_;
  kiv::ScopedConnectionList connections_;
  bool entered_ = false;
};
