#pragma once
// StaticStackContainer: a stack whose owner sets where its children go and how large they are;
// margins and its own size take no part.
#include "WickLoader/Widgets/StackContainer.h"

class StaticStackContainer : public StackContainer {
  DECLARE_TYPE_IDENTITY(StaticStackContainer, "StaticStackContainer", StackContainer)

 public:
  StaticStackContainer() = default;

  // Every child at `childPosition` with `childSize`; no children minimum is computed.
  void Layout() override;

  Vec2 childPosition;
  Vec2 childSize;
};
