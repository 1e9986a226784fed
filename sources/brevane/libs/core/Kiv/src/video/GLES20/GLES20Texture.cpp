#include "video/GLES20/GLES20Texture.h"

#include <algorithm>

#include "core/Log.h"
#include "video/Driver/RenderLane.h"
#include "video/GLES20/GLES20Interface.h"

namespace kiv::video {

GLES20Texture::~GLES20Texture() { Unload(); }

bool GLES20Texture::Create(const String& texture_name, const String& format_text, std::uint32_t width,
                           std::uint32_t height) {
  if (format_text == String("8888")) {
    glFormat_ = GL_RGBA;
    bytesPerPixel_ = 4;
    hasAlpha = 1;
  } else if (format_text == String("8")) {
    glFormat_ = GL_LUMINANCE;
    bytesPerPixel_ = 1;
    hasAlpha = 0;
  } else {
    KIV_LOG(32, "[GLES20] texture '%s': unsupported format '%s'", texture_name.CStr(), format_text.CStr());
    return false;
  }
  if (width == 0 || height == 0) {
    KIV_LOG(32, "[GLES20] texture '%s': empty size", texture_name.CStr());
    return false;
  }
  name = texture_name;
  size = SizeU32{width, height};
  fileSize = size;
  bool ok = false;
  RunOnRenderLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    if (!cache) return;
    if (glName_ == 0) gl.GenTextures(1, &glName_);
    const int unit = static_cast<int>(cache->wanted.activeTexture - GL_TEXTURE0);
    cache->SetTexture(unit, glName_, false);
    cache->ApplyState();
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat_), static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height), 0, glFormat_, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ok = true;
  });
  loaded = ok ? 1 : 0;
  return ok;
}

bool GLES20Texture::UploadLevel(std::uint32_t level, const void* pixels) {
  if (glName_ == 0 || !pixels) return false;
  const auto width = static_cast<GLsizei>(std::max<std::uint32_t>(size.width >> level, 1));
  const auto height = static_cast<GLsizei>(std::max<std::uint32_t>(size.height >> level, 1));
  bool ok = false;
  RunOnRenderLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    if (!cache) return;
    const int unit = static_cast<int>(cache->wanted.activeTexture - GL_TEXTURE0);
    cache->SetTexture(unit, glName_, false);
    cache->ApplyState();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(glFormat_), width, height, 0,
                  glFormat_, GL_UNSIGNED_BYTE, pixels);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, cache->wanted.unpackAlignment);
    if (level > 0) {
      hasMips = 1;
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    ok = true;
  });
  return ok;
}

void GLES20Texture::Unload() {
  if (glName_ == 0) return;
  const std::uint32_t texture = glName_;
  glName_ = 0;
  loaded = 0;
  RunOnRenderLane([texture] {
    if (GLES20Interface* cache = GLES20Interface::Current()) cache->DeleteTextures(1, &texture);
  });
}

}  // namespace kiv::video
