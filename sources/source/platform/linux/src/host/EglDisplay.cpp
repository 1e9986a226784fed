/*
 * Gives the engine an OpenGL ES display over EGL, either headless on Mesa's surfaceless platform
 * or in an SDL window. In both kinds the scene is drawn into framebuffer objects of the main
 * context; Present resolves them if multisampled and, with a window, copies the frame into it.
 * Init has to come first: it makes the main context, loads the GL functions, builds the surface's
 * buffers and turns state_ active, which most other calls check. Effect targets are built later,
 * on request, from the formats and size Init recorded. Shutdown or a changed format takes the main
 * context down again, and the buffers go before it.
 */
#include "host/EglDisplay.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "core/Log.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"

using kiv::video::gl;
using kiv::video::GLES20Interface;

namespace host {

// Holds plain handles and frees none of them itself, so a record that owns a context has to pass
// through EglDisplay::DestroyContext before it is dropped.
class EglContext : public kiv::DisplayContext {
 public:
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;  // the window surface of a windowed main context
  SDL_GLContext sdlContext = nullptr;   // set when SDL made (and deletes) the context
};

namespace {

// The process's EGL display on the surfaceless platform: initialised once, never terminated
// (terminating would pull contexts from under other displays).
EGLDisplay SurfacelessDisplay() {
  // The initialiser runs once per process, and its failure is kept as well: after one failed
  // attempt later calls return EGL_NO_DISPLAY without trying again.
  static EGLDisplay display = [] {
    // This is an extension function, so it is looked up at run time and may be absent.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
      KIV_LOG(kiv::kLogError, "[EglDisplay] cannot initialise the surfaceless EGL platform (0x%x)", eglGetError());
      return EGL_NO_DISPLAY;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    return d;
  }();
  return display;
}

EGLConfig ChooseConfig(EGLDisplay display) {
  // EGL_SURFACE_TYPE has to be given as 0, because its default asks for window support, which a
  // surfaceless platform's configurations need not have.
  const EGLint attributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, &config, 1, &count) || count == 0) return EGL_NO_CONFIG_KHR;
  return config;
}

void* LoadProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// "OpenGL ES 3.2 Mesa ..." -> 3; 2 when the text cannot be read.
int MajorVersion(const char* version) {
  int major = 0, minor = 0;
  // A text such as "OpenGL ES-CM 1.1" does not fit the pattern and gives 2, so the result is never
  // below 2.
  if (version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 && major >= 2) return major;
  return 2;
}

std::uint32_t ExtensionCheck(const char* extensions, const char* text, const char* message) {
  if (!kiv::video::ExtensionTextListed(extensions, text)) return 0;
  KIV_LOG(kiv::kLogInfo72, "%s", message);
  return 1;
}

}  // namespace

// Asking has a side effect: the first call initialises the surfaceless platform for the process.
bool EglDisplay::HeadlessAvailable() { return SurfacelessDisplay() != EGL_NO_DISPLAY; }

// The size in pixels. A window is asked each time, so a resize shows at once; a headless display
// multiplies its bounds by the scale and cuts off fractions, so 1280x720 at 1.5 gives 1920x1080.
kiv::SizeU32 EglDisplay::GetScreenSize() const {
  if (window_) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return kiv::SizeU32{static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
  }
  return kiv::SizeU32{static_cast<std::uint32_t>(static_cast<float>(boundsWidth_) * scale_),
                      static_cast<std::uint32_t>(static_cast<float>(boundsHeight_) * scale_)};
}

// A scale of zero or less becomes 1, so the screen size cannot collapse through it.
EglDisplay::EglDisplay(std::uint32_t widthPoints, std::uint32_t heightPoints, float scale)
    : boundsWidth_(widthPoints), boundsHeight_(heightPoints), scale_(scale > 0.0f ? scale : 1.0f) {}

// The bounds stay 0 until Init measures the window; GetTouchScale returns 1 while they do.
EglDisplay::EglDisplay(SDL_Window* window) : boundsWidth_(0), boundsHeight_(0), scale_(1.0f), window_(window) {}

