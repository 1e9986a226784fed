// The game tracking manager's parameter storage read from outside bytes (the "params_storage" text
// of the "tracking" record): a text that is not a JSON object of objects is dropped whole; a kept
// one answers every load with integers, floats and texts only, and stays an object of objects
// through a store and a removal.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Profile/AppTrackingManager.h"
#include "fuzz_check.h"
#include "vtwebtools/Json.h"

namespace {

bool ObjectOfObjects(const std::string& text) {
  if (text.empty()) return true;
  Json::Value root;
  if (vtwebtools::JsonReader::Parse(root, text) != 0 || !root.isObject()) return false;
  for (const std::string& key : root.getMemberNames()) {
    if (!root[key].isObject()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static AppTrackingManager* manager = new AppTrackingManager("{\"events\":{}}");
  const std::string text(reinterpret_cast<const char*>(data), size);
  manager->SetParamsStorage(text);
  fuzz::Check(manager->ParamsStorage().empty() || manager->ParamsStorage() == text);
  fuzz::Check(ObjectOfObjects(manager->ParamsStorage()));
  for (const char* key : {"pilvo_message", "single_mission", "tutorial_interaction", ""}) {
    TrackingParams loaded;
    manager->LoadStoredParams(key, loaded);
    for (const auto& [name, value] : loaded.params) {
      fuzz::Check(value != nullptr);
      const vtotv3::Value::Tag tag = value->GetTag();
      fuzz::Check(tag == vtotv3::Value::kInt32 || tag == vtotv3::Value::kFloat || tag == vtotv3::Value::kText);
    }
    manager->StoreParams(key, loaded);
    fuzz::Check(ObjectOfObjects(manager->ParamsStorage()));
    TrackingParams again;
    manager->LoadStoredParams(key, again);
    // Names that are not UTF-8 may come back merged, never more.
    fuzz::Check(again.params.size() <= loaded.params.size());
  }
  manager->RemoveStoredParams("pilvo_message");
  fuzz::Check(ObjectOfObjects(manager->ParamsStorage()));
  return 0;
}
