/*
 * Turns the encrypted "data=" text of a promotion query back into its parameters. DataParameter
 * cuts the text out, DecryptPromotionQuery decodes it, PromotionQueryFields splits the result and
 * PromotionQueryValue searches those fields. A failed decode gives an empty string, and therefore
 * no fields.
 */
#include "testkit/PromotionQueries.h"

#include "core/PlatformConfig.h"
#include "sdkutils/Base64.h"
#include "sdkutils/Des.h"

namespace testkit {

std::string DecryptPromotionQuery(std::string_view data) {
  // A posted form drops the "=" inside values, the base64 padding among them; the server reads the
  // text without it, so the padding is restored here.
  std::string text(data);
  while (text.size() % 4 != 0) text += '=';
  std::string bytes;
  if (sdkutils::Base64Decode(text, bytes) != sdkutils::kBase64Done) return {};
  // DES needs exactly 8 key bytes: a longer key is cut, and a 5-character one gets three zero
  // bytes.
  std::string key = kiv::PlatformConfig::Instance().promotionQueryKey.substr(0, 8);
  key.resize(8, '\0');
  std::string plain;
  if (!sdkutils::DesEcbDecrypt(key, bytes, plain) || plain.empty()) return {};
  // Each pad byte holds the pad length: 13 bytes of text end in three bytes of 3, and 16 bytes in
  // eight of 8.
  const auto pad = static_cast<unsigned char>(plain.back());
  if (pad == 0 || pad > 8 || pad > plain.size()) return {};
  for (std::size_t i = plain.size() - pad; i < plain.size(); ++i)
    if (static_cast<unsigned char>(plain[i]) != pad) return {};
  plain.resize(plain.size() - pad);
  return plain;
}

std::vector<std::pair<std::string, std::string>> PromotionQueryFields(std::string_view data) {
  std::vector<std::pair<std::string, std::string>> fields;
  const std::string query = DecryptPromotionQuery(data);
  std::string_view rest = query;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // Only the first "=" splits, so values may contain more. "a=1&b" gives ("a", "1") and ("b",
    // "").
    const std::size_t eq = pair.find('=');
    fields.emplace_back(std::string(pair.substr(0, eq)),
                        eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return fields;
}

std::string PromotionQueryValue(std::string_view data, const std::string& name) {
  for (const auto& [key, value] : PromotionQueryFields(data))
    if (key == name) return value;
  return {};
}

std::string DataParameter(std::string_view query) {
  std::size_t start = 0;
  while (start < query.size()) {
    const std::size_t end = query.find('&', start);
    const std::string_view pair = query.substr(start, end == std::string_view::npos ? end : end - start);
    // The match is made at the start of a parameter, so "mydata=" is passed over.
    if (pair.substr(0, 5) == "data=") return std::string(pair.substr(5));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return {};
}

}  // namespace testkit
