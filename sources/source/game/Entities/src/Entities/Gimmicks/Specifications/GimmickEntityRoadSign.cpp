/*
 * Runs a sign whose animation is started by the trigger and whose meshes 1 and 2 show lap
 * materials. OnCreated copies the model's own materials first, because ApplyLapMaterials
 * overwrites those slots and later falls back on the copies. Reset rewinds the animation and picks
 * the materials again from the track's current pass, so the sign follows the lap only as often as
 * it is reset.
 */
#include "Entities/Gimmicks/Specifications/GimmickEntityRoadSign.h"

#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Deco.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Sound/SoundMgr.h"
#include "scene/Model.h"

namespace {

kiv::scene::Model* SceneModel(Deco* model) { return model ? model->GetModel() : nullptr; }

// The animation stands: rewound with restart, and not playing.
void StopAnimation(Deco* model, bool restart) {
  kiv::scene::Model* shown = SceneModel(model);
  if (!shown) return;
  kiv::scene::AnimPlayer& player = shown->PrimaryPlayer();
  if (restart) player.Restart();
  // Cleared after the rewind, so the player ends stopped whatever Restart leaves in it.
  player.playing = 0;
}

}  // namespace

void GimmickEntityRoadSign::OnCreated() {
  GimmickEntity::OnCreated();
  if (kiv::scene::Model* shown = SceneModel(model)) {
    if (shown->materials.size() > 1) savedMaterial1 = shown->materials[1];
    if (shown->materials.size() > 2) savedMaterial2 = shown->materials[2];
  }
  StopAnimation(model, false);
  ApplyLapMaterials();
}

void GimmickEntityRoadSign::Reset(std::uint8_t argument) {
  GimmickEntity::Reset(argument);
  StopAnimation(model, true);
  ApplyLapMaterials();
}

void GimmickEntityRoadSign::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  const auto* record = KindRecord<GimmickDefSpecificationRoadSign>();
  if (record && record->triggerSound) {
    // The sound plays on by itself; its handle is not kept.
    if (SoundMgr* sounds = SoundMgr::Instance()) sounds->PlaySound(*record->triggerSound, nullptr, 0.0f);
  }
  RestartModelAnimation();
}

void GimmickEntityRoadSign::ApplyLapMaterials() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  const std::int32_t loops = chunks ? chunks->GetLevelLoopsCount() : 0;
  if (loops == 0) return;
  std::int32_t pass = chunks->CurrentTrack().loopPassNumber;
  // A pass number of 0 counts as the first pass.
  if (pass == 0) pass = 1;
  kiv::video::Material onMesh2 = savedMaterial2;
  kiv::video::Material onMesh1 = savedMaterial1;
  // With 3 loops, pass 1 shows material 1 on mesh 2 and material 2 on mesh 1; pass 2 shows
  // material 2 and the saved mesh 2 material; pass 3 shows both saved ones. A material the
  // definition lacks also falls back to the saved one.
  if (loops != pass) {
    if (definition && definition->HasMaterial(pass)) onMesh2 = definition->GetMaterial(pass);
    if (loops == pass + 1) {
      onMesh1 = savedMaterial2;
    } else if (definition && definition->HasMaterial(pass + 1)) {
      onMesh1 = definition->GetMaterial(pass + 1);
    }
  }
  kiv::scene::Model* shown = SceneModel(model);
  // Slot 2 is written below, so a model with fewer than three materials is left untouched.
  if (!shown || shown->materials.size() < 3) return;
  ++shown->materialVersion;
  shown->materials[2] = onMesh2;
  ++shown->materialVersion;
  shown->materials[1] = onMesh1;
}
