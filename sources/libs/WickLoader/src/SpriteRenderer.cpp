/*
 * Turns each layer of a movie's current frame into textured triangles. Draw binds the bank's
 * textures, evaluates the layers in order and passes each one's grid from LayerGrid to a
 * CellPainter. The grid already holds final pixel positions and texture coordinates, so the
 * painter class only decides which of the nine cells exist and whether each is stretched or tiled.
 * Vertices and indices are built in the bank's scratch vectors, which the next layer overwrites.
 */
#include "WickLoader/SpriteRenderer.h"

#include <cmath>

#include "core/FloatCompare.h"
#include "video/Painter.h"

namespace {

// The painter's vertex mode of textured sprite geometry.
constexpr std::uint8_t kTexturedMode = 1;

// A vector of almost no length comes back unchanged instead of being divided by zero, so a layer
// scaled to 0 also gets insets of about 0.
Vec2 Normalized(Vec2 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  return length < kiv::kFloatEpsilon ? v : Vec2{v.x / length, v.y / length};
}

Vec2 Mid(Vec2 a, Vec2 b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// Each 8-bit channel of a times the same channel of b, / 256.
std::uint32_t Modulate(std::uint32_t a, std::uint32_t b) {
  std::uint32_t out = 0;
  // Full times full gives 255 * 255 >> 8 = 254, so a white tint lowers a full channel by one step.
  for (int shift = 0; shift < 32; shift += 8) out |= ((((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) >> 8) << shift;
  return out;
}

// The point of the grid that a pivot area code names.
Vec2 Anchor(const SpriteLayerGrid& g, std::int32_t code) {
  const auto& p = g.point;
  // Code 5 is row 1, column 2: the midpoint of p[1][2] and p[2][3]. On a plain module the outer
  // cells have collapsed, so codes 0-8 give its corners, edge middles and centre.
  if (code >= 0 && code <= 8) return Mid(p[code / 3][code % 3], p[code / 3 + 1][code % 3 + 1]);
  // Code 14 gives (14 - 9) / 4 = 1 and (14 - 9) % 4 = 1, the crossing p[1][1].
  if (code >= 9 && code <= 24) return p[(code - 9) / 4][(code - 9) % 4];
  switch (code) {
    case 25:
      return Mid(p[0][0], p[0][3]);  // top edge
    case 26:
      return Mid(p[3][0], p[3][3]);  // bottom edge
    case 27:
      return Mid(p[0][0], p[3][0]);  // left edge
    case 28:
      return Mid(p[0][3], p[3][3]);  // right edge
    default:
      return p[0][0];  // the layer's own origin: no anchor offset
  }
}

// How often a middle span of `middle` texture pixels repeats over a drawn length: 1 (stretched)
// when the span is shorter than one texel or the count is out of bounds.
float Repetitions(float drawnLength, float middle) {
  // Written as a negation so that NaN also ends up stretched.
  if (!(middle >= 1.0f)) return 1.0f;
  // A length of 300 over a span of 64 gives 4.6875 repetitions; 32 over 64 gives 0.5, which shows
  // half the span, and a length of 0 draws no quads.
  const float r = drawnLength / middle;
  return r <= SpriteRenderer::kMaxTileRepetitions ? r : 1.0f;
}

// Draws one layer. It keeps references to the bank, module, grid and painter, so they must outlive
// it; Draw below creates and uses it within one statement.
class CellPainter {
 public:
  CellPainter(SpriteBank& bank, const SpriteModule& module, const SpriteLayerGrid& grid, std::uint32_t colour,
              kiv::video::Painter& painter)
      : bank_(bank), module_(module), grid_(grid), colour_(colour), painter_(painter) {}

  void Draw() {
    const bool classic = module_.nineMode == SpriteModule::kClassic;
    const bool caps = classic || module_.nineMode == SpriteModule::kFixedHorizontalAspectRatio;
    const std::uint8_t empty = module_.emptyInsets;
    // A plain module has only the centre cell, fixed end caps add the left and right cells of the
    // middle row, and classic mode can use all nine. Cells of an empty inset are skipped because
    // they have no area.
    const bool rows[3] = {classic && !(empty & SpriteModule::kEmptyTop), true,
                          classic && !(empty & SpriteModule::kEmptyBottom)};
    const bool columns[3] = {caps && !(empty & SpriteModule::kEmptyLeft), true,
                             caps && !(empty & SpriteModule::kEmptyRight)};
    const bool tileX = module_.horizontalTiling != 0, tileY = module_.verticalTiling != 0;
    float repeatX = 1.0f, repeatY = 1.0f;
    if (tileX) {
      // The repeated span is the texture between the insets. Its drawn length is taken from the
      // transformed grid, so enlarging the layer adds repetitions instead of stretching the
      // texels.
      const float middle = module_.size.x - (caps ? module_.left + module_.right : 0.0f);
      repeatX = Repetitions(Length(grid_.point[0][1], grid_.point[0][2]), middle);
    }
    if (tileY) {
      const float middle = module_.size.y - (classic ? module_.top + module_.bottom : 0.0f);
      repeatY = Repetitions(Length(grid_.point[1][0], grid_.point[2][0]), middle);
    }

    std::vector<kiv::video::PainterVertex>& vertices = bank_.scratchVertices;
    std::vector<std::uint32_t>& indices = bank_.scratchIndices;
    vertices.resize(16);
    indices.clear();
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c)
        vertices[static_cast<std::size_t>(r * 4 + c)] = Vertex(grid_.point[r][c], grid_.uv[r][c]);
    }
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        if (!rows[r] || !columns[c]) continue;
        // Only the middle column repeats along x and only the middle row along y: corners are
        // never tiled, edges tile along their length, and the centre can tile both ways.
        const bool alongX = c == 1 && tileX, alongY = r == 1 && tileY;
        if (alongX || alongY) {
          DrawRepeated(r, c, alongX ? repeatX : 1.0f, alongY ? repeatY : 1.0f);
          continue;
        }
        const auto v = static_cast<std::uint32_t>(r * 4 + c);
        // Two triangles with the same winding. Cell (1, 1) has v = 5 and uses points 5, 6, 10 and
        // 5, 10, 9.
        for (std::uint32_t i : {v, v + 1, v + 5, v, v + 5, v + 4}) indices.push_back(i);
      }
    }
    // Tiled cells have already gone to the painter as quads, so the list is empty when no
    // stretched cell remains.
    if (!indices.empty()) {
      painter_.DrawTrianglesIndexed(vertices.data(), static_cast<std::uint32_t>(vertices.size()), indices.data(),
                                    static_cast<std::uint32_t>(indices.size()));
    }
  }

