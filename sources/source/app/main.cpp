// Entry point of the program on Linux: the host stands in for the phone's application loop.
#include <cstdio>
#include <cstdlib>

#include "KivSystem/System.h"
#include "host/Allocator.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "host/DesktopWindow.h"
#include "host/HostConfig.h"
#include "host/HostTextField.h"
#include "ios/EAGLView.h"
#include "ios/Orientation.h"
#include "stream/editor/RemoteFileSystem.h"
#include "app/FrameLoop.h"
#include "showcase/ShowcaseScene.h"

int main(int argc, char** argv) {
  host::ConfigureAllocator();
  host::HostOptions options = host::Configure(argc, argv, std::getenv("HOME"));
  host::ApplyLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  if (!options.ok) {
    std::fprintf(stderr, "brevane: %s\n", options.error.c_str());
    std::fprintf(stderr, "usage: brevane [--headless] [--frames N] [--png FILE] [--data DIR] [--documents DIR] "
                         "[--caches DIR] [--preferences DIR] [--editor-link] [--editor-host HOST:PORT] [--editor-bind ADDR] [--net-interface NAME]\n");
    return 2;
  }
  // The engine start: logging with its console sink, the page-size check, the job lanes and the
  // open-files limit.
  kiv::System::Init();
  const kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  // The root view controller; the game runs in landscape either way (a desktop window stays in
  // landscape right).
  ios::EAGLViewController root_controller;
  ios::SetAllowedOrientations({ios::kLandscapeLeft, ios::kLandscapeRight});
  // Keyboard entry: the field is shown while the engine's text input runs (no SDL when headless).
  host::HostTextField text_field(!options.headless);
  text_field.Install();
  // "://" locations mount remote file systems of the editor host (the engine start installs
  // them); they serve files once the link is connected, which only the editor-link switch does.
  if (c.editor_link) {
    kiv::RemoteHost& editor = kiv::RemoteHost::Instance();
    const std::size_t colon = c.editor_host.rfind(':');
    if (colon != std::string::npos) {
      const int port = std::atoi(c.editor_host.c_str() + colon + 1);
      if (port > 0 && port < 65536 && editor.Connect(c.editor_host.substr(0, colon).c_str(), port)) {
        KIV_LOG(kiv::kLogInfo72, "[Host] editor link connected to %s", c.editor_host.c_str());
      }
    }
  }
  KIV_LOG(kiv::kLogInfo72, "[Host] engine started (%s), data folder '%s'", options.headless ? "headless" : "windowed",
          c.application_root.c_str());
  KIV_LOG(kiv::kLogInfo72, "[Host] documents '%s', caches '%s'", c.documents.c_str(), c.caches.c_str());
  app::FrameLoopOptions loop;
  loop.headless = options.headless;
  loop.frames = options.frames;
  loop.png_out = options.png_out;
  app::ShowcaseScene scene;
  int status = 0;
  if (options.headless) {
    status = app::RunFrames(loop, scene, nullptr);
  } else {
    // The desktop window and its events (touches, keyboard text, lifecycle), until it is closed
    // or the asked number of frames has passed; the window keeps the frames' pace.
    host::DesktopWindow window;
    if (!window.Open("Brevane", 1280, 720)) {
      kiv::System::RemoveConsoleSink();
      return 1;
    }
    window.AttachController(root_controller);
    loop.window = window.Window();
    status = app::RunFrames(loop, scene, [&window] { return window.NextFrame(); });
  }
  if (c.editor_link) kiv::RemoteHost::Instance().Disconnect();
  kiv::System::RemoveConsoleSink();
  return status;
}
