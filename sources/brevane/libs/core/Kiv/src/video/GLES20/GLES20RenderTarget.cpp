/*
 * Turns a short format text into an off-screen framebuffer with colour textures and optional
 * depth, stencil and multisample storage, then lets callers swap the colour textures and read the
 * pixels back. `Create` settles the sizes and hands `CreateJob` to the render lane, which first
 * runs `ReleaseJob` and then builds and attaches the GL objects. The job methods bind through the
 * lane's `GLES20Interface` cache and put the earlier wanted framebuffer back when done. A
 * multisampled target draws into a second framebuffer, and `Resolve` copies its colour into the
 * texture's framebuffer before the texture is handed out or read.
 */
#include "video/GLES20/GLES20RenderTarget.h"

#include <algorithm>

#include "core/Log.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderLane.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/texture/TextureFormat.h"

namespace kiv::video {

namespace {

// Gives the smallest power of two not below `v`: 600 gives 1024, 512 stays 512 and 0 gives 1.
std::uint32_t RoundUpToPowerOfTwo(std::uint32_t v) {
  // The 64-bit counter lets the loop end for values above 2^31, where `p` reaches 2^32. That does
  // not fit the result, so `v` comes back unrounded.
  std::uint64_t p = 1;
  while (p < v) p <<= 1;
  return p > 0xFFFFFFFFull ? v : static_cast<std::uint32_t>(p);
}

// Every texture of this driver is a GLES20Texture (the driver's texture factory makes no other).
GLES20Texture* Gles(const std::shared_ptr<Texture>& texture) { return static_cast<GLES20Texture*>(texture.get()); }

// `text` is what follows the letter T in a format word. `colourClass` picks the multisampled
// colour storage in `CreateJob`: 3 gives GL_RGB5_A1, 4 gives GL_RGBA8 and other values give
// GL_RGB565.
struct ColourWord {
  const char* text;
  TextureFormat format;
  std::uint32_t colourClass;
};

constexpr ColourWord kColourWords[] = {
    {"16161616", TextureFormat::RGBA_16F, 4}, {"161616", TextureFormat::RGB_16F, 4},
    {"1616", TextureFormat::RG_16F, 4},       {"16", TextureFormat::R_16F, 4},
    {"32323232", TextureFormat::RGBA_32F, 4}, {"323232", TextureFormat::RGB_32F, 4},
    {"3232", TextureFormat::RG_32F, 4},       {"32", TextureFormat::R_32F, 4},
    {"8888", TextureFormat::RGBA_8888, 4},    {"888", TextureFormat::RGB_888, 4},
    {"565", TextureFormat::RGB_565, 1},       {"4444", TextureFormat::RGBA_4444, 1},
    {"5551", TextureFormat::RGBA_5551, 3},
};

// Compares whole strings, ignoring ASCII case.
bool Same(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  // True only when both strings ended together, so "16" does not match the table entry "1616" and
  // the order of the table does not matter.
  return *a == *b;
}

}  // namespace

// Reads words separated by spaces, each a kind letter plus a value. "T8888 D24 S8 A4" gives one
// RGBA_8888 colour, depth kind 2, a stencil and 4 samples. An empty text means one RGB_565 colour
// with depth kind 1, while a text that merely lacks a D word leaves the depth kind at its default.
RenderTargetFormat ParseRenderTargetFormat(const String& text) {
  RenderTargetFormat f;
  if (text.Length() == 0) {
    f.colours.push_back(ToId(TextureFormat::RGB_565));
    f.colourClass = 1;
    f.depthKind = 1;
    return f;
  }
  for (const String& word : StringSplit(text, ' ')) {
    // A word needs a kind letter and at least one more character. Shorter ones are skipped without
    // making the format unreadable.
    if (word.Length() < 2) continue;
    const char kind = word.CStr()[0];
    const char* rest = word.CStr() + 1;
    bool known = false;
    switch (kind) {
      case 'T':
      case 't':
        for (const ColourWord& c : kColourWords) {
          if (!Same(rest, c.text)) continue;
          known = true;
          // Four colours at most are kept, matching the four `drawBuffers` entries of
          // `GLStateRecord`. A further T word still counts as known, and the class is taken from
          // the last T word read.
          if (f.colours.size() < 4) f.colours.push_back(ToId(c.format));
          f.colourClass = c.colourClass;
          break;
        }
        break;
      case 'D':
      case 'd':
        if (Same(rest, "16")) f.depthKind = 1, known = true;
        if (Same(rest, "24") || Same(rest, "32")) f.depthKind = 2, known = true;
        break;
      case 'A':
      case 'a':
        for (std::uint32_t n : {2u, 4u, 8u, 16u}) {
          // Only these four counts are accepted, so "A3" leaves `known` false and marks the format
          // unreadable.
          if (Same(rest, std::to_string(n).c_str())) f.samples = n, known = true;
        }
        break;
      case 'S':
      case 's':
        if (Same(rest, "1") || Same(rest, "8")) f.stencil = true, known = true;
        break;
      default:
        known = true;
        break;  // other words are ignored
    }
    if (!known) f.unreadable = true;
  }
  return f;
}

GLES20RenderTarget::~GLES20RenderTarget() { Destroy(); }

// A zero width or height takes the screen's value, then antialiasing scaling applies, then
// rounding. With a factor of 0.5, a 1280x720 request becomes 640x360 and its storage is allocated
// as 1024x512.
void GLES20RenderTarget::Create(const String& name, const String& format, SizeU32 size) {
  Driver* driver = Driver::Instance();
  if (size.width == 0 || size.height == 0) {
    Display* display = driver ? driver->GetDisplay() : nullptr;
    const SizeU32 screen = display ? display->GetScreenSize() : SizeU32{};
    if (size.width == 0) size.width = screen.width;
    if (size.height == 0) size.height = screen.height;
  }
  // Tests the whole text for the letter "a" in either case rather than the parsed sample count, so
  // the scaling applies even where the driver later offers no multisampling.
  if (driver && FindNoCase(format, "a") >= 0) {
    size.width = static_cast<std::uint32_t>(static_cast<float>(size.width) * driver->antialiasingSizeFactor);
    size.height = static_cast<std::uint32_t>(static_cast<float>(size.height) * driver->antialiasingSizeFactor);
  }
  RenderTarget::Create(name, format, size);
  // Textures and renderbuffers get this padded size, while `Resolve` and `ReadPixels` work on
  // `size_`.
  SizeU32 allocated{RoundUpToPowerOfTwo(size.width), RoundUpToPowerOfTwo(size.height)};
  if (allocated.height < size.height) allocated = size;
  allocatedSize_ = allocated;
  KIV_LOG(kLogInfo72, "Create RTT: %s %s %d %d", name.CStr(), format.CStr(), static_cast<int>(size.width),
          static_cast<int>(size.height));
  RunOnRenderLane([this] { CreateJob(); });
}

// Returns a new renderbuffer with storage of the allocated size, which the caller must attach and
// `ReleaseJob` later deletes. It stays bound in the cache afterwards. The caller must already have
// checked that the lane has an interface.
std::uint32_t GLES20RenderTarget::NewRenderbuffer(std::uint32_t format, std::int32_t samples) {
  GLES20Interface* cache = GLES20Interface::Current();
  std::uint32_t name = 0;
  gl.GenRenderbuffers(1, &name);
  cache->SetRenderbuffer(name);
  // The storage calls act on the bound renderbuffer, so the binding has to reach GL first.
  cache->ApplyState();
  const auto w = static_cast<std::int32_t>(allocatedSize_.width), h = static_cast<std::int32_t>(allocatedSize_.height);
  if (samples > 0) {
    cache->RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
  } else {
    gl.RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  }
  return name;
}

void GLES20RenderTarget::CreateJob() {
  // The Gen calls below overwrite the stored names, so objects from an earlier creation must be
  // deleted first or they would leak.
  ReleaseJob();
  GLES20Interface* cache = GLES20Interface::Current();
  Driver* driver = Driver::Instance();
  if (!cache || !driver) return;
  const SizeU32 allocated = allocatedSize_;
  const RenderTargetFormat f = ParseRenderTargetFormat(format_);
  if (f.unreadable) Destroy();

  std::int32_t samples = 0;
  if (f.samples > 0) {
    if (driver->IsFeatureEnabled(MULTISAMPLE_ES3) || driver->IsFeatureEnabled(MULTISAMPLE_ES3_RESOLVE) ||
        driver->IsFeatureEnabled(MULTISAMPLE_OTHER)) {
      // The request is capped by the driver: A8 with a maximum of 4 gives 4 samples. If `samples`
      // ends up 0, the single-sample path below is taken.
      samples = std::min<std::int32_t>(driver->maxMultisampleCount, static_cast<std::int32_t>(f.samples));
    } else {
      KIV_LOG(kLogInfo72, "AA is not supported");
    }
  }
  std::uint32_t depthKind = f.depthKind;
  const bool packed = driver->IsFeatureEnabled(DEPTH_STENCIL_PACKED);
  // Packed formats keep stencil beside depth, so a stencil-only request is raised to the full
  // depth kind to get storage that can hold it.
  if (packed && f.stencil && depthKind == 0) depthKind = 2;
  // A depth of the full kind is 24-bit when the driver offers it, else 16-bit.
  const bool fullDepth = depthKind == 2 && driver->IsFeatureEnabled(DEPTH_FULL);

  gl.GenFramebuffers(1, &framebuffer_);
  // Both names must be taken before the cache is changed, because the end of this method restores
  // them.
  const std::uint32_t previousFramebuffer = cache->wanted.framebuffer;
  const std::uint32_t previousRenderbuffer = cache->wanted.renderbuffer;
  cache->SetFramebuffer(framebuffer_);
  cache->ApplyState();

  std::vector<std::uint32_t> drawBuffers;
  for (std::size_t i = 0; i < f.colours.size(); ++i) {
    std::shared_ptr<Texture>& slot = colorTextures_[i];
    // `ReleaseJob` unloads textures but leaves them in their slots, so a rebuild refills the same
    // object and its other holders keep a valid pointer.
    if (!slot) slot = driver->CreateTexture();
    if (!slot) continue;
    GLES20Texture* texture = Gles(slot);
    texture->Create(String::Format("%s_color", name_.CStr()), f.colours[i], allocated);
    const std::uint32_t attachment = GL_COLOR_ATTACHMENT0 + static_cast<std::uint32_t>(i);
    drawBuffers.push_back(attachment);
    // The attach call goes to whichever framebuffer GL has bound, so wanted changes are sent
    // before it.
    cache->ApplyState();
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture->GetTextureId(), 0);
  }

