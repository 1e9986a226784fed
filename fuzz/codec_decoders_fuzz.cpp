// The codec's readers of outside bytes: Base64 decoding in both modes into a buffer of exactly the
// announced size (guarded on both sides), and XXTEA decryption of any length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "vtwebtools/Codec.h"
#include "fuzz_check.h"

namespace {
constexpr std::uint8_t kGuard = 0xA5;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace Codec = vtwebtools::Codec;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool lenient : {false, true}) {
    const std::uint64_t expected = Codec::GetDecodedBase64Size(text, lenient);
    fuzz::Check(expected <= size / 4 * 3 + 2);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(expected) + 2, kGuard);
    const std::uint64_t written = Codec::DecodeBase64(text, buffer.data() + 1, expected, lenient);
    fuzz::Check(written == expected);
    fuzz::Check(buffer.front() == kGuard && buffer.back() == kGuard);
    // One byte short: refused, nothing written.
    if (expected > 0) {
      std::vector<std::uint8_t> small(static_cast<std::size_t>(expected), kGuard);
      fuzz::Check(Codec::DecodeBase64(text, small.data(), expected - 1, lenient) == 0);
      fuzz::Check(small[0] == kGuard);
    }
    // What decoded re-encodes to a text that decodes to the same bytes.
    if (written > 0) {
      std::string again;
      fuzz::Check(Codec::EncodeBase64(buffer.data() + 1, written, again, 0));
      std::vector<std::uint8_t> round(static_cast<std::size_t>(written));
      fuzz::Check(Codec::DecodeBase64(again, round.data(), round.size(), false) == written);
      fuzz::Check(std::memcmp(round.data(), buffer.data() + 1, round.size()) == 0);
    }
  }

  const std::uint8_t key[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<std::uint8_t> plain(size + 1, kGuard);
  const bool deciphered = Codec::DecryptXXTEA(data, size, plain.data(), size, key);
  fuzz::Check(deciphered == (size > 0 && size % 4 == 0));
  fuzz::Check(plain[size] == kGuard);
  if (deciphered && size >= 8) {
    std::vector<std::uint8_t> cipher(size);
    fuzz::Check(Codec::EncryptXXTEA(plain.data(), size, cipher.data(), cipher.size(), key));
    fuzz::Check(std::memcmp(cipher.data(), data, size) == 0);
  }
  return 0;
}
