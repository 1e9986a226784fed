// The SDK helpers that read outside data: base64, zlib, date texts, UUID texts and XXTEA; and SHA-1
// on the processor's SHA extensions against the portable rounds, fed in two pieces.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sdkutils/SdkUtils.h"
#include "fuzz_check.h"

// Runs one input through each decoder in turn; the blocks share nothing but the SHA-1 hardware
// switch, which is turned back on before the return so that the next input starts with it allowed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string decoded;
  if (sdkutils::Base64Decode(text, decoded) == sdkutils::kBase64Done) {
    // Four characters carry at most three bytes, and the division drops a partial group: 10
    // characters allow 6 bytes.
    fuzz::Check(decoded.size() <= size / 4 * 3);
  }
  (void)sdkutils::Base64DecodeUnchecked(text);
  fuzz::Check(sdkutils::Base64DecodeUnchecked(sdkutils::Base64Encode(text)) == text);

  std::vector<std::uint8_t> inflated;
  const int rc = sdkutils::Inflate(std::span<const std::uint8_t>(data, size), inflated);
  fuzz::Check(rc >= 0 && rc <= 3);

  (void)sdkutils::ParseDateTime(text);
  (void)sdkutils::FormatTime64(sdkutils::ParseDateTime(text), "%Y-%m-%d %H:%M:%S");
  std::uint32_t words[4];
  (void)sdkutils::UuidToWords(text, words);

  const std::uint32_t key[4] = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};
  std::string plain, cipher;
  const int d = sdkutils::XxteaDecrypt(text, plain, key);
  // Empty input gives 0, 1 to 7 bytes give 2, and 8 or more give 0 whatever they hold.
  fuzz::Check(d == (size == 0 ? 0 : size < 8 ? 2 : 0));
  fuzz::Check(sdkutils::XxteaEncrypt(text, cipher, key) == 0);
  if (!text.empty()) {
    fuzz::Check(sdkutils::XxteaDecrypt(cipher, plain, key) == 0);
    // Only the first size bytes are compared, so the decrypted text may be longer.
    fuzz::Check(plain.compare(0, size, text) == 0);
  }
  const std::string fast = sdkutils::Sha1Hex(text);
  sdkutils::Sha1::AllowHardware(false);
  sdkutils::Sha1 portable;
  // 100 bytes split into 33 and 67, so the first piece ends inside a 64-byte block.
  portable.Update(text.substr(0, size / 3));
  portable.Update(text.substr(size / 3));
  fuzz::Check(portable.Final() == fast);
  sdkutils::Sha1::AllowHardware(true);
  return 0;
}
