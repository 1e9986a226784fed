#include "GO/GameOptions/GameOptions.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <set>
#include <utility>

namespace {
GameOptions* g_instance = nullptr;

// The member of a non-empty object, else null; never inserts.
const Json::Value& Member(const Json::Value& value, const char* name) {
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
    out = value.isInt64() ? value.asInt64() : std::numeric_limits<std::int64_t>::max();
  } else if (value.isDouble()) {
    const double d = value.asDouble();
    if (!std::isfinite(d)) return false;
    out = static_cast<std::int64_t>(std::trunc(std::clamp(d, -9.0e18, 9.0e18)));
  } else {
    return false;
  }
  return true;
}

std::int32_t ToInt32(std::int64_t n) {
  if (n < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (n > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(n);
}

// The profile file reader: comments refused, the root an object or an array; false for any other
// text and for one nested past the reader's depth limit (where it throws).
bool ParseProfileJson(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

GameOptions::GameOptions() : specs_(std::make_unique<CDeviceSpecs>()) { g_instance = this; }

GameOptions::~GameOptions() {
  if (g_instance == this) g_instance = nullptr;
}

GameOptions* GameOptions::Instance() { return g_instance; }

void GameOptions::SetDeviceSpecs(std::unique_ptr<CDeviceSpecs> specs) {
  if (specs) specs_ = std::move(specs);
}

bool GameOptions::Initialize(const std::string& clientId, const std::string& profileText,
                             const std::map<std::string, std::int32_t>& sliderValues) {
  clientId_ = clientId;
  profileText_ = profileText;
  selected_.clear();
  matched_.clear();
  better_.clear();
  lower_.clear();
  profileTypes_.clear();
  sliders_ = sliderValues;
  sliderPosition_ = 0;
  sliderStepCount_ = 0;
  configurationVersion_ = 0;
  options_ = std::make_unique<OptionTable>();
  bool result = true;
  if (!profileText.empty()) {
    Json::Value root;
    if (!ParseProfileJson(profileText, root)) {
      configurationVersion_ = -1;
      result = false;
    } else {
      const Json::Value& header = Member(root, "header");
      std::int64_t version = 0;
      if (!HeaderInteger(Member(header, "library_version"), version) || version != 1) {
        // A file of another format: none of its profiles can be trusted.
        std::printf("assert %s, %d, %s", __FILE__, __LINE__, "Initialize");
        configurationVersion_ = -1;
      } else {
        ApplyProfiles(Member(root, "profiles"));
        std::int64_t fileVersion = 0;
        const Json::Value& file = Member(header, "file_version");
        if (!file.isNull()) configurationVersion_ = HeaderInteger(file, fileVersion) ? ToInt32(fileVersion) : 0;
      }
    }
  }
  colorCorrection_ = selected_.count("ColorCorrection") != 0;
  return result;
}

void GameOptions::ApplyProfiles(const Json::Value& profiles) {
  if (!profiles.isObject()) return;
  for (const std::string& type : profiles.getMemberNames()) ApplyProfileType(type, profiles[type]);
}

void GameOptions::ApplyProfileType(const std::string& type, const Json::Value& entry) {
  profileTypes_.push_back(type);
  if (entry.isNull()) return;

  // An alternative holds when it is empty or no list, or when each of its groups that is not
  // empty is a list with a true condition.
  const auto alternativeHolds = [this](const Json::Value& alternative) {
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
    for (const Json::Value* candidate : Elements(selection)) {
      if (!candidate->isObject() || candidate->empty()) continue;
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
          betterTaken = true;
          continue;
        }
        if (element.empty()) {
          ends = true;
          continue;
        }
        lower_[type].push_back(element);
        current = element;
        moved = true;
        if (slider < 0 && steps != slider) {
          chosen = element;
          --steps;
        }
      }
      if (ends || !moved) break;
    }
    if (ranked && type == "GPU") {
      sliderPosition_ = steps;
      sliderStepCount_ = static_cast<std::int32_t>(lower_[type].size()) + (better_.count(type) ? 1 : 0) + 1;
    }
  }

  // The type's defaults, then the chosen profile's overrides over them.
  const Json::Value& defaults = Member(entry, "defaults");
  if (defaults.isArray() && !defaults.empty()) {
    for (const Json::Value* effect : Elements(Member(defaults[0], "Default"))) {
      if (!IsList(*effect)) continue;
      const std::vector<const Json::Value*> parts = Elements(*effect);
      if (parts.size() < 2) continue;
      AddEffect(*options_, Text(*parts[0]), *parts[1]);
    }
  }
  if (chosen.empty()) return;
  const Json::Value& overrides = Member(Member(entry, "overrides"), chosen.c_str());
  if (overrides.isObject()) {
    for (auto it = overrides.begin(); it != overrides.end(); ++it) AddEffect(*options_, it.name(), *it);
  }
  selected_[type] = chosen;
}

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

std::vector<float> GameOptions::GetList(const std::string& name) const {
  const auto found = lists_.find(name);
  return found == lists_.end() ? std::vector<float>() : found->second;
}
