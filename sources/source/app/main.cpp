// Entry point of the program on Linux: the host stands in for the phone's application loop and its
// delegate. It runs the game (or, with --showcase, the engine showcase).
#include <cstdio>
#include <cstdlib>

#include "KivSystem/System.h"
#include "host/Allocator.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "host/DesktopWindow.h"
#include "host/EventsFile.h"
#include "host/HostConfig.h"
#include "host/HostTextField.h"
#include "ios/EAGLView.h"
#include "ios/GameBridge.h"
#include "ios/Orientation.h"
#include "stream/editor/RemoteFileSystem.h"
#include "app/FrameLoop.h"
#include "app/GameLaunch.h"
#include "showcase/ShowcaseScene.h"

namespace {

constexpr const char* kUsage =
    "usage: brevane [--headless] [--frames N] [--png FILE] [--size WxH] [--events FILE] [--step-us N] [--tablet]\n"
    "               [--notched] [--editor] [--level NAME] [--nosound] [--showcase] [--data DIR] [--documents DIR]\n"
    "               [--caches DIR] [--preferences DIR] [--editor-link] [--editor-host HOST:PORT] [--editor-bind ADDR]\n"
    "               [--net-interface NAME] [--online-host HOST[:PORT]] [--online-ca FILE] [--open-url URL]\n"
    "               [--location LAT,LON]\n";

// The window's size in points: --size, else 1280 x 720.
int WindowWidth(const host::HostOptions& options) { return options.width ? static_cast<int>(options.width) : 1280; }
int WindowHeight(const host::HostOptions& options) { return options.height ? static_cast<int>(options.height) : 720; }

int RunShowcase(const host::HostOptions& options, const host::EventsFile& events) {
  app::FrameLoopOptions loop;
  loop.headless = options.headless;
  loop.frames = options.frames;
  loop.pngOut = options.pngOut;
  loop.events = events;
  if (options.width) {
    loop.width = options.width;
    loop.height = options.height;
  }
  app::ShowcaseScene scene;
  if (options.headless) return app::RunFrames(loop, scene, nullptr);
  // The desktop window and its events (touches, keyboard text, lifecycle), until it is closed or
  // the asked number of frames has passed; the window keeps the frames' pace.
  host::DesktopWindow window;
  if (!window.Open("Brevane", WindowWidth(options), WindowHeight(options))) return 1;
  ios::EAGLViewController rootController;
  window.AttachController(rootController);
  loop.window = window.Window();
  return app::RunFrames(loop, scene, [&window] { return window.NextFrame(); });
}

int RunTheGame(const host::HostOptions& options, const host::EventsFile& events) {
  app::GameRunOptions run;
  run.frames = options.frames;
  run.pngOut = options.pngOut;
  run.stepUs = options.stepUs;
  run.events = events;
  run.parameters = options.parameters;
  run.launchLink = options.openUrl;
  if (options.width) {
    run.width = options.width;
    run.height = options.height;
  }
  GameBridge::SetTablet(options.tablet);
  if (options.headless) return app::RunGame(run, nullptr);
  host::DesktopWindow window;
  if (!window.Open("Brevane", WindowWidth(options), WindowHeight(options))) return 1;
  // The root view controller shows the engine view of the window.
  ios::EAGLViewController rootController;
  window.AttachController(rootController);
  return app::RunGame(run, &window);
}

}  // namespace

int main(int argc, char** argv) {
  host::ConfigureAllocator();
  host::HostOptions options = host::Configure(argc, argv, std::getenv("HOME"));
  host::ApplyLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  if (!options.ok) {
    std::fprintf(stderr, "brevane: %s\n%s", options.error.c_str(), kUsage);
    return 2;
  }
  host::EventsFile events;
  if (!options.eventsFile.empty()) {
    if (!options.headless) {
      std::fprintf(stderr, "brevane: --events is for headless runs (a window delivers its own events)\n");
      return 2;
    }
    events = host::EventsFile::Read(options.eventsFile);
    if (!events.ok) {
      std::fprintf(stderr, "brevane: events file '%s': %s\n", options.eventsFile.c_str(), events.error.c_str());
      return 2;
    }
  }
  // The engine start: logging with its console sink, the page-size check, the job lanes and the
  // open-files limit.
  kiv::System::Init();
  const kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  // Keyboard entry: the field is shown while the engine's text input runs (no SDL when headless).
  host::HostTextField textField(!options.headless);
  textField.Install();
  // "://" locations mount remote file systems of the editor host (the engine start installs
  // them); they serve files once the link is connected, which only the editor-link switch does.
  if (c.editorLink) {
    kiv::RemoteHost& editor = kiv::RemoteHost::Instance();
    const std::size_t colon = c.editorHost.rfind(':');
    if (colon != std::string::npos) {
      const int port = std::atoi(c.editorHost.c_str() + colon + 1);
      if (port > 0 && port < 65536 && editor.Connect(c.editorHost.substr(0, colon).c_str(), port)) {
        KIV_LOG(kiv::kLogInfo72, "[Host] editor link connected to %s", c.editorHost.c_str());
      }
    }
  }
  KIV_LOG(kiv::kLogInfo72, "[Host] engine started (%s), data folder '%s'", options.headless ? "headless" : "windowed",
          c.applicationRoot.c_str());
  KIV_LOG(kiv::kLogInfo72, "[Host] documents '%s', caches '%s'", c.documents.c_str(), c.caches.c_str());
  const int status = options.showcase ? RunShowcase(options, events) : RunTheGame(options, events);
  if (c.editorLink) kiv::RemoteHost::Instance().Disconnect();
  kiv::System::RemoveConsoleSink();
  return status;
}
