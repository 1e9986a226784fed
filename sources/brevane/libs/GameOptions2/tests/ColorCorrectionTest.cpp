// Colour correction: the tags of "CC_Tags", the matrix built from each tag's parameters, and the
// identity for unknown tags and while colour correction is off.
#include "GO/GameOptions/ColorCorrection.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "GO/GameOptions/OptionTable.h"
#include "OptionsFixture.h"

namespace {

const ColorMatrix::Values kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kW[3] = {0.3086f, 0.6094f, 0.0820f};

void ExpectNear(const ColorMatrix::Values& got, const ColorMatrix::Values& want) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << "element " << i;
}

// The saturation matrix for s on every channel, without brightness or offsets.
ColorMatrix::Values Saturated(float s) {
  ColorMatrix::Values m{};
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) m[k * 4 + j] = (1 - s) * kW[k] + (j == k ? s : 0);
  }
  m[15] = 1;
  return m;
}

TEST(ColorCorrection, SplitStringKeepsEveryPiece) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {{"Main", {"Main"}}, {"A B", {"A", "B"}}, {"A  B", {"A", "", "B"}},
                        {"A ", {"A", ""}},  {" ", {"", ""}},     {"", {""}}};
  for (const Case& c : cases) {
    std::vector<std::string> out{"kept"};  // appended to
    GameOptions::SplitString(c.text, " ", out);
    std::vector<std::string> want{"kept"};
    want.insert(want.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, want) << "'" << c.text << "'";
  }
}

TEST(ColorCorrection, MatricesFollowTheTagsParameters) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, float>> floats;
    ColorMatrix::Values want;
  };
  ColorMatrix::Values grey{};  // saturation 0: every output channel is the luminance
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) grey[k * 4 + j] = kW[k];
  }
  grey[15] = 1;
  ColorMatrix::Values contrast = Saturated(1);
  for (int j = 0; j < 3; ++j) contrast[12 + j] = 0.5f;
  ColorMatrix::Values bright = Saturated(1);
  // Per-output-channel brightness plus the overall one scales each column; offsets fill row 3.
  const float factors[3] = {0.5f + 0.1f, 0.5f, 0.5f - 0.2f};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) bright[i * 4 + j] *= factors[j];
  }
  bright[12] = 0.25f;
  bright[14] = -0.5f;
  ColorMatrix::Values redGrey = Saturated(1);
  for (int j = 0; j < 3; ++j) redGrey[j] = kW[0];  // per-channel saturation -1 on red alone
  const ColorMatrix::Values identity = Saturated(1);
  const Case cases[] = {
      {"no keys: s = 2 on every channel", {}, Saturated(2)},
      {"neutral channels", {{"T_SaturationRed", 0}, {"T_SaturationGreen", 0}, {"T_SaturationBlue", 0}}, identity},
      {"saturation 0", {{"T_Saturation", 0}}, grey},
      {"contrast 1.5",
       {{"T_Contrast", 1.5f}, {"T_SaturationRed", 0}, {"T_SaturationGreen", 0}, {"T_SaturationBlue", 0}},
       contrast},
      {"brightness and offsets",
       {{"T_SaturationRed", 0},
        {"T_SaturationGreen", 0},
        {"T_SaturationBlue", 0},
        {"T_Brightness", 0.5f},
        {"T_BrightnessRed", 0.1f},
        {"T_BrightnessBlue", -0.2f},
        {"T_ColorOffsetRed", 0.25f},
        {"T_ColorOffsetBlue", -0.5f}},
       bright},
      {"red saturation -1", {{"T_SaturationRed", -1}, {"T_SaturationGreen", 0}, {"T_SaturationBlue", 0}}, redGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionTable options;
    options.SetText("CC_Tags", "T");
    for (const auto& [key, value] : c.floats) options.SetFloat(key, value);
    options.SetInt("T_Saturation", 5);  // an integer is not a parameter
    const ColorCorrection store(&options);
    ExpectNear(store.GetMatrix("T"), c.want);
    ASSERT_NE(store.FindMatrix("T"), nullptr);
    EXPECT_FLOAT_EQ(store.FindMatrix("T")->parameters.at("HSL")[0], 360.0f);
  }
  ExpectNear(ColorMatrix().values, kIdentity);
}

TEST(ColorCorrection, TagsComeFromTheOptionAndUnknownTagsGiveTheIdentity) {
  OptionTable options;
  EXPECT_TRUE(ColorCorrection(&options).Tags().empty());
  EXPECT_TRUE(ColorCorrection(nullptr).Tags().empty());
  options.SetText("CC_Tags", "A  B A");
  options.SetFloat("_Saturation", 0.5f);  // the empty tag's keys begin with the underscore
  const ColorCorrection store(&options);
  EXPECT_EQ(store.Tags(), (std::vector<std::string>{"A", "", "B", "A"}));
  ExpectNear(store.GetMatrix(""), Saturated(1));
  ExpectNear(store.GetMatrix("A"), Saturated(2));
  ExpectNear(store.GetMatrix("Main"), kIdentity);
}

class ColorCorrectionOptions : public OptionsFixture {};

TEST_F(ColorCorrectionOptions, GetListGivesTheMatrixOnlyWhileSwitchedOn) {
  GameOptions::UserDefaults::SetString(GameOptions::kGameVersionKey, "id");
  const std::string types =
      R"("GPU": {"selection": [{"Any": []}], "overrides": {"Any": {"CC_Tags": "Main", "Main_Saturation": 0.5}}})";
  const std::string on = R"({"header": {"library_version": 1}, "profiles": {)" + types +
                         R"(, "ColorCorrection": {"selection": [{"On": []}]}}})";
  std::unique_ptr<GameOptions> options = Start(on, "id");
  ASSERT_TRUE(options->ColorCorrectionEnabled());
  const ColorMatrix::Values half = Saturated(1);
  EXPECT_EQ(options->GetList("Main"), std::vector<float>(half.begin(), half.end()));
  EXPECT_EQ(options->GetList("Other"), std::vector<float>(kIdentity.begin(), kIdentity.end()));

  // A debug change of the options reaches the matrix only through an update.
  auto changed = std::make_unique<OptionTable>(*options->GetOptionValues());
  changed->SetFloat("Main_Saturation", 0.0f);
  options->SetOptionValues(std::move(changed));
  EXPECT_EQ(options->GetList("Main"), std::vector<float>(half.begin(), half.end()));
  options->UpdateColorMatrix("Main");
  EXPECT_FLOAT_EQ(options->GetList("Main")[1], kW[0]);

  // The store is made once per process: a later manager without the switch answers the identity.
  std::unique_ptr<GameOptions> off = Start(R"({"header": {"library_version": 1}, "profiles": {)" + types + "}}", "id");
  EXPECT_FALSE(off->ColorCorrectionEnabled());
  EXPECT_EQ(off->GetList("Main"), std::vector<float>(kIdentity.begin(), kIdentity.end()));
  EXPECT_EQ(ColorCorrection::Instance()->Tags(), (std::vector<std::string>{"Main"}));
}

}  // namespace
