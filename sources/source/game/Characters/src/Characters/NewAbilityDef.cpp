/*
 * Loads one ability's record into typed fields. SyncTransformFromNode reads abilityType first,
 * because each later block is chosen by comparing that name; the blocks of other types are skipped
 * and their fields keep what they had. ReadSlot, ReadTrail and ReadWin follow references to other
 * entities through Resolve, which needs the project to be present. The sine and cosine are worked
 * out at the end, once their angles have been read.
 */
#include "Characters/NewAbilityDef.h"

#include <cmath>
#include <initializer_list>

#include "Entities/LevelDef.h"
#include "Entities/MaterialEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "Entities/TraiDef.h"
#include "GameLevel/GameLevel.h"
#include "mirel/Project.h"

namespace {

constexpr float kPi = 3.1415927f;

// Null stands for no project, an empty path or an entity that is not found; callers pass the
// result on to a cast and test what comes out.
DataEntity* Resolve(const mirel::Path& path) {
  mirel::Project* project = mirel::Project::Instance();
  return project && !path.components.Empty() ? project->FindEntity(path) : nullptr;
}

// True at the first name that matches, by the same case-blind comparison as IsType.
bool OneOf(const NewAbilityDef& definition, std::initializer_list<const char*> types) {
  for (const char* type : types)
    if (definition.IsType(type)) return true;
  return false;
}

}  // namespace

bool NewAbilityDef::IsType(const char* type) const { return kiv::StringEqualsNoCase(abilityType, type); }

