#pragma once
// The per-device rendering switches: which effects and features are on, quality numbers, time
// limits per frame for level streaming, frame-rate limits and the screen-dependent scales. The
// application builds the record once at start (TogglesManager) and keeps a copy; the display
// request, hardware skinning, texture budgets, level streaming, the level-of-detail generator and
// the pre-rendered icons read their values from that copy.
//
// Member initialisers are the defaults a device profile without any switch gets.
#include <cstdint>

struct RenderToggles {
  std::int32_t startTextureLOD = 0;
  // The low 8 bits of the profile value. A record built from a profile without this switch holds 0;
  // a record that was never filled from a profile holds the application's default, 1.
  std::uint8_t defaultTextureFiltering = 1;
  std::int32_t textureAnisotropy = 4;
  bool useFog = true;
  std::int32_t shadowsCastGroup = 0;
  std::int32_t shadowsResolution = 0;
  std::int32_t shadowsPCFQuality = 0;
  bool sortSolidsFrontToBack = false;
  bool useDof = true;
  bool postFX = true;
  // Pixels per inch of the (scaled) display; derived from the screen and its diagonal.
  std::int32_t displayPPI = 0;
  // Resolution the scene is rendered at, from the resolution profile; 0 x 0 = none.
  std::uint32_t scaledResolutionWidth = 0;
  std::uint32_t scaledResolutionHeight = 0;
  // Resolution of the downsampled target, from the resolution profile; 0 x 0 = none.
  std::uint32_t downsampledResolutionWidth = 0;
  std::uint32_t downsampledResolutionHeight = 0;
  bool useAAInGameplay = false;
  bool useAAInMenu = false;
  std::int32_t numOfSamplesForAA = 2;
  std::int32_t preRenderAALevel = 0;  // 0 .. 16
  float preRenderAAScale = 0.0f;
  bool useBreakables = true;
  bool useLightingWithSpecular = true;
  bool useSpotlights = true;
  bool usePointLights = true;
  std::int32_t textureBudgetMB = 100;
  bool useBatching = true;
  float farZoneOverride = 0.0f;
  float farZoneCoeff = 1.0f;      // the profile gives a percentage
  float farZoneCullCoeff = 1.0f;  // the profile gives a percentage
  bool useTextureStreaming = true;
  bool freeMoreMemory = false;
  bool useVertexFresnel = false;
  bool useDoubleDiffuseMap = false;
  std::int32_t chunksLoadingTimeLimit = 1000;
  std::int32_t chunksUnloadingTimeLimit = 1000;
  std::int32_t entitiesResetTimeLimit = 1000;
  std::int32_t entitiesRegisterTimeLimit = 1000;
  std::int32_t collectiblesConversionTimeLimit = 1000;
  std::int32_t miniGameChunksUnloadingTimeLimit = 1500;
  bool useColorCorrectionPostFX = true;
  bool customPostFX = true;
  bool useNormalMap = true;
  float scaleAABuffer = 1.0f;
  std::int32_t textureMipCut = 0;
  bool preloadSounds = true;
  bool cleanOutdatedSounds = false;
  std::int32_t cleanOutdatedSoundsTimeout = 30000;
  bool genLODs = true;
  // Font scale: the resolution profile's percentage / 100.
  float scaleFonts = 1.0f;
  float deviceScaleCoeff = 1.0f;
  float distantObjectDistCoeff = 1.0f;
  float distantObjectHeightPixelsCoeff = 1.0f;
  std::int32_t directCameraFovMod = 0;
  std::int32_t fpsLimitGameLevel = 60;
  std::int32_t fpsLimitMenu = 30;
  // The smaller of the profile's drawCallsLimitLevel and vertexRenderLimitLevel (each 0 when
  // absent); models and decorations above it are not loaded.
  std::int32_t renderLimitLevel = 0;
  bool hardwareSkinning = true;
  bool useDynamicPreRender = false;
  // From the profile, then bounded by the resolution profile.
  float preRenderTargetSizeFactor = 1.0f;
  bool usePhysicsTrheads = true;
  bool use5551TextureModePreRenderLib = false;
  bool useDepthHalfPreRenderLib = false;
  bool removeDepthTexturePreRenderLib = false;
  bool useColorHalfForDisplay = false;
  bool removeAnimals = false;
  bool removeParticleInMenuLevel = false;
  bool useDepthHalfForEffectTexture = false;
  bool lowGPUConfig = false;
  bool useStencilFullForTextre = false;
  std::int32_t specialShadowsCastGroup = 0;
  float specialPreRenderTargetSizeFactor = 0.0f;
  float overriddenTimeSpeed = 0.5f;
  std::int32_t minFps_inCutScene = 20;
  float PrerenderProfileFactor = 1.0f;
  bool overriddenTextureSize = false;
  // Screen-space ambient occlusion: no profile key sets it, so it stays off.
  bool useSSAO = false;
  // The depth texture: derived at start, on where the driver has depth textures and the post
  // effects read linear depth (Game::Init); the game then makes its linear-depth target.
  bool useDepthTexture = false;
};
