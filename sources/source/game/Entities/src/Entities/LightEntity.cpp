/*
 * Keeps one LightData record in step with its entity and decides when the render list may see it.
 * SyncTransformFromNode builds a new record from the parameters and swaps it in while the light is
 * off the list; activation, deactivation and the render flag then add or remove it. All of these
 * go through SetListed, so the list, the change counter and the projective light map stay
 * consistent. A shadow light also owns a camera, aimed when the record is read and moved along
 * with the runner by Update.
 */
#include "Entities/LightEntity.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Entities/Runner.h"
#include "GameLevel/GameLevel.h"
#include "Lights/RenderList.h"
#include "Render/ProjectiveLightMapManager.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "scene/Camera.h"
#include "video/Driver/Driver.h"
#include "video/Driver/ShaderParameter.h"
#include "video/texture/TextureLoader.h"

namespace {

using kiv::video::LightData;

constexpr float kEpsilon = 1.1920929e-7f;

// The record's value of a key, without the getters' line for a missing key.
bool Has(const DataEntity& record, const char* key) {
  // The first parameter of that name decides, and one that exists without values counts as
  // missing.
  const kiv::String name(key);
  for (std::uint32_t i = 0; i < record.ParamCount(); ++i) {
    const std::shared_ptr<const EntityParam> param = record.ParamAt(i);
    if (param && param->GetName() == name) return param->GetCount() > 0;
  }
  return false;
}

float ReadFloat(const DataEntity& record, const char* key, float fallback) {
  float value = fallback;
  if (Has(record, key)) record.GetFloat(kiv::String(key), &value);
  return value;
}

// A missing key leaves out alone, so the colour defaults of LightData survive.
void ReadColour(const DataEntity& record, const char* key, float out[3]) {
  if (Has(record, key)) record.GetVec3f(kiv::String(key), out);
}

// The rotation q of the shortest arc that turns `from` into `to` (both unit vectors), with
// Rotate(q, to) = from in the engine's convention. Opposite vectors take a half turn about an axis
// square to `from`.
void ShortestArc(const float from[3], const float to[3], float q[4]) {
  const float d = from[0] * to[0] + from[1] * to[1] + from[2] * to[2];
  // Near opposite directions s below approaches zero and the division would blow up, hence the
  // separate half turn.
  if (d < -0.9999999f) {
    float axis[3] = {0.0f, from[2], -from[1]};  // from x (1, 0, 0)
    float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // A vector along x makes the first cross product vanish. For (1, 0, 0) the second gives the
    // axis (0, 0, 1), so q is (0, 0, 1, 0).
    if (length <= kEpsilon) {
      axis[0] = -from[2], axis[1] = 0.0f, axis[2] = from[0];  // from x (0, 1, 0)
      length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    }
    q[0] = axis[0] / length, q[1] = axis[1] / length, q[2] = axis[2] / length, q[3] = 0.0f;
    return;
  }
  const float c[3] = {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
                      from[0] * to[1] - from[1] * to[0]};
  // With t the angle between the vectors, s is 2cos(t/2) and c has length sin(t), so c / s has
  // length sin(t/2) and s / 2 is cos(t/2). At a right angle d is 0, s is 1.414 and both come to
  // 0.707.
  const float s = std::sqrt((1.0f + d) * 2.0f);
  q[0] = c[0] / s, q[1] = c[1] / s, q[2] = c[2] / s, q[3] = s * 0.5f;
}

bool NearlyEqual(float a, float b) {
  // The tolerance grows with the values: about 0.00012 near 1000, but never less than kEpsilon for
  // values below 1.
  return std::fabs(a - b) <= kEpsilon * std::max({std::fabs(a), std::fabs(b), 1.0f});
}

}  // namespace

const kiv::String LightEntity::kRecordType("Light");

LightEntity::LightEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {
  updateOrder = kUpdateOrder;
  startActive = 1;
  rangeControlled = 0;
  initialRangeControlled = 0;
}

// The render list holds the address of the member light, so it has to let go before the memory
// does.
LightEntity::~LightEntity() { SetListed(false); }

// The index found is returned as the type, so the names must stay in the order of the LightData
// constants. An unknown or null name is logged and gives a point light.
std::int32_t LightEntity::LightTypeOf(const kiv::String& name) {
  static const char* const kNames[] = {"Point", "Spot", "Directional", "Ambient", "ProjectiveGlobe"};
  for (std::int32_t i = 0; i < 5; ++i) {
    if (name == kiv::String(kNames[i])) return i;
  }
  KIV_LOG(kiv::kLogError, "[LightTypeDef] Name of value is wrong or unhandled. Value - '%s'.",
          name.IsNull() ? "" : name.CStr());
  return LightData::kPoint;
}

