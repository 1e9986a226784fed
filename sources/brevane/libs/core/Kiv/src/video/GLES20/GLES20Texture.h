#pragma once
// An OpenGL ES texture. This holds the generated-texture path (create storage, upload levels);
// file formats and sampling settings build on it.
#include <cstdint>

#include "video/Texture.h"

namespace kiv::video {

class GLES20Texture : public Texture {
 public:
  ~GLES20Texture() override;
  bool Create(const String& name, const String& format, std::uint32_t width, std::uint32_t height) override;
  bool UploadLevel(std::uint32_t level, const void* pixels) override;
  void Unload() override;

  std::uint32_t GetGlName() const { return glName_; }
  std::uint32_t BytesPerPixel() const { return bytesPerPixel_; }

 private:
  std::uint32_t glName_ = 0;
  std::uint32_t glFormat_ = 0;
  std::uint32_t bytesPerPixel_ = 4;
};

}  // namespace kiv::video