// Types that share a parameter share its field: height serves both "Jump" and "MultiJump", and
// cameraDisableTime both "Spring" and "Cannon". As a record has one type, the blocks cannot
// overwrite each other's values.
void NewAbilityDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  GetString(kiv::String("abilityType"), &abilityType);
  GetFloat(kiv::String("speed"), &speed);

  // Kept for the blocks further down, which read what "Run" has beyond "JumpPanelRun": the dash
  // delay, two more effect slots and two more trails.
  const bool run = IsType("Run");
  if (run || IsType("JumpPanelRun")) {
    GetFloat(kiv::String("slopeSpeed"), &slopeSpeed);
    GetFloat(kiv::String("minDownSlopeAngle"), &minDownSlopeAngle);
    GetFloat(kiv::String("accelerationFactor"), &accelerationFactor);
    GetFloat(kiv::String("decelerationFactor"), &decelerationFactor);
    GetFloat(kiv::String("fastRunSpeed"), &fastRunSpeed);
    GetFloat(kiv::String("dashSpeed"), &dashSpeed);
  }
  if (IsType("Jump")) {
    GetFloat(kiv::String("height"), &height);
    GetVec3f(kiv::String("modelOffset"), modelOffset);
  }
  if (IsType("MultiJump")) {
    GetFloat(kiv::String("height"), &height);
    GetU32(kiv::String("jumpsCount"), &jumpsCount);
  }
  if (IsType("DashPower")) {
    GetFloat(kiv::String("dashPowerSpeedFactor"), &dashPowerSpeedFactor);
    GetFloat(kiv::String("dashPowerDisableGravityTime"), &dashPowerDisableGravityTime);
    GetFloat(kiv::String("dashPowerTime"), &dashPowerTime);
    GetFloat(kiv::String("dashPowerGravityFactor"), &dashPowerGravityFactor);
    GetFloat(kiv::String("dashPowerUpFactor"), &dashPowerUpFactor);
    GetFloat(kiv::String("dashPowerGroundDistance"), &dashPowerGroundDistance);
    GetFloat(kiv::String("dashPowerStumbleStartGroundDistance"), &dashPowerStumbleStartGroundDistance);
  }
  // The two types overlap in part: both read the three arc values below, while modelOffset is for
  // "Bounce" and stumbleUntouchTime for the panel.
  const bool panel = IsType("StumbleJumpPanel");
  if (IsType("Bounce")) GetVec3f(kiv::String("modelOffset"), modelOffset);
  if (panel || IsType("Bounce")) {
    GetFloat(kiv::String("heightMul"), &heightMul);
    GetFloat(kiv::String("heightJump"), &heightJump);
    GetFloat(kiv::String("maxHeightJump"), &maxHeightJump);
  }
  if (panel) GetFloat(kiv::String("stumbleUntouchTime"), &stumbleUntouchTime);
  if (IsType("Stumble")) {
    GetFloat(kiv::String("stumbleTime"), &stumbleTime);
    GetFloat(kiv::String("stumbleSpeedFactor"), &stumbleSpeedFactor);
    GetFloat(kiv::String("stumbleUntouchTime"), &stumbleUntouchTime);
  }
  if (IsType("StumbleJump")) {
    GetFloat(kiv::String("stumbleJumpHeight"), &stumbleJumpHeight);
    GetFloat(kiv::String("stumbleJumpHorizontalSpeedReturnTime"), &stumbleJumpHorizontalSpeedReturnTime);
  }
  if (IsType("Die")) {
    GetFloat(kiv::String("dieThrowUpHeight"), &dieThrowUpHeight);
    GetFloat(kiv::String("dieDuration"), &dieDuration);
    GetFloat(kiv::String("dieDurationSpeed0"), &dieDurationSpeed0);
    GetFloat(kiv::String("dieSpeedMultiplier"), &dieSpeedMultiplier);
    GetFloat(kiv::String("diePositionFrontal"), &diePositionFrontal);
  }
  if (IsType("ReviveFlight")) {
    GetFloat(kiv::String("reviveFlightHeightFromTheGround"), &reviveFlightHeightFromTheGround);
    GetFloat(kiv::String("reviveFlightResurrectionSpeed"), &reviveFlightResurrectionSpeed);
    GetFloat(kiv::String("reviveFlightMagnetTime"), &reviveFlightMagnetTime);
    GetFloat(kiv::String("reviveFlightInvincibilityTime"), &reviveFlightInvincibilityTime);
  }
  if (IsType("Spring")) {
    GetU32(kiv::String("cameraDisableTime"), &cameraDisableTime);
    GetFloat(kiv::String("verticalModeAngleLimit"), &verticalModeAngleLimit);
    GetFloat(kiv::String("springSpeedMultiplier"), &springSpeedMultiplier);
  }
  if (IsType("Cannon")) {
    GetU32(kiv::String("cameraDisableTime"), &cameraDisableTime);
    GetFloat(kiv::String("length"), &length);
  }
  if (IsType("Fly")) {
    GetFloat(kiv::String("flyGasPeriod"), &flyGasPeriod);
    GetFloat(kiv::String("flyLimitHeightFromChunkGround"), &flyLimitHeightFromChunkGround);
    GetFloat(kiv::String("flySpeedDownMax"), &flySpeedDownMax);
    GetFloat(kiv::String("flyGravityFactor"), &flyGravityFactor);
    GetFloat(kiv::String("flySpeedUpInitWhenTouch"), &flySpeedUpInitWhenTouch);
    GetFloat(kiv::String("flyGasDecreaseEveryTouch"), &flyGasDecreaseEveryTouch);
    GetFloat(kiv::String("flyAccelerationUp"), &flyAccelerationUp);
    GetFloat(kiv::String("flySpeedUpMax"), &flySpeedUpMax);
    GetFloat(kiv::String("flySpeedFactor"), &flySpeedFactor);
  }
  if (IsType("MiniGameFly")) {
    GetFloat(kiv::String("miniGameFlyUpMaxSpeed"), &miniGameFlyUpMaxSpeed);
    GetFloat(kiv::String("miniGameFlyUpAcceleration"), &miniGameFlyUpAcceleration);
    GetFloat(kiv::String("miniGameFlyDownMaxSpeed"), &miniGameFlyDownMaxSpeed);
    GetFloat(kiv::String("miniGameFlyDownAcceleration"), &miniGameFlyDownAcceleration);
  }
  if (IsType("Win")) ReadWin();
  if (run) {
    GetU32(kiv::String("dashDelay"), &dashDelay);
    ReadSlot("FastRunPSSlot", "FastRunPSOffset", "FastRunUseFXDummy", fastRunPsSlot);
    ReadSlot("DashPSSlot", "DashPSOffset", "DashUseFXDummy", dashPsSlot);
  }
  // Types outside this list never look at "PSSlot", so a slot given in such a record has no effect
  // and psSlot stays without one.
  if (OneOf(*this, {"JumpPanelRun", "Fly", "MiniGameFly", "Idle", "IdleAerial", "Win", "Run", "Jump", "MultiJump",
                    "DashPower", "DashRing", "DashRingRainbow", "TerrainGimmickRun", "Rail", "Cannon"}))
    ReadSlot("PSSlot", "PSOffset", "UseFXDummy", psSlot);
  // A shorter list than the one above: "Fly", "Idle" or "Win", for example, have a first slot but
  // no second.
  if (OneOf(*this, {"Run", "Jump", "MultiJump", "DashPower", "DashRing", "DashRingRainbow", "TerrainGimmickRun", "Rail",
                    "Cannon"}))
    ReadSlot("2ndPSSlot", "2ndPSOffset", "2ndUseFXDummy", secondPsSlot);

  // The release delay and the main trail are read for every type, with no name test.
  GetFloat(kiv::String("TrailReleaseDelay"), &trailReleaseDelay);
  trail = ReadTrail("Trail");
  if (run) {
    trailFast = ReadTrail("TrailFast");
    trailDash = ReadTrail("TrailDash");
  }
  // std::sin and std::cos take radians, hence the factor pi / 180. An angle of 30 degrees gives a
  // sine of 0.5 and a limit of 60 a cosine of 0.5. Types that read neither angle get 0 and 1 from
  // the default of 0 degrees, the same values the fields start with.
  minDownSlopeSine = std::sin(minDownSlopeAngle * (kPi / 180.0f));
  verticalModeAngleCosine = std::cos(verticalModeAngleLimit * (kPi / 180.0f));
}

