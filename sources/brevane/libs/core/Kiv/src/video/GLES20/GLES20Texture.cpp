#include "video/GLES20/GLES20Texture.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/Log.h"

// The picture decoder stays private to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop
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
  const bool ok = EnsureName() && TexImage(0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                           nullptr, true);
  loaded = ok ? 1 : 0;
  return ok;
}

bool GLES20Texture::EnsureName() {
  bool ok = glName_ != 0;
  if (!ok) {
    RunOnCallingLane([&] {
      if (GLES20Interface::Current()) gl.GenTextures(1, &glName_);
      ok = glName_ != 0;
    });
  }
  return ok;
}

bool GLES20Texture::ReadSource(std::vector<std::uint8_t>& bytes) {
  if (!source || !source->Open()) return false;
  const std::uint32_t size = source->GetSize();
  bytes.resize(size);
  source->Seek(0);
  const std::uint32_t read = size ? source->Read(bytes.data(), size) : 0;
  source->Close();
  if (read != size || size == 0 || size > static_cast<std::uint32_t>(INT32_MAX)) return false;
  return true;
}

bool GLES20Texture::AttachSource(std::unique_ptr<IStream> stream) {
  source = std::move(stream);
  loaded = 0;
  std::vector<std::uint8_t> bytes;
  int width = 0, height = 0, components = 0;
  if (!ReadSource(bytes) ||
      !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components)) {
    KIV_LOG(32, "Unknown file format '%s' !!!!", name.CStr());
    return false;
  }
  if (components != 1 && components != 3 && components != 4) {
    KIV_LOG(32, "Cannot initialize non-PVR texture '%s'", name.CStr());
    return false;
  }
  components_ = components;
  size = fileSize = SizeU32{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  hasMips = 0;
  managerFlag = 0;
  fileBacked = 1;
  skipCount = 0;
  hasAlpha = components == 4 ? 1 : 0;
  return true;
}

bool GLES20Texture::Load() {
  std::vector<std::uint8_t> bytes;
  int width = 0, height = 0, components = 0;
  stbi_uc* pixels = nullptr;
  if (components_ != 0 && ReadSource(bytes)) {
    pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components, 0);
  }
  if (!pixels || (components != 1 && components != 3 && components != 4) || !EnsureName()) {
    stbi_image_free(pixels);
    KIV_LOG(32, "Cannot load non-PVR texture '%s'", name.CStr());
    return false;
  }
  glFormat_ = components == 1 ? GL_LUMINANCE : components == 3 ? GL_RGB : GL_RGBA;
  bytesPerPixel_ = static_cast<std::uint32_t>(components);
  size = fileSize = SizeU32{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  const bool ok = TexImage(0, width, height, pixels, true);
  stbi_image_free(pixels);
  loaded = ok ? 1 : 0;
  return ok;
}

bool GLES20Texture::UploadLevel(std::uint32_t level, const void* pixels) {
  if (glName_ == 0 || !pixels || level > 31) return false;
  const auto width = static_cast<std::int32_t>(std::max<std::uint32_t>(size.width >> level, 1));
  const auto height = static_cast<std::int32_t>(std::max<std::uint32_t>(size.height >> level, 1));
  return TexImage(level, width, height, pixels, false);
}

bool GLES20Texture::TexImage(std::uint32_t level, std::int32_t width, std::int32_t height, const void* pixels,
                             bool set_sampling) {
  bool ok = false;
  RunOnCallingLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    if (!cache) return;
    const int unit = static_cast<int>(cache->wanted.activeTexture - GL_TEXTURE0);
    cache->SetTexture(unit, glName_, false);
    cache->ApplyState();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(glFormat_), width, height, 0,
                  glFormat_, GL_UNSIGNED_BYTE, pixels);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, cache->wanted.unpackAlignment);
    if (set_sampling) {
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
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
  RunOnCallingLane([texture] {
    if (GLES20Interface* cache = GLES20Interface::Current()) cache->DeleteTextures(1, &texture);
  });
}

}  // namespace kiv::video
