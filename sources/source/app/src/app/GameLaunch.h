#pragma once
// The game on the Linux host: the launch in the application delegate's order, then the frame loop.
// The host stands in for the phone's application loop: the delegate turns life-cycle events (from
// SDL, or from an events file when headless) into the Game's pause, suspend and resume entries,
// and frames run only while the application is active, paced at the display's refresh rate (60 Hz
// when the window system reports none). Headless runs use the surfaceless display and a simulated
// clock that advances a fixed step per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/EventPump.h"
#include "host/EventsFile.h"
#include "thread/FrameTimer.h"

class Game;
namespace host {
class DesktopWindow;
}
namespace ios {
class EAGLView;
}

namespace app {

struct GameRunOptions {
  int frames = 0;                           // headless: 0 runs 60 frames; windowed: 0 runs until the window closes
  std::string pngOut;                       // the display's last frame is written here
  std::uint32_t width = 640, height = 360;  // the headless screen in points
  std::int64_t stepUs = 16666;              // the headless clock's step per frame
  host::EventsFile events;                  // headless life-cycle and touch events by frame
  // The application parameters ("editor", "level" with its scene, "nosound").
  std::vector<std::pair<std::string, std::string>> parameters;
  // The link the application was opened with (--open-url), empty for a plain launch.
  std::string launchLink;
  // Makes the game over the given frame clock; the real Game when empty (tests record with theirs).
  std::function<std::unique_ptr<Game>(kiv::FrameTimer::Clock)> makeGame;
};

// The application delegate: forwards the platform's life-cycle callbacks to the Game, keeps the
// application state, and runs a frame from the display link only while active.
class AppDelegate : public host::LifecycleHandler {
 public:
  enum class State { kActive, kInactive, kBackground };

  // frame: what one frame does (the game's update inside the driver's frame); it runs only while
  // active.
  AppDelegate(Game& game, std::function<void()> frame) : game_(game), frame_(std::move(frame)) {}

  void OnBecomeActive() override;     // Resume, then OnBecomeActive
  void OnResignActive() override;     // Pause, then Suspend
  void OnEnterBackground() override;  // SaveOnEnterBackground, Pause, then Suspend
  void OnQuit() override;             // Shutdown (the run ends)
  void OnMemoryWarning() override;    // the memory-warning counter becomes 1000
  bool OnPressMainButton() override;  // the top screen's main button, while active
  void OnBack() override;             // the back event to the screens, while active

  // The display link's target: a frame when active; answers whether one ran.
  bool DrawView();
  State GetState() const { return state_; }
  // The platform ended the run, or the player confirmed leaving the game.
  bool Terminated() const;

 private:
  Game& game_;
  std::function<void()> frame_;
  State state_ = State::kActive;
  bool terminated_ = false;
};

// The time between two refreshes of a display of refresh_rate Hz; 1/60 s when the display reports
// no rate (0 or less).
std::int64_t FrameIntervalMicros(int refreshRate);

// The display link's pace: a frame is due at each refresh of the display. A frame that ends past
// the next refresh has the next one due at once rather than at the refresh after it: the window's
// presentation waits for no refresh signal, so waiting for the next one would only leave the
// frame's time unused (a frame of 17 ms would run at 30 a second). A slow frame delays only
// itself: the frames after it come at the display's rate again, counted from its end (the pace
// never derives from the frames' own times).
class FramePacer {
 public:
  // interval: FrameIntervalMicros of the display; start: the first refresh (microseconds).
  FramePacer(std::int64_t interval, std::int64_t start) : interval_(interval), deadline_(start) {}
  bool Due(std::int64_t now) const { return now >= deadline_; }
  std::int64_t Deadline() const { return deadline_; }
  // A frame ended at now.
  void FrameRan(std::int64_t now);

 private:
  std::int64_t interval_;
  std::int64_t deadline_;
};

// The window's last frames, for the log line that says how the display's pace is kept and where a
// frame's time goes: when each frame started, how long it worked (the game's frame with its
// presentation) and how much of that the showing in the window took, over a ring of the last
// kFrames frames.
class WindowFrameLog {
 public:
  static constexpr std::size_t kFrames = 300;
  void Add(std::int64_t start, std::int64_t work, std::int64_t show = 0);
  // Frames in the ring (at most kFrames).
  std::size_t Count() const { return count_; }
  // The mean time between the starts of the frames in the ring (microseconds); 0 below two frames.
  double MeanApart() const;
  // The median work of the frames in the ring (microseconds); 0 without frames.
  std::int64_t MedianWork() const;
  // The median time the frames in the ring took to show in the window (microseconds).
  std::int64_t MedianShow() const;
  // The frames in the ring that worked longer than interval.
  std::size_t Longer(std::int64_t interval) const;

 private:
  std::int64_t starts_[kFrames] = {};
  std::int64_t works_[kFrames] = {};
  std::int64_t shows_[kFrames] = {};
  std::size_t next_ = 0, count_ = 0;
};

// Hands an events-file event to the delegate (life-cycle, memory) or the view (touches).
void DeliverScriptedEvent(const host::ScriptedEvent& event, AppDelegate& delegate, ios::EAGLView& view);

// Runs the frames of a launched game headless, delivering each frame's scripted events first and
// advancing the clock by the step after each frame; stops early once terminated. Answers the
// frames that ran.
int RunHeadlessFrames(AppDelegate& delegate, ios::EAGLView& view, const host::EventsFile& events, int frames,
                      const std::function<void()>& advanceClock);

// Tells the online side's launch record how the application was opened: a link becomes a
// continued web-browsing activity (kind 7, the link as its details), no link a launch without
// options (kind 0).
void RecordLaunch(const std::string& link);

// Launches and runs the game; the process exit code. A window (not owned) makes a windowed run,
// null a headless one.
int RunGame(const GameRunOptions& options, host::DesktopWindow* window);

}  // namespace app
