#pragma once
// RapidJSON, as the project includes it (documents, the writer and its string buffer). Include this
// instead of the library's own headers.
//
// The Debian RapidJSON (1.1) computes `null + offset` in its internal stack before the stack's first
// allocation (the pointer is only compared, never dereferenced; later RapidJSON releases fixed it).
// Clang's UndefinedBehaviorSanitizer reports that in the fuzz tree, so the pointer-overflow check
// is switched off for the library's own functions, and only for them. The writer shares that stack.
// The standard streams come first: their templates must not be instantiated under the pragma.
#include <istream>
#include <ostream>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

#include <cstddef>
#include <string_view>

namespace kiv::json {

// The deepest nesting of arrays and objects the program takes from outside JSON text (files shipped
// or downloaded, cached copies, server answers): the documents' writers, comparisons, copies and
// releases recurse once per level, and so does JsonCpp's parse, on threads whose stacks may be
// small. No document of ours comes near it.
inline constexpr std::size_t kMaxDepth = 128;

// Whether the JSON text opens more than depth arrays and objects inside one another (brackets
// inside strings do not count; an unclosed one counts). Reads the text only, in one pass.
bool NestsDeeperThan(std::string_view text, std::size_t depth);

// Whether outside JSON text is to be refused for its nesting: it nests deeper than kMaxDepth. Logs
// a warning naming the document (what) when so. Every reader of outside JSON asks this before it
// parses.
bool RefusesNesting(std::string_view text, const char* what);

// Whether the JSON text holds a number whose digits are all zero and which has an exponent ("0e48",
// "-0.00E+7"). RapidJSON's full-precision reading normalises such a number's zero significand with
// undefined behaviour (a count of leading zeros of 0); its normal reading gives 0 for it.
inline bool HasZeroWithExponent(std::string_view text) {
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) continue;
    bool digits = false, allZero = true;
    std::size_t j = c == '-' ? i + 1 : i;
    for (; j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.'); ++j) {
      if (text[j] == '.') continue;
      digits = true;
      if (text[j] != '0') allZero = false;
    }
    if (digits && allZero && j < text.size() && (text[j] == 'e' || text[j] == 'E')) return true;
    i = j > i ? j - 1 : i;
  }
  return false;
}

// Parses text at full precision, so that a number reads back as the very value written; a text
// holding a zero with an exponent, which no writer of ours produces, is read at normal precision.
template <unsigned parseFlags = rapidjson::kParseDefaultFlags>
void ParseFullPrecision(rapidjson::Document& document, std::string_view text) {
  if (HasZeroWithExponent(text))
    document.Parse<parseFlags>(text.data(), text.size());
  else
    document.Parse<parseFlags | rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
}

}  // namespace kiv::json
