/*
 * Holds the constant consent catalogue and converts choices to and from the JSON state file. The
 * tables are function-local statics, built on first use and never changed, so references and
 * pointers into them stay valid and can be read from several threads. ConsentChoices::All turns
 * the catalogue into a full set of entries, and ReadConsentState overlays the file's values on
 * such a set, which keeps unknown ids out and fills in missing ones. WriteConsentState writes the
 * shape that ReadConsentState accepts.
 */
#include "consentwrapper/ConsentState.h"

#include "text/Json.h"

namespace consentwrapper {

namespace {

using TextTable = std::map<std::string, std::map<std::string, std::string>>;

// A key added here should have an "en" text, because GetTranslatedText falls back to it and
// returns nothing when that is missing too.
const TextTable& Texts() {
  static const TextTable table = {
      {"notice.title",
       {{"en", "Your privacy"}, {"fr", "Votre vie privée"}, {"de", "Ihre Privatsphäre"}, {"es", "Tu privacidad"}}},
      {"notice.text",
       {{"en", "We and our partners use your data to measure and improve the game and to show ads."},
        {"fr",
         "Nous et nos partenaires utilisons vos données pour mesurer et améliorer le jeu et afficher des "
         "publicités."},
        {"de",
         "Wir und unsere Partner nutzen Ihre Daten, um das Spiel zu messen und zu verbessern und Werbung zu "
         "zeigen."},
        {"es", "Nosotros y nuestros socios usamos tus datos para medir y mejorar el juego y mostrar anuncios."}}},
      {"notice.agree", {{"en", "Agree"}, {"fr", "Accepter"}, {"de", "Zustimmen"}, {"es", "Aceptar"}}},
      {"notice.disagree", {{"en", "Disagree"}, {"fr", "Refuser"}, {"de", "Ablehnen"}, {"es", "Rechazar"}}},
      {"notice.learn_more",
       {{"en", "Learn more"}, {"fr", "En savoir plus"}, {"de", "Mehr erfahren"}, {"es", "Más información"}}},
      {"preferences.title",
       {{"en", "Privacy settings"},
        {"fr", "Paramètres de confidentialité"},
        {"de", "Datenschutzeinstellungen"},
        {"es", "Ajustes de privacidad"}}},
      {"preferences.save",
       {{"en", "Save my choices"},
        {"fr", "Enregistrer mes choix"},
        {"de", "Auswahl speichern"},
        {"es", "Guardar mis opciones"}}},
      {"preferences.agree_all",
       {{"en", "Agree to all"}, {"fr", "Tout accepter"}, {"de", "Allen zustimmen"}, {"es", "Aceptar todo"}}},
      {"preferences.disagree_all",
       {{"en", "Disagree to all"}, {"fr", "Tout refuser"}, {"de", "Alle ablehnen"}, {"es", "Rechazar todo"}}},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& ConsentPurposes() {
  static const std::vector<std::string> purposes = {"cookies", "create_ads_profile", "select_personalized_ads",
                                                    "measure_ad_performance", "market_research"};
  return purposes;
}

// The ids are the keys of the state file: renaming one makes the stored value an unknown id that
// is skipped, and the new id reads as disabled.
const std::vector<ConsentVendor>& ConsentVendors() {
  static const std::vector<ConsentVendor> vendors = {
      {"101", true}, {"102", true}, {"103", true}, {kTrackingVendorId, false}, {"brevane-campaigns", false}};
  return vendors;
}

// Gates which languages can be selected. One added here without texts can be selected but shows
// the English ones.
const std::vector<std::string>& ConsentLanguages() {
  static const std::vector<std::string> languages = {"en", "fr", "de", "es"};
  return languages;
}

// The pointer leads into the static table, so the caller neither frees it nor needs to copy it.
const std::map<std::string, std::string>* ConsentTexts(const std::string& key) {
  const TextTable& table = Texts();
  const auto found = table.find(key);
  return found == table.end() ? nullptr : &found->second;
}

ConsentChoices ConsentChoices::All(bool value) {
  ConsentChoices choices;
  for (const std::string& id : ConsentPurposes()) choices.purposes[id] = value;
  for (const ConsentVendor& vendor : ConsentVendors()) choices.vendors[vendor.id] = value;
  return choices;
}

// Looks at both tables together: all purposes on with a single vendor off is partial. Empty tables
// are not, since neither flag gets set.
bool ConsentChoices::IsPartial() const {
  bool anyOn = false;
  bool anyOff = false;
  for (const auto* table : {&purposes, &vendors}) {
    for (const auto& entry : *table) (entry.second ? anyOn : anyOff) = true;
  }
  return anyOn && anyOff;
}

namespace {

// Reads one table of the file into the known ids of choices; false when a value is not a boolean.
bool ReadTable(const rapidjson::Value& table, std::map<std::string, bool>& known, std::size_t& skipped) {
  for (auto member = table.MemberBegin(); member != table.MemberEnd(); ++member) {
    // May return after some entries were already overwritten, so the caller must drop known when
    // this is false.
    if (!member->value.IsBool()) return false;
    // Built with the explicit length, so a name containing a zero character is compared whole
    // rather than cut short.
    const std::string id(member->name.GetString(), member->name.GetStringLength());
    const auto found = known.find(id);
    if (found == known.end()) {
      ++skipped;
      continue;
    }
    // If an id occurs twice in the file, the later value wins.
    found->second = member->value.GetBool();
  }
  return true;
}

// The object's member of that name; null when it has none.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
  auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

// The map iterates in key order, so equal choices give identical text. The writer must be inside
// an open object when this is called.
void WriteTable(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* name,
                const std::map<std::string, bool>& table) {
  writer.Key(name);
  writer.StartObject();
  for (const auto& [id, enabled] : table) {
    writer.Key(id.data(), static_cast<rapidjson::SizeType>(id.size()));
    writer.Bool(enabled);
  }
  writer.EndObject();
}

}  // namespace

std::optional<ConsentChoices> ReadConsentState(std::string_view bytes, std::size_t* skipped) {
  // Runs on the raw bytes before the parser sees them, so refused input builds no document.
  if (kiv::json::RefusesNesting(bytes, "The stored consent state")) return std::nullopt;
  rapidjson::Document document;
  // Iterative: nesting in the file never deepens the stack.
  document.Parse<rapidjson::kParseIterativeFlag>(bytes.data(), bytes.size());
  if (document.HasParseError() || !document.IsObject()) return std::nullopt;
  const rapidjson::Value* version = Member(document, "version");
  // A missing version, a string "1" and 1.0 are all refused, as IsInt needs a JSON integer; a
  // change to kConsentStateVersion makes existing files count as no choice.
  if (!version || !version->IsInt() || version->GetInt() != kConsentStateVersion) return std::nullopt;
  const rapidjson::Value* purposes = Member(document, "purposes");
  const rapidjson::Value* vendors = Member(document, "vendors");
  // Both tables must be present as objects, though either may be empty: {"version": 1, "purposes":
  // {}, "vendors": {}} is accepted and reads as everything disabled.
  if (!purposes || !purposes->IsObject() || !vendors || !vendors->IsObject()) return std::nullopt;
  ConsentChoices choices = ConsentChoices::All(false);
  // One counter runs through both tables: one unknown purpose and two unknown vendors give 3.
  std::size_t unknown = 0;
  if (!ReadTable(*purposes, choices.purposes, unknown) || !ReadTable(*vendors, choices.vendors, unknown)) {
    return std::nullopt;
  }
  // Written only on success, so a caller's counter keeps its earlier value when the bytes are
  // refused.
  if (skipped) *skipped = unknown;
  return choices;
}

std::string WriteConsentState(const ConsentChoices& choices) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("version");
  writer.Int(kConsentStateVersion);
  WriteTable(writer, "purposes", choices.purposes);
  WriteTable(writer, "vendors", choices.vendors);
  writer.EndObject();
  // Copies by size out of the buffer, which ends with this function.
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace consentwrapper
