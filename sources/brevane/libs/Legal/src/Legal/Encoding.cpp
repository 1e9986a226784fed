/*
 * Turns bytes into base64 or hexadecimal text and back, and makes MD5 signatures. Encode and
 * Decode pick the routine by kind, and Sign passes the digest from Md5 through Encode. Encoding
 * replaces the output text while decoding appends to it, so a caller that reuses a string has to
 * clear it before decoding.
 */
#include "Legal/Encoding.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "sdkutils/Base64.h"

namespace Legal::Encoding {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

std::int32_t ToBase64(std::string_view bytes, std::string& out) {
  if (bytes.empty()) return kDone;
  out = sdkutils::Base64Encode(bytes);
  return kDone;
}

std::int32_t Encode(std::string_view bytes, std::string& out, std::int32_t kind) {
  if (kind == kBase64) return ToBase64(bytes, out);
  if (kind != kHex) return kUnknownKind;
  if (bytes.empty()) return kFailed;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(bytes.size() * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Made unsigned first, because a negative char would shift to a negative index. 0xAF gives the
    // digits 10 and 15, written "AF".
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text[2 * i] = kDigits[byte >> 4];
    text[2 * i + 1] = kDigits[byte & 0xFu];
  }
  out = std::move(text);
  return kDone;
}

std::int32_t FromBase64(std::string_view text, std::string& out) {
  const std::size_t end = std::min(text.find('='), text.size());
  // text must not be a view of out, because growing out can move its buffer.
  out.reserve(out.size() + end / 4 * 3 + 3);
  std::uint32_t group = 0;
  int held = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const int index = sdkutils::Base64Index(text[i]);
    if (index < 0) return kFailed;
    group = (group << 6) | static_cast<std::uint32_t>(index);
    if (++held == 4) {
      // Four characters hold 24 bits, and each cast keeps the low 8 bits of the shifted value:
      // "TWFu" is 19, 22, 5, 46, so group is 0x4D616E and the bytes are "Man".
      out.push_back(static_cast<char>(group >> 16));
      out.push_back(static_cast<char>(group >> 8));
      out.push_back(static_cast<char>(group));
      group = 0;
      held = 0;
    }
  }
  // "TQ==" leaves 12 bits, 0x4D0, and dropping the low 4 gives "M"; "TWE=" leaves 18 bits, and
  // dropping the low 2 gives "Ma".
  if (held == 2) {
    out.push_back(static_cast<char>(group >> 4));
  } else if (held == 3) {
    out.push_back(static_cast<char>(group >> 10));
    out.push_back(static_cast<char>(group >> 2));
  }
  return kDone;
}

std::int32_t FromHex(std::string_view text, std::string& out) {
  if (text.empty() || text.size() % 2 != 0) return kFailed;
  const std::size_t start = out.size();
  out.resize(start + text.size() / 2);
  for (std::size_t i = 0; i < text.size() / 2; ++i) {
    out[start + i] = static_cast<char>((HexValue(text[2 * i]) << 4) | HexValue(text[2 * i + 1]));
  }
  return kDone;
}

std::int32_t Decode(std::string_view text, std::string& out, std::int32_t kind) {
  if (kind == kBase64) return FromBase64(text, out);
  if (kind == kHex) return FromHex(text, out);
  return kUnknownKind;
}

std::string Md5(std::string_view text) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The context is tested first, so a failed allocation never reaches the digest calls.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// The result code of Encode is dropped. An empty digest leaves the signature empty under either
// kind, and so does an unknown kind, so an empty return is the only sign of failure.
std::string Sign(std::string_view text, std::int32_t kind) {
  std::string signature;
  (void)Encode(Md5(text), signature, kind);
  return signature;
}

}  // namespace Legal::Encoding
