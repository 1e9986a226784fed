#pragma once
// Keyword tables of technique files: whole-text matches ignoring ASCII case.
#include <cstdint>
#include <initializer_list>

namespace kiv::video {

bool KeywordEquals(const char* text, const char* keyword);

struct Keyword {
  const char* text;
  std::int32_t code;
};

// The code of the first keyword the text equals, or `fallback`.
std::int32_t KeywordCode(const char* text, std::initializer_list<Keyword> table, std::int32_t fallback);

}  // namespace kiv::video
