// The data-centre selection's readers of outside bytes: change messages ("alter_DC" gifts) and the
// entries of the data-centre list, from arbitrary JSON texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "online-client/services/DataCenterSelector.h"
#include "vtwebtools/Json.h"
#include "fuzz_check.h"

// Parses the input as JSON once and hands the same document to both readers: whole as a change
// message, then, if it is an array, element by element as data centres. Text that does not parse
// ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Json::Value document;
  if (vtwebtools::JsonReader::Parse(document, std::string_view(reinterpret_cast<const char*>(data), size)) != 0)
    return 0;
  const DataCenterSelector::ChangeMessage change = DataCenterSelector::ReadChangeMessage(document);
  if (change.kind != DataCenterSelector::ChangeMessage::kNone) {
    fuzz::Check(document.isObject() && document["gift_type"] == "alter_DC");
    if (change.kind == DataCenterSelector::ChangeMessage::kSwitch) fuzz::Check(document["dataCenterName"].isString());
  } else {
    // Arrays must land here, since any other kind requires an object.
    fuzz::Check(change.dataCenterName.empty());
  }
  if (document.isArray()) {
    for (const Json::Value& entry : document) {
      // A new object for each entry, so nothing carries over from the one before.
      DataCenter parsed;
      const std::int32_t result = DataCenterSelector::ParseDataCenters(parsed, entry);
      fuzz::Check(result == 0 || result == -24);
      if (result == 0) fuzz::Check(entry.isObject() && entry["preferred"].isBool());
    }
  }
  return 0;
}
