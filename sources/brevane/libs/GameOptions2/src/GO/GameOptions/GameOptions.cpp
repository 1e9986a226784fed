/*
 * Loads the option configuration, picks a profile of each type for this device and fills the
 * option table from it. Initialize drives the work in a fixed order: debug settings, device specs,
 * slider values, choice of the document, profiles, colour matrices. The document comes from the
 * debug text, else the saved file, else the text shipped with the game. ApplyProfileType records
 * the matched, better and lower profiles, which later serve the slider, the reports and
 * DescribeProfiles. The log functions, usable from any thread, reach the current object through an
 * atomic pointer.
 */
#include "GO/GameOptions/GameOptions.h"

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "GO/DeviceSpecs/DeviceSpecs_ios.h"
#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/DebugServer.h"
#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "core/Saturate.h"
#include "ios/PlatformQueries.h"
#include "text/Json.h"

namespace {
std::atomic<GameOptions*> g_instance{nullptr};

// The member of a non-empty object, else null; never inserts.
const Json::Value& Member(const Json::Value& value, const char* name) {
  // One lasting null value is returned for everything missing, so calls can be nested without
  // checks: Member(Member(root, "a"), "b") is null when "a" is absent.
  static const Json::Value kNull;
  if (!value.isObject() || value.empty()) return kNull;
  const Json::Value* found = value.find(name, name + std::char_traits<char>::length(name));
  return found ? *found : kNull;
}

// Null, an empty array or an empty object.
bool IsEmpty(const Json::Value& value) {
  return value.isNull() || ((value.isArray() || value.isObject()) && value.empty());
}

bool IsList(const Json::Value& value) { return value.isArray() || value.isObject(); }

// The elements of a list: an array in index order, an object's member values in member-name
// order (the reader keeps members ordered byte-wise), nothing for any other value.
std::vector<const Json::Value*> Elements(const Json::Value& value) {
  // The pointers lead into the given value, so the document must stay alive and unchanged while
  // they are used.
  std::vector<const Json::Value*> out;
  if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) out.push_back(&value[i]);
  } else if (value.isObject()) {
    for (auto it = value.begin(); it != value.end(); ++it) out.push_back(&*it);
  }
  return out;
}

std::string Text(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

// A header number read as an integer: integers and booleans as they are, reals truncated.
bool HeaderInteger(const Json::Value& value, std::int64_t& out) {
  if (value.isBool()) {
    out = value.asBool() ? 1 : 0;
  } else if (value.isIntegral()) {
    // Whole reals such as 1.0 come through here too. An unsigned number beyond the signed 64-bit
    // range is held at the maximum.
    out = value.isInt64() ? value.asInt64() : std::numeric_limits<std::int64_t>::max();
  } else if (value.isDouble()) {
    const double d = value.asDouble();
    if (!std::isfinite(d)) return false;
    // Converting a real outside the integer's range is undefined, so it is clamped first; 1.9
    // becomes 1.
    out = static_cast<std::int64_t>(std::trunc(std::clamp(d, -9.0e18, 9.0e18)));
  } else {
    return false;
  }
  return true;
}

// The text with every ":" replaced by "_".
std::string VersionKey(std::string clientId) {
  for (char& c : clientId) {
    if (c == ':') c = '_';
  }
  return clientId;
}

// The header's "library_version" is 1 (a real truncated to 1 counts).
bool LibraryVersionIsOne(const Json::Value& root) {
  std::int64_t version = 0;
  // A missing header or version gives null, which is no number, and so fails the check.
  return HeaderInteger(Member(Member(root, "header"), "library_version"), version) && version == 1;
}

// A version check that failed: noted on standard output, not fatal.
void AssertNote(int line) { std::printf("assert %s, %d, %s", __FILE__, line, "Initialize"); }

std::mutex g_sinkLock;
GameOptions::LogSink g_sink;

// Writes one line, and only while an initialized object exists and the debug output is switched
// on. Text beyond 1023 characters is cut.
void WriteLog(const char* prefix, const char* format, va_list args) {
  const GameOptions* options = GameOptions::Instance();
  if (!options || !options->IsInitialized() || !GameOptionsDebug::IsEnabled("enable_debug_output")) return;
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  const std::string line = std::string("GameOptions: ") + prefix + text;
  // Held during the sink's call, so lines from different threads do not mix and the sink is not
  // replaced while in use. The mutex is not recursive: a sink must not call Log or SetLogSink.
  std::lock_guard<std::mutex> lock(g_sinkLock);
  if (g_sink) {
    g_sink(line);
  } else {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
}

}  // namespace

GameOptions::GameOptions() : specs_(std::make_unique<CDeviceSpecs_ios>()) {
  // The release store pairs with the acquire load in Instance, so another thread that sees the
  // pointer also sees the specs made above.
  g_instance.store(this, std::memory_order_release);
}

GameOptions::~GameOptions() {
  GameOptions* self = this;
  // Clears the pointer only if it still names this object; destroying an older one does not
  // unregister its successor.
  g_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

GameOptions* GameOptions::Instance() { return g_instance.load(std::memory_order_acquire); }

void GameOptions::SetDeviceSpecs(std::unique_ptr<CDeviceSpecs> specs) {
  // A null is ignored because the other methods use specs_ without checking it.
  if (specs) specs_ = std::move(specs);
}

void GameOptions::Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLog("", format, args);
  va_end(args);
}

void GameOptions::LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLog("ERROR: ", format, args);
  va_end(args);
}

