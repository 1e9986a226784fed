// The demo level's files: the template library and the scene in "levels", the character's shape
// and the chunks' floor in "collisions", the ring and enemy models in "models", the enemy's death
// effect and the ring's sparkle in "ps".
#include <cstdio>
#include <fstream>

#include "DemoData.h"
#include "DemoLevel.h"
#include "DemoRecords.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/ModelWriter.h"
#include "testkit/ParticleWriter.h"
#include "testkit/PngWriter.h"

namespace demodata {

namespace {

bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "demodata: cannot write '%s'\n", file.c_str());
    return false;
  }
  return true;
}

// A box between two corners whose one material shows a texture (a solid colour: the models have no
// texture coordinates).
std::string TexturedBox(const float low[3], const float high[3], const char* texture) {
  const std::vector<float> corners = {low[0], low[1],  low[2],  high[0], low[1],  low[2], high[0], high[1],
                                      low[2], low[0],  high[1], low[2],  low[0],  low[1], high[2], high[0],
                                      low[1], high[2], high[0], high[1], high[2], low[0], high[1], high[2]};
  const std::vector<std::uint16_t> faces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                            1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  testkit::ModelFile box = testkit::SimpleModel(corners, faces);
  testkit::ModelFileBody& body = box.meshes[0].entries[0].second;
  for (int i = 0; i < 3; ++i) {
    body.boundsMin[i] = low[i];
    body.boundsMax[i] = high[i];
  }
  for (testkit::ModelFileSubMesh& sub : body.subMeshes) sub.textures = {texture};
  return testkit::WriteModel(box);
}

// A one-shot burst of particles.
std::string Burst(std::uint32_t count) {
  testkit::ParticleEmitterSpec emitter;
  emitter.shape.count = count;
  emitter.shape.cycle = 100;
  emitter.shape.windowC = 0;
  emitter.shape.windowD = 100;
  emitter.shape.loop = 0;
  return testkit::ParticleWriter().Add(emitter).Bytes();
}

// A chunk: two cells of 10, entered at its start and left 20 further on, run at the level's speed;
// rings is what its rings are worth.
Record Chunk(const char* name, std::vector<Record> cells, std::int32_t rings = 0) {
  Record chunk = Record("NodeGrid", name)
                     .Floats("Nodes", {2, 1})
                     .Floats("Size", {10, 1})
                     .Floats("AttachIn", {0, 0})
                     .Floats("AttachOut", {2, 0})
                     .Float("MinActivityBoundX", -20)
                     .Float("MaxActivityBoundX", 60)
                     .Float("DefaultSpeed", kChunkSpeed)
                     .Bool("IsWarmUp", false)
                     .Bool("IsWow", false)
                     .Bool("UseCamSpline", false)
                     .Int("RingsScore", rings)
                     .Int("RingsCollectible", rings);
  if (!cells.empty()) chunk.Entities("NodesUsed", std::move(cells));
  return chunk;
}
// An ability of the character, with the keys every ability's record gives ("speed" is only the
// revive flight's own).
Record Ability(const char* name, const char* type, float speed = 0.0f) {
  return Record("AbilityDef", name).Text("abilityType", type).Float("speed", speed).Float("TrailReleaseDelay", 0);
}
// A running ability (the run itself, or the run on a jump panel waiting for its touch).
Record RunAbility(const char* name, const char* type) {
  return Ability(name, type)
      .Float("fastRunSpeed", 14)
      .Float("dashSpeed", 18)
      .Float("slopeSpeed", 0)
      .Float("minDownSlopeAngle", 0)
      .Float("accelerationFactor", 0)
      .Float("decelerationFactor", 0)
      .Int("dashDelay", 0);
}
Record Cell(float u, std::vector<std::string> paths) {
  return Record("GridCell").Floats("Location", {u, 0}).Paths("NodeEntities", paths);
}

