#pragma once
// Single DES in ECB mode over whole 8-byte blocks, each block on its own. Callers pad their bytes to
// a multiple of 8 themselves. The key's parity bits are set before its schedule is built, so any 8
// bytes serve as a key. DES is weak: it only hides bytes from a casual look, it protects nothing.
#include <string>
#include <string_view>

namespace sdkutils {

// The input's blocks enciphered into output; false, with output empty, when the key is not 8 bytes
// or the input's length is not a multiple of 8. An empty input gives an empty output.
bool DesEcbEncrypt(std::string_view key, std::string_view input, std::string& output);
// The inverse of DesEcbEncrypt, with the same refusals.
bool DesEcbDecrypt(std::string_view key, std::string_view input, std::string& output);

}  // namespace sdkutils
