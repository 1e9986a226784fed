// The game's frame on the demo data's start-up screen against the bare frame of the driver, 1 000
// frames each on the program's headless display (640 x 360, Mesa's surfaceless EGL).
//   GameFrames/StartupScreen  the game launched on the demo data as the program does it (the splash
//                             state shows the GUI's splash layout: the title in TrueType text);
//                             Game::Update x 1000 (time, touches, screens, GUI, message box, its own
//                             begin, end and present) with the clock stepped 16 666 us a frame,
//                             then glFinish
//   GameFrames/BareDriver     BeginFrame, the display target bound (its first bind of a frame
//                             clears it), EndFrame and Present x 1000, then glFinish
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Game/Game.h"
#include "KivSystem/System.h"
#include "core/Memory.h"
#include "core/PlatformConfig.h"
#include "host/EglDisplay.h"
#include "ios/FrameBufferFormat.h"
#include "ios/PlatformQueries.h"
#include "stream/StreamManager.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace {

constexpr int kFrames = 1000;
constexpr std::uint32_t kWidth = 640, kHeight = 360;
constexpr std::int64_t kStepMicros = 16666;

// The demo data current, a Documents folder of its own, the driver and the headless display; with
// a game, the game launched over them in the program's order.
class Stage {
 public:
  explicit Stage(bool withGame) {
    saved_ = kiv::PlatformConfig::Instance();
    previous_ = std::filesystem::current_path();
    documents_ = std::filesystem::temp_directory_path() / ("brevane-frame-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(documents_);
    kiv::PlatformConfig::Instance().applicationRoot = BREVANE_DEMO_DATA_DIR;
    kiv::PlatformConfig::Instance().documents = documents_.string();
    // The user defaults and caches stay in the bench's own folder, out of the shared demo data.
    kiv::PlatformConfig::Instance().preferences = (documents_ / "preferences").string();
    kiv::PlatformConfig::Instance().caches = (documents_ / "caches").string();
    kiv::PlatformConfig::Instance().keychain = (documents_ / "keychain").string();
    std::filesystem::current_path(BREVANE_DEMO_DATA_DIR);
    ios::ResetPlatformQueryCache();
    kiv::System::Init();
    if (withGame) {
      game = std::make_unique<Game>([this] { return now; });
      kiv::System::SetApplication(game.get());
    }
    driver = std::make_unique<kiv::video::GLES20Driver>();
    auto owned = std::make_unique<host::EglDisplay>(kWidth, kHeight);
    display = owned.get();
    kiv::SetBufferHooks(&kiv::ReallocHook, &kiv::FreeHook);
    kiv::video::Driver::SetInstance(driver.get());
    if (!game) {
      // Without a game nobody asks the display for its surface: the host's frame loop's request.
      kiv::FrameBufferFormat request;
      request.colour = 4;
      request.depth = 2;
      request.stencil = 2;
      display->Init(request, request);
    }
    kiv::System::SetSubsystem(0, std::move(owned));
    ok = display->GetContext() != nullptr;
    if (!ok) return;
    display->SetOrientation(0);
    if (game) game->Start();
  }
  ~Stage() {
    if (game) game->Shutdown();
    kiv::System::SetApplication(nullptr);
    game.reset();
    kiv::video::TechniqueCache::Destroy();
    kiv::video::TextureLoader::Instance().Clear();
    kiv::System::SetSubsystem(0, nullptr);
    kiv::video::Driver::SetInstance(nullptr);
    kiv::StreamManager::Destroy();
    std::filesystem::current_path(previous_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
    std::error_code ignored;
    std::filesystem::remove_all(documents_, ignored);
  }

  std::int64_t now = 1'000'000;
  std::unique_ptr<Game> game;
  std::unique_ptr<kiv::video::GLES20Driver> driver;
  host::EglDisplay* display = nullptr;
  bool ok = false;

 private:
  kiv::PlatformConfig saved_;
  std::filesystem::path previous_;
  std::filesystem::path documents_;
};

void StartupScreen(benchmark::State& state) {
  Stage stage(true);
  if (!stage.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      stage.now += kStepMicros;
      stage.game->Update();
    }
    stage.driver->Finish();
  }
  state.counters["frames"] = kFrames;
}

void BareDriver(benchmark::State& state) {
  Stage stage(false);
  if (!stage.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      stage.driver->BeginFrame();
      stage.display->GetDefaultRenderTarget()->Bind();  // the first bind of a frame clears
      stage.driver->EndFrame();
      stage.display->Present();
    }
    stage.driver->Finish();
  }
  state.counters["frames"] = kFrames;
}

}  // namespace

BENCHMARK(StartupScreen)->Name("GameFrames/StartupScreen")->Unit(benchmark::kMillisecond);
BENCHMARK(BareDriver)->Name("GameFrames/BareDriver")->Unit(benchmark::kMillisecond);
