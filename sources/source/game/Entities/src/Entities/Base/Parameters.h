#pragma once
// The parameter records that level entities hand to the main character's ability requests. Every
// record derives from ParametersBase, which is never the most-derived class of a record; several
// records answer the same type name "Parameters", so callers tell them apart by type identity only.
#include <cstdint>

#include "core/TypeIdentity.h"

class GameEntity;

class ParametersBase {
  DECLARE_ROOT_TYPE_IDENTITY(ParametersBase, "ParametersBase")
 public:
  virtual ~ParametersBase() = default;

 protected:
  ParametersBase() = default;
  ParametersBase(const ParametersBase&) = default;
  ParametersBase& operator=(const ParametersBase&) = default;
};

// The record of enemies and jump panels: who produced it, an offset and a flag byte.
class Parameters : public ParametersBase {
  DECLARE_TYPE_IDENTITY(Parameters, "Parameters", ParametersBase)
 public:
  // Null when the producer withholds itself.
  GameEntity* producer = nullptr;
  float offset[3] = {0, 0, 0};
  // 1 for the jump panel's missed jump.
  std::uint8_t flag = 0;
};
