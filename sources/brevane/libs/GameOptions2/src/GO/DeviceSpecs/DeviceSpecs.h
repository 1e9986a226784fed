#pragma once
// The device specs: a table of named values describing the device (model, screen size in pixels,
// memory, ...). The remote game options own one table; its readers ask for values by key and get
// an empty value for a key the table does not hold.
#include <cstdint>
#include <map>
#include <string>

// One device-spec value. Kind: 0 none, 1 bool, 2 integer, 3 real, 4 text.
struct SpecValue {
  enum Kind : std::int32_t { kNone = 0, kBool = 1, kInteger = 2, kReal = 3, kText = 4 };

  std::int32_t kind = kNone;
  bool flag = false;
  std::int32_t integer = 0;
  double real = 0.0;
  std::string text;

  // Kind 2: flag n != 0, integer n, real n, text n in decimal.
  static SpecValue FromInt(std::int32_t n);
  // Kind 4: the text; the numbers 0 and the flag false.
  static SpecValue FromText(const std::string& t);
};

class CDeviceSpecs {
 public:
  using SpecTable = std::map<std::string, SpecValue>;

  CDeviceSpecs() = default;
  CDeviceSpecs(const CDeviceSpecs&) = delete;
  CDeviceSpecs& operator=(const CDeviceSpecs&) = delete;
  virtual ~CDeviceSpecs() = default;

  // A copy of the key's value, or an empty value (kind 0) when the table has no such key. Never
  // inserts.
  SpecValue GetEntry(const std::string& key) const;
  // Adds the value under the key or replaces the one there.
  void SetEntry(const std::string& key, const SpecValue& value);
  // One condition of a quality profile: a spec key, an operator ("<=", ">=", "<", ">", "!=", "=",
  // "!$" does not contain, "$$" contains) and a value, written without blanks. The first of these
  // operators (in that order) found anywhere in the text splits it at its first occurrence.
  // Integer and real specs compare as numbers (the value read with atoi or atof), text specs byte
  // by byte. An empty text, a text without operator and a key the table lacks are false, except
  // that "!$" holds for a missing key.
  bool EvaluateCondition(const std::string& condition) const;
  const SpecTable& Specs() const { return specs_; }

 private:
  SpecTable specs_;
};
