#pragma once
// Colour correction: 4x4 colour matrices, one per tag named in the option "CC_Tags", built from
// option values of the chosen profiles (saturation, contrast, brightness, offsets). The Game hands
// the matrix of "Main" to the shaders each frame while colour correction is on.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class OptionTable;

// One colour matrix, row by row: output channel j = sum over rows i of input_i * M[i][j] for the
// colour (r, g, b, 1); rows 0 to 2 mix red, green and blue, row 3 holds the offsets.
struct ColorMatrix {
  using Values = std::array<float, 16>;
  using Group = std::array<float, 3>;

  // The identity and the default parameters.
  ColorMatrix() { Reset(); }

  // The identity matrix and the parameter groups' defaults: "HSL" (hue, saturation, contrast)
  // 360, 1, 1; "Saturation" (per channel) 1, 1, 1; "Colar" (offsets) 0, 0, 0; "Brightness" (per
  // channel) 0, 0, 0; "OverallBrightness" 1, 1, 1.
  void Reset();
  // The saturation matrix: row k is inv_k * weights_k in its three colour columns with s_k added on
  // the diagonal, column 3 zero, row 3 (0, 0, 0, 1).
  static ColorMatrix FromSaturation(const Group& inv, const Group& weights, const Group& s);
  // The identity with default parameters, for unknown tags and while colour correction is off.
  static const ColorMatrix& Default();

  Values values{};
  std::map<std::string, Group> parameters;
};

class ColorCorrection {
 public:
  // Reads the tags from "CC_Tags" of the options (null: none) and builds each tag's matrix from
  // them.
  explicit ColorCorrection(const OptionTable* options);

  // The process-wide store: made from the options when none exists yet and kept from then on.
  static ColorCorrection& CreateOnce(const OptionTable* options);
  static ColorCorrection* Instance();
  // Forgets the process-wide store (tests start afresh).
  static void Reset();

  // Reads the tag's parameters from the options and recomputes its matrix; nothing for a tag
  // without a matrix.
  void UpdateMatrix(const std::string& tag, const OptionTable* options);
  // A copy of the tag's values, or of the identity for an unknown tag.
  ColorMatrix::Values GetMatrix(const std::string& tag) const;
  const std::vector<std::string>& Tags() const { return tags_; }
  const ColorMatrix* FindMatrix(const std::string& tag) const;

 private:
  std::vector<std::string> tags_;
  std::map<std::string, std::unique_ptr<ColorMatrix>> matrices_;
};
