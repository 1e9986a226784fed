// The social front-end's readers of answers: the whole-document reader of the public account and
// event reads (ops 4014 and 4029) and the record reader of the request handlers. The first byte
// picks the reader and the record kind; the rest is the answer. A document is taken whole or not
// at all, and the list the caller brought is never touched otherwise.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Nyra_Movran.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t kind = (data[0] & 1) ? Nyra_Movran::kAccounts : Nyra_Movran::kEvents;
  const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<NyraResponse> list{NyraResponse{Json::Value("kept"), 1}};
  const std::int32_t whole = Nyra_Movran::ReadWholeDocument(answer, kind, list);
  fuzz::Check(whole == 0 || whole == -12);
  fuzz::Check(list.size() == (whole == 0 ? 2u : 1u));
  fuzz::Check(list[0].value.asString() == "kept" && list[0].tag == 1);
  if (whole == 0) fuzz::Check(list[1].tag == kind);

  // The record reader agrees with it on what is JSON: one record per element of an array, none for
  // null, one for anything else.
  std::vector<NyraResponse> records;
  const std::int32_t read = BaseServiceManager::ParseResponse(answer.data(), answer.size(), records, kind);
  fuzz::Check(read == whole);
  if (read == 0) {
    const Json::Value& document = list[1].value;
    const std::size_t expected = document.isArray() ? document.size() : document.isNull() ? 0 : 1;
    fuzz::Check(records.size() == expected);
    for (const NyraResponse& record : records) fuzz::Check(record.tag == kind);
  } else {
    fuzz::Check(records.empty());
  }
  return 0;
}
