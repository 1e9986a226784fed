#pragma once
// SpriteRenderer: draws a description's current frame through the painter, layer by layer, each
// as a nine-patch (plain, classic or with fixed end caps), stretched or tiled, rotated and scaled
// about its pivot. Positions are pixels.
#include <cstdint>

#include "WickLoader/SpriteBank.h"
#include "WickLoader/SpriteDesc.h"
#include "WickLoader/Vec2.h"

namespace kiv::video {
class Painter;
}

// A layer's 4 x 4 grid of points (rows top to bottom, columns left to right) in pixels, with the
// matching texture coordinates. Only the cells between grid lines that differ have area: a plain
// module collapses to its centre cell, a module with fixed end caps has no top or bottom row.
struct SpriteLayerGrid {
  Vec2 point[4][4];
  Vec2 uv[4][4];
};

class SpriteRenderer {
 public:
  // A tiled cell of more repetitions than this (along one axis, or both multiplied) is drawn
  // stretched instead: a span drawn far larger than its texels would cost millions of quads.
  static constexpr float kMaxTileRepetitions = 4096.0f;

  // The grid of a module shown by a layer in a state, under the transform, moved by
  // pivotFactor times the pivot offset (with 1 the layer's pivot lands on its position).
  static SpriteLayerGrid LayerGrid(const SpriteModule& module, const SpriteLayer& layer, const SpriteLayerState& state,
                                   const SpriteTransform& transform, float pivotFactor);
  // Binds the bank's textures into the description's material, sets it on the painter and draws
  // every layer of the current frame under the transform. Nothing without a bank or movie.
  static void Draw(SpriteDesc& description, kiv::video::Painter& painter, const SpriteTransform& transform);
};
