/*
 * Stores a sprite sheet's modules and movies and samples a layer's key tracks at a given time.
 * AddMovie and AddLayer give the indices that the key setters take, and those setters all end in
 * StoreKeys. Changes to a module, a layer list or keys drop keptBounds, which would otherwise
 * describe old content. Evaluate goes through Sample to Find, which remembers its last key, so
 * reading a layer can also write to it.
 */
#include "WickLoader/SpriteBank.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/FloatCompare.h"

// Answers the last key at or before t, in keys sorted by time. With keys at 0, 10 and 20 and
// lastIndex 0, t = 12 is found in the second step as key 1, while a jump to 25 falls through to
// the binary search and gives 2. A t before the first key gives 0. An empty track gives 0 too,
// which is no valid index, so Sample deals with that case first.
template <class Value>
std::uint32_t SpriteTrack<Value>::Find(std::uint32_t t) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  std::uint32_t i = lastIndex < n ? lastIndex : 0;
  // Playing forward: the remembered key or the one after it.
  for (std::uint32_t step = 0; step < 2 && i < n; ++step, ++i) {
    if (keys[i].time <= t && (i + 1 == n || keys[i + 1].time > t)) return lastIndex = i;
  }
  const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                      [](std::uint32_t time, const SpriteKey<Value>& key) { return time < key.time; });
  const auto found = after == keys.begin() ? 0 : static_cast<std::uint32_t>(after - keys.begin() - 1);
  return lastIndex = found;
}

// The body of Find is in this file, so these lines make it available to other files for the three
// value types.
template struct SpriteTrack<Vec2>;
template struct SpriteTrack<float>;
template struct SpriteTrack<std::uint32_t>;

namespace {

Vec2 Blend(Vec2 a, Vec2 b, float f) { return {b.x * f + a.x * (1.0f - f), b.y * f + a.y * (1.0f - f)}; }
float Blend(float a, float b, float f) { return a + (b - a) * f; }
// The weights n and 256 - n add up to 256, so equal channels come out unchanged and no channel
// spills into the next. From 0 to 255 at f = 0.5, n is 127 and the result is 32385 >> 8 = 126.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, float f) {
  const auto n = static_cast<std::uint32_t>(f * 255.0f);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= (((n * cb + (256 - n) * ca) >> 8) & 0xFF) << shift;
  }
  return out;
}

// v within [0, high]; NaN gives 0.
float Clamp(float v, float high) { return v > 0.0f ? (v < high ? v : high) : 0.0f; }

// The value holds before the first key, after the last one and from a key that does not
// interpolate. Otherwise floats 0 at time 0 and 5 at time 10 give 2 at t = 4.
template <class Value>
Value Sample(SpriteTrack<Value>& track, std::uint32_t t, Value neutral) {
  if (track.keys.empty()) return neutral;
  if (track.keys.size() == 1) return track.keys[0].value;
  const std::uint32_t i = track.Find(t);
  const SpriteKey<Value>& key = track.keys[i];
  if (key.time < t && i + 1 < track.keys.size() && key.interpolate != 0) {
    const SpriteKey<Value>& next = track.keys[i + 1];
    // Keys out of order (never in files from the editor) hold rather than divide by zero.
    if (next.time > key.time) {
      const float f = static_cast<float>(t - key.time) / static_cast<float>(next.time - key.time);
      return Blend(key.value, next.value, f);
    }
  }
  return key.value;
}

}  // namespace

SpriteLayerState SpriteLayer::Evaluate(std::uint32_t t) {
  SpriteLayerState state;
  state.position = Sample(positions, t, Vec2{0, 0});
  state.angle = Sample(angles, t, 0.0f);
  state.scale = Sample(scales, t, Vec2{1, 1});
  state.colour = Sample(colours, t, 0xFFFFFFFFu);
  return state;
}

SpriteBank::SpriteBank(std::shared_ptr<kiv::video::Texture> colour, std::shared_ptr<kiv::video::Texture> alpha,
                       std::uint32_t width, std::uint32_t height)
    : texture(std::move(colour)), alphaTexture(std::move(alpha)) {
  // Without a texture or with a zero side the size members keep their defaults, and nothing is
  // divided by zero.
  if (texture && width > 0 && height > 0) {
    textureWidth = width;
    textureHeight = height;
    inverseWidth = 1.0f / static_cast<float>(width);
    inverseHeight = 1.0f / static_cast<float>(height);
  }
}

std::int32_t SpriteBank::AddModule(const kiv::String& name) {
  modules.emplace_back();
  modules.back().name = name;
  return static_cast<std::int32_t>(modules.size() - 1);
}

