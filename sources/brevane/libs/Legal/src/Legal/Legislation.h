#pragma once
// The legislation: the rules of the compliance library that need the commerce server (registration,
// parental consent, the daily play-time limit, the night-time ban, the user's state on the server
// and the server-side resets). The facade holds exactly one legislation object: the default one,
// whose operations refuse with NOT_SUPPORTED and change nothing, or the full one when the
// parameter block asks for it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Legal/ResultCode.h"

namespace Legal {

class Ecomm;
class Legal;

// The game's callback of a request: result code, the user's restriction list, raw response text.
using ResultCallback = std::function<void(std::int32_t, const std::vector<std::int32_t>&, const std::string&)>;
// The outcome of a user-state check: result code, registered, has parental consent, time left as
// the server sent it, raw response text.
using UserStateCallback = std::function<void(std::int32_t, bool, bool, std::int64_t, const std::string&)>;

// A canned server answer a request delivers instead of contacting the server.
struct PreparedResponse {
  // Non-zero: delivered through the request's success path; zero: through its failure path.
  std::int32_t succeeded = 0;
  // The HTTP status the outcome handler is given.
  std::int32_t status = 0;
  std::string body;
};

enum class PlayTimeType : std::int32_t {
  kUnknown = 0,
  kRegularDay = 1,
  kHoliday = 2,
  kNightTime = 3,
};

// The interface, with the default bodies: every result-returning operation answers NOT_SUPPORTED
// and nothing changes.
class LegislationBase {
 public:
  LegislationBase() = default;
  virtual ~LegislationBase() = default;
  LegislationBase(const LegislationBase&) = delete;
  LegislationBase& operator=(const LegislationBase&) = delete;

  virtual std::int32_t Register(const std::string& name, const std::string& phone, const std::string& nationalId,
                                ResultCallback callback);
  virtual std::int32_t RequestParentalConsent(const std::string& parentName, const std::string& parentPhone,
                                              ResultCallback callback);
  virtual std::int32_t CheckUsersStateOnServer(UserStateCallback callback);
  virtual std::int32_t CheckParentalConsent(ResultCallback callback);
  // The out value is left as the caller set it unless an answer gives one.
  virtual std::int32_t GetPlayTimeLeft(std::int64_t& secondsLeft);
  virtual PlayTimeType GetPlayTimeType();
  virtual std::int32_t ResetRegistration();
  virtual std::int32_t ResetParentalApprovalFromCache();
  virtual void SetUserIdentifier(const std::string& userIdentifier);
  virtual void SetServerURL(const std::string& serverUrl);
  virtual std::int32_t ResetTimeSpentFromCache();
  virtual bool IsPlayTimeLimited();
  virtual void SendTimePlayed();
  virtual void UpdateLoginLogout();
  virtual std::int32_t RequestResetRegistration(std::string& rawAnswer);
  virtual std::int32_t RequestWithdrawApproval(std::string& rawAnswer);
  virtual std::int32_t RequestResetTimeSpent(const std::string& nationalId, std::string& rawAnswer);
  virtual std::int32_t RequestClearReattempt(std::string& rawAnswer);
  virtual void RegisterRequest(const std::string& name, const std::string& phone, const std::string& nationalId,
                               ResultCallback callback);
  virtual std::int32_t UpdatePlayTimeLeft(std::string& rawAnswer);
  virtual std::int32_t RequestTimeLimit(std::string& rawAnswer);
  virtual void SetPreparedRegisterResponse(std::int32_t succeeded, std::int32_t status, const std::string& body);
  virtual void SetPreparedParentalConsentResponse(std::int32_t succeeded, std::int32_t status, const std::string& body);
  virtual void SetPreparedConsentCheckResponse(std::int32_t succeeded, std::int32_t status, const std::string& body);
  virtual void SetPreparedPlayTimeResponse(std::int32_t succeeded, std::int32_t status, const std::string& body);
  virtual void SetLoginLogoutUpdateDisabled(bool disabled);
};

// The full legislation. It holds the texts the commerce client sends, the prepared responses of
// the next requests of each kind and the login/logout switch, and keeps the user's state with the
// commerce server.
class Legislation : public LegislationBase {
 public:
  // facade: the facade that owns this object and outlives it.
  Legislation(Legal& facade, std::string clientId, std::string userIdentifier, std::string serverUrl);

  // The play-time accounting (LegislationPlayTime.cpp). The queries read the user record only;
  // the two requests hold the facade's request lock across the server request.
  std::int32_t GetPlayTimeLeft(std::int64_t& secondsLeft) override;
  PlayTimeType GetPlayTimeType() override;
  bool IsPlayTimeLimited() override;
  void SendTimePlayed() override;
  void UpdateLoginLogout() override;
  std::int32_t UpdatePlayTimeLeft(std::string& rawAnswer) override;
  std::int32_t RequestTimeLimit(std::string& rawAnswer) override;