void LightEntity::SetListed(bool on) {
  // Repeated calls with the same state must not add the light twice or raise the change counter.
  if (listed_ == on) return;
  RenderList* list = RenderList::Instance();
  // A record re-read while listed leaves the list under the scope it joined with.
  if (list) {
    if (on)
      list->Add(&light);
    else
      list->Remove(&light);
    list->dirty = 1;
  }
  listed_ = on;
  ++light.changeCounter;
  if (light.type == LightData::kProjectiveGlobe) {
    if (ProjectiveLightMapManager* map = ProjectiveLightMapManager::Instance()) map->dirty = 1;
  }
}

void LightEntity::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  // The list must not keep the record it is about to lose (its scope may change too).
  const bool wasListed = listed_;
  // This also runs with the old type, so a projective globe that is about to become another type
  // still marks its map dirty.
  SetListed(false);

  // Starting from defaults means a value from the previous record cannot linger when its parameter
  // is gone.
  LightData fresh;
  if (RenderList* list = RenderList::Instance()) list->dirty = 1;
  bool global = false;
  if (Has(*this, "GlobalLight")) GetBool(kiv::String("GlobalLight"), &global);
  fresh.global = global ? 1 : 0;
  if (global) {
    kiv::String palette;
    if (Has(*this, "PaletteTexture")) GetString(kiv::String("PaletteTexture"), &palette);
    if (!palette.IsNull() && palette.Length() > 0)
      fresh.paletteTexture = kiv::video::TextureLoader::Instance().GetTexture(palette);
  } else {
    fresh.activationRadius = ReadFloat(*this, "ActivationRadius", fresh.activationRadius);
  }
  ReadColour(*this, "DiffuseColor", fresh.diffuse);
  kiv::String typeName;
  GetString(kiv::String("LightType"), &typeName);
  fresh.type = LightTypeOf(typeName);

  const std::int32_t type = fresh.type;
  if (type == LightData::kPoint || type == LightData::kSpot || type == LightData::kProjectiveGlobe)
    std::copy_n(GetPosition(), 3, fresh.position);
  if (type == LightData::kSpot || type == LightData::kDirectional) {
    static const float kAxis[3] = {1.0f, 0.0f, 0.0f};
    float d[3];
    kiv::Quaternion::Rotate(GetRotation(), kAxis, d);
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A degenerate rotation could give a zero vector; it is kept as it is rather than divided by
    // zero.
    if (length > kEpsilon) {
      for (float& v : d) v /= length;
    }
    std::copy_n(d, 3, fresh.direction);
  }
  switch (type) {
    case LightData::kPoint:
      ReadColour(*this, "AmbientColor", fresh.ambient);
      ReadColour(*this, "SpecularColor", fresh.specular);
      fresh.attenuationConstant = ReadFloat(*this, "AttenuationConstant", fresh.attenuationConstant);
      fresh.attenuationLinear = ReadFloat(*this, "AttenuationLinear", fresh.attenuationLinear);
      fresh.attenuationQuadratic = ReadFloat(*this, "AttenuationQuadratic", fresh.attenuationQuadratic);
      break;
    case LightData::kSpot: {
      ReadColour(*this, "AmbientColor", fresh.ambient);
      ReadColour(*this, "SpecularColor", fresh.specular);
      float cone = 0.0f, smooth = 0.0f;
      const bool hasCone = Has(*this, "ConeAngle") && GetFloat(kiv::String("ConeAngle"), &cone);
      if (Has(*this, "SmoothCoeff")) GetFloat(kiv::String("SmoothCoeff"), &smooth);
      if (hasCone) fresh.coneHalfAngle = cone * 0.5f;
      // A ConeAngle of 60 with a SmoothCoeff of 0.25 gives half angles of 30 outside and 22.5
      // inside. Without SmoothCoeff both are equal.
      fresh.innerConeHalfAngle = fresh.coneHalfAngle * (1.0f - smooth);
      break;
    }
    case LightData::kDirectional:
      ReadColour(*this, "AmbientColor", fresh.ambient);
      ReadColour(*this, "SpecularColor", fresh.specular);
      break;
    case LightData::kAmbient:
      KIV_LOG(kiv::kLogError, "[%s] Unsupported light type - 'Ambient'", "LightEntity");
      break;
    case LightData::kProjectiveGlobe:
      fresh.radius = ReadFloat(*this, "Radius", fresh.radius);
      fresh.power = ReadFloat(*this, "Power", fresh.power);
      fresh.intensity = ReadFloat(*this, "Intensity", fresh.intensity);
      break;
    default:
      break;
  }

  bool shadows = false;
  if (Has(*this, "UseForShadows")) GetBool(kiv::String("UseForShadows"), &shadows);
  fresh.useForShadows = shadows ? 1 : 0;
  // The change counter goes on from the record it replaces.
  fresh.changeCounter = light.changeCounter;
  // The member is overwritten in place, so its address, which the render list uses, never changes.
  // ReadShadowCamera comes after because it writes into the member.
  light = std::move(fresh);
  if (shadows) ReadShadowCamera();

  // Rejoining depends on the present state, not on the earlier one: a light that was listed but no
  // longer qualifies stays out, as SetListed(false) changes nothing here.
  if (wasListed || (activated && (GetFlags() & kFlagRender))) SetListed(activated && (GetFlags() & kFlagRender));
}

