#include "Legal/Restrictions.h"

#include <algorithm>

#include "text/Json.h"

namespace Legal {
namespace {

struct Restriction {
  std::string name;
  std::int32_t id;
  std::int32_t baseId;
};

// Ordered by name, as the lookup by name searches it. Built once and never destroyed, so the names
// it hands out stay valid to the end of the process.
const std::vector<Restriction>& Table() {
  static const std::vector<Restriction>* const kTable = [] {
    auto* table = new std::vector<Restriction>{
        {"require_age_gate", 0, 0},
        {"require_age_gate_1", 1, 0},
        {"require_age_gate_1_1", 2, 0},
        {"require_age_disclaimer", 3, 3},
        {"require_disclaimer", 4, 4},
        {"require_softlaunch_specific_message", 5, 5},
        {"forbid_remote_notifications", 6, 6},
        {"forbid_remote_notifications_9_1", 7, 6},
        {"forbid_local_notifications", 8, 8},
        {"forbid_purchase_incentives", 9, 9},
        {"forbid_purchase_incentives_11", 10, 9},
        {"forbid_purchase_incentives_13", 11, 9},
        {"forbid_purchase_incentives_22", 12, 9},
        {"forbid_purchase_incentives_39", 13, 9},
        {"forbid_membership_purchase", 14, 14},
        {"forbid_percent_free_iap", 15, 15},
        {"require_currency_tutorial", 16, 16},
        {"forbid_public_personal_info", 17, 17},
        {"forbid_chat", 18, 18},
        {"forbid_social_features", 19, 19},
        {"forbid_social_features_26", 20, 19},
        {"forbid_social_features_27", 21, 19},
        {"forbid_social_features_28", 22, 19},
        {"forbid_social_features_29", 23, 19},
        {"forbid_social_features_30", 24, 19},
        {"forbid_social_features_31", 25, 19},
        {"forbid_social_features_32", 26, 19},
        {"forbid_social_features_33", 27, 19},
        {"forbid_social_features_34", 28, 19},
        {"forbid_social_features_35", 29, 19},
        {"forbid_social_features_36", 30, 19},
        {"forbid_personal_data_tracking", 31, 31},
        {"forbid_personal_data_tracking_40", 32, 31},
        {"forbid_personal_data_tracking_40_1", 33, 31},
        {"forbid_personal_data_tracking_40_2", 34, 31},
        {"forbid_personal_data_tracking_41", 35, 31},
        {"forbid_personal_data_tracking_41_1", 36, 31},
        {"forbid_personal_data_tracking_41_2", 37, 31},
        {"forbid_personal_data_tracking_46", 38, 31},
        {"forbid_personal_data_tracking_46_1", 39, 31},
        {"forbid_personal_data_tracking_46_2", 40, 31},
        {"require_real_id_registration", 41, 41},
        {"forbid_unregistered_access_after_period", 42, 42},
        {"forbid_unregistered_iap", 43, 43},
        {"require_parental_approval", 44, 44},
        {"check_parental_consent", 45, 45},
        {"standard_parental_info", 46, 46},
        {"specific_parental_info", 47, 47},
        {"forbid_gatcha_direct_sale", 48, 48},
        {"forbid_shop_promos", 49, 49},
        {"forbid_gps_geoloc_use", 50, 50},
        {"forbid_gps_geoloc_use_49", 51, 50},
        {"forbid_gps_geoloc_use_49_1", 52, 50},
        {"forbid_promo_tags", 53, 53},
        {"forbid_access_popup", 54, 54},
        {"forbid_ads", 55, 55},
        {"forbid_ads_48", 56, 55},
        {"forbid_ads_48_1", 57, 55},
        {"forbid_access_daily_time_limit", 58, 58},
        {"forbid_access_daily_time_limit_51", 59, 58},
        {"forbid_access_daily_time_limit_51_1", 60, 58},
        {"forbid_access_night_time", 61, 61},
        {"forbid_access_night_time_52", 62, 61},
        {"forbid_access_night_time_52_1", 63, 61},
        {"require_after_age_gate_disclaimer", 64, 64},
        {"require_after_age_gate_disclaimer_3", 65, 64},
        {"require_after_age_gate_disclaimer_4", 66, 64},
        {"has_daily_time_limit", 67, 67},
        {"has_daily_time_limit_53", 68, 67},
        {"has_daily_time_limit_53_1", 69, 67},
        {"forbid_didomi", 70, 70},
        {"forbid_singular", 71, 71},
        {"forbid_singular_56", 72, 71},
        {"forbid_singular_56_1", 73, 71},
        {"require_store_disclaimer", 74, 74},
        {"forbid_ios_tracking_consent", 75, 75},
        {"require_confirmation_for_targeted_ads", 76, 76},
        {"require_menu_entry_for_targeted_ads", 77, 77},
        {"forbid_targeted_ads", 78, 78},
        {"forbid_targeted_ads_60_1", 79, 78},
        {"require_confirmation_for_cross_border_transfer", 80, 80},
        {"forbid_gender_tracking", 81, 81},
        {"forbid_gender_tracking_63", 82, 81},
        {"forbid_gender_tracking_63_1", 83, 81},
    };
    std::sort(table->begin(), table->end(), [](const Restriction& a, const Restriction& b) { return a.name < b.name; });
    return table;
  }();
  return *kTable;
}

const Restriction* FindById(std::int32_t id) {
  for (const Restriction& entry : Table()) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

}  // namespace

std::int32_t GetRestrictionId(const std::string& name) {
  const std::vector<Restriction>& table = Table();
  const auto found =
      std::lower_bound(table.begin(), table.end(), name,
                       [](const Restriction& entry, const std::string& key) { return entry.name < key; });
  return found != table.end() && found->name == name ? found->id : kNoRestriction;
}

const std::string& GetRestrictionName(std::int32_t id) {
  static const std::string* const kNone = new std::string();
  const Restriction* entry = FindById(id);
  return entry != nullptr ? entry->name : *kNone;
}

std::int32_t GetRestrictionBaseId(std::int32_t id) {
  const Restriction* entry = FindById(id);
  return entry != nullptr ? entry->baseId : kNoRestriction;
}

std::string RestrictionListToJson(const std::vector<std::int32_t>& list) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("restrictionList");
  writer.StartArray();
  for (const std::int32_t id : list) {
    const std::string& name = GetRestrictionName(id);
    writer.StartObject();
    writer.Key("name");
    writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace Legal