void GameOptions::SetLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(g_sinkLock);
  g_sink = std::move(sink);
}

// Trailing slashes are removed so that callers can add "/" and a name; a lone "/" stays.
std::string GameOptions::GetCheatsPath() {
  std::string folder = ios::GetDocumentsDirectory();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// On failure `root` may be left partly filled, so the callers reset their document before going
// on.
bool GameOptions::ParseProfileJson(const std::string& text, Json::Value& root) {
  if (kiv::json::RefusesNesting(text, "The game options' profile file")) {
    LogError("[Init] Error loading json profile.");
    return false;
  }
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  bool parsed = false;
  try {
    parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception&) {
    // The reader throws past its nesting limit.
    parsed = false;
  }
  if (!parsed) LogError("[Init] Error loading json profile.");
  return parsed;
}

bool GameOptions::Initialize(const GameOptionsInitParams& params) {
  // A second call after a success changes nothing. After a failure the call may be repeated, which
  // is why the results of the previous attempt are cleared below.
  if (IsInitialized()) return true;
  // Has to come first, as the spec overrides, the log and the switches asked further down all
  // depend on the debug settings.
  const std::string debugText = GameOptionsDebug::CreateOnce().Init(params.clientId);
  Log("[Init] GameOptions Initialize start");
  options_ = std::make_unique<OptionTable>();
  selected_.clear();
  matched_.clear();
  better_.clear();
  lower_.clear();
  profileTypes_.clear();
  sliderPosition_ = 0;
  sliderStepCount_ = 0;

  specs_->FillSpecs(params.clientId);
  GameOptionsDebug::CreateOnce().ApplySpecOverrides(*specs_);
  Log("%s", CollectDeviceSpecs(*specs_).c_str());
  // Read after the overrides are applied, and before CheckVersion and ChooseConfiguration, which
  // build the saved file's path from it.
  userFolder_ = specs_->GetEntry("USER_FOLDER").text;
  // emplace keeps a slider value that is already set, so the initial values fill gaps only. The
  // GPU slider is then overwritten with the stored setting; atoi makes text without a number 0,
  // the optimal profile.
  for (const auto& [type, value] : params.initialSliderValues) sliders_.emplace(type, value);
  sliders_["GPU"] = std::atoi(UserDefaults::GetString(kGpuProfileKey).c_str());
  FpsTracker::CreateOnce();
  // Needs the tracker from the line above; without one it would do nothing.
  FpsResume();

  Json::Value document;
  bool debugUsed = false;
  if (!debugText.empty()) {
    Log("[Init] Debug JSON exists, using debug configuration.");
    if (ParseProfileJson(debugText, document)) {
      Log("[Init] Debug JSON read successfully.");
      debugUsed = true;
    } else {
      LogError("[Init] Debug JSON is corrupted.");
      document = Json::Value();
    }
  } else {
    Log("[Init] Test JSON does not exist: %s", debugText.c_str());
  }

  // Must precede the choice, since it deletes a saved file left by another version of the game.
  CheckVersion(params.clientId);
  // A debug document that parsed is used without looking at its library version or at the saved
  // file.
  const bool result = debugUsed || ChooseConfiguration(params.profileText, document);
  if (result) {
    ApplyProfiles(Member(document, "profiles"));
    Log("[Init] Loaded profiles: %s", DescribeProfiles().c_str());
    const Json::Value& file = Member(Member(document, "header"), "file_version");
    std::int64_t fileVersion = 0;
    if (!file.isNull()) {
      // A version that is not a number becomes 0 and one beyond 32 bits is held at the limit. If
      // the header names none, the member keeps its previous value.
      configurationVersion_ = HeaderInteger(file, fileVersion) ? kiv::SaturateInt32(fileVersion) : 0;
    }
  } else {
    configurationVersion_ = -1;
  }

  // The realtime server switches correction on even without a profile for it, so that values sent
  // by the tuning tool can be seen.
  colorCorrection_ = selected_.count("ColorCorrection") != 0 || GameOptionsDebug::IsEnabled("enable_realtime_server");
  // Comes after the profiles, because the matrices are computed from the option values. A store
  // that exists already is kept as it is.
  ColorCorrection::CreateOnce(options_.get());
  PostDebugReport(0, nullptr);
  DumpProfiles();
  initialized_.store(result, std::memory_order_release);
  Log("[Init] GameOptions Initialize done = %d", result ? 1 : 0);
  return result;
}

// Compares the client identifier with the one stored at the last start. On a difference the e-tag,
// the saved configuration and the stored dynamic specs go, so nothing from the other version is
// mixed in; the new identifier is stored last.
void GameOptions::CheckVersion(const std::string& clientId) {
  const std::string key = VersionKey(clientId);
  if (key == UserDefaults::GetString(kGameVersionKey)) return;
  Log("[Init] New version or data cleared.");
  UserDefaults::Remove(kEtagKey);
  File::Delete(userFolder_ + "/" + kSavedFile);
  UserDefaults::Remove(kDynamicSpecsKey);
  UserDefaults::SetString(kGameVersionKey, key);
}

// Tries the saved file, then the shipped text, and requires library version 1 of either. A saved
// file of another library version is passed over but not deleted. When neither will do, the
// document is left null.
bool GameOptions::ChooseConfiguration(const std::string& shippedText, Json::Value& document) {
  const std::string saved = userFolder_ + "/" + kSavedFile;
  if (File::Exists(saved)) {
    Log("[Init] Using local saved configuration version: %s", userFolder_.c_str());
    document = Json::Value();
    if (!ParseProfileJson(File::Read(saved), document)) {
      // Dropping the e-tag makes the next refresh download the configuration again.
      LogError("[Init] Corrupted saved JSON. Removing corrupted files.");
      UserDefaults::Remove(kEtagKey);
      File::Delete(saved);
    } else if (LibraryVersionIsOne(document)) {
      return true;
    } else {
      AssertNote(__LINE__);
    }
  }
  Log("[Init] Using local configuration version from resources.");
  document = Json::Value();
  if (ParseProfileJson(shippedText, document) && LibraryVersionIsOne(document)) return true;
  AssertNote(__LINE__);
  document = Json::Value();
  return false;
}

void GameOptions::ApplyProfiles(const Json::Value& profiles) {
  if (!profiles.isObject()) return;
  // The types are handled in the order of their names, for example CPU, GPU, MEM.
  for (const std::string& type : profiles.getMemberNames()) ApplyProfileType(type, profiles[type]);
}

void GameOptions::ApplyProfileType(const std::string& type, const Json::Value& entry) {
  profileTypes_.push_back(type);
  if (entry.isNull()) return;

  // An alternative holds when it is empty or no list, or when each of its groups that is not
  // empty is a list with a true condition.
  const auto alternativeHolds = [this](const Json::Value& alternative) {
    // Conditions nest three deep: any alternative suffices, each of its groups must hold, and a
    // group holds by any one condition. [[["a","b"],["c"]],[["d"]]] therefore means (a or b) and
    // c, or else d.
    if (!IsList(alternative) || IsEmpty(alternative)) return true;
    for (const Json::Value* group : Elements(alternative)) {
      if (IsEmpty(*group)) continue;
      if (!IsList(*group)) return false;
      bool any = false;
      for (const Json::Value* condition : Elements(*group)) {
        if (specs_->EvaluateCondition(Text(*condition))) {
          any = true;
          break;
        }
      }
      if (!any) return false;
    }
    return true;
  };
  // The first candidate whose conditions are empty or have an alternative that holds.
  std::string chosen;
  std::string name;
  bool matched = false;
  const Json::Value& selection = Member(entry, "selection");
  if (selection.isArray()) {
    // Order decides: the first candidate that holds wins, so one with empty conditions hides all
    // that come after it.
    for (const Json::Value* candidate : Elements(selection)) {
      if (!candidate->isObject() || candidate->empty()) continue;
      // A candidate is an object whose first member gives the profile's name and its conditions.
      const Json::Value& conditions = *candidate->begin();
      bool holds = IsEmpty(conditions);
      for (const Json::Value* alternative : Elements(conditions)) holds = holds || alternativeHolds(*alternative);
      if (holds) {
        name = candidate->begin().name();
        matched = true;
        break;
      }
    }
  }

  if (matched) {
    matched_[type] = name;
    chosen = name;
    const Json::Value& ranking = Member(entry, "priority");
    // Above 0 the slider asks for the better profile, below 0 for that many steps down the
    // ranking, and 0 keeps the matched one. Any positive value goes up a single step.
    const std::int32_t slider = sliders_.count(type) ? sliders_.at(type) : 0;
    std::int32_t steps = 0;
    bool betterTaken = false;
    bool ranked = false;
    std::string current = name;
    std::set<std::string> walked;
    // Down the ranking: each profile's list names the one better (first, from the matched
    // profile's list only) and the ones below it, nearest first; the walk goes on from the last
    // one named and ends at an empty name, a profile without a list, a list that names none
    // below, or a profile walked before.
    while (walked.insert(current).second) {
      const Json::Value& list = Member(ranking, current.c_str());
      if (!IsList(list)) break;
      ranked = true;
      const std::vector<const Json::Value*> elements = Elements(list);
      bool ends = false;
      bool moved = false;
      for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string element = Text(*elements[i]);
        if (i == 0) {
          if (!betterTaken && !element.empty()) {
            better_[type] = element;
            if (slider > 0) chosen = element;
          }
          // Set even when the first name is empty, so that a lower profile's list cannot supply
          // the better one.
          betterTaken = true;
          continue;
        }
        if (element.empty()) {
          ends = true;
          // The names left in this list are still taken; the walk ends after it.
          continue;
        }
        lower_[type].push_back(element);
        current = element;
        moved = true;
        // In the example above a slider of -1 picks "low" and stops stepping. A slider of -5
        // reaches "min" with steps at -2, the lowest there is.
        if (slider < 0 && steps != slider) {
          chosen = element;
          --steps;
        }
      }
      if (ends || !moved) break;
    }
    if (ranked && type == "GPU") {
      sliderPosition_ = steps;
      // The lower profiles, the better one if there is any, and the matched one itself: 2 + 1 + 1
      // = 4 positions in the example.
      sliderStepCount_ = static_cast<std::int32_t>(lower_[type].size()) + (better_.count(type) ? 1 : 0) + 1;
    }
  }

  // The type's defaults, then the chosen profile's overrides over them.
  const Json::Value& defaults = Member(entry, "defaults");
  if (defaults.isArray() && !defaults.empty()) {
    // The defaults are a list of [key, value] pairs under "Default" in the first element; shorter
    // entries are skipped and further parts ignored.
    for (const Json::Value* effect : Elements(Member(defaults[0], "Default"))) {
      if (!IsList(*effect)) continue;
      const std::vector<const Json::Value*> parts = Elements(*effect);
      if (parts.size() < 2) continue;
      AddEffect(*options_, Text(*parts[0]), *parts[1]);
    }
  }
  // Without a match the defaults stay in force but no selection is recorded, and
  // GetSelectedProfile answers "0".
  if (chosen.empty()) return;
  const Json::Value& overrides = Member(Member(entry, "overrides"), chosen.c_str());
  if (overrides.isObject()) {
    for (auto it = overrides.begin(); it != overrides.end(); ++it) AddEffect(*options_, it.name(), *it);
  }
  selected_[type] = chosen;
}

