#pragma once
// The Game's side of the online configuration and the CRM pointcuts: what the two managers read of
// the game and do to it.
#include <json/value.h>

#include "Online/CRM/PointcutsMgr.h"
#include "Online/CrmConfigMgr.h"

class Game;

// Internet and first start from the game; the reward packs and pools of a configuration go to the
// rewards manager, the catalogue refresh to the store manager and the rate-game switch to the
// rate-the-game pop-up.
CrmConfigMgr::Environment MakeCrmConfigEnvironment(Game& game);
// Internet and pause from the game; the CRM's readiness.
PointcutsMgr::Environment MakePointcutsEnvironment(Game& game);
