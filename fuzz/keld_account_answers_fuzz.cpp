// The auth service's account answers: the user record's "credentials" as the credentials list reads
// them (even first byte), and the alias answer of operation 2521 (odd first byte). The rest of the
// input is the answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "fuzz_check.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Nyra_Keld.h"
#include "vtwebtools/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
  Json::Value root;
  const bool parsed = vtwebtools::JsonReader::Parse(root, answer) == 0;

  if ((data[0] & 1) == 0) {
    std::vector<std::string> texts{"kept"};
    const std::int32_t result = Nyra_Keld::ReadCredentials(root, texts);
    fuzz::Check(result == 0 || result == -12);
    if (result != 0) {
      // Nothing is appended from a record that is refused.
      fuzz::Check(texts.size() == 1 && texts[0] == "kept");
      return 0;
    }
    fuzz::Check(root.isObject() && root["credentials"].isArray());
    fuzz::Check(texts.size() == 1 + root["credentials"].size());
    for (Json::ArrayIndex i = 0; i < root["credentials"].size(); ++i) {
      const Json::Value& element = root["credentials"][i];
      if (element.isString()) fuzz::Check(texts[1 + i] == element.asString());
    }
    return 0;
  }

  std::string alias = "before";
  const std::int32_t result = Nyra_Keld::ReadAlias(answer, alias);
  fuzz::Check(result == 0 || result == -24);
  if (result != 0) {
    fuzz::Check(alias.empty() && !(parsed && root.isObject()));
    return 0;
  }
  fuzz::Check(parsed && root.isObject());
  const std::string source = root.isMember("alias") ? NyraUtils::ParameterAsText(root["alias"]) : std::string();
  // Every character is advanced, none added or lost.
  fuzz::Check(alias.size() == source.size());
  return 0;
}
