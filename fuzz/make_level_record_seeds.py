#!/usr/bin/env python3
"""Writes the seed corpus of the level_records fuzz target: a template library of the game's record
types (each with the parameters its class reads) and scene files of their records. An input is a
32-bit length L, L bytes of library, then the scene file. The first record types go in TEMPLATES;
later groups (the scenery, the level's physics) keep their templates in a list and their records
in a scene of their own, so that each seed stays within the fuzzer's input size."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "level_records")

# Value types by position (kind, name, storage).
TYPES = [(1024, b"text", 0), (2, b"float", 3), (2, b"byte", 0), (2, b"int", 2), (8, b"path", 0),
         (16, b"script", 0), (128, b"floats", 0)]
TEXT, FLOAT, BYTE, INT, PATH, SCRIPT, FLOATS = range(7)

# Record types and their parameters (name, value type position), plain flag.
TEMPLATES = [
    (b"leveldef", [(b"LevelName", TEXT), (b"LevelMusic", TEXT), (b"PreLoadedSounds", TEXT),
                   (b"DOFEnabled", BYTE), (b"DOFFocusDepthCenter", FLOAT), (b"DefaultEvent", INT),
                   (b"UseDistanceCulling", BYTE), (b"DistanceCullRadius", FLOAT),
                   (b"DistanceCullDistance", FLOAT), (b"lowLOD1mult", FLOAT), (b"lowModels", TEXT),
                   (b"MiniGames", PATH), (b"PreRenderConfigs", PATH), (b"MenuLevel", BYTE),
                   (b"LocationConfigArray", PATH), (b"MainCharacterConfigsList", PATH),
                   (b"Background", PATH), (b"GlobalScript", SCRIPT), (b"Initialize", SCRIPT)], 0),
    (b"GlobalParams", [(b"Gravity", FLOAT), (b"LowerBoundary", FLOAT), (b"Buddies_Offset", FLOATS),
                       (b"DebugChunkName", TEXT)], 0),
    (b"GlobalSoundParams", [(b"mc_jump", TEXT), (b"respawnPopup", TEXT)], 0),
    (b"Background", [], 0),
    (b"MiniGameConfig", [], 0),
    (b"MenuMapConfig", [(b"Location", INT)], 0),
    (b"MenuMapCharacterConfig", [(b"Type", INT)], 0),
    (b"PrefabTemplate", [], 0),
    (b"ObstacleTemplate", [], 0),
    (b"Light", [], 0),
    (b"PreRenderConfig", [(b"Camera", PATH), (b"Target", PATH), (b"Light", PATH), (b"PageSize", FLOATS),
                          (b"Components", PATH)], 0),
    (b"Camera", [], 0),
    (b"ExtraUpgrade", [], 0),
    (b"Plain", [(b"Power", FLOAT)], 1),
    (b"Unknown", [], 0),
]

# The scenery's record types (their seed's library holds them beside the ones above).
SCENERY_TEMPLATES = [
    (b"deco", [(b"RenderLevel", TEXT), (b"Model", TEXT), (b"OverrideLODs", BYTE), (b"LOD1ScreenSize", FLOAT),
               (b"ShadowType", INT), (b"ShadowRadius", FLOAT), (b"MaxInstancesCount", INT),
               (b"UseMultiMaterials", BYTE), (b"Materials", PATH), (b"MaterialShadow", PATH),
               (b"ShadowsCastGroup", INT), (b"PreRenderResolution", FLOATS), (b"PreRenderAnimationFrame", INT),
               (b"TexAnimation", TEXT)], 0),
    (b"material", [(b"Shader", TEXT), (b"Passes", PATH), (b"DrawLayer", INT)], 0),
    (b"renderpass", [(b"Values", FLOAT), (b"Vec4Values", FLOATS), (b"Blending", TEXT), (b"DoubleFace", BYTE),
                     (b"OverrideDepth", BYTE), (b"DepthTest", BYTE), (b"DepthWrite", BYTE),
                     (b"OnlyDepthWrite", BYTE), (b"TextureDefs", PATH)], 0),
    (b"TextureDef", [(b"textures", TEXT), (b"WrapS", TEXT), (b"WrapT", TEXT)], 0),
    (b"ParticleSystem", [(b"Template", TEXT)], 0),
    (b"ParticleSystemSlot", [(b"Type", TEXT), (b"ParticleSystem", PATH), (b"ParticleSystemRef", PATH)], 0),
    (b"LaserDef", [(b"Materials", PATH), (b"Width", FLOAT)], 0),
    (b"PathPoint", [(b"NodeWidth", FLOAT)], 0),
    (b"RailPoint", [], 0),
    (b"ItemSpawnMarkerDef", [(b"NormalModeList", PATH), (b"TimeAttackList", PATH), (b"TimeTrialList", PATH)], 0),
    (b"ItemSpawnMarker", [(b"Template", PATH)], 0),
    (b"Occluder", [], 0),
    (b"TrailDef", [(b"Materials", PATH), (b"AttachToDummy", TEXT), (b"Width", FLOAT), (b"SegmentSize", FLOAT),
                   (b"FadeInIsInMeters", BYTE), (b"FadeInEnd", FLOAT), (b"FadeOutSpeed", INT), (b"Color1", FLOATS),
                   (b"Color2", FLOATS)], 0),
]

# The level cameras' record types.
CAMERA_TEMPLATES = [
    (b"CameraGameplay", [(b"Fov", FLOAT), (b"Distance", FLOAT), (b"Height", FLOAT),
                         (b"UpperAltitudeLimitTargetDistanceStretch", FLOAT),
                         (b"LowerAltitudeLimitTargetDistanceStretch", FLOAT), (b"SpeedZoomOutMax", FLOATS),
                         (b"ZoomInDelay", INT)], 0),
    (b"CameraPath", [(b"Fov", FLOAT), (b"FocusOffset", FLOATS), (b"DistOnPath", FLOAT), (b"PathWidth", FLOAT),
                     (b"interpType", INT), (b"numSamples", INT), (b"tension", FLOAT), (b"bias", FLOAT)], 0),
    (b"CameraPathAdvance", [(b"Fov", FLOAT), (b"FocusOffsetStart", FLOATS), (b"FocusOffsetEnd", FLOATS),
                            (b"SpeedFactor", FLOAT), (b"UseOnlyFirstTargetHeightPosition", BYTE),
                            (b"UseOnlyFirstTargetPosition", BYTE), (b"WithPathRotation", BYTE),
                            (b"UseFocusRotation", BYTE), (b"PathWidth", FLOAT), (b"interpType", INT),
                            (b"numSamples", INT)], 0),
    (b"CameraRail", [(b"Fov", FLOAT), (b"FocusTarget", PATH), (b"FocusOffset", FLOATS), (b"RailMode", INT),
                     (b"Distance", FLOAT), (b"RailWidth", FLOAT), (b"InterpType", INT), (b"NumSamples", INT),
                     (b"Tension", FLOAT), (b"Bias", FLOAT)], 0),
    (b"CameraCinematic", [(b"CinematicDeco", PATH)], 0),
]

# The direct, static, fixed and follow cameras' record types.
RECORD_CAMERA_TEMPLATES = [
    (b"CameraDirect", [(b"Fov", FLOAT), (b"OverrideFov", BYTE), (b"Fov34", FLOAT)], 0),
    (b"CameraStatic", [(b"Fov", FLOAT), (b"FocusTarget", PATH), (b"FocusOffset", FLOATS), (b"AutoZoom", BYTE),
                       (b"ZoomDelay", INT), (b"MinScreenSizePercent", INT), (b"MaxScreenSizePercent", INT)], 0),
    (b"CameraFixed", [(b"Distance", FLOAT), (b"Height", FLOAT), (b"Fov", FLOAT), (b"Angle", FLOAT),
                      (b"RelativeToTarget", BYTE), (b"RotationDelay", INT), (b"FocusTarget", PATH),
                      (b"FocusOffset", FLOATS), (b"TestCollisions", BYTE)], 0),
    (b"CameraFollow", [(b"Distance", FLOAT), (b"Height", FLOAT), (b"Fov", FLOAT), (b"FocusTarget", PATH),
                       (b"FocusOffset", FLOATS), (b"TestCollisions", BYTE)], 0),
    (b"deco", [(b"Model", TEXT)], 0),
]

# Trigger volumes, ambient sounds, collision entities and physics materials (their seed's library
# holds them beside the first ones). Each seed's library keeps to the fuzzer's input size.
PHYSICS_TEMPLATES = [
    (b"trigger", [(b"Shape", TEXT), (b"ShapeDefName", TEXT), (b"TriggerClients", TEXT), (b"OnEnter", SCRIPT),
                  (b"OnExit", SCRIPT)], 0),
    (b"AmbientSound", [(b"Shape", TEXT), (b"ShapeDefName", TEXT), (b"AmbientSound", TEXT), (b"FadeIn", INT),
                       (b"FadeOut", INT)], 0),
    (b"Collision", [(b"CollisionShape", TEXT), (b"RespawnPoint", PATH), (b"CollisionMaterial", TEXT),
                    (b"ShapeDef", TEXT), (b"MeshModel", TEXT), (b"OverrideGroundMaterials", BYTE),
                    (b"IsDynamic", BYTE), (b"Mass", FLOAT), (b"Friction", FLOAT)], 0),
    (b"SpecialCollision", [(b"CollisionShape", INT), (b"CollisionMaterial", TEXT), (b"ShapeDef", TEXT),
                           (b"IsDynamic", BYTE), (b"Mass", FLOAT), (b"Friction", FLOAT)], 0),
    (b"RespawnPoint", [], 0),
    (b"PhysicsMaterialDef", [(b"CollisionMaterial", INT), (b"FrictionChassis", FLOAT), (b"SpeedMax0", FLOAT),
                             (b"SpeedMax1", FLOAT), (b"SpeedMax2", FLOAT), (b"TyreParticleV1E0", TEXT),
                             (b"DriftParticleV0E0", TEXT), (b"BurnoutParticleE1", TEXT),
                             (b"SpeedMaxBurnout", FLOAT), (b"TireMarksColor", FLOATS)], 0),
]

# Collectibles, their containers and magnets (their seed's library holds them beside the first
# ones), with a deco template of their own for the models.
_COLLECTIBLE_PARAMS = [(b"ObjectDeco", PATH), (b"CollectedDeco", PATH), (b"CollectionDistance", FLOAT),
                       (b"CollectionSound", TEXT), (b"Score", INT), (b"SizeInChunk", FLOAT),
                       (b"RotationSpeed", FLOAT), (b"Type", TEXT), (b"BoosterType", TEXT),
                       (b"IconMoviePath", TEXT), (b"IsCanConvert", BYTE), (b"MagnetMask", INT),
                       (b"ParticleSystemSlot", PATH), (b"ParticlesOffset", FLOATS)]
COLLECTIBLE_TEMPLATES = [
    (b"deco", [(b"Model", TEXT)], 0),
    (b"CollectibleTemplate", _COLLECTIBLE_PARAMS, 0),
    (b"CollectibleTemplatePath", _COLLECTIBLE_PARAMS, 0),
    (b"CollectibleContainerDef", [(b"Components", PATH), (b"Offsets", FLOATS)], 0),
    (b"CollectiblePathContainerDef", [(b"Components", PATH), (b"InterpType", BYTE), (b"NumSamples", INT),
                                      (b"Count", INT), (b"Tension", FLOAT), (b"Bias", FLOAT),
                                      (b"ShiftStart", FLOAT), (b"ShiftEnd", FLOAT)], 0),
    (b"CollectibleContainer", [(b"Template", PATH)], 0),
    (b"CollectiblePathContainer", [(b"Template", PATH)], 0),
    (b"Magnet", [(b"Radius", FLOAT), (b"CollectTime", FLOAT), (b"StartTime", FLOAT), (b"IsDurable", BYTE),
                 (b"MagnetMask", INT)], 0),
]

# The character definitions and ability definitions (their seed's library holds them beside the
# first ones, with the definitions in the library list "lMainCharacters").
CHARACTER_TEMPLATES = [
    (b"MainCharacterDef", [(b"GroundNearDistance", FLOAT), (b"Model", TEXT), (b"AnimStateSet", TEXT), (b"Mass", FLOAT),
                           (b"ShapeDef", TEXT), (b"UseMultiMaterials", BYTE), (b"Materials", PATH),
                           (b"MaterialShadow", PATH), (b"ShadowsCastGroup", INT), (b"DefaultAbility", PATH),
                           (b"SuperAbility", PATH), (b"ForcedAbilities", PATH), (b"AirAccelerationFactor", FLOAT),
                           (b"IsTail", BYTE), (b"TailModel", TEXT), (b"TailDummy", TEXT), (b"TailStateSet", TEXT),
                           (b"FXDummy", TEXT), (b"PSSlotDamaged", PATH), (b"PSOffsetDamaged", FLOATS),
                           (b"UseFXDummyDamaged", BYTE), (b"PSSlotKeepRings", PATH), (b"Skill", PATH),
                           (b"TrailSkill", PATH)], 0),
    (b"AbilityDef", [(b"abilityType", TEXT), (b"speed", FLOAT), (b"slopeSpeed", FLOAT), (b"minDownSlopeAngle", FLOAT),
                     (b"accelerationFactor", FLOAT), (b"decelerationFactor", FLOAT), (b"fastRunSpeed", FLOAT),
                     (b"dashSpeed", FLOAT), (b"dashDelay", INT), (b"PSSlot", PATH), (b"PSOffset", FLOATS),
                     (b"UseFXDummy", BYTE), (b"2ndPSSlot", PATH), (b"TrailReleaseDelay", FLOAT), (b"Trail", PATH)],
     0),
    (b"ParticleSystemSlot", [(b"Type", TEXT), (b"ParticleSystem", PATH), (b"ParticleSystemRef", PATH)], 0),
]

# The movement abilities' definitions (jump, fall, extra jumps, power dash, idle states) with a
# character definition listing them (their seed's library holds them beside the first ones).
MOVEMENT_TEMPLATES = [
    (b"MainCharacterDef", [(b"Mass", FLOAT), (b"ShapeDef", TEXT), (b"DefaultAbility", PATH), (b"SuperAbility", PATH),
                           (b"ForcedAbilities", PATH), (b"AirAccelerationFactor", FLOAT), (b"FXDummy", TEXT)], 0),
    (b"AbilityDef", [(b"abilityType", TEXT), (b"height", FLOAT), (b"modelOffset", FLOATS), (b"jumpsCount", INT),
                     (b"dashPowerSpeedFactor", FLOAT), (b"dashPowerDisableGravityTime", FLOAT),
                     (b"dashPowerTime", FLOAT), (b"dashPowerGravityFactor", FLOAT), (b"dashPowerUpFactor", FLOAT),
                     (b"dashPowerGroundDistance", FLOAT), (b"dashPowerStumbleStartGroundDistance", FLOAT),
                     (b"PSSlot", PATH), (b"PSOffset", FLOATS), (b"UseFXDummy", BYTE), (b"2ndPSSlot", PATH),
                     (b"2ndPSOffset", FLOATS), (b"2ndUseFXDummy", BYTE)], 0),
    (b"ParticleSystemSlot", [(b"Type", TEXT), (b"ParticleSystem", PATH), (b"ParticleSystemRef", PATH)], 0),
    (b"ParticleSystem", [(b"Template", TEXT)], 0),
]

# The damage, death and revive abilities' definitions with a character definition listing them
# (their seed's library holds them beside the first ones).
DAMAGE_TEMPLATES = [
    (b"MainCharacterDef", [(b"Mass", FLOAT), (b"ShapeDef", TEXT), (b"DefaultAbility", PATH), (b"SuperAbility", PATH),
                           (b"ForcedAbilities", PATH)], 0),
    (b"AbilityDef", [(b"abilityType", TEXT), (b"speed", FLOAT), (b"stumbleTime", FLOAT), (b"stumbleSpeedFactor", FLOAT),
                     (b"stumbleUntouchTime", FLOAT), (b"stumbleJumpHeight", FLOAT),
                     (b"stumbleJumpHorizontalSpeedReturnTime", FLOAT), (b"heightMul", FLOAT), (b"heightJump", FLOAT),
                     (b"maxHeightJump", FLOAT), (b"cameraDisableTime", INT), (b"dieThrowUpHeight", FLOAT),
                     (b"dieDuration", FLOAT), (b"dieDurationSpeed0", FLOAT), (b"dieSpeedMultiplier", FLOAT),
                     (b"diePositionFrontal", FLOAT), (b"reviveFlightHeightFromTheGround", FLOAT),
                     (b"reviveFlightResurrectionSpeed", FLOAT), (b"reviveFlightMagnetTime", FLOAT),
                     (b"reviveFlightInvincibilityTime", FLOAT), (b"2ndPSSlot", PATH)], 0),
]

# The launch, win and fly abilities' definitions with a character definition listing them (their
# seed's library holds them beside the first ones).
LAUNCH_TEMPLATES = [
    (b"MainCharacterDef", [(b"Mass", FLOAT), (b"ShapeDef", TEXT), (b"DefaultAbility", PATH), (b"SuperAbility", PATH),
                           (b"ForcedAbilities", PATH)], 0),
    (b"AbilityDef", [(b"abilityType", TEXT), (b"speed", FLOAT), (b"cameraDisableTime", INT),
                     (b"verticalModeAngleLimit", FLOAT), (b"springSpeedMultiplier", FLOAT), (b"length", FLOAT),
                     (b"heightMul", FLOAT), (b"heightJump", FLOAT), (b"maxHeightJump", FLOAT), (b"modelOffset", FLOATS),
                     (b"flyGasPeriod", FLOAT), (b"flyGasDecreaseEveryTouch", FLOAT),
                     (b"flyLimitHeightFromChunkGround", FLOAT), (b"flySpeedUpInitWhenTouch", FLOAT),
                     (b"flyAccelerationUp", FLOAT), (b"flySpeedUpMax", FLOAT), (b"flyGravityFactor", FLOAT),
                     (b"flySpeedDownMax", FLOAT), (b"flySpeedFactor", FLOAT), (b"miniGameFlyUpMaxSpeed", FLOAT),
                     (b"miniGameFlyUpAcceleration", FLOAT), (b"miniGameFlyDownMaxSpeed", FLOAT),
                     (b"miniGameFlyDownAcceleration", FLOAT), (b"winTimeToPauseSeconds", FLOAT),
                     (b"winFadeScreenDisappearPeriod", FLOAT), (b"Path", PATH), (b"Materials", PATH),
                     (b"OnStart", SCRIPT)], 0),
    (b"material", [(b"Shader", TEXT)], 0),
]

# The enemies' record types (their seed's library holds them beside the first ones).
ENEMY_TEMPLATES = [
    (b"deco", [(b"Model", TEXT)], 0),
    (b"material", [(b"Shader", TEXT)], 0),
    (b"Marker", [], 0),
    (b"Path", [(b"InterpType", TEXT)], 0),
    (b"Collision", [(b"CollisionShape", TEXT)], 0),
    (b"EnemyDef", [(b"HasMovement", BYTE), (b"MovementRatio", FLOAT), (b"MovementPathRef", PATH),
                   (b"MaterialsConvert", PATH), (b"Model", PATH), (b"Collision", PATH), (b"VolumeMin", FLOATS),
                   (b"VolumeMax", FLOATS), (b"Invincible", BYTE)], 0),
    (b"Enemy", [(b"EnemyDef", PATH), (b"LocationDef", PATH), (b"BouncingType", TEXT), (b"NextEnemyRef", PATH),
                (b"BounceTargetMarker", PATH), (b"IdleSound", TEXT)], 0),
]

# The bosses: their definitions, bosses, the enemies sent at them and the containers they drop
# (their seed's library holds them beside the first ones).
BOSS_TEMPLATES = [
    (b"deco", [(b"Model", TEXT)], 0),
    (b"RespawnPoint", [], 0),
    (b"BouncingContainer", [(b"Entity", PATH), (b"GravityFactor", FLOAT)], 0),
    (b"BossEnemyDef", [(b"FlightHeight", FLOAT), (b"RammingHeight", FLOAT), (b"InitialDistanceFromMC", FLOAT),
                       (b"DefaultDistanceFromMC", FLOAT), (b"InitialMoveSpeed", FLOAT), (b"DefaultMoveSpeed", FLOAT),
                       (b"RammingMoveDownSpeed", FLOAT), (b"RammingSpeedFactor", FLOAT), (b"RammingDistance", FLOAT),
                       (b"RammingReturnHeight", FLOAT), (b"RestTime", FLOAT), (b"GettingDamageReturnSpeed", FLOAT),
                       (b"AnimationStateSet", TEXT), (b"InitialAnimationState", TEXT),
                       (b"CollectiblesInitialVelocity", FLOATS), (b"CollectiblesVelocityDeviation", FLOAT),
                       (b"CollectiblesVelocityAngleDeviation", FLOAT), (b"DyingSpeed", FLOAT),
                       (b"DyingFinishPosition", FLOATS), (b"CollectibleContainer", PATH),
                       (b"CollectibleContainer10", PATH), (b"Model", PATH), (b"VolumeMin", FLOATS),
                       (b"VolumeMax", FLOATS)], 0),
    (b"BossEnemy", [(b"EnemyDef", PATH)], 0),
    (b"BossTargetedEnemy", [(b"EnemyDef", PATH), (b"AttackSpeed", FLOAT)], 0),
]

# The animals (throw parameters, animal definitions) and the rings-hit effect with its ring model
# (their seed's library holds them beside the first ones).
ANIMAL_TEMPLATES = [
    (b"deco", [(b"Model", TEXT)], 0),
    (b"AnimalThrow", [(b"SpeedDefault", FLOAT), (b"HeightAtSpeedDefault", FLOAT), (b"WidthAtSpeedDefault", FLOAT),
                      (b"HeightGrowFactor", FLOAT), (b"WidthGrowFactor", FLOAT), (b"EndProgressFactor", FLOAT),
                      (b"RotateDegreeAtEnd", FLOAT)], 0),
    (b"AnimalDef", [(b"Model", TEXT), (b"RenderLevel", TEXT)], 0),
    (b"HitRings", [(b"Model", PATH), (b"ActiveTime", FLOAT), (b"Gravity", FLOAT), (b"MaxRings", INT)], 0),
]

# The buddies: buddies with their models and abilities, and the abilities' particle-system slots
# (their seed's library holds them beside the first ones).
BUDDY_TEMPLATES = [
    (b"deco", [(b"Model", TEXT)], 0),
    (b"ParticleSystem", [(b"Template", TEXT)], 0),
    (b"ParticleSystemSlot", [(b"Type", TEXT), (b"ParticleSystem", PATH)], 0),
    (b"Magnet", [(b"Radius", FLOAT)], 0),
    (b"BuddyAbility", [(b"AbilityType", TEXT), (b"AbilityDesc", TEXT), (b"Chance", FLOAT), (b"GainPercent", FLOAT),
                       (b"Duration", FLOAT), (b"Amount", INT), (b"Height", FLOAT), (b"Magnet", PATH),
                       (b"ParticleSystemSlot", PATH), (b"ParticleSystemOffset", FLOATS),
                       (b"AnimationStateSet", TEXT)], 0),
    (b"Buddy", [(b"Type", TEXT), (b"Model", PATH), (b"Rarity", TEXT), (b"FXDummyName", TEXT), (b"Sort Prio", INT),
                (b"Name", TEXT), (b"Ability", PATH)], 0),
]

# The gimmicks: definitions of each kind with their parts, and gimmick entities naming them (their
# seed's library holds them beside the first ones).
GIMMICK_TEMPLATES = [
    (b"deco", [(b"Model", TEXT)], 0),
    (b"trigger", [(b"Shape", TEXT), (b"TriggerClients", TEXT)], 0),
    (b"Path", [(b"InterpType", TEXT)], 0),
    (b"Marker", [], 0),
    (b"DirectionEntity", [(b"Scale", FLOATS)], 0),
    (b"GimmickDef", [(b"Type", TEXT), (b"Model", PATH), (b"Trigger", PATH), (b"Trigger2nd", PATH),
                     (b"OnTriggerSound", TEXT), (b"materialsArray", PATH), (b"PathRef", PATH),
                     (b"OverrideSpeedEnabled", BYTE), (b"OverrideSpeedMultiplier", FLOAT), (b"UseMagnet", BYTE),
                     (b"MagnetPathStart", FLOAT), (b"FlyLength", FLOAT), (b"FlyDuration", INT), (b"IsPit", BYTE),
                     (b"JumpDirection", PATH), (b"UseSpeedMin", BYTE), (b"SpeedMin", FLOAT),
                     (b"TriggerSound", TEXT)], 0),
    (b"GimmickEntity", [(b"GimmickDef", PATH), (b"LocationDef", PATH), (b"UnsuccessfulJumpTargetMarker", PATH)], 0),
]

# The sky and the background: lights, the sky box with its lightning material, direction entities,
# background definitions over a group with a sub-group, and backgrounds (their seed's library holds
# them beside the level definition's template only).
SKY_TEMPLATES = [
    (b"deco", [(b"Model", TEXT), (b"RenderLevel", TEXT)], 0),
    (b"material", [(b"Shader", TEXT)], 0),
    (b"ParticleSystem", [(b"Template", TEXT)], 0),
    (b"Light", [(b"GlobalLight", BYTE), (b"PaletteTexture", TEXT), (b"ActivationRadius", FLOAT),
                (b"DiffuseColor", FLOATS), (b"LightType", TEXT), (b"AmbientColor", FLOATS), (b"SpecularColor", FLOATS),
                (b"AttenuationConstant", FLOAT), (b"ConeAngle", FLOAT), (b"SmoothCoeff", FLOAT), (b"Radius", FLOAT),
                (b"Power", FLOAT), (b"UseForShadows", BYTE), (b"ShadowColor", FLOATS), (b"MaxShadow", FLOAT),
                (b"Orthogonal", BYTE), (b"OrthogonalZoom", FLOAT), (b"FovDegree", FLOAT), (b"NearDistance", FLOAT),
                (b"FarDistance", FLOAT)], 0),
    (b"SkyBox", [(b"UseMultiMaterials", BYTE), (b"Materials", PATH), (b"KeepOriginalX", BYTE),
                 (b"KeepOriginalZ", BYTE), (b"LightningPeriodSpeedMin", FLOAT), (b"LightningPeriodSpeedMax", FLOAT),
                 (b"LightningBlinkingCountMin", FLOAT), (b"LightningTimerCooldownMax", FLOAT)], 0),
    (b"DirectionEntity", [(b"Scale", FLOATS)], 0),
    (b"BackgroundDef", [(b"BackgroundDecos", PATH), (b"Speed", FLOAT), (b"TextureSize", TEXT)], 0),
    (b"Background", [(b"RenderToTextureEnabled", BYTE), (b"RenderToTextureLayersAmount", INT),
                     (b"BackgroundDecos", PATH), (b"ControlType", INT), (b"CameraOffsetMultiplier", FLOATS),
                     (b"MoveDelayer", INT), (b"FogEnabled", BYTE), (b"FogStartDepth", FLOAT),
                     (b"FogColor", FLOATS)], 0),
]

# The billboards, workshops and moving containers (their seed's library has one more value type,
# embedded entities, for the workshop's components).
MOVING_TEMPLATES = [
    (b"RespawnPoint", [], 0),
    (b"Component", [(b"Entity", PATH)], 0),
    (b"Billboard", [(b"Model", TEXT), (b"AxialBillboarding", BYTE), (b"AlignedAxis", FLOATS),
                    (b"CheckCollision", BYTE), (b"FadeAlpha", BYTE), (b"FadeColor", BYTE), (b"FadeTime", INT)], 0),
    (b"Workshop", [(b"Components", 7)], 0),
    (b"DirectionalMovingContainer", [(b"Entity", PATH), (b"InitialOffset", FLOATS), (b"SpeedFactor", FLOAT),
                                     (b"Direction", FLOATS)], 0),
    (b"BouncingContainer", [(b"Entity", PATH), (b"RestitutionFactorX", FLOAT), (b"RestitutionFactorZ", FLOAT),
                            (b"GravityFactor", FLOAT), (b"IsOverrideSize", BYTE), (b"OverrideSize", FLOAT),
                            (b"MaxBouncingHeight", FLOAT)], 0),
]

# Platforms and their definitions, lasers, the boss mini-game configuration and the ride abilities'
# definitions (their seed's library holds them beside the first ones).
PLATFORM_TEMPLATES = [
    (b"deco", [(b"Model", TEXT)], 0),
    (b"Collision", [(b"CollisionShape", TEXT)], 0),
    (b"material", [(b"Shader", TEXT)], 0),
    (b"PlatformDef", [(b"Model", PATH), (b"Collision", PATH)], 0),
    (b"Platform", [(b"LocationDef", PATH), (b"PlatformDef", PATH)], 0),
    (b"LaserDef", [(b"Materials", PATH), (b"Width", FLOAT)], 0),
    (b"Laser", [(b"LaserDef", PATH)], 0),
    (b"BossMiniGameConfig", [], 0),
    (b"AbilityDef", [(b"abilityType", TEXT), (b"speed", FLOAT), (b"PSSlot", PATH)], 0),
]

# The rail, cannon, terrain, road sign and checkpoint-post gimmicks with their definitions (their
# seed's library holds them beside the first ones).
RIDE_GIMMICK_TEMPLATES = [
    (b"deco", [(b"Model", TEXT)], 0),
    (b"material", [(b"Shader", TEXT)], 0),
    (b"trigger", [(b"Shape", TEXT), (b"TriggerClients", TEXT)], 0),
    (b"Path", [(b"InterpType", TEXT)], 0),
    (b"Collision", [(b"CollisionShape", TEXT)], 0),
    (b"Magnet", [], 0),
    (b"GimmickDef", [(b"Type", TEXT), (b"Model", PATH), (b"Trigger", PATH), (b"Trigger2nd", PATH), (b"PathRef", PATH),
                     (b"OverrideSpeedEnabled", BYTE), (b"OverrideSpeedMultiplier", FLOAT), (b"UseSpeedMin", BYTE),
                     (b"SpeedMin", FLOAT), (b"UseCollision", BYTE), (b"Collision", PATH), (b"UseMagnet", BYTE),
                     (b"MagnetPathStart", FLOAT), (b"Magnet", PATH), (b"TriggerSound", TEXT),
                     (b"ArrowSubModel", TEXT), (b"ArrowSubModelMaterial", PATH), (b"RotationStart", FLOAT),
                     (b"OutOfControlTime", INT), (b"materialsArray", PATH), (b"OnSuccessful", SCRIPT)], 0),
    (b"GimmickEntity", [(b"GimmickDef", PATH), (b"LocationDef", PATH)], 0),
]

# The booster definitions with the magnet and collectible they name (their seed's level holds one of
# each booster type, and definitions that name nothing or a record of another class).
BOOSTER_TEMPLATES = [
    (b"Magnet", [(b"Radius", FLOAT)], 0),
    (b"CollectibleTemplate", [(b"Type", TEXT)], 0),
    (b"BoosterDef", [(b"BoosterType", TEXT), (b"Magnet", PATH), (b"Duration", FLOAT), (b"PercentOfEffect", FLOAT),
                     (b"Template", PATH), (b"Mul", FLOAT), (b"SoundEvent", TEXT), (b"ParticleSystemSlot", PATH),
                     (b"ParticleSystemOffset", FLOATS), (b"UseFXDummy", BYTE), (b"UseCharacterTrailSkill", BYTE),
                     (b"Trail", PATH)], 0),
]


def s(text):
    return struct.pack("<H", len(text)) + text


def block(*values):
    return bytes([len(values)]) + b"".join(values)


def text(t):
    return s(t)


def f32(v):
    return struct.pack("<f", v)


def i8(v):
    return struct.pack("<b", v)


def i32(v):
    return struct.pack("<i", v)


def named(*pairs):
    """A named block: the count with bit 6, then each value's name and value."""
    return bytes([len(pairs) | 0x40]) + b"".join(s(n) + v for n, v in pairs)