  // Registration and parental consent (LegislationRegistration.cpp): the three asynchronous
  // operations check, queue their job and return; RegisterRequest is the registration's body, run
  // on a worker.
  std::int32_t Register(const std::string& name, const std::string& phone, const std::string& nationalId,
                        ResultCallback callback) override;
  std::int32_t RequestParentalConsent(const std::string& parentName, const std::string& parentPhone,
                                      ResultCallback callback) override;
  std::int32_t CheckParentalConsent(ResultCallback callback) override;
  void RegisterRequest(const std::string& name, const std::string& phone, const std::string& nationalId,
                       ResultCallback callback) override;

  // The user's state on the server, the local and the server-side resets
  // (LegislationServerState.cpp). The server resets block their caller until answered.
  std::int32_t CheckUsersStateOnServer(UserStateCallback callback) override;
  std::int32_t ResetRegistration() override;
  std::int32_t ResetParentalApprovalFromCache() override;
  std::int32_t ResetTimeSpentFromCache() override;
  std::int32_t RequestResetRegistration(std::string& rawAnswer) override;
  std::int32_t RequestWithdrawApproval(std::string& rawAnswer) override;
  std::int32_t RequestResetTimeSpent(const std::string& nationalId, std::string& rawAnswer) override;
  std::int32_t RequestClearReattempt(std::string& rawAnswer) override;

  // A commerce client for one request, over this legislation's texts and the facade's pool.
  std::unique_ptr<Ecomm> NewClient() const;

  void SetUserIdentifier(const std::string& userIdentifier) override;
  void SetServerURL(const std::string& serverUrl) override;
  // Each replaces (and destroys) the response of its kind still held.
  void SetPreparedRegisterResponse(std::int32_t succeeded, std::int32_t status, const std::string& body) override;
  void SetPreparedParentalConsentResponse(std::int32_t succeeded, std::int32_t status,
                                          const std::string& body) override;
  void SetPreparedConsentCheckResponse(std::int32_t succeeded, std::int32_t status, const std::string& body) override;
  void SetPreparedPlayTimeResponse(std::int32_t succeeded, std::int32_t status, const std::string& body) override;
  void SetLoginLogoutUpdateDisabled(bool disabled) override;

  // The request of each kind moves its prepared response out (null when none is held), so each one
  // serves exactly one request.
  std::unique_ptr<PreparedResponse> TakePreparedRegisterResponse();
  std::unique_ptr<PreparedResponse> TakePreparedParentalConsentResponse();
  std::unique_ptr<PreparedResponse> TakePreparedConsentCheckResponse();
  std::unique_ptr<PreparedResponse> TakePreparedPlayTimeResponse();

  std::string ClientId() const;
  std::string UserIdentifier() const;
  std::string ServerUrl() const;
  bool IsLoginLogoutUpdateDisabled() const { return loginLogoutUpdateDisabled_.load(std::memory_order_acquire); }
  Legal& Facade() const { return facade_; }

 private:
  void Prepare(std::unique_ptr<PreparedResponse>& slot, std::int32_t succeeded, std::int32_t status,
               const std::string& body);
  std::unique_ptr<PreparedResponse> Take(std::unique_ptr<PreparedResponse>& slot);

  const std::string clientId_;
  std::string userIdentifier_;
  std::string serverUrl_;
  Legal& facade_;
  std::unique_ptr<PreparedResponse> preparedRegister_;
  std::unique_ptr<PreparedResponse> preparedParentalConsent_;
  std::unique_ptr<PreparedResponse> preparedConsentCheck_;
  std::unique_ptr<PreparedResponse> preparedPlayTime_;
  std::atomic<bool> loginLogoutUpdateDisabled_{false};
  // The last server time seen (seconds since the epoch) and the library clock then; the play-time
  // rules that need the date read it from here once one was seen, not from the device's clock.
  struct ServerTime {
    bool seen = false;
    std::int64_t seconds = 0;
    double at = 0;
  };
  ServerTime serverTime_;
  // Seconds since the epoch: the last server time plus the library clock since, once one was seen.
  std::int64_t UtcNow();
  // The prologue of the asynchronous operations, under the facade's request lock: not initialised
  // 39, an operation under way 1, then the operation's own refusal (non-zero), else the job is
  // queued (5 when the pool refuses it).
  std::int32_t Queue(const char* operation, const std::function<std::int32_t()>& refusal,
                     std::function<void(bool)> job);
  void RunConsentCodeJob(bool cancelled, const std::string& parentName, const std::string& parentPhone,
                         const ResultCallback& callback);
  void RunConsentCheckJob(bool cancelled, const ResultCallback& callback);
  void RunUserStateJob(bool cancelled, const UserStateCallback& callback);
  // Guards the texts and the prepared-response slots: a setter and the request taking the slot may
  // run on different threads.
  mutable std::mutex lock_;
};

}  // namespace Legal
