#pragma once
// ServerTime: the current time as the server sees it, in seconds since 1970: the device time plus
// the last synchronisation's offset while the clock is synchronised, else the device time.
#include <cstdint>

class ServerTime {
 public:
  static std::int64_t Now();
};
