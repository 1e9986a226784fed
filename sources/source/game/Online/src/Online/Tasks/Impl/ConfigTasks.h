#pragma once
// The configuration store's tasks: the CRM start-up (TaskInitializeCRM, never retried), the
// download of new configurations (TaskRefreshConfigs; 304, nothing changed, counts as done) and
// the refresh from the cached configuration (TaskDispatchConfig; always done, the owner reads the
// outcome from the result record). Each class passes its store's report through one record that
// lives for the whole process; the end of the task copies it to the owner's record when it has one.
#include <cstdint>
#include <string>

#include "Online/Tasks/OnlineTask.h"
#include "crm/CrmListenerRegistry.h"
#include "online-client/storage/ConfigStore.h"

class TaskInitializeCRM : public NyraRequestTask {
 public:
  // The default configuration is the whole named file when the stream registry has it, else
  // empty; the language is the current locale's short code, empty without one.
  TaskInitializeCRM(const std::string& defaultConfigFile, CrmListenerRegistry::CrmListener listener,
                    InitStatus* output);
  void Execute() override;
  void OnFinished() override;
  bool IsRetryable() const override { return false; }
  const ConfigInitParams& Params() const { return params_; }

 private:
  ConfigInitParams params_;
  InitStatus* output_;
};

class TaskRefreshConfigs : public NyraRequestTask {
 public:
  explicit TaskRefreshConfigs(DownloadStatus* output);
  void Execute() override;
  void OnFinished() override;
  bool IsSucceeded() const override { return resultCode_ == 0 || resultCode_ == NyraResult::kNotModified; }

 private:
  DownloadStatus* output_;
};

class TaskDispatchConfig : public NyraRequestTask {
 public:
  // Mode 0 refreshes from the cached configuration; other modes refresh the store catalogue only.
  TaskDispatchConfig(std::int32_t mode, RefreshStatus* output);
  void Execute() override;
  void OnFinished() override;
  bool IsSucceeded() const override { return true; }

 private:
  std::int32_t mode_;
  RefreshStatus* output_;
};