void EglDisplay::PrepareWindowHints() { SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1"); }

// A window's EGL display is known only after CreateContext has had SDL make the window's context;
// a headless display can use the shared surfaceless one at once.
void* EglDisplay::EglHandle() const { return window_ ? windowEgl_ : SurfacelessDisplay(); }

bool EglDisplay::MakeContextCurrent(EglContext* c) {
  EGLDisplay display = EglHandle();
  if (display == EGL_NO_DISPLAY) return false;
  // A null record releases whatever context this thread has current.
  if (!c) return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
  // Headless and shared contexts keep EGL_NO_SURFACE here; they can still draw, since their
  // drawing goes to framebuffer objects.
  return eglMakeCurrent(display, c->surface, c->surface, c->context) == EGL_TRUE;
}

// Targets go while the contexts still exist, then the shared contexts, then the main one they were
// made from. After Shutdown main_ is already empty and only the shared contexts are left to
// destroy.
EglDisplay::~EglDisplay() {
  ReleaseRenderTargets();
  while (!shared_.empty()) {
    DestroyContext(shared_.back());
    shared_.pop_back();
  }
  if (main_) {
    DeleteSurfaceObjects(*main_);
    DestroyContext(main_);
  }
}

// Without share in a window, SDL makes the context; otherwise EGL does, on the window's display or
// the surfaceless one. Both ways try ES 3, then ES 2. Returns null on failure, with nothing left
// for the caller to free.
std::unique_ptr<EglContext> EglDisplay::CreateContext(EglContext* share) {
  auto record = std::make_unique<EglContext>();
  if (window_ && !share) {
    // SDL makes the window's context (over EGL); the newest ES version first.
    for (int major : {3, 2}) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
      record->sdlContext = SDL_GL_CreateContext(window_);
      if (record->sdlContext) break;
    }
    if (!record->sdlContext) {
      KIV_LOG(kiv::kLogError, "[EglDisplay] cannot create the window's OpenGL ES context: %s", SDL_GetError());
      return nullptr;
    }
    // SDL leaves the context it made current, so its EGL handles can be read back from the
    // thread's current state. windowEgl_ is set here for all later EGL calls on this window.
    record->context = eglGetCurrentContext();
    record->surface = eglGetCurrentSurface(EGL_DRAW);
    windowEgl_ = eglGetCurrentDisplay();
    if (record->context == EGL_NO_CONTEXT || windowEgl_ == EGL_NO_DISPLAY) {
      KIV_LOG(kiv::kLogError, "[EglDisplay] the window's GL context is not an EGL context");
      // The record would not delete the SDL context when it goes out of scope, so this path does
      // it by hand.
      SDL_GL_DeleteContext(record->sdlContext);
      return nullptr;
    }
  } else {
    EGLDisplay display = EglHandle();
    if (display == EGL_NO_DISPLAY) return nullptr;
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (share && window_) {
      // A context shared with the window's context takes the same configuration.
      EGLint id = 0, count = 0;
      // Selecting by EGL_CONFIG_ID makes eglChooseConfig ignore other criteria, so the one
      // configuration of the window's context comes back.
      eglQueryContext(display, share->context, EGL_CONFIG_ID, &id);
      const EGLint attributes[] = {EGL_CONFIG_ID, id, EGL_NONE};
      eglChooseConfig(display, attributes, &config, 1, &count);
    } else {
      config = ChooseConfig(display);
    }
    EGLContext shareContext = share ? share->context : EGL_NO_CONTEXT;
    for (EGLint major : {3, 2}) {
      const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, major, EGL_NONE};
      record->context = eglCreateContext(display, config, shareContext, attributes);
      if (record->context != EGL_NO_CONTEXT) break;
    }
    if (record->context == EGL_NO_CONTEXT) {
      KIV_LOG(kiv::kLogError, "[EglDisplay] cannot create an OpenGL ES context (0x%x)", eglGetError());
      return nullptr;
    }
  }
  // The API version is what the context reports, read while it is current.
  EGLDisplay display = EglHandle();
  // The caller's binding is saved because reading the version needs the new context current. For a
  // window's main context the saved binding is the new context itself, so it stays current; a
  // context made by EGL is unbound again here.
  EGLContext previous = eglGetCurrentContext();
  EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
  EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
  if (MakeContextCurrent(record.get())) {
    auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(eglGetProcAddress("glGetString"));
    record->apiVersion = MajorVersion(getString ? reinterpret_cast<const char*>(getString(GL_VERSION)) : nullptr);
    eglMakeCurrent(display, previousDraw, previousRead, previous);
  }
  return record;
}

