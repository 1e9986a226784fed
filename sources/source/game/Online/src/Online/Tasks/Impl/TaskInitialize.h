#pragma once
// TaskInitialize: starts the online client (its worker thread, the data-centre selection and the
// initialisation that loads the service addresses). One start delivers several completions, each
// with its own operation code; the task acts on the data-centre list (9001) and the
// initialisation (502) and ignores the selection's notices (9003, 9004). A 404 of either clears
// the stored data-centre choice; a 403 keeps the server's message in the owner's error text. An
// unresolvable host (-100104), 403 and 409 are not retried.
#include <string>

#include "Online/Tasks/OnlineTask.h"

class TaskInitialize : public NyraRequestTask {
 public:
  explicit TaskInitialize(std::string* errorText);
  void Execute() override;
  void OnFinished() override {}
  bool IsRetryable() const override;
  void OnResponse(NyraRequest& request) override;

 private:
  std::string* errorText_;
};
