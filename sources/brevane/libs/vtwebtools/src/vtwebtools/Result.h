#pragma once
// Result codes of the HTTP layer: 0 is success, every failure a negative code of its own.
#include <cstdint>

namespace vtwebtools {

enum Result : std::int32_t {
  kSuccess = 0,
  kErrorFailure = -100000,          // failure without a more specific code
  kErrorInvalidHandle = -100001,    // invalid handle, or the layer is not initialised
  kErrorInvalidArgument = -100002,  // invalid argument (also: JSON that does not parse or has another type)
  kErrorWrongState = -100003,       // wrong state (also: a JSON value that is null)
  kErrorBusySending = -100004,      // the request is being sent and cannot be changed
  kErrorOutOfMemory = -100005,      // out of memory, or an object could not be created
  kErrorMissingPart = -100006,      // a required part is missing
  kErrorNoWorkers = -100007,        // no workers configured, or a worker thread could not start
  kErrorTimedOut = -100008,         // the transfer timed out
  kErrorBadSettings = -100009,      // task group settings with both worker counts 0
  kErrorNoHandleKind = -100010,     // no handle kind available
  kErrorAborted = -100012,          // the transfer was aborted (cancelled or stalled)
  kErrorNoLiveWorker = -100013,     // a queued transfer waited too long without a live worker
  kErrorUnsupportedProtocol = -100101,
  kErrorMalformedUrl = -100102,
  kErrorTooManyRedirects = -100103,
  kErrorHostNotResolved = -100104,
  kErrorConnectFailed = -100105,
  kErrorTlsConnect = -100106,
};

inline bool IsOperationSuccess(std::int32_t result) { return result == kSuccess; }

}  // namespace vtwebtools