// Makes a throwaway context only to read the renderer's name. An empty string means that the
// platform, the context or the query failed.
std::string EglDisplay::ProbeRenderer() {
  // On the surfaceless platform, whatever this display's own kind: a window's GL context stays
  // untouched until the display makes it.
  EGLDisplay display = SurfacelessDisplay();
  if (display == EGL_NO_DISPLAY) return std::string();
  EGLConfig config = ChooseConfig(display);
  EGLContext context = EGL_NO_CONTEXT;
  for (EGLint major : {3, 2}) {
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, major, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context != EGL_NO_CONTEXT) break;
  }
  if (context == EGL_NO_CONTEXT) return std::string();
  std::string renderer;
  EGLContext previous = eglGetCurrentContext();
  EGLDisplay previousDisplay = eglGetCurrentDisplay();
  EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
  EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE) {
    auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(eglGetProcAddress("glGetString"));
    const GLubyte* text = getString ? getString(GL_RENDERER) : nullptr;
    // The text belongs to GL, so it is copied before the context is destroyed.
    if (text) renderer = reinterpret_cast<const char*>(text);
    // The earlier context may belong to another EGL display, such as a window's, so it is restored
    // on the display it came from.
    if (previous != EGL_NO_CONTEXT && previousDisplay != EGL_NO_DISPLAY) {
      eglMakeCurrent(previousDisplay, previousDraw, previousRead, previous);
    } else {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
  }
  eglDestroyContext(display, context);
  return renderer;
}

// Empties the caller's pointer as well, and does nothing if it is already empty, so callers need
// not check after a failed creation.
void EglDisplay::DestroyContext(std::unique_ptr<EglContext>& context) {
  if (!context) return;
  // The state cache is identified by the record's address, so it is released while the record
  // still exists.
  GLES20Interface::ReleaseContext(context.get());
  EGLDisplay display = EglHandle();
  // EGL puts off destroying a context that is still current, so it is unbound from this thread
  // first.
  if (eglGetCurrentContext() == context->context)
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  // A context SDL made has to go back through SDL, which keeps its own record of it.
  if (context->sdlContext) {
    SDL_GL_DeleteContext(context->sdlContext);
  } else {
    eglDestroyContext(display, context->context);
  }
  context.reset();
}

// Can be null even while active: an Init that fails to replace the main context leaves main_ empty
// without changing state_. Activate, Present and CreateSharedContext therefore test main_ too.
kiv::DisplayContext* EglDisplay::GetContext() { return state_ == kStateActive ? main_.get() : nullptr; }

// The returned pointer is owned by shared_ and stays valid until DestroySharedContext or the
// destructor. The context is not left current; the thread that will use it calls MakeCurrent.
kiv::DisplayContext* EglDisplay::CreateSharedContext() {
  if (state_ != kStateActive || !main_) return nullptr;
  std::unique_ptr<EglContext> context = CreateContext(main_.get());
  if (!context) return nullptr;
  shared_.push_back(std::move(context));
  return shared_.back().get();
}

// Only contexts in shared_ are matched, so passing the main context or an unknown pointer does
// nothing.
void EglDisplay::DestroySharedContext(kiv::DisplayContext* context) {
  for (auto it = shared_.begin(); it != shared_.end(); ++it) {
    if (it->get() == context) {
      DestroyContext(*it);
      shared_.erase(it);
      return;
    }
  }
}

bool EglDisplay::MakeCurrent(kiv::DisplayContext* context) {
  if (state_ != kStateActive) return false;
  auto* egl = static_cast<EglContext*>(context);
  if (!MakeContextCurrent(egl)) return false;
  // The cache is loaded only once the context is current; a null context just unbinds and loads
  // nothing.
  if (egl) GLES20Interface::Load(egl);
  return true;
}

bool EglDisplay::Activate() {
  if (state_ != kStateActive || !main_) return false;
  return MakeContextCurrent(main_.get());
}

float EglDisplay::GetTouchScale() const {
  // Points to surface pixels: the surface's larger side over the bounds' larger side, when the
  // bounds' width is below the surface's larger side.
  const float m = static_cast<float>(std::max(size_.width, size_.height));
  const float b = static_cast<float>(std::max(boundsWidth_, boundsHeight_));
  const auto a = static_cast<float>(boundsWidth_);
  // With bounds of 1280x720 and a surface of 2560x1440, m is 2560 and b is 1280, so a touch is
  // scaled by 2. Empty bounds give 1.
  return (b > 0.0f && a < m) ? m / b : 1.0f;
}

