#pragma once
// The names that tie the demo data's pictures, models and level records together: texture files,
// the cells of the objects' texture atlas, and the model files with their materials.
#include "DemoMeshes.h"

namespace demodata {

// Texture files ("textures" folder).
inline constexpr const char* kAtlasTexture = "objects_atlas.pvr";    // the objects' cells below
inline constexpr const char* kTrackTopTexture = "track_top.pvr";     // the running surface, tiled
inline constexpr const char* kTrackSideTexture = "track_side.pvr";   // the earth under it, tiled
inline constexpr const char* kTrackLightMap = "track_lightmap.pvr";  // baked light of a chunk
inline constexpr const char* kSkyTexture = "sky.pvr";                // the dome's gradient and clouds
inline constexpr const char* kHillsTexture = "hills.pvr";            // the distant hills, cut out
inline constexpr const char* kSparkTexture = "spark.pvr";            // a soft round particle
inline constexpr const char* kTrailTexture = "trail.pvr";            // the dash's ribbon
inline constexpr const char* kVignetteTexture = "vignette.pvr";      // the post effect's darkening
inline constexpr const char* kHudTexture = "hud_atlas.pvr";          // the HUD's icons and buttons
inline constexpr const char* kLoadingTexture = "loading_atlas.pvr";  // the loading screen's ring, logo and bar
inline constexpr const char* kGrassTexture = "grass.pvr";            // the meadow beside the track, tiled

// Material names: the models' sub-meshes carry them, and the level's material records of the same
// names dress them (a model with several materials takes each by its name).
inline constexpr const char* kAtlasMaterial = "atlasMaterial";
inline constexpr const char* kTrackTopMaterial = "trackTop";
inline constexpr const char* kTrackSideMaterial = "trackSide";
inline constexpr const char* kGrassMaterial = "grassMaterial";
inline constexpr const char* kSkyDomeMaterial = "skyDome";
inline constexpr const char* kSkyHillsMaterial = "skyHills";
inline constexpr const char* kShadowMaterial = "shadowCaster";        // what casters draw into the shadow map
inline constexpr const char* kTrailMaterial = "trailMaterial";        // the dash's ribbon
inline constexpr const char* kPostEffectMaterial = "postFxMaterial";  // the level's vignette

// Techniques ("shaders" folder): the lit models' and the track's (with its light map).
inline constexpr const char* kLitTechnique = "model_df_spec.xml";
// (File names are lower case: the data folders are looked up by lower-case names.)
inline constexpr const char* kTrackTechnique = "road_df_spec_vertexshadow.xml";

// The dash's trail (a "TrailDef" record).
inline constexpr const char* kDashTrail = "dashTrail";

// The runner's state set ("states" folder) and its clips ("anims").
inline constexpr const char* kRunnerStateSet = "runner";

// The sky dome's radius: inside the level's far distance (50), round the camera.
inline constexpr float kSkyRadius = 38.0f;

// The colour of the HUD's counters (red, green, blue from 0 to 1): a gold the level's sky and ground
// do not show.
inline constexpr float kHudTextColour[3] = {1.0f, 0.86f, 0.12f};

// The objects' atlas: 4 x 4 cells of 64 x 64 pixels.
enum AtlasCell : int {
  kGold,
  kEnemyShell,
  kEnemyBelly,
  kMetal,
  kPanel,
  kSignBoard,
  kSignPost,
  kSpringRed,
  kSuit,
  kSkin,
  kShoe,
  kGlove,
  kDark,
  kEnergy,
  kBark,
  kLeaves,
};
inline constexpr int kAtlasSize = 256, kAtlasCellSize = 64;

// The cell's rectangle, two pixels in from its edges so that filtering stays inside it.
inline UvRect AtlasRect(int cell) {
  const int column = cell % 4, row = (cell / 4) % 4;
  const float inset = 2.0f / kAtlasSize, size = static_cast<float>(kAtlasCellSize) / kAtlasSize;
  return {column * size + inset, row * size + inset, (column + 1) * size - inset, (row + 1) * size - inset};
}

}  // namespace demodata
