#pragma once
// The CRM's result codes, named once: 0 is success, every failure a negative code. The values are
// what callers see and must not change; two meanings that share a value have a name each.
//
// Code of the CRM writes these names, never the numbers: scripts/check-result-codes.sh fails the
// test command on a literal code outside this header.
#include <cstdint>

namespace CrmResult {

enum Code : std::int32_t {
  kSuccess = 0,
  kSaveFailed = -32,      // a state file could not be written (or enciphered)
  kLoadFailed = -33,      // a state file is missing, unreadable or not the record it must be
  kMalformed = -34,       // a campaign, a fatigue group or the configuration's list is malformed
  kNotFired = -35,        // the campaign did not fire on the pointcut
  kNotAvailable = -39,    // the campaign needs the network and there is none
  kManagerGone = -44,     // the campaign fired but the manager is gone
  kNotAnObject = -44,     // the configuration is not a JSON object
  kNotInitialised = -47,  // the manager is not initialised
  kBusy = -49,            // the manager is busy
  kNoTriggerTime = -51,   // no local trigger time was recorded
};

}  // namespace CrmResult
