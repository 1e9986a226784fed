// The social front-end's caller-given address (op 4041).
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Movran.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_MovranFrame.h"

using NyraMovranFrame::IsWebAddress;
using NyraMovranFrame::Need;
using NyraMovranFrame::Param;
using NyraMovranFrame::Text;
using NyraMovranFrame::Type;
using NyraMovranFrame::WellFormed;

namespace {

namespace Op = NyraOpCodes;

// This table covers the handler's route only. SendUrlRequest tests its url itself with
// IsWebAddress, so a change in which addresses are accepted has to reach both routes.
constexpr Param kUrlParams[] = {{Nyra_Movran::kUrlKey, Type::kString, Need::kRequired, 0, true}};

}  // namespace

// ---- A caller-given address (op 4041) ----
// Only http and https addresses are fetched: an address of another scheme ("file:", "ftp:", ...)
// is refused with -22 before anything is sent, so a caller's text never reaches local files or
// other protocols.

std::int32_t Nyra_Movran::HandleSendUrlRequest(NyraRequest& request) {
  // An initialised client is demanded, but no account: no token is fetched for this operation.
  return Handle(request, {Op::kSendUrlRequest, kInitialized, &WellFormed<kUrlParams>}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Refuse(request, started);
    const std::shared_ptr<Movran> movran = MovranClient();
    if (!movran) return Refuse(request, NyraResult::kClientGone);
    std::string answer;
    const std::int32_t result = movran->SendUrlRequest(answer, Text(request.State().params, kUrlKey), &request);
    // The answer is copied whatever the result was, so a body that came with a failure still
    // reaches the request.
    NyraUtils::CopyBuffer(request, reinterpret_cast<const std::uint8_t*>(answer.data()),
                          static_cast<std::int32_t>(answer.size()));
    return Refuse(request, result);
  });
}

std::int32_t Nyra_Movran::SendUrlRequest(const std::string& url, std::uint8_t** data, std::int32_t* dataSize,
                                         bool async, const NyraCallback& callback, void* userData) {
  // A refusal before the download leaves data and dataSize untouched.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (!IsWebAddress(url)) return NyraResult::kBadParameter;
  if (async) {
    return QueueTask(Op::kSendUrlRequest, NyraTaskArgs::ToTask(UrlArgs{url}), data, dataSize, callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  // client is a weak reference. The locked pointer is held to the end of the call, so the context
  // outlives the transfer even if its owner lets go meanwhile.
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  const std::shared_ptr<Movran> movran = MovranClient();
  if (!movran) return NyraResult::kClientGone;
  std::string answer;
  const std::int32_t result = movran->SendUrlRequest(answer, url, nullptr);
  if (data) {
    *data = nullptr;
    // The caller owns the array and frees it with delete[], also when the result is an error. An
    // empty answer gives a null pointer and size 0; 5 bytes give an array of 5, with no
    // terminating zero.
    if (!answer.empty()) {
      *data = new std::uint8_t[answer.size()];
      std::memcpy(*data, answer.data(), answer.size());
    }
  }
  if (dataSize) *dataSize = static_cast<std::int32_t>(answer.size());
  return result;
}
