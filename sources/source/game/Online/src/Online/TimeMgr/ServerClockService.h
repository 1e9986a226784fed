#pragma once
// ServerClockService: the online library's server-synchronised clock as the save game sees it
// (the energy counter's time and the "ServerTime" record of the local settings), over the timer
// manager while it lives. The Game makes it and hands it to the profile manager.
#include "Profile/ProfileRoles.h"

class ServerClockService final : public ServerClock {
 public:
  bool Exists() const override;
  std::int64_t SynchronisedNow() const override;
  std::int64_t Now() const override;
  void GetState(std::int64_t& word, std::int64_t& offset) const override;
  void SetState(std::int64_t word, std::int64_t offset) override;
};
