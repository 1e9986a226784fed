#pragma once
// The process-wide texture registry: textures are shared handles fetched by name. Names starting
// with "#checker", "#color" and "#mipmap" are generated; other names are loaded through the
// stream registry.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/KivString.h"

namespace kiv::video {

class Texture;

class TextureLoader {
 public:
  static TextureLoader& Instance();
  // Drops every registered texture (tests and shutdown).
  void Clear() { textures_.clear(); }

  // The texture of a name (generated, registered or loaded), or null.
  std::shared_ptr<Texture> GetTexture(const String& name);
  bool IsRegistered(const String& name) const { return textures_.count(name) != 0; }

  // Per-frame work at the start of the driver's frame: queued background loads start, finished
  // ones are taken in and the memory budget is checked. Nothing streams yet, so both only count.
  void StartAsyncLoads() { ++startCalls; }
  void FinishLoads() { ++finishCalls; }
  void CheckBudget() { FinishLoads(); }

  // Filter of samplers that do not name one (1 = bilinear).
  std::uint8_t defaultFilter = 1;
  std::uint32_t startCalls = 0;
  std::uint32_t finishCalls = 0;

 private:
  TextureLoader() = default;
  std::shared_ptr<Texture> Generate(const String& name);
  std::shared_ptr<Texture> LoadFromRegistry(const String& name);

  std::unordered_map<String, std::shared_ptr<Texture>> textures_;
};

}  // namespace kiv::video
