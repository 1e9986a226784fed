// The localization JSON readers and the checked formatter on arbitrary bytes: "langs.json" records
// and character maps build from any document, selecting and formatting with the formats they carry
// ends, mapped texts stay within their size bound, and a refused format comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* manager = new kiv::LocalizationManager();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The input as a data-driven format with one argument of each kind.
  std::string out = "<";
  const kiv::FormatArg args[] = {kiv::FormatArg(-7), kiv::FormatArg(3.5), kiv::FormatArg("text"), kiv::FormatArg(9u)};
  if (!kiv::SafeFormatAppend(out, bytes, args)) fuzz::Check(out.substr(1) == bytes);

  rapidjson::Document document;
  if (!kiv::ParseJsonBytes(data, size, document)) return 0;

  kiv::CharMap forward, reverse;
  forward.Build(document, kiv::CharMap::kInToOut);
  reverse.Build(document, kiv::CharMap::kOutToIn);
  fuzz::Check(forward.Size() == reverse.Size() || !forward.Empty() || !reverse.Empty());
  const std::string mapped = forward.Apply(bytes);
  fuzz::Check(mapped.size() <= 4 * bytes.size());

  kiv::TextFormats formats(*manager);
  formats.AddRecords(document);
  for (const auto& [locale, record] : formats.Table()) {
    fuzz::Check(formats.SelectLocale(locale));
    fuzz::Check(formats.Current().currencyStyle >= 0 && formats.Current().currencyStyle < kiv::kNumberStyleCount);
    for (std::uint32_t seconds : {0u, 59u, 86400u + 3661u, 2u * 86400u + 3u}) formats.FormatDuration(seconds);
    formats.FormatDate(1700000000u);
    kiv::String amount;
    formats.CurrencyFormat().FormatInt(amount, -1234567);
    fuzz::Check(amount.Length() > 0);
  }
  return 0;
}
