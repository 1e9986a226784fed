#pragma once
// TaskUpdateDeviceInfo: registers the device's facts (model, carrier, country, language, firmware,
// screen size) for the anonymous account; empty texts and zero sizes are left out.
#include <cstdint>

#include <json/value.h>

#include "Online/Tasks/OnlineTask.h"

struct NyraDeviceInfo;

class TaskUpdateDeviceInfo : public NyraRequestTask {
 public:
  TaskUpdateDeviceInfo();
  void Execute() override;
  void OnFinished() override {}
  // The request's parameters for the device's facts, in the order they are sent.
  static Json::Value Parameters(std::int32_t accountType, const NyraDeviceInfo& info);
};
