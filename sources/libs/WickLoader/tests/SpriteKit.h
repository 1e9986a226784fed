#pragma once
// Helpers of the sprite tests: banks built in memory over a texture of a given size, movies of
// one layer, descriptions, paths and streams over written bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WickLoader/SpriteBank.h"
#include "WickLoader/SpriteDesc.h"
#include "mirel/Path.h"
#include "stream/MemoryStream.h"
#include "testkit/SizedTexture.h"

namespace wick_test {

// A bank whose texture reports the size and holds no image.
inline std::shared_ptr<SpriteBank> BankOfSize(std::uint32_t width, std::uint32_t height) {
  return std::make_shared<SpriteBank>(std::make_shared<testkit::SizedTexture>(width, height), nullptr, width, height);
}

inline std::int32_t AddModule(SpriteBank& bank, const char* name, Vec2 bake, Vec2 size,
                              SpriteModuleProperties properties = {}) {
  const std::int32_t index = bank.AddModule(kiv::String(name));
  bank.SetModule(index, bake, size, properties);
  return index;
}

// A movie of one layer showing the module; answers the layer.
inline SpriteLayer& AddMovieShowing(SpriteBank& bank, const char* name, std::int32_t module) {
  const std::int32_t movie = bank.AddMovie(kiv::String(name));
  const std::int32_t layer = bank.AddLayer(movie);
  SpriteLayer& l = bank.movies[static_cast<std::size_t>(movie)].layers[static_cast<std::size_t>(layer)];
  l.module = module;
  return l;
}

inline SpriteDesc Describe(const std::shared_ptr<SpriteBank>& bank, std::uint32_t movie) {
  SpriteDesc d;
  d.bank = bank;
  d.movie = movie;
  return d;
}

inline mirel::Path PathOf(const std::string& text) {
  mirel::Path path;
  path.Parse(text.c_str(), static_cast<std::uint32_t>(text.size()));
  return path;
}

inline std::shared_ptr<kiv::IStream> StreamOf(const std::string& bytes) {
  return std::make_shared<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

}  // namespace wick_test