// The JSON type picks the setter, so 1 is stored as an integer and 1.0 as a float. Integers beyond
// 32 bits, nulls, lists and objects are not stored and give false.
bool GameOptions::AddEffect(OptionTable& table, const std::string& key, const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
      if (!value.isInt()) return false;
      table.SetInt(key, value.asInt());
      return true;
    case Json::realValue:
      table.SetFloat(key, static_cast<float>(value.asDouble()));
      return true;
    case Json::stringValue:
      table.SetText(key, value.asString());
      return true;
    case Json::booleanValue:
      table.SetBool(key, value.asBool());
      return true;
    default:
      return false;
  }
}

std::string GameOptions::GetSelectedProfile(const std::string& type) const {
  const auto found = selected_.find(type);
  return found == selected_.end() ? std::string("0") : found->second;
}

std::string GameOptions::DescribeProfiles() const {
  std::string out;
  for (const auto& [type, profile] : selected_) {
    const auto sliderAt = sliders_.find(type);
    const std::int32_t slider = sliderAt == sliders_.end() ? 0 : sliderAt->second;
    out += type + ":\n";
    out += " loaded: " + profile;
    if (slider >= 1) {
      out += " (better quality)";
    } else if (slider < 0) {
      char steps[16];
      std::snprintf(steps, sizeof steps, "%d", sliderPosition_);
      out += std::string(" (better performance) : ") + steps + " profiles down";
    } else {
      out += " (optimal)";
    }
    out += "\n slider: NONE <-> ";
    const auto lowerAt = lower_.find(type);
    if (lowerAt != lower_.end()) {
      // The lower profiles are kept nearest first and printed in reverse, so the line runs from
      // worst to best: NONE <-> min <-> low <-> mid (optimal) <-> high (Better Quality).
      for (auto it = lowerAt->second.rbegin(); it != lowerAt->second.rend(); ++it) out += *it + " <-> ";
    }
    const auto matchedAt = matched_.find(type);
    const auto betterAt = better_.find(type);
    out += (matchedAt == matched_.end() || matchedAt->second.empty() ? std::string("NONE") : matchedAt->second) +
           " (optimal) <-> " + (betterAt == better_.end() ? std::string("NONE") : betterAt->second) +
           " (Better Quality)\n";
  }
  return out;
}

std::vector<float> GameOptions::GetList(const std::string& tag) const {
  const ColorCorrection* store = ColorCorrection::Instance();
  // Without colour correction or a store the result is the identity, so callers get 16 values in
  // every case.
  const ColorMatrix::Values values = colorCorrection_ && store ? store->GetMatrix(tag) : ColorMatrix::Default().values;
  return std::vector<float>(values.begin(), values.end());
}

void GameOptions::UpdateColorMatrix(const std::string& tag) {
  if (ColorCorrection* store = ColorCorrection::Instance()) {
    store->UpdateMatrix(tag, options_.get());
  } else {
    Log("[CC] UpdateMatrix %s", tag.c_str());
  }
}

// Adds to `out` without clearing it. Empty pieces are kept: "a,,b" split at "," gives "a", "" and
// "b", and an empty text gives one empty piece.
void GameOptions::SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out) {
  // An empty separator is found at every position without moving forward, so the loop below would
  // never end.
  if (separator.empty()) {
    out.push_back(text);
    return;
  }
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    out.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  out.push_back(text.substr(start));
}
