#pragma once
// SpriteBank: one texture of the sprite file with its modules (named rectangles of the texture)
// and its movies (named animations of layers, each layer showing one module under animated
// position, angle, scale and colour). A bank is read from the sprite file on first use and shared
// by the loader and every sprite description that shows one of its movies.
//
// Storing a module derives what drawing needs (texture coordinates, clamped insets, the empty-inset
// mask); storing keys raises the layer's and the movie's lengths. Tracks keep their keys in the
// order given (ascending time in valid files; nothing sorts them) and remember the last key used,
// so playing forward finds the next key in constant time.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "WickLoader/Vec2.h"
#include "core/KivString.h"
#include "video/Painter.h"

namespace kiv::video {
class Texture;
}

// The pivot area codes: 0-8 the nine cells of the module's nine-patch grid in reading order,
// 9-24 the grid's crossings (9 + 4 * row + column), 25-28 the middles of the top, bottom, left and
// right outer edges.
constexpr std::int32_t kPivotCentreArea = 4;

// What a module node of the sprite file sets (sizes and insets in texture pixels).
struct SpriteModuleProperties {
  Vec2 size;                                       // "Size"
  Vec2 bakePosition;                               // "BakePosition"
  std::uint32_t horizontalTiling = 0;              // "HStretch" "Tile"
  std::uint32_t verticalTiling = 0;                // "VStretch" "Tile"
  std::uint32_t nineMode = 0;                      // "NinePatchMode": 0 none, 1 Classic, 2 FixedHorizontalAspectRatio
  float left = 0, right = 0, top = 0, bottom = 0;  // "NinePatchDef" / "NinePatchDefFH"
};

struct SpriteModule {
  static constexpr std::uint32_t kNone = 0, kClassic = 1, kFixedHorizontalAspectRatio = 2;
  // Bits of the empty-inset mask.
  static constexpr std::uint8_t kEmptyBottom = 1, kEmptyTop = 2, kEmptyRight = 4, kEmptyLeft = 8;

  kiv::String name;
  Vec2 texturePosition;       // bake position / texture size
  Vec2 textureExtent;         // size / texture size
  Vec2 size;                  // pixels, each at least 1
  float left = 0, right = 0;  // clamped to [0, width]
  float top = 0, bottom = 0;  // clamped to [0, height]
  std::uint32_t horizontalTiling = 0;
  std::uint32_t verticalTiling = 0;
  std::uint32_t nineMode = kNone;
  // left, right / texture width; top, bottom / texture height.
  float leftExtent = 0, rightExtent = 0, topExtent = 0, bottomExtent = 0;
  std::uint8_t emptyInsets = 0;
  float horizontalInsets = 0;  // left + right
  float verticalInsets = 0;    // top + bottom
  // left / height and right / height in mode 2 (the end caps keep their aspect ratio); else 0.
  float leftCapRatio = 0, rightCapRatio = 0;
};

template <class Value>
struct SpriteKey {
  std::uint16_t time = 0;  // milliseconds (the low 16 bits of the file's time)
  std::uint8_t interpolate = 0;
  Value value{};
};

template <class Value>
struct SpriteTrack {
  std::vector<SpriteKey<Value>> keys;
  std::uint32_t lastIndex = 0;  // the key found by the last lookup

  // The index of the last key whose time is at most t (the first key before it), starting from the
  // remembered index and falling back to a binary search. The track must have keys.
  std::uint32_t Find(std::uint32_t t);
};

// A layer's values at one time.
struct SpriteLayerState {
  Vec2 position;
  float angle = 0;  // radians
  Vec2 scale{1, 1};
  std::uint32_t colour = 0xFFFFFFFFu;
};

struct SpriteLayer {
  std::int32_t module = 0;  // -1: none
  std::int32_t pivotArea = kPivotCentreArea;
  Vec2 pivot;  // pixels
  SpriteTrack<Vec2> positions;
  SpriteTrack<float> angles;
  SpriteTrack<Vec2> scales;
  SpriteTrack<std::uint32_t> colours;
  std::uint32_t length = 1;

