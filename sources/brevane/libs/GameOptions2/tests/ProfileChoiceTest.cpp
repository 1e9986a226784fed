// The quality profiles chosen from a profile file: the conditions on the device specs, the first
// matching candidate, the ranking walked by the quality slider, and the option values the types'
// defaults and the chosen profiles' overrides leave.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "GO/DeviceSpecs/DeviceSpecs.h"
#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "OptionsFixture.h"

namespace {

SpecValue Real(double d) {
  SpecValue v;
  v.kind = SpecValue::kReal;
  v.real = d;
  return v;
}

TEST(DeviceSpecs, ConditionsCompareBySpecKind) {
  CDeviceSpecs_ios specs(std::make_unique<FakeDeviceQueries>(std::make_shared<FakeDevice>()));
  specs.SetEntry("W", SpecValue::FromInt(1920));
  specs.SetEntry("MODEL", SpecValue::FromText("iPad4,1"));
  specs.SetEntry("FIRMWARE", SpecValue::FromText("9.3"));
  specs.SetEntry("CPUFMAX", Real(1.5));
  specs.SetEntry("NAN", Real(std::nan("")));
  struct Case {
    const char* condition;
    bool holds;
  };
  const Case cases[] = {
      // Integer specs compare as numbers read with atoi, and contain nothing.
      {"W>=1920", true},
      {"W>1920", false},
      {"W<=1919", false},
      {"W<2000", true},
      {"W=1920", true},
      {"W!=1920", false},
      {"W=1920.9", true},
      {"W$$19", false},
      {"W!$19", true},
      // Text specs compare byte-wise; the first "=" splits, so "==" compares with "=iPad4,1".
      {"MODEL$$iPad", true},
      {"MODEL$$iPhone", false},
      {"MODEL!$iPhone", true},
      {"MODEL!$iPad", false},
      {"MODEL=iPad4,1", true},
      {"MODEL==iPad4,1", false},
      {"MODEL$$", true},
      {"FIRMWARE>=10.0", true},
      {"FIRMWARE<1.0", false},
      {"FIRMWARE>=1.0", true},
      // Real specs compare as numbers read with atof; not-a-number only differs.
      {"CPUFMAX>1.2", true},
      {"CPUFMAX<=1.4", false},
      {"CPUFMAX=abc", false},
      {"NAN=1", false},
      {"NAN<1", false},
      {"NAN!=1", true},
      // A missing spec holds only for "does not contain"; no operator or no text holds nothing.
      {"GONE=1", false},
      {"GONE!=1", false},
      {"GONE$$x", false},
      {"GONE!$x", true},
      {"", false},
      {"MODEL", false},
      // "<=" is tried first: key W, value "1920>=5".
      {"W<=1920>=5", true},
  };
  for (const Case& c : cases) EXPECT_EQ(specs.EvaluateCondition(c.condition), c.holds) << c.condition;
}

// A file with one type "GPU": candidates by screen width, a ranking High -> Ultra above, Medium and
// Low below; defaults and overrides of every value kind.
constexpr const char* kFile = R"({
 "header": {"library_version": 1, "file_version": 7},
 "profiles": {
  "GPU": {
   "selection": [
    {"Broken": "no list"},
    {"Ultra": [[["W>=4000"]]]},
    {"High": [[[], ["MODEL$$Phone", "W>=1000"]], [["W<0"]]]},
    {"Low": []}
   ],
   "priority": {"High": ["Ultra", "Medium", "Low"], "Medium": ["", "Low"]},
   "defaults": [{"Default": [["shadowsCastGroup", 0], ["farZoneCoeff", 90.5], ["useFog", 1], "skipped",
                             ["tag", "plain"], ["big", 4000000000], ["none", null], ["flag", true]]}],
   "overrides": {"High": {"shadowsCastGroup": 2, "tag": "high"}, "Medium": {"shadowsCastGroup": 1},
                 "Ultra": {"shadowsCastGroup": 3}, "Low": {"useFog": 0}}
  },
  "MEM": {"defaults": [{"Default": [["useFog", 5]]}]},
  "CPU": null
 }
})";

