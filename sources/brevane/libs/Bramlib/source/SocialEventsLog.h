#pragma once
// The community events library's log hook: a level from 0 (detail) to 3 (fault), the source file's
// name without its folders, the line and a message built with the HTTP layer's "{}" formatters.
// Messages never carry tokens or keys.
#include <cstdint>
#include <string>

void SocialEventsLog(std::int32_t level, const char* file, std::int32_t line, const std::string& message);

#define SOCIAL_EVENTS_LOG(level, message) SocialEventsLog((level), __FILE__, __LINE__, (message))
