// The host's launch and frame loop against a recording Game: the life-cycle table from SDL events
// (SDL's dummy video driver) and from an events file, frames only while active, the memory
// warning, the frame pacing (simulated, and in a window of SDL's offscreen driver), the busy
// overlay, and a headless run on the surfaceless display that writes its PNG.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testkit/LogCapture.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/GUIManager.h"
#include "GO/GameOptions/GameOptions.h"
#include "Game/Game.h"
#include "KivSystem/System.h"
#include "app/GameLaunch.h"
#include "core/PlatformConfig.h"
#include "host/DesktopWindow.h"
#include "host/EglDisplay.h"
#include "host/EventPump.h"
#include "Input/InputManager.h"
#include "ios/EAGLView.h"
#include "ios/GameBridge.h"
#include "ios/PlatformQueries.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/OffscreenWindow.h"
#include "testkit/TempDir.h"
#include "testkit/PngReader.h"
#include "tracking/Event.h"
#include "tracking/Stream.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GlApi.h"
#include "platform/PlatformNotifier.h"

namespace {

// A Game that writes down the host's calls.
class RecordingGame : public Game {
 public:
  RecordingGame(kiv::FrameTimer::Clock clock, std::vector<std::string>* calls)
      : Game(std::move(clock)), calls_(calls) {}
  void Start() override {
    Note("start");
    Game::Start();
    if (observer) GetInputManager()->AddObserver(observer);
    if (specSize && GetGameOptions()) {
      for (const char* key : {"W", "H"}) specSize->push_back(GetGameOptions()->GetDeviceSpecs().GetEntry(key).integer);
    }
  }
  void Shutdown() override {
    Note("shutdown");
    Game::Shutdown();
  }
  void Update() override {
    Note("update");
    Game::Update();
    if (rates) rates->push_back(frameTimer.measuredRate);
  }
  void Pause() override {
    Note("pause");
    Game::Pause();
  }
  void Suspend() override {
    Note("suspend");
    Game::Suspend();
  }
  void Resume() override {
    Note("resume");
    Game::Resume();
  }
  void OnBecomeActive() override {
    Note("active");
    Game::OnBecomeActive();
  }
  void SaveOnEnterBackground() override {
    Note("save");
    Game::SaveOnEnterBackground();
  }

 private:
  void Note(const char* what) { calls_->push_back(what); }
  std::vector<std::string>* calls_;