def floats(*vs):
    return bytes([len(vs)]) + b"".join(struct.pack("<f", v) for v in vs)


def body(name, params=(), x=0.0):
    out = s(name) + struct.pack("<3f4f3f", x, 0, 0, 0, 0, 0, 1, 1, 1, 1)
    out += s(b"") + s(b"")
    for b in params:
        out += b"\x01" + b if b is not None else b"\x00"
    return out


def record(template, inner, children=b"\x00\x00"):
    return s(template) + struct.pack("<I", len(inner)) + inner + children


def children(*nodes):
    return struct.pack("<H", len(nodes)) + b"".join(nodes)


def folder(name, entities):
    out = s(name) + struct.pack("<6H", 0, len(entities), 0, 0, 0, 0)
    return out + b"".join(b"e" + e for e in entities)


def scene(name, root):
    return struct.pack("<I", 0) + s(name) + b"\x00" + root


def library(folders=(), templates=TEMPLATES):
    out = struct.pack("<IH", 0, len(TYPES))
    for kind, name, storage in TYPES:
        out += struct.pack("<H", kind) + s(name) + bytes([storage]) + struct.pack("<H", 0)
    out += struct.pack("<H", len(templates))
    for name, params, plain in templates:
        out += s(name) + bytes([plain]) + struct.pack("<I", len(params))
        for pname, position in params:
            out += s(pname) + struct.pack("<I", position)
    out += struct.pack("<H", len(folders))
    for flags, rec in folders:
        out += struct.pack("<II", len(rec), flags) + rec
    return out


