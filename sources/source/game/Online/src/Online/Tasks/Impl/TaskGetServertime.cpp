#include "Online/Tasks/Impl/TaskGetServertime.h"

#include "core/Log.h"
#include "online-client/core/Nyra.h"

TaskGetServertime::TaskGetServertime(std::int64_t* output) : NyraRequestTask("GetServerTime", 20), output_(output) {}

void TaskGetServertime::Execute() {
  KIV_LOG(kiv::kLogInfo72, "[TaskGetServertime] Run");
  Send([this](Nyra& client) { return client.GetServerTime(output_, true, ResultCallback(), this); });
}
