#pragma once
// The Game's online step, once per frame after the time step. While the game services exist and
// the application mode allows online work it runs, in this order: the job manager, the online
// configuration manager, the leaderboards, the online coordinator, the CRM manager's dispatch and
// the pointcut manager; then, every frame while the managers exist, the initial-configuration
// wait, the cloud auto-save and the version-update manager; last, the online client delivers its
// pending completions on this thread. Each manager is reached through its process-wide pointer.
#include <cstdint>

struct OnlineStepInput {
  std::uint32_t elapsedMs = 0;  // the frame's real elapsed time
  float frameSeconds = 0.0f;
  bool onlineWork = false;  // the application mode allows online work
  bool crmRuns = false;     // the application mode lets the CRM manager dispatch
};

void RunOnlineStep(const OnlineStepInput& input);
