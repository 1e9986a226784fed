#pragma once
// The compliance library's client of the commerce server. The legislation builds one for each
// server request (its client id, user identifier and server address, and the facade's worker
// pool), calls one request operation and drops it.
//
// Every query carries a timestamp (seconds since the epoch, 64-bit) and a signature: the MD5
// digest, in upper-case hexadecimal, of the query's raw values one after the other, then the
// timestamp text and the signing secret (kiv::PlatformConfig::legalSigningSecret, never sent).
// Values travel percent-encoded, so a value holding "&" or "=" stays one value, and a server that
// decodes the form verifies the same signature.
//
// Each request runs the same cycle (RunCycle): the request line, the checks (no server address 6,
// then no user identifier 7), a request object with its two outcome handlers, a run job on the
// pool that steps the transfer, and the requester's wait until a handler answered. The wait is
// bounded (the transfer's time-out plus 5 s), shares its state with the job (a job that outlives
// the wait touches nothing of the requester's) and ends also when the pool cancels the job.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Legal/Legislation.h"

namespace Legal {

class AsyncManager;
class UserInfo;

// What one request gives the cycle: its lines and how its query travels.
struct CommerceCall {
  std::string path;
  // The request line, formatted by the request (personal values masked).
  std::string requestLine;
  // True: the query goes after "?" in the URL and the request object's query stays empty.
  bool queryInUrl = false;
  // True: the client's prepared response moves into the request object.
  bool usesPrepared = true;
  const char* poolMissingLine = "";
  const char* refusedLine = "";
  // "{}" takes the answer body.
  const char* successLine = "";
  const char* failureLine = "";
};

// What the handler that answered delivered.
struct CommerceOutcome {
  bool succeeded = false;  // the success handler answered
  std::int32_t status = 0;
  std::string body;
};

class Ecomm {
 public:
  Ecomm(std::string clientId, std::string userIdentifier, std::string serverUrl,
        const std::shared_ptr<AsyncManager>& pool);
  ~Ecomm();
  Ecomm(const Ecomm&) = delete;
  Ecomm& operator=(const Ecomm&) = delete;

  // Takes it; one already held is destroyed.
  void SetPreparedResponse(std::unique_ptr<PreparedResponse> prepared);
  bool HasPreparedResponse() const { return prepared_ != nullptr; }

  // nationalId, name and mobile as given; with an empty national id, parent selects the
  // "parent_name" and "parent_mobile" keys and empty values leave their pair out.
  std::string BuildSignedQuery(const std::string& nationalId, const std::string& name, const std::string& mobile,
                               bool parent) const;
  std::string BuildTimeQuery(const std::string& by) const;
  std::string BuildNationalIdQuery(const std::string& nationalId) const;

  // "/time-limit.php". Each output is written only when the answer carries it in its form;
  // response gets the body whenever the request ran.
  std::int32_t RequestPlayTimeLeft(std::int64_t& remainingTime, bool& isHoliday, std::int64_t& serverTimestamp,
                                   std::string& response);

  // Registration, parental consent, the resets and the user state (EcommRequests.cpp; answers
  // judged in Answers.h). Each writes response whenever the request ran; Register and
  // GetParentalConsent write the record they are given, CheckParentalConsent the record it is
  // given (the stored one); RequestReset, ResetTimeSpent and CheckUsersStateOnServer change nothing.
  std::int32_t Register(const std::shared_ptr<UserInfo>& user, std::string& response);
  std::int32_t GetParentalConsent(const std::shared_ptr<UserInfo>& user, std::string& response);
  std::int32_t CheckParentalConsent(const std::shared_ptr<UserInfo>& user, std::string& response);
  // path: appended unchanged to the server address.
  std::int32_t RequestReset(const std::string& path, std::string& response);
  // An empty national id resets the current user's time ("by=user").
  std::int32_t ResetTimeSpent(const std::string& nationalId, std::string& response);
  std::int32_t CheckUsersStateOnServer(bool& isRegistered, bool& hasParentalConsent, std::int64_t& timeLeft,
                                       std::string& response);

  // The judging of a play-time answer: the result, and the outputs the answer carries.
  static std::int32_t JudgePlayTime(std::int32_t status, const std::string& body, std::int64_t& remainingTime,
                                    bool& isHoliday, std::int64_t& serverTimestamp);

  // The request cycle. SUCCESS: a handler answered and outcome holds what it delivered. Otherwise
  // the request's result, outcome untouched: 6 or 7 (no query built), 4 pool gone, 5 pool
  // refused the job, REQUEST_FAILED the job was cancelled or no handler answered within the bound.
  std::int32_t RunCycle(const CommerceCall& call, const std::function<std::string()>& buildQuery,
                        CommerceOutcome& outcome);

  // The cycle, then the body into response and the outcome to the request's judge; the cycle's
  // own result (6, 7, 4, 5, or 8 without an answer) as it is, response untouched.
  std::int32_t Exchange(const CommerceCall& call, const std::function<std::string()>& buildQuery, std::string& response,
                        const std::function<std::int32_t(const CommerceOutcome&)>& judge);

  // Percent-encoding of a query value: letters, digits and "-._~" stay, every other byte is "%XX".
  static std::string EncodeValue(const std::string& value);

  // The wait's bound past the transfer's own time-out.
  static constexpr std::uint64_t kWaitGraceMs = 5000;

 private:
  std::string clientId_;
  std::string userIdentifier_;
  std::string serverUrl_;
  std::string secret_;
  std::weak_ptr<AsyncManager> pool_;
  std::unique_ptr<PreparedResponse> prepared_;
};

}  // namespace Legal
