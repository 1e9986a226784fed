#include "app/GameLaunch.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Game.h"
#include "Game/PixelCamera.h"
#include "GameStates/LoadingStep.h"
#include "KivSystem/System.h"
#include "app/FrameTools.h"
#include "app/SoundStart.h"
#include "app/WebStart.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "core/PlatformConfig.h"
#include "host/DesktopWindow.h"
#include "host/EglDisplay.h"
#include "ios/EAGLView.h"
#include "ios/GameBridge.h"
#include "ios/Orientation.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/Painter.h"
#include "video/texture/TextureLoader.h"
#include "video/technique/TechniqueCache.h"
#include "platform/PlatformNotifier.h"

namespace app {
namespace {

constexpr std::int64_t kDefaultFrameMicros = 16666;  // 60 Hz
// The simulated clock starts here (microseconds), so that no frame time is measured from 0.
constexpr std::int64_t kHeadlessClockStart = 1'000'000;
// The busy indicator: black at 60 % over the whole screen.
constexpr std::uint32_t kIndicatorColour = 0x99000000u;

// Makes the application's data folder the current directory, so that the game's data folders and
// "data01.kiv" are found by their relative names. An unusable folder leaves the current one.
void ChangeCurrentDirToApplicationDir() {
  std::string path = kiv::PlatformConfig::Instance().applicationRoot;
  if (path.empty() || path.size() >= 1024) return;
  if (path.back() != '/') path += '/';
  if (::chdir(path.c_str()) != 0) KIV_LOG(kiv::kLogError, "[Host] cannot enter the data folder '%s'", path.c_str());
}

kiv::video::PainterVertex Corner(float x, float y) {
  kiv::video::PainterVertex v;
  v.x = x;
  v.y = y;
  v.colour = kIndicatorColour;
  v.flags = 3;
  return v;
}

// Dims the whole surface while the busy indicator is shown.
class BusyOverlay : public kiv::video::DriverListener {
 public:
  BusyOverlay(const bool& shown, kiv::SizeU32 size) : shown_(shown), size_(size) {}
  void Notify() override {
    if (!shown_) return;
    if (!painter_) {
      // A geometry waits some frames after its draw before the pool hands it out again: one more
      // than that keeps every frame dimmed.
      painter_ = std::make_unique<kiv::video::Painter>(64, kiv::video::GeometryPool::kReuseAfterFrames + 1, 1);
      // The painter's own material draws without blending, which would black the frame out: the
      // technique's alpha blending lets it show through.
      kiv::video::Material dim;
      dim.SetTechnique(kiv::String(kiv::video::Material::kPrimitiveTechnique));
      dim.SampleWhiteWhenUntextured();
      painter_->SetMaterial(dim);
    }
    const float w = static_cast<float>(size_.width), h = static_cast<float>(size_.height);
    const kiv::video::View pixels = PixelCamera(w, h).MakeView();
    painter_->SetCamera(&pixels);
    painter_->FillRect(Corner(0, 0), Corner(w, h));
    painter_->Flush();
  }

 private:
  const bool& shown_;
  kiv::SizeU32 size_;
  std::unique_ptr<kiv::video::Painter> painter_;
};

}  // namespace

void AppDelegate::OnBecomeActive() {
  state_ = State::kActive;
  game_.Resume();
  game_.OnBecomeActive();
}

void AppDelegate::OnResignActive() {
  state_ = State::kInactive;
  game_.Pause();
  game_.Suspend();
}

void AppDelegate::OnEnterBackground() {
  state_ = State::kBackground;
  game_.SaveOnEnterBackground();
  game_.Pause();
  game_.Suspend();
}

void AppDelegate::OnQuit() {
  if (terminated_) return;
  terminated_ = true;
  game_.Shutdown();
}

void AppDelegate::OnMemoryWarning() { game_.OnMemoryWarning(); }

bool AppDelegate::OnPressMainButton() { return state_ == State::kActive && game_.PressMainButton(); }

void AppDelegate::OnBack() {
  if (state_ == State::kActive && !terminated_) game_.PressBack();
}

bool AppDelegate::DrawView() {
  if (state_ != State::kActive || terminated_) return false;
  frame_();
  return true;
}

std::int64_t FrameIntervalMicros(int refreshRate) {
  if (refreshRate <= 0) return kDefaultFrameMicros;
  return 1'000'000 / refreshRate;
}

void FramePacer::FrameRan(std::int64_t now) {
  deadline_ += interval_;
  if (now > deadline_) deadline_ = now;
}

void WindowFrameLog::Add(std::int64_t start, std::int64_t work, std::int64_t show) {
  starts_[next_] = start;
  works_[next_] = work;
  shows_[next_] = show;
  next_ = (next_ + 1) % kFrames;
  if (count_ < kFrames) ++count_;
}

double WindowFrameLog::MeanApart() const {
  if (count_ < 2) return 0.0;
  const std::size_t oldest = count_ < kFrames ? 0 : next_;
  const std::size_t newest = (next_ + kFrames - 1) % kFrames;
  return static_cast<double>(starts_[newest] - starts_[oldest]) / static_cast<double>(count_ - 1);
}

namespace {
std::int64_t Median(const std::int64_t* values, std::size_t count) {
  if (count == 0) return 0;
  std::vector<std::int64_t> sorted(values, values + count);
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count / 2), sorted.end());
  return sorted[count / 2];
}
}  // namespace

