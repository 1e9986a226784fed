#pragma once
// Shared pieces of the scene database's fuzz targets: entity classes that
// count how many of them are made and destroyed (every target checks that an unload releases
// everything it made, once).
#include "mirel/DataEntity.h"
#include "fuzz_check.h"

namespace scene_fuzz {

inline int g_made = 0;
inline int g_destroyed = 0;

template <class Base>
class Counted : public Base {
 public:
  explicit Counted(const EntityTemplate& t) : Base(t) { ++g_made; }
  ~Counted() override { ++g_destroyed; }
};

}  // namespace scene_fuzz
