// The screen-dependent switches taken from the resolution profiles.
#include <gtest/gtest.h>

#include <string>

#include "GO/GameOptions/OptionTable.h"
#include "TogglesManager/TogglesManager.h"
#include "testkit/LogCapture.h"

namespace {

// Pixels and inches are separate inputs, so a test can pair any resolution with any diagonal.
struct Screen {
  std::int32_t width;
  std::int32_t height;
  float diagonal;
};

// Without an options table the switches take their defaults, so differences between two results
// come from the profiles text and the screen.
RenderToggles Build(const std::string& profiles, Screen screen, const OptionTable* options = nullptr) {
  TogglesInputs in;
  in.options = options;
  in.width = SpecValue::FromInt(screen.width);
  in.height = SpecValue::FromInt(screen.height);
  in.diagonalInches = screen.diagonal;
  in.resolutionProfiles = profiles;
  return TogglesManager(in);
}

// A profile whose "resolutions" holds the given members and which marks itself by its font scale.
std::string Profile(const std::string& name, const std::string& range, int fonts) {
  // Returns one JSON member without outer braces, so callers can join several with commas and wrap
  // them. The range text is inserted as it stands, which lets tests leave out bounds or give them
  // the wrong type.
  return "\"" + name + "\": {\"resolutions\": {" + range + "}, \"scaleFonts\": " + std::to_string(fonts) + "}";
}

// The font scale (in percent) of the profile that was chosen; 100 when none was.
int Chosen(const std::string& profiles, Screen screen) {
  // Adding one half rounds to the nearest percent, since the cast alone would cut a product just
  // under a whole number down by one. A profile marked 100 would look like no match, so the tests
  // use other marks.
  return static_cast<int>(Build(profiles, screen).scaleFonts * 100.0f + 0.5f);
}

// Each failing row breaks a single bound and keeps the others satisfied, so a wrong comparison
// points to one row. There is no "RES_2" here to fall back on, hence 100 for a miss.
TEST(ResolutionProfile, BoundsAreInclusiveBelowAndExclusiveAbove) {
  const std::string profiles =
      "{" +
      Profile("A", "\"minDII\": 7.0, \"maxDII\": 10.0, \"minW\": 1000, \"maxW\": 2000, \"minH\": 700, \"maxH\": 1500",
              150) +
      "}";
  struct Case {
    Screen screen;
    int fonts;
  };
  const Case cases[] = {
      {{1000, 700, 7.0f}, 150},    // every minimum: matches
      {{1999, 1499, 9.9f}, 150},   // just below every maximum
      {{2000, 1000, 8.0f}, 100},   // at maxW
      {{1500, 1500, 8.0f}, 100},   // at maxH
      {{1500, 1000, 10.0f}, 100},  // at maxDII
      {{999, 1000, 8.0f}, 100},    // below minW
      {{1500, 699, 8.0f}, 100},    // below minH
      {{1500, 1000, 6.9f}, 100},   // below minDII
  };
  for (const Case& c : cases)
    EXPECT_EQ(Chosen(profiles, c.screen), c.fonts)
        << c.screen.width << "x" << c.screen.height << " " << c.screen.diagonal;
}

// A comparison in double precision would get both edges wrong: 9.7f would fall below a minimum of
// 9.7 and also below a maximum of 9.7. Equality must include the screen at the minimum and exclude
// it at the maximum.
TEST(ResolutionProfile, DiagonalBoundsHoldAtTheDiagonalsOwnPrecision) {
  // 9.7 inches as a float lies below the double 9.7; the bounds still count it as equal.
  const std::string atMin = "{" + Profile("A", "\"minDII\": 9.7, \"minW\": 0, \"minH\": 0", 150) + "}";
  EXPECT_EQ(Chosen(atMin, {1536, 2048, 9.7f}), 150);
  const std::string atMax = "{" + Profile("A", "\"minDII\": 0, \"maxDII\": 9.7, \"minW\": 0, \"minH\": 0", 150) + "}";
  EXPECT_EQ(Chosen(atMax, {1536, 2048, 9.7f}), 100);
  EXPECT_EQ(Chosen(atMax, {1536, 2048, 9.6f}), 150);
}

// Leaving out a maximum removes only that limit. The minimum width still applies, so 999 misses
// while 1000 and 100000 match.
TEST(ResolutionProfile, AbsentMaximaAreUnbounded) {
  const std::string profiles = "{" + Profile("A", "\"minDII\": 0, \"minW\": 1000, \"minH\": 0", 130) + "}";
  EXPECT_EQ(Chosen(profiles, {1000, 10, 1.0f}), 130);
  EXPECT_EQ(Chosen(profiles, {100000, 100000, 99.0f}), 130);
  EXPECT_EQ(Chosen(profiles, {999, 10, 1.0f}), 100);
}

TEST(ResolutionProfile, ARangeWithoutItsMinimaNeverMatches) {
  // A lacks minDII, B lacks minW and C lacks minH. D gives minDII as text, which does not count as
  // a number, E has no range at all and F has an array in its place.
  const std::string profiles =
      "{" + Profile("A", "\"minW\": 0, \"minH\": 0", 110) + ", " + Profile("B", "\"minDII\": 0, \"minH\": 0", 120) +
      ", " + Profile("C", "\"minDII\": 0, \"minW\": 0", 130) + ", " +
      Profile("D", "\"minDII\": \"0\", \"minW\": 0, \"minH\": 0", 140) + ", " +
      "\"E\": {\"scaleFonts\": 150}, \"F\": {\"resolutions\": [0, 0, 0], \"scaleFonts\": 160}}";
  EXPECT_EQ(Chosen(profiles, {800, 600, 5.0f}), 100);
}

// The order in the file has no effect. '1' sorts before '9', so "RES_10" comes first, and 'R'
// sorts before 'a'.
TEST(ResolutionProfile, TheFirstMatchingNameInByteOrderWins) {
  const std::string any = "\"minDII\": 0, \"minW\": 0, \"minH\": 0";
  // Written out of order; "RES_10" sorts before "RES_9" and upper case before lower case.
  const std::string profiles =
      "{" + Profile("RES_9", any, 190) + ", " + Profile("a", any, 170) + ", " + Profile("RES_10", any, 110) + "}";
  EXPECT_EQ(Chosen(profiles, {800, 600, 5.0f}), 110);
  // "B" needs a width of 5000 and the screen has 800, so the search moves on to "a", which
  // precedes "b".
  const std::string later = "{" + Profile("b", any, 120) + ", " + Profile("a", any, 170) + ", " +
                            Profile("B", "\"minDII\": 0, \"minW\": 5000, \"minH\": 0", 150) + "}";
  EXPECT_EQ(Chosen(later, {800, 600, 5.0f}), 170);  // "B" sorts first but does not match
}

// The fallback is taken by name without testing its range: "RES_2" asks for at least 50 inches,
// yet it applies to a 5 inch screen.
TEST(ResolutionProfile, WithoutAMatchTheFallbackProfileApplies) {
  const std::string profiles = "{" + Profile("RES_1", "\"minDII\": 20, \"minW\": 0, \"minH\": 0", 110) + ", " +
                               Profile("RES_2", "\"minDII\": 50, \"minW\": 0, \"minH\": 0", 120) + "}";
  EXPECT_EQ(Chosen(profiles, {800, 600, 5.0f}), 120);
  const std::string noFallback = "{" + Profile("RES_1", "\"minDII\": 20, \"minW\": 0, \"minH\": 0", 110) + "}";
  // With neither a match nor a "RES_2", the profile-dependent fields stay at their defaults.
  const RenderToggles t = Build(noFallback, {800, 600, 5.0f});
  EXPECT_EQ(t.scaleFonts, 1.0f);
  EXPECT_EQ(t.deviceScaleCoeff, 1.0f);
  EXPECT_EQ(t.scaledResolutionWidth, 0u);
}

TEST(ResolutionProfile, NumbersMayBeIntegersRealsOrBooleans) {
  // minW 99.9 is truncated to 99; a boolean counts as 1.
  const std::string profiles =
      "{\"A\": {\"resolutions\": {\"minDII\": true, \"minW\": 99.9, \"minH\": 0, \"maxH\": 4294967296},"
      " \"scaleFonts\": 87.5, \"deviceScaleCoeff\": false}}";
  // The screen sits exactly on the converted minima of 99 pixels and 1 inch. The maxH of
  // 4294967296 is one more than 32 bits can hold, so wrapping it to 0 would wrongly exclude the
  // height of 50.
  const RenderToggles t = Build(profiles, {99, 50, 1.0f});
  EXPECT_FLOAT_EQ(t.scaleFonts, 0.875f);
  EXPECT_EQ(t.deviceScaleCoeff, 0.0f);
  EXPECT_EQ(Build(profiles, {98, 50, 1.0f}).scaleFonts, 1.0f);
  EXPECT_EQ(Build(profiles, {99, 50, 0.5f}).scaleFonts, 1.0f);  // below minDII = 1
}

// This profile has no range and is reached as the fallback. deviceScaleCoeff is taken as a plain
// factor, while the other three scales are percentages of the screen.
TEST(ResolutionProfile, ScalesOfTheScreenFillTheDerivedSizes) {
  const std::string profiles =
      "{\"RES_2\": {\"deviceScaleCoeff\": 1.25, \"scaleDisplay\": 50, \"scaleResolution\": 75,"
      " \"downsampleResolution\": 33.3}}";
  const RenderToggles t = Build(profiles, {2048, 1536, 10.0f});
  EXPECT_EQ(t.deviceScaleCoeff, 1.25f);
  EXPECT_EQ(t.displayPPI, 128);  // 1024 x 768 -> 1280 / 10
  // 75 percent of 2048 x 1536. The scaled and downsampled sizes are each derived from the full
  // screen, not from one another.
  EXPECT_EQ(t.scaledResolutionWidth, 1536u);
  EXPECT_EQ(t.scaledResolutionHeight, 1152u);
  EXPECT_EQ(t.downsampledResolutionWidth, 681u);   // trunc(0.333 x 2048 = 681.98)
  EXPECT_EQ(t.downsampledResolutionHeight, 511u);  // trunc(511.49)
}

// Sizes are limited to the unsigned 32-bit range before conversion, because converting an
// out-of-range floating value to an unsigned integer is undefined in C++. -500 becomes 0 and the
// huge product becomes 4294967295.
TEST(ResolutionProfile, NegativeOrHugeScalesStayInRange) {
  const std::string profiles =
      "{\"RES_2\": {\"scaleResolution\": -50, \"downsampleResolution\": 1e300, \"scaleDisplay\": -100}}";
  const RenderToggles t = Build(profiles, {1000, 1000, 10.0f});
  EXPECT_EQ(t.scaledResolutionWidth, 0u);
  EXPECT_EQ(t.scaledResolutionHeight, 0u);
  EXPECT_EQ(t.downsampledResolutionWidth, 4294967295u);
  EXPECT_EQ(t.downsampledResolutionHeight, 4294967295u);
  EXPECT_EQ(t.displayPPI, 141);  // (-1000, -1000): the length is still sqrt(2) x 1000
}

TEST(ResolutionProfile, WithoutScaleDisplayPixelsPerInchComeFromTheWholeScreen) {
  // The diagonal is sqrt(1536² + 2048²) = 2560 pixels, and 2560 / 9.7 = 263.9 is truncated, not
  // rounded.
  EXPECT_EQ(Build("{}", {1536, 2048, 9.7f}).displayPPI, 263);  // 2560 / 9.7
  // A scaled display of 0 pixels also falls back to the whole screen.
  EXPECT_EQ(Build("{\"RES_2\": {\"scaleDisplay\": 0}}", {1536, 2048, 9.7f}).displayPPI, 263);
}

TEST(ResolutionProfile, AZeroDiagonalLeavesPixelsPerInchAtZero) {
  testkit::LogCapture log;
  // The minimum of -10 lets both the zero and the negative diagonal match, so the test can show
  // that only the density is skipped.
  const std::string profiles =
      "{\"A\": {\"resolutions\": {\"minDII\": -10, \"minW\": 0, \"minH\": 0}, \"scaleDisplay\": 100,"
      " \"scaleResolution\": 50}}";
  for (const float diagonal : {0.0f, -4.0f}) {
    const RenderToggles t = Build(profiles, {1536, 2048, diagonal});
    EXPECT_EQ(t.displayPPI, 0) << diagonal;
    EXPECT_EQ(t.scaledResolutionWidth, 768u) << diagonal;  // the rest of the profile still applies
  }
  // The same guard must hold when no profile applies and the density comes from the full screen.
  EXPECT_EQ(Build("{}", {1536, 2048, 0.0f}).displayPPI, 0);
  EXPECT_TRUE(log.Contains("[TogglesManager] Screen diagonal"));
}

TEST(ResolutionProfile, TheSizeFactorIsBoundedByTheProfile) {
  testkit::LogCapture log;
  const std::string profiles = "{\"RES_2\": {\"preRenderTargetSizeFactor\": 0.75}}";
  // Default 1.0 is lowered to the profile's bound, silently.
  EXPECT_EQ(Build(profiles, {800, 600, 5.0f}).preRenderTargetSizeFactor, 0.75f);
  EXPECT_FALSE(log.Contains("Reduced preRenderTargetSizeFactor"));
  // A switch already below the bound keeps its value and says so.
  OptionTable options;
  options.SetFloat("preRenderTargetSizeFactor", 0.5f);
  EXPECT_EQ(Build(profiles, {800, 600, 5.0f}, &options).preRenderTargetSizeFactor, 0.5f);
  EXPECT_EQ(log.Count("[TogglesManager] Reduced preRenderTargetSizeFactor to 0 due to low RAM"), 1u);
  options.SetFloat("preRenderTargetSizeFactor", 0.75f);  // equal: takes the bound, no message
  EXPECT_EQ(Build(profiles, {800, 600, 5.0f}, &options).preRenderTargetSizeFactor, 0.75f);
  // The capture spans the whole test, so an unchanged count of 1 proves that the equal case added
  // no message.
  EXPECT_EQ(log.Count("Reduced preRenderTargetSizeFactor"), 1u);
  options.SetFloat("preRenderTargetSizeFactor", 2.9f);
  EXPECT_EQ(
      Build("{\"RES_2\": {\"preRenderTargetSizeFactor\": 3.5}}", {800, 600, 5.0f}, &options).preRenderTargetSizeFactor,
      2.9f);
  EXPECT_TRUE(log.Contains("Reduced preRenderTargetSizeFactor to 2 due to low RAM"));
}

TEST(ResolutionProfile, MalformedFilesGiveTheDefaults) {
  // Five thousand nested arrays check that deep input ends in the defaults instead of exhausting
  // the stack.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  // The cases go from text that does not parse, through roots that are not objects, to a "RES_2"
  // of the wrong type and finally one whose members have the wrong types. A value accepted by
  // mistake would show, for example, as a font scale of 0.5.
  const std::string cases[] = {
      "",
      "{",
      "{\"RES_2\": {\"scaleFonts\": 50,}",
      "[{\"scaleFonts\": 50}]",
      "\"RES_2\"",
      "42",
      "null",
      deep,
      "{\"RES_2\": 5}",
      "{\"RES_2\": [\"scaleFonts\", 50]}",
      "{\"RES_2\": {\"scaleFonts\": \"50\", \"scaleResolution\": null, \"scaleDisplay\": {}, \"deviceScaleCoeff\": "
      "[]}}",
  };
  for (const std::string& text : cases) {
    const RenderToggles t = Build(text, {1536, 2048, 9.7f});
    EXPECT_EQ(t.scaleFonts, 1.0f) << text.substr(0, 40);
    EXPECT_EQ(t.deviceScaleCoeff, 1.0f) << text.substr(0, 40);
    EXPECT_EQ(t.scaledResolutionWidth, 0u) << text.substr(0, 40);
    // An unusable scaleDisplay counts as absent, so the density still comes from the whole screen.
    EXPECT_EQ(t.displayPPI, 263) << text.substr(0, 40);
    EXPECT_TRUE(t.useFog);
  }
}

TEST(ResolutionProfile, UnparsableFilesAreLogged) {
  testkit::LogCapture log;
  // The text ends where a value is expected. The returned record is ignored because only the log
  // matters here.
  Build("{\"RES_2\": ", {800, 600, 5.0f});
  EXPECT_TRUE(log.Contains("[TogglesManager] 'gameprofiles_res.json' is not valid JSON"));
}

}  // namespace