void LightEntity::ReadShadowCamera() {
  ReadColour(*this, "ShadowColor", light.shadow);
  light.maxShadow = ReadFloat(*this, "MaxShadow", light.maxShadow);
  if (kiv::video::Driver* driver = kiv::video::Driver::Instance()) {
    kiv::video::ShaderParameter value(kiv::video::kParamVec3, 1);
    value.SetFloats(kiv::video::kParamVec3, light.shadow, 3);
    // A global shader parameter, not one per light: the shadow light read last sets the colour for
    // all.
    driver->SetGlobalParameter(kiv::String("ShadowColor"), value);
  }

  auto camera = std::make_shared<kiv::scene::Camera>();
  bool orthogonal = false;
  if (Has(*this, "Orthogonal")) GetBool(kiv::String("Orthogonal"), &orthogonal);
  // The floor of 0.5 also covers a missing zoom, which reads as 0.
  if (orthogonal) camera->SetOrthographic(true, std::max(ReadFloat(*this, "OrthogonalZoom", 0.0f), 0.5f));
  camera->SetFieldOfView(ReadFloat(*this, "FovDegree", 0.0f) * 3.1415927f / 180.0f);
  camera->SetNearPlane(ReadFloat(*this, "NearDistance", 0.0f));
  camera->SetFarPlane(ReadFloat(*this, "FarDistance", 0.0f));

  // Along the light: the camera's forward axis turned onto the light's direction, then turned
  // about y by -atan(d.x / d.z) (none for a direction without x and z).
  camera->UpdateMatrices();
  const float* d = light.direction;
  float q[4];
  // q turns the camera's forward axis onto d, since Rotate(q, to) gives from.
  ShortestArc(d, camera->forward, q);
  const float ratio = d[0] / d[2];
  // Only 0 / 0 is NaN. With z alone at zero the ratio is infinite and atan still gives a quarter
  // turn; for x and z both 1 the angle is -0.785.
  const float angle = std::isnan(ratio) ? 0.0f : -std::atan(ratio);
  const float r[4] = {0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)};
  float rotation[4];
  kiv::Quaternion::Multiply(r, q, rotation);
  // Only the rotation is set here; the position is left for Update.
  camera->SetTransform(camera->position, rotation);
  light.shadowCamera = std::move(camera);
}

bool LightEntity::Activate() {
  const bool done = GameEntity::Activate();
  // An active light with rendering off stays unlisted until SetRenderFlag(true) brings it in.
  if (done && (GetFlags() & kFlagRender)) SetListed(true);
  return done;
}

bool LightEntity::Deactivate() {
  if (!activated) return false;
  SetActiveState(false, true);
  activated = 0;
  SetListed(false);
  return true;
}

void LightEntity::SetRenderFlag(bool on) {
  GameEntity::SetRenderFlag(on);
  // While inactive only the flag is stored; Activate looks at it later.
  if (activated) SetListed(on);
}

// The light's own position serves as an offset from the runner: a runner at (10, 0, 5) and a light
// at (0, 20, 0) put the camera at (10, 20, 5). Without a level or a runner position the camera
// stays where it was.
void LightEntity::Update() {
  if (!light.useForShadows || !light.shadowCamera) return;
  float at[3];
  const GameLevel* level = GameLevel::Current();
  if (!level || !level->Runner().Position(at)) return;
  const float* own = GetPosition();
  const float target[3] = {at[0] + own[0], at[1] + own[1], at[2] + own[2]};
  kiv::scene::Camera& camera = *light.shadowCamera;
  // The transform is set only on a real move, and the rotation from ReadShadowCamera is passed
  // back unchanged.
  if (!NearlyEqual(target[0], camera.position[0]) || !NearlyEqual(target[1], camera.position[1]) ||
      !NearlyEqual(target[2], camera.position[2]))
    camera.SetTransform(target, camera.rotation);
}
