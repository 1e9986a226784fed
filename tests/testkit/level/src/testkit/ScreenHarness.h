#pragma once
// ScreenHarness: the game's screens on a real screen stack and screen group, over the GUI on the
// fake video driver (1024 x 768 pixels at scale 1, the GUI layers installed for the screens), with
// a text table, an input manager, the currency manager in memory and the game's sound layer on the
// capture output (with the interface sounds "sfx_ui_select", "sfx_ui_back", "ui_select" and the pop-ups'
// "ui_menuSlideIn"). Tests queue screens, step
// frames and post the events a player makes; screens that want their life cycle checked log it.
//
//   testkit::ScreenHarness h;
//   h.Screens().QueueScreen(std::make_shared<MyMenu>(), 0);
//   h.Frame(16);
//   h.Click("top_bar/content/btn_back");
//   h.Frame(16);
//   EXPECT_TRUE(h.Ids(0).empty());
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Profile/CurrencyManager.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/Widgets/Widget.h"
#include "testkit/FakeVideo.h"
#include "testkit/GuiFixture.h"

class InputManager;

namespace testkit {
class SoundLayer;
}

namespace testkit {

class ScreenHarness {
 public:
  static constexpr std::uint32_t kWidth = 1024, kHeight = 768;
  // Event types a player's actions post.
  static constexpr std::int32_t kBackEvent = 11, kSwipeEvent = 6, kTouchEvent = 2;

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

  // What reached the screen group's pop-up list (layer 2), in arrival order, with its priority;
  // Take empties the list.
  struct PopUp {
    ScreenPtr screen;
    std::int32_t priority = 0;
  };
  std::vector<PopUp> PopUps() const;
  std::vector<PopUp> TakePopUps();
  // The ids of the stack of a layer, bottom first.
  std::vector<std::int32_t> Ids(std::int32_t layer) const;
  // The lines screens wrote with Log, in order; Take empties it.
  void Log(std::string line) { log_.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return log_; }
  std::vector<std::string> TakeLines();

  ScreenManager& Screens() { return screens_; }
  FakeVideo& Video() { return video_; }
  GUIManager& Gui() { return objects_->gui; }
  LayerManager& Layers() { return objects_->layers; }
  kiv::LocalizationManager& Texts() { return *objects_->localization; }
  CurrencyManager& Currencies() { return *currencies_; }
  InputManager& Input() { return *input_; }
  SoundLayer& Sound() { return *sound_; }
  // How many emitters of the named sound the engine holds (sounds started and not yet stepped to
  // their end); 0 for a sound never played.
  std::int32_t Emitters(const char* sound);
  static ScreenHarness* Current();

 private:
  bool Post(std::int32_t type, std::int32_t direction);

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
