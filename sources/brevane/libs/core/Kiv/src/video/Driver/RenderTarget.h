#pragma once
// A named drawing surface over an OpenGL ES framebuffer.
//
// The base class stands for an existing framebuffer (the display's default target wraps the
// display's framebuffer); `GLES20RenderTarget` builds its own framebuffer and attachments.
#include <array>
#include <cstdint>
#include <memory>

#include "core/KivString.h"
#include "ios/Display.h"

namespace kiv::video {

class Texture;

class RenderTarget {
 public:
  explicit RenderTarget(std::uint32_t framebuffer = 0);
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  virtual ~RenderTarget();

  // Stores name, format text and size (allocated size = size); GL targets build their objects.
  virtual void Create(const String& name, const String& format, SizeU32 size);
  virtual bool HasColorTextures() const { return hasColor_ != 0; }
  virtual void Destroy();
  virtual void Invalidate();
  const String& GetName() const { return name_; }
  virtual std::shared_ptr<Texture>& GetColorTexture() { return colorTextures_[0]; }
  virtual void SetColorTexture(const std::shared_ptr<Texture>&) {}
  std::uint32_t GetColorTextureCount() const;
  std::shared_ptr<Texture>& GetColorTextureAt(std::uint32_t index) { return colorTextures_[index & 3u]; }
  virtual void SetColorTextureAt(std::uint32_t, const std::shared_ptr<Texture>&) {}
  std::shared_ptr<Texture>& GetDepthTexture() { return depthTexture_; }
  void SetDepthTexture(const std::shared_ptr<Texture>& texture) { depthTexture_ = texture; }
  const String& GetFormat() const { return format_; }
  bool HasColor() const { return hasColor_ != 0; }
  bool HasDepth() const { return hasDepth_ != 0; }
  bool HasStencil() const { return hasStencil_ != 0; }
  void SetAttachments(bool colour, bool depth, bool stencil);
  // Each component clamped to 0..1; a real change marks the target used.
  void SetClearColor(float r, float g, float b, float a);
  const float* GetClearColor() const { return clearColor_; }
  void SetClearDepth(float d) { clearDepth_ = d; }
  float GetClearDepth() const { return clearDepth_; }
  void SetClearStencil(std::uint32_t s) { clearStencil_ = s; }
  std::uint32_t GetClearStencil() const { return clearStencil_; }
  void SetClearDepthEnabled(bool on) { clearDepthEnabled_ = on ? 1 : 0; }
  bool IsClearDepthEnabled() const { return clearDepthEnabled_ != 0; }
  void SetClearColorEnabled(bool on) { clearColorEnabled_ = on ? 1 : 0; }
  bool IsClearColorEnabled() const { return clearColorEnabled_ != 0; }
  void SetFrameClear(bool on) { frameClear_ = on ? 1 : 0; }
  bool IsFrameClear() const { return frameClear_ != 0; }
  void SetAutoClear(bool on) { autoClear_ = on ? 1 : 0; }
  bool IsAutoClear() const { return autoClear_ != 0; }
  SizeU32 GetSize() const { return size_; }
  void SetSize(SizeU32 size) { size_ = size; }
  SizeU32 GetAllocatedSize() const { return allocatedSize_; }
  void SetAllocatedSize(SizeU32 size) { allocatedSize_ = size; }
  void SetScissorEnabled(bool on) { scissorEnabled_ = on ? 1 : 0; }
  bool IsScissorEnabled() const { return scissorEnabled_ != 0; }
  void SetScissorRect(const std::array<std::int32_t, 4>& rect) { scissorRect_ = rect; }
  const std::array<std::int32_t, 4>& GetScissorRect() const { return scissorRect_; }
  virtual void ReadPixels(std::uint8_t*, std::uint32_t) {}
  // Brings what was drawn into a multisample buffer into the colour textures (nothing for a
  // target without one, or when nothing was drawn since the last resolve).
  virtual void Resolve() {}

  std::uint32_t GetFramebuffer() const { return framebuffer_; }
  bool IsUsed() const { return used_ != 0; }

  // Makes the target the current framebuffer for drawing (clears on the first bind of a frame).
  void Bind();
  // Bind for a caller that runs on the render lane itself (the frame's draws): no hop to the lane.
  void BindOnRenderLane();
  // Clears a used target at frame begin.
  void Refresh();
  // Clears the current framebuffer with this target's settings, through the lane's state cache.
  void Clear();
  // The scissor rectangle as a bottom-left framebuffer box {x, y, width, height}.
  std::array<std::int32_t, 4> ComputeScissorBox(std::int32_t orientation) const;

 protected:
  bool OnMainLane() const;
  void ClearJob();
  void BindJob();
  void ApplyScissor();
  // Whether this target is the attached display's default target.
  bool IsDisplayDefault() const;

  std::uint32_t framebuffer_ = 0;
  std::uint8_t used_ = 1;
  String name_;
  String format_;
  SizeU32 size_;
  SizeU32 allocatedSize_;
  float clearColor_[4] = {0, 0, 0, 0};
  float clearDepth_ = 1.0f;
  std::uint32_t clearStencil_ = 0;
  std::uint8_t clearColorEnabled_ = 1;
  std::uint8_t clearDepthEnabled_ = 1;
  std::uint8_t frameClear_ = 0;
  std::uint8_t autoClear_ = 1;
  std::uint8_t hasColor_ = 1;
  std::uint8_t hasDepth_ = 1;
  std::uint8_t hasStencil_ = 0;
  std::array<std::shared_ptr<Texture>, 4> colorTextures_;
  std::shared_ptr<Texture> depthTexture_;
  std::array<std::int32_t, 4> scissorRect_{0, 0, 0, 0};
  std::uint8_t scissorEnabled_ = 0;
  std::uint32_t frameStamp_ = 0;
  std::uint32_t multisampleFramebuffer_ = 0;
  std::uint8_t resolved_ = 1;
};

}  // namespace kiv::video
