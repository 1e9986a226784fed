#pragma once
// The authorisation as the service call frame reaches it. The authentication front-end implements
// it and the client hands it to the frame (NyraContext::GetAuthorization), so the frame that every
// front-end builds on does not depend on one of those front-ends.
#include <cstdint>
#include <string>

#include "online-client/core/NyraRequest.h"

class NyraAuthorization {
 public:
  virtual ~NyraAuthorization() = default;

  // Op 2502 of a public call: the account type authorised for the scope (with async false, at once).
  virtual std::int32_t Authorize(const std::string& scope, std::int32_t accountType, bool async,
                                 const NyraCallback& callback, void* userData) = 0;
  // Op 2502 of a request: its "accountType" authorised for its "scope".
  virtual std::int32_t HandleAuthorize(NyraRequest& request) = 0;
  // The account type's access token from the token store: 0, or the store's code (404 without one).
  virtual std::int32_t GetAccessToken(std::int32_t accountType, std::string& token) = 0;
  // The server refused the account type's stored token (a 401): the record goes, so that the next
  // authorisation asks the server again.
  virtual void ForgetToken(std::int32_t accountType) = 0;
};
