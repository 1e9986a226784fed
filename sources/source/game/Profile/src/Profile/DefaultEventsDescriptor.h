#pragma once
// The events descriptor built into the program: every tracking event the game and its libraries
// may send, as {"events":{"<id>":{"name":...,"params":[{"n":...,"p":...,"k":...,"type":...}]}}}.
// The game tracking manager reads each event's parameter names ("p") in order and sends a row of
// values in that order; the tracking SDK takes the same text at its launch and reads the wire keys
// ("k") and queueing hints ("batch_size", "prio").
#include <string>

std::string DefaultEventsDescriptor();
