#pragma once
// The online client's result codes, named once: 0 is success; the services' answers add their
// HTTP statuses (any status but 200 and 202 passes through as it is) and the HTTP layer's codes.
// The values are what callers and peers see and must not change. A value that means different
// things in different parts of the client (the config store's file codes, the user profile's
// codes) has a name for each meaning, in that part's group below.
//
// Code of the client writes these names, never the numbers: scripts/check-result-codes.sh fails
// the test command on a literal code outside this header.
#include <cstdint>

namespace NyraResult {

enum Code : std::int32_t {
  kSuccess = 0,

  // ---- The whole client ----
  kNotLoggedIn = -19,     // the account type has no login
  kNotInitialized = -21,  // the client is not initialised
  kBadParameter = -22,    // a parameter is missing or of the wrong type; also no answer body to read
  kInitializing = -23,    // another initialisation runs
  kNoResult = -300,       // the request (or the answer) holds no result of the asked kind
  kNoCallback = -301,     // the request has no callback to call
  kNotRun = -1000,        // the result of a request that has not run
  kNoOperation = -1996,   // no operation for the code, or the client was gone when it ran
  kCancelled = 606,       // the operation or its service request was cancelled
  kClientGone = 811,      // the client was destroyed

  // ---- The services and their answers ----
  // The service cannot be reached: the locator gave no address for it, so it has no client (the
  // lazy start), or a transfer ended without a result of its own.
  kNoService = -1,
  kBadAnswer = -12,         // the answer is not the JSON it must be (an empty text is no JSON)
  kNoRecord = -24,          // the answer parsed but holds no record, or not the member needed
  kMissingMember = -34,     // the answer lacks a text member it needs, or an entry is not a text
  kNoStatus = -220,         // an HTTP error answer whose status reads as 0
  kNoClient = -303,         // the service's client does not exist yet (no authentication client)
  kNotModified = 304,       // the HTTP status: the entity tag sent is still current
  kAllScopesRefused = 403,  // every scope asked for was refused a short while ago; nothing is sent
  kNotFound = 404,          // no access token (or hbr id) stored; also the HTTP status

  // ---- The service locator and the server time ----
  kNoServiceAddress = -3,  // no service of that name (or an empty name), or an address not usable
  kNoLocator = -4,         // the locator has no address yet, or there is no locator client
  kNoTime = -5001,         // no server date, or a time that cannot be turned into text

  // ---- Data centres and the global device id ----
  kDataCenterUnreadable = 801,   // an entry of the data-centre list could not be read
  kNoPreferredDataCenter = 802,  // automatic selection found no preferred data centre
  kNoDataCenters = 803,          // the list is empty and the caller chooses
  kDataCenterNotSaved = 804,     // the choice could not be written to the user defaults
  kNoGlobalDeviceId = 807,       // no global device id is known

  // ---- Accounts: the merge conflicts of two logins ----
  kNoCredentialsList = -233,  // a user-info answer without a "credentials" array
  kNoUserRecord = -234,       // a user-info read gave no record
  kMergeConflicts = -235,     // a credential type is held by both accounts

  // ---- Assets: the download cache ----
  // There is no usable cache: the client has no platform file system (the download to a file
  // answers it), or a cached e-tag file that is not a JSON object with "etag" (only chooses the
  // download's path).
  kNoAssetCache = 809,
  kAssetCacheUnreadable = 810,  // a cached file that cannot be read or deciphered

  // ---- The config store ----
  kConfigNotEnciphered = -2,       // a blob could not be enciphered
  kConfigNotDeciphered = -3,       // a blob does not decipher, or its length does not fit
  kConfigDigestMismatch = -4,      // a deciphered blob's digest differs
  kConfigFileEmpty = -5,           // the stored configuration's file is empty
  kConfigListNotWritten = -6,      // the list of stored configurations could not be written
  kConfigDownloadRunning = -11,    // a download runs
  kNoStoredConfig = -12,           // no stored configuration, or a file of the store cannot be opened
  kConfigNotJson = -15,            // the configuration in force is not valid JSON (refresh)
  kConfigNoFiles = -16,            // the client has no platform file system (list operations)
  kConfigNotJsonAtStart = -24,     // the configuration in force is not valid JSON (start-up)
  kNoConsumer = -47,               // a section consumer or the CRM manager is missing
  kConfigFileNoFiles = 240,        // the client has no platform file system (file operations)
  kConfigListNotJson = 241,        // the list's text is not JSON
  kConfigListNotOpened = 249,      // the list's file cannot be opened or sized
  kConfigFileNotWritten = 250,     // a file could not be written, or its name is not the store's
  kConfigListEmpty = 251,          // the list's file is empty or cannot be read whole
  kConfigListNotDeciphered = 253,  // the list's file does not decipher
  kConfigChainEnd = 305,           // the download's anchor configuration has no expiry

  // ---- The user profile ----
  kProfileNotDeciphered = -6,    // the profile text (or an age or gender file) does not decipher
  kProfileNotEnciphered = -8,    // the profile could not be enciphered
  kProfileNotEncoded = -11,      // the profile could not be encoded as Base64
  kAgeFileNotWritten = -16,      // the age file cannot be opened for writing
  kProfileNotJson = -24,         // the profile text is not valid JSON
  kNoProfileField = -27,         // the profile is not an object or lacks the field
  kProfileNotInitialized = -28,  // the profile is not initialised
  kNoProfileFieldGiven = -29,    // no field given
  kNoServiceProfile = -30,       // the service answered no profile
  kProfileValueRefused = -31,    // an empty birthdate text, or a field the template refuses
  kNoStoredAge = -130,           // the stored age is missing or invalid
  kAgeUnknown = -131,            // the age cannot be worked out, or is above the highest
  kAgeTooHigh = -132,            // an age above the highest was given
  kAgeFileNotOpened = -133,      // the age file cannot be opened for reading
};

}  // namespace NyraResult
