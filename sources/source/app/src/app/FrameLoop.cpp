#include "app/FrameLoop.h"

#include <memory>

#include "KivSystem/System.h"
#include "app/FrameTools.h"
#include "app/Scene.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "host/EglDisplay.h"
#include "ios/EAGLView.h"
#include "ios/FrameBufferFormat.h"
#include "stream/StreamManager.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace app {

int RunFrames(const FrameLoopOptions& options, Scene& scene, const std::function<bool()>& nextFrame) {
  auto driver = std::make_unique<kiv::video::GLES20Driver>();
  kiv::video::Driver::SetInstance(driver.get());

  std::unique_ptr<host::EglDisplay> owned = options.window
                                                ? std::make_unique<host::EglDisplay>(options.window)
                                                : std::make_unique<host::EglDisplay>(options.width, options.height);
  host::EglDisplay* display = owned.get();
  kiv::FrameBufferFormat request;
  request.colour = 4;
  request.depth = 2;
  request.stencil = 2;
  if (!display->Init(request, request)) {
    KIV_LOG(kiv::kLogError, "[Host] the display could not be initialised (no OpenGL ES context)");
    kiv::video::Driver::SetInstance(nullptr);
    return 1;
  }
  kiv::System::SetSubsystem(0, std::move(owned));
  const kiv::SizeU32 size = display->GetSize();
  KIV_LOG(kiv::kLogInfo72, "[Host] display %ux%u, OpenGL ES %d", size.width, size.height,
          display->GetContext() ? display->GetContext()->apiVersion : 0);

  // The engine's shader techniques are data of the application.
  const std::string shaders = kiv::PlatformConfig::Instance().applicationRoot + "/shaders";
  kiv::StreamManager::Instance().Mount(kiv::String(shaders.c_str()), "*");

  // No application object exists here: the view hands its touches on all the same, and the
  // events file's come through a view of the loop's own when the window has none.
  ios::SetViewEnvironment({[] { return true; }, nullptr});
  std::unique_ptr<ios::EAGLView> ownView;
  ios::EAGLView* view = ios::EAGLView::SharedInstance();
  if (!view) {
    ownView = std::make_unique<ios::EAGLView>();
    view = ownView.get();
  }

  int status = 0;
  if (scene.Load(size.width, size.height)) {
    const int frames = options.frames > 0 ? options.frames : (options.headless ? 60 : 0);
    bool active = true, terminated = false;
    host::EventsPlayer player(options.events);
    int ran = 0;
    for (int frame = 0; frames == 0 || frame < frames; ++frame) {
      player.ForFrame(frame, [&](const host::ScriptedEvent& e) {
        switch (e.kind) {
          case host::ScriptedEventKind::kResignActive:
          case host::ScriptedEventKind::kEnterBackground:
            active = false;
            return;
          case host::ScriptedEventKind::kBecomeActive:
            active = true;
            return;
          case host::ScriptedEventKind::kTerminate:
            terminated = true;
            return;
          case host::ScriptedEventKind::kMemoryWarning:
          case host::ScriptedEventKind::kBack:
          case host::ScriptedEventKind::kMainButton:
            return;
          case host::ScriptedEventKind::kTouch:
            DeliverTouch(e.touch, *view);
            return;
        }
      });
      if (terminated || (nextFrame && !nextFrame())) break;
      if (active) {
        driver->BeginFrame();
        scene.Draw(frame);
        driver->EndFrame();
        // The display presents: the driver finishes the frame, then the main framebuffer is shown
        // in the window (headless, it stays there to be read).
        display->Present();
        ++ran;
      }
    }
    KIV_LOG(kiv::kLogInfo72, "[Host] %d frames run", ran);
    // The last frame drawn, also when a closed window or a terminate ended the run.
    if (!options.pngOut.empty() && !WriteDisplayPng(*driver, *display, options.pngOut)) status = 1;
  } else {
    KIV_LOG(kiv::kLogError, "[Host] the scene could not be loaded");
    status = 1;
  }

  scene.Release();
  ownView.reset();
  ios::SetViewEnvironment({});
  kiv::video::TechniqueCache::Destroy();
  kiv::video::TextureLoader::Instance().Clear();
  kiv::System::SetSubsystem(0, nullptr);
  kiv::video::Driver::SetInstance(nullptr);
  return status;
}

}  // namespace app
