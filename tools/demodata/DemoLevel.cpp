// The demo level's files: the template library and the scene in "levels" (the level's records,
// its materials, sun, sky box, fog and post effect among them), the character's shape and the
// chunks' floor in "collisions", the enemy's burst and the ring's sparkle in "ps". The models and
// textures the records name are DemoModels' and DemoTextures'.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "DemoAssets.h"
#include "DemoData.h"
#include "DemoLevel.h"
#include "DemoRecords.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/ModelWriter.h"
#include "testkit/ParticleWriter.h"
#include "testkit/PngWriter.h"

namespace demodata {

namespace {

// A one-shot burst of glowing particles (the spark texture, added to the scene): `count` of them
// thrown out from a small sphere at `speed` within a twentieth of a second, living one 64 ms key per
// colour given (each 0xAARRGGBB), growing from `from` to `to` wide, pulled down by `gravity`.
std::string Burst(std::uint32_t count, float speed, const std::vector<std::uint32_t>& colours, float from, float to,
                  float gravity) {
  testkit::ParticleEmitterSpec emitter;
  emitter.keys.clear();
  for (std::size_t k = 0; k < colours.size(); ++k) {
    testkit::ParticleKey key;
    // As stored, the file's third byte is the red one: 0xAARRGGBB as it stands.
    key.colour = colours[k];
    const float t = colours.size() > 1 ? static_cast<float>(k) / static_cast<float>(colours.size() - 1) : 0.0f;
    key.width = key.height = from + (to - from) * t;
    key.damping = 0.96f;
    key.spin = 3.0f;
    emitter.keys.push_back(key);
  }
  emitter.randomSpin = 1;
  emitter.blendMode = 0;
  emitter.technique = "particle.xml";
  emitter.textures = {{"diffuse", kSparkTexture}};
  emitter.shape.letter = 's';
  emitter.shape.size = {0.2f, 3.1415927f, 0};
  emitter.shape.count = count;
  emitter.shape.speed = speed;
  emitter.shape.cycle = 100;
  emitter.shape.windowC = 0;
  emitter.shape.windowD = 50;
  emitter.shape.loop = 0;
  emitter.forces.push_back(testkit::ParticleForce::Gravity(gravity));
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
  chunk.Entities("NodesUsed", std::move(cells));
  return chunk;
}
// An ability of the character, with the keys every ability's record gives ("speed" is only the
// revive flight's own): its trail (none unless given) and its two effect slots (none).
Record Ability(const char* name, const char* type, float speed = 0.0f, const char* trail = "") {
  return Record("AbilityDef", name)
      .Text("abilityType", type)
      .Float("speed", speed)
      .Float("TrailReleaseDelay", 0)
      .Path("Trail", trail)
      .Path("PSSlot", "")
      .Path("2ndPSSlot", "");
}
// A running ability (the run itself, or the run on a jump panel waiting for its touch); at the
// dash's speed the run leaves the dash's trail.
Record RunAbility(const char* name, const char* type) {
  return Ability(name, type)
      .Float("fastRunSpeed", 14)
      .Float("dashSpeed", 18)
      .Float("slopeSpeed", 0)
      .Float("minDownSlopeAngle", 0)
      .Float("accelerationFactor", 0)
      .Float("decelerationFactor", 0)
      .Int("dashDelay", 0)
      .Path("FastRunPSSlot", "")
      .Path("DashPSSlot", "")
      .Path("TrailFast", "")
      .Path("TrailDash", kDashTrail);
}
Record Cell(float u, std::vector<std::string> paths) {
  return Record("GridCell").Floats("Location", {u, 0}).Paths("NodeEntities", paths);
}

// The character, as the library defines it and as the scene places it: a box 2 high standing on its
// origin, running by default, jumping 2 high, and the abilities that take over when it is hit, dies
// and is revived. Its model is the skinned runner in the lit material, playing its state set, and it
// casts the level's shadow.
Record Character(Record record) {
  return record.Text("Model", "runner.kob")
      .Text("AnimStateSet", kRunnerStateSet)
      .Text("FXDummy", "")
      .Paths("Materials", {kAtlasMaterial})
      .Bool("UseMultiMaterials", false)
      .Path("MaterialShadow", kShadowMaterial)
      .Int("ShadowsCastGroup", 1)
      .Paths("SuperAbility", {})
      .Path("Skill", "")
      .Path("TrailSkill", "")
      .Path("PSSlotDamaged", "")
      .Path("PSSlotKeepRings", "")
      .Path("PSSlotBonusMode", "")
      .Bool("IsTail", false)
      .Text("ShapeDef", "runnerbox.xml")
      .Float("Mass", 3.0f)
      .Float("GroundNearDistance", 0.25f)
      .Float("AirAccelerationFactor", 4.0f)
      .Paths("DefaultAbility", {"run"})
      .Paths("ForcedAbilities", {"jump", "fall", "stumble", "die", "reviveFlight", "railRide", "dashRingRide",
                                 "panelRun", "springLaunch", "win"});
}

// A decoration showing a model, on every device, in its materials: one for the whole model, or
// several each dressing the model's material of its name; a caster also casts the level's shadow.
Record Decoration(const char* name, const char* model, std::vector<std::string> materials = {kAtlasMaterial},
                  bool caster = false) {
  const bool multi = materials.size() > 1;
  return Record("deco", name)
      .Text("Model", model)
      .Text("RenderLevel", "0-Low")
      .Bool("OverrideLODs", false)
      .Int("ShadowType", 0)
      .Paths("Materials", materials)
      .Bool("UseMultiMaterials", multi)
      .Path("MaterialShadow", caster ? kShadowMaterial : "")
      .Int("ShadowsCastGroup", caster ? 1 : 0)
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

// A texture definition of that name for the texture file, repeated or clamped at its edges.
Record Texture(const std::string& name, const char* file, bool clamp) {
  const char* wrap = clamp ? "Clamp" : "Repeat";
  return Record("TextureDef", name).Text("textures", file).Text("WrapS", wrap).Text("WrapT", wrap);
}

// A pass record with its textures (texture definitions by name); every other key of a pass is
// given as neutral (no further values, opaque unless blending is named, the technique's depth).
// Front faces only unless both are drawn (a pass record decides the face culling whatever the
// technique says).
Record Pass(const std::string& name, const std::vector<std::string>& textures, const char* blending, bool doubleFace) {
  return Record("renderpass", name)
      .NamedFloats("Values", {})
      .NamedVectors("Vec2Values", {})
      .NamedVectors("Vec3Values", {})
      .NamedVectors("Vec4Values", {})
      .Text("Blending", blending)
      .Bool("DoubleFace", doubleFace)
      .Bool("OverrideDepth", false)
      .Paths("TextureDefs", textures);
}

// A material of a technique over one pass, drawn in its layer.
Record Material(const std::string& name, const char* technique, const std::string& pass, std::int32_t layer = 0) {
  return Record("material", name).Text("Shader", technique).Paths("Passes", {pass}).Int("DrawLayer", layer);
}

// The level's materials: the lit material of the objects' atlas, the track's surface and earth
// with the chunk's light map, the meadow, the sky's dome and hills (drawn first, behind
// everything), the shadow casters' material, the dash's trail and the vignette of the post effect.
void AddMaterials(RecordFiles& files) {
  struct Entry {
    const char* name;
    const char* technique;
    std::vector<std::pair<std::string, const char*>> textures;  // definition name, file
    std::int32_t layer;
    const char* blending;
    bool doubleFace;
  };
  const Entry kEntries[] = {
      {kAtlasMaterial, kLitTechnique, {{"atlasTexture", kAtlasTexture}}, 0, "", false},
      {kTrackTopMaterial,
       kTrackTechnique,
       {{"trackTopTexture", kTrackTopTexture}, {"trackLightTexture", kTrackLightMap}},
       0,
       "",
       false},
      {kTrackSideMaterial,
       kTrackTechnique,
       {{"trackSideTexture", kTrackSideTexture}, {"trackLightTexture", kTrackLightMap}},
       0,
       "",
       false},
      {kGrassMaterial, kLitTechnique, {{"grassTexture", kGrassTexture}}, 0, "", false},
      // The sky is seen from inside.
      {kSkyDomeMaterial, "sky.xml", {{"skyTexture", kSkyTexture}}, -100, "", true},
      {kSkyHillsMaterial, "sky.xml", {{"hillsTexture", kHillsTexture}}, -99, "", true},
      {kShadowMaterial, "shadowcast.xml", {}, 0, "", true},
      {kTrailMaterial, "trail.xml", {{"trailTexture", kTrailTexture}}, 0, "Additive", true},
      {kPostEffectMaterial, "postfx_vignette.xml", {{"vignetteTexture", kVignetteTexture}}, 0, "", true},
  };
  std::set<std::string> defined;
  for (const Entry& entry : kEntries) {
    std::vector<std::string> definitions;
    for (const auto& [definition, file] : entry.textures) {
      // The light map lies on the chunk once; everything else repeats.
      const bool clamp = file == std::string(kTrackLightMap);
      if (defined.insert(definition).second) files.AddToLibrary("lMaterials", Texture(definition, file, clamp));
      definitions.push_back(definition);
    }
    const std::string pass = std::string(entry.name) + "Pass";
    files.AddToLibrary("lMaterials", Pass(pass, definitions, entry.blending, entry.doubleFace));
    files.AddToLibrary("lMaterials", Material(entry.name, entry.technique, pass, entry.layer));
  }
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

// The jump hint's script: the hint's text on GUI layer 8, and its tap hint, which holds the run.
constexpr const char* kJumpHintScript = "ShowTutoriaPopup(\"$STR_TUTORIAL_HINT_JUMP_BODY\") ShowTutoriaTapHint()";

// The level's script at the start of a run: the gameplay camera, a haze the colour of the
// horizon from 18 to 48 away, and the vignette as the post effect.
constexpr const char* kInitializeScript =
    "SetCamera(\"gameplayCamera\", 0)\n"
    "SetFogColor(199, 227, 250, 255, 0)\n"
    "SetFogDepth(18, 48, 0)\n"
    "EnableFog(true)\n"
    "SetPostFX(\"postFxMaterial\")\n";

// The rotation (x, y, z, w) that turns the x axis into the direction d (a light's direction), as the
// engine applies an entity's rotation (row vectors: v times the rotation's matrix).
std::array<float, 4> TurningXTo(float dx, float dy, float dz) {
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  dx /= length;
  dy /= length;
  dz /= length;
  // Half way between x and d, about the axis x cross d (the angle's cosine from 1 + x.d); the
  // engine turns by the conjugate of the quaternion it is given, so the axis is written negated.
  const float w = 1 + dx, x = 0, y = dz, z = -dy;
  const float n = std::sqrt(w * w + x * x + y * y + z * z);
  return {x / n, y / n, z / n, w / n};
}

// The sky: the dome of clouds, travelling with the camera (its height stays).
Record SkyDome(const char* name) {
  return Record("SkyBox", name)
      .Text("Model", "sky.kob")
      .Text("RenderLevel", "0-Low")
      .Bool("OverrideLODs", false)
      .Int("ShadowType", 0)
      .Paths("Materials", {kSkyDomeMaterial})
      .Bool("UseMultiMaterials", false)
      .Path("MaterialShadow", "")
      .Int("ShadowsCastGroup", 0)
      .Int("MaxInstancesCount", 0)
      .Floats("PreRenderResolution", {0, 0})
      .Bool("KeepOriginalX", false)
      .Bool("KeepOriginalY", false)
      .Bool("KeepOriginalZ", true);
}

// The menu level's world map of "mvl" (see kMenuScene): the level and star looks are the demo
// world's models (a box while locked, a ring once unlocked, the dash ring once finished; stars as
// signs), and every character's figure is the runner.
void AddMenuMap(RecordFiles& files) {
  static const char* const kCharacters[] = {"Vexil",   "Brusk",  "Gorran", "Lissik", "Pennit",
                                            "Grumbar", "Umbrax", "Cressa", "Torvek"};
  files.AddToLibrary("lMenuMap", Decoration("mapLocked", "box.kob"));
  files.AddToLibrary("lMenuMap", Decoration("mapUnlocked", "ring.kob"));
  files.AddToLibrary("lMenuMap", Decoration("mapFinished", "dash_ring.kob"));
  files.AddToLibrary("lMenuMap", Decoration("starLocked", "sign.kob"));
  files.AddToLibrary("lMenuMap", Decoration("starUnobtained", "sign.kob"));
  files.AddToLibrary("lMenuMap", Decoration("starObtained", "ring.kob"));
  files.AddToLibrary("lMenuMap", Record("MenuMapLevelStarDef", "mapStarDef")
                                     .Path("LockedStateDeco", "starLocked")
                                     .Path("UnobtainedStateDeco", "starUnobtained")
                                     .Path("ObtainedStateDeco", "starObtained")
                                     .Float("AnimationMaxScaleValue", 1.5f));
  files.AddToLibrary("lMenuMap", Record("MenuMapLevelStar", "mapStar").Path("Definition", "mapStarDef"));
  files.AddToLibrary("lMenuMap", Record("MenuMapLevelDef", "mapLevelDef")
                                     .Text("Type", "Common")
                                     .Path("LockedStateDeco", "mapLocked")
                                     .Path("UnlockedStateDeco", "mapUnlocked")
                                     .Path("FinishedStateDeco", "mapFinished")
                                     .Path("Star_1", "mapStar")
                                     .Path("Star_2", "mapStar")
                                     .Path("Star_3", "mapStar")
                                     .Path("UnlockingPSSlot", "")
                                     .Path("FinishingPSSlot", ""));
  const float g = kMapWaypointGap;
  files.AddToScene(
      "menu", Record("leveldef", "LevelDef")
                  .Text("LevelName", "menu")
                  .Text("DefaultLocation", "")
                  .Text("LevelMusic", "none")
                  .Script("GlobalScript", "")
                  .Bool("DOFEnabled", false)
                  .Int("DefaultEvent", 0)
                  .Bool("UseDistanceCulling", false)
                  .Bool("UseScreenRadiusCulling", false)
                  .Bool("UseDistantObjectCulling", false)
                  .Texts("lowModels", {})
                  .Float("lowLOD1mult", 1)
                  .Float("lowLOD2mult", 1)
                  .Float("lowLOD3mult", 1)
                  .Paths("PreRenderConfigs", {})
                  .Paths("MiniGames", {})
                  .Texts("PreLoadedSounds", {})
                  .Floats("SpecialMissionUIElementShift", {0, 0})
                  .Bool("HasStarObtainingSound", false)
                  .Path("Background", "")
                  .Bool("MenuLevel", true)
                  .Paths("LocationConfigArray", {"mvlMap"})
                  .Paths("MainCharacterConfigsList", {"mapVexil", "mapBrusk", "mapGorran", "mapLissik", "mapPennit",
                                                      "mapGrumbar", "mapUmbrax", "mapCressa", "mapTorvek"})
                  .Float("MissionAnimationDuration", 1.0f)
                  .Float("StarsObtainingGapDuration", 0.35f)
                  .Float("PathAppearingDuration", 1.0f)
                  .Float("PathAppearingGapDuration", 0.2f)
                  .Float("MainCharacter_DelayPrerun", 0.5f)
                  .Float("MainCharacterMovementDuration", 1.5f)
                  .Float("MainCharacterMovementSpeedToUnlockedLocation", 8.0f)
                  .Float("MainCharacter_TriggerDistance_FastRun", 10.0f)
                  .Float("MainCharacter_TriggerDistance_SuperRun", 20.0f));
  files.AddToScene("menu", Record("Light", "mapSun")
                               .Bool("GlobalLight", true)
                               .Text("PaletteTexture", "")
                               .Floats("DiffuseColor", {1.0f, 0.95f, 0.85f})
                               .Text("LightType", "Directional")
                               .Floats("AmbientColor", {0.5f, 0.52f, 0.58f})
                               .Floats("SpecularColor", {0.5f, 0.5f, 0.5f})
                               .Bool("UseForShadows", false)
                               .At(-10, -20, 20)
                               .Rotated(0, 0, 0, 1));
  // The map camera: in front of the middle of the map (negative y), a half turn to look along +y.
  files.AddToScene("menu", Record("CameraDirect", kMapCamera)
                               .Float("Fov", kMapCameraFovDegrees)
                               .Bool("OverrideFov", false)
                               .At(kMapCameraAt[0], kMapCameraAt[1], kMapCameraAt[2])
                               .Rotated(0, 0, 1, 0));
  // The gacha screen's camera, in the folder where the gacha looks for it: close in front of the
  // first map level, where the figure stands, looking along +y like the map camera.
  files.AddToSceneFolder("menu", "menu_gacha",
                         Record("CameraDirect", "mn_gacha_CameraDirect")
                             .Float("Fov", kMapCameraFovDegrees)
                             .Bool("OverrideFov", false)
                             .At(0.5f, -5.0f, 1.5f)
                             .Rotated(0, 0, 1, 0));
  // Six waypoints; the second and the fourth carry the path decorations, 3 below until shown.
  for (int i = 0; i < 6; ++i) {
    const std::string name = "mapWaypoint" + std::to_string(i + 1);
    Record waypoint("Waypoint", name);
    waypoint.At(g * static_cast<float>(i), 0, 0);
    waypoint.Paths("Waypoints", i < 5 ? std::vector<std::string>{"mapWaypoint" + std::to_string(i + 2)}
                                      : std::vector<std::string>{});
    const bool linked = i == 1 || i == 3;
    waypoint.Bool("HasLinkedDeco", linked);
    if (linked) waypoint.Path("LinkedDeco", "mapBridge" + std::to_string(i + 1));
    waypoint.Floats("AppearingInitialOffset", {0, 0, linked ? -3.0f : 0.0f});
    if (linked)
      files.AddToSceneFolder(
          "menu", "mvlDecos",
          Decoration(("mapBridge" + std::to_string(i + 1)).c_str(), "rail.kob").At(g * static_cast<float>(i), 0, 0));
    files.AddToScene("menu", waypoint);
  }
  // The scenery of the map, shown while the location is: the run's world seen from the map camera.
  // The sky's dome around it, the hills far behind, the track under the waypoints as the path from
  // level to level, and the meadow with its trees, bushes and rocks behind the track and, turned a
  // half turn, before it, down to the camera.
  files.AddToScene("menu", SkyDome("mapSky"));
  files.AddToSceneFolder("menu", "mvlDecos", Decoration("mapHills", "hills.kob", {kSkyHillsMaterial}).At(2 * g, 20, 0));
  const std::vector<std::string> track = {kTrackTopMaterial, kTrackSideMaterial, kAtlasMaterial};
  const std::vector<std::string> meadow = {kGrassMaterial, kAtlasMaterial};
  files.AddToSceneFolder("menu", "mvlDecos", Decoration("mapPath", "track.kob", track).At(-2.5f, 0, 0));
  // Behind, three pieces side by side; before it two, placed so that their trees stand outside the
  // camera's view and hide no level.
  const std::pair<const char*, float> behind[] = {{"scenery_b.kob", -24}, {"scenery_a.kob", -4}, {"scenery_b.kob", 16}};
  for (std::size_t i = 0; i < std::size(behind); ++i)
    files.AddToSceneFolder("menu", "mvlDecos",
                           Decoration(("mapMeadowBehind" + std::to_string(i + 1)).c_str(), behind[i].first, meadow)
                               .At(behind[i].second, 0, 0));
  const std::pair<const char*, float> before[] = {{"scenery_a.kob", 17}, {"scenery_b.kob", -3}};
  for (std::size_t i = 0; i < std::size(before); ++i)
    files.AddToSceneFolder("menu", "mvlDecos",
                           Decoration(("mapMeadowBefore" + std::to_string(i + 1)).c_str(), before[i].first, meadow)
                               .At(before[i].second, 0, 0)
                               .Rotated(0, 0, 1, 0));
  // Missions 1 to 3 on the first, third and fifth waypoints, mission 4 on the sixth, the last in
  // the camera's view.
  for (int i = 0; i < 4; ++i) {
    const int at = i < 3 ? 2 * i : 5;
    files.AddToScene("menu", Record("MenuMapLevel", "mapLevel" + std::to_string(i + 1))
                                 .Int("Index", i + 1)
                                 .Path("Definition", "mapLevelDef")
                                 .Path("Waypoint", "mapWaypoint" + std::to_string(at + 1))
                                 .Paths("LinkedDecos", {})
                                 .At(g * static_cast<float>(at), 0, 0)
                                 .Scaled(2, 2, 2));
  }
  files.AddToScene("menu", Record("MenuMapConfig", "mvlMap")
                               .Text("Location", "mvl")
                               .Path("CameraRef", kMapCamera)
                               .Path("EnteringFromLeftWaypointRef", "")
                               .Path("EnteringFromRightWaypointRef", "")
                               .Path("TransitionFromLeftWaypointRef", "")
                               .Path("TransitionToRightWaypointRef", "mapWaypoint6")
                               .Paths("LevelsList", {"mapLevel1", "mapLevel2", "mapLevel3", "mapLevel4"})
                               .Path("EntitiesFolderRef", "mvlDecos"));
  for (const char* character : kCharacters) {
    const std::string figure = std::string("mapFigure") + character;
    files.AddToSceneFolder("menu", "mapFigures", Decoration(figure.c_str(), "runner.kob", {kAtlasMaterial}));
    files.AddToScene("menu", Record("MenuMapCharacterConfig", std::string("map") + character)
                                 .Text("Type", character)
                                 .Path("Deco", figure)
                                 .Text("Anim_Stand", "")
                                 .Text("Anim_Winning", "")
                                 .Text("Anim_Run", "")
                                 .Floats("Anim_Run_Offset", {0, 0, 0})
                                 .Text("Anim_FastRun", "")
                                 .Floats("Anim_FastRun_Offset", {0, 0, 0})
                                 .Text("Anim_SuperRun", "")
                                 .Floats("Anim_SuperRun_Offset", {0, 0, 0}));
  }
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
  // The win after the finish line: the level is emptied around the runner under the fade screen,
  // which clears in half a second; a tap on it ends the win half a second later with the result
  // screen.
  files.AddToLibrary("lAbilities", Ability("win", "Win")
                                       .Float("winTimeToPauseSeconds", 0.5f)
                                       .Float("winFadeScreenDisappearPeriod", 0.5f)
                                       .Path("Path", "")
                                       .Paths("Materials", {}));
  files.AddToLibrary("lAbilities", Ability("reviveFlight", "ReviveFlight", kChunkSpeed)
                                       .Float("reviveFlightHeightFromTheGround", 4.0f)
                                       .Float("reviveFlightResurrectionSpeed", 8.0f)
                                       .Float("reviveFlightMagnetTime", 2.0f)
                                       .Float("reviveFlightInvincibilityTime", 2.0f));

  // Rings: a model, the burst of a hit, and a path of five rings half a unit above the ground.
  files.AddToLibrary("lObjects", Decoration("ringModel", "ring.kob"));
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
                                     .Int("MagnetMask", 1)
                                     .Float("SizeInChunk", 1)
                                     // Turns a full turn in about two seconds.
                                     .Float("RotationSpeed", 3.0f)
                                     .Path("CollectedDeco", "")
                                     .Path("ParticleSystemSlot", "ringSparkSlot")
                                     .Floats("ParticlesOffset", {0, 0, 0}));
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
  files.AddToLibrary("lObjects", Decoration("enemyModel", "enemy.kob", {kAtlasMaterial}, true));
  // The effects: the enemy's burst when it is defeated and the sparkle of a ring collected, each a
  // particle system reached through its slot.
  for (const auto& [system, slot, effect] : {std::array<const char*, 3>{"enemyBurst", "enemyBurstSlot", "enemy_burst"},
                                             std::array<const char*, 3>{"ringSpark", "ringSparkSlot", "ring_spark"}}) {
    files.AddToLibrary("lObjects", Record("ParticleSystem", system).Text("Template", effect));
    files.AddToLibrary("lObjects",
                       Record("ParticleSystemSlot", slot).Text("Type", "Object").Path("ParticleSystem", system));
  }
  files.AddToLibrary("lObjects", Record("EnemyDef", "grunt")
                                     .Path("Model", "enemyModel")
                                     .Floats("VolumeMin", {-1, -0.5f, 0})
                                     .Floats("VolumeMax", {1, 0.5f, 1.5f})
                                     .Text("IdleSound", kEnemySound)
                                     .Paths("Collision", {})
                                     .Bool("Invincible", false)
                                     .Bool("HasMovement", false)
                                     .Paths("MaterialsConvert", {})
                                     .Entities("EventEffects", {Record("EffectAttachment")
                                                                    .Text("Name", "DeathEffect")
                                                                    .Text("AttachmentType", "Offset")
                                                                    .Text("Sound", kEnemyDefeatSound)
                                                                    .Path("ParticleSystemSlot", "enemyBurstSlot")}));
  // The enemy placed in a chunk stands still and says nothing while in view.
  files.AddToLibrary("lObjects", Record("Enemy", "enemy")
                                     .Path("EnemyDef", "grunt")
                                     .NamedPaths("LocationDef", {})
                                     .Text("BouncingType", "None")
                                     .Text("IdleSound", "none"));

  // The ground and the chunks.
  files.AddToLibrary("lObjects", Record("Collision", "floor")
                                     .Text("CollisionShape", "Mesh")
                                     .Text("MeshModel", "floor.col")
                                     .Text("CollisionMaterial", "coll_ground")
                                     .Bool("OverrideGroundMaterials", false)
                                     .Path("RespawnPoint", ""));
  AddMaterials(files);
  // The track a chunk's floor shows (its surface, its earth and its kerbs each in a material of
  // its own), and beside it the scenery in one of two arrangements.
  files.AddToLibrary("lObjects",
                     Decoration("trackModel", "track.kob", {kTrackTopMaterial, kTrackSideMaterial, kAtlasMaterial}));
  files.AddToLibrary("lObjects", Decoration("sceneryA", "scenery_a.kob", {kGrassMaterial, kAtlasMaterial}, true));
  files.AddToLibrary("lObjects", Decoration("sceneryB", "scenery_b.kob", {kGrassMaterial, kAtlasMaterial}, true));
  files.AddToLibrary("lChunks", Chunk("chunkStart", {Cell(0, {"floor", "trackModel", "sceneryA"})}));
  // The ring chunk: its five rings from 12 into it, and a beetle hovering over the last of them,
  // high enough for the runner to pass beneath it (but not to jump through it unhurt).
  files.AddToLibrary("lChunks", Chunk("chunkRings",
                                      {Cell(0, {"floor", "trackModel", "sceneryB"}), Cell(kRingsAt / 10.0f, {"rings"}),
                                       Record("GridCell")
                                           .Floats("Location", {kHoverEnemyAt / 10.0f, kHoverEnemyHeight})
                                           .Paths("NodeEntities", {"enemy"})},
                                      kChunkRings));
  // A little before the enemy, a trigger across the track shows the tutorial's jump hint and holds
  // the run until the hint is tapped, which jumps. Only while a tutorial chapter runs does the hint
  // show: in any other run the script does nothing.
  files.AddToLibrary("lObjects", Record("trigger", "jumpHint")
                                     .Text("Shape", "box")
                                     .Text("TriggerClients", "MainCharacter")
                                     .Script("OnEnter", kJumpHintScript)
                                     .At(0, 0, 1)
                                     .Scaled(0.5f, 4, 8));
  files.AddToLibrary("lChunks", Chunk("chunkEnemy", {Cell(0, {"floor", "trackModel", "sceneryA"}),
                                                     Cell((kEnemyAt - kJumpHintBefore) / 10.0f, {"jumpHint"}),
                                                     Cell(kEnemyAt / 10.0f, {"enemy"})}));
  files.AddToLibrary("lChunks", Chunk("chunkGap", {}));
  // The finish line: a trigger across the track, a box 3 long, whose entry completes the run (the
  // runner's input stops and the game mode ends the run as won at its next update), with a road
  // sign beside it to see it by.
  files.AddToLibrary("lObjects", Decoration("finishSign", "sign.kob", {kAtlasMaterial}, true));
  files.AddToLibrary("lObjects", Record("trigger", "finishLine")
                                     .Text("Shape", "box")
                                     .Text("TriggerClients", "MainCharacter")
                                     .Script("OnEnter", "MainCharacter_Complete()")
                                     .At(0, 0, 1)
                                     .Scaled(3, 4, 2));
  files.AddToLibrary("lChunks", Chunk("chunkFinish", {Cell(0, {"floor", "trackModel", "sceneryA"}),
                                                      Cell(kFinishAt / 10.0f, {"finishLine", "finishSign"})}));

  // The dash's trail: a ribbon of light from the runner's chest, half a unit wide, fading in a
  // third of a second.
  files.AddToLibrary("lObjects", Record("TrailDef", kDashTrail)
                                     .Path("Materials", kTrailMaterial)
                                     .Text("AttachToDummy", "spine")
                                     .Float("Width", 0.5f)
                                     .Float("SegmentSize", 0.2f)
                                     .Float("FadeInStart", 0)
                                     .Float("FadeOutStart", 0)
                                     .Int("WidthInc", 0)
                                     .Int("WidthRed", 0)
                                     .Int("WidthRedDelay", 0)
                                     .Float("LengthReduct", 4)
                                     .Bool("FadeInIsInMeters", false)
                                     .Bool("FadeOutIsInMeters", false)
                                     .Int("FadeInSpeed", 60)
                                     .Int("FadeOutSpeed", 350)
                                     .Floats("Color1", {0.6f, 0.9f, 1.0f, 1.0f})
                                     .Floats("Color2", {0.3f, 0.6f, 1.0f, 1.0f})
                                     .Floats("FadeInColor", {0.0f, 0.0f, 0.0f, 0.0f})
                                     .Floats("FadeOutColor", {0.0f, 0.0f, 0.0f, 0.0f}));
  // The gimmicks: a dash ring that sends the runner along a path 12 long, and a jump panel whose
  // touch launches the runner (a missed touch lands it on the marker ahead); each stands 10 into a
  // chunk of its own, its trigger a box 3 long across the track.
  files.AddToLibrary("lAbilities", Ability("dashRingRide", "DashRing", kChunkSpeed, kDashTrail));
  files.AddToLibrary("lAbilities", RunAbility("panelRun", "JumpPanelRun"));
  files.AddToLibrary("lObjects", Decoration("dashRingModel", "dash_ring.kob"));
  files.AddToLibrary("lObjects", Decoration("panelModel", "jump_panel.kob", {kAtlasMaterial}, true));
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
                                     .Path("Model", "dashRingModel")
                                     .Path("Trigger", "gimmickTrigger")
                                     .Path("Trigger2nd", "")
                                     .Paths("materialsArray", {})
                                     .Path("ParticleSystemSlot", "")
                                     .Text("OnTriggerSound", "none")
                                     .Path("PathRef", "dashRingPath")
                                     .Bool("OverrideSpeedEnabled", false));
  files.AddToLibrary("lObjects", Record("GimmickDef", "jumpPanelDef")
                                     .Text("Type", "Jump_Panel")
                                     .Path("Model", "panelModel")
                                     .Path("Trigger", "gimmickTrigger")
                                     .Path("Trigger2nd", "")
                                     .Paths("materialsArray", {})
                                     .Path("ParticleSystemSlot", "")
                                     .Path("JumpDirection", "")
                                     .Text("OnTriggerSound", "none")
                                     .Int("FlyDuration", 400)
                                     .Float("FallHeight", 3.0f)
                                     .Float("FallHorizontalSpeedMultiplier", 1.0f));
  files.AddToLibrary("lObjects", Record("Marker", "panelLanding").At(6, 0, 0));
  files.AddToLibrary(
      "lObjects", Record("GimmickEntity", "dashRing").Path("GimmickDef", "dashRingDef").NamedPaths("LocationDef", {}));
  files.AddToLibrary("lObjects", Record("GimmickEntity", "jumpPanel")
                                     .Path("GimmickDef", "jumpPanelDef")
                                     .NamedPaths("LocationDef", {})
                                     .Path("UnsuccessfulJumpTargetMarker", "panelLanding"));
  files.AddToLibrary("lChunks",
                     Chunk("chunkDashRing", {Cell(0, {"floor", "trackModel", "sceneryB"}), Cell(1, {"dashRing"})}));
  files.AddToLibrary("lChunks",
                     Chunk("chunkJumpPanel", {Cell(0, {"floor", "trackModel", "sceneryA"}), Cell(1, {"jumpPanel"})}));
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
            {Cell(0, {"floor", "trackModel", "sceneryB"}),
             Record("GridCell").Floats("Location", {1, kBounceDrop}).Paths("NodeEntities", {"bouncingRings"})}));
  // A rail that climbs over the ground and comes down again, and a road sign after it: both entered
  // through one trigger volume.
  files.AddToLibrary("lAbilities", Ability("railRide", "Rail", kChunkSpeed));
  files.AddToLibrary("lObjects", Decoration("railModel", "rail.kob", {kAtlasMaterial}, true));
  files.AddToLibrary("lObjects", Decoration("signModel", "sign.kob", {kAtlasMaterial}, true));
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
  files.AddToLibrary("lObjects",
                     Record("GimmickEntity", "rail").Path("GimmickDef", "railDef").NamedPaths("LocationDef", {}));
  files.AddToLibrary("lObjects",
                     Record("GimmickEntity", "roadSign").Path("GimmickDef", "signDef").NamedPaths("LocationDef", {}));
  files.AddToLibrary("lChunks",
                     Chunk("chunkRail", {Cell(0, {"floor", "trackModel", "sceneryB"}), Cell(kRailAt / 10.0f, {"rail"}),
                                         Cell((kRailAt + kRailLength + 2.0f) / 10.0f, {"roadSign"})}));

