#pragma once
// The game's event trackers as the tracking hub makes them: InstallGameTrackers puts their makers,
// in the hub's documented order, into every hub built afterwards (the game does it at start, before
// it makes the game tracking manager).
#include <functional>

// internet: the game's connectivity flag the connect tracker reads.
void InstallGameTrackers(std::function<bool()> internet);
