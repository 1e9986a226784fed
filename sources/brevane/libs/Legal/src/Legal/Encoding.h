#pragma once
// Bytes as text and back, by encoding kind: 0 base64 (standard alphabet, "=" padding, no line
// breaks), 1 upper-case hexadecimal. Result codes: 0 done, 1 the input cannot be encoded or
// decoded, 2 an unknown kind. Beside them, the MD5 signature of the commerce requests.
#include <cstdint>
#include <string>
#include <string_view>

namespace Legal::Encoding {

enum Kind : std::int32_t { kBase64 = 0, kHex = 1 };

enum Result : std::int32_t { kDone = 0, kFailed = 1, kUnknownKind = 2 };

// Replaces the out text with the encoding. Base64 of no bytes leaves it untouched and gives 0;
// hexadecimal of no bytes leaves it untouched and gives 1.
std::int32_t Encode(std::string_view bytes, std::string& out, std::int32_t kind);
std::int32_t ToBase64(std::string_view bytes, std::string& out);

// Appends the decoded bytes to out.
std::int32_t Decode(std::string_view text, std::string& out, std::int32_t kind);
// Reads up to the first "=" (what follows it is not looked at); any character outside the alphabet
// before it gives 1, keeping the bytes of the whole groups before it. A last group of 2 or 3
// characters gives 1 or 2 bytes; a single last character gives none.
std::int32_t FromBase64(std::string_view text, std::string& out);
// Pairs of characters, high half first; an empty or odd-length text gives 1 and appends nothing.
// A character that is not a hexadecimal digit counts as 0.
std::int32_t FromHex(std::string_view text, std::string& out);

// The 16-byte MD5 digest of the text's bytes; empty when the digest fails.
std::string Md5(std::string_view text);
// The encoding of the MD5 digest of exactly the text (kind 1: 32 upper-case hexadecimal digits);
// empty when the digest or the encoding fails.
std::string Sign(std::string_view text, std::int32_t kind);

}  // namespace Legal::Encoding
