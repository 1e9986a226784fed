#include "Online/CrmConfigMgr.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Log.h"

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// A decimal integer; 0 for a missing or unreadable value, and held to the 32-bit range.
std::int32_t ParseValue(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

void CrmConfigMgr::ReadInitialValues(const pugi::xml_document& document) {
  const pugi::xml_node root = document.document_element();
  const auto read = [this](const pugi::xml_node& list, const char* element, bool initial) {
    for (const pugi::xml_node& item : list.children(element)) {
      const std::string id = Lower(item.attribute("id").value());
      const std::int32_t value = ParseValue(item.attribute("value").value());
      if (initial && id == "coins") {
        initialCoins = value;
      } else if (id.find("revive_prices_in_rings_element_") != std::string::npos) {
        revivePrices.push_back(value);
      } else if (id == "seconds_time_reseted") {
        secondsTimeReseted = value;
      } else if (id == "timer_manager_sync_period") {
        syncPeriodMs = value;
      } else {
        KIV_LOG(kiv::kLogError, "Unhandled initial value");
      }
    }
  };
  read(root.child("GameInitialValues"), "InitialValueItem", true);
  read(root.child("GameAdditionalValues"), "AdditionalValues", false);
}