 private:
  static float Length(Vec2 a, Vec2 b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)); }

  kiv::video::PainterVertex Vertex(Vec2 p, Vec2 uv) const {
    kiv::video::PainterVertex v;
    v.x = p.x;
    v.y = p.y;
    v.u = uv.x;
    v.v = uv.y;
    v.colour = colour_;
    v.flags = kTexturedMode;
    return v;
  }

  // The vertex at fractions (fx, fy) of cell (r, c) with texture fractions (tu, tv) of its span.
  kiv::video::PainterVertex At(int r, int c, float fx, float fy, float tu, float tv) const {
    // One corner and the two edges leaving it are enough, because an affine transform keeps every
    // cell a parallelogram.
    const Vec2 p = grid_.point[r][c], px = grid_.point[r][c + 1], py = grid_.point[r + 1][c];
    const Vec2 t = grid_.uv[r][c], tx = grid_.uv[r][c + 1], ty = grid_.uv[r + 1][c];
    return Vertex(p + (px - p) * fx + (py - p) * fy, t + (tx - t) * tu + (ty - t) * tv);
  }

  // The cell as whole repetitions of its full texture span plus one last part cut to the
  // fractional rest, each a quad of its own; a count of 1 draws it once, stretched.
  void DrawRepeated(int r, int c, float countX, float countY) {
    // Each axis passed the limit alone, but the product may not: 100 by 100 is 10000 quads, so
    // both counts fall back to 1.
    if (countX * countY > SpriteRenderer::kMaxTileRepetitions) countX = countY = 1.0f;
    const float wholeX = std::floor(countX), wholeY = std::floor(countY);
    // A rest within the epsilon is rounding noise and gets no sliver of its own. A count of 2.5
    // gives three steps with edges at 0, 0.4, 0.8 and 1, the last showing half the span.
    const int stepsX = static_cast<int>(wholeX) + (countX - wholeX > kiv::kFloatEpsilon ? 1 : 0);
    const int stepsY = static_cast<int>(wholeY) + (countY - wholeY > kiv::kFloatEpsilon ? 1 : 0);
    for (int j = 0; j < stepsY; ++j) {
      const float y0 = static_cast<float>(j) / countY, y1 = std::fmin(static_cast<float>(j + 1) / countY, 1.0f);
      const float tv = static_cast<float>(j) < wholeY ? 1.0f : countY - wholeY;
      for (int i = 0; i < stepsX; ++i) {
        const float x0 = static_cast<float>(i) / countX, x1 = std::fmin(static_cast<float>(i + 1) / countX, 1.0f);
        const float tu = static_cast<float>(i) < wholeX ? 1.0f : countX - wholeX;
        painter_.DrawQuad(At(r, c, x0, y0, 0, 0), At(r, c, x1, y0, tu, 0), At(r, c, x1, y1, tu, tv),
                          At(r, c, x0, y1, 0, tv));
      }
    }
  }

  SpriteBank& bank_;
  const SpriteModule& module_;
  const SpriteLayerGrid& grid_;
  std::uint32_t colour_;
  kiv::video::Painter& painter_;
};

