// The consent service's state file reader over arbitrary bytes: a file either gives no choice, or
// gives every purpose and vendor of the catalogue (no more), and writing what was read and reading
// it again gives the same choices with nothing skipped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "consentwrapper/ConsentState.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using consentwrapper::ConsentChoices;
  std::size_t skipped = 0;
  const std::optional<ConsentChoices> read =
      consentwrapper::ReadConsentState(std::string_view(reinterpret_cast<const char*>(data), size), &skipped);
  if (!read) return 0;
  fuzz::Check(read->purposes.size() == consentwrapper::ConsentPurposes().size());
  fuzz::Check(read->vendors.size() == consentwrapper::ConsentVendors().size());
  for (const auto& purpose : consentwrapper::ConsentPurposes()) fuzz::Check(read->purposes.contains(purpose));
  for (const auto& vendor : consentwrapper::ConsentVendors()) fuzz::Check(read->vendors.contains(vendor.id));
  std::size_t skippedAgain = 1;
  const std::optional<ConsentChoices> again =
      consentwrapper::ReadConsentState(consentwrapper::WriteConsentState(*read), &skippedAgain);
  fuzz::Check(again.has_value() && *again == *read && skippedAgain == 0);
  return 0;
}
