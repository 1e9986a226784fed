#pragma once
// A texture of a given size without storage, for code that only reads a texture's size.
#include <cstdint>
#include <memory>

#include "video/texture/Texture.h"

namespace testkit {

class SizedTexture final : public kiv::video::Texture {
 public:
  SizedTexture(std::uint32_t width, std::uint32_t height) { size = kiv::SizeU32{width, height}; }
  bool AttachSource(std::unique_ptr<kiv::IStream>) override { return false; }
  bool Load() override { return false; }
  void Unload() override {}
  bool Create(const kiv::String&, const kiv::String&, std::uint32_t, std::uint32_t) override { return false; }
  bool UploadLevel(std::uint32_t, const void*) override { return false; }
};

}  // namespace testkit
