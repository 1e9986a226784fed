/*
 * Keeps a framebuffer's clear, scissor and attachment settings and turns them into GL state
 * through the current GLES20Interface cache. Bind and Refresh accept lane 0 only and pass BindJob
 * or ClearJob to the render lane, while BindOnRenderLane calls BindJob directly. Binding marks the
 * target used, which makes the next Refresh clear it, and frameStamp_ helps a later bind decide
 * whether to clear again. Without a current cache the GL steps do nothing.
 */
#include "video/Driver/RenderTarget.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "thread/Thread.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderLane.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/texture/Texture.h"

namespace kiv::video {

RenderTarget::RenderTarget(std::uint32_t framebuffer)
    : framebuffer_(framebuffer), name_("default"), format_("565 D16") {}

RenderTarget::~RenderTarget() = default;

void RenderTarget::Create(const String& name, const String& format, SizeU32 size) {
  name_ = name;
  format_ = format;
  size_ = size;
  allocatedSize_ = size;
}

void RenderTarget::Destroy() { format_ = String(); }

void RenderTarget::Invalidate() { used_ = 1; }

// Counts filled slots even across a gap, while BindJob stops at the first empty one.
std::uint32_t RenderTarget::GetColorTextureCount() const {
  std::uint32_t count = 0;
  for (const auto& texture : colorTextures_) count += texture ? 1 : 0;
  return count;
}

void RenderTarget::SetAttachments(bool colour, bool depth, bool stencil) {
  hasColor_ = colour ? 1 : 0;
  hasDepth_ = depth ? 1 : 0;
  hasStencil_ = stencil ? 1 : 0;
}

void RenderTarget::SetClearColor(float r, float g, float b, float a) {
  const float wanted[4] = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
                           std::clamp(a, 0.0f, 1.0f)};
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    // With both values in 0..1 the limit is float epsilon, about 1.2e-7: going from 0.5 to
    // 0.50000006 is no change, to 0.501 it is.
    const float limit = std::max({std::fabs(wanted[i]), std::fabs(clearColor_[i]), 1.0f}) * 1.1920929e-7f;
    if (std::fabs(wanted[i] - clearColor_[i]) > limit) changed = true;
  }
  if (!changed) return;
  std::copy(wanted, wanted + 4, clearColor_);
  used_ = 1;
}

bool RenderTarget::IsDisplayDefault() const {
  Driver* driver = Driver::Instance();
  Display* display = driver ? driver->GetDisplay() : nullptr;
  return display && display->GetDefaultRenderTarget().get() == this;
}

// The rectangle holds inclusive corners counted from the top left, hence the + 1 and the flip of
// y. For a 100 x 200 target and {10, 20, 29, 59}, orientation 0 gives {10, 140, 20, 40} and
// orientation 1 gives {20, 10, 40, 20}, with the sides swapped.
std::array<std::int32_t, 4> RenderTarget::ComputeScissorBox(std::int32_t orientation) const {
  const std::int32_t x0 = scissorRect_[0], y0 = scissorRect_[1], x1 = scissorRect_[2], y1 = scissorRect_[3];
  const std::int32_t rw = x1 - x0 + 1, rh = y1 - y0 + 1;
  const auto w = static_cast<std::int32_t>(size_.width), h = static_cast<std::int32_t>(size_.height);
  switch (orientation) {
    case 1:
      return {y0, x0, rh, rw};
    case 2:
      return {w - 1 - x1, y0, rw, rh};
    case 3:
      return {w - 1 - y1, h - 1 - x1, rh, rw};
    default:
      return {x0, h - 1 - y1, rw, rh};
  }
}

void RenderTarget::ApplyScissor() {
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return;
  if (!scissorEnabled_) {
    cache->SetEnabled(GL_SCISSOR_TEST, false);
    return;
  }
  std::int32_t orientation = 0;
  // Only the display's default target is turned with the display; other targets use orientation 0.
  if (IsDisplayDefault()) orientation = Driver::Instance()->GetDisplay()->GetOrientation();
  const auto box = ComputeScissorBox(orientation);
  cache->SetEnabled(GL_SCISSOR_TEST, true);
  cache->SetScissorBox(box[0], box[1], box[2], box[3]);
}

