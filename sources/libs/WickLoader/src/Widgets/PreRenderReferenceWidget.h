#pragma once
// PreRenderReferenceWidget: the holder the GUI loader reads a "PreRenderReference" node into
// before it becomes a texture widget with a pre-rendered image; as ReferenceWidget.
#include <memory>

#include "WickLoader/Widgets/StackContainer.h"

class PreRenderReferenceWidget : public StackContainer {
  DECLARE_TYPE_IDENTITY(PreRenderReferenceWidget, "PreRenderReferenceWidget", StackContainer)

 public:
  PreRenderReferenceWidget() { clipChildrenEvents_ = 0; }
  std::shared_ptr<Widget> Clone() const override { return std::make_shared<PreRenderReferenceWidget>(); }
};
