#pragma once
// GS_Loading: the loading screen. Whoever starts a load asks every screen of layer 0 to close and
// queues a new loading screen there. Its first update builds the load's list of weighted steps (a
// level's list when a level follows, the menu's otherwise), then it runs the front step once per
// update and shows the progress (a percentage, a bar and a circling movie) and one loading hint.
// When the list is empty it queues the screen that follows the load and stays, inert, under it
// until the next load pops layer 0. Just before it builds the list it tells the tracking hub whether
// a level is loading (sigLoading). While it is shown it holds the screen group's pop-up lists.
//
// A scene file that cannot be opened is logged once and the screen stays where it is.
#include <cstdint>
#include <memory>

#include "GameLevel/LevelServices.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/LoadingSteps.h"
#include "core/KivString.h"

class LabelWidget;
class MovieWidget;
class SliderWidget;

// The loading layouts: the hint screen of every load and the splash of the start.
inline const kiv::String kLoadingScene = "loading/hint";

class GS_Loading : public GS_Menu {
 public:
  static constexpr std::int32_t kStateId = 4;
  // What follows the load.
  enum NextScreen : std::int32_t { kLobby = 0, kLevelSelect = 1, kLevel = 9, kLevelSelectGacha = 10 };
  // Updates skipped after a memory warning once the game's countdown ended (the tenth runs).
  static constexpr std::int32_t kWarningDelay = 10;
  // A level's fade from black once its load ended.
  static constexpr std::int32_t kFadeInMs = 1000;
  // GUI layer hidden while the loading screen shows.
  static constexpr std::uint32_t kHiddenLayer = 13;

  // Opens the two files; the level made is handed the services and the steps reach the game
  // through the hooks (both outlive the screen). scenePath: the layout shown.
  GS_Loading(const LevelServices& services, LoadingHooks& hooks, kiv::String library, kiv::String scene,
             std::int32_t nextScreen, std::int32_t reserved = 0, std::int32_t levelSelectArgument = 0,
             kiv::String scenePath = kLoadingScene);
  ~GS_Loading() override;

  void OnExit() override;
  void Update(std::uint32_t ms) override;
  // Draws nothing itself: the GUI draws the layout.
  void Render(ScreenRenderContext& context) override;
  bool IsBackEnabled() override { return false; }
  void OnBack() override {}
  // Holds the screen group, reports loading, resets the touches, builds the layout once, shows it
  // and hides GUI layer 13.
  void Show() override;
  // Releases the group, shows layer 13 again (not touchable) and stops reporting loading.
  void Hide() override;
  // The layout for the device, the hint, the progress widgets and the logo.
  virtual void BuildUi();

  // Whether any load of the process has built its list.
  static bool FirstLoadDone();
  // A new run of the program (tests).
  static void ResetFirstLoad();

  bool Finished() const { return finished_; }
  const StepQueue* Queue() const { return queue_.get(); }
  const std::shared_ptr<LoadingJob>& Job() const { return job_; }

  const kiv::String library;
  const kiv::String scene;
  const kiv::String scenePath;
  const std::int32_t nextScreen;
  const std::int32_t reserved;
  const std::int32_t levelSelectArgument;
  std::int32_t frameDelay = 0;
  // The hint shown (its key), empty until BuildUi.
  kiv::String hintKey;

  std::shared_ptr<LabelWidget> progressLabel;
  std::shared_ptr<SliderWidget> progressBar;
  std::shared_ptr<MovieWidget> progressMovie;
  std::shared_ptr<MovieWidget> logo;

 private:
  // The list built (first update); false when the scene's file does not open.
  bool Begin();
  void ShowProgress(float progress);
  void QueueNextScreen();

  const LevelServices services_;
  LoadingHooks& hooks_;
  std::shared_ptr<LoadingJob> job_;
  std::shared_ptr<StepQueue> queue_;
  bool finished_ = false;
  bool holding_ = false;
  bool failed_ = false;
  bool uiBuilt_ = false;
};
