#include "GO/DeviceSpecs/DeviceSpecs.h"

SpecValue SpecValue::FromInt(std::int32_t n) {
  SpecValue v;
  v.kind = kInteger;
  v.flag = n != 0;
  v.integer = n;
  v.real = n;
  v.text = std::to_string(n);
  return v;
}

SpecValue SpecValue::FromText(const std::string& t) {
  SpecValue v;
  v.kind = kText;
  v.text = t;
  return v;
}

SpecValue CDeviceSpecs::GetEntry(const std::string& key) const {
  const auto it = specs_.find(key);
  return it == specs_.end() ? SpecValue() : it->second;
}

void CDeviceSpecs::SetEntry(const std::string& key, const SpecValue& value) { specs_[key] = value; }
