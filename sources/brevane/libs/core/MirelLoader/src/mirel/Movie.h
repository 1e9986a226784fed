#pragma once
// A keyed timeline of a scene folder. Folders make one record per announced movie, each taking its
// instance id, and the project registers them by name and id; the movie's body and its playback
// belong to the movie player, which fills this record in.
#include <cstdint>

#include "core/KivString.h"

class Movie {
 public:
  const kiv::String& GetName() const { return name; }
  std::uint32_t GetInstanceId() const { return instanceId; }

  kiv::String name;
  std::uint32_t instanceId = 0;
};
