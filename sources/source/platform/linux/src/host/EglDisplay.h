#pragma once
// The engine's display on Linux, over Mesa's EGL.
//
// The main framebuffer is always an off-screen framebuffer object, so headless and windowed runs
// take the same path. Headless runs use the EGL surfaceless platform (llvmpipe); the screen is a
// configured size in points times a scale. Windowed runs draw into an SDL2 window whose GLES
// context SDL makes over EGL; presenting blits the main framebuffer to the window and swaps.
// Shared contexts for graphics lanes are made current without a surface. This file keeps EGL and
// SDL out of its interface: only the .cpp includes them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ios/Display.h"

struct SDL_Window;

namespace host {

class EglContext;

class EglDisplay : public kiv::Display {
  DECLARE_TYPE_IDENTITY(EglDisplay, "EglDisplay", kiv::Display)
 public:
  static constexpr std::int32_t kDisplayCode = 12346;

  // A headless display whose screen is width x height points at `scale` pixels per point.
  EglDisplay(std::uint32_t widthPoints, std::uint32_t heightPoints, float scale = 1.0f);
  // A display over an SDL window made with SDL_WINDOW_OPENGL (not owned; it must outlive the
  // display). The screen is the window: its size in points at its drawable's scale.
  explicit EglDisplay(SDL_Window* window);
  // SDL settings a windowed display needs, to be made before the window is created (SDL's GL
  // context must be an EGL context so that shared contexts can go without a surface).
  static void PrepareWindowHints();
  ~EglDisplay() override;

  // Whether this process can make a headless GLES context at all.
  static bool HeadlessAvailable();
  // The GL renderer's name, read on a surfaceless context made and dropped for the purpose: the
  // game reads its device facts before the display's own context exists. Empty when no context can
  // be made.
  std::string ProbeRenderer();

  std::int32_t GetDisplayCode() const override { return kDisplayCode; }
  kiv::DisplayContext* GetContext() override;
  kiv::DisplayContext* CreateSharedContext() override;
  bool MakeCurrent(kiv::DisplayContext* context) override;
  void Present() override;
  std::int32_t GetState() const override { return state_; }
  bool Init(const kiv::FrameBufferFormat& surface, const kiv::FrameBufferFormat& effect) override;
  void ReleaseRenderTargets() override;
  kiv::FrameBufferFormat GetSurfaceFormat() const override { return surfaceFormat_; }
  kiv::FrameBufferFormat GetEffectFormat() const override { return effectFormat_; }
  void SetOrientation(std::int32_t code) override;
  std::int32_t GetOrientation() const override { return orientation_; }
  kiv::SizeU32 GetSize() const override { return size_; }
  kiv::SizeU32 GetScreenSize() const override;
  std::shared_ptr<kiv::video::RenderTarget>& GetDefaultRenderTarget() override { return defaultTarget_; }
  std::shared_ptr<kiv::video::RenderTarget> CreateRenderTarget() override;
  std::shared_ptr<kiv::video::RenderTarget>& GetEffectTarget(std::uint32_t index, std::uint32_t samples) override;
  std::shared_ptr<kiv::video::RenderTarget> FindEffectTarget(std::uint32_t index) override;
  bool IsLocked() const override { return locked_; }
  void SetLocked(bool locked) override { locked_ = locked; }
  bool Activate() override;
  void Shutdown() override;
  float GetTouchScale() const override;

  // Destroys a shared context this display handed out (its lane must have let go of it).
  void DestroySharedContext(kiv::DisplayContext* context);
  std::uint32_t GetMainFramebuffer() const;
  // How long the last frame took to show in the window (microseconds): the blit into the window's
  // surface and the swap, in which a software rasterizer finishes the frame's drawing and the
  // window system takes its copy. 0 headless.
  std::int64_t LastShowMicros() const { return lastShowMicros_; }

 private:
  std::unique_ptr<EglContext> CreateContext(EglContext* share);
  void DestroyContext(std::unique_ptr<EglContext>& context);
  bool CreateSurface(EglContext& context, const kiv::FrameBufferFormat& request, kiv::SizeU32& outSize);
  void PresentRenderbuffer(EglContext& context);
  void DeleteSurfaceObjects(EglContext& context);
  // Makes a context current on the calling thread (the main context with the window surface when
  // there is a window; everything else without a surface); null releases the current one.
  bool MakeContextCurrent(EglContext* context);
  // Blits the main framebuffer into the window and swaps (windowed only).
  void ShowInWindow(EglContext& context);
  void* EglHandle() const;

  std::unique_ptr<EglContext> main_;
  std::vector<std::unique_ptr<EglContext>> shared_;
  std::int32_t state_ = kStateActive;
  kiv::FrameBufferFormat surfaceFormat_;
  kiv::FrameBufferFormat effectFormat_;
  std::int32_t orientation_ = 0;
  kiv::SizeU32 size_;
  std::shared_ptr<kiv::video::RenderTarget> defaultTarget_;
  std::shared_ptr<kiv::video::RenderTarget> effectTargets_[3];
  std::shared_ptr<kiv::video::RenderTarget> emptyTarget_;
  bool locked_ = false;
  std::uint32_t boundsWidth_;  // screen bounds in points
  std::uint32_t boundsHeight_;
  float scale_;
  SDL_Window* window_ = nullptr;
  std::int64_t lastShowMicros_ = 0;
  void* windowEgl_ = nullptr;  // the EGL display of SDL's context
};

}  // namespace host