// Can be called again, for instance after a resize. The context is remade only if a format
// changed; the surface's buffers are rebuilt either way.
bool EglDisplay::Init(const kiv::FrameBufferFormat& surface, const kiv::FrameBufferFormat& effect) {
  if (locked_) return false;
  if (window_) {
    // The window may have changed size since the last surface.
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    boundsWidth_ = static_cast<std::uint32_t>(std::max(w, 0));
    boundsHeight_ = static_cast<std::uint32_t>(std::max(h, 0));
    // Pixels per point: a drawable 2560 wide in a window 1280 wide gives 2. A minimised or empty
    // window falls back to 1 instead of dividing by zero.
    scale_ = (w > 0 && dw > 0) ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
  }
  const kiv::SizeU32 screen = GetScreenSize();
  // A width or height of 0 asks for the whole screen, and larger requests are cut to it: 4000 on a
  // screen 1280 wide becomes 1280.
  const std::uint32_t w = std::min(surface.width ? surface.width : screen.width, screen.width);
  const std::uint32_t h = std::min(surface.height ? surface.height : screen.height, screen.height);
  if (surface.colour == 0 || w == 0 || h == 0) return false;

  // Width and height are left out on purpose of this test: a new size needs new renderbuffers but
  // no new context.
  const bool changed = !main_ || surface.colour != surfaceFormat_.colour || surface.depth != surfaceFormat_.depth ||
                       surface.stencil != surfaceFormat_.stencil ||
                       surface.antialiasing != surfaceFormat_.antialiasing || effect.colour != effectFormat_.colour ||
                       effect.depth != effectFormat_.depth || effect.stencil != effectFormat_.stencil ||
                       effect.antialiasing != effectFormat_.antialiasing;
  // Effect targets take their size from size_, which may change below, so they are invalidated on
  // every Init.
  for (auto& target : effectTargets_) {
    if (target) target->Invalidate();
  }
  if (changed) {
    ReleaseRenderTargets();
    if (main_) {
      DeleteSurfaceObjects(*main_);
      DestroyContext(main_);
    }
    main_ = CreateContext(nullptr);
    if (!main_ || !MakeContextCurrent(main_.get())) {
      // Leaves no context current and main_ empty, so the next Init counts as changed and starts
      // afresh.
      MakeContextCurrent(nullptr);
      DestroyContext(main_);
      return false;
    }
    const char* extensions = nullptr;
    auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(eglGetProcAddress("glGetString"));
    if (getString) extensions = reinterpret_cast<const char*>(getString(GL_EXTENSIONS));
    // Needs the new context current, since the extension text just read describes whichever
    // context is current.
    kiv::video::LoadGlApi(&LoadProc, main_->apiVersion, extensions);
  } else {
    Activate();
  }

  kiv::FrameBufferFormat effectiveEffect = effect;
  if (effectiveEffect.width == 0) effectiveEffect.width = w;
  if (effectiveEffect.height == 0) effectiveEffect.height = h;

  kiv::FrameBufferFormat request = surface;
  request.width = w;
  request.height = h;
  kiv::SizeU32 outSize;
  const bool surfaceMade = CreateSurface(*main_, request, outSize);
  if (!surfaceMade) KIV_LOG(kiv::kLogError, "[EglDisplay] the surface could not be created");
  // The surface objects changed behind the lane's state cache: let it read the bindings again.
  if (GLES20Interface* cache = GLES20Interface::Current(); cache && cache->Context() == main_.get()) {
    cache->ReadState();
  }
  // The formats are kept as requested but the size as built, which can differ from the request;
  // the resolve and the window blit use this size.
  surfaceFormat_ = surface;
  surfaceFormat_.width = outSize.width;
  surfaceFormat_.height = outSize.height;
  effectFormat_ = effectiveEffect;
  size_ = outSize;

  if (changed || !defaultTarget_) {
    std::int32_t bound = 0;
    // CreateSurface leaves bound the framebuffer that is drawn into: the multisampled one if there
    // are samples, otherwise the plain one. The default target wraps that name.
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    defaultTarget_ = std::make_shared<kiv::video::RenderTarget>(static_cast<std::uint32_t>(bound));
    defaultTarget_->Create(kiv::String("default"), surfaceFormat_.ToString(), outSize);
    defaultTarget_->SetAttachments(surfaceFormat_.colour != 0, surfaceFormat_.depth != 0, surfaceFormat_.stencil != 0);
  }
  defaultTarget_->SetSize(outSize);
  defaultTarget_->SetAllocatedSize(outSize);
  state_ = kStateActive;
  // Has to follow the change of state_, because SetOrientation ignores calls while inactive. It
  // applies the kept orientation to the new size_.
  SetOrientation(orientation_);
  if (changed) {
    // Only a new context needs the driver set up again.
    if (kiv::video::Driver* driver = kiv::video::Driver::Instance()) driver->Init(this);
  }
  // A failed surface is reported as a failure (the display still keeps what was measured).
  return surfaceMade && outSize.width != 0 && outSize.height != 0;
}

