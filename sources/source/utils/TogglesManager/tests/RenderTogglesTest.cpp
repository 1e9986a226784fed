// The switches read from the quality profile's option values.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "GO/GameOptions/OptionTable.h"
#include "TogglesManager/TogglesManager.h"
#include "testkit/LogCapture.h"

namespace {

// Builds the switches from the options only: a 1000 x 1000 screen of 10 inches, no resolution
// profiles.
RenderToggles FromOptions(const OptionTable& options) {
  // Only the address of the table is stored, so the caller's table must live until
  // TogglesManager() returns. With no resolution profiles text, nothing scales the screen or
  // bounds preRenderTargetSizeFactor, and the option values come through alone.
  TogglesInputs in;
  in.options = &options;
  in.width = SpecValue::FromInt(1000);
  in.height = SpecValue::FromInt(1000);
  in.diagonalInches = 10.0f;
  return TogglesManager(in);
}

// One row per switch. The pointer to member lets a single loop read the field that belongs to the
// key, and the fallback is the value expected both in a fresh record and after an empty profile.
struct BoolCase {
  const char* key;
  bool RenderToggles::*field;
  bool fallback;
};
// Every boolean switch with its key and default, spelled as the device profiles spell them.
const BoolCase kBools[] = {
    {"useFog", &RenderToggles::useFog, true},
    {"sortSolidsFrontToBack", &RenderToggles::sortSolidsFrontToBack, false},
    {"useDof", &RenderToggles::useDof, true},
    {"postFX", &RenderToggles::postFX, true},
    {"useAAInGameplay", &RenderToggles::useAAInGameplay, false},
    {"useAAInMenu", &RenderToggles::useAAInMenu, false},
    {"useBreakables", &RenderToggles::useBreakables, true},
    {"useLightingWithSpecular", &RenderToggles::useLightingWithSpecular, true},
    {"useSpotlights", &RenderToggles::useSpotlights, true},
    {"usePointLights", &RenderToggles::usePointLights, true},
    {"useBatching", &RenderToggles::useBatching, true},
    {"useTextureStreaming", &RenderToggles::useTextureStreaming, true},
    {"freeMoreMemory", &RenderToggles::freeMoreMemory, false},
    {"useVertexFresnel", &RenderToggles::useVertexFresnel, false},
    {"useDoubleDiffuseMap", &RenderToggles::useDoubleDiffuseMap, false},
    {"useColorCorrectionPostFX", &RenderToggles::useColorCorrectionPostFX, true},
    {"customPostFX", &RenderToggles::customPostFX, true},
    {"useNormalMap", &RenderToggles::useNormalMap, true},
    {"preloadSounds", &RenderToggles::preloadSounds, true},
    {"cleanOutdatedSounds", &RenderToggles::cleanOutdatedSounds, false},
    {"genLODs", &RenderToggles::genLODs, true},
    {"hardwareSkinning", &RenderToggles::hardwareSkinning, true},
    {"useDynamicPreRender", &RenderToggles::useDynamicPreRender, false},
    {"usePhysicsTrheads", &RenderToggles::usePhysicsTrheads, true},
    {"use5551TextureModePreRenderLib", &RenderToggles::use5551TextureModePreRenderLib, false},
    {"useDepthHalfPreRenderLib", &RenderToggles::useDepthHalfPreRenderLib, false},
    {"removeDepthTexturePreRenderLib", &RenderToggles::removeDepthTexturePreRenderLib, false},
    {"useColorHalfForDisplay", &RenderToggles::useColorHalfForDisplay, false},
    {"removeAnimals", &RenderToggles::removeAnimals, false},
    {"removeParticleInMenuLevel", &RenderToggles::removeParticleInMenuLevel, false},
    {"useDepthHalfForEffectTexture", &RenderToggles::useDepthHalfForEffectTexture, false},
    {"lowGPUConfig", &RenderToggles::lowGPUConfig, false},
    {"useStencilFullForTextre", &RenderToggles::useStencilFullForTextre, false},
    {"overriddenTextureSize", &RenderToggles::overriddenTextureSize, false},
};

// A row fits here only if the option value reaches the field unchanged, because one test writes
// 777 and expects 777 back. Switches that are clamped, cut to a byte or combined from two keys
// have tests of their own.
struct IntCase {
  const char* key;
  std::int32_t RenderToggles::*field;
  std::int32_t fallback;
};
// No fallback here may be 777, or the test that writes that value could not tell a key that was
// read from one that was ignored.
const IntCase kInts[] = {
    {"startTextureLOD", &RenderToggles::startTextureLOD, 0},
    {"textureAnisotropy", &RenderToggles::textureAnisotropy, 4},
    {"shadowsCastGroup", &RenderToggles::shadowsCastGroup, 0},
    {"shadowsResolution", &RenderToggles::shadowsResolution, 0},
    {"shadowsPCFQuality", &RenderToggles::shadowsPCFQuality, 0},
    {"numOfSamplesForAA", &RenderToggles::numOfSamplesForAA, 2},
    {"textureBudgetMB", &RenderToggles::textureBudgetMB, 100},
    {"chunksLoadingTimeLimit", &RenderToggles::chunksLoadingTimeLimit, 1000},
    {"chunksUnloadingTimeLimit", &RenderToggles::chunksUnloadingTimeLimit, 1000},
    {"entitiesResetTimeLimit", &RenderToggles::entitiesResetTimeLimit, 1000},
    {"entitiesRegisterTimeLimit", &RenderToggles::entitiesRegisterTimeLimit, 1000},
    {"collectiblesConversionTimeLimit", &RenderToggles::collectiblesConversionTimeLimit, 1000},
    {"miniGameChunksUnloadingTimeLimit", &RenderToggles::miniGameChunksUnloadingTimeLimit, 1500},
    {"textureMipCut", &RenderToggles::textureMipCut, 0},
    {"cleanOutdatedSoundsTimeout", &RenderToggles::cleanOutdatedSoundsTimeout, 30000},
    {"directCameraFovMod", &RenderToggles::directCameraFovMod, 0},
    {"fpsLimitGameLevel", &RenderToggles::fpsLimitGameLevel, 60},
    {"fpsLimitMenu", &RenderToggles::fpsLimitMenu, 30},
    {"specialShadowsCastGroup", &RenderToggles::specialShadowsCastGroup, 0},
    {"minFps_inCutScene", &RenderToggles::minFps_inCutScene, 20},
};

// Same layout for settings held in the float values. The comparisons are exact, so a field that is
// scaled on the way in does not belong in this table.
struct FloatCase {
  const char* key;
  float RenderToggles::*field;
  float fallback;
};
// farZoneCoeff and farZoneCullCoeff are left out because they are divided by 100.
// preRenderTargetSizeFactor passes unchanged only while no resolution profile sets a bound for it.
const FloatCase kFloats[] = {
    {"preRenderAAScale", &RenderToggles::preRenderAAScale, 0.0f},
    {"farZoneOverride", &RenderToggles::farZoneOverride, 0.0f},
    {"scaleAABuffer", &RenderToggles::scaleAABuffer, 1.0f},
    {"distantObjectDistCoeff", &RenderToggles::distantObjectDistCoeff, 1.0f},
    {"distantObjectHeightPixelsCoeff", &RenderToggles::distantObjectHeightPixelsCoeff, 1.0f},
    {"preRenderTargetSizeFactor", &RenderToggles::preRenderTargetSizeFactor, 1.0f},
    {"specialPreRenderTargetSizeFactor", &RenderToggles::specialPreRenderTargetSizeFactor, 0.0f},
    {"overriddenTimeSpeed", &RenderToggles::overriddenTimeSpeed, 0.5f},
    {"PrerenderProfileFactor", &RenderToggles::PrerenderProfileFactor, 1.0f},
};

// Checks the record's own initial values, without a call to TogglesManager(). The next test
// repeats the tables on a computed record, so a default that differs between the two places shows
// up in one of them.
TEST(RenderToggles, RecordStartsAtTheDefaults) {
  const RenderToggles t;
  // The member access c.field binds tighter than the .* operator, so this reads the field of t
  // that the row points to. The key is printed to identify the failing row.
  for (const BoolCase& c : kBools) EXPECT_EQ(t.*c.field, c.fallback) << c.key;
  for (const IntCase& c : kInts) EXPECT_EQ(t.*c.field, c.fallback) << c.key;
  for (const FloatCase& c : kFloats) EXPECT_EQ(t.*c.field, c.fallback) << c.key;
  EXPECT_EQ(t.defaultTextureFiltering, 1);  // the application's default before a profile is read
  EXPECT_EQ(t.preRenderAALevel, 0);
  EXPECT_EQ(t.farZoneCoeff, 1.0f);
  EXPECT_EQ(t.farZoneCullCoeff, 1.0f);
  EXPECT_EQ(t.scaleFonts, 1.0f);
  EXPECT_EQ(t.deviceScaleCoeff, 1.0f);
  EXPECT_EQ(t.displayPPI, 0);
  EXPECT_EQ(t.scaledResolutionWidth, 0u);
  EXPECT_EQ(t.scaledResolutionHeight, 0u);
  EXPECT_EQ(t.downsampledResolutionWidth, 0u);
  EXPECT_EQ(t.downsampledResolutionHeight, 0u);
  EXPECT_EQ(t.renderLimitLevel, 0);
}

// An empty table differs from a fresh record in one checked field: defaultTextureFiltering goes
// from 1 to 0, because an absent key is read as 0 there instead of leaving the initial value.
TEST(RenderToggles, AnEmptyProfileKeepsEveryDefaultSilently) {
  testkit::LogCapture log;
  const OptionTable none;
  const RenderToggles t = FromOptions(none);
  for (const BoolCase& c : kBools) EXPECT_EQ(t.*c.field, c.fallback) << c.key;
  for (const IntCase& c : kInts) EXPECT_EQ(t.*c.field, c.fallback) << c.key;
  for (const FloatCase& c : kFloats) EXPECT_EQ(t.*c.field, c.fallback) << c.key;
  EXPECT_EQ(t.defaultTextureFiltering, 0);  // absent from the profile: 0
  EXPECT_EQ(t.farZoneCoeff, 1.0f);
  EXPECT_EQ(t.farZoneCullCoeff, 1.0f);
  EXPECT_EQ(t.renderLimitLevel, 0);
  // The default size factor of 1.0 meets no profile bound here, so the message about a reduced
  // factor must not appear.
  EXPECT_FALSE(log.Contains("TogglesManager] Reduced"));
}

// Any value but zero means on, negative ones included. For useFog, on by default, 0 must give
// false and -1 must give true; for useDof's opposite kind, such as lowGPUConfig, both 2 and -1
// must give true.
TEST(RenderToggles, EveryBooleanSwitchReadsItsKeyAsNotZero) {
  for (const BoolCase& c : kBools) {
    // A new table for each row keeps the keys of earlier rows out, so a switch that reads another
    // switch's key is caught.
    OptionTable options;
    // Flip the default: 0 turns a default-on switch off, 2 (any value but 0) turns one on.
    options.SetInt(c.key, c.fallback ? 0 : 2);
    EXPECT_EQ(FromOptions(options).*c.field, !c.fallback) << c.key;
    // This replaces the value set above under the same key. For a default-on switch it shows that
    // the earlier false came from the 0 and not from the key merely being present.
    options.SetInt(c.key, -1);
    EXPECT_TRUE(FromOptions(options).*c.field) << c.key;
  }
}

// Each key is set alone to a value that is not its default, so a misspelled key leaves the
// fallback in place and fails.
TEST(RenderToggles, EveryIntegerAndFloatSwitchReadsItsKey) {
  for (const IntCase& c : kInts) {
    OptionTable options;
    options.SetInt(c.key, 777);
    EXPECT_EQ(FromOptions(options).*c.field, 777) << c.key;
  }
  for (const FloatCase& c : kFloats) {
    OptionTable options;
    // 0.375 is 3/8 and has an exact binary form, so the value can be compared without a tolerance.
    options.SetFloat(c.key, 0.375f);
    EXPECT_EQ(FromOptions(options).*c.field, 0.375f) << c.key;
  }
}

// Each value set here would change its switch if it were read: fog and skinning would turn off and
// scaleAABuffer would become 3. Keeping the defaults therefore proves that the wrong kind or
// spelling is ignored.
TEST(RenderToggles, KeysAreReadOnlyFromTheirKindAndCaseSensitively) {
  OptionTable options;
  options.SetFloat("useFog", 0.0f);    // a switch lives in the int values
  options.SetInt("usefog", 0);         // another key
  options.SetInt("scaleAABuffer", 3);  // a setting lives in the float values
  options.SetBool("hardwareSkinning", false);
  const RenderToggles t = FromOptions(options);
  EXPECT_TRUE(t.useFog);
  EXPECT_EQ(t.scaleAABuffer, 1.0f);
  EXPECT_TRUE(t.hardwareSkinning);
}

TEST(RenderToggles, AntialiasingLevelIsClampedTo0Through16) {
  // Both ends and a middle value pass through unchanged, while 20 is lowered to 16 and -3 is
  // raised to 0.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{20, 16}, {-3, 0}, {16, 16}, {0, 0}, {7, 7}};
  for (const auto& [value, expected] : cases) {
    OptionTable options;
    options.SetInt("preRenderAALevel", value);
    EXPECT_EQ(FromOptions(options).preRenderAALevel, expected) << value;
  }
}

// The option holds a percentage and the record a factor, so 50 becomes 0.5. Values above 100 are
// not capped: 250 becomes 2.5.
TEST(RenderToggles, FarZoneCoefficientsArePercentages) {
  OptionTable options;
  options.SetFloat("farZoneCoeff", 50.0f);
  options.SetFloat("farZoneCullCoeff", 250.0f);
  const RenderToggles t = FromOptions(options);
  EXPECT_FLOAT_EQ(t.farZoneCoeff, 0.5f);
  EXPECT_FLOAT_EQ(t.farZoneCullCoeff, 2.5f);
  // The presence of the key decides, not its value: the absent farZoneCoeff stays at 1.0, while a
  // farZoneCullCoeff of 0 is taken as 0.
  OptionTable onlyCull;
  onlyCull.SetFloat("farZoneCullCoeff", 0.0f);
  const RenderToggles u = FromOptions(onlyCull);
  EXPECT_EQ(u.farZoneCoeff, 1.0f);
  EXPECT_EQ(u.farZoneCullCoeff, 0.0f);
}

// The value is cut to eight bits, not clamped: 0x1203 leaves 0x03, -1 leaves 0xFF, and 256 wraps
// to 0, the same result as an absent key.
TEST(RenderToggles, TextureFilteringKeepsTheLowByte) {
  const std::pair<std::int32_t, std::uint8_t> cases[] = {{2, 2}, {0x1203, 0x03}, {-1, 0xFF}, {256, 0}};
  for (const auto& [value, expected] : cases) {
    OptionTable options;
    options.SetInt("defaultTextureFiltering", value);
    EXPECT_EQ(FromOptions(options).defaultTextureFiltering, expected) << value;
  }
}

// An absent limit takes part in the minimum as 0, so one positive limit alone has no effect: 3
// with the other key absent gives min(3, 0) = 0. Both keys must be set for a positive level.
TEST(RenderToggles, RenderLimitIsTheSmallerLimitWithAbsentOnesZero) {
  struct Case {
    std::int32_t drawCalls, vertices;  // -100: absent
    std::int32_t expected;
  };
  // The last row shows that negative limits are not raised to 0: min(-2, 5) is -2.
  const Case cases[] = {{3, -100, 0}, {-100, 4, 0}, {3, 5, 3}, {6, 2, 2}, {-100, -100, 0}, {-2, 5, -2}};
  for (const Case& c : cases) {
    OptionTable options;
    // The marker must leave the key out of the table entirely, since writing -100 would make it
    // the smaller limit.
    if (c.drawCalls != -100) options.SetInt("drawCallsLimitLevel", c.drawCalls);
    if (c.vertices != -100) options.SetInt("vertexRenderLimitLevel", c.vertices);
    EXPECT_EQ(FromOptions(options).renderLimitLevel, c.expected) << c.drawCalls << " " << c.vertices;
  }
}

// A null table must give the same result as an empty one, including the texture filtering of 0,
// and the values that depend on the screen are still computed.
TEST(RenderToggles, NoOptionTableReadsAsAnEmptyProfile) {
  TogglesInputs in;
  in.width = SpecValue::FromInt(640);
  in.height = SpecValue::FromInt(480);
  in.diagonalInches = 4.0f;
  const RenderToggles t = TogglesManager(in);
  EXPECT_EQ(t.textureBudgetMB, 100);
  EXPECT_TRUE(t.useFog);
  EXPECT_EQ(t.defaultTextureFiltering, 0);
  EXPECT_EQ(t.displayPPI, 200);  // sqrt(640² + 480²) = 800; 800 / 4
}

}  // namespace
