// The compliance library's decoders and ciphers on arbitrary text: base64 and hexadecimal decoding
// (sizes bounded by the text), every cipher kind's decryption, and round trips of the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "fuzz_check.h"

namespace {

namespace crypto = Legal::Crypto;
namespace enc = Legal::Encoding;

// Each key has the length its cipher is used with here: 16 bytes for XXTEA, 8 for DES and 48 for
// AES.
const std::string kXxteaKey = "0123456789abcdef";
const std::string kDesKey = "Lk4#vQ9r";
const std::string kAesKey(48, 'k');

const std::string& KeyOf(std::int32_t cipher) {
  return cipher == crypto::kXxtea ? kXxteaKey : cipher == crypto::kDesEcb ? kDesKey : kAesKey;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string bytes;
  const std::int32_t base64 = enc::FromBase64(text, bytes);
  fuzz::Check(base64 == enc::kDone || base64 == enc::kFailed);
  // The bound holds for failed decodes too. Seven characters carry 42 bits, so at most 5 whole
  // bytes: 7 / 4 * 3 + 2 = 5.
  fuzz::Check(bytes.size() <= size / 4 * 3 + 2);
  // A partial last group is left out because its spare bits are lost in decoding, so the text need
  // not come back the same.
  if (base64 == enc::kDone && text.find('=') == std::string::npos && size % 4 == 0 && size > 0) {
    // A whole, unpadded text encodes back to itself.
    std::string again;
    fuzz::Check(enc::ToBase64(bytes, again) == enc::kDone);
    fuzz::Check(again == text);
  }
  std::string hex;
  const std::int32_t hexResult = enc::FromHex(text, hex);
  // Only an empty or odd length fails. Characters that are not hex digits still decode, so "zz"
  // must give kDone and one byte.
  fuzz::Check(hexResult == (size == 0 || size % 2 != 0 ? enc::kFailed : enc::kDone));
  fuzz::Check(hex.size() == (hexResult == enc::kDone ? size / 2 : 0));

  for (const std::int32_t encoding : {enc::kBase64, enc::kHex}) {
    for (const std::int32_t cipher : {crypto::kXxtea, crypto::kDesEcb, crypto::kAes256Cbc}) {
      // The marker shows that a failed decryption leaves the caller's string untouched.
      std::string plain = "kept";
      const std::int32_t status = crypto::Decrypt(text, plain, encoding, cipher, KeyOf(cipher));
      fuzz::Check(status == crypto::kDone || status == crypto::kBadInput || status == crypto::kOpenSslError);
      if (status != crypto::kDone) fuzz::Check(plain == "kept");

      // The input enciphered and written comes back, with the zero bytes each cipher adds or takes.
      std::string written;
      const std::int32_t encrypted = crypto::Encrypt(text, written, encoding, cipher, KeyOf(cipher));
      if (text.empty()) {
        // Empty input has no round trip to check, and the expected status depends on the encoding
        // alone, not on the cipher.
        fuzz::Check(encrypted == (encoding == enc::kHex ? crypto::kBadInput : crypto::kDone));
        continue;
      }
      fuzz::Check(encrypted == crypto::kDone);
      std::string back;
      fuzz::Check(crypto::Decrypt(written, back, encoding, cipher, KeyOf(cipher)) == crypto::kDone);
      if (cipher == crypto::kAes256Cbc) {
        fuzz::Check(back == text);
      } else if (cipher == crypto::kXxtea) {
        // XXTEA may return extra bytes after the text, but they must all be zero.
        fuzz::Check(back.size() >= size && back.compare(0, size, text) == 0);
        fuzz::Check(back.find_first_not_of('\0', size) == std::string::npos);
      } else {
        // DES drops trailing zeros, the input's own included: "a\0b\0" gives kept = 2 and comes
        // back as "a\0b", while a text of zeros only comes back empty.
        const std::size_t kept = text.find_last_not_of('\0');
        fuzz::Check(back == text.substr(0, kept == std::string::npos ? 0 : kept + 1));
      }
    }
  }
  return 0;
}
