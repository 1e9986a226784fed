#pragma once
// TransformContainer2: a stack that draws its content offset by a share of its inner size, scaled
// and rotated about a pivot and tinted by a colour. Only drawing changes: the children are laid
// out and take touches at the offset alone, unscaled and unrotated.
//
// Positive angles turn the content counter-clockwise on the screen (y down). The settings are
// plain fields; the GUI loader writes them, and the sequence container animates them.
#include <cstdint>
#include <memory>

#include "WickLoader/Widgets/StackContainer.h"

class TransformContainer2 : public StackContainer {
  DECLARE_TYPE_IDENTITY(TransformContainer2, "TransformContainer2", StackContainer)

 public:
  enum PivotH : std::int32_t { PivotCentreH = 0, PivotLeft = 1, PivotRight = 2 };
  enum PivotV : std::int32_t { PivotCentreV = 0, PivotTop = 1, PivotBottom = 2 };
  // A byte to [0, 1] and back, as the painter's colour arithmetic does it.
  static constexpr float kByteToUnit = 0.003921569f;

  TransformContainer2() = default;

  // Saves the painter's transform, clip transform and colour, draws the children through the
  // content transform and colour, and restores them.
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The container and the six settings.
  std::shared_ptr<Widget> Clone() const override;
  // Shifted by the content factor times the inner size.
  Vec2 GetChildOrigin() const override;

  // The pixel-space matrix (row vectors, translation in elements 12 and 13) that scales and
  // rotates about the pivot; its depth row is zero.
  void ContentMatrix(float out[16]) const;
  // The channel-wise product of two colours (0xAARRGGBB): each byte times `byteToUnit`, the two
  // multiplied, times 255, truncated.
  static std::uint32_t MultiplyColours(std::uint32_t a, std::uint32_t b, float byteToUnit = kByteToUnit);

  Vec2 contentFactor;                         // "ContentFactor", a share of the inner size
  Vec2 contentScale{1.0f, 1.0f};              // "ContentScale"
  std::uint32_t contentColour = 0xFFFFFFFFu;  // "ContentColor"
  std::int32_t pivotH = PivotCentreH;         // "PivotH"
  std::int32_t pivotV = PivotCentreV;         // "PivotV"
  float contentAngle = 0.0f;                  // "ContentAngle", radians

 protected:
  void CopyFrom(const TransformContainer2& other);
};
