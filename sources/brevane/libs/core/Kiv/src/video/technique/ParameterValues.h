#pragma once
// Typing and text forms of shader parameter values as technique files write them: type names
// with an optional "[n]" count, single literals by type, lists of elements, and the clamped
// assignment materials use.
#include <cstdint>

#include "core/KivString.h"
#include "video/Driver/ShaderParameter.h"

namespace kiv::video {

// The type code of a type keyword ("float", "vec4", "mat43" ...; ignoring case); 9 for unknown.
std::uint8_t ParameterTypeCode(const char* keyword);

// Sets type code and count from a type text ("vec4[3]"). A new type or a larger count resizes the
// value storage; bytes the value did not hold before start zeroed.
void SetType(ShaderParameter& value, const char* text);

// With offerToDriver, the driver first may bind the text as a built-in source or global parameter
// (then nothing else happens). Otherwise a single-element value reads the text by its type;
// values of 2 or more elements, matrices and row types read nothing.
void ParseLiteral(ShaderParameter& value, const char* text, bool offerToDriver);

// Int and float values read space-separated pieces, vec2/vec3/vec4 comma-separated groups, one
// per element; pieces past the element count are ignored.
void ParseList(ShaderParameter& value, const char* text);

// Copies source into target, then clamps single-element int, float and vector values by the
// bounds whose type code is set.
void AssignClamped(ShaderParameter& target, const ShaderParameter& source, const ShaderParameter& minimum,
                   const ShaderParameter& maximum);

}  // namespace kiv::video
