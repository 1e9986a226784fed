/*
 * Compares whole texts, folding ASCII letters only; a table is scanned in order, so the first of
 * several matching entries wins and a null text yields the fallback.
 */
#include "video/technique/Keywords.h"

namespace kiv::video {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool KeywordEquals(const char* text, const char* keyword) {
  if (!text || !keyword) return false;
  for (; *text && *keyword; ++text, ++keyword) {
    if (Lower(*text) != Lower(*keyword)) return false;
  }
  // Both must end together, otherwise a text that merely begins with the keyword would match.
  return *text == 0 && *keyword == 0;
}

std::int32_t KeywordCode(const char* text, std::initializer_list<Keyword> table, std::int32_t fallback) {
  for (const Keyword& k : table) {
    if (KeywordEquals(text, k.text)) return k.code;
  }
  return fallback;
}

}  // namespace kiv::video
