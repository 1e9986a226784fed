/*
 * Keeps the sky around the main camera and makes its lightning materials flash.
 * SyncTransformFromNode reads the record, stores the starting place and collects the materials
 * whose built technique matches kLightningTechnique into the lightning list. Update moves each
 * collected flash on by the frame time and writes its alpha, so it depends on that list. Render
 * then places the box just before Deco draws it.
 */
#include "Entities/SkyBox.h"

#include <algorithm>
#include <cmath>

#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "core/GameRandom.h"
#include "scene/Model.h"
#include "video/Driver/ShaderParameter.h"
#include "video/technique/RenderTechnique.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// The record's value of a key, without the getters' line for a missing key.
bool Has(const DataEntity& record, const char* key) {
  // The first parameter of that name decides, and one holding no values counts as missing.
  const kiv::String name(key);
  for (std::uint32_t i = 0; i < record.ParamCount(); ++i) {
    const std::shared_ptr<const EntityParam> param = record.ParamAt(i);
    if (param && param->GetName() == name) return param->GetCount() > 0;
  }
  return false;
}

// A missing key leaves the default in place, so a range the record lacks stays 0 to 0.
void ReadFloat(const DataEntity& record, const char* key, float& out) {
  if (Has(record, key)) record.GetFloat(kiv::String(key), &out);
}

// lo + f x (hi - lo) over the pair in either order, f from one draw's low 16 bits.
float Draw(const float pair[2]) {
  // For the pair {5, 2} and low bits 0x8000, f is 0.5 and the result is 2 + 0.5 x 3 = 3.5.
  const float lo = std::min(pair[0], pair[1]), hi = std::max(pair[0], pair[1]);
  const float f = static_cast<float>(kiv::GameRandom::Instance().Next() & 0xFFFF) / 65536.0f;
  return lo + f * (hi - lo);
}

const kiv::String& AlphaValue() {
  static const kiv::String name("alphaValue");
  return name;
}

}  // namespace

const kiv::String SkyBox::kRecordType("SkyBox");
const kiv::String SkyBox::kLightningTechnique("skybox_light.xml");

SkyBox::SkyBox(const EntityTemplate& entityTemplate) : Entity(entityTemplate), Deco(entityTemplate) { startActive = 1; }

void SkyBox::SyncTransformFromNode() {
  Deco::SyncTransformFromNode();
  static const char* const kKeepKeys[3] = {"KeepOriginalX", "KeepOriginalY", "KeepOriginalZ"};
  for (int i = 0; i < 3; ++i) {
    bool on = keep[i] != 0;
    if (Has(*this, kKeepKeys[i]) && GetBool(kiv::String(kKeepKeys[i]), &on)) keep[i] = on ? 1 : 0;
  }
  std::copy_n(GetPosition(), 3, startPosition);

  // Emptied first, so reading the record again does not list a material twice.
  lightning.clear();
  for (const MaterialEntry& entry : GetMaterials()) {
    MaterialEntity* material = entry.second;
    if (!material) continue;
    // Applied before the technique and the parameter row are read from the built material.
    material->Apply();
    const kiv::video::Material& built = material->material;
    if (!built.technique || !(built.technique->name == kLightningTechnique)) continue;
    Lightning record;
    record.material = material;
    record.row = built.FindParameter(0, AlphaValue());
    lightning.push_back(record);
  }
  if (lightning.empty()) return;

  ReadFloat(*this, "LightningPeriodSpeedMin", periodSpeed[0]);
  ReadFloat(*this, "LightningPeriodSpeedMax", periodSpeed[1]);
  ReadFloat(*this, "LightningBlinkingCountMin", blinkingCount[0]);
  ReadFloat(*this, "LightningBlinkingCountMax", blinkingCount[1]);
  ReadFloat(*this, "LightningTimerCooldownMin", cooldown[0]);
  ReadFloat(*this, "LightningTimerCooldownMax", cooldown[1]);
  for (Lightning& record : lightning) {
    RandomizeLightning(record);
    record.material->Apply();
    SetAlpha(record, 0.0f);
  }
  if (kiv::scene::Model* model = GetModel()) MaterialEntity::ApplyToModel(model, GetMaterials());
}

void SkyBox::RandomizeLightning(Lightning& record) const {
  record.speed = Draw(periodSpeed);
  record.blinkingCount = Draw(blinkingCount);
  // Stored negative: a cooldown of 3 starts the timer at -3, and the flash begins once it has
  // climbed to 0.
  record.timer = -Draw(cooldown);
  record.phase = static_cast<float>(kiv::GameRandom::Instance().Next() & 0xFFFF) / 65536.0f * kTwoPi;
}

float SkyBox::AdvanceLightning(Lightning& record, float seconds) const {
  record.timer += seconds;
  if (record.timer < 0.0f) return -1.0f;
  const float a = record.timer * record.speed;
  // A flash lasts 2 pi / speed seconds, about 3.14 at speed 2. At speed 0 the angle stays 0, and
  // so does the alpha.
  if (a >= kTwoPi) {
    RandomizeLightning(record);
    return 0.0f;
  }
  // The first factor swells from 0 to 1 and back over the flash, the second blinks inside it. Both
  // lie in 0 to 1, so a running flash cannot be mistaken for the negative cooldown answer.
  return ((1.0f - std::cos(a)) / 2.0f) * ((1.0f - std::cos((a + record.phase) * record.blinkingCount)) / 2.0f);
}

void SkyBox::SetAlpha(Lightning& record, float value) {
  if (!record.material) return;
  kiv::video::ShaderParameter parameter(kiv::video::kParamFloat, 1);
  parameter.SetFloats(kiv::video::kParamFloat, &value, 1);
  record.material->material.SetParameter(0, record.row, parameter);
}

void SkyBox::Update() {
  Deco::Update();
  const float seconds = LevelFrameState::Instance().frameTimeS;
  for (Lightning& record : lightning) {
    if (!record.material) continue;
    const float value = AdvanceLightning(record, seconds);
    if (value < 0.0f) continue;
    record.material->Apply();
    SetAlpha(record, value);
    reapplyMaterials = 1;
  }
}

void SkyBox::Render() {
  if (GameLevel* level = GameLevel::Current()) {
    const float* camera = level->GetMainCamera().position;
    float at[3];
    // With the default flags, camera (10, 20, 30) and start (1, 2, 3) give (10, 20, 3). Without a
    // current level the last position stays.
    for (int i = 0; i < 3; ++i) at[i] = keep[i] ? startPosition[i] : camera[i];
    SetPosition(at);
  }
  if (kiv::scene::Model* model = GetModel()) model->frustumTestable = 0;
  Deco::Render();
}