def leveldef(name=b"LevelDef", menu=False):
    return record(b"leveldef", body(name, [
        block(text(b"forest")), block(text(b"NONE")), block(text(b"birds"), text(b"None"), text(b"wind")),
        block(i8(1)), block(f32(12.5)), block(i32(3)),
        block(i8(1)), block(f32(2.0)), None,
        block(f32(0.5)), block(text(b"Tree_A")),
        block(s(b"mini"), s(b""), s(b"nowhere")), block(s(b"")), block(i8(1 if menu else 0)),
        block(s(b"cfgA"), s(b""), s(b"cfgB")), None,
        block(s(b"bg")), block(text(b"global_value = 1")), block(text(b"initialised = true")),
    ]))


def entities(menu=False):
    return [
        leveldef(menu=menu),
        record(b"GlobalParams", body(b"params", [block(f32(9.8)), None, block(floats(1, 2, 3)), block(text(b"c1"))])),
        record(b"GlobalSoundParams", body(b"sounds", [block(text(b"NONE")), block(text(b"nonex"))])),
        record(b"Background", body(b"bg")),
        record(b"MiniGameConfig", body(b"mini")),
        record(b"MenuMapConfig", body(b"cfgA", [block(i32(3))])),
        record(b"MenuMapConfig", body(b"cfgB", [block(i32(3))])),
        record(b"PrefabTemplate", body(b"group"),
               children(b"e" + record(b"Plain", body(b"left", [block(f32(1))])),
                        b"e" + record(b"ObstacleTemplate", body(b"inner")))),
        record(b"ObstacleTemplate", body(b"obstacle", x=5.0)),
        record(b"Light", body(b"sun")),
        record(b"Camera", body(b"cam")),
        record(b"ExtraUpgrade", body(b"upgrade")),
        record(b"Plain", body(b"plain", [block(f32(2))])),
        record(b"Unknown", body(b"unknown")),
    ]