  // The colour textures stay on `framebuffer_`, and drawing goes to a second framebuffer with one
  // multisampled colour buffer. Once that one is bound, the depth and stencil attachments below
  // land on it too. Clearing `resolved_` makes the next `Resolve` copy.
  if (samples > 0) {
    resolved_ = 0;
    gl.GenFramebuffers(1, &multisampleFramebuffer_);
    const std::uint32_t colourFormat = f.colourClass == 3 ? GL_RGB5_A1 : f.colourClass == 4 ? GL_RGBA8 : GL_RGB565;
    multisampleColorRenderbuffer_ = NewRenderbuffer(colourFormat, samples);
    cache->SetFramebuffer(multisampleFramebuffer_);
    cache->ApplyState();
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, multisampleColorRenderbuffer_);
    hasColor_ = 1;
    if (depthKind) {
      hasDepth_ = 1;
      std::uint32_t depthFormat;
      // With packed support one renderbuffer serves both the depth and the stencil attachment.
      if (packed && f.stencil) {
        hasStencil_ = 1;
        depthFormat = GL_DEPTH24_STENCIL8;
      } else if (packed) {
        depthFormat = GL_DEPTH_COMPONENT24;
      } else {
        depthFormat = fullDepth ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
      }
      depthRenderbuffer_ = NewRenderbuffer(depthFormat, samples);
      if (packed && f.stencil) {
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer_);
      }
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer_);
    } else {
      hasDepth_ = 0;
    }
  } else {
    hasColor_ = 1;
    if (depthKind) {
      hasDepth_ = 1;
      if (driver->IsFeatureEnabled(DEPTH_TEXTURE)) {
        if (!depthTexture_) depthTexture_ = driver->CreateTexture();
        if (depthTexture_) {
          GLES20Texture* depth = Gles(depthTexture_);
          // Stencil decides first: a combined format is used whatever depth size was asked for,
          // and only without stencil does `fullDepth` choose between the two depth formats.
          const TextureFormat depthFormat = f.stencil   ? TextureFormat::DEPTH_STENCIL
                                            : fullDepth ? TextureFormat::DEPTH_FULL
                                                        : TextureFormat::DEPTH_HALF;
          depth->Create(String::Format("%s_depth", name_.CStr()), ToId(depthFormat), allocated);
          depth->fileBacked = true;
          depth->sampling.filter = 0;
          cache->ApplyState();
          gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->GetTextureId(), 0);
          if (f.stencil) {
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth->GetTextureId(), 0);
            hasStencil_ = 1;
          }
        }
      } else {
        depthRenderbuffer_ = NewRenderbuffer(fullDepth ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer_);
      }
    } else {
      hasDepth_ = 0;
    }
  }
  // Gives stencil a renderbuffer of its own when the flag is still clear, as for "T565 D16 S8" on
  // a driver without depth textures or multisampling.
  if (f.stencil && !hasStencil_) {
    hasStencil_ = 1;
    stencilRenderbuffer_ = NewRenderbuffer(GL_STENCIL_INDEX8, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilRenderbuffer_);
  }
  // A framebuffer object draws to attachment 0 by default, so a list is needed only from two
  // colours up.
  if (drawBuffers.size() >= 2) {
    cache->SetDrawBuffers(static_cast<std::int32_t>(drawBuffers.size()), drawBuffers.data());
  }
  cache->ApplyState();
  // This checks the framebuffer bound now, which is the multisampled one when there are samples.
  // On failure `Destroy` frees the GL objects and also drops the textures and the format.
  const std::uint32_t status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Destroy();
    KIV_LOG(kLogError, "Bad framebuffer %d ", static_cast<int>(status));
  }
  cache->SetRenderbuffer(previousRenderbuffer);
  cache->SetFramebuffer(previousFramebuffer);
  cache->ApplyState();
  FlushWhenOffRenderLane();
}

