/*
 * Draws its children scaled, rotated and tinted without changing their layout. Render combines the
 * painter's current matrix and colour with the container's own, draws the children under the
 * result and then restores the painter, so siblings are unaffected and nested containers
 * accumulate. The content factor works separately: it shifts the origin children are placed from
 * and takes no part in the matrix.
 */
#include "WickLoader/Widgets/TransformContainer2.h"

#include <array>
#include <cmath>
#include <cstring>

#include "core/Matrix4.h"
#include "video/Painter.h"

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::uint32_t Channel(std::uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

// One channel of the product, as MultiplyColours defines it.
std::uint32_t ChannelProduct(std::uint32_t a, std::uint32_t b, float byteToUnit) {
  // Both bytes are taken to the unit range, and the result is cut off, not rounded: 128 times 128
  // gives about 64.25, stored as 64.
  const float product = static_cast<float>(a) * byteToUnit * (static_cast<float>(b) * byteToUnit);
  return static_cast<std::uint32_t>(product * 255.0f) & 0xFFu;
}

}  // namespace

Vec2 TransformContainer2::GetChildOrigin() const {
  const Margins r = Margins::Resolve(margins_, size_);
  const Vec2 inner = size_ - Vec2{r.left + r.right, r.top + r.bottom};
  // The factor is a fraction of the size inside the margins: 200 wide with 10 on each side leaves
  // 180, so a factor of 0.5 shifts the children by 90.
  return (parent_ ? parent_->GetChildOrigin() : Vec2{}) + position_ + ComponentProduct(inner, contentFactor);
}

std::uint32_t TransformContainer2::MultiplyColours(std::uint32_t a, std::uint32_t b, float byteToUnit) {
  // The table is built for kByteToUnit, so another conversion factor must take the general path
  // even when `a` is white.
  if (a == 0xFFFFFFFFu && byteToUnit == kByteToUnit) {
    // A container under no tint (the painter's "none" is all bits set) tints with its own colour
    // alone: the products by 255 are looked up, worked out once by the same arithmetic.
    static const std::array<std::uint8_t, 256> byWhite = [] {
      std::array<std::uint8_t, 256> table{};
      for (std::uint32_t c = 0; c < 256; ++c)
        table[c] = static_cast<std::uint8_t>(ChannelProduct(0xFFu, c, kByteToUnit));
      return table;
    }();
    return static_cast<std::uint32_t>(byWhite[Channel(b, 0)]) |
           (static_cast<std::uint32_t>(byWhite[Channel(b, 8)]) << 8) |
           (static_cast<std::uint32_t>(byWhite[Channel(b, 16)]) << 16) |
           (static_cast<std::uint32_t>(byWhite[Channel(b, 24)]) << 24);
  }
  std::uint32_t out = 0;
  // All four bytes are treated alike, the top one included: 0x80 with 0x80 gives 0x40 there too,
  // so nested half-strength values grow weaker.
  for (const int shift : {0, 8, 16, 24})
    out |= ChannelProduct(Channel(a, shift), Channel(b, shift), byteToUnit) << shift;
  return out;
}

void TransformContainer2::ContentMatrix(float out[16]) const {
  const float k = PixelScale();
  const Vec2 at = GetGlobalPosition() * k;
  const Margins r = Margins::Resolve(margins_, size_);
  const Vec2 inner = (size_ - Vec2{r.left + r.right, r.top + r.bottom}) * k;
  // The middle is the default on each axis; only an explicit edge value replaces it.
  Vec2 pivot{at.x + inner.x / 2.0f, at.y + inner.y / 2.0f};
  if (pivotH == PivotLeft) pivot.x = at.x;
  if (pivotH == PivotRight) pivot.x = at.x + inner.x;
  if (pivotV == PivotTop) pivot.y = at.y;
  if (pivotV == PivotBottom) pivot.y = at.y + inner.y;
  // The rotation of the quaternion (0, 0, sin(a/2), cos(a/2)).
  const float half = contentAngle * 0.5f;
  const float qs = std::sin(half), qc = std::cos(half);
  // The double-angle formulas turn the half angle into the full one. For 90 degrees, qs and qc are
  // both about 0.7071, giving cosine 0 and sine 1. The angle is in radians.
  const float cosine = 1.0f - 2.0f * qs * qs, sine = 2.0f * qs * qc;
  // The scale multiplies whole rows, so content is scaled along its own axes first and rotated
  // afterwards.
  const float m00 = contentScale.x * cosine, m01 = -contentScale.x * sine;
  const float m10 = contentScale.y * sine, m11 = contentScale.y * cosine;
  // Points are row vectors, with the translation in the last row chosen so that the pivot maps
  // onto itself. With pivot.x 100, scale 2 and no rotation the translation is 100 - 200 = -100: x
  // 100 stays at 100, and 110 goes to 120.
  const float m[16] = {m00,
                       m01,
                       0,
                       0,  //
                       m10,
                       m11,
                       0,
                       0,  //
                       0,
                       0,
                       0,
                       0,  //
                       pivot.x - (pivot.x * m00 + pivot.y * m10),
                       pivot.y - (pivot.x * m01 + pivot.y * m11),
                       0,
                       1};
  std::memcpy(out, m, sizeof m);
}

void TransformContainer2::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  // Taken before anything is changed, since both transforms and the colour are overwritten below
  // and later widgets use the same painter.
  const kiv::video::PainterTransform saved = painter.Transform();
  const kiv::video::PainterTransform savedClip = painter.PostClipTransform();
  const std::int32_t savedColour = painter.colourMultiplier;
  float content[16];
  ContentMatrix(content);
  float combined[16];
  // Starts from the matrix already in the painter, so an enclosing container's transform also
  // applies to this content.
  kiv::Matrix4::Multiply(saved.matrix, content, combined);
  painter.SetTransforms(combined, kIdentity);
  painter.colourMultiplier =
      static_cast<std::int32_t>(MultiplyColours(static_cast<std::uint32_t>(savedColour), contentColour));
  WidgetContainer::Render(painter, ms);
  // A byte taken to [0, 1] and back comes out unchanged, so the saved word is put back as it was.
  painter.colourMultiplier = savedColour;
  painter.RestoreTransforms(saved, savedClip);
}

// Clone relies on this for every setting, so a field added to the class must be copied here or
// clones will fall back to its default.
void TransformContainer2::CopyFrom(const TransformContainer2& other) {
  WidgetContainer::CopyFrom(other);
  contentFactor = other.contentFactor;
  contentScale = other.contentScale;
  contentColour = other.contentColour;
  pivotH = other.pivotH;
  pivotV = other.pivotV;
  contentAngle = other.contentAngle;
}

std::shared_ptr<Widget> TransformContainer2::Clone() const {
  auto copy = std::make_shared<TransformContainer2>();
  copy->CopyFrom(*this);
  return copy;
}
