#pragma once
// Base64 of byte-valued record values (standard alphabet, '=' padding, no line breaks). Decoding is
// lenient: characters outside the alphabet count as zero and nothing is reported.
#include <cstdint>
#include <vector>

namespace kiv {

// Always true.
bool Base64Encode(std::uint64_t count, const std::uint8_t* bytes, std::vector<std::uint8_t>& out);
// Always true. A text whose length is not a multiple of 4 is read up to its end only: its last,
// short group gives one byte less than it has characters, less its trailing '=' characters.
bool Base64Decode(std::uint64_t count, const char* text, std::vector<std::uint8_t>& out);

}  // namespace kiv