// Safe to repeat: GL ignores the name 0, and the names are zeroed at the end. May leave c current
// in place of the caller's context.
void EglDisplay::DeleteSurfaceObjects(EglContext& c) {
  // Framebuffer names mean something only in their own context, so c has to be current; if that
  // fails, the names are kept.
  if (eglGetCurrentContext() != c.context) {
    if (!MakeContextCurrent(&c)) return;
  }
  GLES20Interface* cache = GLES20Interface::Current();
  std::uint32_t framebuffers[2] = {c.framebuffer, c.multisampleFramebuffer};
  std::uint32_t renderbuffers[4] = {c.colorRenderbuffer, c.multisampleColorRenderbuffer, c.depthRenderbuffer,
                                    c.stencilRenderbuffer};
  // Deleting through the cache lets it follow the change, but only when it is the cache of this
  // very context.
  if (cache && cache->Context() == &c) {
    cache->DeleteFramebuffers(2, framebuffers);
    cache->DeleteRenderbuffers(4, renderbuffers);
  } else {
    gl.DeleteFramebuffers(2, framebuffers);
    gl.DeleteRenderbuffers(4, renderbuffers);
  }
  c.framebuffer = c.multisampleFramebuffer = 0;
  c.colorRenderbuffer = c.multisampleColorRenderbuffer = c.depthRenderbuffer = c.stencilRenderbuffer = 0;
}

bool EglDisplay::CreateSurface(EglContext& c, const kiv::FrameBufferFormat& r, kiv::SizeU32& outSize) {
  const float m = static_cast<float>(std::max(r.width, r.height));
  const float b = static_cast<float>(std::max(boundsWidth_, boundsHeight_));
  // The buffers take the bounds' shape, enlarged to the request's longer side but never shrunk.
  // Bounds of 1280x720 with a request of 2560x1440 give s = 2; a request of 640x360 gives s = 1
  // and still builds 1280x720.
  const float s = (b > 0.0f && b < m) ? m / b : 1.0f;

  const char* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
  c.discardSupported = ExtensionCheck(extensions, "EXT_discard_framebuffer", "\nsupports discard framebuffer");
  c.stencil8Supported = ExtensionCheck(extensions, "OES_stencil8", "\nsupports stencil buffer");
  c.packedDepthStencilSupported =
      ExtensionCheck(extensions, "OES_packed_depth_stencil", "\nsupports packed depth stencil buffer");
  c.depth24Supported = ExtensionCheck(extensions, "OES_depth24", "\nsupports 24 bit depth buffer");
  // ES 3 has these formats in its core, so its contexts need not list the extensions.
  if (c.apiVersion >= 3) c.stencil8Supported = c.packedDepthStencilSupported = c.depth24Supported = true;

  // Refusing here, before DeleteSurfaceObjects, leaves the buffers of an earlier surface intact.
  if ((r.depth == 2 && !c.depth24Supported) || r.stencil == 1 ||
      (r.stencil >= 2 && !c.packedDepthStencilSupported && !c.stencil8Supported)) {
    return false;
  }

  c.samples = 0;
  if (r.antialiasing != 0) {
    // Multisampled renderbuffers and their resolve need an ES 3 context here.
    if (c.apiVersion >= 3) {
      std::int32_t maxSamples = 0;
      gl.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
      KIV_LOG(kiv::kLogInfo72, "\nmax multisampling: %x", static_cast<unsigned>(maxSamples));
      c.samples = maxSamples;
      static constexpr std::int32_t kLimits[] = {0, 2, 4, 8, 16};
      // The code picks a ceiling and the driver's limit still holds: code 3 allows 8 samples, but
      // a driver maximum of 4 gives 4. Codes above 4 take the driver's maximum.
      if (r.antialiasing >= 1 && r.antialiasing <= 4) c.samples = std::min(c.samples, kLimits[r.antialiasing]);
    } else {
      KIV_LOG(kiv::kLogInfo72, "\nno multisample");
    }
  }

  DeleteSurfaceObjects(c);
  const std::uint32_t colourFormat = r.colour == 1 ? GL_RGB565 : GL_RGBA8_OES;
  const auto width = static_cast<GLsizei>(std::floor(static_cast<float>(boundsWidth_) * s + 0.5f));
  const auto height = static_cast<GLsizei>(std::floor(static_cast<float>(boundsHeight_) * s + 0.5f));
  gl.GenFramebuffers(1, &c.framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
  gl.GenRenderbuffers(1, &c.colorRenderbuffer);
  gl.BindRenderbuffer(GL_RENDERBUFFER, c.colorRenderbuffer);
  gl.RenderbufferStorage(GL_RENDERBUFFER, colourFormat, width, height);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.colorRenderbuffer);
  outSize = kiv::SizeU32{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};

  std::uint32_t status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    KIV_LOG(kiv::kLogError, "\nthere is a problem with the color attachment: %x", status);
    return false;
  }
  auto allocate = [&](std::uint32_t format, bool multisample) {
    if (multisample && c.samples >= 1) {
      gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, c.samples, format, width, height);
    } else {
      gl.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
  };
  // The multisampled framebuffer stays bound from here on, so depth and stencil attach to it; the
  // plain framebuffer keeps only colour and serves as the target of the resolve.
  if (c.samples >= 1) {
    KIV_LOG(kiv::kLogInfo72, "\nusing MSAA %x", static_cast<unsigned>(c.samples));
    gl.GenFramebuffers(1, &c.multisampleFramebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, c.multisampleFramebuffer);
    gl.GenRenderbuffers(1, &c.multisampleColorRenderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, c.multisampleColorRenderbuffer);
    allocate(r.colour == 4 ? GL_RGBA8 : GL_RGB565, true);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.multisampleColorRenderbuffer);
    status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      KIV_LOG(kiv::kLogError, "\nthere is a problem with the MSAA color buffer attachment(s) %x", status);
      return false;
    }
  }

  // Makes a renderbuffer of the format, attaches it at the attachments and checks the framebuffer.
  auto attach = [&](std::uint32_t& renderbuffer, std::uint32_t format, std::initializer_list<GLenum> points,
                    const char* failure) {
    // The name is written straight into the context's record, so after a failed check
    // DeleteSurfaceObjects can still find and delete it.
    gl.GenRenderbuffers(1, &renderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    allocate(format, true);
    for (GLenum point : points) gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, renderbuffer);
    status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    KIV_LOG(kiv::kLogError, failure, status);
    return false;
  };
  // One renderbuffer serves both attachments and is kept in depthRenderbuffer; stencilRenderbuffer
  // stays 0, so it is not deleted twice.
  if (c.packedDepthStencilSupported && r.depth == 2 && r.stencil == 2) {
    KIV_LOG(kiv::kLogInfo72, "\nusing packed depth stencil buffer");
    if (!attach(c.depthRenderbuffer, GL_DEPTH24_STENCIL8_OES, {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT},
                "\nthere is a problem with the packed depth/stencil attachment(s) %x")) {
      return false;
    }
  } else {
    if (r.depth == 2 || r.depth == 1) {
      if (!attach(c.depthRenderbuffer, r.depth == 2 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16,
                  {GL_DEPTH_ATTACHMENT}, "\nthere is a problem with the depth attachment(s) %x")) {
        return false;
      }
    } else {
      KIV_LOG(kiv::kLogInfo72, "\nno depth buffer");
    }
    // A separate stencil buffer must match the samples of the buffers it sits beside.
    if (c.stencil8Supported && r.stencil == 2) {
      KIV_LOG(kiv::kLogInfo72, "\nusing separate stencil buffer");
      if (!attach(c.stencilRenderbuffer, GL_STENCIL_INDEX8, {GL_STENCIL_ATTACHMENT},
                  "\nthere is a problem with the stencil attachment(s) %x")) {
        return false;
      }
    }
  }

  // New renderbuffers have undefined contents, so the surface starts as opaque black.
  gl.ClearColor(0, 0, 0, 1);
  gl.ClearDepthf(1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  gl.Flush();
  gl.Finish();
  return true;
}