  // The tracks evaluated at t milliseconds: a track without keys gives its neutral value, between
  // two keys the earlier key's interpolate byte chooses a linear blend or a hold.
  SpriteLayerState Evaluate(std::uint32_t t);
};

// An axis-aligned rectangle: min x, min y, max x, max y.
struct SpriteRect {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;

  float Width() const { return maxX - minX; }
  float Height() const { return maxY - minY; }
  bool operator==(const SpriteRect&) const = default;
};

struct SpriteMovie {
  kiv::String name;
  std::vector<SpriteLayer> layers;
  std::uint32_t length = 1;                     // largest key time + 1 over all layers
  std::uint8_t hasRectangle = 0;                // "EnableRectangle"
  float rectangle[4] = {-200, -200, 200, 200};  // min x, min y, max x, max y
  // The movie's bounds under the identity transform once measured (SpriteDesc::GetMovieBounds);
  // the bank forgets them when it changes the movie's layers, keys or modules.
  std::optional<SpriteRect> keptBounds;
};

class SpriteBank {
 public:
  // Without texture the size is 1 x 1 and the inverse size (0, 0).
  SpriteBank(std::shared_ptr<kiv::video::Texture> texture, std::shared_ptr<kiv::video::Texture> alphaTexture,
             std::uint32_t width, std::uint32_t height);

  std::int32_t AddModule(const kiv::String& name);
  // Raises the size to at least 1 per axis and derives the drawing fields. A bad index does
  // nothing.
  void SetModule(std::int32_t index, Vec2 bakePosition, Vec2 size, const SpriteModuleProperties& properties);
  std::int32_t FindModule(const kiv::String& name) const;
  // A new movie: no rectangle, rectangle (-200, -200, 200, 200), no layers.
  std::int32_t AddMovie(const kiv::String& name);
  std::int32_t FindMovie(const kiv::String& name) const;
  // A new layer of the movie: module 0, pivot area 4, pivot (0, 0), no keys; -1 for a bad movie.
  std::int32_t AddLayer(std::int32_t movie);
  // Move the keys into the layer and raise the layer's and the movie's lengths to the largest key
  // time + 1. Bad indexes do nothing.
  void SetPositionKeys(std::int32_t movie, std::int32_t layer, std::vector<SpriteKey<Vec2>> keys);
  void SetAngleKeys(std::int32_t movie, std::int32_t layer, std::vector<SpriteKey<float>> keys);
  void SetScaleKeys(std::int32_t movie, std::int32_t layer, std::vector<SpriteKey<Vec2>> keys);
  void SetColorKeys(std::int32_t movie, std::int32_t layer, std::vector<SpriteKey<std::uint32_t>> keys);

  // The movie at an index, or null.
  SpriteMovie* Movie(std::uint32_t index) { return index < movies.size() ? &movies[index] : nullptr; }
  const SpriteMovie* Movie(std::uint32_t index) const { return index < movies.size() ? &movies[index] : nullptr; }
  // The module at an index, or null (also for -1).
  const SpriteModule* Module(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < modules.size() ? &modules[static_cast<std::size_t>(index)]
                                                                          : nullptr;
  }

  std::uint32_t textureWidth = 1, textureHeight = 1;  // level-0 pixels
  std::shared_ptr<kiv::video::Texture> texture;
  std::shared_ptr<kiv::video::Texture> alphaTexture;
  float inverseWidth = 0, inverseHeight = 0;
  std::vector<SpriteModule> modules;
  std::vector<SpriteMovie> movies;
  // Reused by every layer drawn from the bank; they only grow.
  std::vector<kiv::video::PainterVertex> scratchVertices;
  std::vector<std::uint32_t> scratchIndices;

 private:
  SpriteLayer* Layer(std::int32_t movie, std::int32_t layer);
  template <class Value>
  void StoreKeys(std::int32_t movie, std::int32_t layer, SpriteTrack<Value> SpriteLayer::*track,
                 std::vector<SpriteKey<Value>> keys);
};
