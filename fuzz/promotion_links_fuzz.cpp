// The live-operations pages' address checks and the failed-send log reader over arbitrary bytes:
// every classified address is printable ASCII within its cap and its rest a suffix of it, an
// address that may open outside is http(s) or a configured scheme, an allowed promotion base is
// http(s) ending in "/", and a text read as a failed-send log is a run of 20- or 21-byte records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "promotion/PromotionQuery.h"
#include "promotion/SendInfo.h"
#include "webview/NavigationPolicy.h"

namespace {

bool Printable(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kCap = 256;
  const std::vector<std::string> schemes = {"itms-apps"};

  const ClassifiedLink link = ClassifyLink(text, kCap);
  const std::string scheme = LinkSchemeName(text, kCap);
  fuzz::Check((link.scheme == LinkScheme::kInvalid) == scheme.empty());
  if (link.scheme != LinkScheme::kInvalid) {
    fuzz::Check(text.size() <= kCap && Printable(text));
    fuzz::Check(link.rest.size() <= text.size() && text.substr(text.size() - link.rest.size()) == link.rest);
  }
  if (IsOpenableOutside(text, schemes, kCap)) {
    fuzz::Check(scheme == "http" || scheme == "https" || scheme == "itms-apps");
    fuzz::Check(Printable(text) && text.size() <= kCap);
  }
  const std::string base = PromotionBaseUrl(text);
  if (!base.empty()) {
    fuzz::Check(base.back() == '/');
    const std::string baseScheme = LinkSchemeName(base, base.size());
    fuzz::Check((baseScheme == "https" || baseScheme == "http") && StartsWith(base.substr(baseScheme.size()), "://"));
  }

  if (SendInfo::IsFailedSendLog(text)) {
    std::size_t records = 0;
    for (char c : text) {
      fuzz::Check((c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == 'F' || c == '#');
      records += c == '#';
    }
    fuzz::Check(text.size() >= records * 20 && text.size() <= records * 21);
  }
  return 0;
}
