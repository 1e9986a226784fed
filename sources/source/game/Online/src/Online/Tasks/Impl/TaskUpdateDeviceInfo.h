#pragma once
// TaskUpdateDeviceInfo: registers the device's facts (model, carrier, country, language, firmware,
// screen size) for the anonymous account; empty texts and zero sizes are left out.
#include "Online/Tasks/OnlineTask.h"

class TaskUpdateDeviceInfo : public NyraRequestTask {
 public:
  TaskUpdateDeviceInfo();
  void Execute() override;
  void OnFinished() override {}
};
