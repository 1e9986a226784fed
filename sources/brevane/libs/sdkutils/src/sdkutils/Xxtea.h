#pragma once
// XXTEA (Corrected Block TEA) over byte texts with a caller's 128-bit key. No key lives here.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sdkutils {

enum XxteaResult : int {
  kXxteaDone = 0,
  kXxteaSameObject = 1,  // input and output are the same object
  kXxteaTooShort = 2,    // decipher only: fewer than 8 bytes, which encipherment never produces
};

// The cipher's rounds (constant 0x9E3779B9, 6 + 52 / n rounds) over n words in place; n of 0 does
// nothing. Callers with their own framing of bytes into words use these directly.
void XxteaEncipherWords(std::uint32_t* words, std::size_t n, const std::uint32_t key[4]);
void XxteaDecipherWords(std::uint32_t* words, std::size_t n, const std::uint32_t key[4]);

// Output = input followed by zero bytes up to a multiple of 4 and at least 8 bytes, enciphered.
// An empty input gives an empty output.
int XxteaEncrypt(const std::string& input, std::string& output, const std::uint32_t key[4]);

// Output = the input with its whole 32-bit words deciphered; the length is kept, so the zero
// padding of encipherment stays at the end (1 to 3 trailing bytes stay as they are). An empty
// input gives an empty output; an input of 1 to 7 bytes gives kXxteaTooShort and an empty output.
int XxteaDecrypt(const std::string& input, std::string& output, const std::uint32_t key[4]);

}  // namespace sdkutils
