#pragma once
// The class through which a game entity reaches Entity as its virtual base: however many of an
// object's bases lead to Entity, the object holds one Entity part (and with it one DataEntity
// part). It adds no data and no operations of its own. Code that holds an Entity reaches the game
// classes only through Cast, because where the Entity part lies depends on the most-derived class.
//
// Construction: the most-derived class names Entity's constructor itself and the Entity part is
// built first, exactly once; the bases follow in declaration order, then the members. Destruction
// runs the other way round and the Entity part goes last.
#include "mirel/Entity.h"

class ScriptEntity : public virtual Entity {
  DECLARE_TYPE_IDENTITY(ScriptEntity, "ScriptEntity", Entity)
 public:
  ~ScriptEntity() override;

 protected:
  // Only ever a part of a game entity; the template reaches Entity only if no class below names
  // Entity's constructor, which every class that is made does.
  explicit ScriptEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}
};
