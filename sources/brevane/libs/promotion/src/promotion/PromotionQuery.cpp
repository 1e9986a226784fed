#include "promotion/PromotionQuery.h"

#include <cstddef>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "sdkutils/Base64.h"
#include "sdkutils/Des.h"
#include "webview/NavigationPolicy.h"

const char* const kPromotionLanguages[kPromotionLanguageCount] = {
    "EN", "FR", "DE", "IT", "ES", "JA", "KO", "ZH", "PT", "RU", "TR",      "AR",
    "TH", "ID", "VI", "ZT", "PL", "SP", "JP", "KR", "CN", "BR", "ZH-HANS", "ZH-HANT"};

namespace {

// The host of an http(s) address, without brackets' contents' port; empty when none.
std::string_view HostOf(std::string_view url, std::size_t schemeLength) {
  std::string_view rest = url.substr(schemeLength + 1);
  if (rest.substr(0, 2) != "//") return {};
  rest = rest.substr(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    return close == std::string_view::npos ? std::string_view() : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

bool IsLoopbackHost(std::string_view host) {
  if (EqualsIgnoringCase(host, "localhost") || host == "[::1]") return true;
  if (host.substr(0, 4) != "127.") return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3 && host.back() != '.';
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string TrimmedAnswer(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  return std::string(text);
}

std::string DesEncryptParams(std::string_view query, std::string_view key) {
  std::string bytes;
  bool ascii = true;
  for (char c : query) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) bytes.assign(query);
  const std::size_t pad = 8 - bytes.size() % 8;
  bytes.append(pad, static_cast<char>(pad));
  std::string keyBytes(key.substr(0, 8));
  keyBytes.resize(8, '\0');
  std::string out;
  if (!sdkutils::DesEcbEncrypt(keyBytes, bytes, out)) return {};
  return out;
}

std::string Base64EncodeParams(std::string_view bytes) {
  if (bytes.empty()) return {};
  return sdkutils::Base64Encode(bytes);
}

std::string EncryptPromotionQuery(std::string_view query) {
  return Base64EncodeParams(DesEncryptParams(query, kiv::PlatformConfig::Instance().promotionQueryKey));
}

bool IsAllowedPromotionBase(std::string_view url) {
  const std::string scheme = LinkSchemeName(url, kiv::PlatformConfig::Instance().webAddressMaxBytes);
  if (scheme != "https" && scheme != "http") return false;
  if (!IsOpenableOutside(url, {}, kiv::PlatformConfig::Instance().webAddressMaxBytes)) return false;
  if (url.find_first_of("?#") != std::string_view::npos) return false;
  const std::string_view host = HostOf(url, scheme.size());
  if (host.empty()) return false;
  return scheme == "https" || IsLoopbackHost(host);
}

std::string PromotionBaseUrl(std::string_view configured) {
  if (!IsAllowedPromotionBase(configured)) {
    KIV_LOG(kiv::kLogWarning, "[Promotion] the promotion base address is not https (or http to loopback): not used");
    return {};
  }
  std::string base(configured);
  if (base.back() != '/') base.push_back('/');
  return base;
}

std::string PromotionBaseUrl() { return PromotionBaseUrl(kiv::PlatformConfig::Instance().promotionBaseUrl); }

int PromotionLanguageIndex(std::string_view code) {
  for (int i = 0; i < kPromotionLanguageCount; ++i)
    if (EqualsIgnoringCase(code, kPromotionLanguages[i])) return i;
  return -1;
}
