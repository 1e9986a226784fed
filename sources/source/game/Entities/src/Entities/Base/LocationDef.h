#pragma once
// Definitions chosen by location: a record's "LocationDef" parameter holds one definition path per
// zone code ("mvl", "dnw", "pyx" and "vqt" for the zone kinds 0 to 3 of a location), and the entry
// of the current mission's zone takes precedence over the record's plain definition reference.
#include <cstdint>

#include "core/KivString.h"

class DataEntity;
class Entity;

extern const kiv::String kLocationDefParam;  // "LocationDef"

// The zone code of a zone kind; the empty text for any other value.
const char* ZoneCode(std::int32_t zone);
// The entity that the record's "LocationDef" names for the current mission's zone (the current
// level's run records): the first entry whose value name equals the zone code, letter case ignored.
// Null when there is no level, the record has no such parameter, no mission is current, no entry
// matches, or the matching entry's path is empty or names nothing.
Entity* FindLocationDefinition(const DataEntity& record);
