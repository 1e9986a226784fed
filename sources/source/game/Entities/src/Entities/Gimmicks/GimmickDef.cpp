/*
 * Fills a gimmick definition from its record in two passes. Init resolves the references, the
 * sound and the materials; PostInit then builds the particle effect and parses the type, which
 * picks the kind's own parameter record and has it read its values. The kind record is built with
 * a reference to the definition, so the definition's other fields are set before that read. Absent
 * parameters mostly leave the matching fields as they were.
 */
#include "Entities/Gimmicks/GimmickDef.h"

#include "Entities/Deco.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/MaterialEntity.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "Entities/Triggers/TriggerEntity.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Project.h"

const kiv::String GimmickDef::kRecordType = "GimmickDef";
const kiv::String GimmickDef::kType = "Type";
const kiv::String GimmickDef::kModel = "Model";
const kiv::String GimmickDef::kTrigger = "Trigger";
const kiv::String GimmickDef::kTrigger2nd = "Trigger2nd";
const kiv::String GimmickDef::kOnTriggerSound = "OnTriggerSound";
const kiv::String GimmickDef::kMaterialsArray = "materialsArray";
const kiv::String GimmickDef::kParticleSystemSlot = "ParticleSystemSlot";
const kiv::String GimmickDef::kParticleSystemOffset = "ParticleSystemOffset";
const kiv::String GimmickDef::kParticleSystemUseDummy = "ParticleSystemUseDummy";
const kiv::String GimmickDef::kParticleSystemDummyName = "ParticleSystemDummyName";

namespace {

// The index of a name is its GimmickType value, so the order here must follow the enum: "Rail"
// stands at index 6 and kGimmickRail is 6.
constexpr const char* kTypeNames[] = {"Jump_Spring", "Dash_Ring", "Rainbow_Ring", "Cannon",   "Jump_Panel",
                                      "Terrain",     "Rail",      "Road_Sign",    "Checkpole"};

const char* NameOf(const Entity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

// The first value of a text parameter, written as a text or as an enumeration value; false when the
// record has no value there.
bool ReadText(const DataEntity& record, const kiv::String& key, kiv::String& out) {
  // On false, out is left as it was, so callers can tell a missing parameter from one that holds
  // something else.
  if (!record.HasParamValue(key, 0)) return false;
  const std::shared_ptr<EntityParam> param = record.FindParam(key);
  if (!param) return false;
  if (const kiv::String* text = param->GetTextAt(0)) {
    out = *text;
  } else if (const EnumValue* value = param->GetEnumAt(0)) {
    out = value->name;
  } else {
    // A value that is neither text nor enumeration still counts as present: the caller gets true
    // and a default String.
    out = kiv::String();
  }
  return true;
}

// Each name in kTypeNames needs a case here, because ParseGimmickType calls Read on the result
// without testing it for null.
std::shared_ptr<GimmickDefSpecification> MakeKindRecord(std::int32_t type, GimmickDef& definition) {
  switch (type) {
    case kGimmickJumpSpring:
      return std::make_shared<GimmickDefSpecificationJumpSpring>(definition);
    case kGimmickDashRing:
      return std::make_shared<GimmickDefSpecificationDashRing>(definition);
    case kGimmickRainbowRing:
      return std::make_shared<GimmickDefSpecificationRainbowRing>(definition);
    case kGimmickCannon:
      return std::make_shared<GimmickDefSpecificationCannon>(definition);
    case kGimmickJumpPanel:
      return std::make_shared<GimmickDefSpecificationJumpPanel>(definition);
    case kGimmickTerrain:
      return std::make_shared<GimmickDefSpecificationTerrain>(definition);
    case kGimmickRail:
      return std::make_shared<GimmickDefSpecificationRail>(definition);
    case kGimmickRoadSign:
      return std::make_shared<GimmickDefSpecificationRoadSign>(definition);
    case kGimmickCheckpole:
      return std::make_shared<GimmickDefSpecificationCheckpole>(definition);
    default:
      return nullptr;
  }
}

// The particle-effect slot the record names: an embedded slot record or a path to one.
ParticleSystemSlot* SlotOf(const DataEntity& record) {
  if (!record.HasParamValue(GimmickDef::kParticleSystemSlot, 0)) return nullptr;
  const std::shared_ptr<EntityParam> param = record.FindParam(GimmickDef::kParticleSystemSlot);
  if (!param) return nullptr;
  // An embedded record settles the answer; the path is followed only when there is none.
  if (DataEntity* embedded = param->GetEntityAt(0)) return kiv::Cast<ParticleSystemSlot>(embedded);
  ParticleSystemSlot* slot = nullptr;
  EntityParamReader::ReadRef(record, slot, GimmickDef::kParticleSystemSlot);
  return slot;
}

}  // namespace

const char* GimmickTypeName(std::int32_t type) {
  // Negative values and kGimmickUnknown (10) fall outside the table and give the empty text.
  return type >= 0 && type < static_cast<std::int32_t>(std::size(kTypeNames)) ? kTypeNames[type] : "";
}

GimmickDef::GimmickDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), ScriptDef(entityTemplate) {}

