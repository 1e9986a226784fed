#pragma once
// GimmickDef (record type "GimmickDef"): the design library's description of a gimmick kind. It
// names the kind ("Type"), the model, the one or two trigger volumes, the sound of the first
// trigger, a particle effect with its offset and node, a list of materials, and the kind's own
// parameter record (GimmickDefSpecification), made and read when the type is parsed.
//
//   "Type": "Jump_Spring" 0, "Dash_Ring" 1, "Rainbow_Ring" 2, "Cannon" 3, "Jump_Panel" 4,
//           "Terrain" 5, "Rail" 6, "Road_Sign" 7, "Checkpole" 8 (letter case ignored, exact length);
//           any other text is type 10, logged, and makes no kind record.
//   "Model" (a "deco" prototype), "Trigger" and "Trigger2nd" ("trigger" prototypes): references,
//   first entry. "OnTriggerSound": "none" in any letter case means no sound. "materialsArray":
//   material entities, entry i stored under index i + 1 (entries that are no materials leave gaps).
//   "ParticleSystemSlot", "ParticleSystemOffset", "ParticleSystemUseDummy",
//   "ParticleSystemDummyName".
#include <cstdint>
#include <map>
#include <memory>

#include "Entities/Base/ScriptDef.h"
#include "core/KivString.h"
#include "video/technique/Material.h"

class Deco;
class GimmickDefSpecification;
class ParticleSystemEntity;
class TriggerEntity;

enum GimmickType : std::int32_t {
  kGimmickJumpSpring = 0,
  kGimmickDashRing = 1,
  kGimmickRainbowRing = 2,
  kGimmickCannon = 3,
  kGimmickJumpPanel = 4,
  kGimmickTerrain = 5,
  kGimmickRail = 6,
  kGimmickRoadSign = 7,
  kGimmickCheckpole = 8,
  kGimmickUnknown = 10,
};

// The type's text ("Jump_Spring" ... "Checkpole"); the empty text above 8.
const char* GimmickTypeName(std::int32_t type);

class GimmickDef : public ScriptDef {
  DECLARE_TYPE_IDENTITY(GimmickDef, "GimmickDef", ScriptDef)
 public:
  static const kiv::String kRecordType;  // "GimmickDef"
  static const kiv::String kType, kModel, kTrigger, kTrigger2nd, kOnTriggerSound, kMaterialsArray, kParticleSystemSlot,
      kParticleSystemOffset, kParticleSystemUseDummy, kParticleSystemDummyName;

  explicit GimmickDef(const EntityTemplate& entityTemplate);
  // Unlinks the particle effect; releases the kind record and the materials.
  ~GimmickDef() override;

  // Entity::Init, then the model, the triggers, the sound and the materials.
  void Init() override;
  // The particle effect (once every record is initialised, so the slot knows its effect), the
  // type and its kind record, then Entity::PostInit.
  void PostInit() override;
  // Reads "Type": a known text makes (anew) and reads the kind record; another text is logged and
  // gives type 10, reading again a kind record kept from before. Without "Type" nothing changes.
  void ParseGimmickType();

  bool HasMaterial(std::int32_t index) const { return materials.count(index) != 0; }
  // A copy of the material stored under the 1-based index; an empty material when there is none.
  kiv::video::Material GetMaterial(std::int32_t index) const;

  std::int32_t type = kGimmickJumpSpring;
  Deco* model = nullptr;                   // not owned
  TriggerEntity* trigger = nullptr;        // not owned
  TriggerEntity* secondTrigger = nullptr;  // not owned
  kiv::String onTriggerSound;
  ParticleSystemEntity* particleEffect = nullptr;  // owned
  float particleOffset[3] = {0, 0, 0};
  // The node the effect is attached at; null unless "ParticleSystemUseDummy" is set.
  std::shared_ptr<kiv::String> particleDummyName;
  std::map<std::int32_t, kiv::video::Material> materials;
  std::shared_ptr<GimmickDefSpecification> specification;

 private:
  void ReadMaterials();
  void ReadParticleEffect();
};
