#pragma once
// ScreenHarness: the game's screens on a real screen stack and screen group, over the GUI on the
// fake video driver (1024 x 768 pixels at scale 1, the GUI layers installed for the screens), on a
// fresh stage of folders (a temporary data root made current, its Documents folder, a new stream
// registry, a free disk space the test sets), with a text table, an input manager, the currency
// manager in memory and the game's sound layer on the capture output (with the interface sounds
// "sfx_ui_select", "sfx_ui_back", "ui_select", "ui_back", "ui_playMission", the pop-ups'
// "ui_menuSlideIn", the options' looping test sound "sfx_item_collect_ring" and the looping track
// "m_mossvale"). Recorders stand
// where the screens reach the online side: the tracking fronts (the game's signals and the SDK's
// sent events), the CRM's pointcuts (each trigger recorded and accepted) and the server clock (a
// driven online clock that Frame moves, unsynchronised until the test sets the server's time).
// Tests queue screens, step frames and post the events a player makes; screens that want their
// life cycle checked log it.
//
//   testkit::ScreenHarness h;
//   h.Screens().QueueScreen(std::make_shared<MyMenu>(), 0);
//   h.Frame(16);
//   h.Click("top_bar/content/btn_back");
//   h.Frame(16);
//   EXPECT_TRUE(h.Ids(0).empty());
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "Profile/CurrencyManager.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/Widgets/Widget.h"
#include "testkit/FakeVideo.h"
#include "testkit/GameStage.h"
#include "testkit/GuiFixture.h"
#include "testkit/TempDir.h"
#include "tracking/TrackingManager.h"

class AppTrackingManager;
class CrmConfigMgr;
class InputManager;
class PointcutsMgr;
class TimerManager;

namespace testkit {
class SoundLayer;
}

namespace testkit {

class ScreenHarness {
 public:
  static constexpr std::uint32_t kWidth = 1024, kHeight = 768;
  // Event types a player's actions post.
  static constexpr std::int32_t kBackEvent = 11, kSwipeEvent = 6, kTouchEvent = 2;
  // The screen group's list that pop-ups reach.
  static constexpr std::int32_t kPopUpLayer = 2;

  ScreenHarness();
  ~ScreenHarness();
  ScreenHarness(const ScreenHarness&) = delete;
  ScreenHarness& operator=(const ScreenHarness&) = delete;

  // One frame: the level frame state's times (ms), the screen group's refresh, the stack's update
  // and the GUI's update.
  void Frame(std::uint32_t ms = 16);
  // The frame without the GUI's update (a caller that draws the GUI itself).
  void StepScreens(std::uint32_t ms);
  void Frames(int count, std::uint32_t ms = 16);
  // The events, offered to the stack; whether a screen stopped it.
  bool Back();
  bool Swipe(std::int32_t direction);
  bool Touch();
  // Presses and releases at the centre of the widget at the path (names from a GUI layer's content
  // down, '/' between them; the first name may also be a layer's content itself); false when no
  // shown widget answers to it.
  bool Click(const std::string& path);
  std::shared_ptr<Widget> Find(const std::string& path) const;
  // Loads a GUI file's bytes under the path (the harness keeps them); false when the loader refuses.
  bool LoadGuiFile(const std::string& path, std::string bytes);

  // What reached the screen group's pop-up list (kPopUpLayer), in arrival order, with its priority;
  // Take empties the list.
  struct PopUp {
    ScreenPtr screen;
    std::int32_t priority = 0;
  };
  std::vector<PopUp> PopUps() const;
  std::vector<PopUp> TakePopUps();
  // The ids of the stack of a layer, bottom first.
  std::vector<std::int32_t> Ids(std::int32_t layer) const;
  // Queues plain screens with these ids on layer 0 and lets the stack take them (no GUI update).
  void Push(std::initializer_list<std::int32_t> ids);
  // The ids of the stacked screens of a layer asked to close, bottom first.
  std::vector<std::int32_t> Closing(std::int32_t layer) const;
  // The lines screens wrote with Log, in order; Take empties it.
  void Log(std::string line) { log_.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return log_; }
  std::vector<std::string> TakeLines();

  ScreenManager& Screens() { return screens_; }
  FakeVideo& Video() { return video_; }
  GUIManager& Gui() { return objects_->gui; }
  LayerManager& Layers() { return objects_->layers; }
  kiv::LocalizationManager& Texts() { return *objects_->localization; }
  // Loads these texts (key, text) into the text table, as one more texts file.
  void AddTexts(const std::vector<std::pair<std::string, std::string>>& texts);
  CurrencyManager& Currencies() { return *currencies_; }
  InputManager& Input() { return *input_; }
  SoundLayer& Sound() { return *sound_; }
  // How many emitters of the named sound the engine holds (sounds started and not yet stepped to
  // their end); 0 for a sound never played.
  std::int32_t Emitters(const char* sound);
  static ScreenHarness* Current();

  // The stage's folders; the free disk space the platform answers is the test's to set.
  std::filesystem::path Documents() const { return folders_.Documents(); }
  GameFolders& Folders() { return folders_; }

  // Tracking: the game's tracking front, whose signals tests connect to (the SDK's facade lives
  // beside it, keeping its files under the stage's documents folder).
  AppTrackingManager& Tracking() { return *tracking_; }

  // CRM: every pointcut the screens fire, in order, with its arguments and the server seconds it
  // carried (0 while the server clock is not synchronised); Take empties the list.
  struct Pointcut {
    std::string name;
    Json::Value arguments;
    std::int64_t serverSeconds = 0;
  };
  const std::vector<Pointcut>& Pointcuts() const { return pointcuts_; }
  std::vector<Pointcut> TakePointcuts();
  PointcutsMgr& PointcutManager() { return *pointcutManager_; }

  // Server time: the online clock starts at kClockStartMs and each frame moves it by the frame's
  // milliseconds; SetServerTime synchronises the server clock at those seconds (ServerTime::Now).
  static constexpr std::int64_t kClockStartMs = 1'767'225'600'000;  // 2026-01-01 00:00:00 UTC
  void SetServerTime(std::int64_t seconds);
  void AdvanceClock(std::int64_t ms) { clockMs_ += ms; }
  std::int64_t ClockMs() const { return clockMs_; }
  TimerManager& Timer() { return *timer_; }

 private:
  bool Post(std::int32_t type, std::int32_t direction);

  TempDir dir_;
  GameFolders folders_{dir_};
  std::int64_t clockMs_ = kClockStartMs;
  std::unique_ptr<TimerManager> timer_;
  std::unique_ptr<AppTrackingManager> tracking_;
  std::shared_ptr<vtotv3::TrackingManager> trackingSdk_;
  std::unique_ptr<CrmConfigMgr> crmConfig_;
  std::unique_ptr<PointcutsMgr> pointcutManager_;
  std::vector<Pointcut> pointcuts_;
  FakeVideo video_{kWidth, kHeight};
  std::unique_ptr<GuiObjects> objects_;
  ScreenManager screens_;
  std::shared_ptr<ScreenGroup> group_;
  std::unique_ptr<CurrencyManager> currencies_;
  std::unique_ptr<InputManager> input_;
  std::unique_ptr<SoundLayer> sound_;
  std::vector<std::string> log_;
  std::vector<std::unique_ptr<std::string>> guiFiles_;
  std::uint32_t nextTouch_ = 1;
};

}  // namespace testkit