class ProfileChoice : public OptionsFixture {
 protected:
  ProfileChoice() {
    device_->widthPoints = 1280;
    device_->scale = 1;
    device_->model = "x86_64";
  }
  // Starts with the GPU slider stored as the text.
  std::unique_ptr<GameOptions> StartWithSlider(const std::string& text, const std::string& slider) const {
    GameOptions::UserDefaults::SetString(GameOptions::kGpuProfileKey, slider);
    return Start(text);
  }
};

TEST_F(ProfileChoice, TheFirstMatchingCandidateGivesItsOverridesOverTheDefaults) {
  bool ok = false;
  std::unique_ptr<GameOptions> options = Start(kFile, "client", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(options->GetSelectedProfile("GPU"), "High");
  EXPECT_EQ(options->GetSelectedProfile("CPU"), "0");
  EXPECT_EQ(options->ProfileTypes(), (std::vector<std::string>{"CPU", "GPU", "MEM"}));
  EXPECT_EQ(options->ConfigurationVersion(), 7);
  const OptionTable* values = options->GetOptionValues();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->GetInt("shadowsCastGroup", -1), 2);
  EXPECT_FLOAT_EQ(values->GetFloat("farZoneCoeff", 0), 90.5f);
  EXPECT_EQ(values->GetInt("farZoneCoeff", -1), -1);  // a real is no integer
  EXPECT_EQ(values->GetText("tag", ""), "high");
  EXPECT_TRUE(values->GetBool("flag", false));
  EXPECT_EQ(values->GetInt("big", -1), -1);  // past the signed 32-bit range
  EXPECT_EQ(values->Ints().count("none"), 0u);
  // "MEM" comes after "GPU" by name: its default wins.
  EXPECT_EQ(values->GetInt("useFog", -1), 5);
  EXPECT_FALSE(options->ColorCorrectionEnabled());
  EXPECT_EQ(options->SliderStepCount(), 4);  // Low, Medium, High, Ultra
  EXPECT_EQ(options->DescribeProfiles(),
            "GPU:\n loaded: High (optimal)\n slider: NONE <-> Low <-> Medium <-> High (optimal) <-> Ultra (Better "
            "Quality)\n");

  // A device no condition but the last candidate's empty one fits.
  device_->widthPoints = 640;
  options = Start(kFile, "client", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(options->GetSelectedProfile("GPU"), "Low");
  EXPECT_EQ(options->GetOptionValues()->GetInt("shadowsCastGroup", -1), 0);
  EXPECT_EQ(options->SliderStepCount(), 0);  // Low has no ranking
}

TEST_F(ProfileChoice, TheSliderMovesAlongTheMatchedProfilesRanking) {
  struct Case {
    const char* slider;
    const char* chosen;
    std::int32_t position;
    std::int32_t shadows;
    const char* loaded;
  };
  const Case cases[] = {{"0", "High", 0, 2, "High (optimal)"},
                        {"3", "Ultra", 0, 3, "Ultra (better quality)"},
                        {"-1", "Medium", -1, 1, "Medium (better performance) : -1 profiles down"},
                        {"-5", "Low", -2, 0, "Low (better performance) : -2 profiles down"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    std::unique_ptr<GameOptions> options = StartWithSlider(kFile, c.slider);
    EXPECT_EQ(options->GetSelectedProfile("GPU"), c.chosen);
    EXPECT_EQ(options->SliderPosition(), c.position);
    EXPECT_EQ(options->SliderStepCount(), 4);
    EXPECT_EQ(options->GetOptionValues()->GetInt("shadowsCastGroup", -1), c.shadows);
    EXPECT_EQ(options->DescribeProfiles(), std::string("GPU:\n loaded: ") + c.loaded +
                                               "\n slider: NONE <-> Low <-> Medium <-> High (optimal) <-> Ultra "
                                               "(Better Quality)\n");
  }
}

TEST_F(ProfileChoice, SelectionTakesTheFirstMatchAndSkipsEmptyGroups) {
  struct Case {
    const char* selection;
    const char* chosen;
  };
  const Case cases[] = {
      // Both match: the first wins.
      {R"([{"A": [[["W>=100"]]]}, {"B": [[["W>=100"]]]}])", "A"},
      // [] and [[]] match every device; an empty group is skipped, a text group fails.
      {R"([{"A": [[["W<0"]]]}, {"B": []}])", "B"},
      {R"([{"A": [[]]}, {"B": []}])", "A"},
      {R"([{"A": [[[], ["W>0"]]]}, {"B": []}])", "A"},
      {R"([{"A": [[[], ["W<0"]]]}, {"B": []}])", "B"},
      {R"([{"A": [["W>0"]]}, {"B": []}])", "B"},
      // A group holds at any true condition; an alternative needs every group; any alternative will do.
      {R"([{"A": [[["W<0", "MODEL$$x86"], ["H=375"]]]}])", "A"},
      {R"([{"A": [[["W<0", "MODEL$$x86"], ["H=1"]]]}])", "0"},
      {R"([{"A": [[["H=1"]], [["W=1280"]]]}])", "A"},
      // Candidates that are no objects, or empty ones, are passed over; of two members the first by name counts.
      {R"([[], {}, 3, {"Z": [[["W<0"]]], "B": []}])", "B"},
      {R"({"A": []})", "0"},  // a selection that is no array
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    const std::string text =
        std::string(R"({"header": {"library_version": 1}, "profiles": {"GPU": {"selection": )") + c.selection + "}}}";
    bool ok = false;
    std::unique_ptr<GameOptions> options = Start(text, "client", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(options->GetSelectedProfile("GPU"), c.chosen);
  }
}

TEST_F(ProfileChoice, ConfigurationErrorsEndTheWalkAndOtherFormatsGiveNoProfiles) {
  // A ranking that leads back to itself ends; an empty better profile stays unrecorded.
  constexpr const char* kLoop = R"({"header": {"library_version": 1.9},
    "profiles": {"GPU": {"selection": [{"A": [[[]]]}], "priority": {"A": ["", "B"], "B": ["X", "A"]},
                         "overrides": {"A": {"v": 1}, "B": {"v": 2}}},
                 "ColorCorrection": {"selection": [{"On": []}]}}})";
  {
    std::unique_ptr<GameOptions> options = StartWithSlider(kLoop, "-9");
    ASSERT_TRUE(options->IsInitialized());
    EXPECT_EQ(options->GetSelectedProfile("GPU"), "A");  // after B comes A, walked before: the walk ends
    EXPECT_EQ(options->SliderPosition(), -2);
    EXPECT_EQ(options->SliderStepCount(), 3);  // B, A again, the matched A; no better profile
    EXPECT_TRUE(options->ColorCorrectionEnabled());
    EXPECT_EQ(options->ConfigurationVersion(), 0);  // no file version given
    EXPECT_EQ(options->GetSelectedProfile("GPU"), "A");
  }
  // A list that names nothing below (only the better one) ends the walk too.
  {
    std::unique_ptr<GameOptions> options = StartWithSlider(
        R"({"header": {"library_version": 1}, "profiles": {"GPU": {"selection": [{"A": []}],
            "priority": {"A": ["U", "B"], "B": ["C"], "C": ["", "D"]}}}})",
        "-9");
    EXPECT_EQ(options->GetSelectedProfile("GPU"), "B");
    EXPECT_EQ(options->SliderStepCount(), 3);  // B, A, U
  }

  for (const char* text :
       {R"({"profiles": {"GPU": {"selection": [{"A": []}]}}})",
        R"({"header": {"library_version": 2}, "profiles": {"GPU": {"selection": [{"A": []}]}}})",
        // Comments are not part of the format.
        "{\"header\": {\"library_version\": 1}} // note", "/* c */ {\"header\": {\"library_version\": 1}}", ""}) {
    SCOPED_TRACE(text);
    testing::internal::CaptureStdout();
    bool ok = true;
    std::unique_ptr<GameOptions> options = Start(text, "client", &ok);
    const std::string note = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(options->SelectedProfiles().empty());
    EXPECT_EQ(options->ConfigurationVersion(), -1);
    ASSERT_NE(options->GetOptionValues(), nullptr);
    EXPECT_EQ(options->GetOptionValues()->Ints().size(), 0u);
    EXPECT_NE(note.find("Initialize"), std::string::npos);  // the assertion note
  }
}

}  // namespace