// The character, as the library defines it and as the scene places it: a box 2 high standing on its
// origin, running by default, jumping 2 high, and the abilities that take over when it is hit, dies
// and is revived. No model or animation states: the run is the same without them.
Record Character(Record record) {
  return record.Text("Model", "runner.kob")
      .Text("AnimStateSet", "")
      .Text("FXDummy", "")
      .Paths("Materials", {""})
      .Bool("UseMultiMaterials", false)
      .Bool("IsTail", false)
      .Text("ShapeDef", "runnerbox.xml")
      .Float("Mass", 3.0f)
      .Float("GroundNearDistance", 0.25f)
      .Float("AirAccelerationFactor", 4.0f)
      .Paths("DefaultAbility", {"run"})
      .Paths("ForcedAbilities", {"jump", "fall", "stumble", "die", "reviveFlight", "railRide", "dashRingRide",
                                 "panelRun", "springLaunch"});
}

// A decoration showing a model, on every device, with a material (none: the model's own).
Record Decoration(const char* name, const char* model, const char* material = "") {
  return Record("deco", name)
      .Text("Model", model)
      .Text("RenderLevel", "0-Low")
      .Bool("OverrideLODs", false)
      .Int("ShadowType", 0)
      .Paths("Materials", {material})
      .Int("MaxInstancesCount", 0)
      .Floats("PreRenderResolution", {0, 0});
}

// A gimmick definition of a kind with its model, entered through the gimmick trigger volume, with
// no second trigger, sound, effect or materials.
Record Gimmick(Record record, const char* type, const char* model) {
  return record.Text("Type", type)
      .Path("Model", model)
      .Path("Trigger", "railTrigger")
      .Path("Trigger2nd", "")
      .Text("OnTriggerSound", "none")
      .Paths("materialsArray", {""})
      .Path("ParticleSystemSlot", "")
      .Floats("ParticleSystemOffset", {0, 0, 0})
      .Bool("ParticleSystemUseDummy", false);
}

// The level's settings: its death plane and gravity; the menus' and buddies' values stay neutral.
Record Settings() {
  return Record("GlobalParams", "settings")
      .Float("LowerBoundary", kLowerBoundary)
      .Float("Gravity", 9.8f)
      .Text("DebugChunkName", "")
      .Float("ParaboloidDistance", 0)
      .Floats("Buddies_Offset", {0, 0, 0})
      .Float("Buddies_DistanceBetween", 0)
      .Float("Buddies_MCFollow_VerticalMovementMirroringTime", 0)
      .Float("Buddies_MCSpeedingUp_HoverTime", 0)
      .Float("Buddies_MCSpeedingUp_ShiftToLeft", 0)
      .Float("Buddies_MCSpeedingUp_ShiftToTop", 0)
      .Float("Buddies_MCSpeedingUp_TransitionTime_Back", 0)
      .Float("Buddies_MCSpeedingUp_TransitionTime_Forward", 0)
      .Float("GUIAccelCameraDelaySmoothFactor", 0)
      .Float("GUIAccelStarLockDelaySmoothFactor", 0)
      .Float("GUIAccelStarLockFactorHorizontal", 0)
      .Float("GUIAccelStarLockFactorVertical", 0)
      .Floats("GUIAccelCameraFactorHorizontal", {0, 0})
      .Floats("GUIAccelCameraFactorVertical", {0, 0})
      .Floats("GUIAccelClampHorizontal", {0, 0})
      .Floats("GUIAccelClampVertical", {0, 0})
      .Floats("GUIStarLockOffset", {0, 0})
      .Float("GUILevelSelectSwipeDistanceMin", 0)
      .Int("GUILevelSelectSwipeTimeMax", 0)
      .Int("GUIActionPhaseTimerRedSeconds", 0)
      .Int("GUIWinFadeScreenPeriod", 1000)
      .Float("GUIWinFadeScreenTargetSlow", 0);
}

