// The CRM's configuration section and pointcuts from outside: the bytes, when they are JSON, are
// applied as a configuration (Reset, then Initialize), then fired as the arguments of a few
// pointcuts named by the document and by the manager's table, and the actions are dispatched. Each
// campaign entry is also read alone. Nothing may throw, and every answer stays in its set.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "crm/CrmCampaign.h"
#include "crm/CrmManager.h"
#include "crm/CrmTracking.h"
#include "fuzz_check.h"
#include "vtwebtools/Json.h"

namespace {

// Never destroyed: the manager saves on destruction, which must not run among the process's exit
// destructors (the log writer it uses is gone by then).
CrmManager& Manager() {
  static const std::shared_ptr<CrmManager>& manager = *new std::shared_ptr<CrmManager>([] {
    SetCrmEventSink([](const std::shared_ptr<vtotv3::Event>&) { return 1; });
    std::shared_ptr<CrmManager> made = CrmManager::CreateInstance();
    made->clock = [] { return 1'700'000'000u; };
    return made;
  }());
  return *manager;
}

void Heard(void* context, bool, const Json::Value& arguments) {
  fuzz::Check(arguments.isObject());
  ++*static_cast<int*>(context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Json::Value document;
  if (vtwebtools::JsonReader::Parse(document, std::string_view(reinterpret_cast<const char*>(data), size)) != 0)
    return 0;
  CrmManager& manager = Manager();
  static int heard = 0;
  for (const int type : {6, 7, 9, 11, 12, 16, 17}) manager.AddListener(type, Heard, &heard);

  if (document.isObject() && document.isMember("pointcut_actions") && document["pointcut_actions"].isArray()) {
    for (const Json::Value& entry : document["pointcut_actions"]) {
      CrmCampaign campaign(&manager, true);
      const std::int32_t code = campaign.Parse(entry);
      fuzz::Check(code == 0 || code == -34);
      fuzz::Check(campaign.actionArguments.isObject());
      if (code == 0) fuzz::Check(campaign.actionArguments["campaign_id"].isString());
      fuzz::Check(campaign.MatchPointcut("p", document) == 0 || campaign.matchedConditions.empty());
    }
  }

  manager.Reset();
  const std::int32_t code = manager.Initialize(document, true);
  fuzz::Check(code == 0 || code == -34 || code == -44);
  fuzz::Check((code == 0) == CrmManager::IsInitialized());

  // Pointcut names: the first pointcut entry's name of each campaign, and two of the table.
  std::vector<std::string> names = {"level_up", "enter_section"};
  if (document.isObject() && document["pointcut_actions"].isArray()) {
    for (const Json::Value& entry : document["pointcut_actions"]) {
      if (!entry.isObject() || !entry["pointcuts"].isArray() || entry["pointcuts"].empty()) continue;
      const Json::Value& first = entry["pointcuts"][0];
      if (first.isObject() && first["name"].isString()) names.push_back(first["name"].asString());
      if (names.size() > 8) break;
    }
  }
  const Json::Value& arguments = document.isObject() && document.isMember("args") ? document["args"] : document;
  for (const std::string& name : names) {
    for (const bool online : {true, false}) {
      bool fired = false;
      const std::int32_t result = manager.Trigger(name, fired, online, arguments, online ? 1'700'000'100 : 0);
      fuzz::Check(result == 0 || result == -47);
      fuzz::Check(!fired || result == 0);
    }
  }
  manager.Update();
  return 0;
}
