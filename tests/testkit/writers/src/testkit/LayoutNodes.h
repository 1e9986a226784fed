#pragma once
// Nodes the GUI layout writers share: springs, text labels in a style, and faces that show a sprite
// or, without one, a flat colour.
#include <string>

#include "testkit/WickWriter.h"

namespace testkit::layout {

// A node that only takes up the room its stretch factor gives it.
inline WickNode Spring(const char* type, const std::string& name, double factor = 1) {
  WickNode node(type, name);
  node.properties.Numbers("StretchFactor", {factor});
  return node;
}

// A spring of a fixed length along its axis: a spring reads only the first number of its limits.
inline WickNode Gap(const char* type, const std::string& name, double length) {
  WickNode node(type, name);
  node.properties.Numbers("MinSize", {length}).Numbers("StretchFactor", {0});
  return node;
}

// A label of a fixed height (in units), in the text style when one is named.
inline WickNode Label(double unit, const std::string& textStyle, const std::string& name, const std::string& text,
                      double height) {
  WickNode label("Label", name);
  // The text's line, not only its letters, fits the label's height.
  label.properties.Numbers("MinSize", {0, height * unit})
      .Numbers("StretchFactor", {0})
      .Text("TestString", text)
      .Enum("VerticalTextPolicy", 2, "Fit");
  if (!textStyle.empty()) label.properties.Path("TextStyle", textStyle);
  return label;
}

// A panel's or a button's face: a sprite behind everything, or a flat colour.
inline WickNode Face(const std::string& name, const std::string& sprite, const double (&colour)[4]) {
  if (!sprite.empty()) {
    WickNode label("Label", name);
    label.properties.Path("Background", sprite);
    return label;
  }
  WickNode gradient("Gradient", name);
  gradient.properties.Enum("GradientMode", 0, "Flat").Colour("FlatColor", colour[0], colour[1], colour[2], colour[3]);
  return gradient;
}

}  // namespace testkit::layout
