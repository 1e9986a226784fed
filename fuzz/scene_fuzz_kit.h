#pragma once
// Shared pieces of the scene database's fuzz targets: the failing check, and entity classes that
// count how many of them are made and destroyed (every target checks that an unload releases
// everything it made, once).
#include "mirel/DataEntity.h"

namespace scene_fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline int g_made = 0;
inline int g_destroyed = 0;

template <class Base>
class Counted : public Base {
 public:
  explicit Counted(const EntityTemplate& t) : Base(t) { ++g_made; }
  ~Counted() override { ++g_destroyed; }
};

}  // namespace scene_fuzz