std::int64_t WindowFrameLog::MedianWork() const { return Median(works_, count_); }

std::int64_t WindowFrameLog::MedianShow() const { return Median(shows_, count_); }

std::size_t WindowFrameLog::Longer(std::int64_t interval) const {
  return static_cast<std::size_t>(
      std::count_if(works_, works_ + count_, [interval](std::int64_t w) { return w > interval; }));
}

void DeliverScriptedEvent(const host::ScriptedEvent& event, AppDelegate& delegate, ios::EAGLView& view) {
  switch (event.kind) {
    case host::ScriptedEventKind::kResignActive:
      delegate.OnResignActive();
      return;
    case host::ScriptedEventKind::kEnterBackground:
      delegate.OnEnterBackground();
      return;
    case host::ScriptedEventKind::kBecomeActive:
      delegate.OnBecomeActive();
      return;
    case host::ScriptedEventKind::kTerminate:
      delegate.OnQuit();
      return;
    case host::ScriptedEventKind::kMemoryWarning:
      delegate.OnMemoryWarning();
      return;
    case host::ScriptedEventKind::kBack:
      delegate.OnBack();
      return;
    case host::ScriptedEventKind::kMainButton:
      delegate.OnPressMainButton();
      return;
    case host::ScriptedEventKind::kTouch:
      DeliverTouch(event.touch, view);
      return;
  }
}

bool AppDelegate::Terminated() const { return terminated_ || game_.exitRequested; }

int RunHeadlessFrames(AppDelegate& delegate, ios::EAGLView& view, const host::EventsFile& events, int frames,
                      const std::function<void()>& advanceClock) {
  host::EventsPlayer player(events);
  int ran = 0;
  for (int frame = 0; frame < frames; ++frame) {
    player.ForFrame(frame, [&](const host::ScriptedEvent& e) { DeliverScriptedEvent(e, delegate, view); });
    if (delegate.Terminated()) break;
    if (delegate.DrawView()) ++ran;
    advanceClock();
  }
  const std::string waiting = player.WaitingFor();
  if (!waiting.empty())
    KIV_LOG(kiv::kLogWarning, "[Host] the events file still waits for \"%s\" after %d frames", waiting.c_str(), ran);
  return ran;
}

void RecordLaunch(const std::string& link) {
  if (link.empty()) {
    NativeNotificationsInfo::ProcessLaunchResumeOptions(nullptr, "");
    return;
  }
  const UserActivityInfo activity{UserActivityInfo::kBrowsingWeb, link};
  NativeNotificationsInfo::ContinueUserActivity(&activity);
}

