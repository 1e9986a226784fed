// The game script functions about the level's drawing: fog, near and far distances, the level's
// post effect and its vignette, and the fade.
#include <lua.h>

#include <algorithm>
#include <cstdint>

#include "Entities/Base/GameEntity.h"
#include "Entities/MaterialEntity.h"
#include "GameLevel/GameLevel.h"
#include "ScriptApi/ScriptApi.h"
#include "ScriptApi/ScriptFunctions.h"
#include "core/Log.h"
#include "core/SmoothValue.h"
#include "video/technique/Material.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace {

// A colour channel: taken as unsigned and held at 255 (so a negative value is 255 too).
std::uint32_t Channel(lua_State* lua, int index, std::int32_t fallback) {
  return std::min<std::uint32_t>(static_cast<std::uint32_t>(ScriptApi::GetIntOr(lua, index, fallback)), 255u);
}

// A tween given a new duration; a duration of 0 or less stops it first, so the value jumps.
void Retarget(SmoothValue& tween, std::int32_t durationMs, float target) {
  tween.duration = durationMs;
  if (durationMs <= 0) {
    tween.elapsed = 0;
    tween.running = false;
    tween.current = tween.target;
  }
  tween.SetTarget(target);
}

void Fade(GameLevel& level, std::int32_t durationMs, float target) {
  Retarget(level.fadeTween, durationMs, target);
  level.fadeFactor = level.fadeTween.current;
}

}  // namespace

namespace script_functions {

int SetFogColor(lua_State* lua) {
  const std::uint32_t red = Channel(lua, 1, 0);
  const std::uint32_t green = Channel(lua, 2, 0);
  const std::uint32_t blue = Channel(lua, 3, 0);
  const std::uint32_t alpha = Channel(lua, 4, 255);
  const std::int32_t duration = ScriptApi::GetIntOr(lua, 5, 0);
  if (GameLevel* level = GameLevel::Current())
    level->SetFogColor(alpha << 24 | red << 16 | green << 8 | blue, duration);
  return 0;
}

int SetFogDepth(lua_State* lua) {
  const auto start = static_cast<float>(ScriptApi::GetNumberOr(lua, 1, 10.0));
  const auto end = static_cast<float>(ScriptApi::GetNumberOr(lua, 2, 50.0));
  const std::int32_t duration = ScriptApi::GetIntOr(lua, 3, 0);
  if (GameLevel* level = GameLevel::Current()) level->SetFogDepth(duration, start, end);
  return 0;
}

int EnableFog(lua_State* lua) {
  const bool on = lua_type(lua, 1) == LUA_TBOOLEAN && lua_toboolean(lua, 1);
  const std::int32_t duration = ScriptApi::GetIntOr(lua, 2, 0);
  if (GameLevel* level = GameLevel::Current()) Retarget(level->FogIntensity(), duration, on ? 1.0f : 0.0f);
  return 0;
}

int SetPostFX(lua_State* lua) {
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  MaterialEntity* source = entity ? kiv::Cast<MaterialEntity>(entity) : nullptr;
  GameLevel* level = GameLevel::Current();
  if (!level) return 0;
  if (!source) {
    level->SetPostFX(nullptr);
    return 0;
  }
  if (!source->built) source->Apply();
  // Layer 0 of the level's post-effect stack, switched on at once.
  level->SetPostFXLayerMaterial(source->material);
  return 0;
}

int SetDefaultVignette(lua_State* lua) {
  const kiv::String name = ScriptApi::GetTextArg(lua, 1);
  ScriptApi::GetIntArg(lua, 2);  // read and not used
  GameLevel* level = GameLevel::Current();
  if (!level) return 0;
  // The stack's layers hold materials: layer 0 gets the level's post-effect material wearing this
  // vignette, switched on at once.
  const std::shared_ptr<kiv::video::Texture> texture = kiv::video::TextureLoader::Instance().GetTexture(name);
  if (!texture)
    KIV_LOG(kiv::kLogError, "SetDefaultVignette: no texture \"%s\"", name.CStr());
  else if (!level->SetPostFXLayerVignette(texture))
    KIV_LOG(kiv::kLogError, "SetDefaultVignette: the level's post effect has no vignette for \"%s\"", name.CStr());
  return 0;
}

int SetCameraNear(lua_State* lua) {
  if (GameLevel* level = GameLevel::Current())
    level->SetNearDistance(static_cast<float>(ScriptApi::GetNumberOr(lua, 1, 0.5)));
  return 0;
}

int SetCameraFar(lua_State* lua) {
  if (GameLevel* level = GameLevel::Current())
    level->SetFarDistance(static_cast<float>(ScriptApi::GetNumberOr(lua, 1, 100.0)));
  return 0;
}

int SetCameraFarImmediate(lua_State* lua) {
  GameLevel* level = GameLevel::Current();
  if (!level) return 0;
  level->SetFarDistance(static_cast<float>(ScriptApi::GetNumberOr(lua, 1, 100.0)));
  level->GetMainCamera().SetFarPlane(level->GetFarDistance());
  return 0;
}

int FadeOut(lua_State* lua) {
  const std::int32_t ms = ScriptApi::GetIntArg(lua, 1);
  if (GameLevel* level = GameLevel::Current()) Fade(*level, std::max(ms, 0), 0.0f);
  return 0;
}

int FadeIn(lua_State* lua) {
  const std::int32_t ms = ScriptApi::GetIntArg(lua, 1);
  if (GameLevel* level = GameLevel::Current()) Fade(*level, std::max(ms, 1), 1.0f);
  return 0;
}

}  // namespace script_functions
