#pragma once
// Stateless byte and text helpers of the online side: Base64, percent-encoding of query values,
// MD5 and SHA-256 digests as upper-case hexadecimal, and the XXTEA block cipher. Every operation
// works on its arguments and local state only, so all of them are safe on any thread.
//
// Decoders and ciphers write into a buffer the caller provides together with its capacity; they
// know the size they will write before writing and refuse a buffer that is too small. Encoders
// append to a text the caller owns. Byte counts are 64-bit throughout.
#include <cstdint>
#include <string>
#include <string_view>

namespace vtwebtools::Codec {

// Base64 (RFC 4648 standard alphabet, "=" padding) of count bytes, appended to out. With a line
// width other than 0, CR LF follows every line_width characters of the whole text in out (text
// that was there before the call included), never after the last character. False (and out
// unchanged) when bytes is null or count is 0.
bool EncodeBase64(const void* bytes, std::uint64_t count, std::string& out, std::uint64_t lineWidth);
bool EncodeBase64Core(const void* bytes, std::uint64_t count, std::string& out, std::uint64_t lineWidth);

// Bytes a Base64 text decodes to: the trailing "=" run is not counted, nor, when lenient, the
// characters outside the alphabet; of the n characters left, every four give three bytes and a
// final two or three give one or two.
std::uint64_t GetDecodedBase64Size(std::string_view text, bool lenient);

// Decodes into out and returns the bytes written: 0 for a null or empty text, a null buffer, or a
// capacity below GetDecodedBase64Size. Strict mode does not validate characters (one outside the
// alphabet decodes to some 6-bit value); lenient mode skips them wherever they stand.
std::uint64_t DecodeBase64(std::string_view text, std::uint8_t* out, std::uint64_t capacity, bool lenient);
std::uint64_t DecodeBase64Buffer(const char* chars, std::uint64_t count, std::uint8_t* out, std::uint64_t capacity,
                                 bool lenient);

// Percent-encoding of a query value (RFC 3986): unreserved characters stay, every other byte
// becomes "%" and two upper-case hexadecimal digits (a blank is "%20"). Appends to out; true.
bool EncodeUrlRFC3986(std::string_view input, std::string& out);

// Digests as upper-case hexadecimal, written to exactly 32 (MD5) or 64 (SHA-256) characters of out
// without a terminating zero. False, and nothing written, without bytes, count or out.
bool GenerateMD5Hex(const void* bytes, std::uint64_t count, char* out);
bool GenerateSHA256Hex(const void* bytes, std::uint64_t count, char* out);

// The digests' block steps. A state starts from its Init, takes whole 64-byte blocks through its
// Transform, and its Final appends the padding and the bit count to the remaining bytes.
struct MD5State {
  std::uint32_t words[4];
};
void MD5Init(MD5State& state);
void MD5Transform(MD5State& state, const std::uint8_t block[64]);
void MD5Final(MD5State& state, const std::uint8_t* tail, std::uint64_t tailCount, std::uint64_t totalCount,
              std::uint8_t digest[16]);

struct SHA256State {
  std::uint32_t words[8];
  std::uint64_t total;  // bytes taken so far
  std::uint8_t pending[64];
  std::uint32_t pendingCount;
};
void SHA256Init(SHA256State& state);
void SHA256Transform(std::uint32_t words[8], const std::uint8_t* blocks, std::uint64_t blockCount);
void SHA256Update(SHA256State& state, const std::uint8_t* bytes, std::uint64_t count);
void SHA256Final(SHA256State& state, std::uint8_t digest[32]);
// SHA256Transform runs on the processor's SHA extensions where it has them; tests turn that off
// to check the portable rounds too. Process-wide.
void AllowHardwareSha(bool allowed);
bool UsesHardwareSha();

// XXTEA with a 16-byte key, data and key read as little-endian 32-bit words. Encryption needs at
// least 8 bytes and a capacity of the count rounded up to a multiple of 4; it copies the source to
// the destination (they may be the same buffer), zero-fills up to that size and enciphers it. The
// count is not recorded: callers keep it themselves. Decryption needs a non-zero multiple of 4
// and a capacity of at least the count; the padding stays in the output.
bool EncryptXXTEA(const void* source, std::uint64_t count, void* destination, std::uint64_t capacity,
                  const std::uint8_t key[16]);
bool DecryptXXTEA(const void* source, std::uint64_t count, void* destination, std::uint64_t capacity,
                  const std::uint8_t key[16]);
// The count rounded up to a multiple of 4 (without the minimum of 8 that encryption needs); 0 when
// that does not fit in 64 bits.
std::uint64_t GetEncryptedXXTEASize(std::uint64_t count);

}  // namespace vtwebtools::Codec