// Frees the GL objects but keeps the texture objects in their slots. Names are zeroed as they are
// deleted, so a repeated call has nothing left to delete. Without an interface on this lane
// nothing is freed and the names remain.
void GLES20RenderTarget::ReleaseJob() {
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return;
  for (std::uint32_t* renderbuffer : {&multisampleColorRenderbuffer_, &depthRenderbuffer_, &stencilRenderbuffer_}) {
    if (*renderbuffer) cache->DeleteRenderbuffers(1, renderbuffer);
    *renderbuffer = 0;
  }
  if (depthTexture_) Gles(depthTexture_)->Unload();
  if (framebuffer_) {
    const std::uint32_t previous = cache->wanted.framebuffer;
    cache->SetFramebuffer(framebuffer_);
    cache->ApplyState();
    const std::uint32_t count = GetColorTextureCount();
    for (std::uint32_t i = 0; i < count; ++i) {
      gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
    }
    cache->DeleteFramebuffers(1, &framebuffer_);
    // The delete has already cleared this name from the wanted records. Restoring it would ask for
    // a deleted framebuffer, so the binding then stays 0.
    if (previous != framebuffer_) cache->SetFramebuffer(previous);
    framebuffer_ = 0;
    for (auto& texture : colorTextures_) {
      if (texture) Gles(texture)->Unload();
    }
  }
  if (multisampleFramebuffer_) {
    const std::uint32_t previous = cache->wanted.framebuffer;
    cache->SetFramebuffer(multisampleFramebuffer_);
    cache->ApplyState();
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    cache->DeleteFramebuffers(1, &multisampleFramebuffer_);
    if (previous != multisampleFramebuffer_) cache->SetFramebuffer(previous);
    multisampleFramebuffer_ = 0;
  }
  cache->ApplyState();
}