void NewAbilityDef::ReadWin() {
  GetFloat(kiv::String("winTimeToPauseSeconds"), &winTimeToPauseSeconds);
  GetFloat(kiv::String("winFadeScreenDisappearPeriod"), &winFadeScreenDisappearPeriod);
  if (HasParamValue(kiv::String("Path"), 0)) GetPath(kiv::String("Path"), &winScenePath, 0);
  // Emptied first so that another load does not append the same materials a second time.
  materials.clear();
  const kiv::String list("Materials");
  // Walks the list until the first index without a value. An entry whose path cannot be read, or
  // that names something other than a material, is left out while i moves on, so positions in
  // materials need not match those in the record: if entry 1 of 3 fails, entry 2 ends up at index
  // 1.
  for (std::uint32_t i = 0; FindParam(list) && HasParamValue(list, i); ++i) {
    mirel::Path path;
    if (!GetPath(kiv::String("Materials"), &path, i)) continue;
    if (auto* material = kiv::Cast<MaterialEntity>(Resolve(path))) materials.push_back(material);
  }
  GameLevel* level = GameLevel::Current();
  // Without a current level the runner is made with a null script machine. Assigning here also
  // destroys the runner of an earlier load, so pointers to it must not be kept across a reload.
  scripts = std::make_unique<ScriptRunner>(this, level ? level->GetLuaVM() : nullptr);
  LevelDef::GenerateScriptGlue(*scripts, this, this, {});
}

// All or nothing up to the effect: each early return leaves out untouched, so on a first load a
// missing or empty slot means a null effect, a zero offset and no dummy node.
void NewAbilityDef::ReadSlot(const char* slot, const char* offset, const char* useDummy, EffectSlot& out) {
  mirel::Path path;
  if (!HasParamValue(kiv::String(slot), 0) || !GetPath(kiv::String(slot), &path, 0)) return;
  const ParticleSystemSlot* found = kiv::Cast<ParticleSystemSlot>(Resolve(path));
  // A slot entity can exist and still be marked empty; its particleSystem is then not taken over.
  if (!found || found->slotType == ParticleSystemSlot::kEmpty) return;
  out.effect = found->particleSystem;
  GetVec3f(kiv::String(offset), out.offset);
  GetBool(kiv::String(useDummy), &out.useFxDummy);
}

// Unlike ReadSlot this reports failure as null, and the caller assigns the result, so a reload
// whose record no longer names a trail clears the old pointer.
TraiDef* NewAbilityDef::ReadTrail(const char* name) {
  mirel::Path path;
  if (!HasParamValue(kiv::String(name), 0) || !GetPath(kiv::String(name), &path, 0)) return nullptr;
  return kiv::Cast<TraiDef>(Resolve(path));
}