 public:
  std::vector<float>* rates = nullptr;
  // The device specs' "W" and "H" at the start, when given.
  std::vector<std::int32_t>* specSize = nullptr;
  // Listens to the game's input manager from the start on.
  InputObserver* observer = nullptr;
};

struct TouchLog : InputObserver {
  void OnTouchBegan(const ios::Touch& t, std::int32_t x, std::int32_t y) override { Note("began", t, x, y); }
  void OnTouchEnded(const ios::Touch& t, std::int32_t x, std::int32_t y) override { Note("ended", t, x, y); }
  void Note(const char* what, const ios::Touch& t, std::int32_t x, std::int32_t y) {
    seen.push_back(std::string(what) + " " + std::to_string(InputManager::TouchId(t)) + " " + std::to_string(x) + "," +
                   std::to_string(y));
    if (!parameters.empty() || !Game::Instance()) return;
    for (const auto& [key, value] : Game::Instance()->parameters)
      parameters.push_back(std::string(key.CStr()) + "=" + value.CStr());
  }
  std::vector<std::string> seen;
  std::vector<std::string> parameters;  // the game's, when the first touch came
};

using Calls = std::vector<std::string>;

// The Game's stage: a data root with a Documents folder, current while the test runs.
class LaunchStage : public testkit::TempDirTest {
 protected:
  LaunchStage() {
    saved_ = kiv::PlatformConfig::Instance();
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_.Path() / "documents");
    kiv::PlatformConfig::Instance().applicationRoot = dir_.Str();
    kiv::PlatformConfig::Instance().documents = (dir_.Path() / "documents").string();
    std::filesystem::current_path(dir_.Path());
    ios::ResetPlatformQueryCache();
    kiv::StreamManager::Destroy();
  }
  ~LaunchStage() override {
    kiv::StreamManager::Destroy();
    std::filesystem::current_path(previous_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }
  kiv::PlatformConfig saved_;
  std::filesystem::path previous_;
};

class LifecycleTable : public LaunchStage {
 protected:
  LifecycleTable() : game_(nullptr, &calls_), delegate_(game_, [this] { game_.Update(); }) {}
  Calls calls_;
  RecordingGame game_;
  app::AppDelegate delegate_;
  ios::EAGLView view_;
};

TEST_F(LifecycleTable, AnEventsFileDrivesTheDelegateFrameByFrame) {
  const host::EventsFile events = host::EventsFile::Parse(
      "# frame event\n"
      "0 memory-warning\n"
      "2 resign\n"
      "3 background\n"
      "5 active\n"
      "6 terminate\n"
      "7 active\n");
  ASSERT_TRUE(events.ok) << events.error;
  const int ran = app::RunHeadlessFrames(delegate_, view_, events, 10, [] {});
  // Frames 0, 1 and 5 ran; 2 to 4 were inactive or in the background; frame 6 ended the run.
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(calls_, (Calls{"update", "update",            // frames 0, 1
                           "pause", "suspend",            // resign
                           "save", "pause", "suspend",    // background: saved first
                           "resume", "active", "update",  // active again: resume first
                           "shutdown"}));                 // terminate
  EXPECT_TRUE(delegate_.Terminated());
  // The warning came before the first frame and still counts: that frame purged (the counter
  // drops to 9, then 8) and the two frames after ran it down by one each.
  EXPECT_EQ(game_.memoryWarningCounter, 6);
}

TEST_F(LifecycleTable, SdlEventsReachTheGameThroughTheEventPump) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  host::EventPump pump(nullptr);
  pump.SetLifecycleHandler(&delegate_);
  auto push = [](Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
  push(SDL_APP_LOWMEMORY);
  EXPECT_TRUE(pump.Pump());
  EXPECT_FALSE(delegate_.DrawView());  // no frame in the background
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(pump.Pump());
  EXPECT_TRUE(delegate_.DrawView());
  push(SDL_QUIT);
  EXPECT_FALSE(pump.Pump());
  EXPECT_FALSE(delegate_.DrawView());
  SDL_Quit();
  EXPECT_EQ(calls_, (Calls{"pause", "suspend", "save", "pause", "suspend", "resume", "active", "update", "shutdown"}));
  EXPECT_EQ(game_.memoryWarningCounter, 8);  // the one frame purged (9) and counted down
}

TEST(FramePacing, TheDisplaysRateOrSixtyHertz) {
  struct Case {
    int rate;
    std::int64_t micros;
  };
  for (const Case c : {Case{0, 16666}, Case{-3, 16666}, Case{30, 33333}, Case{60, 16666}, Case{144, 6944}})
    EXPECT_EQ(app::FrameIntervalMicros(c.rate), c.micros) << c.rate;
}

TEST(FramePacing, ASlowFirstFrameDelaysOnlyItself) {
  // A simulated clock: the first frame (the start-up) takes 0.9 s, every later one 2 ms; waiting
  // moves the clock to the deadline.
  const std::int64_t interval = app::FrameIntervalMicros(60);
  std::int64_t now = 3'000'000;
  app::FramePacer pacer(interval, now);
  std::vector<std::int64_t> starts;
  while (starts.size() < 6) {
    if (!pacer.Due(now)) {
      now = pacer.Deadline();
      continue;
    }
    starts.push_back(now);
    now += starts.size() == 1 ? 900'000 : 2'000;
    pacer.FrameRan(now);
  }
  // The second frame comes as the slow one ends (no later than a refresh after it); from there on
  // the frames come at 60 Hz.
  EXPECT_GE(starts[1] - starts[0], 900'000);
  EXPECT_LT(starts[1] - starts[0], 900'000 + interval);
  for (std::size_t i = 2; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], interval) << i;
}

TEST(FramePacing, AFramePastItsRefreshHasTheNextOneDueAtOnce) {
  // Frames of 20 ms on a 60 Hz display: each ends past the next refresh, so the next starts as it
  // ends (50 a second) instead of at the refresh after it (30 a second). A frame of 10 ms waits
  // for its refresh.
  const std::int64_t interval = app::FrameIntervalMicros(60);
  std::int64_t now = 1'000'000;
  app::FramePacer pacer(interval, now);
  std::vector<std::int64_t> starts;
  while (starts.size() < 5) {
    if (!pacer.Due(now)) {
      now = pacer.Deadline();
      continue;
    }
    starts.push_back(now);
    now += starts.size() < 4 ? 20'000 : 10'000;
    pacer.FrameRan(now);
  }
  EXPECT_EQ(starts[1] - starts[0], 20'000);
  EXPECT_EQ(starts[2] - starts[1], 20'000);
  EXPECT_EQ(starts[3] - starts[2], 20'000);
  EXPECT_EQ(starts[4] - starts[3], interval);
}

TEST(FramePacing, TheWindowsFrameLogKeepsTheLastFrames) {
  app::WindowFrameLog log;
  EXPECT_EQ(log.MeanApart(), 0.0);
  EXPECT_EQ(log.MedianWork(), 0);
  log.Add(1'000, 5'000);
  EXPECT_EQ(log.MeanApart(), 0.0);
  // 1 000 frames more, 20 ms apart, working 3, 4, 30 ms in turn: the ring holds the last 300,
  // whose median work is 4 ms and of which a third worked longer than a 60 Hz refresh.
  // Showing takes 1, 2, 20 ms of them.
  for (int i = 0; i < 1000; ++i)
    log.Add(1'000'000 + 20'000 * i,
            i % 3 == 0   ? 3'000
            : i % 3 == 1 ? 4'000
                         : 30'000,
            i % 3 == 0   ? 1'000
            : i % 3 == 1 ? 2'000
                         : 20'000);
  EXPECT_EQ(log.Count(), app::WindowFrameLog::kFrames);
  EXPECT_DOUBLE_EQ(log.MeanApart(), 20'000.0);
  EXPECT_EQ(log.MedianWork(), 4'000);
  EXPECT_EQ(log.MedianShow(), 2'000);
  EXPECT_EQ(log.Longer(app::FrameIntervalMicros(60)), 100u);
}

class GlGameLaunch : public LaunchStage {
 protected:
  void SetUp() override { TESTKIT_REQUIRE_GL(); }
};

TEST_F(GlGameLaunch, AHeadlessRunStepsTheClockDeliversTouchesAndWritesItsPng) {
  Calls calls;
  std::vector<float> rates;
  std::vector<std::int32_t> specSize;
  app::GameRunOptions options;
  options.frames = 4;
  options.width = 200;
  options.height = 120;
  options.stepUs = 40'000;
  options.pngOut = (dir_.Path() / "last.png").string();
  options.parameters = {{"level", "mvl.bmirel"}, {"nosound", ""}};
  options.events = host::EventsFile::Parse("1 touch began 7 10.5 20\n1 touch ended 7 11 21\n");
  ASSERT_TRUE(options.events.ok);
  TouchLog touches;
  touches.enabled = true;
  options.makeGame = [&](kiv::FrameTimer::Clock clock) {
    auto game = std::make_unique<RecordingGame>(std::move(clock), &calls);
    game->rates = &rates;
    game->observer = &touches;
    game->specSize = &specSize;
    return game;
  };
  const int status = app::RunGame(options, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(calls, (Calls{"start", "resume", "active", "update", "update", "update", "update", "shutdown"}));
  // The device specs were filled before the display's surface existed, with the screen's size.
  EXPECT_EQ(specSize, (std::vector<std::int32_t>{200, 120}));
  EXPECT_EQ(Game::Instance(), nullptr);

  // Both touches of frame 1 reached the game's input manager.
  EXPECT_EQ(touches.seen, (std::vector<std::string>{"began 7 10,20", "ended 7 11,21"}));
  // Each frame is one 40 ms step of the simulated clock after the one before (25 Hz); the first
  // measures nothing.
  EXPECT_EQ(rates, (std::vector<float>{0.0f, 25.0f, 25.0f, 25.0f}));
  EXPECT_EQ(touches.parameters, (std::vector<std::string>{"level=mvl.bmirel", "nosound="}));

  const testkit::RgbaPicture frame = testkit::ReadPngFile(options.pngOut);
  ASSERT_FALSE(frame.Empty()) << "no PNG written: " << frame.error;
  EXPECT_EQ(frame.width, 200);
  EXPECT_EQ(frame.height, 120);
}

// The tracking SDK's records under the documents folder: a second run on the same folders numbers
// its session 2, keeps the install identity and reports no reinstall.
TEST_F(GlGameLaunch, TwoHeadlessRunsOnOneFolderNumberTheirTrackingSessions) {
  kiv::PlatformConfig::Instance().keychain = (dir_.Path() / "keychain").string();
  const std::string data = (dir_.Path() / "documents" / "gv3").string() + "/";
  const auto record = [&](const std::string& name) {
    vtotv3::StreamReader reader(data + name);
    reader.Open();
    std::vector<std::uint8_t> bytes;
    vtotv3::Event event;
    if (reader.Read(bytes).Ok()) event.Deserialize(bytes);
    return event.parsedOk ? event.GetIntParameter(name == "Sessions.bin" ? "ses_id" : "install_id") : 0u;
  };
  std::uint32_t installId = 0;
  for (std::uint32_t run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    Calls calls;
    app::GameRunOptions options;
    options.frames = 2;
    options.width = 64;
    options.height = 48;
    options.parameters = {{"level", "mvl.bmirel"}, {"nosound", ""}};
    options.makeGame = [&](kiv::FrameTimer::Clock clock) {
      return std::make_unique<RecordingGame>(std::move(clock), &calls);
    };
    EXPECT_EQ(app::RunGame(options, nullptr), 0);
    EXPECT_EQ(record("Sessions.bin"), run);
    if (run == 1) installId = record("InstallInfo.bin");
    EXPECT_EQ(record("InstallInfo.bin"), installId);
    // The run ended as a move to the background: no resume marker is left for the next to read as
    // a crash.
    EXPECT_FALSE(std::filesystem::exists(data + "Resume.bin"));
  }
  EXPECT_GE(installId, 1u);
  EXPECT_LE(installId, 1000000u);
  for (const char* queue : {"Priority.bin", "Stream.bin", "Batched.bin"}) {
    vtotv3::StreamReader reader(data + queue);
    reader.Open();
    std::vector<std::uint8_t> bytes;
    while (reader.Read(bytes).Ok()) {
      vtotv3::Event event;
      event.Deserialize(bytes);
      EXPECT_NE(event.GetType(), 51933u) << "a reinstall reported in " << queue;
      bytes.clear();
    }
  }
}

TEST_F(GlGameLaunch, ADownAndAnUpAtFrameOneReachTheInputManager) {
  Calls calls;
  TouchLog observer;
  observer.enabled = true;
  app::GameRunOptions options;
  options.frames = 3;
  options.events = host::EventsFile::Parse("1 touch began 4 30 40\n1 touch ended 4 31 41\n");
  options.makeGame = [&](kiv::FrameTimer::Clock clock) {
    auto game = std::make_unique<RecordingGame>(std::move(clock), &calls);
    game->observer = &observer;
    return game;
  };
  EXPECT_EQ(app::RunGame(options, nullptr), 0);
  EXPECT_EQ(observer.seen, (std::vector<std::string>{"began 4 30,40", "ended 4 31,41"}));
}

TEST_F(GlGameLaunch, TheLinkTheProgramIsOpenedWithReachesALaunchCallbackAsAWebLink) {
  NativeNotificationsInfo::Reset();
  Calls calls;
  app::GameRunOptions options;
  options.frames = 1;
  options.launchLink = "https://example.org/play?level=3";
  options.makeGame = [&](kiv::FrameTimer::Clock clock) {
    return std::make_unique<RecordingGame>(std::move(clock), &calls);
  };
  ASSERT_EQ(app::RunGame(options, nullptr), 0);
  std::vector<std::pair<PlatformLaunchResumeType, std::string>> seen;
  PlatformNotifier notifier;
  EXPECT_EQ(notifier.SetLaunchResumeCallback(
                [&seen](PlatformLaunchResumeType type, const std::string& link) { seen.emplace_back(type, link); }),
            0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, PlatformLaunchResumeType::WebLink);
  EXPECT_EQ(seen[0].second, "https://example.org/play?level=3");
  notifier.UnregisterLaunchResumeCallback();

  // Without a link the launch is a plain one, which is passed on as "none".
  NativeNotificationsInfo::Reset();
  app::RecordLaunch("");
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeOptions(), LaunchResumeType::Plain);
  NativeNotificationsInfo::Reset();
}

// A game that writes down the frame time each of its frames measured and the touches the GUI saw.
class MeasuringGame : public Game {
 public:
  MeasuringGame(kiv::FrameTimer::Clock clock, std::vector<std::int32_t>* frameMs, std::set<std::uint32_t>* touches)
      : Game(std::move(clock)), frameMs_(frameMs), touches_(touches) {}
  void Update() override {
    const bool runs = !paused;
    Game::Update();
    if (runs) frameMs_->push_back(frameClock.realMs);
    if (const GUIManager* gui = GetGUIManager()) {
      for (const auto& entry : gui->Tracks()) touches_->insert(entry.first);
    }
  }

 private:
  std::vector<std::int32_t>* frameMs_;
  std::set<std::uint32_t>* touches_;
};

TEST_F(GlGameLaunch, AFocusLossStopsTheFramesDropsQueuedTouchesAndTheReturnMeasuresASmallStep) {
  app::GameRunOptions options;
  options.frames = 120;
  options.width = 160;
  options.height = 90;
  // A touch queued in the frame that loses the focus never reaches the GUI; one after the return
  // does.
  options.events = host::EventsFile::Parse("40 touch began 5 10 10\n40 resign\n60 active\n70 touch began 6 10 10\n");
  ASSERT_TRUE(options.events.ok) << options.events.error;
  std::vector<std::int32_t> frameMs;
  std::set<std::uint32_t> touches;
  options.makeGame = [&](kiv::FrameTimer::Clock clock) {
    return std::make_unique<MeasuringGame>(std::move(clock), &frameMs, &touches);
  };
  ASSERT_EQ(app::RunGame(options, nullptr), 0);
  // Frames 40 to 59 did not run.
  ASSERT_EQ(frameMs.size(), 100u);
  // The return stamps the clock: its first frame measures at most one step, not the 20 frames
  // spent away (333 ms); every other frame after the first measures one 16 ms step.
  EXPECT_LE(frameMs[40], 16);
  for (std::size_t i = 1; i < frameMs.size(); ++i) {
    if (i == 40) continue;
    EXPECT_EQ(frameMs[i], 16) << i;
  }
  EXPECT_EQ(touches, (std::set<std::uint32_t>{6u}));
}

// A minimise on the desktop resigns, then enters the background, and each suspends the game: the
// online framework hears of the pause once (no "Already paused" warning), and the background saves
// the progress, not only the settings.
TEST_F(GlGameLaunch, AMinimiseAfterAResignPausesTheOnlineFrameworkOnceAndSavesTheProgress) {
  app::GameRunOptions options;
  options.frames = 80;
  options.width = 160;
  options.height = 90;
  options.events = host::EventsFile::Parse("40 resign\n41 background\n60 active\n");
  ASSERT_TRUE(options.events.ok) << options.events.error;
  std::int64_t savesBefore = -1, savesAfter = -1;
  Calls calls;
  class SavingGame : public RecordingGame {
   public:
    SavingGame(kiv::FrameTimer::Clock clock, Calls* calls, std::int64_t* before, std::int64_t* after)
        : RecordingGame(std::move(clock), calls), before_(before), after_(after) {}
    void SaveOnEnterBackground() override {
      const ProfileManager* profiles = ProfileManager::Instance();
      if (profiles) *before_ = static_cast<std::int64_t>(profiles->savesDone);
      RecordingGame::SaveOnEnterBackground();
      if (profiles) *after_ = static_cast<std::int64_t>(profiles->savesDone);
    }

   private:
    std::int64_t* before_;
    std::int64_t* after_;
  };
  options.makeGame = [&](kiv::FrameTimer::Clock clock) {
    return std::make_unique<SavingGame>(std::move(clock), &calls, &savesBefore, &savesAfter);
  };
  testkit::LogCapture log;
  ASSERT_EQ(app::RunGame(options, nullptr), 0);
  EXPECT_EQ(log.Count("[OnlineFrameworkImpl] OnPause"), 1u);
  EXPECT_EQ(log.Count("[OnlineFrameworkImpl] Already paused"), 0u);
  EXPECT_EQ(log.Count("[OnlineFrameworkImpl] OnResume"), 1u);
  ASSERT_GE(savesBefore, 0) << "the managers were not up at the minimise";
  EXPECT_EQ(savesAfter, savesBefore + 1);
}

// A game on a white screen that shows the busy indicator in frames 2 to 9 and reads the middle of
// the display after each frame.
class IndicatorGame : public Game {
 public:
  IndicatorGame(kiv::FrameTimer::Clock clock, std::vector<int>* reds) : Game(std::move(clock)), reds_(reds) {}
  void Update() override {
    const int frame = static_cast<int>(reds_->size());
    if (frame == 2) GameBridge::ShowActivityIndicator();
    if (frame == 10) GameBridge::HideActivityIndicator();
    // The frame starts white, also where the driver clears the surface when it first draws there
    // (its state cache is refreshed when its frame begins).
    auto* display = kiv::Cast<host::EglDisplay>(kiv::System::GetSubsystem(0));
    display->GetDefaultRenderTarget()->SetClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    kiv::video::gl.BindFramebuffer(GL_FRAMEBUFFER, display->GetMainFramebuffer());
    kiv::video::gl.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    kiv::video::gl.Clear(GL_COLOR_BUFFER_BIT);
    Game::Update();
    std::uint8_t pixel[4] = {};
    kiv::video::gl.BindFramebuffer(GL_FRAMEBUFFER, display->GetMainFramebuffer());
    kiv::video::gl.ReadPixels(static_cast<int>(display->GetSize().width / 2),
                              static_cast<int>(display->GetSize().height / 2), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    reds_->push_back(pixel[0]);
  }

 private:
  std::vector<int>* reds_;
};

TEST_F(GlGameLaunch, EveryFrameIsDimmedWhileTheBusyIndicatorIsShown) {
  // The overlay draws with the engine's own techniques.
  std::filesystem::create_directory_symlink(BREVANE_DATA_DIR "/shaders", dir_.Path() / "shaders");
  std::vector<int> reds;
  app::GameRunOptions options;
  options.frames = 12;
  options.width = 64;
  options.height = 48;
  options.makeGame = [&](kiv::FrameTimer::Clock clock) {
    return std::make_unique<IndicatorGame>(std::move(clock), &reds);
  };
  ASSERT_EQ(app::RunGame(options, nullptr), 0);
  ASSERT_EQ(reds.size(), 12u);
  // White, and white under black at 60 %: 40 % of 255.
  for (std::size_t frame = 0; frame < reds.size(); ++frame) {
    const bool shown = frame >= 2 && frame < 10;
    EXPECT_NEAR(reds[frame], shown ? 102 : 255, 2) << frame;
  }
}

// A game whose start takes 0.9 s, as the real one's does on a desktop, and that notes when each
// of its frames begins.
class SlowStartGame : public Game {
 public:
  SlowStartGame(kiv::FrameTimer::Clock clock, std::vector<std::int64_t>* starts)
      : Game(std::move(clock)), starts_(starts) {}
  void Start() override {
    Game::Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
  }
  void Update() override {
    starts_->push_back(kiv::FrameTimer::WallClockMicros());
    Game::Update();
  }

 private:
  std::vector<std::int64_t>* starts_;
};

TEST_F(GlGameLaunch, WindowedFramesAfterASlowStartComeAtTheDisplaysRate) {
  {
    // SDL's offscreen video driver: a window with an EGL surface and no display server. The video
    // stays up after the run (the window's own quit only lowers SDL's count), as unloading the GL
    // driver would leave its process-lifetime blocks to the leak check as an unknown module's.
    [[maybe_unused]] testkit::LeakCheckPause sdlOwned;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    host::EglDisplay::PrepareWindowHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  }
  host::DesktopWindow window;
  {
    [[maybe_unused]] testkit::LeakCheckPause sdlOwned;
    if (!window.Open("test", 160, 90)) GTEST_SKIP() << "no offscreen window";
  }
  ios::EAGLViewController controller;
  window.AttachController(controller);
  std::vector<std::int64_t> starts;
  app::GameRunOptions options;
  options.frames = 12;
  options.makeGame = [&](kiv::FrameTimer::Clock clock) {
    return std::make_unique<SlowStartGame>(std::move(clock), &starts);
  };
  {
    // The GL driver that SDL loads for the window keeps blocks for the process's life.
    [[maybe_unused]] testkit::LeakCheckPause driverOwned;
    ASSERT_EQ(app::RunGame(options, &window), 0);
  }
  ASSERT_EQ(starts.size(), 12u);
  // The ten intervals after the first frame follow the display (60 Hz on the offscreen driver,
  // which reports no rate): each at least one refresh, and together far from the 0.9 s per frame
  // that a pace taken from the slow start would give (the margin is for a loaded machine).
  const std::int64_t interval = app::FrameIntervalMicros(window.RefreshRate());
  const std::int64_t span = starts.back() - starts[1];
  EXPECT_GE(span, 9 * interval);
  EXPECT_LT(span, 4'000'000) << "ten frames took " << span / 1000 << " ms";
}

}  // namespace