def scenery():
    """Decorations, materials, particle systems and their slots, markers and the other record
    entities of the level's scenery."""
    return [
        leveldef(),
        record(b"TextureDef", body(b"wall", [block(text(b"wall_nm.png")), block(text(b"CLAMP")), block(text(b"x"))])),
        record(b"renderpass", body(b"pass", [
            named((b"weight", f32(0.5)), (b"u", f32(1))), named((b"colour", floats(0, 1, 0, 1))),
            block(text(b"transparent")), block(i8(1)), block(i8(1)), block(i8(0)), block(i8(1)), block(i8(0)),
            block(s(b"wall"), s(b""), s(b"missing"))])),
        record(b"material", body(b"paint", [block(text(b"solid.xml")), block(s(b"pass"), s(b"pass")),
                                            block(i32(2))])),
        record(b"material", body(b"glow", [block(text(b"postfx_glow.xml")), block(s(b"")), None])),
        record(b"deco", body(b"tree", [
            block(text(b"1-medium")), block(text(b"tree.kob")), block(i8(1)), block(f32(40)), block(i32(1)),
            block(f32(3)), block(i32(2)), block(i8(0)), block(s(b"paint")), block(s(b"glow")), block(i32(1)),
            block(floats(64, 64)), block(i32(10)), block(text(b"scroll.anim"))], x=2.0)),
        record(b"deco", body(b"high", [block(text(b"2-Hight"))] + [None] * 13)),
        record(b"ParticleSystem", body(b"fx", [block(text(b"burst"))])),
        record(b"ParticleSystemSlot", body(b"slot", [block(text(b"Object")), block(s(b"fx")), None])),
        record(b"ParticleSystemSlot", body(b"ref", [block(text(b"REFERENCE")), None, block(s(b"fx"))])),
        record(b"ParticleSystemSlot", body(b"bad", [block(text(b"Ref")), None, block(s(b""))])),
        record(b"LaserDef", body(b"laser", [block(s(b"paint")), None])),
        record(b"PathPoint", body(b"p0", [block(f32(1.5))])),
        record(b"RailPoint", body(b"r0")),
        record(b"ItemSpawnMarkerDef", body(b"items", [block(s(b""), s(b"tree"), s(b"missing")), None,
                                                      block(s(b"fx"))])),
        record(b"ItemSpawnMarker", body(b"marker", [block(s(b"items"))])),
        record(b"Occluder", body(b"wall_box")),
        record(b"PreRenderConfig", body(b"icons", [block(s(b"tree")), block(s(b"tree")), block(s(b"missing")),
                                                   block(floats(255.6, 100.4)), block(s(b"tree"), s(b""))])),
        record(b"TrailDef", body(b"trail", [block(s(b"paint")), block(text(b"tail")), block(f32(0.25)),
                                            block(f32(1)), block(i8(1)), block(f32(4.5)), block(i32(300)),
                                            block(floats(1, 0.5, 0, 1)), None])),
    ]


def cameras():
    """Gameplay camera entities, the first of which a level script would keep."""
    return [
        leveldef(),
        record(b"CameraGameplay", body(b"gameplay", [block(f32(60.0))])),
        record(b"CameraGameplay", body(b"sequence", x=4.0)),
        # A band of height 0 and its wide-screen sibling.
        record(b"CameraGameplay", body(b"side", [block(f32(50.0)), block(f32(12.0)), block(f32(2.0)), block(f32(1.0)),
                                                  block(f32(1.0)), block(floats(30, 2)), block(i32(0))])),
        record(b"CameraGameplay", body(b"side_widescreen", [block(f32(70.0))], x=2.0)),
        record(b"CameraPath", body(b"path", [block(f32(50.0)), block(floats(0, 0, 1)), block(f32(3)), block(f32(2)),
                                             block(i32(4)), block(i32(5)), block(f32(50)), block(f32(-20))])),
        record(b"CameraPathAdvance", body(b"advance", [block(f32(45.0)), block(floats(0, 0, 0)),
                                                       block(floats(0, 0, 10)), block(f32(1)), block(i8(1)),
                                                       block(i8(0)), block(i8(1)), block(i8(1)), block(f32(2)),
                                                       block(i32(3)), block(i32(4))])),
        record(b"CameraRail", body(b"rail", [block(f32(60.0)), block(s(b"gameplay")), block(floats(0, 0, 2)),
                                             block(i32(2)), block(f32(4)), block(f32(1)), block(i32(1)), None,
                                             None, None])),
        record(b"CameraRail", body(b"lost", [None, block(s(b"missing"))])),
        record(b"CameraCinematic", body(b"cinematic", [block(s(b"gameplay"))])),
        record(b"CameraCinematic", body(b"bare")),
    ]


def record_cameras():
    """Direct, static, fixed and follow cameras around a decoration, with keys missing, out of range
    and pointing nowhere."""
    return [
        leveldef(),
        record(b"deco", body(b"focus", [None], x=2.0)),
        record(b"CameraDirect", body(b"direct", [block(f32(60.0)), block(i8(1)), block(f32(70.0))])),
        record(b"CameraDirect", body(b"blind", [None, block(i8(1)), block(f32(70.0))])),
        record(b"CameraStatic", body(b"static", [block(f32(40.0)), block(s(b"focus")), block(floats(0.0, 0.0, 1.0)),
                                                 block(i8(1)), block(i32(-1)), block(i32(30)), block(i32(60))])),
        record(b"CameraStatic", body(b"unaimed", [None, block(s(b"")), None, block(i8(1))])),
        record(b"CameraFixed", body(b"fixed", [block(f32(0.0)), block(f32(0.0)), None, None, block(i8(1)),
                                               block(i32(2000)), block(s(b"focus")), None, block(i8(1))])),
        record(b"CameraFixed", body(b"lost", [None, None, None, block(f32(90.0)), None, None, block(s(b"missing"))])),
        record(b"CameraFollow", body(b"follow", [block(f32(8.0)), block(f32(2.0)), block(f32(50.0)),
                                                 block(s(b"focus")), block(floats(0.0, 0.0, 1.0)), block(i8(0))])),
        record(b"CameraFollow", body(b"partial", [block(f32(8.0)), block(f32(2.0)), block(f32(50.0))])),
    ]


def physics():
    """Trigger volumes, ambient sounds, collision entities, respawn points and physics materials."""
    return [
        leveldef(),
        record(b"trigger", body(b"gate", [block(text(b"Box")), None, block(text(b"MainCharacter")),
                                          block(text(b"entered = 1")), block(text(b"exited = 1"))])),
        record(b"trigger", body(b"shaped", [block(text(b"shapeDef")), block(text(b"missing.xml")),
                                            block(text(b"Nobody")), None, None])),
        record(b"trigger", body(b"cone", [block(text(b"cone"))])),
        record(b"AmbientSound", body(b"birds", [block(text(b"sphere")), None, block(text(b"birds")), block(i32(500)),
                                                block(i32(0))])),
        record(b"RespawnPoint", body(b"restart")),
        record(b"Collision", body(b"crate", [block(text(b"Box")), block(s(b"restart")), block(text(b"coll_wall")),
                                             None, None, None, block(i8(1)), block(f32(2)), block(f32(0.5))], x=3.0)),
        record(b"Collision", body(b"floor", [block(text(b"Mesh")), None, block(text(b"COLL_GROUND")), None,
                                             block(text(b"floor.col")), block(i8(1))])),
        record(b"Collision", body(b"bad", [block(text(b"Sphere")), None, block(text(b"coll_lava"))])),
        record(b"SpecialCollision", body(b"lift", [block(i32(0)), block(text(b"coll_platform"))])),
        record(b"PhysicsMaterialDef", body(b"road", [block(i32(1)), block(f32(0.7)), block(f32(80)), block(f32(90)),
                                                     block(f32(100)), block(text(b"dust")), block(text(b"sparks")),
                                                     block(text(b"burn")), block(f32(50)),
                                                     block(floats(0.1, 0.2, 0.3))])),
    ]


