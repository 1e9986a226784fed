#pragma once
// A compliance configuration document ("compliancy.json"): versions, legislations with their
// country codes, accepted store types and, per game type name and legislation, restriction blocks
// whose condition lists are given as JSON text.
//
//   std::string text = testkit::ComplianceConfigWriter::Standard().Text();
//   std::string own = testkit::ComplianceConfigWriter()
//                         .Version("21.0.0")
//                         .Legislation("EU", {"FR"})
//                         .StoreTypes({"apple"})
//                         .Restriction("Mixt_Plus", "EU", "forbid_chat", R"([{"max_age":13}])")
//                         .Text();
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class ComplianceConfigWriter {
 public:
  // EU (FR, DE, IT, ES, PL), China (CN) and "RotW"; store types apple and google; version 21.0.0;
  // game type 4 ("Mixt_Plus") with the age gate, tracking, real-name, daily-limit, night-time and
  // consent restrictions.
  static ComplianceConfigWriter Standard();

  ComplianceConfigWriter& Version(std::string legislationVersion);
  ComplianceConfigWriter& Ids(std::string jsonVersion, std::string pid, std::string clientId);
  // Appends the legislation to "LegislationTypes" with its country array.
  ComplianceConfigWriter& Legislation(std::string name, std::vector<std::string> countries);
  ComplianceConfigWriter& StoreTypes(std::vector<std::string> storeTypes);
  // conditions: the JSON text of the restriction's value (normally an array of objects).
  ComplianceConfigWriter& Restriction(std::string gameTypeName, std::string legislation, std::string name,
                                      std::string conditions);

  // The document, members in the order above.
  std::string Text() const;

 private:
  struct Rule {
    std::string gameTypeName;
    std::string legislation;
    std::string name;
    std::string conditions;
  };

  std::string legislationVersion_;
  std::string jsonVersion_;
  std::string pid_;
  std::string clientId_;
  std::vector<std::pair<std::string, std::vector<std::string>>> legislations_;
  std::vector<std::string> storeTypes_;
  bool hasStoreTypes_ = false;
  std::vector<Rule> rules_;
};

}  // namespace testkit
