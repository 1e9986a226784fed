#pragma once
// The catalogue-wide promotion: an end date text (six numbers, read as local time) and a
// description. A load overwrites it member by member, so members a later text lacks stay.
#include <cstdint>
#include <string>

#include <rapidjson/fwd.h>

struct Promotion {
  std::string endDate;
  std::string description;

  // Replaces "end_date" and "description" when they are texts: 0, or -6 when it is no object or
  // either member is missing (both are always looked at).
  std::int32_t Parse(const rapidjson::Value& value);
};
