#include "GameModes/CameraMgr.h"

void CameraMgr::Update(std::uint32_t) { ++updates; }

bool CameraMgr::GetTrackedTargetX(float&) const { return false; }
