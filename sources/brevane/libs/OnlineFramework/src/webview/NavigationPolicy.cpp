/*
 * Decides what an address is and whether it may leave the game, from its text alone.
 * LinkSchemeName is the common gate: it checks size, characters and scheme, and its empty answer
 * makes ClassifyLink return kInvalid and IsOpenableOutside return false. Both callers then cut the
 * address at the scheme's length plus one, which works because lowering the case keeps the length.
 */
#include "webview/NavigationPolicy.h"

#include "core/PlatformConfig.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSchemeChar(char c) { return IsAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Printable ASCII without the blank: browsers hand out addresses percent-encoded.
bool IsAddressText(std::string_view url) {
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// http(s) with "//" and a non-empty host before the path, query or fragment.
bool HasWebHost(std::string_view rest) {
  if (rest.substr(0, 2) != "//") return false;
  // The authority ends at the first "/", "?" or "#", or at the end of the text. In
  // "//user@host:80/p" it is "user@host:80", and the host part after the last "@" is "host:80".
  const std::string_view authority = rest.substr(2, rest.substr(2).find_first_of("/?#"));
  const std::size_t at = authority.rfind('@');
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  // A leading ":" means a port without a host, so "//:80" fails, as does "//user@/p".
  return !host.empty() && host[0] != ':';
}

}  // namespace

std::string LinkSchemeName(std::string_view url, std::size_t maxBytes) {
  if (url.empty() || url.size() > maxBytes || !IsAddressText(url)) return {};
  const std::size_t colon = url.find(':');
  // A scheme needs at least one character before the colon and must start with a letter.
  if (colon == std::string_view::npos || colon == 0 || !IsAlpha(url[0])) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(url[i])) return {};
    scheme.push_back(Lower(url[i]));
  }
  return scheme;
}

ClassifiedLink ClassifyLink(std::string_view url, std::size_t maxBytes) {
  const std::string scheme = LinkSchemeName(url, maxBytes);
  if (scheme.empty()) return {};
  // For "exit:now" the scheme has 4 characters, so the rest starts at index 5: "now". The result
  // views the caller's text, which must outlive it.
  const std::string_view rest = url.substr(scheme.size() + 1);
  static const struct {
    std::string_view name;
    LinkScheme scheme;
  } kSchemes[] = {
      {"file", LinkScheme::kFile},         {"exit", LinkScheme::kExit},     {"goto", LinkScheme::kGoto},
      {"autoexit", LinkScheme::kAutoExit}, {"xpromo", LinkScheme::kXpromo}, {"browser", LinkScheme::kBrowser},
      {"survey", LinkScheme::kSurvey},     {"play", LinkScheme::kPlay},     {kPackageScheme, LinkScheme::kPackage}};
  // Only the exact rest "blank", in either case, counts as the blank page; "about:blank#x" is
  // kOther.
  if (scheme == "about") return {EqualsIgnoringCase(rest, "blank") ? LinkScheme::kAboutBlank : LinkScheme::kOther, url};
  if (scheme == "http" || scheme == "https") return {LinkScheme::kWeb, url};
  for (const auto& entry : kSchemes)
    if (scheme == entry.name) return {entry.scheme, rest};
  return {LinkScheme::kOther, url};
}

bool IsOpenableOutside(std::string_view url, const std::vector<std::string>& openSchemes, std::size_t maxBytes) {
  const std::string scheme = LinkSchemeName(url, maxBytes);
  if (scheme.empty()) return false;
  // Web addresses are settled here, so listing "http" among openSchemes cannot bypass the host
  // check.
  if (scheme == "http" || scheme == "https") return HasWebHost(url.substr(scheme.size() + 1));
  // A listed scheme still needs something after its colon: "mailto:" has 7 bytes, not more than 6
  // + 1, and is refused.
  for (const std::string& allowed : openSchemes)
    if (EqualsIgnoringCase(scheme, allowed)) return url.size() > scheme.size() + 1;
  return false;
}

bool IsOpenableOutside(std::string_view url) {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  return IsOpenableOutside(url, config.webOpenSchemes, config.webAddressMaxBytes);
}