void RenderTarget::Clear() {
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return;
  // glClear obeys the scissor and the write masks, so the scissor goes off and the masks are
  // opened first. The masks stay open afterwards.
  cache->SetEnabled(GL_SCISSOR_TEST, false);
  std::uint32_t mask = GL_STENCIL_BUFFER_BIT;
  if (hasDepth_) {
    cache->SetDepthMask(true);
    if (clearDepthEnabled_) {
      mask |= GL_DEPTH_BUFFER_BIT;
      cache->SetClearDepth(clearDepth_);
    }
  }
  if (hasStencil_) cache->SetClearStencil(static_cast<std::int32_t>(clearStencil_));
  cache->SetStencilWriteMask(0xFFFFFFFFu);
  cache->SetColorMask(true, true, true, true);
  if (hasColor_ && clearColorEnabled_) {
    mask |= GL_COLOR_BUFFER_BIT;
    cache->SetClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
  }
  // gl.Clear is called directly, so the state collected in the cache has to be applied first.
  cache->ApplyState();
  gl.Clear(mask);
  if (scissorEnabled_) ApplyScissor();
}

void RenderTarget::ClearJob() {
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return;
  // The framebuffer and viewport wanted before are put back below, so the clear does not redirect
  // later draws.
  const std::uint32_t previousFramebuffer = cache->wanted.framebuffer;
  std::int32_t previousViewport[4];
  std::copy(cache->wanted.viewport, cache->wanted.viewport + 4, previousViewport);
  cache->SetFramebuffer(framebuffer_);
  cache->SetViewport(0, 0, static_cast<std::int32_t>(size_.width), static_cast<std::int32_t>(size_.height));
  Clear();
  cache->SetFramebuffer(previousFramebuffer);
  cache->SetViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
  used_ = 0;
  frameStamp_ = Driver::CurrentFrameNumber();
}

void RenderTarget::BindJob() {
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return;
  const std::uint32_t previous = cache->wanted.framebuffer;
  std::uint32_t target = framebuffer_;
  if (multisampleFramebuffer_) {
    target = multisampleFramebuffer_;
    resolved_ = 0;
  }
  cache->SetFramebuffer(target);
  Driver* driver = Driver::Instance();
  if (driver && driver->IsFeatureSupported(DRAW_BUFFERS)) {
    std::uint32_t list[4];
    std::int32_t count = 0;
    // Slots count from 0 up to the first gap: textures in 0 and 2 give a list of one attachment.
    while (count < 4 && colorTextures_[static_cast<std::size_t>(count)]) {
      list[count] = GL_COLOR_ATTACHMENT0 + static_cast<std::uint32_t>(count);
      ++count;
    }
    if (count > 0) cache->SetDrawBuffers(count, list);
  }
  cache->SetViewport(0, 0, static_cast<std::int32_t>(size_.width), static_cast<std::int32_t>(size_.height));
  const std::uint32_t frame = Driver::CurrentFrameNumber();
  // Only a target that was already current and carries this frame's stamp skips the clear; coming
  // from another framebuffer clears again when autoClear_ is on.
  if (previous == target && frameStamp_ == frame) {
    ApplyScissor();
  } else {
    frameStamp_ = frame;
    if (autoClear_) Clear();
  }
  used_ = 1;
}

bool RenderTarget::OnMainLane() const {
  // Framebuffer objects are not shared between contexts: only the main context may bind them.
  if (thread::CurrentLane().Get() == 0) return true;
  KIV_LOG(kLogError, "[RenderTarget] '%s' is bound and cleared on the main thread only", name_.CStr());
  return false;
}

void RenderTarget::Bind() {
  if (OnMainLane()) RunOnRenderLane([this] { BindJob(); });
}

void RenderTarget::BindOnRenderLane() {
  if (OnMainLane()) BindJob();
}

void RenderTarget::Refresh() {
  if (!OnMainLane()) return;
  // Stamped even when the clear is skipped. ClearJob resets used_, so a target left alone is not
  // cleared again every frame.
  frameStamp_ = Driver::CurrentFrameNumber();
  if (used_) RunOnRenderLane([this] { ClearJob(); });
}

}  // namespace kiv::video
