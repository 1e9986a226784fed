/*
 * Builds the record of rendering switches in two layers: first the option table of the device's
 * quality profile, then one resolution profile picked from a JSON file by screen diagonal, width
 * and height. The overload without arguments gathers the inputs (options, screen size, model,
 * diagonal, file text) and hands them to the overload that computes the record. The order matters,
 * because the resolution profile bounds a factor that the options have set, and the pixels per
 * inch are computed from the plain screen size only if they are still 0 after both layers. Missing
 * or unreadable input is not an error: the affected fields keep the values they had.
 */
#include "TogglesManager/TogglesManager.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GO/GameOptions/GameOptions.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "stream/Stream.h"
#include "stream/StreamManager.h"
#include "text/Json.h"

namespace {

// ---- Switches read from the quality profile ---------------------------------------------------

struct BoolSwitch {
  const char* key;
  // A pointer to member names the field without naming a record, so one constant table can both
  // read the default from and write the result to whichever record is passed in. The integer and
  // float tables work the same way.
  bool RenderToggles::*field;
};
struct IntSwitch {
  const char* key;
  std::int32_t RenderToggles::*field;
};
struct FloatSwitch {
  const char* key;
  float RenderToggles::*field;
};

// Integer switches whose value is on when it is not 0.
constexpr BoolSwitch kBoolSwitches[] = {
    {"useFog", &RenderToggles::useFog},
    {"sortSolidsFrontToBack", &RenderToggles::sortSolidsFrontToBack},
    {"useDof", &RenderToggles::useDof},
    {"postFX", &RenderToggles::postFX},
    {"useAAInGameplay", &RenderToggles::useAAInGameplay},
    {"useAAInMenu", &RenderToggles::useAAInMenu},
    {"useBreakables", &RenderToggles::useBreakables},
    {"useLightingWithSpecular", &RenderToggles::useLightingWithSpecular},
    {"useSpotlights", &RenderToggles::useSpotlights},
    {"usePointLights", &RenderToggles::usePointLights},
    {"useBatching", &RenderToggles::useBatching},
    {"useTextureStreaming", &RenderToggles::useTextureStreaming},
    {"freeMoreMemory", &RenderToggles::freeMoreMemory},
    {"useVertexFresnel", &RenderToggles::useVertexFresnel},
    {"useDoubleDiffuseMap", &RenderToggles::useDoubleDiffuseMap},
    {"useColorCorrectionPostFX", &RenderToggles::useColorCorrectionPostFX},
    {"customPostFX", &RenderToggles::customPostFX},
    {"useNormalMap", &RenderToggles::useNormalMap},
    {"preloadSounds", &RenderToggles::preloadSounds},
    {"cleanOutdatedSounds", &RenderToggles::cleanOutdatedSounds},
    {"genLODs", &RenderToggles::genLODs},
    {"hardwareSkinning", &RenderToggles::hardwareSkinning},
    {"useDynamicPreRender", &RenderToggles::useDynamicPreRender},
    {"usePhysicsTrheads", &RenderToggles::usePhysicsTrheads},
    {"use5551TextureModePreRenderLib", &RenderToggles::use5551TextureModePreRenderLib},
    {"useDepthHalfPreRenderLib", &RenderToggles::useDepthHalfPreRenderLib},
    {"removeDepthTexturePreRenderLib", &RenderToggles::removeDepthTexturePreRenderLib},
    {"useColorHalfForDisplay", &RenderToggles::useColorHalfForDisplay},
    {"removeAnimals", &RenderToggles::removeAnimals},
    {"removeParticleInMenuLevel", &RenderToggles::removeParticleInMenuLevel},
    {"useDepthHalfForEffectTexture", &RenderToggles::useDepthHalfForEffectTexture},
    {"lowGPUConfig", &RenderToggles::lowGPUConfig},
    {"useStencilFullForTextre", &RenderToggles::useStencilFullForTextre},
    {"overriddenTextureSize", &RenderToggles::overriddenTextureSize},
};

// Integer switches stored as they are.
constexpr IntSwitch kIntSwitches[] = {
    {"startTextureLOD", &RenderToggles::startTextureLOD},
    {"textureAnisotropy", &RenderToggles::textureAnisotropy},
    {"shadowsCastGroup", &RenderToggles::shadowsCastGroup},
    {"shadowsResolution", &RenderToggles::shadowsResolution},
    {"shadowsPCFQuality", &RenderToggles::shadowsPCFQuality},
    {"numOfSamplesForAA", &RenderToggles::numOfSamplesForAA},
    {"textureBudgetMB", &RenderToggles::textureBudgetMB},
    {"chunksLoadingTimeLimit", &RenderToggles::chunksLoadingTimeLimit},
    {"chunksUnloadingTimeLimit", &RenderToggles::chunksUnloadingTimeLimit},
    {"entitiesResetTimeLimit", &RenderToggles::entitiesResetTimeLimit},
    {"entitiesRegisterTimeLimit", &RenderToggles::entitiesRegisterTimeLimit},
    {"collectiblesConversionTimeLimit", &RenderToggles::collectiblesConversionTimeLimit},
    {"miniGameChunksUnloadingTimeLimit", &RenderToggles::miniGameChunksUnloadingTimeLimit},
    {"textureMipCut", &RenderToggles::textureMipCut},
    {"cleanOutdatedSoundsTimeout", &RenderToggles::cleanOutdatedSoundsTimeout},
    {"directCameraFovMod", &RenderToggles::directCameraFovMod},
    {"fpsLimitGameLevel", &RenderToggles::fpsLimitGameLevel},
    {"fpsLimitMenu", &RenderToggles::fpsLimitMenu},
    {"specialShadowsCastGroup", &RenderToggles::specialShadowsCastGroup},
    {"minFps_inCutScene", &RenderToggles::minFps_inCutScene},
};

// Settings (floats) stored as they are.
constexpr FloatSwitch kFloatSwitches[] = {
    {"preRenderAAScale", &RenderToggles::preRenderAAScale},
    {"farZoneOverride", &RenderToggles::farZoneOverride},
    {"scaleAABuffer", &RenderToggles::scaleAABuffer},
    {"distantObjectDistCoeff", &RenderToggles::distantObjectDistCoeff},
    {"distantObjectHeightPixelsCoeff", &RenderToggles::distantObjectHeightPixelsCoeff},
    {"preRenderTargetSizeFactor", &RenderToggles::preRenderTargetSizeFactor},
    {"specialPreRenderTargetSizeFactor", &RenderToggles::specialPreRenderTargetSizeFactor},
    {"overriddenTimeSpeed", &RenderToggles::overriddenTimeSpeed},
    {"PrerenderProfileFactor", &RenderToggles::PrerenderProfileFactor},
};

// Upper bound of the clamp in ApplyProfileOptions; the lower bound is 0.
constexpr std::int32_t kMaxPreRenderAALevel = 16;

// Expects a record that still holds its member initialisers, since most lookups pass the field's
// present value as the default for a missing key. Calling it on a changed record would make those
// changes the defaults.
void ApplyProfileOptions(const OptionTable& options, RenderToggles& t) {
  // The bool goes in as 1 or 0 and comes back through the test against 0, so a profile value of 2
  // or -1 also switches the field on.
  for (const BoolSwitch& s : kBoolSwitches) t.*s.field = options.GetInt(s.key, t.*s.field ? 1 : 0) != 0;
  for (const IntSwitch& s : kIntSwitches) t.*s.field = options.GetInt(s.key, t.*s.field);
  for (const FloatSwitch& s : kFloatSwitches) t.*s.field = options.GetFloat(s.key, t.*s.field);

  // The default here is 0 and not the field's initial 1, unlike the table-driven switches. The
  // mask keeps the low byte: 257 is stored as 1, 256 as 0 and -1 as 255.
  t.defaultTextureFiltering = static_cast<std::uint8_t>(options.GetInt("defaultTextureFiltering", 0) & 0xFF);
  // Out-of-range levels are pulled to the nearest end: 20 becomes 16 and -3 becomes 0.
  t.preRenderAALevel = std::clamp(options.GetInt("preRenderAALevel", t.preRenderAALevel), 0, kMaxPreRenderAALevel);
  // Percentages; a missing key counts as 100.
  t.farZoneCoeff = static_cast<float>(options.GetFloat("farZoneCoeff", 100.0f) * 0.01);
  // A profile value of 50 is stored as 0.5, and the default of 100 as 1.
  t.farZoneCullCoeff = static_cast<float>(options.GetFloat("farZoneCullCoeff", 100.0f) * 0.01);
  // With one key absent its 0 takes part in the minimum, so 5 and a missing key give 0; both keys
  // must be positive for a positive limit.
  t.renderLimitLevel = std::min(options.GetInt("drawCallsLimitLevel", 0), options.GetInt("vertexRenderLimitLevel", 0));
}

// ---- Numbers ----------------------------------------------------------------------------------

// trunc(value) held to the 32-bit range (NaN gives 0), so no conversion is out of range.
std::int32_t TruncToInt32(double value) {
  // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
  // which is undefined for it.
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  // Both 32-bit limits are exact in a double, so the comparisons are precise and infinities end
  // here or at the lower limit.
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// trunc(value) as an unsigned size: negative results give 0, results past the range its largest
// value.
std::uint32_t TruncToUint32(double value) {
  // Besides NaN this takes zero and negative values, so only positive numbers go on to the upper
  // bound and the cast.
  if (std::isnan(value) || value <= 0.0) return 0;
  value = std::trunc(value);
  if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

// A diagonal the pixels per inch can be divided by.
bool UsableDiagonal(double inches) { return std::isfinite(inches) && inches > 0.0; }

// Length of the screen diagonal in pixels divided by its length in inches, fraction dropped: 2048
// x 1536 has a diagonal of 2560 pixels, and at 9.7 inches that gives 263. Callers check
// UsableDiagonal first; a diagonal of 0 would turn a real screen size into the largest 32-bit
// value.
std::int32_t PixelsPerInch(double width, double height, double diagonal) {
  return TruncToInt32(std::sqrt(width * width + height * height) / diagonal);
}

// ---- Resolution profiles ----------------------------------------------------------------------

// The member of an object, or null (also when the value is not an object).
const Json::Value* Member(const Json::Value& object, const char* name) {
  // JsonCpp's find accepts only objects and null values, so other types, such as an array or a
  // number in a malformed file, are turned away here.
  if (!object.isObject()) return nullptr;
  // The result points into the object and is valid only as long as the JSON tree lives unchanged.
  // Unlike the indexing operator of a non-const value, find adds no member when the name is
  // absent.
  return object.find(name, name + std::char_traits<char>::length(name));
}

// A numeric member: integers, unsigned integers and reals as they are, a boolean as 1 or 0.
std::optional<double> Number(const Json::Value& object, const char* name) {
  const Json::Value* v = Member(object, name);
  if (!v) return std::nullopt;
  if (v->isBool()) return v->asBool() ? 1.0 : 0.0;
  if (v->isIntegral() || v->isDouble()) return v->asDouble();
  // Strings, arrays, objects and null count as absent, so a quoted "100" has the same effect as
  // leaving the member out.
  return std::nullopt;
}

// An integer member; reals are truncated.
std::optional<double> Integer(const Json::Value& object, const char* name) {
  std::optional<double> n = Number(object, name);
  if (n) *n = std::trunc(*n);
  return n;
}

// min <= value < max, the maximum being absent when unbounded.
bool InRange(double value, double min, const std::optional<double>& max) {
  // The half-open range lets neighbouring profiles share a bound: with 0 to 1024 and 1024 to 2048,
  // a width of 1024 belongs only to the second. A NaN value fails the first comparison and matches
  // nothing.
  return min <= value && (!max || value < *max);
}

// A diagonal bound at the precision of the diagonal itself (a float), so that a screen of 9.7
// inches lies exactly at a bound written as 9.7.
std::optional<double> Inches(const Json::Value& object, const char* name) {
  std::optional<double> n = Number(object, name);
  // The nearest float to 9.7 is slightly below the double 9.7. Without this rounding, a 9.7 inch
  // screen would fail a minimum of 9.7 and fall under a maximum of 9.7.
  if (n) *n = static_cast<float>(*n);
  return n;
}

// The diagonal, width and height must all lie in their ranges. The three minimums are required,
// while a missing or non-numeric maximum leaves that side open. A profile without "resolutions"
// never matches by range, but can still be chosen as the fallback.
bool ProfileMatches(const Json::Value& profile, double diagonal, double width, double height) {
  const Json::Value* range = Member(profile, "resolutions");
  if (!range) return false;
  const std::optional<double> minDiagonal = Inches(*range, "minDII");
  const std::optional<double> minW = Integer(*range, "minW");
  const std::optional<double> minH = Integer(*range, "minH");
  if (!minDiagonal || !minW || !minH) return false;
  return InRange(diagonal, *minDiagonal, Inches(*range, "maxDII")) && InRange(width, *minW, Integer(*range, "maxW")) &&
         InRange(height, *minH, Integer(*range, "maxH"));
}

// Parses the file text; false (root left null) when it is not JSON.
bool ParseProfiles(const std::string& text, Json::Value& root) {
  // These early returns leave root untouched, so the caller has to pass a null value for the
  // result to be null.
  if (text.empty() || kiv::json::RefusesNesting(text, kResolutionProfilesFile)) return false;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  bool parsed = false;
  try {
    parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception& e) {  // the reader throws on nesting past its depth limit
    errors = e.what();
  }
  if (!parsed) {
    // A failed parse can leave part of a tree behind; resetting root keeps a half-read profile
    // from being chosen.
    root = Json::Value();
    KIV_LOG(kiv::kLogWarning, "[TogglesManager] '%s' is not valid JSON: %s", kResolutionProfilesFile, errors.c_str());
  }
  return parsed;
}

// The first profile, in ascending byte order of the names, whose range holds the screen; else
// the fallback profile; null when that is absent too.
const Json::Value* ChooseProfile(const Json::Value& root, double diagonal, double width, double height) {
  // A null root from a failed parse ends here, which is why the caller can ignore the result of
  // ParseProfiles.
  if (!root.isObject()) return nullptr;
  std::vector<std::string> names = root.getMemberNames();
  // Where several ranges hold the screen, the name decides, and the comparison is by bytes: "10"
  // comes before "9". Renaming a profile can therefore change which one applies.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const Json::Value* profile = Member(root, name.c_str());
    if (profile && ProfileMatches(*profile, diagonal, width, height)) return profile;
  }
  // The returned pointer, here as in the loop, refers into root, so root must outlive its use.
  const Json::Value* fallback = Member(root, kFallbackResolutionProfile);
  return fallback && fallback->isObject() ? fallback : nullptr;
}

// Each setting is applied only if the profile has a numeric member for it; otherwise the record
// keeps its earlier value. Width and height are the unscaled screen size in pixels.
void ApplyResolutionProfile(const Json::Value& profile, double diagonal, double width, double height,
                            RenderToggles& t) {
  if (const auto v = Number(profile, "deviceScaleCoeff")) t.deviceScaleCoeff = static_cast<float>(*v);
  // Percentages are divided by 100, so 125 is stored as 1.25.
  if (const auto v = Number(profile, "scaleFonts")) t.scaleFonts = static_cast<float>(*v / 100.0);
  if (const auto v = Number(profile, "scaleDisplay")) {
    const double s = *v / 100.0;
    // The scaled sides are cut to whole pixels before the diagonal is taken. At 50 percent, 2048 x
    // 1536 becomes 1024 x 768, whose 1280 pixel diagonal over 9.7 inches gives 131. A result of 0
    // is replaced later by the value for the unscaled screen.
    if (UsableDiagonal(diagonal))
      t.displayPPI = PixelsPerInch(TruncToInt32(s * width), TruncToInt32(s * height), diagonal);
  }
  // A percentage of the screen size into a resolution.
  const auto scaled = [&](const char* name, std::uint32_t& w, std::uint32_t& h) {
    // Both sides are written together or not at all. A value of 75 turns 2048 x 1536 into 1536 x
    // 1152; a negative percentage gives 0 x 0, which the record treats as no resolution.
    if (const auto v = Number(profile, name)) {
      const double s = *v / 100.0;
      w = TruncToUint32(s * width);
      h = TruncToUint32(s * height);
    }
  };
  scaled("scaleResolution", t.scaledResolutionWidth, t.scaledResolutionHeight);
  scaled("downsampleResolution", t.downsampledResolutionWidth, t.downsampledResolutionHeight);
  if (const auto v = Number(profile, "preRenderTargetSizeFactor")) {
    // The smaller of the two values ends up in the record: 0.8 from the options stays under a
    // bound of 1.0, while 1.0 is lowered to a bound of 0.5.
    if (t.preRenderTargetSizeFactor < *v) {
      KIV_LOG(kiv::kLogInfo72, "[TogglesManager] Reduced preRenderTargetSizeFactor to %d due to low RAM",
              TruncToInt32(t.preRenderTargetSizeFactor));
    } else {
      t.preRenderTargetSizeFactor = static_cast<float>(*v);
    }
  }
}

// The whole file through the stream registry; empty when it cannot be opened or read.
std::string ReadResolutionProfiles() {
  std::unique_ptr<kiv::IStream> stream = kiv::StreamManager::Instance().CreateStream(kResolutionProfilesFile);
  if (!stream || !stream->Open()) {
    KIV_LOG(kiv::kLogWarning, "[TogglesManager] Cannot open '%s'; no resolution profile applies",
            kResolutionProfilesFile);
    return {};
  }
  const std::uint32_t size = stream->GetSize();
  std::string text(size, '\0');
  stream->Seek(0);
  const std::uint32_t got = size ? stream->Read(text.data(), size) : 0;
  stream->Close();
  // A read can return fewer bytes than the reported size. Cutting the text to what arrived keeps
  // the zero bytes it was filled with away from the JSON parser.
  text.resize(got);
  if (text.empty())
    KIV_LOG(kiv::kLogWarning, "[TogglesManager] '%s' is empty; no resolution profile applies", kResolutionProfilesFile);
  return text;
}

}  // namespace

RenderToggles TogglesManager(const TogglesInputs& in) {
  RenderToggles t;
  static const OptionTable kNoOptions;
  // Without an option table the empty one is used, so the same code runs and every lookup takes
  // its default.
  ApplyProfileOptions(in.options ? *in.options : kNoOptions, t);

  const double diagonal = in.diagonalInches;
  const double width = in.width.integer;
  const double height = in.height.integer;
  // An unusable diagonal only costs the pixels per inch; the resolution profile is still looked
  // for, with the fallback profile available if no range matches.
  if (!UsableDiagonal(diagonal))
    KIV_LOG(kiv::kLogWarning, "[TogglesManager] Screen diagonal %.2f inches is unusable; pixels per inch stay 0",
            diagonal);

  // Declared in this scope because the chosen profile points into it until it has been applied.
  Json::Value root;
  ParseProfiles(in.resolutionProfiles, root);
  if (const Json::Value* profile = ChooseProfile(root, diagonal, width, height))
    ApplyResolutionProfile(*profile, diagonal, width, height, t);

  // Reached when no profile applied, when it had no "scaleDisplay", or when the scaled result was
  // 0. This takes the real-valued screen size, whereas profile matching and scaling use the
  // integer one.
  if (t.displayPPI == 0 && UsableDiagonal(diagonal))
    t.displayPPI = PixelsPerInch(in.width.real, in.height.real, diagonal);
  return t;
}

// Without a GameOptions instance the inputs keep their initial values and the model stays empty;
// the diagonal is still asked for and the profile file still read.
RenderToggles TogglesManager() {
  TogglesInputs in;
  std::string model;
  if (const GameOptions* options = GameOptions::Instance()) {
    // The inputs hold only a pointer to the option table, so the table must stay alive until the
    // other overload returns.
    in.options = options->GetOptionValues();
    const CDeviceSpecs& specs = options->GetDeviceSpecs();
    in.width = specs.GetEntry("W");
    in.height = specs.GetEntry("H");
    model = specs.GetEntry("MODEL").text;
  }
  in.diagonalInches = GameBridge::GetScreenDiagonalInches(model);
  in.resolutionProfiles = ReadResolutionProfiles();
  return TogglesManager(in);
}
