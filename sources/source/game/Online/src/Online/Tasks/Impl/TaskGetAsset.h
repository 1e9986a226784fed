#pragma once
// TaskGetAsset and TaskGetOptionalAsset: download an asset by name into the owner's text. 403,
// 404 and 409 are not retried. The optional one never fails its queue: its output holds whatever
// text the answer carried.
#include <string>

#include "Online/Tasks/OnlineTask.h"

class TaskGetAsset : public NyraRequestTask {
 public:
  TaskGetAsset(std::string assetName, std::string* output);
  void Execute() override;
  void OnFinished() override;
  bool IsRetryable() const override {
    return resultCode_ != 403 && resultCode_ != NyraResult::kNotFound && resultCode_ != 409;
  }

 protected:
  std::string assetName_;
  std::string* output_;
};

class TaskGetOptionalAsset : public TaskGetAsset {
 public:
  TaskGetOptionalAsset(std::string assetName, std::string* output);
  bool IsSucceeded() const override { return true; }
  void OnFinished() override;
};