def collectibles():
    """Collectible definitions of every kind, plain and path layouts (unpaired, naming no
    definition, asking for many), containers of them and magnets, some with parameters missing."""
    return [
        leveldef(),
        record(b"deco", body(b"ring_model", [block(text(b"ring.kob"))])),
        record(b"CollectibleTemplate", body(b"ring", [
            block(s(b"ring_model")), block(s(b"ring_model")), block(f32(1)), block(text(b"NONE")), block(i32(10)),
            None, block(f32(90)), block(text(b"ring")), None, None, block(i8(1)), block(i32(1)), None,
            block(floats(0, 0, 1))])),
        record(b"CollectibleTemplate", body(b"box", [
            None, None, block(f32(2)), block(text(b"box_get")), None, block(f32(1.5)), None,
            block(text(b"BoosterConcrete")), block(text(b"TimeFreeze")), None, None, None])),
        record(b"CollectibleTemplatePath", body(b"bonus", [
            block(s(b"missing")), None, None, None, block(i32(-3)), None, None, block(text(b"BonusItem")), None,
            block(text(b"Sprites/icons/bonus")), None, None, block(s(b""))])),
        record(b"CollectibleTemplate", body(b"odd", [None, None, None, None, None, None, None,
                                                     block(text(b"Coin"))])),
        record(b"CollectibleContainerDef", body(b"row", [block(s(b"ring"), s(b"box"), s(b"ring_model"), s(b"")),
                                                         block(floats(0, 0, 0))])),
        record(b"CollectiblePathContainerDef", body(b"arc", [
            block(s(b"ring"), s(b"bonus")), block(i8(3)), block(i32(4)), block(i32(7)), block(f32(50)),
            block(f32(-20)), block(f32(1)), block(f32(1))])),
        record(b"CollectiblePathContainerDef", body(b"many", [block(s(b"ring")), block(i8(9)), None,
                                                              block(i32(-1))])),
        record(b"CollectibleContainer", body(b"row_group", [block(s(b"row"))], x=5.0)),
        record(b"CollectiblePathContainer", body(b"arc_group", [block(s(b"arc"))])),
        record(b"CollectibleContainer", body(b"empty_group", [block(s(b"ring"))])),
        record(b"Magnet", body(b"pull", [block(f32(10)), None, block(f32(0.3)), block(i8(1)), block(i32(2))])),
        record(b"Magnet", body(b"bare")),
    ]


def characters():
    """The level's record of the main character, its abilities and an effect slot; the definition
    itself lives in the library."""
    return [
        leveldef(),
        record(b"GlobalParams", body(b"params", [block(f32(9.8)), block(f32(-5)), None, None])),
        record(b"AbilityDef", body(b"run", [
            block(text(b"RUN")), block(f32(10)), block(f32(16)), block(f32(-12)), block(f32(5)), block(f32(10)),
            block(f32(14)), block(f32(18)), block(i32(250)), block(s(b"empty")), block(floats(0, 0, 1)),
            block(i8(1)), block(s(b"missing")), block(f32(0.2)), block(s(b"nowhere"))])),
        record(b"AbilityDef", body(b"jump", [block(text(b"Teleport"))] + [None] * 14)),
        record(b"ParticleSystemSlot", body(b"empty", [block(text(b"Empty")), None, None])),
        record(b"MainCharacterDef", body(b"MainCharacterDef", [None] * 24, x=2.0)),
    ]


def enemies():
    """Enemy definitions (moving on a route without points, two collision references, swapped
    corners) and enemies naming them by reference, by zone, wrongly or not at all."""
    return [
        leveldef(),
        record(b"deco", body(b"enemy_model", [block(text(b"enemy.kob"))])),
        record(b"material", body(b"gold", [block(text(b"none.xml"))])),
        record(b"Marker", body(b"target", x=2.0)),
        record(b"Path", body(b"route", [block(text(b"Linear"))])),
        record(b"Collision", body(b"hull", [block(text(b"Box"))])),
        record(b"EnemyDef", body(b"grunt", [
            block(i8(1)), block(f32(0.5)), block(s(b"route")), named((b"all", s(b"gold"))), block(s(b"enemy_model")),
            block(s(b"hull"), s(b"hull")), block(floats(1, 2, 3)), block(floats(4, 5, 6)), block(i8(1))])),
        record(b"EnemyDef", body(b"still", [block(i8(0)), None, block(s(b"enemy_model")), None,
                                            block(s(b"enemy_model")), block(s(b"hull"))])),
        record(b"EnemyDef", body(b"shapeless")),
        record(b"Enemy", body(b"e1", [block(s(b"grunt")), named((b"MVL", s(b"still")), (b"dnw", s(b""))),
                                      block(text(b"marker")), block(s(b"")), block(s(b"target")),
                                      block(text(b"NONE"))], x=4.0)),
        record(b"Enemy", body(b"e2", [block(s(b"")), None, block(text(b"Enemy")), block(s(b"e1")), None,
                                      block(text(b"growl"))])),
        record(b"Enemy", body(b"e3", [block(s(b"shapeless"))])),
        record(b"Enemy", body(b"e4", [block(s(b"enemy_model")), None, block(text(b"Marker")), None,
                                      block(s(b"gold"))])),
    ]


def bosses():
    """Boss definitions with every value (NaN, negative and huge among them), with container
    references that are empty, wrong or of another class, and with nothing; bosses and bomb enemies
    naming them, a plain enemy definition and nothing."""
    nan = float("nan")
    return [
        leveldef(),
        record(b"deco", body(b"boss_model", [block(text(b"boss.kob"))])),
        record(b"RespawnPoint", body(b"spot")),
        record(b"BouncingContainer", body(b"drop", [block(s(b"spot")), block(f32(-2))])),
        record(b"BossEnemyDef", body(b"boss_def", [block(f32(v)) for v in (5, 1, 20, 10, 10, nan, -3, 2, 15, 8, 0.5,
                                                                          1e30)] + [
            block(text(b"boss_set")), block(text(b"NONE")), block(floats(2, 0, 6)), block(f32(0.25)),
            block(f32(-30)), block(f32(0)), block(floats(0, 0)), block(s(b"drop")), block(s(b"spot")),
            block(s(b"boss_model")), block(floats(-1, -1, -1)), block(floats(1, 1, 1))])),
        record(b"BossEnemyDef", body(b"boss_lost", [None] * 19 + [block(s(b"")), block(s(b"nowhere"))])),
        record(b"BossEnemyDef", body(b"boss_bare")),
        record(b"BossEnemy", body(b"boss", [block(s(b"boss_def"))], x=10.0)),
        record(b"BossEnemy", body(b"boss_lost", [block(s(b"boss_lost"))])),
        record(b"BossEnemy", body(b"boss_none", [block(s(b""))])),
        record(b"BossTargetedEnemy", body(b"bomb", [block(s(b"boss_def")), block(f32(nan))])),
        record(b"BossTargetedEnemy", body(b"bomb_bare", [None, block(f32(-1))])),
    ]


def animals():
    """Two throw definitions (the last one read wins; one with "SpeedDefault" 0), animal definitions
    with and without a model, and rings-hit effects with one, two, a wrong and no ring model and a
    huge ring count."""
    return [
        leveldef(),
        record(b"deco", body(b"ring_model", [block(text(b"ring.kob"))])),
        record(b"AnimalThrow", body(b"throw_zero", [block(f32(0))] + [None] * 6)),
        record(b"AnimalThrow", body(b"throw", [block(f32(v)) for v in (10, 2, 6, 1, 0.5, 0.8, 360)])),
        record(b"AnimalDef", body(b"bird", [block(text(b"bird.kob")), None])),
        record(b"AnimalDef", body(b"bare")),
        record(b"HitRings", body(b"hit_rings", [block(s(b"ring_model")), block(f32(2)), block(f32(9.8)),
                                                block(i32(10))])),
        record(b"HitRings", body(b"two_models", [block(s(b"ring_model"), s(b"ring_model")), block(f32(0)), None,
                                                 block(i32(-1))])),
        record(b"HitRings", body(b"wrong_model", [block(s(b"bird")), None, None, block(i32(4))])),
        record(b"HitRings", body(b"no_model", [None, block(f32(-1)), block(f32(float("nan"))), block(i32(3))])),
    ]


def buddies():
    """Buddies of the team and outside it, with abilities of several types (one of no type, one with a
    particle-system slot and a magnet), a buddy of no known type, one without model or ability and one
    whose references name the wrong classes."""
    return [
        leveldef(),
        record(b"deco", body(b"buddy_model", [block(text(b"buddy.kob"))])),
        record(b"ParticleSystem", body(b"cast_fx", [None])),
        record(b"ParticleSystemSlot", body(b"cast_slot", [block(text(b"Object")), block(s(b"cast_fx"))])),
        record(b"Magnet", body(b"buddy_magnet", [block(f32(4))])),
        record(b"BuddyAbility", body(b"radius", [block(text(b"IncreaseMagnetRadius")), block(text(b"STR_RADIUS")),
                                                 None, block(f32(50))])),
        record(b"BuddyAbility", body(b"panel", [block(text(b"producemagneteffectfromjumppanel")),
                                                block(text(b"%s%n")), block(f32(100)), None, None, None, None,
                                                block(s(b"buddy_magnet")), block(s(b"cast_slot")),
                                                block(floats(0, 1, 0)), block(text(b"buddy_states"))])),
        record(b"BuddyAbility", body(b"nothing", [block(text(b"Flying"))])),
        record(b"Buddy", body(b"Kib_pibble", [block(text(b"Kib_pibble")), block(s(b"buddy_model")),
                                              block(text(b"superrare")), block(text(b"fx")), block(i32(-2)),
                                              block(text(b"STR_PIBBLE")), block(s(b"radius"))], x=3.0)),
        record(b"Buddy", body(b"Kib_pocko", [block(text(b"KIB_POCKO")), block(s(b"buddy_model")),
                                             block(text(b"Legendary")), None, block(i32(7)), None,
                                             block(s(b"panel"))])),
        record(b"Buddy", body(b"stray", [block(text(b"Kib_stray")), None, None, None, None, None, None])),
        record(b"Buddy", body(b"wrong", [block(text(b"Kib_whirlet")), block(s(b"radius")), None, None, None, None,
                                         block(s(b"buddy_model"))])),
    ]