// The bank's textures go into the material's main texture entry: the first of the first pass, or
// entry 0 of a material without passes.
void BindTextures(kiv::video::Material& material, const SpriteBank& bank) {
  const std::size_t slot = material.passes.empty() ? 0 : material.passes[0].firstTextureSlot;
  // A first pass that uses no textures has no entry to fill.
  if (!material.passes.empty() && material.passes[0].textureSlotCount == 0) return;
  if (material.textureSlots.size() <= slot) material.textureSlots.resize(slot + 1);
  kiv::video::TextureSlot& entry = material.textureSlots[slot];
  // Drawing again with the same bank leaves the material untouched and does not mark it stale.
  if (entry.texture == bank.texture && entry.alphaTexture == bank.alphaTexture) return;
  entry.texture = bank.texture;
  entry.alphaTexture = bank.alphaTexture;
  material.MarkStale();
}

}  // namespace

// Lays out column and row offsets along the transformed axes, adds them up into the 16 points,
// then moves all points by the pivot offset. The texture coordinates do not move with them.
SpriteLayerGrid SpriteRenderer::LayerGrid(const SpriteModule& module, const SpriteLayer& layer,
                                          const SpriteLayerState& state, const SpriteTransform& transform,
                                          float pivotFactor) {
  const float cs = std::cos(state.angle), sn = std::sin(state.angle);
  // Scales, then rotates, then moves to the layer's position. At 90 degrees with scale (2, 1), the
  // x axis becomes (0, 2) and the y axis (-1, 0).
  const SpriteTransform local{cs * state.scale.x, sn * state.scale.x, -sn * state.scale.y,
                              cs * state.scale.y, state.position.x,   state.position.y};
  const SpriteTransform m = transform * local;
  const Vec2 x{m.a, m.b}, y{m.c, m.d}, origin{m.tx, m.ty};
  const Vec2 xn = Normalized(x), yn = Normalized(y);
  const Vec2 width = x * module.size.x, height = y * module.size.y;
  const Vec2 t = module.texturePosition, e = module.textureExtent;

  Vec2 columns[4] = {{}, {}, width, width};
  Vec2 rows[4] = {{}, {}, height, height};
  float us[4] = {0, 0, e.x, e.x};
  float vs[4] = {0, 0, e.y, e.y};
  if (module.nineMode == SpriteModule::kClassic) {
    // Insets run along unit vectors and so ignore the scale: a width of 100 with insets of 10,
    // scaled by 3, gives columns at 0, 10, 290 and 300.
    columns[1] = xn * module.left;
    columns[2] = width - xn * module.right;
    rows[1] = yn * module.top;
    rows[2] = height - yn * module.bottom;
    vs[1] = module.topExtent;
    vs[2] = e.y - module.bottomExtent;
  } else if (module.nineMode == SpriteModule::kFixedHorizontalAspectRatio) {
    // The end caps scale with the drawn height.
    const float drawnHeight = std::sqrt(y.x * y.x + y.y * y.y) * module.size.y;
    // A module 20 high with a left inset of 10 has a ratio of 0.5; drawn 40 high, its left cap is
    // 20 wide.
    columns[1] = xn * (drawnHeight * module.leftCapRatio);
    columns[2] = width - xn * (drawnHeight * module.rightCapRatio);
  }
  if (module.nineMode == SpriteModule::kClassic || module.nineMode == SpriteModule::kFixedHorizontalAspectRatio) {
    us[1] = module.leftExtent;
    us[2] = e.x - module.rightExtent;
  }

  SpriteLayerGrid grid;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      grid.point[r][c] = origin + columns[c] + rows[r];
      grid.uv[r][c] = {t.x + us[c], t.y + vs[r]};
    }
  }
  // The pivot is also measured along unit vectors, so its pixels do not grow with the layer's
  // scale. Subtracting the origin leaves the distance from the layer's position to its pivot
  // point.
  const Vec2 offset = Anchor(grid, layer.pivotArea) + xn * layer.pivot.x + yn * layer.pivot.y - origin;
  // A factor of 0 keeps the module's top left corner on the layer's position, 1 puts the pivot
  // there, and 0.5 stops halfway.
  const Vec2 shift = offset * pivotFactor;
  for (auto& row : grid.point) {
    for (Vec2& p : row) p = p - shift;
  }
  return grid;
}

void SpriteRenderer::Draw(SpriteDesc& description, kiv::video::Painter& painter, const SpriteTransform& transform) {
  SpriteMovie* movie = description.Movie();
  if (!movie) return;
  SpriteBank& bank = *description.bank;
  // Must come before SetMaterial, so that the painter is given a material that already holds this
  // bank's textures.
  BindTextures(description.material, bank);
  painter.SetMaterial(description.material);
  for (SpriteLayer& layer : movie->layers) {
    const SpriteModule* module = bank.Module(layer.module);
    if (!module) continue;
    const SpriteLayerState state = layer.Evaluate(description.time);
    const SpriteLayerGrid grid = LayerGrid(*module, layer, state, transform, description.pivotFactor);
    CellPainter(bank, *module, grid, Modulate(state.colour, description.colour), painter).Draw();
  }
}
