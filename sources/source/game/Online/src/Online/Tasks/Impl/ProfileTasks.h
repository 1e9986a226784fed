#pragma once
// The standard profile's tasks on the local user profile and the storage service: merging fields
// into the profile, setting the visibility of its fields, initialising the profile and deleting
// it. All follow the request tasks' rules (success 0; 403 and 409 not retried).
#include <cstdint>

#include <json/value.h>

#include "Online/Tasks/OnlineTask.h"

class TaskMergeProfile : public NyraRequestTask {
 public:
  explicit TaskMergeProfile(const Json::Value& fields);
  void Execute() override;
  void OnFinished() override {}

 private:
  Json::Value fields_;
};

class TaskSetProfileVisibility : public NyraRequestTask {
 public:
  TaskSetProfileVisibility(std::int32_t accountType, const Json::Value& visibility);
  void Execute() override;
  void OnFinished() override {}

 private:
  Json::Value visibility_;
};

class TaskInitializeProfile : public NyraRequestTask {
 public:
  explicit TaskInitializeProfile(std::int32_t accountType);
  void Execute() override;
  void OnFinished() override {}
};

class TaskDeleteProfile : public NyraRequestTask {
 public:
  TaskDeleteProfile();
  void Execute() override;
  void OnFinished() override {}
};
