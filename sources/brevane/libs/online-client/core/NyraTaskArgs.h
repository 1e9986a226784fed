#pragma once
// An operation's queued arguments as one typed struct. The struct lists each of its members once,
// with the member's name in the task's parameters (a static Members() of Member entries); the
// public call that queues the operation writes the parameters from the struct (ToTask), and the
// operation table's row reads them back into the struct with the conversions of their kinds
// (FromTask, as NyraTaskParameters.h converts). So a name is written once for both forms, and a
// task queued by other code with the same names reads the same way.
//
// A struct that extends another's arguments derives from it and lists the base's members first
// (std::tuple_cat of the base's Members() and its own).
#include <json/value.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraTask.h"
#include "online-client/core/NyraTaskParameters.h"

namespace NyraTaskArgs {

// How a member goes into the task's parameters.
enum class Wire {
  kOwn,       // in its own JSON kind
  kUnsigned,  // a 32-bit integer as a JSON unsigned integer of the same bits
  kTrueText,  // a flag as the text "True" when set, left out when not
};

// One member of an arguments struct: its name in the task's parameters, the field and its wire form.
template <typename Args, typename T>
struct Member {
  const char* name;
  T Args::*field;
  Wire wire = Wire::kOwn;
};
template <typename Args, typename T>
constexpr Member<Args, T> Field(const char* name, T Args::*field) {
  return {name, field, Wire::kOwn};
}
template <typename Args>
constexpr Member<Args, std::int32_t> UnsignedField(const char* name, std::int32_t Args::*field) {
  return {name, field, Wire::kUnsigned};
}
template <typename Args>
constexpr Member<Args, bool> TrueTextField(const char* name, bool Args::*field) {
  return {name, field, Wire::kTrueText};
}

inline void ReadParameter(const Json::Value& value, std::int32_t& out) { out = NyraUtils::ParameterAsInteger(value); }
inline void ReadParameter(const Json::Value& value, std::uint32_t& out) {
  out = static_cast<std::uint32_t>(NyraUtils::ParameterAsInteger(value));
}
inline void ReadParameter(const Json::Value& value, bool& out) { out = NyraUtils::ParameterAsFlag(value); }
inline void ReadParameter(const Json::Value& value, std::string& out) { out = NyraUtils::ParameterAsText(value); }
inline void ReadParameter(const Json::Value& value, Json::Value& out) { out = value; }

template <typename T>
void WriteParameter(Json::Value& params, const char* name, const T& value, Wire wire) {
  if constexpr (std::is_same_v<T, std::int32_t>) {
    if (wire == Wire::kUnsigned) {
      params[name] = static_cast<Json::UInt>(value);
      return;
    }
  }
  if constexpr (std::is_same_v<T, bool>) {
    if (wire == Wire::kTrueText) {
      if (value) params[name] = "True";
      return;
    }
  }
  params[name] = value;
}

// The task's parameters of the arguments: every member under its name, in its wire form.
template <typename Args>
Json::Value ToTask(const Args& args) {
  Json::Value params(Json::objectValue);
  std::apply(
      [&](const auto&... member) { (WriteParameter(params, member.name, args.*(member.field), member.wire), ...); },
      Args::Members());
  return params;
}

// The arguments read back from the task's parameters; a missing or mistyped member converts to
// its kind's default as the dispatcher's readers do.
template <typename Args>
Args FromTask(NyraTask& task) {
  Args args{};
  std::apply(
      [&](const auto&... member) {
        (ReadParameter(NyraUtils::TaskParameter(task, member.name), args.*(member.field)), ...);
      },
      Args::Members());
  return args;
}

// The arguments of an operation that names only the account type, and the base of the arguments
// that start with it.
struct AccountArgs {
  std::int32_t accountType = 0;
  static constexpr auto Members() {
    return std::make_tuple(Field(NyraParameterNames::kAccountType, &AccountArgs::accountType));
  }
};

}  // namespace NyraTaskArgs
