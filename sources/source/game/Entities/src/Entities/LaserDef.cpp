/*
 * Reads the beam's materials and width, which Laser uses when it draws its quad.
 */
#include "Entities/LaserDef.h"

#include "mirel/EntityParamReader.h"

const kiv::String LaserDef::kRecordType("LaserDef");

void LaserDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  EntityParamReader::ReadList(*this, materials, kiv::String("Materials"), false);
  GetFloat(kiv::String("Width"), &width);
}
