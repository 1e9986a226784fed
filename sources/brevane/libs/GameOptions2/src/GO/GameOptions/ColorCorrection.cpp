/*
 * Builds a 4x4 colour matrix for each tag listed in the "CC_Tags" option and hands it out by tag,
 * with the default matrix for unknown tags. One shared instance is made by CreateOnce from the
 * options of its first call and lives until Reset. Its constructor creates a record per tag, then
 * UpdateMatrix reads that tag's options and computes the values; it can be called again later to
 * recompute one tag.
 */
#include "GO/GameOptions/ColorCorrection.h"

#include <utility>

#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/OptionTable.h"

namespace {

// A function-local static is built on first use, so the store is ready even for a caller that runs
// during static initialisation.
std::unique_ptr<ColorCorrection>& Store() {
  static std::unique_ptr<ColorCorrection> store;
  return store;
}

const ColorMatrix kDefaultMatrix;

float Read(const OptionTable* options, const std::string& key, float fallback) {
  return options ? options->GetFloat(key, fallback) : fallback;
}

}  // namespace

// Sets the identity, with elements 12 to 14 as the offset row. The group names, "Colar" included,
// must match those in UpdateMatrix letter for letter, or it would work on a different group.
void ColorMatrix::Reset() {
  values = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  parameters = {{"HSL", {360, 1, 1}},
                {"Saturation", {1, 1, 1}},
                {"Colar", {0, 0, 0}},
                {"Brightness", {0, 0, 0}},
                {"OverallBrightness", {1, 1, 1}}};
}

ColorMatrix ColorMatrix::FromSaturation(const Group& inv, const Group& weights, const Group& s) {
  ColorMatrix m;
  for (int k = 0; k < 3; ++k) {
    // Row k is the input channel and column j the output channel: each input adds its weighted
    // share to all outputs, and the diagonal then adds s[k] to its own.
    for (int j = 0; j < 3; ++j) m.values[k * 4 + j] = inv[k] * weights[k];
    m.values[k * 4 + k] += s[k];
    m.values[k * 4 + 3] = 0.0f;
  }
  m.values[12] = 0.0f;
  m.values[13] = 0.0f;
  m.values[14] = 0.0f;
  m.values[15] = 1.0f;
  return m;
}

const ColorMatrix& ColorMatrix::Default() { return kDefaultMatrix; }

ColorCorrection::ColorCorrection(const OptionTable* options) {
  const std::string tags = options ? options->GetText("CC_Tags", "") : std::string();
  if (!tags.empty()) GameOptions::SplitString(tags, " ", tags_);
  // All records must exist before the next loop, because UpdateMatrix returns early for a tag
  // without one.
  for (const std::string& tag : tags_) matrices_[tag] = std::make_unique<ColorMatrix>();
  for (const std::string& tag : tags_) UpdateMatrix(tag, options);
}

ColorCorrection& ColorCorrection::CreateOnce(const OptionTable* options) {
  // Options passed while an instance exists are ignored; Reset has to come first for new ones to
  // count.
  if (!Store()) Store() = std::make_unique<ColorCorrection>(options);
  return *Store();
}

ColorCorrection* ColorCorrection::Instance() { return Store().get(); }

// Destroys the matrices too, so references and pointers obtained from CreateOnce, Instance or
// FindMatrix must not be used afterwards.
void ColorCorrection::Reset() { Store().reset(); }

const ColorMatrix* ColorCorrection::FindMatrix(const std::string& tag) const {
  const auto found = matrices_.find(tag);
  return found == matrices_.end() ? nullptr : found->second.get();
}

void ColorCorrection::UpdateMatrix(const std::string& tag, const OptionTable* options) {
  GameOptions::Log("[CC] UpdateMatrix %s", tag.c_str());
  const auto found = matrices_.find(tag);
  if (found == matrices_.end()) return;
  ColorMatrix& record = *found->second;
  // For a tag "Day" the keys read are "Day_Contrast", "Day_SaturationRed" and so on.
  const std::string p = tag + "_";
  ColorMatrix::Group& hsl = record.parameters["HSL"];
  ColorMatrix::Group& saturation = record.parameters["Saturation"];
  ColorMatrix::Group& offset = record.parameters["Colar"];
  ColorMatrix::Group& brightness = record.parameters["Brightness"];
  ColorMatrix::Group& overall = record.parameters["OverallBrightness"];
  hsl[1] = Read(options, p + "Saturation", 1.0f);
  hsl[2] = Read(options, p + "Contrast", 1.0f);
  static const char* const kChannels[] = {"Red", "Green", "Blue"};
  for (int k = 0; k < 3; ++k) {
    brightness[k] = Read(options, p + "Brightness" + kChannels[k], 0.0f);
    offset[k] = Read(options, p + "ColorOffset" + kChannels[k], 0.0f);
    saturation[k] = Read(options, p + "Saturation" + kChannels[k], 1.0f);
    // The key has no channel suffix, so all three slots hold the same number and reading
    // overall[0] below is enough.
    overall[k] = Read(options, p + "Brightness", 1.0f);
  }

  // Saturation around the luminance weights, then each output channel's brightness, then the
  // offset row: contrast above 1 lifts every channel by the excess.
  const float s = hsl[1];
  const float c = hsl[2];
  const float b = overall[0];
  ColorMatrix::Group sk{}, inv{};
  for (int k = 0; k < 3; ++k) {
    // With s at 0, sk is 0 and inv is 1, so every output becomes the same weighted sum, a grey.
    // With equal sk in all channels each column sums to 1, as the weights do, and greys keep their
    // value.
    sk[k] = s * (saturation[k] + 1.0f);
    inv[k] = 1.0f - sk[k];
  }
  ColorMatrix m = ColorMatrix::FromSaturation(inv, {0.3086f, 0.6094f, 0.0820f}, sk);
  for (int i = 0; i < 4; ++i) {
    // The fallbacks 0 and 1 add up to a factor of 1, which changes nothing.
    for (int j = 0; j < 3; ++j) m.values[i * 4 + j] *= brightness[j] + b;
  }
  // Written after the scaling, so brightness does not affect the offsets. Contrast 1.2 with offset
  // 0.05 gives 0.25.
  for (int j = 0; j < 3; ++j) m.values[12 + j] = (c - 1.0f) + offset[j];
  // Only the values are copied; the parameters were already updated in place through the
  // references above.
  record.values = m.values;
}

// Returns a copy, which stays valid after Reset or a later UpdateMatrix.
ColorMatrix::Values ColorCorrection::GetMatrix(const std::string& tag) const {
  const ColorMatrix* matrix = FindMatrix(tag);
  return matrix ? matrix->values : ColorMatrix::Default().values;
}
