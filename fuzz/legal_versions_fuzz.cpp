// Version comparison of the compliance library on arbitrary pairs of texts (split at the first
// line feed): the version part is what the expression finds, and the comparison is an order.
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "Legal/Utils.h"
#include "fuzz_check.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string first = input.substr(0, split);
  const std::string second = split == std::string::npos ? std::string() : input.substr(split + 1);

  // The library scans without a regular expression (its stack does not grow with the text); the
  // expression itself is the reference, on texts short enough for its recursive matcher.
  static const std::regex kExpression(R"((\d+\.)?(\d+\.)?(\*|\d+))", std::regex::ECMAScript);
  for (const std::string* text : {&first, &second}) {
    if (text->size() > 256) continue;
    std::smatch match;
    const std::string expected = std::regex_search(*text, match, kExpression) ? match.str(0) : std::string();
    fuzz::Check(std::string(Legal::Utils::VersionPart(*text)) == expected);
  }

  const int forward = Sign(Legal::Utils::CompareVersions(first, second));
  const int backward = Sign(Legal::Utils::CompareVersions(second, first));
  fuzz::Check(forward == -backward);
  fuzz::Check(Legal::Utils::CompareVersions(first, first) == 0);
  return 0;
}
