#include "GO/GameOptions/OptionTable.h"

namespace {

template <class Map, class Value>
bool Store(Map& map, const std::string& key, const Value& value) {
  auto [it, added] = map.try_emplace(key, value);
  if (!added) it->second = value;
  return added;
}

template <class Map, class Value>
Value Lookup(const Map& map, const std::string& key, const Value& fallback) {
  const auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}

}  // namespace

bool OptionTable::SetInt(const std::string& key, std::int32_t value) { return Store(ints_, key, value); }
bool OptionTable::SetFloat(const std::string& key, float value) { return Store(floats_, key, value); }
bool OptionTable::SetBool(const std::string& key, bool value) { return Store(bools_, key, value); }
bool OptionTable::SetText(const std::string& key, const std::string& value) { return Store(texts_, key, value); }

std::int32_t OptionTable::GetInt(const std::string& key, std::int32_t fallback) const {
  return Lookup(ints_, key, fallback);
}
float OptionTable::GetFloat(const std::string& key, float fallback) const { return Lookup(floats_, key, fallback); }
bool OptionTable::GetBool(const std::string& key, bool fallback) const { return Lookup(bools_, key, fallback); }
std::string OptionTable::GetText(const std::string& key, const std::string& fallback) const {
  return Lookup(texts_, key, fallback);
}
