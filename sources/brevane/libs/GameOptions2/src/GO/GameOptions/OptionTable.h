#pragma once
// The option values of a quality profile: four maps from a key to a value, one per value kind,
// each ordered by key (byte-wise). A key may stand in several maps at once; each map is read only
// by readers of its kind, and every reader brings its own default for an absent key.
#include <cstdint>
#include <map>
#include <string>

class OptionTable {
 public:
  using IntValues = std::map<std::string, std::int32_t>;
  using FloatValues = std::map<std::string, float>;
  using BoolValues = std::map<std::string, bool>;
  using TextValues = std::map<std::string, std::string>;

  // Store the value under the key (added or replaced); true when the key was absent before.
  bool SetInt(const std::string& key, std::int32_t value);
  bool SetFloat(const std::string& key, float value);
  bool SetBool(const std::string& key, bool value);
  bool SetText(const std::string& key, const std::string& value);

  // The value of the key in the map of that kind, or the default when that map lacks the key.
  // Keys compare exactly (case-sensitive).
  std::int32_t GetInt(const std::string& key, std::int32_t fallback) const;
  float GetFloat(const std::string& key, float fallback) const;
  bool GetBool(const std::string& key, bool fallback) const;
  std::string GetText(const std::string& key, const std::string& fallback) const;

  const IntValues& Ints() const { return ints_; }
  const FloatValues& Floats() const { return floats_; }
  const BoolValues& Bools() const { return bools_; }
  const TextValues& Texts() const { return texts_; }

 private:
  IntValues ints_;
  FloatValues floats_;
  BoolValues bools_;
  TextValues texts_;
};