  // A jump spring standing up, 2 into its chunk, that throws the runner straight up its flight and
  // lets it hop down onto the track and run on at the chunk's speed.
  files.AddToLibrary("lAbilities", Ability("springLaunch", "Spring")
                                       .Int("cameraDisableTime", 0)
                                       .Float("verticalModeAngleLimit", 30.0f)
                                       .Float("springSpeedMultiplier", 1.0f));
  files.AddToLibrary("lObjects", Decoration("springModel", "spring.kob", {kAtlasMaterial}, true));
  files.AddToLibrary("lObjects", Gimmick(Record("GimmickDef", "springDef"), "Jump_Spring", "springModel")
                                     .Float("FlyLength", kSpringFlyLength)
                                     .Int("FlyDuration", 500)
                                     .Float("FallHeight", 0.5f)
                                     .Float("FallHorizontalSpeedMultiplier", 1.0f)
                                     .Bool("IsPit", false));
  files.AddToLibrary(
      "lObjects", Record("GimmickEntity", "jumpSpring").Path("GimmickDef", "springDef").NamedPaths("LocationDef", {}));
  files.AddToLibrary("lChunks", Chunk("chunkSpring", {Cell(0, {"floor", "trackModel", "sceneryA"}),
                                                      Cell(kSpringAt / 10.0f, {"jumpSpring"})}));

