// The request runner and the task dispatcher: each turns a queued job back into a synchronous call
// on its job thread and completes it. Operations join the two tables below with their services.
#include <cmath>

#include "core/Nyra.h"
#include "core/NyraTaskParameters.h"

namespace {

// Calls the request handler of the request's operation code; false when the code has none.
bool RunOperation(Nyra& /*nyra*/, NyraRequest& request, std::int32_t& result) {
  switch (request.State().opCode) {
    case 9003:
    case 9004:
      // Data-centre notices: completed through this path to reach the callback, nothing to run.
      result = 0;
      return true;
    default:
      return false;
  }
}

// Makes the public call of the task's operation code; false when the code has none.
bool DispatchOperation(Nyra& /*nyra*/, NyraTask& task, std::string& /*text*/, std::int32_t& /*result*/) {
  switch (task.opCode) {
    default:
      return false;
  }
}

// The job of code 10000.
constexpr std::int32_t kJobCode = 10000;

}  // namespace

void Nyra::RunRequest(ThreadManager::Worker* /*worker*/, NyraRequest& request) {
  // The handler must do the work now instead of queuing the request again.
  request.State().async = false;
  std::int32_t result = -1996;
  {
    const std::shared_ptr<Nyra> nyra = GetInstance().lock();
    if (nyra && !RunOperation(*nyra, request, result)) result = -1996;
  }
  request.State().error = result;
  CompleteRequest(request);
}

void Nyra::DispatchTask(ThreadManager::Worker* /*worker*/, NyraTask& task) {
  std::int32_t result = -1996;
  std::string text;
  bool run_job = false;
  {
    const std::shared_ptr<Nyra> nyra = GetInstance().lock();
    if (nyra) {
      if (task.opCode == kJobCode)
        run_job = static_cast<bool>(task.job);
      else if (!DispatchOperation(*nyra, task, text, result))
        result = -1996;
    }
  }
  // The job calls nothing of the client, so the client is not held while it runs: a long job must
  // not keep the client alive, nor make its own thread the one that destroys it.
  if (run_job) task.job();
  CompleteTask(task, text, result);
}

namespace NyraUtils {

Json::Value& TaskParameter(NyraTask& task, const char* name) {
  if (task.params.isNull() || task.params.isObject()) return task.params[name];
  thread_local Json::Value null_value;
  null_value = Json::Value();
  return null_value;
}

std::string ParameterAsText(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asInt64())));
    case Json::uintValue:
      return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asUInt64())));
    case Json::stringValue:
      return value.asString();
    case Json::booleanValue:
      return value.asBool() ? "true" : "false";
    default:
      return std::string();
  }
}

std::int32_t ParameterAsInteger(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asInt64()));
    case Json::uintValue:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asUInt64()));
    case Json::realValue: {
      const double real = std::trunc(value.asDouble());
      // Outside the 64-bit range the conversion has no meaning.
      if (!(real >= -9223372036854775808.0 && real < 9223372036854775808.0)) return 0;
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(real)));
    }
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

bool ParameterAsFlag(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return value.asInt64() != 0;
    case Json::uintValue:
      return value.asUInt64() != 0;
    case Json::realValue:
      return value.asDouble() != 0.0;
    case Json::stringValue:
      return !value.asString().empty();
    case Json::booleanValue:
      return value.asBool();
    case Json::arrayValue:
    case Json::objectValue:
      return value.size() > 0;
    default:
      return false;
  }
}

}  // namespace NyraUtils
