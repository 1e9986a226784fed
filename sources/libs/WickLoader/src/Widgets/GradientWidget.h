#pragma once
// GradientWidget: fills its rectangle with one colour, a two-colour gradient or a four-sided cross
// gradient. Each corner takes the channel-wise product of its side colours (left or right times
// top or bottom) and the painter blends them across the quad.
#include <cstdint>
#include <memory>

#include "WickLoader/Widgets/Widget.h"
#include "video/technique/Material.h"

class GradientWidget : public Widget {
  DECLARE_TYPE_IDENTITY(GradientWidget, "GradientWidget", Widget)

 public:
  static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

  // The material starts as the GUI manager's primitive material.
  GradientWidget();

  void Update(std::uint32_t) override {}
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  std::shared_ptr<Widget> Clone() const override;

  kiv::video::Material material;
  std::uint32_t leftColour = kWhite;
  std::uint32_t rightColour = kWhite;
  std::uint32_t topColour = kWhite;
  std::uint32_t bottomColour = kWhite;
};