GimmickDef::~GimmickDef() {
  if (particleEffect) {
    ParticleSystemEntity* effect = particleEffect;
    // The member is cleared before Unlink, so code reached from there can't find the departing
    // effect through this definition.
    particleEffect = nullptr;
    effect->Unlink();
  }
  // The kind record was made with a reference to this definition, so it is released while the
  // members are still alive.
  specification.reset();
  materials.clear();
  particleDummyName.reset();
}

void GimmickDef::Init() {
  Entity::Init();
  EntityParamReader::ReadRef(*this, model, kModel);
  EntityParamReader::ReadRef(*this, trigger, kTrigger);
  EntityParamReader::ReadRef(*this, secondTrigger, kTrigger2nd);
  kiv::String sound;
  // Without the parameter the sound keeps its earlier value; "none" replaces it with a default
  // String.
  if (ReadText(*this, kOnTriggerSound, sound)) onTriggerSound = sound == kiv::String("none") ? kiv::String() : sound;
  ReadMaterials();
}

void GimmickDef::PostInit() {
  ReadParticleEffect();
  ParseGimmickType();
  Entity::PostInit();
}

void GimmickDef::ReadMaterials() {
  if (!HasParamValue(kMaterialsArray, 0)) return;
  const std::shared_ptr<EntityParam> list = FindParam(kMaterialsArray);
  mirel::Project* project = mirel::Project::Instance();
  if (!list || !project) return;
  for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
    const mirel::Path* path = list->GetPathAt(i);
    // Materials stored from earlier entries stay in the map.
    if (!path) return;  // not a list of entity paths
    auto* material = kiv::Cast<MaterialEntity>(project->FindEntity(*path));
    if (!material) continue;
    // The entity's material is built on demand here, since the map takes its own copy on the next
    // line and would not see a later build.
    if (!material->built) material->Apply();
    // Keys follow the position in the list, not the number of materials found: if the second of
    // three entries is no material, the keys are 1 and 3. emplace keeps a material already stored
    // under the same key.
    materials.emplace(static_cast<std::int32_t>(i) + 1, material->material);
  }
}

void GimmickDef::ReadParticleEffect() {
  ParticleSystemSlot* slot = SlotOf(*this);
  // Leaving here keeps any effect made by an earlier call; the old one is unlinked only once a
  // replacement is certain.
  if (!slot || slot->slotType == ParticleSystemSlot::kEmpty || !slot->particleSystem) return;
  if (particleEffect) {
    ParticleSystemEntity* previous = particleEffect;
    particleEffect = nullptr;
    previous->Unlink();
  }
  // The definition gets an instance of its own, built from the slot's particle system as
  // prototype, so the slot's entity is not taken over.
  particleEffect = new ParticleSystemEntity(slot->particleSystem->GetTemplate());
  particleEffect->Create(slot->particleSystem);
  if (HasParamValue(kParticleSystemOffset, 0)) GetVec3f(kParticleSystemOffset, particleOffset);
  bool useDummy = false;
  if (HasParamValue(kParticleSystemUseDummy, 0)) GetBool(kParticleSystemUseDummy, &useDummy);
  if (useDummy) {
    kiv::String name;
    if (HasParamValue(kParticleSystemDummyName, 0)) GetString(kParticleSystemDummyName, &name);
    // The pointer is set even when no name is given, so a non-null pointer says that a dummy was
    // asked for, not that its name is filled in.
    particleDummyName = std::make_shared<kiv::String>(name);
  }
}

void GimmickDef::ParseGimmickType() {
  kiv::String text;
  if (!ReadText(*this, kType, text)) return;
  for (std::int32_t t = 0; t < static_cast<std::int32_t>(std::size(kTypeNames)); ++t) {
    // A null text matches no name and ends in the error path below.
    if (text.IsNull() || !(text == kiv::String(kTypeNames[t]))) continue;
    type = t;
    // Parsing a known type again replaces the earlier kind record, even when the kind is the same.
    specification = MakeKindRecord(t, *this);
    specification->Read();
    return;
  }
  const char* shown = text.IsNull() ? "" : text.CStr();
  KIV_LOG(kiv::kLogError, "Can't parse GimmickType from string - '%s'", shown);
  KIV_LOG(kiv::kLogError, "[%s] Value of param '%s' is wrong or unhandled. Gimmick name - '%s'. Param value - '%s'",
          "GimmickDef", kType.CStr(), NameOf(*this), shown);
  // A kind record from an earlier parse survives this, so type can be 10 while specification is
  // not null; neither one can be inferred from the other.
  type = kGimmickUnknown;
  if (specification) specification->Read();
}

kiv::video::Material GimmickDef::GetMaterial(std::int32_t index) const {
  // Looks up with find so that asking for a missing index adds no entry to the map; index 0 is
  // never stored, as the keys start at 1.
  const auto found = materials.find(index);
  return found == materials.end() ? kiv::video::Material() : found->second;
}