RecordFiles DemoRecords() {
  RecordFiles files;
  // The character and its abilities.
  files.AddToLibrary("lMainCharacters", Character(Record("MainCharacterDef", "Vexil")));
  files.AddToLibrary("lAbilities", RunAbility("run", "Run"));
  files.AddToLibrary("lAbilities", Ability("jump", "Jump").Float("height", 2).Floats("modelOffset", {0, 0, 0}));
  files.AddToLibrary("lAbilities", Ability("fall", "Fall"));
  files.AddToLibrary("lAbilities", Ability("stumble", "Stumble")
                                       .Float("stumbleTime", 1.0f)
                                       .Float("stumbleSpeedFactor", 0.5f)
                                       .Float("stumbleUntouchTime", 0.3f));
  files.AddToLibrary("lAbilities", Ability("die", "Die")
                                       .Float("dieThrowUpHeight", 2.0f)
                                       .Float("dieDuration", 1500.0f)
                                       .Float("dieDurationSpeed0", 300.0f)
                                       .Float("dieSpeedMultiplier", 0.5f)
                                       .Float("diePositionFrontal", 1.0f));
  files.AddToLibrary("lAbilities", Ability("reviveFlight", "ReviveFlight", kChunkSpeed)
                                       .Float("reviveFlightHeightFromTheGround", 4.0f)
                                       .Float("reviveFlightResurrectionSpeed", 8.0f)
                                       .Float("reviveFlightMagnetTime", 2.0f)
                                       .Float("reviveFlightInvincibilityTime", 2.0f));

  // Rings: a model, the burst of a hit, and a path of five rings half a unit above the ground.
  files.AddToLibrary("lObjects", Decoration("ringModel", "ring.kob", "ringMaterial"));
  files.AddToLibrary("lObjects", Record("HitRings", "HitRings")
                                     .Path("Model", "ringModel")
                                     .Float("ActiveTime", 1.5f)
                                     .Float("Gravity", 9.8f)
                                     .Int("MaxRings", 10));
  files.AddToLibrary("lObjects", Record("CollectibleTemplate", "ring")
                                     .Path("ObjectDeco", "ringModel")
                                     .Float("CollectionDistance", 1.5f)
                                     .Text("CollectionSound", kRingSound)
                                     .Int("Score", 1)
                                     .Text("Type", "Ring")
                                     .Bool("IsCanConvert", true)
                                     .Int("MagnetMask", 1));
  files.AddToLibrary("lObjects", Record("CollectiblePathContainerDef", "ringLine")
                                     .Paths("Components", {"ring"})
                                     .Int("Count", kChunkRings)
                                     .Float("ShiftStart", 0)
                                     .Float("ShiftEnd", 0)
                                     .Int("InterpType", 0)
                                     .Entities("Points", {Record("PathPoint").Float("NodeWidth", 0).At(0, 0, 0.5f),
                                                          Record("PathPoint").Float("NodeWidth", 0).At(8, 0, 0.5f)}));
  files.AddToLibrary("lObjects", Record("CollectiblePathContainer", "rings").Path("Template", "ringLine"));

  // The enemy: a model, a death effect with its sound, and a sound when it comes into view.
  files.AddToLibrary("lObjects", Decoration("enemyModel", "enemy.kob", "enemyMaterial"));
  files.AddToLibrary("lObjects", Record("ParticleSystem", "enemyBurst").Text("Template", "enemy_burst"));
  files.AddToLibrary(
      "lObjects",
      Record("ParticleSystemSlot", "enemyBurstSlot").Text("Type", "Object").Path("ParticleSystem", "enemyBurst"));
  files.AddToLibrary("lObjects", Record("EnemyDef", "grunt")
                                     .Path("Model", "enemyModel")
                                     .Floats("VolumeMin", {-1, -0.5f, 0})
                                     .Floats("VolumeMax", {1, 0.5f, 1.5f})
                                     .Text("IdleSound", kEnemySound)
                                     .Entities("EventEffects", {Record("EffectAttachment")
                                                                    .Text("Name", "DeathEffect")
                                                                    .Text("AttachmentType", "Offset")
                                                                    .Text("Sound", kEnemyDefeatSound)
                                                                    .Path("ParticleSystemSlot", "enemyBurstSlot")}));
  files.AddToLibrary("lObjects", Record("Enemy", "enemy").Path("EnemyDef", "grunt"));

  // The ground and the chunks.
  files.AddToLibrary("lObjects", Record("Collision", "floor")
                                     .Text("CollisionShape", "Mesh")
                                     .Text("MeshModel", "floor.col")
                                     .Text("CollisionMaterial", "coll_ground")
                                     .Bool("OverrideGroundMaterials", false)
                                     .Path("RespawnPoint", ""));
  // The track a chunk's floor shows, and the colours of the decorations: each a material of the
  // default technique whose one texture is a solid colour.
  for (const char* name : {"track", "ring", "enemy"}) {
    const std::string texture = std::string(name) + "Texture", pass = std::string(name) + "Pass";
    files.AddToLibrary("lObjects", Record("TextureDef", texture).Text("textures", std::string(name) + ".png"));
    files.AddToLibrary("lObjects", Record("renderpass", pass).Paths("TextureDefs", {texture}));
    files.AddToLibrary(
        "lObjects",
        Record("material", std::string(name) + "Material").Text("Shader", "_default3d").Paths("Passes", {pass}));
  }
  files.AddToLibrary("lObjects", Decoration("trackModel", "track.kob", "trackMaterial"));
  files.AddToLibrary("lChunks", Chunk("chunkStart", {Cell(0, {"floor", "trackModel"})}));
  files.AddToLibrary("lChunks",
                     Chunk("chunkRings", {Cell(0, {"floor", "trackModel"}), Cell(1, {"rings"})}, kChunkRings));
  files.AddToLibrary("lChunks",
                     Chunk("chunkEnemy", {Cell(0, {"floor", "trackModel"}), Cell(kEnemyAt / 10.0f, {"enemy"})}));
  files.AddToLibrary("lChunks", Chunk("chunkGap", {}));

  // The gimmicks: a dash ring that sends the runner along a path 12 long, and a jump panel whose
  // touch launches the runner (a missed touch lands it on the marker ahead); each stands 10 into a
  // chunk of its own, its trigger a box 3 long across the track.
  files.AddToLibrary("lAbilities", Ability("dashRingRide", "DashRing", kChunkSpeed));
  files.AddToLibrary("lAbilities", RunAbility("panelRun", "JumpPanelRun"));
  files.AddToLibrary("lObjects", Decoration("gimmickModel", "ring.kob"));
  files.AddToLibrary("lObjects", Record("trigger", "gimmickTrigger")
                                     .Text("Shape", "box")
                                     .Text("TriggerClients", "MainCharacter")
                                     .At(0, 0, 1)
                                     .Scaled(3, 4, 2));
  files.AddToLibrary("lObjects", Record("Path", "dashRingPath")
                                     .Float("PathWidth", 1)
                                     .Text("InterpType", "Linear")
                                     .Entities("Points", {Record("PathPoint").Float("NodeWidth", 0).At(0, 0, 1),
                                                          Record("PathPoint").Float("NodeWidth", 0).At(12, 0, 1)}));
  files.AddToLibrary("lObjects", Record("GimmickDef", "dashRingDef")
                                     .Text("Type", "Dash_Ring")
                                     .Path("Model", "gimmickModel")
                                     .Path("Trigger", "gimmickTrigger")
                                     .Text("OnTriggerSound", "none")
                                     .Path("PathRef", "dashRingPath")
                                     .Bool("OverrideSpeedEnabled", false));
  files.AddToLibrary("lObjects", Record("GimmickDef", "jumpPanelDef")
                                     .Text("Type", "Jump_Panel")
                                     .Path("Model", "gimmickModel")
                                     .Path("Trigger", "gimmickTrigger")
                                     .Text("OnTriggerSound", "none")
                                     .Int("FlyDuration", 400)
                                     .Float("FallHeight", 3.0f)
                                     .Float("FallHorizontalSpeedMultiplier", 1.0f));
  files.AddToLibrary("lObjects", Record("Marker", "panelLanding").At(6, 0, 0));
  files.AddToLibrary("lObjects", Record("GimmickEntity", "dashRing").Path("GimmickDef", "dashRingDef"));
  files.AddToLibrary("lObjects", Record("GimmickEntity", "jumpPanel")
                                     .Path("GimmickDef", "jumpPanelDef")
                                     .Path("UnsuccessfulJumpTargetMarker", "panelLanding"));
  files.AddToLibrary("lChunks", Chunk("chunkDashRing", {Cell(0, {"floor", "trackModel"}), Cell(1, {"dashRing"})}));
  files.AddToLibrary("lChunks", Chunk("chunkJumpPanel", {Cell(0, {"floor", "trackModel"}), Cell(1, {"jumpPanel"})}));
  // A bouncing container of the path of rings, dropped from 3 above the second cell of its chunk.
  files.AddToLibrary("lObjects", Record("BouncingContainer", "bouncingRings")
                                     .Path("Entity", "rings")
                                     .Float("RestitutionFactorX", 1.0f)
                                     .Float("RestitutionFactorZ", 0.8f)
                                     .Float("GravityFactor", 1.0f)
                                     .Bool("IsOverrideSize", true)
                                     .Float("OverrideSize", 0.0f)
                                     .Float("MaxBouncingHeight", 1.5f));
  files.AddToLibrary(
      "lChunks",
      Chunk("chunkBounce",
            {Cell(0, {"floor", "trackModel"}),
             Record("GridCell").Floats("Location", {1, kBounceDrop}).Paths("NodeEntities", {"bouncingRings"})}));
  // A rail that climbs over the ground and comes down again, and a road sign after it: both entered
  // through one trigger volume.
  files.AddToLibrary("lAbilities", Ability("railRide", "Rail", kChunkSpeed));
  files.AddToLibrary("lObjects", Decoration("railModel", "rail.kob"));
  files.AddToLibrary("lObjects", Decoration("signModel", "sign.kob"));
  files.AddToLibrary("lObjects", Record("trigger", "railTrigger")
                                     .Text("Shape", "box")
                                     .Text("ShapeDefName", "")
                                     .Text("TriggerClients", "MainCharacter")
                                     .At(0, 0, 1));
  files.AddToLibrary(
      "lObjects",
      Record("Path", "railPath")
          .Text("InterpType", "Linear")
          .Float("PathWidth", 1)
          .Int("numSamples", 0)
          .Float("tension", 0)
          .Float("bias", 0)
          .Entities("Points", {Record("PathPoint").Float("NodeWidth", 0).At(0, 0, 0.2f),
                               Record("PathPoint").Float("NodeWidth", 0).At(kRailLength / 2, 0, kRailHeight + 0.2f),
                               Record("PathPoint").Float("NodeWidth", 0).At(kRailLength, 0, 0.2f)}));
  files.AddToLibrary("lObjects", Gimmick(Record("GimmickDef", "railDef"), "Rail", "railModel")
                                     .Path("PathRef", "railPath")
                                     .Bool("OverrideSpeedEnabled", false));
  files.AddToLibrary("lObjects",
                     Gimmick(Record("GimmickDef", "signDef"), "Road_Sign", "signModel").Text("TriggerSound", "none"));
  files.AddToLibrary("lObjects", Record("GimmickEntity", "rail").Path("GimmickDef", "railDef"));
  files.AddToLibrary("lObjects", Record("GimmickEntity", "roadSign").Path("GimmickDef", "signDef"));
  files.AddToLibrary("lChunks", Chunk("chunkRail", {Cell(0, {"floor", "trackModel"}), Cell(kRailAt / 10.0f, {"rail"}),
                                                    Cell((kRailAt + kRailLength + 2.0f) / 10.0f, {"roadSign"})}));

  // A jump spring standing up, 2 into its chunk, that throws the runner straight up its flight and
  // lets it hop down onto the track and run on at the chunk's speed.
  files.AddToLibrary("lAbilities", Ability("springLaunch", "Spring")
                                       .Int("cameraDisableTime", 0)
                                       .Float("verticalModeAngleLimit", 30.0f)
                                       .Float("springSpeedMultiplier", 1.0f));
  files.AddToLibrary("lObjects", Decoration("springModel", "ring.kob"));
  files.AddToLibrary("lObjects", Gimmick(Record("GimmickDef", "springDef"), "Jump_Spring", "springModel")
                                     .Float("FlyLength", kSpringFlyLength)
                                     .Int("FlyDuration", 500)
                                     .Float("FallHeight", 0.5f)
                                     .Float("FallHorizontalSpeedMultiplier", 1.0f)
                                     .Bool("IsPit", false));
  files.AddToLibrary("lObjects", Record("GimmickEntity", "jumpSpring").Path("GimmickDef", "springDef"));
  files.AddToLibrary("lChunks",
                     Chunk("chunkSpring", {Cell(0, {"floor", "trackModel"}), Cell(kSpringAt / 10.0f, {"jumpSpring"})}));

  // The scene: the level's definition, its settings and where the character starts.
  files.AddToScene("demo", Record("leveldef", "LevelDef")
                               .Text("LevelName", "demo")
                               .Text("DefaultLocation", "")
                               .Text("LevelMusic", "none")
                               .Bool("DOFEnabled", false)
                               .Int("DefaultEvent", 0)
                               .Bool("UseDistanceCulling", false)
                               .Bool("UseScreenRadiusCulling", false)
                               .Bool("UseDistantObjectCulling", false)
                               .Bool("MenuLevel", false)
                               // A run begins on the gameplay camera (the level's camera script).
                               .Script("Initialize", "SetCamera(\"gameplayCamera\", 0)"));
  files.AddToScene("demo", Settings());
  files.AddToScene("demo", Character(Record("MainCharacterDef", "MainCharacterDef")).At(2, 0, 1));
  // The gameplay camera: from the side (at negative y, turned a half turn to look along +y), 12 away
  // and 2 above the runner, a little ahead of it; it rises for jumps within a band of 3 above and
  // 1 below, scrolls a little on high jumps and low landings, and zooms out a little with height
  // and at the dash's speed. It gives every key of its record.
  files.AddToScene("demo", Record("CameraGameplay", kGameplayCamera)
                               .Floats("Rotation", {0, 0, 1, 0})
                               .Float("Fov", 50)
                               .Float("Advance", -3)
                               .Float("Distance", 12)
                               .Float("Height", 2)
                               .Int("TargetSmoothDelay", 300)
                               .Float("TopScrollOffsetDelta", 1)
                               .Float("BottomScrollOffsetDelta", -0.5f)
                               .Float("BottomScrollOffsetDeltaFall", 0)
                               .Float("FallZSpeedDotProductLimit", 0)
                               .Float("FallAltitudeLimit", 4)
                               .Float("UpperAltitudeLimitTargetDistanceStretch", 3)
                               .Float("LowerAltitudeLimitTargetDistanceStretch", -1)
                               .Int("TargetDistanceStretchDelay", 400)
                               .Float("TargetDistanceStretchValue", 0)
                               .Float("UpperTargetDistanceHardLimit", 20)
                               .Float("LowerTargetDistanceHardLimit", -20)
                               .Float("ZoomOutHeight", 3)
                               .Float("ZoomOutCoeficient", 0.1f)
                               .Float("ZoomOutMax", 0.5f)
                               .Floats("SpeedZoomOutMin", {kChunkSpeed, 1})
                               .Floats("SpeedZoomOutMax", {18, 1.2f})
                               .Float("SpeedZoomOutDelay", 0.6f)
                               .Int("ZoomInDelay", 200));
  // A screen-facing billboard of the ring model over the start, fading in 250 ms.
  files.AddToScene("demo", Record("Billboard", "startSign")
                               .Text("Model", "ring.kob")
                               .Text("RenderLevel", "0-Low")
                               .Bool("OverrideLODs", false)
                               .Int("ShadowType", 0)
                               .Paths("Materials", {""})
                               .Int("MaxInstancesCount", 0)
                               .Floats("PreRenderResolution", {0, 0})
                               .Bool("AxialBillboarding", false)
                               .Bool("CheckCollision", false)
                               .Bool("FadeAlpha", false)
                               .Bool("FadeColor", false)
                               .Int("FadeTime", 250)
                               .At(4, 3, 4));
  // A buddy with its model and its ability (a wider magnet reach), as the team screen's buddies are.
  files.AddToLibrary("lObjects", Decoration("pibbleModel", "ring.kob", "ringMaterial"));
  files.AddToScene("demo", Record("BuddyAbility", "pibbleAbility")
                               .Text("AbilityType", "IncreaseMagnetRadius")
                               .Text("AbilityDesc", "STR_BUDDY_PIBBLE_ABILITY")
                               .Float("GainPercent", 25));
  files.AddToScene("demo", Record("Buddy", "Kib_pibble")
                               .Text("Type", "Kib_pibble")
                               .Path("Model", "pibbleModel")
                               .Text("Rarity", "Rare")
                               .Text("FXDummyName", "")
                               .Int("Sort Prio", 1)
                               .Text("Name", "STR_BUDDY_PIBBLE")
                               .Path("Ability", "pibbleAbility")
                               .At(2, 2, 1));
  return files;
}

}  // namespace

