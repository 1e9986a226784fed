#pragma once
// The per-lane cache of OpenGL ES state.
//
// Code that wants a state change writes the wanted value into the lane's wanted record and marks
// the value's group changed; `ApplyState` sends only what differs from the applied record (what
// OpenGL was last given). Code that issues a GL call itself (draw, upload, query) runs
// `ApplyState` first. There is one interface per job lane, each lane having its own context
// current; the lane table is fixed-size, so other lanes may read it at any time.
//
// Names that a delete on one lane must clear from every lane's wanted record (buffer, framebuffer,
// renderbuffer, texture and program bindings) are atomic cells, so those forgets are safe while
// the owning lane works.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "video/GLES20/GlApi.h"

namespace kiv {
class DisplayContext;
}

namespace kiv::video {

// 2 until the capability probe finds an OpenGL ES 3 context, then 3.
extern std::atomic<std::int32_t> GlesMajorVersion;
inline bool IsGles3() { return GlesMajorVersion.load(std::memory_order_relaxed) >= 3; }

// A GL object name that other lanes may clear (relaxed atomic; copies copy the value).
class GlName {
 public:
  GlName(std::uint32_t v = 0) : value_(v) {}  // NOLINT: used like a plain integer
  GlName(const GlName& other) : value_(other.Get()) {}
  GlName& operator=(const GlName& other) {
    Set(other.Get());
    return *this;
  }
  GlName& operator=(std::uint32_t v) {
    Set(v);
    return *this;
  }
  operator std::uint32_t() const { return Get(); }  // NOLINT
  std::uint32_t Get() const { return value_.load(std::memory_order_relaxed); }
  void Set(std::uint32_t v) { value_.store(v, std::memory_order_relaxed); }
  // Clears the cell when it still holds `name`; true when it did.
  bool ForgetIf(std::uint32_t name) {
    std::uint32_t expected = name;
    return value_.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
  }

 private:
  std::atomic<std::uint32_t> value_;
};

struct TextureUnitBinding {
  GlName name;
  std::uint8_t isCubeMap = 0;
  bool operator==(const TextureUnitBinding& o) const { return name.Get() == o.name.Get() && isCubeMap == o.isCubeMap; }
};

struct GLStateRecord {
  static constexpr int kMaxUnits = 32;

  std::uint8_t bindingsChanged = 0, blendChanged = 0, clearChanged = 0, rasterChanged = 0, stencilChanged = 0;
  std::uint32_t activeTexture = GL_TEXTURE0;
  GlName arrayBuffer, elementArrayBuffer;
  std::uint32_t vertexArray = 0;
  GlName framebuffer;
  std::uint32_t readFramebuffer = 0;
  GlName renderbuffer;
  std::array<TextureUnitBinding, kMaxUnits> textureUnits{};
  int unitCount = 8;
  std::atomic<std::int32_t> highestChangedUnit{-1};

  float blendColor[4] = {0, 0, 0, 0};
  std::uint32_t blendEquationRGB = GL_FUNC_ADD, blendEquationAlpha = GL_FUNC_ADD;
  std::uint8_t blendEquationSeparate = 0;
  std::uint32_t blendSrcRGB = GL_ONE, blendDstRGB = GL_ZERO, blendSrcAlpha = GL_ONE, blendDstAlpha = GL_ZERO;
  std::uint8_t blendFuncSeparate = 0;

  float clearColor[4] = {0, 0, 0, 0};
  float clearDepth = 1.0f;
  std::int32_t clearStencil = 0;

  std::uint8_t colorMask[4] = {1, 1, 1, 1};
  std::uint32_t cullFaceMode = GL_BACK, depthFunc = GL_LESS;
  std::uint8_t depthMask = 1;
  float depthRange[2] = {0.0f, 1.0f};

  std::uint8_t enablesChanged = 0;
  std::uint8_t blendEnabled = 0, cullFaceEnabled = 0, depthTestEnabled = 0, ditherEnabled = 1,
               polygonOffsetFillEnabled = 0, sampleAlphaToCoverageEnabled = 0, sampleCoverageEnabled = 0,
               scissorTestEnabled = 0, stencilTestEnabled = 0;

  std::int32_t highestChangedAttribute = -1;
  std::vector<std::uint8_t> vertexAttribEnabled;

  std::uint32_t frontFace = GL_CCW, generateMipmapHint = GL_DONT_CARE;
  float lineWidth = 1.0f, polygonOffsetFactor = 0.0f, polygonOffsetUnits = 0.0f, sampleCoverageValue = 1.0f;
  std::uint8_t sampleCoverageInvert = 0;
  std::int32_t scissorBox[4] = {0, 0, 0, 0};

  std::uint32_t stencilFrontFunc = GL_ALWAYS;
  std::int32_t stencilFrontRef = 0;
  std::uint32_t stencilFrontValueMask = 0xFFFFFFFFu, stencilBackFunc = GL_ALWAYS;
  std::int32_t stencilBackRef = 0;
  std::uint32_t stencilBackValueMask = 0xFFFFFFFFu;
  std::uint8_t stencilFuncSeparate = 0;
  std::uint32_t stencilFrontWriteMask = 0xFFFFFFFFu, stencilBackWriteMask = 0xFFFFFFFFu;
  std::uint8_t stencilMaskSeparate = 0;
  std::uint32_t stencilFrontFail = GL_KEEP, stencilFrontDepthFail = GL_KEEP, stencilFrontDepthPass = GL_KEEP,
                stencilBackFail = GL_KEEP, stencilBackDepthFail = GL_KEEP, stencilBackDepthPass = GL_KEEP;
  std::uint8_t stencilOpSeparate = 0;

