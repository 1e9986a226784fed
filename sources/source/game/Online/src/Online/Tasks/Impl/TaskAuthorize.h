#pragma once
// TaskAuthorize: authorises an account type for the game's scopes: the anonymous account (20)
// through its stored login, any other with the task's user name and password. The variant with an
// output copies the request's error text there at the end.
#include <cstdint>
#include <string>

#include "Online/Tasks/OnlineTask.h"

class TaskAuthorize : public NyraRequestTask {
 public:
  static constexpr const char* kScope = "auth config storage leaderboard_ro leaderboard social message";

  TaskAuthorize(std::int32_t accountType, std::string username, std::string password);
  // The variant with an output: empty user name and password.
  TaskAuthorize(std::int32_t accountType, std::string* output);
  void Execute() override;
  void OnFinished() override;

 private:
  std::string username_;
  std::string password_;
  std::string* output_ = nullptr;
};