def platforms():
    """Platform definitions with one, two, swapped and missing parts, platforms choosing them by zone,
    by reference or not at all, lasers with a definition, an empty one and a wrong one, the boss
    mini-game configuration and the ride abilities' definitions with zero, negative and NaN speeds."""
    nan = float("nan")
    return [
        leveldef(),
        record(b"deco", body(b"slab_model", [block(text(b"slab.kob"))], x=10.0)),
        record(b"Collision", body(b"slab_body", [block(text(b"Box"))], x=10.0)),
        record(b"material", body(b"beam", [block(text(b"none.xml"))])),
        record(b"PlatformDef", body(b"slab", [block(s(b"slab_model")), block(s(b"slab_body"))], x=10.0)),
        record(b"PlatformDef", body(b"double", [block(s(b"slab_model"), s(b"slab_model")), None])),
        record(b"PlatformDef", body(b"swapped", [block(s(b"slab_body")), block(s(b"slab_model"))])),
        record(b"PlatformDef", body(b"bare")),
        record(b"Platform", body(b"p1", [named((b"PYX", s(b"double")), (b"mvl", s(b""))), block(s(b"slab"))])),
        record(b"Platform", body(b"p2", [None, block(s(b""))])),
        record(b"Platform", body(b"p3", [None, block(s(b"slab_model"))])),
        record(b"Platform", body(b"p4")),
        record(b"LaserDef", body(b"laser_def", [block(s(b"beam"), s(b"")), block(f32(nan))])),
        record(b"Laser", body(b"l1", [block(s(b"laser_def"))])),
        record(b"Laser", body(b"l2", [block(s(b""))])),
        record(b"Laser", body(b"l3", [block(s(b"slab"))])),
        record(b"BossMiniGameConfig", body(b"boss")),
        record(b"AbilityDef", body(b"rail", [block(text(b"Rail")), block(f32(5)), block(s(b"missing"))])),
        record(b"AbilityDef", body(b"ring", [block(text(b"dashring")), block(f32(0))])),
        record(b"AbilityDef", body(b"rainbow", [block(text(b"DashRingRainbow")), block(f32(nan))])),
        record(b"AbilityDef", body(b"terrain", [block(text(b"TerrainGimmickRun")), block(f32(-3))])),
        record(b"AbilityDef", body(b"spline", [block(text(b"Spline"))])),
    ]


def ride_gimmicks():
    """Rails with and without their path, a terrain piece with a minimum speed, its own collision and
    a script, one whose path is missing, a cannon with an arrow model that does not load and a
    material that is none, road signs and checkpoint posts with sounds and lap materials, and
    gimmicks naming them by zone, wrongly or not at all."""
    nan = float("nan")

    def gimmick_def(name, kind, **given):
        order = ["model", "trigger", "trigger2", "path", "override", "multiplier", "useMin", "min", "useCollision",
                 "collision", "useMagnet", "magnetStart", "magnet", "sound", "arrow", "arrowMaterial", "rotation",
                 "outOfControl", "materials", "script"]
        return record(b"GimmickDef", body(name, [block(text(kind))] + [given.get(key) for key in order]))

    trig = block(s(b"trig"))
    return [
        leveldef(),
        record(b"deco", body(b"model", [block(text(b"sign.kob"))])),
        record(b"material", body(b"lap", [block(text(b"none.xml"))])),
        record(b"trigger", body(b"trig", [block(text(b"box")), block(text(b"MainCharacter"))])),
        record(b"Path", body(b"route", [block(text(b"Linear"))])),
        record(b"Collision", body(b"ground", [block(text(b"Box"))])),
        record(b"Magnet", body(b"magnet")),
        gimmick_def(b"rail", b"Rail", trigger=trig, trigger2=trig, path=block(s(b"route")),
                    override=block(i8(1)), multiplier=block(f32(nan))),
        gimmick_def(b"rail_lost", b"RAIL", trigger=trig, path=block(s(b"nowhere"))),
        gimmick_def(b"terrain", b"Terrain", model=block(s(b"model")), trigger=trig, path=block(s(b"route")),
                    useMin=block(i8(1)), min=block(f32(-1)), useCollision=block(i8(1)),
                    collision=block(s(b"ground"), s(b"ground")), useMagnet=block(i8(1)), magnetStart=block(f32(2)),
                    magnet=block(s(b"magnet")), script=block(text(b"runs = (runs or 0) + 1"))),
        gimmick_def(b"terrain_bare", b"terrain", trigger=trig, useCollision=block(i8(1))),
        gimmick_def(b"cannon", b"Cannon", model=block(s(b"model")), trigger=trig, arrow=block(text(b"arrow.kob")),
                    arrowMaterial=block(s(b"ground")), rotation=block(f32(1e30)), outOfControl=block(i32(-1))),
        gimmick_def(b"sign", b"Road_Sign", model=block(s(b"model")), trigger=trig, sound=block(text(b"NONE")),
                    materials=block(s(b"lap"), s(b"ground"), s(b""))),
        gimmick_def(b"post", b"Checkpole", model=block(s(b"model")), trigger=trig, sound=block(text(b"ding"))),
        record(b"GimmickEntity", body(b"g1", [block(s(b"rail"))], x=3.0)),
        record(b"GimmickEntity", body(b"g2", [block(s(b"rail_lost")), named((b"PYX", s(b"terrain")), (b"mvl", s(b"")))])),
        record(b"GimmickEntity", body(b"g3", [block(s(b"terrain"))])),
        record(b"GimmickEntity", body(b"g4", [block(s(b"terrain_bare"))])),
        record(b"GimmickEntity", body(b"g5", [block(s(b"cannon"))])),
        record(b"GimmickEntity", body(b"g6", [block(s(b"sign"))])),
        record(b"GimmickEntity", body(b"g7", [block(s(b"post"))])),
        record(b"GimmickEntity", body(b"g8", [block(s(b"model"))])),
    ]


def character_definition():
    return record(b"MainCharacterDef", body(b"Vexil", [
        block(f32(0.5)), block(text(b"vexil.kob")), block(text(b"vexil")), block(f32(3)), block(text(b"capsule.xml")),
        block(i8(0)), block(s(b"")), block(s(b"nowhere")), block(i32(2)), block(s(b"run"), s(b""), s(b"empty")),
        block(s(b"jump")), block(s(b"missing"), s(b"run")), block(f32(0.4)), block(i8(1)), block(text(b"tail.kob")),
        block(text(b"tail_root")), block(text(b"tail")), block(text(b"fx")), block(s(b"empty")),
        block(floats(0, 0, 1)), block(i8(1)), block(s(b"run")), block(s(b"nowhere")), block(s(b"jump"))]))


def movement_abilities():
    """The level's movement ability definitions, an effect and its slot, and the main character."""
    nan = float("nan")

    def ability(name, kind, height=None, offset=None, jumps=None, dash=(), slots=()):
        values = [block(text(kind)), height, offset, jumps] + list(dash) + [None] * (7 - len(dash)) + list(slots)
        return record(b"AbilityDef", body(name, values + [None] * (17 - len(values))))

    fx = block(s(b"fxslot"))
    return [
        leveldef(),
        record(b"GlobalParams", body(b"params", [block(f32(9.8)), block(f32(-5)), None, None])),
        record(b"ParticleSystem", body(b"fx", [block(text(b"burst"))])),
        record(b"ParticleSystemSlot", body(b"fxslot", [block(text(b"Object")), block(s(b"fx")), None])),
        ability(b"jump", b"Jump", block(f32(2)), block(floats(0, 0, 0.5)),
                slots=[fx, block(floats(0, 0, 1)), block(i8(1)), fx, block(floats(1, 2)), block(i8(0))]),
        ability(b"jump_bare", b"JUMP", offset=block(floats())),
        ability(b"fall", b"fall", height=block(f32(5))),
        ability(b"multi", b"MultiJump", block(f32(-1)), jumps=block(i32(300)), slots=[fx, None, None, block(s(b"nowhere"))]),
        ability(b"multi_neg", b"MultiJump", jumps=block(i32(-1))),
        ability(b"dash", b"DashPower", dash=[block(f32(v)) for v in (2, 0.2, 0.5, -1, 1, 0.5, 0.3)], slots=[fx]),
        ability(b"dash_nan", b"dashpower", dash=[block(f32(nan)), None, block(f32(-3)), block(f32(1e30))]),
        ability(b"idle", b"Idle", slots=[fx, block(floats(0, 0, 2)), block(i8(1))]),
        ability(b"idle_air", b"IdleAerial", slots=[block(s(b"missing"))]),
        record(b"MainCharacterDef", body(b"MainCharacterDef", [None] * 7, x=2.0)),
    ]


def movement_character():
    return record(b"MainCharacterDef", body(b"Vexil", [
        block(f32(3)), block(text(b"capsule.xml")), block(s(b"fall")), block(s(b"dash"), s(b"multi")),
        block(s(b"jump"), s(b"idle"), s(b"idle_air"), s(b"missing"), s(b"multi_neg"), s(b"dash_nan")),
        block(f32(4)), block(text(b"fx_root"))]))


def damage_abilities():
    """The stumbles, the death and the revive flight: plain ones, and ones with zero, negative and NaN
    times, speeds and heights."""
    nan = float("nan")

    def ability(name, kind, values=()):
        values = [block(text(kind))] + list(values)
        return record(b"AbilityDef", body(name, values + [None] * (21 - len(values))))

    def at(**given):
        order = ["speed", "time", "factor", "untouch", "hop", "hopReturn", "mul", "jump", "maxJump", "camera",
                 "throwUp", "duration", "speed0", "knockBack", "frontal", "flight", "rise", "magnet", "invincible"]
        return [given.get(key) for key in order]

    return [
        leveldef(),
        record(b"GlobalParams", body(b"params", [block(f32(0)), block(f32(-5)), None, None])),
        ability(b"stumble", b"Stumble", at(time=block(f32(1.5)), factor=block(f32(0.5)), untouch=block(f32(0.3)))),
        ability(b"stumble_nan", b"stumble", at(time=block(f32(nan)), factor=block(f32(-2)), untouch=block(f32(1e30)))),
        ability(b"hop", b"StumbleJump", at(hop=block(f32(1.5)), hopReturn=block(f32(0)))),
        ability(b"panel", b"StumbleJumpPanel", at(speed=block(f32(0)), untouch=block(f32(0.2)), mul=block(f32(nan)),
                                                  jump=block(f32(1)), maxJump=block(f32(-3)), camera=block(i32(-1)))),
        ability(b"die", b"Die", at(throwUp=block(f32(2)), duration=block(f32(1000)), speed0=block(f32(300)),
                                   knockBack=block(f32(0.5)), frontal=block(f32(3)))),
        ability(b"die_zero", b"DIE", at(throwUp=block(f32(0)), duration=block(f32(-1)), frontal=block(f32(nan)))),
        ability(b"revive", b"ReviveFlight", at(speed=block(f32(10)), flight=block(f32(4)), rise=block(f32(8)),
                                               magnet=block(f32(3)), invincible=block(f32(2)))
                + [block(s(b"missing"))]),
        ability(b"revive_still", b"reviveflight", at(speed=block(f32(0)), flight=block(f32(-4)), rise=block(f32(0)),
                                                     magnet=block(f32(nan)))),
        record(b"MainCharacterDef", body(b"MainCharacterDef", [None] * 5, x=2.0)),
    ]


def damage_character():
    return record(b"MainCharacterDef", body(b"Vexil", [
        block(f32(3)), block(text(b"capsule.xml")), block(s(b"stumble")), block(s(b"hop")),
        block(s(b"panel"), s(b"die"), s(b"revive"), s(b"stumble_nan"), s(b"die_zero"), s(b"revive_still"))]))

