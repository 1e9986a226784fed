#pragma once
// How the task dispatcher reads a queued call's arguments back out of the task's parameters. The
// dispatcher reports no parameter errors: a missing or mistyped argument becomes its default and
// the called operation checks what it needs.
#include <json/value.h>

#include <cstdint>
#include <string>

#include "online-client/core/NyraTask.h"

namespace NyraUtils {

// The named member of the task's parameters; a missing one is first added as null (the parameters
// belong to the task, so nothing outside sees this). Parameters that are not an object read as null.
Json::Value& TaskParameter(NyraTask& task, const char* name);

// Text: an integer gives the decimal text of its low 32 bits taken as signed; a text itself; a
// flag "true" or "false"; a real number, null, an array or an object the empty text.
std::string ParameterAsText(const Json::Value& value);
// 32-bit integer: an integer gives its low 32 bits; a real number is truncated toward zero (one
// that does not fit 64 bits, or is not a number, gives 0); a flag 0 or 1; anything else 0.
std::int32_t ParameterAsInteger(const Json::Value& value);
// Flag: a number is true when not zero, a text when not empty, an array or object when it has
// members; a flag is itself; null is false.
bool ParameterAsFlag(const Json::Value& value);

}  // namespace NyraUtils
