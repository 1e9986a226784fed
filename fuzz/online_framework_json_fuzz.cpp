// The online framework's readers of outside JSON, over arbitrary text: the conversion of a JSON
// object into a tracking event (the game options' events, the search-ads attribution) and the CRM
// configuration monitors' path readers over the configuration notice. Invariants: a converted
// event holds one parameter per scalar member at most, of the kind the member has.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "OnlineFramework/OnlineFramework.h"
#include "OnlineFramework/detections/InGameBrowserNotification.h"
#include "OnlineFramework/detections/LimitationPopupNotification.h"
#include "OnlineFramework/utils/Utils.h"
#include "core/Log.h"
#include "fuzz_check.h"
#include "tracking/Event.h"
#include "vtwebtools/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  vtotv3::JsonDocument document;
  OnlineFramework::ParseTrackingJson(text, document);
  const std::shared_ptr<vtotv3::Event> event = OnlineFramework::MakeTrackingEvent(119453, document);
  fuzz::Check(static_cast<bool>(event) == (document.IsObject() && !document.ObjectEmpty()));
  if (event) {
    const vtotv3::JsonValue& parameters = event->GetRoot()["data"];
    fuzz::Check(parameters.IsObject() && parameters.MemberCount() <= document.MemberCount());
    for (auto member = parameters.MemberBegin(); member != parameters.MemberEnd(); ++member)
      fuzz::Check(!member->value.IsNull() && !member->value.IsObject() && !member->value.IsArray());
  }

  Json::Value notice;
  if (vtwebtools::JsonReader::Parse(notice, text) == 0) {
    LimitationPopupNotification::CrmCallback(nullptr, true, notice);
    InGameBrowserNotification::CrmStaticCallback(nullptr, true, notice);
    const std::optional<bool> popup = LimitationPopupNotification::ReadSwitch(notice);
    if (popup) fuzz::Check(onlineframework::LimitationPopupEnabled().load() == *popup);
    onlineframework::SwitchAt(notice, {"config_object", "game", "helpshift", "enabled"});
  }
  return 0;
}
