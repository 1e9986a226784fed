#include "OfflineItemsV2/object/Promotion.h"

#include "OfflineItemsV2/OfflineItemsLog.h"
#include "text/Json.h"

std::int32_t Promotion::Parse(const rapidjson::Value& value) {
  if (!value.IsObject()) {
    OI_LOG(kInfo, "[Promotion]: Parsing failed -> Missing promotion info");
    return -6;
  }
  std::int32_t result = 0;
  const auto end = value.FindMember("end_date");
  if (end != value.MemberEnd() && end->value.IsString()) {
    endDate.assign(end->value.GetString(), end->value.GetStringLength());
  } else {
    OI_LOG(kInfo, "[Promotion]: Missing optional info : end_date");
    result = -6;
  }
  const auto text = value.FindMember("description");
  if (text != value.MemberEnd() && text->value.IsString()) {
    description.assign(text->value.GetString(), text->value.GetStringLength());
  } else {
    OI_LOG(kInfo, "[Promotion]: Missing optional info : description");
    result = -6;
  }
  return result;
}