// Drops the GL objects only. The format and texture slots survive, which is what sets it apart
// from `Destroy`.
void GLES20RenderTarget::Invalidate() {
  used_ = 1;
  RunOnRenderLane([this] { ReleaseJob(); });
}

void GLES20RenderTarget::Destroy() {
  format_ = String();
  KIV_LOG(kLogInfo72, "Destroy RTT: %s", name_.CStr());
  // Must come before the resets below, since `ReleaseJob` unloads the textures through these
  // slots.
  Invalidate();
  for (auto& texture : colorTextures_) texture.reset();
  depthTexture_.reset();
}

// Copies the multisampled colour into `framebuffer_`, at most once until `CreateJob` or
// `AttachJob` clears `resolved_`. Depth and stencil are not copied.
void GLES20RenderTarget::Resolve() {
  if (!multisampleFramebuffer_ || resolved_) return;
  RunOnRenderLane([this] {
    GLES20Interface* cache = GLES20Interface::Current();
    if (!cache) return;
    // The two binds below bypass the cache. Sending pending changes now keeps the blit wrapper's
    // own `ApplyState` from rebinding a framebuffer over them, and makes `applied.framebuffer`
    // right for the restore.
    cache->ApplyState();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, multisampleFramebuffer_);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    const auto w = static_cast<std::int32_t>(size_.width), h = static_cast<std::int32_t>(size_.height);
    // Source and destination rectangles are identical, as OpenGL ES 3 requires for a multisampled
    // source.
    cache->ResolveMultisampleFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Both bindings back to what the cache has applied.
    gl.BindFramebuffer(GL_FRAMEBUFFER, cache->applied.framebuffer);
    resolved_ = 1;
  });
}