  // The scene: the level's definition, its settings and where the character starts.
  files.AddToScene("demo", Record("leveldef", "LevelDef")
                               .Text("LevelName", "demo")
                               .Text("DefaultLocation", "")
                               .Text("LevelMusic", "demo_music")
                               .Script("GlobalScript", "")
                               .Bool("DOFEnabled", false)
                               .Int("DefaultEvent", 0)
                               .Bool("UseDistanceCulling", false)
                               .Bool("UseScreenRadiusCulling", false)
                               .Bool("UseDistantObjectCulling", false)
                               .Bool("MenuLevel", false)
                               .Texts("lowModels", {})
                               .Float("lowLOD1mult", 1)
                               .Float("lowLOD2mult", 1)
                               .Float("lowLOD3mult", 1)
                               .Paths("PreRenderConfigs", {})
                               .Paths("MiniGames", {})
                               .Texts("PreLoadedSounds", {})
                               .Path("Background", "background")
                               // A run begins on the gameplay camera, in a haze the colour of the
                               // horizon, with the vignette as the level's post effect (the level's
                               // script).
                               .Script("Initialize", kInitializeScript));
  files.AddToScene("demo", Settings());
  // The sun: one directional light of the whole level, from above, behind the camera and from the
  // left, which also casts the level's shadows: an orthographic shadow camera that follows the
  // runner from 33 up the sun's rays (the light's position is that offset), so that a shadow falls
  // to the right of what casts it and a little away from the camera.
  const std::array<float, 3> rays = {0.6f, 0.35f, -0.72f};
  const float reach = 33.0f / std::sqrt(rays[0] * rays[0] + rays[1] * rays[1] + rays[2] * rays[2]);
  const std::array<float, 4> sun = TurningXTo(rays[0], rays[1], rays[2]);
  files.AddToScene("demo", Record("Light", "sun")
                               .Bool("GlobalLight", true)
                               .Text("PaletteTexture", "")
                               .Floats("DiffuseColor", {1.0f, 0.95f, 0.85f})
                               .Text("LightType", "Directional")
                               .Floats("AmbientColor", {0.42f, 0.46f, 0.55f})
                               .Floats("SpecularColor", {0.7f, 0.7f, 0.65f})
                               .Bool("UseForShadows", true)
                               .Floats("ShadowColor", {0.55f, 0.6f, 0.72f})
                               .Float("MaxShadow", 0.6f)
                               .Bool("Orthogonal", true)
                               .Float("OrthogonalZoom", 10)
                               .Float("FovDegree", 45)
                               .Float("NearDistance", 1)
                               .Float("FarDistance", 60)
                               .At(-reach * rays[0], -reach * rays[1], -reach * rays[2])
                               .Rotated(sun[0], sun[1], sun[2], sun[3]));
  // The sky: a dome travelling with the camera (its height stays).
  files.AddToScene("demo", SkyDome("sky"));
  // The distant background: one layer, the band of hills (the decorations of the scene's group
  // "backgroundHills"), kept with the camera along the course at the camera's distance from the track
  // and at the ground's height; it brings the level's haze with it.
  files.AddToSceneFolder("demo", "backgroundHills",
                         Decoration("distantHills", "hills.kob", {kSkyHillsMaterial}).At(0, -12, 0));
  files.AddToScene("demo", Record("BackgroundDef", "hillsLayer")
                               .Path("BackgroundDecos", "backgroundHills")
                               .Float("Speed", 0)
                               .Text("TextureSize", "0"));
  files.AddToScene("demo", Record("Background", "background")
                               .Paths("BackgroundDecos", {"hillsLayer"})
                               .Bool("RenderToTextureEnabled", false)
                               .Int("ControlType", 0)
                               .Floats("CameraOffsetMultiplier", {1, 1, 0})
                               .Int("MoveDelayer", 0)
                               .Bool("FogEnabled", true)
                               .Float("FogStartDepth", 18)
                               .Float("FogEndDepth", 48)
                               .Floats("FogColor", {199, 227, 250, 255}));
  files.AddToScene("demo", Character(Record("MainCharacterDef", "MainCharacterDef")).At(2, 0, 1));
  // The gameplay camera: from the side (at negative y, turned a half turn to look along +y), 12 away
  // and 2 above the runner, a little ahead of it; it rises for jumps within a band of 3 above and
  // 1 below, scrolls a little on high jumps and low landings, and zooms out a little with height
  // and at the dash's speed. A runner that falls into a gap drops out of view: the camera goes no
  // lower than 4 under the track's line (never to where nothing of the world is left to see). It
  // gives every key of its record.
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
                               .Float("FallAltitudeLimit", 60)
                               .Float("UpperAltitudeLimitTargetDistanceStretch", 3)
                               .Float("LowerAltitudeLimitTargetDistanceStretch", -1)
                               .Int("TargetDistanceStretchDelay", 400)
                               .Float("TargetDistanceStretchValue", 0)
                               .Float("UpperTargetDistanceHardLimit", 20)
                               .Float("LowerTargetDistanceHardLimit", -4)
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
                               .Paths("Materials", {kAtlasMaterial})
                               .Path("MaterialShadow", "")
                               .Int("MaxInstancesCount", 0)
                               .Floats("PreRenderResolution", {0, 0})
                               .Bool("AxialBillboarding", false)
                               .Bool("CheckCollision", false)
                               .Bool("FadeAlpha", false)
                               .Bool("FadeColor", false)
                               .Int("FadeTime", 250)
                               .At(4, 3, 4));
  // A buddy with its model and its ability (a wider magnet reach), as the team screen's buddies are.
  files.AddToLibrary("lObjects", Decoration("pibbleModel", "buddy.kob"));
  files.AddToScene("demo", Record("BuddyAbility", "pibbleAbility")
                               .Text("AbilityType", "IncreaseMagnetRadius")
                               .Text("AbilityDesc", "STR_BUDDY_PIBBLE_ABILITY")
                               .Float("GainPercent", 25)
                               .Text("AnimationStateSet", "")
                               .Path("ParticleSystemSlot", ""));
  files.AddToScene("demo", Record("Buddy", "Kib_pibble")
                               .Text("Type", "Kib_pibble")
                               .Path("Model", "pibbleModel")
                               .Text("Rarity", "Rare")
                               .Text("FXDummyName", "")
                               .Int("Sort Prio", 1)
                               .Text("Name", "STR_BUDDY_PIBBLE")
                               .Path("Ability", "pibbleAbility")
                               .At(2, 2, 1));
  AddMenuMap(files);
  return files;
}

}  // namespace

