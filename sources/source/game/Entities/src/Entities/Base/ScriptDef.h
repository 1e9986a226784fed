#pragma once
// ScriptDef: the base of the design library's definition records that carry script functions but
// are no level entities (gimmick definitions, world-map level and star definitions). It adds
// nothing to ScriptEntity; the definitions under it are told apart by their own identities.
#include "mirel/ScriptEntity.h"

class ScriptDef : public ScriptEntity {
  DECLARE_TYPE_IDENTITY(ScriptDef, "ScriptDef", ScriptEntity)
 protected:
  explicit ScriptDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), ScriptEntity(entityTemplate) {}
};
