/*
 * Collects the parts of a compliance document through chained setters and turns them into JSON
 * when Text is called. The setters just store their arguments, and rules may arrive in any order,
 * since Text groups them by game type and legislation. Text leaves the stored parts unchanged, so
 * it can be called again after more have been added.
 */
#include "testkit/ComplianceConfigWriter.h"

#include <map>

#include "text/Json.h"

namespace testkit {
namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed along, so a zero byte inside the text does not cut it short.
void WriteText(JsonWriter& writer, const std::string& text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void TextArray(JsonWriter& writer, const std::vector<std::string>& texts) {
  writer.StartArray();
  for (const std::string& text : texts) WriteText(writer, text);
  writer.EndArray();
}

}  // namespace

// Twelve rules for one game type under three legislation names. "RotW" has rules but no
// Legislation call, so it appears inside the game type's object and not in "LegislationTypes", nor
// does it get a country array.
ComplianceConfigWriter ComplianceConfigWriter::Standard() {
  ComplianceConfigWriter w;
  w.Version("21.0.0")
      .Ids("7", "pid-standard", "client-standard")
      .Legislation("EU", {"FR", "DE", "IT", "ES", "PL"})
      .Legislation("China", {"CN"})
      .StoreTypes({"apple", "google"});
  const std::string game = "Mixt_Plus";
  w.Restriction(game, "EU", "require_age_gate", "[{}]")
      .Restriction(game, "EU", "forbid_personal_data_tracking", R"([{"max_age":16}])")
      .Restriction(game, "EU", "forbid_targeted_ads", R"([{"accepted_targeted_ads":0}])")
      .Restriction(game, "EU", "require_parental_approval", R"([{"registered":1,"max_age":16,"parental_consent":0}])")
      .Restriction(game, "China", "require_age_gate", "[{}]")
      .Restriction(game, "China", "require_real_id_registration", R"([{"registered":0}])")
      .Restriction(game, "China", "has_daily_time_limit", R"([{"registered":1,"max_age":18}])")
      .Restriction(game, "China", "forbid_access_daily_time_limit", R"([{"exceeded_daily_time_limit":1,"max_age":18}])")
      .Restriction(game, "China", "forbid_access_night_time", R"([{"night_time_active":1,"max_age":18}])")
      .Restriction(game, "China", "check_parental_consent", R"([{"registered":1,"requested_parental_consent":1}])")
      .Restriction(game, "RotW", "require_age_gate", "[{}]")
      .Restriction(game, "RotW", "forbid_personal_data_tracking_40", R"([{"max_age":13}])");
  return w;
}

ComplianceConfigWriter& ComplianceConfigWriter::Version(std::string legislationVersion) {
  legislationVersion_ = std::move(legislationVersion);
  return *this;
}

// The three values go out together or not at all: with an empty jsonVersion, Text leaves out the
// pid and client id too.
ComplianceConfigWriter& ComplianceConfigWriter::Ids(std::string jsonVersion, std::string pid, std::string clientId) {
  jsonVersion_ = std::move(jsonVersion);
  pid_ = std::move(pid);
  clientId_ = std::move(clientId);
  return *this;
}

// Adding a name twice lists it twice and writes two members with the same key, as nothing merges
// them.
ComplianceConfigWriter& ComplianceConfigWriter::Legislation(std::string name, std::vector<std::string> countries) {
  legislations_.emplace_back(std::move(name), std::move(countries));
  return *this;
}

ComplianceConfigWriter& ComplianceConfigWriter::StoreTypes(std::vector<std::string> storeTypes) {
  storeTypes_ = std::move(storeTypes);
  // Kept apart from the list so that an empty list given on purpose is still written as
  // "StoreType":[], while a document without this call has no such member.
  hasStoreTypes_ = true;
  return *this;
}

ComplianceConfigWriter& ComplianceConfigWriter::Restriction(std::string gameTypeName, std::string legislation,
                                                            std::string name, std::string conditions) {
  rules_.push_back(Rule{std::move(gameTypeName), std::move(legislation), std::move(name), std::move(conditions)});
  return *this;
}

std::string ComplianceConfigWriter::Text() const {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  if (!legislationVersion_.empty()) {
    writer.Key("LegislationVersion");
    WriteText(writer, legislationVersion_);
  }
  if (!jsonVersion_.empty()) {
    writer.Key("JsonVersion");
    WriteText(writer, jsonVersion_);
    writer.Key("PID");
    WriteText(writer, pid_);
    writer.Key("ClientID");
    WriteText(writer, clientId_);
  }
  writer.Key("LegislationTypes");
  writer.StartArray();
  for (const auto& legislation : legislations_) WriteText(writer, legislation.first);
  writer.EndArray();
  // The country arrays are members of the root object itself, keyed by legislation name and placed
  // beside the fixed keys.
  for (const auto& [name, countries] : legislations_) {
    writer.Key(name.c_str());
    TextArray(writer, countries);
  }
  if (hasStoreTypes_) {
    writer.Key("StoreType");
    TextArray(writer, storeTypes_);
  }
  // Game types, then legislations, in the order each first appears.
  std::vector<std::string> games;
  // The map sorts its keys, so it serves for lookup only and the games vector keeps the order of
  // first appearance. Grouping comes before writing because an object, once closed, cannot be
  // opened again for a later rule.
  std::map<std::string, std::vector<std::string>> legislationsOf;
  for (const Rule& rule : rules_) {
    // This test has to come before the next line, where operator[] creates the missing entry.
    if (legislationsOf.count(rule.gameTypeName) == 0) games.push_back(rule.gameTypeName);
    std::vector<std::string>& names = legislationsOf[rule.gameTypeName];
    bool seen = false;
    for (const std::string& name : names) seen = seen || name == rule.legislation;
    if (!seen) names.push_back(rule.legislation);
  }
  for (const std::string& game : games) {
    writer.Key(game.c_str());
    writer.StartObject();
    for (const std::string& legislation : legislationsOf[game]) {
      writer.Key(legislation.c_str());
      writer.StartObject();
      // Going through the full list again keeps the rules of one block in the order they were
      // added. A restriction given twice for the same game type and legislation is written twice.
      for (const Rule& rule : rules_) {
        if (rule.gameTypeName != game || rule.legislation != legislation) continue;
        writer.Key(rule.name.c_str());
        // The conditions are copied in as they stand, without being parsed, so the caller's text
        // must be valid JSON or the whole document is not. The type argument does not check it.
        writer.RawValue(rule.conditions.data(), rule.conditions.size(), rapidjson::kArrayType);
      }
      writer.EndObject();
    }
    writer.EndObject();
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace testkit