  std::int32_t unpackAlignment = 4;
  std::int32_t drawBufferCount = 0;
  std::uint32_t drawBuffers[4] = {0, 0, 0, 0};

  GlName currentProgram;
  std::int32_t viewport[4] = {0, 0, 0, 0};

  // Raises highestChangedUnit to at least `unit`.
  void MarkUnit(int unit);
};

class GLES20Query;

class GLES20Interface {
 public:
  static constexpr int kMaxLanes = 8;

  // The calling thread's interface (its job lane's entry), null when the lane never loaded one.
  static GLES20Interface* Current();
  // The interface of a lane, null when none (safe from any thread).
  static GLES20Interface* ForLane(int lane);
  // Loads (or re-targets) the calling lane's interface for a context; 1 on success.
  static int Load(DisplayContext* context);
  // Drops every lane's interface that was loaded for `context` (the context is going away).
  static void ReleaseContext(DisplayContext* context);
  // The driver's release hook: nothing to free per lane; kept so the driver can call it.
  static void Release() {}
  // `Invalidate` on every lane's interface.
  static void InvalidateAll();

  void ReadState();
  void ApplyState();
  void Invalidate();

  bool HasExtension(const char* name) const;
  bool ContainsExtensionText(const char* text) const;
  const char* Extensions() const { return extensions_.empty() ? nullptr : extensions_.c_str(); }

  // Setters with logic.
  void SetBlendFuncSeparate(std::uint32_t srcRgb, std::uint32_t dstRgb, std::uint32_t srcAlpha, std::uint32_t dstAlpha);
  void SetStencilFunc(std::uint32_t func, std::int32_t ref, std::uint32_t mask);
  void SetStencilOpSeparate(std::uint32_t face, std::uint32_t fail, std::uint32_t depthFail, std::uint32_t depthPass);
  void EnableVertexAttribArray(std::uint32_t index);
  void DisableVertexAttribArray(std::uint32_t index);
  void BindBuffer(std::uint32_t target, std::uint32_t name);
  void BindVertexArray(std::uint32_t name);
  void SetDrawBuffers(std::int32_t count, const std::uint32_t* list);

  // Convenience writers of the wanted record (compare, store, mark the group).
  void SetFramebuffer(std::uint32_t name);
  void SetRenderbuffer(std::uint32_t name);
  void SetTexture(int unit, std::uint32_t name, bool cube = false);
  void SetProgram(std::uint32_t name) { wanted.currentProgram = name; }
  void SetViewport(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  void SetScissorBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  void SetClearColor(float r, float g, float b, float a);
  void SetClearDepth(float d);
  void SetClearStencil(std::int32_t s);
  void SetColorMask(bool r, bool g, bool b, bool a);
  void SetDepthMask(bool on);
  void SetStencilWriteMask(std::uint32_t mask);
  // One of the nine capabilities (GL_BLEND, GL_CULL_FACE, ...); other enums are ignored.
  void SetEnabled(std::uint32_t capability, bool on);

  // Wrappers that apply the state first.
  void BufferData(std::uint32_t target, std::intptr_t size, const void* data, std::uint32_t usage);
  bool UnmapBuffer(std::uint32_t target);
  void RenderbufferStorageMultisample(std::uint32_t target, std::int32_t samples, std::uint32_t format,
                                      std::int32_t width, std::int32_t height);
  void ResolveMultisampleFramebuffer(std::int32_t srcX0, std::int32_t srcY0, std::int32_t srcX1, std::int32_t srcY1,
                                     std::int32_t dstX0, std::int32_t dstY0, std::int32_t dstX1, std::int32_t dstY1,
                                     std::uint32_t mask, std::uint32_t filter);

  // Delete wrappers: the GL delete, then the name is forgotten on every lane's wanted record.
  void DeleteBuffers(std::int32_t count, const std::uint32_t* names);
  void DeleteFramebuffers(std::int32_t count, const std::uint32_t* names);
  void DeleteRenderbuffers(std::int32_t count, const std::uint32_t* names);
  void DeleteTextures(std::int32_t count, const std::uint32_t* names);
  void DeleteProgram(std::uint32_t name);

  void GetIntegerv(std::uint32_t pname, std::int32_t* out);

  int LaneIndex() const { return laneIndex_; }
  DisplayContext* Context() const { return context_; }

  // The framebuffer binding moved behind the cache (a blit bound other framebuffers): the next
  // ApplyState binds the wanted framebuffer again.
  void ForgetAppliedFramebuffer() { applied.framebuffer = ~wanted.framebuffer.Get(); }

  GLStateRecord wanted;
  GLStateRecord applied;

 private:
  GLES20Interface() = default;
  void ForgetBuffer(std::uint32_t name);
  void ForgetFramebuffer(std::uint32_t name);
  void ForgetRenderbuffer(std::uint32_t name);
  void ForgetTexture(std::uint32_t name);
  void ForgetProgram(std::uint32_t name);
  template <class Fn>
  static void ForEachLane(Fn fn);

  std::string extensions_;
  int laneIndex_ = 0;
  DisplayContext* context_ = nullptr;
  std::atomic<bool> invalidatePending_{false};
};

// The driver's query object: it issues no GPU query and answers "unknown" results as 0.
class GLES20Query {
 public:
  void Begin();
  void End();
  bool IsAvailable();
  std::int32_t GetResult();

  std::uint8_t active = 0;
  std::uint8_t available = 0;
  std::int32_t result = -1;
};

}  // namespace kiv::video