def launch_abilities():
    """The spring, cannon and bounce, the win and the two flights: plain ones, and ones with zero,
    negative and NaN angles, times and speeds, a win scene that names nothing and a broken script."""
    nan = float("nan")

    def ability(name, kind, **given):
        order = ["speed", "camera", "angle", "springMul", "length", "mul", "jump", "maxJump", "offset", "gas", "gasTouch",
                 "limit", "init", "up", "upMax", "gravity", "downMax", "factor", "mgUpMax", "mgUp", "mgDownMax",
                 "mgDown", "pause", "fade", "path", "materials", "script"]
        return record(b"AbilityDef", body(name, [block(text(kind))] + [given.get(key) for key in order]))

    return [
        leveldef(),
        record(b"GlobalParams", body(b"params", [block(f32(9.8)), block(f32(-5)), None, None])),
        record(b"material", body(b"winMaterial", [block(text(b"_default3d"))])),
        ability(b"spring", b"Spring", camera=block(i32(400)), angle=block(f32(30)), springMul=block(f32(2))),
        ability(b"spring_nan", b"spring", camera=block(i32(-1)), angle=block(f32(nan))),
        ability(b"cannon", b"Cannon", camera=block(i32(500)), length=block(f32(2))),
        ability(b"bounce", b"Bounce", speed=block(f32(0)), mul=block(f32(-1)), jump=block(f32(nan)),
                maxJump=block(f32(1e30)), offset=block(floats(0, 0))),
        ability(b"fly", b"Fly", gas=block(f32(1)), gasTouch=block(f32(0.6)), limit=block(f32(3)), init=block(f32(3)),
                up=block(f32(10)), upMax=block(f32(5)), gravity=block(f32(0.5)), downMax=block(f32(nan)),
                factor=block(f32(-1.5))),
        ability(b"flight", b"MiniGameFly", mgUpMax=block(f32(6)), mgUp=block(f32(20)), mgDownMax=block(f32(-8)),
                mgDown=block(f32(0))),
        ability(b"win", b"Win", pause=block(f32(0.5)), fade=block(f32(0)), path=block(s(b"nowhere")),
                materials=block(s(b"winMaterial"), s(b"missing"), s(b"")), script=block(text(b"win_started = 1"))),
        ability(b"win_broken", b"WIN", pause=block(f32(nan)), fade=block(f32(-1)), script=block(text(b"end end ("))),
        record(b"MainCharacterDef", body(b"MainCharacterDef", [None] * 5, x=2.0)),
    ]


def launch_character():
    return record(b"MainCharacterDef", body(b"Vexil", [
        block(f32(3)), block(text(b"capsule.xml")), block(s(b"bounce")), block(s(b"fly")),
        block(s(b"spring"), s(b"cannon"), s(b"flight"), s(b"win"), s(b"spring_nan"), s(b"win_broken"))]))

# The breakables' record types: definitions with their collision prototype, model, effect slot and
# script, and placed breakables (their seed's library holds them beside the first ones).
BREAKABLE_TEMPLATES = [
    (b"Collision", [(b"CollisionShape", TEXT), (b"ShapeDef", TEXT), (b"CollisionMaterial", TEXT)], 0),
    (b"ParticleSystem", [(b"Template", TEXT)], 0),
    (b"ParticleSystemSlot", [(b"Type", TEXT), (b"ParticleSystem", PATH)], 0),
    (b"material", [(b"Shader", TEXT)], 0),
    (b"BreakableDef", [(b"UsePostFX", BYTE), (b"PostFXMat", PATH), (b"EffectDuration", INT), (b"ApplySpeed", BYTE),
                       (b"TexAnimation", TEXT), (b"UseMultiMaterials", BYTE), (b"Model", TEXT),
                       (b"ShouldBounce", BYTE), (b"Mass", FLOAT), (b"Friction", FLOAT), (b"DestructionSpeed", FLOAT),
                       (b"FragmentSpeedHorizontalFactor", FLOAT), (b"FragmentSpeedVerticalFactor", FLOAT),
                       (b"FragmentsDuration", INT), (b"BlinkingDuration", INT), (b"TransferLinVelocity", FLOAT),
                       (b"FragmentsMass", FLOAT), (b"FragmentsFriction", FLOAT), (b"BreakSound", TEXT),
                       (b"Collision", PATH), (b"OnBreakParticleSystemSlot", PATH),
                       (b"OnBreakParticleSystemOffset", FLOATS), (b"Materials", PATH), (b"OnBreak", SCRIPT)], 0),
    (b"Breakable", [(b"Def", PATH), (b"LocationDef", PATH), (b"OverrideScript", BYTE), (b"OnBreak", SCRIPT)], 0),
]


def breakables():
    """Breakable definitions (whole, without a model or prototype, with a slot to nothing) and
    breakables naming them directly, by zone code, not at all and wrongly."""
    return [
        leveldef(),
        record(b"Collision", body(b"crate_shapes", [block(text(b"ShapeDef")), block(text(b"crate.xml")),
                                                    block(text(b"coll_breakable"))])),
        record(b"ParticleSystem", body(b"dust", [block(text(b"dust"))])),
        record(b"ParticleSystemSlot", body(b"dust_slot", [block(text(b"Object")), block(s(b"dust"))])),
        record(b"material", body(b"glass", [block(text(b"glass.xml"))])),
        record(b"BreakableDef", body(b"crate", [
            block(i8(1)), block(s(b"glass")), block(i32(500)), block(i8(1)), block(text(b"shine.anim")), block(i8(0)),
            block(text(b"crate.kob")), block(i8(1)), block(f32(2)), block(f32(0.5)), block(f32(3)), block(f32(2)),
            block(f32(0.5)), block(i32(3000)), block(i32(1000)), block(f32(1)), block(f32(1)), block(f32(0.3)),
            block(text(b"crate_break")), block(s(b"crate_shapes")), block(s(b"dust_slot")), block(floats(0, 0, 1)),
            block(s(b"glass")), block(text(b"broke = 1"))])),
        record(b"BreakableDef", body(b"bare", [block(i8(0))])),
        record(b"BreakableDef", body(b"lost", [None, None, None, None, None, None, block(text(b"missing.kob")),
                                               None, None, None, None, None, None, block(i32(-1)), block(i32(-1)),
                                               None, None, None, None, block(s(b"missing")), block(s(b"missing"))])),
        record(b"Breakable", body(b"b1", [block(s(b"crate")), None, block(i8(1)), block(text(b"own = 1"))], x=4.0)),
        record(b"Breakable", body(b"b2", [None, named((b"MVL", s(b"crate")), (b"dnw", s(b"")))])),
        record(b"Breakable", body(b"b3", [block(s(b""))])),
        record(b"Breakable", body(b"b4", [block(s(b"dust"))])),
        record(b"Breakable", body(b"b5", [block(s(b"bare")), block(s(b"lost"))])),
    ]

def gimmicks():
    """Gimmick definitions of every kind (with a model, one or two triggers, a path, a launch
    direction; a type of wrong spelling and none at all) and gimmicks naming them directly, by zone,
    wrongly or not at all."""
    return [
        leveldef(),
        record(b"deco", body(b"ring_model", [block(text(b"ring.kob"))])),
        record(b"trigger", body(b"gate", [block(text(b"Box")), block(text(b"MainCharacter"))], x=1.0)),
        record(b"Path", body(b"route", [block(text(b"Linear"))])),
        record(b"Marker", body(b"landing", x=4.0)),
        record(b"DirectionEntity", body(b"aim", [block(floats(3, 1, 1))])),
        record(b"GimmickDef", body(b"ring", [
            block(text(b"DASH_RING")), block(s(b"ring_model")), block(s(b"gate")), block(s(b"gate")),
            block(text(b"NONE")), block(s(b"landing"), s(b""), s(b"missing")), block(s(b"route")), block(i8(1)),
            None])),
        record(b"GimmickDef", body(b"rainbow", [
            block(text(b"Rainbow_Ring")), None, block(s(b"gate")), None, None, None, block(s(b"nowhere")), None,
            None, block(i8(1)), block(f32(0.5))])),
        record(b"GimmickDef", body(b"panel", [
            block(text(b"jump_panel")), block(s(b"ring_model")), block(s(b"gate"))] + [None] * 9 +
            [block(i32(-1)), None, block(s(b"aim"))])),
        record(b"GimmickDef", body(b"spring", [
            block(text(b"Jump_Spring")), None, block(s(b"route"))] + [None] * 8 +
            [block(f32(float("nan"))), block(i32(300)), block(i8(1))])),
        record(b"GimmickDef", body(b"terrain", [block(text(b"Terrain")), None, None, None, None, None,
                                                block(s(b"route"))] + [None] * 8 + [block(i8(1)), None])),
        record(b"GimmickDef", body(b"sign", [block(text(b"Road_Sign"))] + [None] * 16 + [block(text(b"none"))])),
        record(b"GimmickDef", body(b"odd", [block(text(b"Jump Spring"))])),
        record(b"GimmickDef", body(b"untyped")),
        record(b"GimmickEntity", body(b"g_ring", [block(s(b"ring"))], x=2.0)),
        record(b"GimmickEntity", body(b"g_panel", [block(s(b"panel")), named((b"PYX", s(b"spring")), (b"", s(b""))),
                                                   block(s(b"landing"))])),
        record(b"GimmickEntity", body(b"g_rainbow", [block(s(b"rainbow"))])),
        record(b"GimmickEntity", body(b"g_spring", [block(s(b"spring"))])),
        record(b"GimmickEntity", body(b"g_odd", [block(s(b"odd")), None, block(s(b"ring"))])),
        record(b"GimmickEntity", body(b"g_lost", [block(s(b"ring_model"))])),
        record(b"GimmickEntity", body(b"g_none")),
    ]