// With multisampling this is the resolved framebuffer, which is up to date only after Present.
std::uint32_t EglDisplay::GetMainFramebuffer() const { return main_ ? main_->framebuffer : 0; }

void EglDisplay::PresentRenderbuffer(EglContext& c) {
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return;
  if (c.samples >= 1) {
    cache->SetEnabled(GL_BLEND, false);
    cache->SetEnabled(GL_DEPTH_TEST, false);
    cache->SetEnabled(GL_STENCIL_TEST, false);
    cache->SetRenderbuffer(c.colorRenderbuffer);
    // The cache's state is applied before the direct binds, so that it cannot undo them ahead of
    // the blit.
    cache->ApplyState();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, c.multisampleFramebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, c.framebuffer);
    // surfaceFormat_ has the size the buffers were built with; size_ may have its sides swapped by
    // the orientation. A multisample resolve needs equal rectangles on both sides.
    const auto w = static_cast<std::int32_t>(surfaceFormat_.width);
    const auto h = static_cast<std::int32_t>(surfaceFormat_.height);
    // Multisampling exists only on ES 3 contexts here, so the resolve is the ES 3 blit.
    gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Once resolved, the samples are not needed again, so the driver is told it need not keep
    // them, colour included.
    if (c.discardSupported && gl.InvalidateFramebuffer) {
      const GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_STENCIL_ATTACHMENT, GL_DEPTH_ATTACHMENT};
      gl.InvalidateFramebuffer(GL_READ_FRAMEBUFFER, 3, attachments);
    }
    // The read binding now differs from what the cache applied.
    cache->ForgetAppliedFramebuffer();
  } else if (c.discardSupported && gl.DiscardFramebufferEXT) {
    cache->ApplyState();
    // Colour is not listed here: without multisampling it is the finished frame itself.
    const GLenum attachments[2] = {GL_STENCIL_ATTACHMENT, GL_DEPTH_ATTACHMENT};
    gl.DiscardFramebufferEXT(GL_FRAMEBUFFER, 2, attachments);
  }
  cache->SetFramebuffer(c.framebuffer);
  cache->SetRenderbuffer(c.colorRenderbuffer);
  cache->ApplyState();
  if (window_) {
    const auto start = std::chrono::steady_clock::now();
    ShowInWindow(c);
    // The time includes the buffer swap, and so any wait for vertical sync in it.
    lastShowMicros_ =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  } else {
    // Headless: the frame stays in the main framebuffer, where it is read back.
    gl.Flush();
  }
}

