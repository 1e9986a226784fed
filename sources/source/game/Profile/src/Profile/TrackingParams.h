#pragma once
// TrackingParams: one game tracking event as the trackers hand it to the game tracking manager: its
// event id and its parameters by name, each a tracking value. The manager sends the values in the
// order of the event's descriptor entry, whatever order they were set in.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tracking/Value.h"

struct TrackingParams {
  std::int32_t eventId = 0;
  std::map<std::string, std::shared_ptr<vtotv3::Value>> params;

  // Each replaces an older value of the name: a 32-bit integer, a 32-bit float, or a text (an empty
  // text is sent as "N/A").
  void SetInt(const std::string& name, std::int32_t value);
  void SetValue(const std::string& name, float value);
  void SetString(const std::string& name, const std::string& text);
  // The value of the name; null when it was not set.
  const vtotv3::Value* Find(const std::string& name) const;
};