bool WriteLevels(const Context&, const std::filesystem::path& folder) {
  const RecordFiles files = DemoRecords();
  return WriteFile(folder / kLevelLibrary, files.Library()) && WriteFile(folder / kLevelScene, files.Scene("demo"));
}

// The character's shape (a box 2 high standing on its origin) and the floor of a chunk: an upward
// quad 20 long and 4 wide at height 0, in the chunk's own space.
bool WriteCollisions(const Context&, const std::filesystem::path& folder) {
  testkit::CollisionMeshSpec mesh;
  mesh.vertices = {{0, -2, 0}, {kChunkLength, -2, 0}, {kChunkLength, 2, 0}, {0, 2, 0}};
  mesh.materials = {{"coll_ground", 1}};
  mesh.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
  return WriteFile(folder / "runnerbox.xml",
                   "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>") &&
         WriteFile(folder / "floor.col", testkit::WriteCollisionMesh(mesh));
}

bool WriteEffects(const Context&, const std::filesystem::path& folder) {
  return WriteFile(folder / "enemy_burst", Burst(200));
}

bool WriteLevelModels(const std::filesystem::path& folder) {
  // The track under a chunk's floor (4 wide, its top at the floor's height) and the runner (the
  // character's box), each in a colour of its own.
  const float trackLow[3] = {0, -2, -0.3f}, trackHigh[3] = {kChunkLength, 2, 0};
  const float runnerLow[3] = {-0.5f, -0.5f, 0}, runnerHigh[3] = {0.5f, 0.5f, 2};
  const float ringHalf[3] = {0.4f, 0.1f, 0.4f}, enemyHalf[3] = {1.0f, 0.5f, 0.75f};
  const float ringLow[3] = {-ringHalf[0], -ringHalf[1], -ringHalf[2]};
  const float enemyLow[3] = {-enemyHalf[0], -enemyHalf[1], -enemyHalf[2]};
  const float railHalf[3] = {0.1f, 0.1f, 0.1f}, railLow[3] = {-0.1f, -0.1f, -0.1f};
  const float signHalf[3] = {0.2f, 0.1f, 1.0f}, signLow[3] = {-0.2f, -0.1f, -1.0f};
  return WriteFile(folder / "ring.kob", TexturedBox(ringLow, ringHalf, "ring.png")) &&
         WriteFile(folder / "enemy.kob", TexturedBox(enemyLow, enemyHalf, "enemy.png")) &&
         WriteFile(folder / "track.kob", TexturedBox(trackLow, trackHigh, "track.png")) &&
         WriteFile(folder / "runner.kob", TexturedBox(runnerLow, runnerHigh, "runner.png")) &&
         WriteFile(folder / "rail.kob", TexturedBox(railLow, railHalf, "track.png")) &&
         WriteFile(folder / "sign.kob", TexturedBox(signLow, signHalf, "enemy.png")) &&
         WriteFile(folder / "ring.png", testkit::SolidPng(4, 4, 0xFFF0C020u)) &&
         WriteFile(folder / "enemy.png", testkit::SolidPng(4, 4, 0xFFD03030u)) &&
         WriteFile(folder / "track.png", testkit::SolidPng(4, 4, 0xFF4A8F4Au)) &&
         WriteFile(folder / "runner.png", testkit::SolidPng(4, 4, 0xFF2C6BE0u));
}

}  // namespace demodata
