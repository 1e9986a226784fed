/*
 * Holds device values by key and evaluates one-condition texts such as "W>=1024" against them.
 * EvaluateCondition splits the text at an operator, fetches the value through GetEntry and lets
 * the kind of the stored value decide how the right-hand side is read. How SetEntry's caller built
 * the value, as number or as text, therefore decides how later conditions compare.
 */
#include "GO/DeviceSpecs/DeviceSpecs.h"

#include <cmath>
#include <cstdlib>

#include "video/GLES20/GlApi.h"

namespace {

enum class Op { kLessEqual, kGreaterEqual, kLess, kGreater, kNotEqual, kEqual, kLacks, kHolds };

template <typename T>
bool Compare(Op op, const T& spec, const T& value) {
  switch (op) {
    case Op::kLessEqual:
      return spec <= value;
    case Op::kGreaterEqual:
      return spec >= value;
    case Op::kLess:
      return spec < value;
    case Op::kGreater:
      return spec > value;
    case Op::kNotEqual:
      return spec != value;
    case Op::kEqual:
      return spec == value;
    // kLacks and kHolds have no ordering meaning; EvaluateCondition answers them before it calls
    // here.
    default:
      return false;
  }
}

}  // namespace

// Fills every representation, but the kind stays integer, so Contains answers false even for a
// digit that occurs in the text.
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

// The stored kind governs the reading: integer 0 does not differ from "abc", because atoi gives 0
// for it, and a bool differs from neither state for a text such as "yes".
bool SpecValue::NotEquals(const std::string& t) const {
  switch (kind) {
    case kBool:
      return flag ? t == "false" : t == "true";
    case kInteger:
      return integer != std::atoi(t.c_str());
    case kReal:
      return real != std::atof(t.c_str());
    case kText:
      return text != t;
    default:
      return false;
  }
}

bool SpecValue::Contains(const std::string& t) const {
  return kind == kText && (t.empty() || text.find(t) != std::string::npos);
}

std::string CDeviceSpecs::GetGlRenderer() {
  using kiv::video::gl;
  // Without a current context the loader's entry answers no text.
  const GLubyte* renderer = gl.GetString ? gl.GetString(GL_RENDERER) : nullptr;
  // A missing entry point, a null answer and an empty text all end here; building a std::string
  // from null would be undefined.
  if (!renderer || !*renderer) return kUnknownGpu;
  return reinterpret_cast<const char*>(renderer);
}

SpecValue CDeviceSpecs::GetEntry(const std::string& key) const {
  const auto it = specs_.find(key);
  return it == specs_.end() ? SpecValue() : it->second;
}

void CDeviceSpecs::SetEntry(const std::string& key, const SpecValue& value) { specs_[key] = value; }

bool CDeviceSpecs::EvaluateCondition(const std::string& condition) const {
  if (condition.empty()) return false;
  struct Operator {
    const char* text;
    Op op;
  };
  // The order matters. With "<" ahead of "<=", "W<=1024" would split into "W" and "=1024", which
  // atoi reads as 0. Table order also beats position in the text: "A=b<c" splits at "<" and gives
  // the key "A=b".
  static constexpr Operator kOperators[] = {{"<=", Op::kLessEqual}, {">=", Op::kGreaterEqual}, {"<", Op::kLess},
                                            {">", Op::kGreater},    {"!=", Op::kNotEqual},     {"=", Op::kEqual},
                                            {"!$", Op::kLacks},     {"$$", Op::kHolds}};
  std::size_t at = std::string::npos;
  const Operator* found = nullptr;
  for (const Operator& candidate : kOperators) {
    at = condition.find(candidate.text);
    if (at != std::string::npos) {
      found = &candidate;
      break;
    }
  }
  if (!found) return false;
  // Nothing is trimmed, so "W >= 1024" looks up "W " with its blank and finds no such key.
  const std::string key = condition.substr(0, at);
  const std::string value = condition.substr(at + std::char_traits<char>::length(found->text));
  const SpecValue spec = GetEntry(key);
  switch (spec.kind) {
    case SpecValue::kInteger:
      if (found->op == Op::kLacks) return true;
      if (found->op == Op::kHolds) return false;
      return Compare<std::int64_t>(found->op, spec.integer, std::atoi(value.c_str()));
    case SpecValue::kReal: {
      if (found->op == Op::kLacks) return true;
      if (found->op == Op::kHolds) return false;
      const double number = std::atof(value.c_str());
      // A comparison with a not-a-number operand is false, except for "differs".
      if (std::isnan(spec.real) || std::isnan(number)) return found->op == Op::kNotEqual;
      return Compare(found->op, spec.real, number);
    }
    case SpecValue::kText:
      // An empty value occurs in every text, so "MODEL!$" is false and "MODEL$$" is true whenever
      // MODEL holds a text.
      if (found->op == Op::kLacks) return spec.text.find(value) == std::string::npos;
      if (found->op == Op::kHolds) return spec.text.find(value) != std::string::npos;
      // Order here is by bytes and not by number: the text "12" is less than "9".
      return Compare(found->op, spec.text, value);
    default:
      // No such spec (or a kind the table never holds): only "does not contain" holds.
      return found->op == Op::kLacks;
  }
}