void SpriteBank::SetModule(std::int32_t index, Vec2 bakePosition, Vec2 size, const SpriteModuleProperties& p) {
  if (index < 0 || static_cast<std::size_t>(index) >= modules.size()) return;
  // Movies are not checked for using this module; all of them forget their bounds.
  for (SpriteMovie& movie : movies) movie.keptBounds.reset();
  SpriteModule& m = modules[static_cast<std::size_t>(index)];
  // NaN from a file becomes the smallest size as well.
  const Vec2 s{size.x >= 1.0f ? size.x : 1.0f, size.y >= 1.0f ? size.y : 1.0f};
  const float w = static_cast<float>(textureWidth), h = static_cast<float>(textureHeight);
  m.size = s;
  m.texturePosition = {bakePosition.x / w, bakePosition.y / h};
  m.textureExtent = {s.x / w, s.y / h};
  m.left = Clamp(p.left, s.x);
  m.right = Clamp(p.right, s.x);
  m.top = Clamp(p.top, s.y);
  m.bottom = Clamp(p.bottom, s.y);
  m.horizontalTiling = p.horizontalTiling;
  m.verticalTiling = p.verticalTiling;
  m.nineMode = p.nineMode;
  m.leftExtent = m.left / w;
  m.rightExtent = m.right / w;
  m.topExtent = m.top / h;
  m.bottomExtent = m.bottom / h;
  // Runs on the clamped insets, so one that came in negative or NaN counts as empty.
  const auto empty = [](float v) { return std::fabs(v) <= kiv::kFloatEpsilon; };
  m.emptyInsets = static_cast<std::uint8_t>(
      (empty(m.bottom) ? SpriteModule::kEmptyBottom : 0) | (empty(m.top) ? SpriteModule::kEmptyTop : 0) |
      (empty(m.right) ? SpriteModule::kEmptyRight : 0) | (empty(m.left) ? SpriteModule::kEmptyLeft : 0));
  m.horizontalInsets = m.left + m.right;
  m.verticalInsets = m.top + m.bottom;
  const bool caps = m.nineMode == SpriteModule::kFixedHorizontalAspectRatio;
  // Cap width per unit of height: a left inset of 16 on a height of 32 gives 0.5. The height was
  // raised to at least 1 above, so it is never zero here.
  m.leftCapRatio = caps ? m.left / s.y : 0.0f;
  m.rightCapRatio = caps ? m.right / s.y : 0.0f;
}

// With duplicate names the first one added wins.
std::int32_t SpriteBank::FindModule(const kiv::String& name) const {
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (modules[i].name == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t SpriteBank::AddMovie(const kiv::String& name) {
  movies.emplace_back();
  movies.back().name = name;
  return static_cast<std::int32_t>(movies.size() - 1);
}

std::int32_t SpriteBank::FindMovie(const kiv::String& name) const {
  for (std::size_t i = 0; i < movies.size(); ++i) {
    if (movies[i].name == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t SpriteBank::AddLayer(std::int32_t movie) {
  if (movie < 0 || static_cast<std::size_t>(movie) >= movies.size()) return -1;
  movies[static_cast<std::size_t>(movie)].keptBounds.reset();
  std::vector<SpriteLayer>& layers = movies[static_cast<std::size_t>(movie)].layers;
  layers.emplace_back();
  return static_cast<std::int32_t>(layers.size() - 1);
}

// The pointer holds only until the movie's layer list grows, since that may move the layers.
SpriteLayer* SpriteBank::Layer(std::int32_t movie, std::int32_t layer) {
  if (movie < 0 || static_cast<std::size_t>(movie) >= movies.size()) return nullptr;
  std::vector<SpriteLayer>& layers = movies[static_cast<std::size_t>(movie)].layers;
  if (layer < 0 || static_cast<std::size_t>(layer) >= layers.size()) return nullptr;
  return &layers[static_cast<std::size_t>(layer)];
}

template <class Value>
void SpriteBank::StoreKeys(std::int32_t movie, std::int32_t layer, SpriteTrack<Value> SpriteLayer::*track,
                           std::vector<SpriteKey<Value>> keys) {
  SpriteLayer* l = Layer(movie, layer);
  if (!l) return;
  std::uint32_t length = 1;
  // Keys at 0, 10 and 30 give a length of 31; no keys give 1.
  for (const SpriteKey<Value>& key : keys) length = std::max<std::uint32_t>(length, key.time + 1u);
  (l->*track).keys = std::move(keys);
  (l->*track).lastIndex = 0;
  // Lengths only grow here: shorter keys set later do not shrink the layer or the movie.
  l->length = std::max(l->length, length);
  SpriteMovie& m = movies[static_cast<std::size_t>(movie)];
  m.length = std::max(m.length, length);
  m.keptBounds.reset();
}

void SpriteBank::SetPositionKeys(std::int32_t movie, std::int32_t layer, std::vector<SpriteKey<Vec2>> keys) {
  StoreKeys(movie, layer, &SpriteLayer::positions, std::move(keys));
}
void SpriteBank::SetAngleKeys(std::int32_t movie, std::int32_t layer, std::vector<SpriteKey<float>> keys) {
  StoreKeys(movie, layer, &SpriteLayer::angles, std::move(keys));
}
void SpriteBank::SetScaleKeys(std::int32_t movie, std::int32_t layer, std::vector<SpriteKey<Vec2>> keys) {
  StoreKeys(movie, layer, &SpriteLayer::scales, std::move(keys));
}
void SpriteBank::SetColorKeys(std::int32_t movie, std::int32_t layer, std::vector<SpriteKey<std::uint32_t>> keys) {
  StoreKeys(movie, layer, &SpriteLayer::colours, std::move(keys));
}
