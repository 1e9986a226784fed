/*
 * Stores each parameter as a newly allocated value, so setting a name again replaces the pointer
 * and leaves the older value intact in any copied set that shares it.
 */
#include "Profile/TrackingParams.h"

void TrackingParams::SetInt(const std::string& name, std::int32_t value) {
  params[name] = std::make_shared<vtotv3::Value>(value);
}

void TrackingParams::SetValue(const std::string& name, float value) {
  params[name] = std::make_shared<vtotv3::Value>(value);
}

void TrackingParams::SetString(const std::string& name, const std::string& text) {
  params[name] = std::make_shared<vtotv3::Value>(vtotv3::Value::FromString(text));
}

const vtotv3::Value* TrackingParams::Find(const std::string& name) const {
  const auto found = params.find(name);
  return found == params.end() ? nullptr : found->second.get();
}