// Resolves first, so the texture holds the drawn samples. The reference is to the slot itself, so
// it shows later replacements.
std::shared_ptr<Texture>& GLES20RenderTarget::GetColorTexture() {
  Resolve();
  return colorTextures_[0];
}

// Replaces the first colour texture with one of equal size and format. Null is ignored here,
// whereas `SetColorTextureAt` uses it to detach.
void GLES20RenderTarget::SetColorTexture(const std::shared_ptr<Texture>& texture) {
  if (!texture) return;
  const std::shared_ptr<Texture>& current = colorTextures_[0];
  if (!current) {
    KIV_LOG(kLogError, "Render target '%s' doesn't support color textures. Ignoring call to SetColorTexture",
            name_.CStr());
    return;
  }
  if (!(texture->size == current->size)) {
    KIV_LOG(kLogError, "Cannot use texture sized %dx%d - required size is %dx%xd. Render target '%s'::SetColorTexture",
            static_cast<int>(texture->size.width), static_cast<int>(texture->size.height),
            static_cast<int>(current->size.width), static_cast<int>(current->size.height), name_.CStr());
    return;
  }
  if (texture->fileInfo.format != current->fileInfo.format) {
    KIV_LOG(kLogError, "Cannot use texture format %d - required format is %d. Render target '%s'::SetColorTexture",
            static_cast<int>(texture->fileInfo.format), static_cast<int>(current->fileInfo.format), name_.CStr());
    return;
  }
  // Capturing the pointer by value keeps the texture alive for as long as the job needs it.
  RunOnRenderLane([this, texture] { AttachJob(0, texture); });
}

void GLES20RenderTarget::SetColorTextureAt(std::uint32_t index, const std::shared_ptr<Texture>& texture) {
  if (index >= colorTextures_.size()) return;
  if (texture) {
    for (std::uint32_t i = 0; i < colorTextures_.size(); ++i) {
      const std::shared_ptr<Texture>& other = colorTextures_[i];
      // The slot being replaced is left out of the check, so a lone texture may change size. With
      // 512x512 in slots 0 and 1, a 256x256 texture for slot 1 is refused because of slot 0.
      if (i == index || !other || other->size == texture->size) continue;
      KIV_LOG(kLogError,
              "Cannot use texture sized %dx%d - required size is %dx%xd. Render target '%s'::SetColorTexture",
              static_cast<int>(texture->size.width), static_cast<int>(texture->size.height),
              static_cast<int>(other->size.width), static_cast<int>(other->size.height), name_.CStr());
      return;
    }
  }
  RunOnRenderLane([this, index, texture] { AttachJob(index, texture); });
}

