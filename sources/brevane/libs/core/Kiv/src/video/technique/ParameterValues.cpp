/*
 * Turns the text of technique files into typed parameter storage and copies values under optional
 * bounds. SetType has to run first, because the parsers pick their format by the type code and
 * write only into storage that already exists. ParseLiteral and ParseList both hand single
 * elements to ReadElement, which leaves unread components alone. Writes raise the value's change
 * counter.
 */
#include "video/technique/ParameterValues.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "video/Driver/Driver.h"
#include "video/technique/Keywords.h"

namespace kiv::video {

namespace {

// Components of the single-element literal forms ("%f %f %f" for vec3 ...); 0 when the type has
// no literal form.
int LiteralComponents(std::uint8_t type) {
  switch (type) {
    case kParamInt:
    case kParamFloat:
      return 1;
    case kParamVec2:
      return 2;
    case kParamVec3:
      return 3;
    case kParamVec4:
      return 4;
    default:
      return 0;
  }
}

// Reads one element at `slot` (a value of 1 to 4 components) from text; components the text does
// not give keep their value.
void ReadElement(ShaderParameter& value, std::uint32_t slot, const char* text) {
  if (value.type == kParamInt) {
    std::int32_t* target = value.As<std::int32_t>() + slot;
    int v = 0;
    // The number goes through a local, so text that does not start with one leaves the element
    // unchanged.
    if (std::sscanf(text, "%d", &v) == 1) *target = v;
    return;
  }
  const int n = LiteralComponents(value.type);
  // Elements are packed without gaps: slot 2 of a vec3 list starts at float 6.
  float* target = value.As<float>() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(n);
  float v[4];
  const int read = std::sscanf(text, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
  // Copies no more than was read and no more than the type holds: "1 2" sets x and y of a vec3 and
  // keeps z, while "1 2 3" sets two components of a vec2. Empty text makes sscanf answer -1, so
  // the loop does not run.
  for (int i = 0; i < std::min(read, n); ++i) target[i] = v[i];
}

}  // namespace

std::uint8_t ParameterTypeCode(const char* keyword) {
  return static_cast<std::uint8_t>(KeywordCode(keyword,
                                               {{"int", kParamInt},
                                                {"float", kParamFloat},
                                                {"mat3", kParamMat3},
                                                {"mat4", kParamMat4},
                                                {"vec2", kParamVec2},
                                                {"vec3", kParamVec3},
                                                {"vec4", kParamVec4},
                                                {"3vec4", kParamMat43},
                                                {"mat43", kParamMat43},
                                                {"2vec3", kParam2Vec3}},
                                               kParam2Vec3));
}

void SetType(ShaderParameter& value, const char* text) {
  if (!text) text = "";
  const char* bracket = std::strchr(text, '[');
  std::string keyword = bracket ? std::string(text, static_cast<std::size_t>(bracket - text)) : std::string(text);
  std::uint16_t count = 1;
  if (bracket) {
    // The count is read from the text after the "["; the closing "]" is not checked, so
    // "vec4[3" counts 3 like "vec4[3]". Counts keep their low 16 bits.
    count = static_cast<std::uint16_t>(std::atoi(bracket + 1));
  }
  const std::uint8_t type = ParameterTypeCode(keyword.c_str());
  // The same type with an equal or smaller count keeps the storage and its bytes; going from
  // vec4[4] to vec4[2] just lowers the count.
  if (type != value.type || count > value.count) {
    // Measured before type and count change, since ByteSize depends on them. Growing vec4[2] to
    // vec4[3] makes this 32 of 48 bytes, so only the last 16 are zeroed. A change of type gives 0
    // and clears everything.
    const std::uint32_t oldBytes = (type == value.type && value.value) ? value.ByteSize() : 0;
    value.type = type;
    value.count = count;
    const std::uint32_t bytes = value.ByteSize();
    // A count of 0, as in "vec4[0]" or "vec4[]", needs no storage, and the parsers skip a value
    // without any.
    if (bytes == 0) {
      value.View(nullptr);
      return;
    }
    value.Reserve(bytes);
    std::memset(static_cast<std::uint8_t*>(value.value) + oldBytes, 0, bytes - oldBytes);
  } else {
    value.count = count;
  }
}

void ParseLiteral(ShaderParameter& value, const char* text, bool offerToDriver) {
  if (!text) return;
  if (offerToDriver) {
    // The driver is asked before the storage checks below, so it can also bind values that have no
    // literal form, such as matrices.
    if (Driver* driver = Driver::Instance(); driver && driver->BindUniforms(value, String(text))) return;
  }
  if (value.count >= 2 || *text == 0 || !value.value) return;
  if (LiteralComponents(value.type) == 0) return;
  ReadElement(value, 0, text);
  ++value.changeCounter;
}

void ParseList(ShaderParameter& value, const char* text) {
  if (!text || !value.value || LiteralComponents(value.type) == 0) return;
  // Vector elements use spaces between their own components, so a comma has to separate them: "1 2
  // 3,4 5 6" fills two vec3 elements.
  const char separator = (value.type == kParamInt || value.type == kParamFloat) ? ' ' : ',';
  std::uint32_t slot = 0;
  const char* at = text;
  while (*at && slot < value.count) {
    const char* end = std::strchr(at, separator);
    const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
    // An empty piece takes no slot, so "1  2" with two spaces still fills slots 0 and 1. A piece
    // that is not a number does take one and leaves its element as it was.
    if (length > 0) {
      ReadElement(value, slot, std::string(at, length).c_str());
      ++value.changeCounter;
      ++slot;
    }
    if (!end) break;
    at = end + 1;
  }
}

void AssignClamped(ShaderParameter& target, const ShaderParameter& source, const ShaderParameter& minimum,
                   const ShaderParameter& maximum) {
  CopyShaderParameter(target, source);
  // Arrays and values without a bound keep the plain copy.
  if (target.count != 1 || (minimum.type == kParamNone && maximum.type == kParamNone) || !target.value) return;
  const int n = LiteralComponents(target.type);
  if (n == 0) return;
  auto clamp = [&](const ShaderParameter& bound, bool lower) {
    if (bound.type == kParamNone || !bound.value) return;
    // A bound of another type or size gives only the components it has.
    const int m = std::min<int>(n, static_cast<int>(bound.ByteSize() / 4));
    for (int i = 0; i < m; ++i) {
      if (target.type == kParamInt) {
        std::int32_t& v = target.As<std::int32_t>()[i];
        const std::int32_t b = bound.As<std::int32_t>()[i];
        v = lower ? std::max(v, b) : std::min(v, b);
      } else {
        float& v = target.As<float>()[i];
        const float b = bound.As<float>()[i];
        v = lower ? std::max(v, b) : std::min(v, b);
      }
    }
  };
  // The maximum is applied last and wins when the bounds cross: 5 with minimum 10 and maximum 3
  // becomes 10, then 3.
  clamp(minimum, true);
  clamp(maximum, false);
  ++target.changeCounter;
}

}  // namespace kiv::video
