// The commerce client's judges on arbitrary statuses and bodies: the play-time answer (its result
// set, and outputs written only by an answer that carries them), the transfer's final state for
// any libcurl code and status, and the request object's single delivery of a prepared response.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Legal/CommerceRequest.h"
#include "Legal/Ecomm.h"
#include "Legal/HttpRequest.h"
#include "Legal/ResultCode.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // Most inputs take the two statuses the judge reads; the rest any number.
  const std::int32_t raw = static_cast<std::int32_t>(data[0] | (data[1] << 8)) - 1000;
  const std::int32_t status = data[0] < 96 ? 200 : data[0] < 192 ? 400 : raw;
  const std::int32_t curlCode = data[2] % 100;
  const bool succeeded = (data[3] & 1) != 0;
  const std::string body(reinterpret_cast<const char*>(data) + 4, size - 4);

  std::int64_t remaining = 77;
  bool holiday = (data[3] & 2) != 0;
  const bool holidayBefore = holiday;
  std::int64_t stamp = 99;
  const std::int32_t result = Legal::Ecomm::JudgePlayTime(status, body, remaining, holiday, stamp);
  fuzz::Check(result == Legal::SUCCESS || result == Legal::REQUEST_FAILED ||
              result == Legal::OUTSIDE_ALLOWED_PLAY_TIME || result == Legal::USER_NOT_REGISTERED ||
              result == Legal::INVALID_TIMESTAMP);
  const bool untouched = remaining == 77 && holiday == holidayBefore && stamp == 99;
  if (status != 200 && status != 400) fuzz::Check(result == Legal::REQUEST_FAILED && untouched);
  if (result == Legal::REQUEST_FAILED || result == Legal::USER_NOT_REGISTERED) fuzz::Check(untouched);
  if (result == Legal::INVALID_TIMESTAMP) fuzz::Check(status == 400 && remaining == 77);
  if (status == 400) fuzz::Check(remaining == 77);
  if (status == 200) fuzz::Check(stamp == 99);
  if (status == 200 && result == Legal::OUTSIDE_ALLOWED_PLAY_TIME) fuzz::Check(remaining == -2);
  if (result == Legal::SUCCESS) fuzz::Check(status == 200 && remaining != -2);

  const Legal::HttpRequest::State state = Legal::HttpRequest::Judge(curlCode, status);
  if (curlCode != 0) {
    fuzz::Check(state == Legal::HttpRequest::FAILED);
  } else if (status >= 400) {
    fuzz::Check(state == Legal::HttpRequest::HTTP_ERROR);
  } else {
    fuzz::Check(state == (status >= 100 ? Legal::HttpRequest::DONE : Legal::HttpRequest::FAILED));
  }

  Legal::CommerceRequest request;
  int calls = 0;
  bool viaSuccess = false;
  std::int32_t delivered = -1;
  std::string answer;
  const auto record = [&](bool success) {
    return [&, success](std::int32_t s, const std::string& b) {
      ++calls;
      viaSuccess = success;
      delivered = s;
      answer = b;
    };
  };
  request.SetSuccessHandler(record(true));
  request.SetFailureHandler(record(false));
  request.SetPreparedResponse(
      std::make_unique<Legal::PreparedResponse>(Legal::PreparedResponse{succeeded ? 1 : 0, status, body}));
  request.Step(0);
  fuzz::Check(request.Poll() && request.Poll());
  fuzz::Check(calls == 1 && viaSuccess == succeeded && delivered == status && answer == body);
  return 0;
}
