#pragma once
// An OpenGL ES texture: generated textures (create storage, upload levels) and picture files read
// from a stream (PNG, JPEG, BMP, TGA, PNM through stb_image). The PVR containers and the sampling
// settings build on it.
#include <cstdint>
#include <memory>
#include <vector>

#include "video/Texture.h"

namespace kiv::video {

class GLES20Texture : public Texture {
 public:
  ~GLES20Texture() override;
  bool Create(const String& name, const String& format, std::uint32_t width, std::uint32_t height) override;
  bool UploadLevel(std::uint32_t level, const void* pixels) override;
  // Takes the stream and reads the file's information (size, components) without uploading.
  bool AttachSource(std::unique_ptr<IStream> stream) override;
  // Decodes the attached file and uploads it.
  bool Load() override;
  void Unload() override;

  std::uint32_t GetGlName() const { return glName_; }
  std::uint32_t BytesPerPixel() const { return bytesPerPixel_; }

 private:
  bool ReadSource(std::vector<std::uint8_t>& bytes);
  bool EnsureName();
  // Uploads one level of the texture's format on the calling lane (pixels null: storage only).
  bool TexImage(std::uint32_t level, std::int32_t width, std::int32_t height, const void* pixels, bool set_sampling);

  std::uint32_t glName_ = 0;
  int components_ = 0;
  std::uint32_t glFormat_ = 0;
  std::uint32_t bytesPerPixel_ = 4;
};

}  // namespace kiv::video