def sky_folder():
    """The scene's root folder: the sky's records, then the background group "hills" with its
    sub-group "far"."""
    nan = float("nan")
    entities = [
        leveldef(),
        record(b"Light", body(b"sun", [block(i8(1)), block(text(b"missing.png")), None, block(floats(1, 1, 0.5)),
                                       block(text(b"DIRECTIONAL")), None, None, None, None, None, None, None,
                                       block(i8(1)), block(floats(0.2, 0.2, 0.3)), block(f32(0.5)), block(i8(1)),
                                       block(f32(nan)), block(f32(60)), block(f32(0)), block(f32(-1))])),
        record(b"Light", body(b"spot", [None, None, block(f32(5)), None, block(text(b"spot")), block(floats(1)),
                                        block(floats()), block(f32(1)), block(f32(1e30)), block(f32(-3))], x=3.0)),
        record(b"Light", body(b"globe", [None, None, None, None, block(text(b"ProjectiveGlobe")), None, None, None,
                                         None, None, block(f32(0)), block(f32(nan))])),
        record(b"Light", body(b"odd", [None, None, None, None, block(text(b"Spotlight"))])),
        record(b"Light", body(b"bare")),
        record(b"material", body(b"flash", [block(text(b"SKYBOX_LIGHT.XML"))])),
        record(b"SkyBox", body(b"sky", [block(i8(1)), block(s(b"flash"), s(b""), s(b"missing")), block(i8(1)),
                                        block(i8(0)), block(f32(3)), block(f32(1)), block(f32(nan)),
                                        block(f32(-2))])),
        record(b"DirectionEntity", body(b"dir", [block(floats(2.5, 1, 1))])),
        record(b"DirectionEntity", body(b"dir_empty", [block(floats())])),
        record(b"BackgroundDef", body(b"layer", [block(s(b"level"), s(b"hills")), block(f32(0.5)),
                                                 block(text(b"256px"))], x=10.0)),
        record(b"BackgroundDef", body(b"lost", [block(s(b"nowhere")), None, block(text(b"zz"))])),
        record(b"Background", body(b"bg", [block(i8(1)), block(i32(200)), block(s(b"layer"), s(b"missing"), s(b"lost")),
                                           block(i32(1)), block(floats(1, 2)), block(i32(-5)), block(i8(1)),
                                           block(f32(nan)), block(floats(300, -4, nan, 128))])),
        record(b"Background", body(b"flat", [block(i8(0)), None, block(s(b"layer")), block(i32(0)),
                                             block(floats(0.5, 1, 2)), block(i32(250))])),
    ]
    far = s(b"far") + struct.pack("<6H", 0, 1, 0, 0, 0, 0) + b"e" + record(b"deco", body(b"far_tree", [None], x=30.0))
    hills_entities = [record(b"deco", body(b"hill", [block(text(b"hill.kob"))], x=12.0)),
                      record(b"deco", body(b"detail", [None, block(text(b"2-Hight"))])),
                      record(b"ParticleSystem", body(b"smoke", [block(text(b"smoke"))]))]
    hills = s(b"hills") + struct.pack("<6H", 1, len(hills_entities), 0, 0, 0, 0) + b"f" + far
    hills += b"".join(b"e" + e for e in hills_entities)
    root = s(b"root") + struct.pack("<6H", 1, len(entities), 0, 0, 0, 0) + b"f" + hills
    return root + b"".join(b"e" + e for e in entities)
def moving_library(folders=(), templates=TEMPLATES):
    """library() with one more value type at position 7: embedded entities (kind 32)."""
    types = TYPES + [(32, b"entity", 0)]
    out = struct.pack("<IH", 0, len(types))
    for kind, name, storage in types:
        out += struct.pack("<H", kind) + s(name) + bytes([storage]) + struct.pack("<H", 0)
    return out + library(folders, templates)[len(library((), [])) - 4:]


def embedded(template, inner):
    return b"e" + record(template, inner)


def moving():
    """Billboards (screen-facing, axial with a zero, a NaN and a proper axis, fade times 0 and huge),
    workshops with empty, missing, unresolvable, nested and self-naming components, and moving
    containers with empty, missing and unresolvable references, NaN and huge factors."""
    nan = float("nan")
    component = lambda path: b"\x01" + embedded(b"Component", body(b"", [block(s(path))] if path is not None else [None]))
    return [
        leveldef(),
        record(b"RespawnPoint", body(b"spot")),
        record(b"Billboard", body(b"flat", [block(text(b"tree.kob")), block(i8(0)), block(floats(1, 0, 0)),
                                            block(i8(1)), block(i8(1)), block(i8(1)), block(i32(0))])),
        record(b"Billboard", body(b"axial", [block(text(b"post.kob")), block(i8(1)), block(floats(0, 3, 4)),
                                             None, None, None, block(i32(-1))], x=3.0)),
        record(b"Billboard", body(b"zero", [None, block(i8(1)), block(floats(0, 0, 0)), block(i8(1)), None, None,
                                            None])),
        record(b"Billboard", body(b"nan", [None, block(i8(1)), block(floats(nan, 1, 0)), None, None, None,
                                           block(i32(5))])),
        record(b"Workshop", body(b"shop", [bytes([6]) + component(b"") + component(b"spot") + component(b"missing")
                                           + component(None) + component(b"shop") + b"\x00"], x=4.0)),
        record(b"Workshop", body(b"bare", [None])),
        record(b"DirectionalMovingContainer", body(b"mover", [block(s(b"spot")), block(floats(0, 0, 1)),
                                                              block(f32(1.5)), block(floats(0, 2, 0))], x=5.0)),
        record(b"DirectionalMovingContainer", body(b"wild", [block(s(b"shop")), block(floats(nan, 0, 0)),
                                                             block(f32(1e30)), block(floats(1e30, nan, -1))])),
        record(b"DirectionalMovingContainer", body(b"none", [None, None, None, None])),
        record(b"BouncingContainer", body(b"ball", [block(s(b"spot")), block(f32(0.5)), block(f32(0.8)),
                                                    block(f32(1)), block(i8(1)), block(f32(0.5)), block(f32(2))],
                                          x=6.0)),
        record(b"BouncingContainer", body(b"odd", [block(s(b"missing")), block(f32(nan)), block(f32(-1)),
                                                   block(f32(0)), block(i8(0)), block(f32(nan)), block(f32(-3))])),
        record(b"BouncingContainer", body(b"empty", [block(s(b"")), None, None, block(f32(-2)), None, None, None])),
    ]


def boosters():
    """A definition of each booster type (in any letter case), one whose type is no booster, magnets
    and templates that name nothing or the wrong class, sounds "None" and not."""
    def definition(name, kind, **given):
        order = ["magnet", "duration", "percent", "template", "mul", "sound", "slot", "offset", "dummy",
                 "characterTrail", "trail"]
        return record(b"BoosterDef", body(name, [block(text(kind))] + [given.get(key) for key in order]))

    return [
        leveldef(),
        record(b"Magnet", body(b"magnet", [block(f32(5))])),
        record(b"CollectibleTemplate", body(b"ring", [block(text(b"Ring"))])),
        definition(b"m", b"Magnet", magnet=block(s(b"magnet")), sound=block(text(b"None"))),
        definition(b"im", b"INVINCIBILITYMAGNET", magnet=block(s(b"ring"))),
        definition(b"sp", b"spring", sound=block(text(b"spring_go")), characterTrail=block(i8(1))),
        definition(b"in", b"Invincible", slot=block(s(b"nowhere")), offset=block(floats(0, 1, 2)), dummy=block(i8(1))),
        definition(b"tf", b"TimeFreeze", duration=block(f32(float("nan")))),
        definition(b"cr", b"ConvertCollectiblesRings", percent=block(f32(150)), template=block(s(b"ring"))),
        definition(b"cr2", b"ConvertCollectiblesRings", template=block(s(b"magnet"))),
        definition(b"ce", b"ConvertEnemies", mul=block(f32(-1)), trail=block(s(b"magnet"))),
        definition(b"odd", b"Magnets"),
        definition(b"none", b""),
    ]


def seed(lib, scn):
    return struct.pack("<I", len(lib)) + lib + scn


def main():
    os.makedirs(OUT, exist_ok=True)
    prototypes = [(1, scene(b"lib", folder(b"prototypes", [record(b"ObstacleTemplate", body(b"proto"))])))]
    lib = library(prototypes)
    full = scene(b"level", folder(b"root", entities()))
    seeds = {
        "level_full": seed(lib, full),
        "level_menu": seed(lib, scene(b"menu", folder(b"root", entities(menu=True)))),
        "level_without_definition": seed(lib, scene(b"level", folder(b"root", entities()[1:]))),
        "level_cut": seed(lib, full[:len(full) * 2 // 3]),
        "level_scenery": seed(library(templates=TEMPLATES + SCENERY_TEMPLATES), scene(b"level", folder(b"root", scenery()))),
        "level_cameras": seed(library(templates=TEMPLATES + CAMERA_TEMPLATES),
                              scene(b"cameras", folder(b"root", cameras()))),
        "level_record_cameras": seed(library(templates=TEMPLATES + RECORD_CAMERA_TEMPLATES),
                                     scene(b"cameras", folder(b"root", record_cameras()))),
        "library_cut": seed(lib[:len(lib) // 2], full),
        "level_physics": seed(library(prototypes, TEMPLATES + PHYSICS_TEMPLATES),
                              scene(b"physics", folder(b"root", physics()))),
        "level_collectibles": seed(library(templates=TEMPLATES + COLLECTIBLE_TEMPLATES),
                                   scene(b"rings", folder(b"root", collectibles()))),
        "level_characters": seed(library([(1, scene(b"lMainCharacters", folder(b"lMainCharacters",
                                                                                [character_definition()])))],
                                         TEMPLATES + CHARACTER_TEMPLATES),
                                 scene(b"level", folder(b"root", characters()))),
        "level_movement_abilities": seed(library([(1, scene(b"lMainCharacters", folder(b"lMainCharacters",
                                                                                        [movement_character()])))],
                                                 TEMPLATES + MOVEMENT_TEMPLATES),
                                         scene(b"level", folder(b"root", movement_abilities()))),
        "level_damage_abilities": seed(library([(1, scene(b"lMainCharacters", folder(b"lMainCharacters",
                                                                                      [damage_character()])))],
                                               TEMPLATES + DAMAGE_TEMPLATES),
                                       scene(b"level", folder(b"root", damage_abilities()))),
        "level_launch_abilities": seed(library([(1, scene(b"lMainCharacters", folder(b"lMainCharacters",
                                                                                      [launch_character()])))],
                                               TEMPLATES + LAUNCH_TEMPLATES),
                                       scene(b"level", folder(b"root", launch_abilities()))),
        "level_enemies": seed(library(templates=TEMPLATES + ENEMY_TEMPLATES), scene(b"enemies", folder(b"root", enemies()))),
        "level_bosses": seed(library(templates=TEMPLATES + BOSS_TEMPLATES), scene(b"bosses", folder(b"root", bosses()))),
        "level_animals": seed(library(templates=TEMPLATES + ANIMAL_TEMPLATES), scene(b"animals", folder(b"root", animals()))),
        "level_breakables": seed(library(templates=TEMPLATES + BREAKABLE_TEMPLATES),
                                 scene(b"breakables", folder(b"root", breakables()))),
        "level_gimmicks": seed(library(templates=TEMPLATES + GIMMICK_TEMPLATES),
                               scene(b"gimmicks", folder(b"root", gimmicks()))),
        "level_sky": seed(library(templates=TEMPLATES[:1] + SKY_TEMPLATES), scene(b"level", sky_folder())),
        "level_moving": seed(moving_library(templates=TEMPLATES + MOVING_TEMPLATES),
                             scene(b"moving", folder(b"root", moving()))),
        "level_platforms": seed(library(templates=TEMPLATES + PLATFORM_TEMPLATES),
                                scene(b"platforms", folder(b"root", platforms()))),
        "level_ride_gimmicks": seed(library(templates=TEMPLATES + RIDE_GIMMICK_TEMPLATES),
                                    scene(b"gimmicks", folder(b"root", ride_gimmicks()))),
        "level_boosters": seed(library(templates=TEMPLATES + BOOSTER_TEMPLATES),
                               scene(b"boosters", folder(b"root", boosters()))),
        "level_buddies": seed(library(templates=TEMPLATES + BUDDY_TEMPLATES),
                              scene(b"buddies", folder(b"root", buddies()))),
    }
    for name, data in seeds.items():
        assert len(data) <= 4096, (name, len(data))
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
