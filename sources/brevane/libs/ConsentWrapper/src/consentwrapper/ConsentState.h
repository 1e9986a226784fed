#pragma once
// The consent service's catalogue (its purposes, vendors and texts) and the user's stored choices
// with their state file: a JSON object
//
//   {"version": 1, "purposes": {"cookies": true, ...}, "vendors": {"101": false, ...}}
//
// The file is outside bytes: one that does not parse, has another version or holds a value that is
// not a boolean is no choice at all. Ids the catalogue does not know are skipped; known ids the
// file leaves out are disabled.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace consentwrapper {

inline constexpr std::int32_t kConsentStateVersion = 1;

// The purposes, in the order the game checks them.
const std::vector<std::string>& ConsentPurposes();

struct ConsentVendor {
  std::string id;
  bool iab = false;  // registered with the IAB framework (else a vendor of the game's own)
};
const std::vector<ConsentVendor>& ConsentVendors();
// The catalogue's vendor that stands for the game's own tracking: refused, no tracking event is
// kept or sent.
inline constexpr char kTrackingVendorId[] = "brevane-tracking";

// The languages of the text table, and the texts of one key by language (null for an unknown key).
const std::vector<std::string>& ConsentLanguages();
const std::map<std::string, std::string>* ConsentTexts(const std::string& key);

// Every purpose and vendor of the catalogue, enabled or not.
struct ConsentChoices {
  std::map<std::string, bool> purposes;
  std::map<std::string, bool> vendors;

  // Every purpose and vendor set to value.
  static ConsentChoices All(bool value);
  // Some enabled and some not.
  bool IsPartial() const;
  bool operator==(const ConsentChoices&) const = default;
};

// The choices of a state file; none when the bytes are not a state file. skipped, when given,
// counts the ids the catalogue does not know.
std::optional<ConsentChoices> ReadConsentState(std::string_view bytes, std::size_t* skipped = nullptr);
std::string WriteConsentState(const ConsentChoices& choices);

}  // namespace consentwrapper
