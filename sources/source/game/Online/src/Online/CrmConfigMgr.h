#pragma once
// CrmConfigMgr: the CRM configuration manager: the language the CRM content is asked for, and
// whether its start-up task has run (started) or still waits (pending).
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

class CrmConfigMgr {
 public:
  CrmConfigMgr();
  virtual ~CrmConfigMgr();
  CrmConfigMgr(const CrmConfigMgr&) = delete;
  CrmConfigMgr& operator=(const CrmConfigMgr&) = delete;
  // The manager while it lives; null otherwise.
  static CrmConfigMgr* Instance();

  // The language code the CRM content is asked for ("en", "zt", "la" ...).
  void SetLanguage(const std::string& code) { language_ = code; }
  const std::string& Language() const { return language_; }
  // The design data's initial values: under the document's root, the "InitialValueItem" elements
  // of "GameInitialValues" and then the "AdditionalValues" elements of "GameAdditionalValues",
  // each an "id" and a decimal "value" (0 when missing). By id, ignoring ASCII case: "coins" (an
  // initial value only) the starting coins; one containing "revive_prices_in_rings_element_" a
  // revive price, appended in document order; "seconds_time_reseted"; "timer_manager_sync_period".
  // Any other id is logged at error level and skipped.
  void ReadInitialValues(const pugi::xml_document& document);

  // Releases the start-up task that waits for the device information.
  virtual void ClearPendingTask() { pending = false; }

  bool started = false;
  bool pending = false;
  // The online configuration's "timer_manager_sync_period": the wait between two server-time checks
  // of the frame (ms); 0 until the design data or an applied configuration sets it.
  std::int32_t syncPeriodMs = 0;

  // The online game configuration's section "inventory": the revive prices in rings
  // ("revive_prices_in_rings" with its "revive_prices_in_rings_element_%d" entries; empty until
  // configured) and the seconds a revive after the time ran out gives back ("seconds_time_reseted";
  // 0 until configured).
  std::vector<std::int32_t> revivePrices;
  std::int32_t secondsTimeReseted = 0;
  // The coins a new player starts with (the initial value "coins"; 0 until read).
  std::int32_t initialCoins = 0;

 private:
  std::string language_;
};
