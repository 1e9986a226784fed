// The cloud-storage readers of whole answers: the public profile read (kind 22) and the public
// visibility read (kind 23), which keep one record of the whole document, beside the handlers'
// reader, which makes one record per array element. The first byte picks the kind; the rest is the
// answer. A document is taken whole or not at all, and both readers agree on what is JSON.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Nyra_Tavik.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const std::int32_t kind = data[0] % 2 == 0 ? 22 : 23;
  const std::uint8_t* answer = data + 1;
  const auto length = static_cast<std::int32_t>(size - 1);

  std::vector<NyraResponse> list = {NyraResponse{Json::Value("earlier"), 1}};
  const std::int32_t result = Nyra_Tavik::ReadDocument(length ? answer : nullptr, length, kind, &list);
  fuzz::Check(result == 0 || result == -12);
  fuzz::Check(list.front().tag == 1 && list.front().value == "earlier");
  fuzz::Check(list.size() == (result == 0 ? 2u : 1u));
  if (result == 0) fuzz::Check(list.back().tag == kind);

  std::vector<NyraResponse> records;
  const std::int32_t parsed =
      BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(answer), size - 1, records, kind);
  fuzz::Check((parsed == 0) == (result == 0));
  if (result != 0) {
    fuzz::Check(records.empty());
    return 0;
  }
  const Json::Value& document = list.back().value;
  const std::size_t expected = document.isArray() ? document.size() : document.isNull() ? 0 : 1;
  fuzz::Check(records.size() == expected);
  for (const NyraResponse& record : records) fuzz::Check(record.tag == kind);
  return 0;
}
