#pragma once
// OnlineTask: one piece of online work that sends one request, hears of its end on the game
// thread, decides whether the outcome counts as success and, when it does not, tries again after a
// back-off (2000, 4000 and 5000 ms: at most four attempts). NyraRequestTask is the base of every
// task that calls the online client.
//
// A completion reaches its task through a link the task shares with the callback: a task that
// was destroyed (its queue dropped) or that started a new attempt cuts the link, so a late
// completion finds nobody and is dropped. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Online/Tasks/Timers.h"
#include "online-client/core/NyraRequest.h"

class Nyra;

class OnlineTask {
 public:
  enum State : std::int32_t { kIdle = 0, kStarted = 1, kDone = 2, kFailed = 3 };
  static constexpr std::int32_t kMaxRetries = 3;

  explicit OnlineTask(std::string name);
  virtual ~OnlineTask();
  OnlineTask(const OnlineTask&) = delete;
  OnlineTask& operator=(const OnlineTask&) = delete;

  // Sends the request (nothing in the base).
  virtual void Execute() {}
  // Runs once the task became done or failed.
  virtual void OnFinished() = 0;
  virtual bool IsSucceeded() const = 0;
  virtual bool IsRetryable() const { return true; }
  // Begins an attempt: started, busy, the state line, Execute.
  virtual void Start();
  // Starts the next attempt once the back-off has expired; nothing otherwise. Not virtual: the job
  // queue skips the call for a task whose back-off has not expired.
  void Retry();

  // Ends an attempt with the result code already stored.
  void Finish(const std::string& errorText);
  void LogState() const;

  const std::string& Name() const { return name_; }
  std::int32_t GetState() const { return state_; }
  std::int32_t ResultCode() const { return resultCode_; }
  const BackoffTimer& Backoff() const { return backoff_; }

 protected:
  std::string name_;
  std::string errorText_;
  std::int32_t state_ = kIdle;
  std::int32_t resultCode_ = 0;
  BackoffTimer backoff_{2000, 5000};
};

class NyraRequestTask : public OnlineTask {
 public:
  // The name is the task's name text; the task stores "hbr:" before it.
  NyraRequestTask(const std::string& nameText, std::int32_t accountType);
  ~NyraRequestTask() override;

  bool IsSucceeded() const override { return resultCode_ == 0; }
  bool IsRetryable() const override { return resultCode_ != 403 && resultCode_ != 409; }
  // A new attempt cuts the link of the previous one before it sends.
  void Start() override;
  // The completion of a request sent in the request form.
  virtual void OnResponse(NyraRequest& request);
  // The completion of a public call sent in the result form.
  void OnResult(std::int32_t opCode, const std::string& text, std::int32_t code);

  std::int32_t AccountType() const { return accountType_; }

  // What rides with a completion: the task while it lives and its attempt runs, else null.
  struct Link {
    NyraRequestTask* task = nullptr;
  };

 protected:
  // A request whose completion reaches OnResponse of this attempt, with the task as user data.
  NyraRequest MakeRequest();
  // The result-form callback of this attempt (reaches OnResult).
  NyraCallback ResultCallback();
  // Runs a call with a strong handle on the online client (811 when it is gone) and ends the
  // attempt at once when the call answers anything but 0.
  void Send(const std::function<std::int32_t(Nyra& client)>& call);
  // Ends the attempt with an immediate code.
  void FinishNow(std::int32_t code);
  const std::shared_ptr<Link>& CurrentLink() const { return link_; }

  std::int32_t accountType_ = 20;
  std::string responseText_;
  std::string requestErrorText_;
  std::vector<Json::Value> responses_;

 private:
  std::shared_ptr<Link> link_;
};
