#pragma once
// Widget trees for the HUD tests, built in code: a named widget of a class with its children.
#include <initializer_list>
#include <memory>

#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/KivString.h"

namespace hud_test {

template <class T>
std::shared_ptr<T> Make(const char* name, std::initializer_list<std::shared_ptr<Widget>> children = {}) {
  auto widget = std::make_shared<T>();
  widget->SetName(kiv::String(name));
  if constexpr (std::is_base_of_v<WidgetContainer, T>) {
    for (const std::shared_ptr<Widget>& child : children) widget->AddChild(child);
  }
  return widget;
}

template <class T>
T& Get(const WidgetContainer& root, const char* name) {
  const std::shared_ptr<Widget> found = root.FindDescendant(kiv::String(name));
  return *static_cast<T*>(found.get());
}

}  // namespace hud_test
