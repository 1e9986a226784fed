// Token cipher texts from arbitrary bytes: a text that deciphers gives a token without control
// bytes, which enciphers and deciphers back to itself; a refused text leaves the output alone.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "tracking/TokenCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vtotv3::TokenCipher cipher(size > 0 ? data[0] : 0);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string token = "untouched";
  if (!cipher.Decrypt(text, token)) {
    fuzz::Check(token == "untouched");
    return 0;
  }
  for (const char c : token) fuzz::Check(static_cast<unsigned char>(c) >= 32);
  std::string again;
  fuzz::Check(cipher.Encrypt(token, again));
  std::string back;
  fuzz::Check(cipher.Decrypt(again, back));
  fuzz::Check(back == token);
  return 0;
}
