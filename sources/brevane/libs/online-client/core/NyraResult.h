#pragma once
// Result codes the whole online client shares: 0 is success; the services' answers add their HTTP
// statuses and codes of their own, and the config store and the user profile have further codes
// of their own (their headers list them).
#include <cstdint>

namespace NyraResult {

enum Code : std::int32_t {
  kSuccess = 0,
  kNotLoggedIn = -19,            // the account type has no login
  kNotInitialized = -21,         // the client is not initialised
  kBadParameter = -22,           // a parameter is missing or of the wrong type
  kInitializing = -23,           // another initialisation runs
  kNoResult = -300,              // the request holds no result of the asked kind
  kNoCallback = -301,            // the request has no callback to call
  kNotRun = -1000,               // the result of a request that has not run
  kNoOperation = -1996,          // no operation for the code, or the client was gone when it ran
  kCancelled = 606,              // the operation or its service request was cancelled
  kDataCenterUnreadable = 801,   // an entry of the data-centre list could not be read
  kNoPreferredDataCenter = 802,  // automatic selection found no preferred data centre
  kNoDataCenters = 803,          // the list is empty and the caller chooses
  kDataCenterNotSaved = 804,     // the choice could not be written to the user defaults
  kNoGlobalDeviceId = 807,       // no global device id is known
  kClientGone = 811,             // the client was destroyed
};

}  // namespace NyraResult
