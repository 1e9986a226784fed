// The social front-end's readers of a connection count's answer (op 4048) and of a group field's
// exchange (ops 4042 and 4043): the answer's e-tag kept in the request, the write's records and
// the read's text. The first byte picks the field operation and the exchange's result, the second
// the length of the e-tag that follows; the rest is the answer body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Movran.h"
#include "online-client/services/Nyra_Movran.h"
#include "vtwebtools/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool read = (data[0] & 1) != 0;
  constexpr std::int32_t kResults[] = {0, 404, 606, -220};
  const std::int32_t result = kResults[(data[0] >> 1) & 3];
  const std::size_t etagLength = data[1] < size - 2 ? data[1] : size - 2;
  const std::string etag(reinterpret_cast<const char*>(data + 2), etagLength);
  const std::string body(reinterpret_cast<const char*>(data + 2 + etagLength), size - 2 - etagLength);

  // The count: a number of 0 to 2^32 - 1 from an object, else -300 and -1.
  std::int64_t count = 12345;
  const std::int32_t counted = Nyra_Movran::ReadConnectionCount(body, count);
  fuzz::Check(counted == 0 || counted == NyraResult::kNoResult);
  if (counted == 0) {
    fuzz::Check(count >= 0 && count <= 0xFFFFFFFFll);
    Json::Value document;
    fuzz::Check(vtwebtools::JsonReader::Parse(document, body) == 0 && document.isObject());
  } else {
    fuzz::Check(count == -1);
  }

  // The e-tag: replaced by the answer's after a success only; nothing without a request.
  NyraRequest request;
  request.State().params["etag"] = "before";
  Movran::KeepFieldEtag(result, etag, &request);
  fuzz::Check(request.State().params["etag"].asString() == (result == 0 ? etag : std::string("before")));
  Movran::KeepFieldEtag(result, etag, nullptr);

  // The answer: the read keeps the body as text whatever the result; the write reads records after
  // a success and stores the list (empty after a failure).
  const std::int32_t op = read ? NyraOpCodes::kGetGroupField : NyraOpCodes::kSetGroupField;
  const std::int32_t kept = Nyra_Movran::KeepGroupFieldAnswer(request, op, result, body);
  if (read) {
    fuzz::Check(kept == result);
    fuzz::Check(request.GetResultKind() == NyraRequest::kResultText && request.State().text == body);
    return 0;
  }
  fuzz::Check(request.GetResultKind() == NyraRequest::kResultResponses);
  if (result != 0) {
    fuzz::Check(kept == result && request.State().responses.empty());
    return 0;
  }
  std::vector<NyraResponse> records;
  fuzz::Check(kept == BaseServiceManager::ParseResponse(body.c_str(), body.size(), records, Nyra_Movran::kGroups));
  fuzz::Check(request.State().responses.size() == records.size());
  for (const NyraResponse& record : request.State().responses) fuzz::Check(record.tag == Nyra_Movran::kGroups);
  return 0;
}