// Uses the cache without a null test; PresentRenderbuffer has already returned if there is none.
void EglDisplay::ShowInWindow(EglContext& c) {
  GLES20Interface* cache = GLES20Interface::Current();
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  if (c.apiVersion >= 3 && gl.BlitFramebuffer) {
    // The window takes the whole frame: no scissor box the last draw left clips the blit or the
    // clears. The frame's alpha is what the scene's blending left (0 over much of a level), so the
    // window's is set to 1, or a compositing window system shows the desktop through the world.
    const bool scissor = cache->wanted.scissorTestEnabled != 0;
    const std::uint8_t* mask = cache->wanted.colorMask;
    // mask points into the cache's own state, which SetColorMask is about to change, so the values
    // are copied first.
    const bool keptMask[4] = {mask[0] != 0, mask[1] != 0, mask[2] != 0, mask[3] != 0};
    float keptClear[4];
    std::memcpy(keptClear, cache->wanted.clearColor, sizeof(keptClear));
    cache->SetEnabled(GL_SCISSOR_TEST, false);
    cache->SetColorMask(true, true, true, true);
    cache->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    cache->ApplyState();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, c.framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Fit the frame into the window, keeping its aspect.
    const auto fw = static_cast<float>(surfaceFormat_.width), fh = static_cast<float>(surfaceFormat_.height);
    // A 1280x720 frame in a 1600x1200 window has ratios 1.25 and 1.67; the smaller one gives
    // 1600x900 at x = 0, y = 150. The floor of 1 avoids dividing by an empty frame.
    const float fit =
        std::min(static_cast<float>(width) / std::max(fw, 1.0f), static_cast<float>(height) / std::max(fh, 1.0f));
    const auto w = static_cast<GLint>(fw * fit), h = static_cast<GLint>(fh * fit);
    const GLint x = (width - w) / 2, y = (height - h) / 2;
    // Paints the bars that the fitted frame leaves uncovered.
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.BlitFramebuffer(0, 0, static_cast<GLint>(surfaceFormat_.width), static_cast<GLint>(surfaceFormat_.height), x, y,
                       x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // A blit ignores the colour mask; a clear of alpha alone keeps the blitted colours.
    cache->SetColorMask(false, false, false, true);
    // The clear below still has to reach the window, which was bound without the cache knowing, so
    // ForgetAppliedFramebuffer comes only after this call.
    cache->ApplyState();
    gl.Clear(GL_COLOR_BUFFER_BIT);
    cache->SetEnabled(GL_SCISSOR_TEST, scissor);
    cache->SetColorMask(keptMask[0], keptMask[1], keptMask[2], keptMask[3]);
    cache->SetClearColor(keptClear[0], keptClear[1], keptClear[2], keptClear[3]);
    cache->ForgetAppliedFramebuffer();
  } else {
    static bool told = false;
    if (!told) KIV_LOG(kiv::kLogError, "[EglDisplay] showing frames in a window needs an OpenGL ES 3 context");
    told = true;
  }
  SDL_GL_SwapWindow(window_);
}

void EglDisplay::Present() {
  if (state_ != kStateActive || !main_) return;
  // Another context may have become current since the last frame, and the driver's and the cache's
  // calls act on the current one.
  Activate();
  if (kiv::video::Driver* driver = kiv::video::Driver::Instance()) driver->Present();
  PresentRenderbuffer(*main_);
}

// Drops only the display's own references; a target someone else still holds lives on.
void EglDisplay::ReleaseRenderTargets() {
  defaultTarget_.reset();
  for (auto& target : effectTargets_) target.reset();
}

void EglDisplay::SetOrientation(std::int32_t code) {
  if (state_ != kStateActive) return;
  orientation_ = code;
  // Codes 1 and 3 turn the surface on its side: 1280x720 becomes 720x1280.
  const bool swap = code == 1 || code == 3;
  size_ = swap ? kiv::SizeU32{surfaceFormat_.height, surfaceFormat_.width}
               : kiv::SizeU32{surfaceFormat_.width, surfaceFormat_.height};
  if (defaultTarget_) {
    defaultTarget_->SetSize(size_);
    kiv::SizeU32 allocated = defaultTarget_->GetAllocatedSize();
    // The allocated size only grows here: 1280x720 turned to 720x1280 is recorded as 1280x1280.
    allocated.width = std::max(allocated.width, size_.width);
    allocated.height = std::max(allocated.height, size_.height);
    defaultTarget_->SetAllocatedSize(allocated);
  }
}

std::shared_ptr<kiv::video::RenderTarget> EglDisplay::CreateRenderTarget() {
  if (state_ != kStateActive) return nullptr;
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (!driver) return nullptr;
  std::shared_ptr<kiv::video::RenderTarget> target = driver->CreateRenderTarget();
  if (target) target->Create(kiv::String(), surfaceFormat_.ToString(), size_);
  return target;
}

std::shared_ptr<kiv::video::RenderTarget>& EglDisplay::GetEffectTarget(std::uint32_t index, std::uint32_t samples) {
  if (index > 2 || state_ != kStateActive) {
    // The result is a reference, so the shared empty slot is cleared each time, in case an earlier
    // caller stored something in it.
    emptyTarget_.reset();
    return emptyTarget_;
  }
  std::shared_ptr<kiv::video::RenderTarget>& slot = effectTargets_[index];
  static const char* const kSampleWords[] = {"A2", "A4", "A8", "A16"};
  std::int32_t sampleWord = -1;
  if (samples == 2) sampleWord = 0;
  if (samples == 4) sampleWord = 1;
  if (samples == 8) sampleWord = 2;
  if (samples == 16) sampleWord = 3;
  // Slot 2 is dropped when its format text lacks the wanted sample word, as when it says "A2" and
  // 4 samples ask for "A4". Counts without a word leave sampleWord at -1 and keep the slot.
  if (index == 2 && slot && slot->GetFormat().Length() != 0 && sampleWord >= 0 &&
      kiv::FindNoCase(slot->GetFormat(), kSampleWords[sampleWord]) < 0) {
    slot->Invalidate();
    slot.reset();
  }
  if (!slot) {
    if (kiv::video::Driver* driver = kiv::video::Driver::Instance()) slot = driver->CreateRenderTarget();
    if (!slot) return slot;
  }
  // Not created yet, or its objects were released (a later Init releases them even when the
  // surface stays): build it (again).
  if (slot->GetFormat().Length() == 0 || slot->GetFramebuffer() == 0 || slot->GetName().Length() == 0 ||
      slot->GetName() == kiv::String("default")) {
    // The codes set below mirror the limits in CreateSurface, so 8 samples become code 3. An
    // unlisted count keeps the effect format's own setting.
    kiv::FrameBufferFormat description = effectFormat_;
    if (index == 2) {
      switch (samples) {
        case 0:
          description.antialiasing = 0;
          break;
        case 2:
          description.antialiasing = 1;
          break;
        case 4:
          description.antialiasing = 2;
          break;
        case 8:
          description.antialiasing = 3;
          break;
        case 16:
          description.antialiasing = 4;
          break;
        default:
          break;
      }
    } else {
      // Slots 0 and 1 are never multisampled, and slot 1 has colour only.
      description.antialiasing = 0;
      if (index == 1) description.depth = description.stencil = 0;
    }
    char name[16];
    std::snprintf(name, sizeof(name), "effect%u", index);
    slot->Create(kiv::String(name), description.ToString(), size_);
  }
  return slot;
}

// Only looks: unlike GetEffectTarget it builds nothing, so the result may be null or an
// invalidated target.
std::shared_ptr<kiv::video::RenderTarget> EglDisplay::FindEffectTarget(std::uint32_t index) {
  if (index > 2 || state_ != kStateActive) return nullptr;
  return effectTargets_[index];
}

void EglDisplay::Shutdown() {
  if (state_ == kStateShutDown) return;
  // Set first, which makes the public calls refuse work; the clean-up still runs because
  // MakeContextCurrent does not check the state. Shared contexts stay until the destructor or
  // DestroySharedContext.
  state_ = kStateShutDown;
  for (auto& target : effectTargets_) {
    if (target) target->Invalidate();
  }
  if (main_) {
    DeleteSurfaceObjects(*main_);
    DestroyContext(main_);
  }
  MakeContextCurrent(nullptr);
}

}  // namespace host
