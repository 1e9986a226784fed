#pragma once
// The demo level: what the demo-data tool writes for it and what a run of it is made of. The level
// is a course of chunks 20 long run at kChunkSpeed: one of flat ground, one with five rings and an
// enemy hovering over them (in view from the run's first seconds on), one more of flat ground, two
// with an enemy each, one with five rings bouncing in a bouncing container, a dash ring, a jump panel, a rail with a
// road sign after it, one more of ground, a jump spring and a gap. The template library "libraries.blibmirel"
// holds the character (Vexil) with its abilities, the burst of rings lost on a hit ("HitRings"), the ring and enemy
// templates, the materials, the dash's trail and the chunks (each with its track and scenery); the
// scene "demo.bmirel" holds the level's definition (its script sets the fog and the vignette), its
// settings, the sun, the sky box, the background with its layer of distant hills (a group of the
// scene), the character's placement, the gameplay camera and a billboard.
// The mission that runs it is a looped level of two loops over the chunk sequence below.
#include <cstdint>
#include <string>
#include <vector>

namespace demodata {

inline constexpr const char* kLevelLibrary = "libraries.blibmirel";
inline constexpr const char* kLevelScene = "demo.bmirel";
// The same level as the scene of the first location, "mvl".
inline constexpr const char* kFirstLocationScene = "mvl.bmirel";
// The menu level: the world map of "mvl", four map levels (missions 1 to 4, shown twice their
// decorations' size) on six waypoints along x (kMapWaypointGap apart from x = 0, at y = 0 and
// z = 0; the levels on the first, third, fifth and sixth), the path decorations of the second and fourth
// rising from below, the map camera (kMapCamera, at kMapCameraAt) looking along +y at all of it,
// one map figure per playable character, and the gacha screen's camera close to the first level
// (kGachaCamera).
inline constexpr const char* kMenuScene = "menu.bmirel";
inline constexpr const char* kMapCamera = "mapCamera";
inline constexpr const char* kGachaCamera = "/menu/menu_gacha/mn_gacha_CameraDirect";
inline constexpr float kMapWaypointGap = 3.0f;
inline constexpr float kMapCameraAt[3] = {2 * kMapWaypointGap, -12.0f, 1.0f};
inline constexpr float kMapCameraFovDegrees = 60.0f;

// The chunks' speed, the length of one chunk and the lowest height above a chunk before the
// character has fallen out of the level.
inline constexpr float kChunkSpeed = 10.0f;
inline constexpr float kChunkLength = 20.0f;
inline constexpr float kLowerBoundary = -5.0f;
// The rings of the ring chunk (each is worth 1), on a line 8 long from kRingsAt into the chunk,
// and where the enemy hovering over them stands in the chunk, its underside kHoverEnemyHeight above
// the ground (the runner is 2 high).
inline constexpr int kChunkRings = 5;
inline constexpr float kRingsAt = 12.0f;
inline constexpr float kHoverEnemyAt = 19.0f;
inline constexpr float kHoverEnemyHeight = 2.5f;
// Where the enemy of an enemy chunk stands, from the chunk's start.
inline constexpr float kEnemyAt = 10.0f;
// How far before that enemy the tutorial's jump hint holds the run: a jump from there clears it.
inline constexpr float kJumpHintBefore = 3.0f;
// Where the rail of the rail chunk starts, from the chunk's start, and its length along x; its path
// climbs kRailHeight above the ground half way.
inline constexpr float kRailAt = 5.0f;
inline constexpr float kRailLength = 10.0f;
inline constexpr float kRailHeight = 1.0f;
// Where the jump spring of the spring chunk stands, from the chunk's start, and the length of its
// straight flight up.
inline constexpr float kSpringAt = 2.0f;
inline constexpr float kSpringFlyLength = 2.0f;
// Where the finish line of the finish chunk crosses the track, from the chunk's start.
inline constexpr float kFinishAt = 10.0f;
// The scene's gameplay camera (a "CameraGameplay" record).
inline constexpr const char* kGameplayCamera = "gameplayCamera";
// The height above its chunk's ground from which the bouncing container of rings is dropped.
inline constexpr float kBounceDrop = 3.0f;

// The sounds the level plays, all in "base_sounds.pellpack".
inline constexpr const char* kRingSound = "ring_get";
inline constexpr const char* kHitSound = "mc_hit";
inline constexpr const char* kDamageSound = "mc_damage";
inline constexpr const char* kFallSound = "mc_fall";
inline constexpr const char* kDeathSound = "mc_death";
inline constexpr const char* kJumpSound = "mc_jump";
inline constexpr const char* kEnemySound = "enemy_idle";
inline constexpr const char* kEnemyDefeatSound = "enemy_defeat";
inline constexpr const char* kDashRingSound = "mc_ring_dash";

// The mission of the demo level: its level type (0: finite, run once to its finish line), its loops
// and its chunk sequence (the finish line comes before the gap, which only a run that missed it
// reaches).
struct DemoMission {
  std::int32_t levelType = 0;
  std::int32_t loopsCount = 0;
  std::vector<std::string> sequence = {"chunkStart",  "chunkRings",    "chunkStart",     "chunkEnemy", "chunkEnemy",
                                       "chunkBounce", "chunkDashRing", "chunkJumpPanel", "chunkRail",  "chunkStart",
                                       "chunkSpring", "chunkFinish",   "chunkGap"};
};

}  // namespace demodata
