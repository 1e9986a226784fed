#pragma once
// SpringWidget: an invisible spacer for rows and columns. It draws nothing; its size limits and
// stretch factor take their share of the space in the container that lays it out (pop-ups size
// their margins by changing the stretch factors of named springs).
#include <cstdint>
#include <memory>

#include "WickLoader/Widgets/Widget.h"

class SpringWidget : public Widget {
  DECLARE_TYPE_IDENTITY(SpringWidget, "SpringWidget", Widget)

 public:
  // 0 horizontal ("HorizontalSpring"), 1 vertical ("VerticalSpring").
  explicit SpringWidget(std::int32_t orientation = 0) : orientation_(orientation) {}

  virtual void SetOrientation(std::int32_t orientation) { orientation_ = orientation; }
  std::int32_t GetOrientation() const { return orientation_; }

  void Update(std::uint32_t) override {}
  void Render(kiv::video::Painter&, std::uint32_t) override {}
  std::shared_ptr<Widget> Clone() const override;

 private:
  std::int32_t orientation_;
};
