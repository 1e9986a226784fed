#pragma once
// The engine's display (engine sub-system 0): owns the main OpenGL ES context and its surface,
// hands out shared contexts for graphics lanes, presents frames and answers the oriented surface
// size. The platform layer implements it (on Linux the host's EGL display).
#include <cstdint>
#include <memory>

#include "core/TypeIdentity.h"
#include "ios/FrameBufferFormat.h"

namespace kiv {

namespace video {
class RenderTarget;
}

// A GL context made by the display, with the objects of its surface (main context only).
class DisplayContext {
 public:
  virtual ~DisplayContext() = default;

  std::int32_t apiVersion = 2;  // 3 or 2, read from the context made
  std::uint32_t framebuffer = 0;
  std::uint32_t multisampleFramebuffer = 0;
  std::uint32_t depthRenderbuffer = 0;  // depth or packed depth-stencil
  std::uint32_t colorRenderbuffer = 0;
  std::uint32_t multisampleColorRenderbuffer = 0;
  std::uint32_t stencilRenderbuffer = 0;
  std::int32_t samples = 0;
  bool discardSupported = false;
  bool stencil8Supported = false;
  bool packedDepthStencilSupported = false;
  bool depth24Supported = false;
};

struct SizeU32 {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const SizeU32&) const = default;
};

class Display {
  DECLARE_ROOT_TYPE_IDENTITY(Display, "kiv::Display")
 public:
  static constexpr std::int32_t kStateActive = 2;
  static constexpr std::int32_t kStateShutDown = 0;

  Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  virtual ~Display() = default;

  virtual std::int32_t GetDisplayCode() const = 0;
  // The main context when active, else null.
  virtual DisplayContext* GetContext() = 0;
  // A new context in the main context's share group, owned by the display; null when inactive.
  virtual DisplayContext* CreateSharedContext() = 0;
  // Makes a context (null: none) current on the calling thread and points the calling lane's GL
  // interface at it.
  virtual bool MakeCurrent(DisplayContext* context) = 0;
  virtual void Present() = 0;
  virtual std::int32_t GetState() const = 0;
  virtual bool Init(const FrameBufferFormat& surface, const FrameBufferFormat& effect) = 0;
  virtual void ReleaseRenderTargets() = 0;
  virtual FrameBufferFormat GetSurfaceFormat() const = 0;
  virtual FrameBufferFormat GetEffectFormat() const = 0;
  virtual void SetOrientation(std::int32_t code) = 0;
  virtual std::int32_t GetOrientation() const = 0;
  virtual SizeU32 GetSize() const = 0;
  virtual SizeU32 GetScreenSize() const = 0;
  virtual std::shared_ptr<video::RenderTarget>& GetDefaultRenderTarget() = 0;
  virtual std::shared_ptr<video::RenderTarget> CreateRenderTarget() = 0;
  virtual std::shared_ptr<video::RenderTarget>& GetEffectTarget(std::uint32_t index, std::uint32_t samples) = 0;
  virtual std::shared_ptr<video::RenderTarget> FindEffectTarget(std::uint32_t index) = 0;
  virtual bool IsLocked() const = 0;
  virtual void SetLocked(bool locked) = 0;
  virtual bool Activate() = 0;
  virtual void Shutdown() = 0;
  virtual float GetTouchScale() const = 0;
};

}  // namespace kiv