// Attaches to `framebuffer_`, also on a multisampled target, since that is where the resolved
// image goes. A null texture gives name 0, which detaches the slot.
void GLES20RenderTarget::AttachJob(std::uint32_t index, const std::shared_ptr<Texture>& texture) {
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return;
  const std::uint32_t previous = cache->wanted.framebuffer;
  cache->SetFramebuffer(framebuffer_);
  cache->ApplyState();
  const std::uint32_t id = texture ? Gles(texture)->GetTextureId() : 0;
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, id, 0);
  colorTextures_[index] = texture;
  // The new texture has not received the samples yet, so the next `Resolve` has to copy again.
  if (multisampleFramebuffer_) resolved_ = 0;
  if (texture) frameStamp_ = 0;
  // Counted after the slot is stored, so the flag reflects this change.
  hasColor_ = GetColorTextureCount() > 0 ? 1 : 0;
  if (texture) {
    const std::uint32_t status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) KIV_LOG(kLogError, "Bad framebuffer %d ", static_cast<int>(status));
  }
  cache->SetFramebuffer(previous);
  cache->ApplyState();
  FlushWhenOffRenderLane();
}

// Writes RGBA bytes of the image, halved `reduction` times in each direction. The buffer must hold
// the reduced size: 640x360 with a reduction of 2 gives 160x90, or 57600 bytes. Resolving comes
// first because the read is from `framebuffer_`.
void GLES20RenderTarget::ReadPixels(std::uint8_t* buffer, std::uint32_t reduction) {
  if (!buffer || !framebuffer_) return;
  Resolve();
  const std::uint32_t width = size_.width, height = size_.height;
  // Shifting a 32-bit value by 32 or more is undefined, hence the cap.
  const std::uint32_t shift = std::min<std::uint32_t>(reduction, 31);
  const std::uint32_t outW = width >> shift, outH = height >> shift;
  if (outW == 0 || outH == 0) return;
  // Captures locals by reference, so this relies on the job finishing before `RunOnRenderLane`
  // returns.
  RunOnRenderLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    if (!cache) return;
    const std::uint32_t previous = cache->wanted.framebuffer;
    cache->SetFramebuffer(framebuffer_);
    cache->ApplyState();
    // Set directly because the cache tracks only the unpack alignment. RGBA rows are multiples of
    // 4 bytes, so they carry no padding.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    if (shift == 0) {
      gl.ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    } else {
      // The caller's buffer holds the reduced size only: read the full image aside and average
      // each block of 2^reduction x 2^reduction pixels into it.
      std::vector<std::uint8_t> full(static_cast<std::size_t>(width) * height * 4);
      gl.ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                    full.data());
      // Pixels beyond the last whole block are left out: a width of 641 with blocks of 2 gives 320
      // columns and skips the last source column.
      const std::uint32_t block = 1u << shift;
      for (std::uint32_t y = 0; y < outH; ++y) {
        for (std::uint32_t x = 0; x < outW; ++x) {
          for (std::uint32_t c = 0; c < 4; ++c) {
            // 64 bits are needed for large blocks, as 8192x8192 values of 255 exceed 32 bits.
            std::uint64_t sum = 0;
            for (std::uint32_t by = 0; by < block; ++by) {
              // First pixel index of the source row. With width 640 and block 2, `y` = 1 and `by`
              // = 1 give row 3, index 1920.
              const std::size_t row = static_cast<std::size_t>(y * block + by) * width;
              for (std::uint32_t bx = 0; bx < block; ++bx) sum += full[(row + x * block + bx) * 4 + c];
            }
            buffer[(static_cast<std::size_t>(y) * outW + x) * 4 + c] =
                static_cast<std::uint8_t>(sum / (static_cast<std::uint64_t>(block) * block));
          }
        }
      }
    }
    // Only the wanted record is restored here; GL gets the binding with the next `ApplyState`.
    cache->SetFramebuffer(previous);
  });
}

}  // namespace kiv::video
