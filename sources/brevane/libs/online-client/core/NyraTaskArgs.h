#pragma once
// An operation's queued arguments as one typed struct. The struct lists each of its members once,
// with the member's name in the task's parameters (a static Members() of Member entries); the
// public call that queues the operation writes the parameters from the struct (ToTask), and the
// operation table's row reads them back into the struct with the conversions of their kinds
// (FromTask, as NyraTaskParameters.h converts). So a name is written once for both forms, and a
// task queued by other code with the same names reads the same way.
#include <json/value.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "online-client/core/NyraTask.h"
#include "online-client/core/NyraTaskParameters.h"

namespace NyraTaskArgs {

// One member of an arguments struct: its name in the task's parameters and the field.
template <typename Args, typename T>
struct Member {
  const char* name;
  T Args::*field;
};
template <typename Args, typename T>
constexpr Member<Args, T> Field(const char* name, T Args::*field) {
  return {name, field};
}

inline void ReadParameter(const Json::Value& value, std::int32_t& out) { out = NyraUtils::ParameterAsInteger(value); }
inline void ReadParameter(const Json::Value& value, bool& out) { out = NyraUtils::ParameterAsFlag(value); }
inline void ReadParameter(const Json::Value& value, std::string& out) { out = NyraUtils::ParameterAsText(value); }

// The task's parameters of the arguments: every member under its name, in its own JSON kind.
template <typename Args>
Json::Value ToTask(const Args& args) {
  Json::Value params;
  std::apply([&](const auto&... member) { ((params[member.name] = args.*(member.field)), ...); }, Args::Members());
  return params;
}

// The arguments read back from the task's parameters; a missing or mistyped member converts to
// its kind's default as the dispatcher's readers do.
template <typename Args>
Args FromTask(NyraTask& task) {
  Args args;
  std::apply(
      [&](const auto&... member) {
        (ReadParameter(NyraUtils::TaskParameter(task, member.name), args.*(member.field)), ...);
      },
      Args::Members());
  return args;
}

}  // namespace NyraTaskArgs
