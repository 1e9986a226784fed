#pragma once
// A render target that builds its own framebuffer: up to four colour textures, a depth texture or
// renderbuffer, a stencil renderbuffer and, when anti-aliasing is asked for and the GPU has it, a
// multisample framebuffer resolved into the colour textures when they are asked for.
//
// Targets are described by a format text of blank-separated words (T8888 D24 S8 A4 ...), read by
// `ParseRenderTargetFormat`. All OpenGL work runs on the render lane.
#include <cstdint>
#include <vector>

#include "video/Driver/RenderTarget.h"

namespace kiv::video {

class GLES20Texture;

// What a format text asks for.
struct RenderTargetFormat {
  std::vector<std::uint8_t> colours;  // texture formats of the colour attachments, in order (at most 4)
  std::uint32_t colourClass = 0;      // of the last T word: 1 RGB565, 3 RGB5_A1, 4 RGBA8 multisample buffer
  std::uint32_t depthKind = 0;        // 0 none, 1 16-bit, 2 24-bit or more
  std::uint32_t samples = 0;          // requested sample count
  bool stencil = false;
  bool unreadable = false;  // a T, D, A or S word outside the table
};

RenderTargetFormat ParseRenderTargetFormat(const String& text);

class GLES20RenderTarget : public RenderTarget {
 public:
  GLES20RenderTarget() : RenderTarget(0) {}
  ~GLES20RenderTarget() override;

  // Builds the framebuffer and attachments (size 0 takes the screen's size); sizes of textures
  // and buffers are rounded up to powers of two.
  void Create(const String& name, const String& format, SizeU32 size) override;
  bool HasColorTextures() const override { return colorTextures_[0] != nullptr; }
  void Destroy() override;
  void Invalidate() override;
  // Colour texture 0, resolving the multisample buffer into it first when needed.
  std::shared_ptr<Texture>& GetColorTexture() override;
  void SetColorTexture(const std::shared_ptr<Texture>& texture) override;
  void SetColorTextureAt(std::uint32_t index, const std::shared_ptr<Texture>& texture) override;
  // Reads the target as RGBA bytes into a buffer of (width >> reduction) x (height >> reduction)
  // x 4 bytes, row 0 first; a reduction averages blocks of 2^reduction pixels on each side.
  void ReadPixels(std::uint8_t* buffer, std::uint32_t reduction) override;
  void Resolve() override;

  std::uint32_t GetMultisampleFramebuffer() const { return multisampleFramebuffer_; }
  std::uint32_t GetDepthRenderbuffer() const { return depthRenderbuffer_; }
  std::uint32_t GetMultisampleColorRenderbuffer() const { return multisampleColorRenderbuffer_; }
  bool IsResolved() const { return resolved_ != 0; }

 private:
  void CreateJob();
  void ReleaseJob();
  void AttachJob(std::uint32_t index, const std::shared_ptr<Texture>& texture);
  std::uint32_t NewRenderbuffer(std::uint32_t format, std::int32_t samples);

  std::uint32_t multisampleColorRenderbuffer_ = 0;
  std::uint32_t depthRenderbuffer_ = 0;
  std::uint32_t stencilRenderbuffer_ = 0;
};

}  // namespace kiv::video