bool WriteLevels(const Context&, const std::filesystem::path& folder) {
  const RecordFiles files = DemoRecords();
  // The demo level is also the level of the first location.
  const std::string scene = files.Scene("demo");
  return WriteFile(folder / kLevelLibrary, files.Library()) && WriteFile(folder / kLevelScene, scene) &&
         WriteFile(folder / kFirstLocationScene, scene) && WriteFile(folder / kMenuScene, files.Scene("menu"));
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

// The enemy's burst when it is defeated (white hot, then orange, red and out) and the gold sparkle of
// a ring collected.
bool WriteEffects(const Context&, const std::filesystem::path& folder) {
  return WriteFile(folder / "enemy_burst", Burst(60, 5.0f,
                                                 {0xFFFFFFFFu, 0xFFFFE080u, 0xFFFFA040u, 0xF0FF7020u, 0xC0E04010u,
                                                  0x80A02008u, 0x40601004u, 0x10300802u, 0x00000000u},
                                                 0.5f, 1.2f, 2.0f)) &&
         WriteFile(folder / "ring_spark",
                   Burst(24, 3.0f,
                         {0xFFFFFFE0u, 0xFFFFF080u, 0xE0FFD040u, 0xA0FFB020u, 0x60E09010u, 0x20A06008u, 0x00000000u},
                         0.3f, 0.08f, 4.0f));
}

}  // namespace demodata
