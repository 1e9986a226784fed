#pragma once
// FindAs: a descendant of a scene by name, held only when it is of the class asked for (null for a
// missing widget or one of another class).
#include <memory>

#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/KivString.h"

template <typename W>
std::shared_ptr<W> FindAs(const WidgetContainer* scene, const char* name) {
  if (!scene) return nullptr;
  const std::shared_ptr<Widget> found = scene->FindDescendant(kiv::String(name));
  return kiv::IsKindOf<W>(found.get()) ? std::static_pointer_cast<W>(found) : nullptr;
}