int RunGame(const GameRunOptions& options, host::DesktopWindow* window) {
  const bool headless = window == nullptr;
  // The launch, in the delegate's order. Landscape only: the desktop window stays in landscape right.
  ios::SetAllowedOrientations({ios::kLandscapeLeft, ios::kLandscapeRight});
  // The window and its root view controller are the caller's; a headless run has a view of its own
  // for the events file's touches.
  std::unique_ptr<ios::EAGLView> headlessView;
  ios::EAGLView* view = headless ? nullptr : window->View();
  if (!view) {
    headlessView = std::make_unique<ios::EAGLView>();
    view = headlessView.get();
  }
  ChangeCurrentDirToApplicationDir();
  kiv::System::Init();
  RecordLaunch(options.launchLink);
  // The audio output and memory hooks come before anything starts the audio engine.
  SoundStart sound(headless);
  // The web views come before the game, which asks for its root view while its managers start.
  WebStart web(headless ? nullptr : window->Window());

  std::int64_t simulatedNow = kHeadlessClockStart;
  kiv::FrameTimer::Clock clock;
  if (headless) clock = [&simulatedNow] { return simulatedNow; };
  // A headless run's frames wait for each asynchronous loading step, so that an events file meets
  // the same screens at the same frames on every machine.
  LoadingStep::SetWaitForRuns(headless);
  std::unique_ptr<Game> game = options.makeGame ? options.makeGame(clock) : std::make_unique<Game>(clock);
  for (const auto& [key, value] : options.parameters)
    game->parameters[kiv::String(key.c_str())] = kiv::String(value.c_str());
  kiv::System::SetApplication(game.get());

  auto driver = std::make_unique<kiv::video::GLES20Driver>();
  std::unique_ptr<host::EglDisplay> owned = headless ? std::make_unique<host::EglDisplay>(options.width, options.height)
                                                     : std::make_unique<host::EglDisplay>(window->Window());
  host::EglDisplay* display = owned.get();
  kiv::SetBufferHooks(&kiv::ReallocHook, &kiv::FreeHook);
  kiv::video::Driver::SetInstance(driver.get());

  // What the host does for the bridge: the screen saver is the idle timer; the busy indicator is
  // drawn over each frame while shown.
  bool indicator = false;
  GameBridge::Hooks hooks;
  hooks.setActivityIndicator = [&indicator](bool shown) { indicator = shown; };
  hooks.rootView = [&web] { return web.RootView(); };
  if (!headless) {
    hooks.setIdleTimerDisabled = [](bool disabled) { host::DesktopWindow::SetScreenSaverEnabled(!disabled); };
  }
  GameBridge::SetHooks(hooks);

  // The game reads the device's facts (its GPU among them) as the display becomes sub-system 0,
  // before the display's own context exists.
  kiv::PlatformConfig::Instance().glRenderer = display->ProbeRenderer();
  // The display becomes sub-system 0: the game's display hook asks it for its surface.
  kiv::System::SetSubsystem(0, std::move(owned));
  int status = 0;
  if (!display->GetContext()) {
    KIV_LOG(kiv::kLogError, "[Host] the display could not be initialised (no OpenGL ES context)");
    status = 1;
  } else {
    display->SetOrientation(0);
    game->Start();
    sound.Start();
    const kiv::SizeU32 size = display->GetSize();
    KIV_LOG(kiv::kLogInfo72, "[Host] display %ux%u, OpenGL ES %d", size.width, size.height,
            display->GetContext()->apiVersion);
    // The busy indicator goes over whatever the frame drew, at the end of the driver's frame.
    BusyOverlay overlay(indicator, size);
    driver->AddEndFrameListener(&overlay);

    // The game draws and presents its own frame; the sound follows it.
    auto frame = [&] {
      game->Update();
      sound.Frame(static_cast<double>(options.stepUs) / 1e6);
    };
    AppDelegate delegate(*game, frame);
    GameBridge::HideActivityIndicator();
    // The platform makes the application active right after its launch.
    delegate.OnBecomeActive();

    int ran = 0;
    if (headless) {
      const int frames = options.frames > 0 ? options.frames : 60;
      ran = RunHeadlessFrames(delegate, *view, options.events, frames, [&] { simulatedNow += options.stepUs; });
    } else {
      window->SetLifecycleHandler(&delegate);
      // The display link runs at the display's own rate, taken once here as the phone's link is
      // made: the game has measured no rate yet, and its later measures only echo this pace.
      const int refresh = window->RefreshRate();
      KIV_LOG(kiv::kLogInfo72, "[Host] frames follow the display's refresh (%d Hz%s)", refresh > 0 ? refresh : 60,
              refresh > 0 ? "" : ", none reported");
      const std::int64_t interval = FrameIntervalMicros(refresh);
      FramePacer pacer(interval, kiv::FrameTimer::WallClockMicros());
      WindowFrameLog frameLog;
      while (window->PumpEvents() && !delegate.Terminated() && (options.frames == 0 || ran < options.frames)) {
        const std::int64_t now = kiv::FrameTimer::WallClockMicros();
        if (!pacer.Due(now)) {
          host::DesktopWindow::Wait(static_cast<std::uint32_t>((pacer.Deadline() - now + 999) / 1000));
          continue;
        }
        web.Frame();
        const bool drawn = delegate.DrawView();
        const std::int64_t end = kiv::FrameTimer::WallClockMicros();
        if (drawn) {
          ++ran;
          frameLog.Add(now, end - now, display->LastShowMicros());
        }
        pacer.FrameRan(end);
      }
      window->SetLifecycleHandler(nullptr);
      if (frameLog.Count() >= 2) {
        KIV_LOG(kiv::kLogInfo72,
                "[Host] the window's last %zu frames: %.2f ms apart, %.2f ms of work each (median; %.2f ms of it "
                "showing the frame in the window), %zu longer than the refresh",
                frameLog.Count(), frameLog.MeanApart() / 1000.0, static_cast<double>(frameLog.MedianWork()) / 1000.0,
                static_cast<double>(frameLog.MedianShow()) / 1000.0, frameLog.Longer(interval));
      }
    }
    KIV_LOG(kiv::kLogInfo72, "[Host] %d frames run", ran);
    if (!options.pngOut.empty() && !WriteDisplayPng(*driver, *display, options.pngOut)) status = 1;
    driver->RemoveListener(&overlay);
  }

  // The delegate's end: the game shuts down (once, whatever ran before) and goes.
  game->Shutdown();
  kiv::System::SetApplication(nullptr);
  game.reset();
  GameBridge::SetHooks({});
  kiv::video::TechniqueCache::Destroy();
  kiv::video::TextureLoader::Instance().Clear();
  kiv::System::SetSubsystem(0, nullptr);
  kiv::video::Driver::SetInstance(nullptr);
  return status;
}

}  // namespace app
