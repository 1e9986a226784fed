/*
 * Fetches textures by name, trying three sources in order: the registered entry, the generators
 * for "#" names, and the stream registry. What the later two produce is stored under the requested
 * name, so further calls share one handle. A failure comes back as null and is not stored, so the
 * next request tries again. Both creation paths need a driver instance and give null without one.
 */
#include "video/TextureLoader.h"

#include <cstdio>
#include <vector>

#include "core/Log.h"
#include "stream/StreamManager.h"
#include "video/Driver/Driver.h"
#include "video/Texture.h"

namespace kiv::video {

namespace {

// One colour per mip level, with red in the low byte, so 0xFF0000FF is opaque red. Thirteen
// entries cover the longest chain the side limit allows: 4096 down to 1 is levels 0 to 12.
constexpr std::uint32_t kMipColours[13] = {0xFF00FF00, 0xFF00FFC0, 0xFF00D4FF, 0xFF006AFF, 0xFF0000FF,
                                           0xFF8000FF, 0xFFFF00FF, 0xFFFF0080, 0xFFFF0000, 0xFF800000,
                                           0xFF800040, 0xFF800080, 0xFF400080};
// Largest generated texture side: keeps a bad name from asking for gigabytes.
constexpr int kMaxGeneratedSide = 4096;

// Folds the text but not the prefix, so the prefix must be given in lower case. A text shorter
// than the prefix fails at its terminator, before anything beyond it is read.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++prefix, ++text) {
    const char a = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
    if (a != *prefix) return false;
  }
  return true;
}

// Rounds up and leaves exact powers alone: 100 gives 128, 128 stays 128. Callers limit the side to
// 4096 first, so the shift cannot overflow.
std::uint32_t NextPowerOfTwo(std::uint32_t v) {
  std::uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Pixels are 32-bit values stored little-endian: red in bits 0-7.
void PutPixel(std::vector<std::uint8_t>& pixels, std::size_t index, std::uint32_t value) {
  pixels[index * 4 + 0] = static_cast<std::uint8_t>(value);
  pixels[index * 4 + 1] = static_cast<std::uint8_t>(value >> 8);
  pixels[index * 4 + 2] = static_cast<std::uint8_t>(value >> 16);
  pixels[index * 4 + 3] = static_cast<std::uint8_t>(value >> 24);
}

std::shared_ptr<Texture> MakeTexture(const char* name, std::uint32_t side) {
  Driver* driver = Driver::Instance();
  if (!driver) return nullptr;
  std::shared_ptr<Texture> texture = driver->CreateTexture();
  if (!texture || !texture->Create(String(name), String("8888"), side, side)) return nullptr;
  return texture;
}

}  // namespace

TextureLoader& TextureLoader::Instance() {
  static TextureLoader* loader = new TextureLoader();
  return *loader;
}

std::shared_ptr<Texture> TextureLoader::GetTexture(const String& name) {
  if (name.Length() == 0) return nullptr;
  auto found = textures_.find(name);
  // An entry whose texture is no longer loaded counts as a miss: it is erased and made anew, while
  // holders of the old handle keep the old object.
  if (found != textures_.end() && found->second && found->second->loaded) return found->second;
  if (found != textures_.end()) textures_.erase(found);
  std::shared_ptr<Texture> texture = Generate(name);
  if (!texture) texture = LoadFromRegistry(name);
  // The key is the requested text, not the normalised label, so "#checker" and "#checker 32 16"
  // become two entries with equal pixels.
  if (texture) textures_[name] = texture;
  return texture;
}

std::shared_ptr<Texture> TextureLoader::Generate(const String& name) {
  const char* text = name.CStr();
  char label[64];
  if (StartsWithNoCase(text, "#checker")) {
    int side = 32, square = 16;
    // Both numbers or neither: "#checker 64" has already written side when the count comes back as
    // 1, so both defaults are restored.
    if (std::sscanf(text + 8, "%d %d", &side, &square) != 2) {
      side = 32;
      square = 16;
    }
    if (side <= 0 || side > kMaxGeneratedSide || square <= 0) return nullptr;
    std::snprintf(label, sizeof(label), "#checker %d %d", side, square);
    const auto n = static_cast<std::size_t>(side);
    std::vector<std::uint8_t> pixels(n * n * 4);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // With squares of 16, x from 0 to 15 gives true and 16 to 31 false. Pixel (0,0) has both
        // true and becomes 0; pixel (16,0) has them unequal and becomes white.
        const bool a = x % (2 * square) < square;
        const bool b = y % (2 * square) < square;
        PutPixel(pixels, static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x), a != b ? 0xFFFFFFFFu : 0u);
      }
    }
    auto texture = MakeTexture(label, static_cast<std::uint32_t>(side));
    if (texture) texture->UploadLevel(0, pixels.data());
    return texture;
  }
  if (StartsWithNoCase(text, "#color")) {
    unsigned colour = 0xFFFFFFFFu;
    int side = 8;
    if (std::sscanf(text + 6, " #%x %d", &colour, &side) != 2) {
      colour = 0xFFFFFFFFu;
      side = 8;
    }
    if (side <= 0 || side > kMaxGeneratedSide) return nullptr;
    // Unlike the checker, this side is rounded up: a request for 20 yields a 32 by 32 texture, and
    // the label carries the rounded size.
    const std::uint32_t rounded = NextPowerOfTwo(static_cast<std::uint32_t>(side));
    std::snprintf(label, sizeof(label), "#color #%x %u", colour, rounded);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rounded) * rounded * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(rounded) * rounded; ++i) PutPixel(pixels, i, colour);
    auto texture = MakeTexture(label, rounded);
    if (texture) texture->UploadLevel(0, pixels.data());
    return texture;
  }
  if (StartsWithNoCase(text, "#mipmap")) {
    int side = 128;
    if (std::sscanf(text + 7, "%d", &side) != 1) side = 128;
    if (side <= 0 || side > kMaxGeneratedSide) return nullptr;
    const std::uint32_t rounded = NextPowerOfTwo(static_cast<std::uint32_t>(side));
    std::snprintf(label, sizeof(label), "#mipmap %u", rounded);
    auto texture = MakeTexture(label, rounded);
    if (!texture) return nullptr;
    std::uint32_t level = 0;
    for (std::uint32_t s = rounded;; s >>= 1, ++level) {
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(s) * s * 4);
      for (std::size_t i = 0; i < static_cast<std::size_t>(s) * s; ++i) PutPixel(pixels, i, kMipColours[level % 13]);
      texture->UploadLevel(level, pixels.data());
      // Tested after the upload so that the 1 by 1 level is included; a side of 128 uploads eight
      // levels, 0 to 7.
      if (s == 1) break;
    }
    return texture;
  }
  return nullptr;
}

std::shared_ptr<Texture> TextureLoader::LoadFromRegistry(const String& name) {
  StreamManager& streams = StreamManager::Instance();
  std::unique_ptr<IStream> stream = streams.CreateStream(name);
  if (!stream) stream = streams.CreateStreamOrVariant(name);
  if (!stream) return nullptr;
  Driver* driver = Driver::Instance();
  std::shared_ptr<Texture> texture = driver ? driver->CreateTexture() : nullptr;
  if (!texture) return nullptr;
  texture->name = name;
  // The stream is handed over before Load runs. If either step fails, the texture is dropped here
  // and GetTexture registers nothing.
  if (!texture->AttachSource(std::move(stream)) || !texture->Load()) return nullptr;
  return texture;
}

}  // namespace kiv::video
