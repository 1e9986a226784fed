/*
 * Fades a decoration and turns its billboard nodes to the camera. SyncTransformFromNode reads the
 * settings and prepares the axis and the fade, OnCreated looks up the material parameters, Update
 * advances the fade value, and Render writes that value to the model and rotates the nodes. The
 * fade value is the state shared between Update and Render: it advances even while the model is
 * culled, but reaches materials and meshes only in a visible frame.
 */
#include "Entities/Billboard.h"

#include <cmath>

#include "Entities/MovingContainerRecords.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "core/Quaternion.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "scene/Node.h"
#include "scene/Renderable.h"
#include "video/Driver/Driver.h"
#include "video/Driver/ShaderParameter.h"

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Normalises in place unless the length is within float epsilon.
void Normalise(float* v, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += v[i] * v[i];
  const float length = std::sqrt(sum);
  // A vector this short is left as it is, which avoids a division by zero; callers can get a
  // vector back that is not of unit length.
  if (length <= kEpsilon) return;
  for (int i = 0; i < n; ++i) v[i] /= length;
}

void Cross(const float a[3], const float b[3], float out[3]) {
  // Computed into a temporary first, so out may be the same array as a or b.
  const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  for (int i = 0; i < 3; ++i) out[i] = r[i];
}

// The quaternion of the rotation matrix whose columns are c0, c1 and c2 (the images of the x, y
// and z axes).
void FromColumns(const float c0[3], const float c1[3], const float c2[3], float q[4]) {
  const float m00 = c0[0], m10 = c0[1], m20 = c0[2];
  const float m01 = c1[0], m11 = c1[1], m21 = c1[2];
  const float m02 = c2[0], m12 = c2[1], m22 = c2[2];
  const float trace = m00 + m11 + m22;
  // Each branch takes the root for a component that is large enough, so the divisor s stays well
  // away from zero. The identity has trace 3, giving s = 4 and q = (0, 0, 0, 1); half a turn about
  // x has diagonal (1, -1, -1), takes the next branch with s = 4 and gives q = (1, 0, 0, 0).
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q[3] = 0.25f * s;
    q[0] = (m21 - m12) / s;
    q[1] = (m02 - m20) / s;
    q[2] = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q[3] = (m21 - m12) / s;
    q[0] = 0.25f * s;
    q[1] = (m01 + m10) / s;
    q[2] = (m02 + m20) / s;
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q[3] = (m02 - m20) / s;
    q[0] = (m01 + m10) / s;
    q[1] = 0.25f * s;
    q[2] = (m12 + m21) / s;
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q[3] = (m10 - m01) / s;
    q[0] = (m02 + m20) / s;
    q[1] = (m12 + m21) / s;
    q[2] = 0.25f * s;
  }
}

// The shortest rotation that turns (0, 0, 1) onto the unit axis; identity for a zero axis.
void ShortestFromUp(const float axis[3], float q[4]) {
  const float w = 1.0f + axis[2];
  if (Length(axis) <= kEpsilon) {
    q[0] = q[1] = q[2] = 0.0f;
    q[3] = 1.0f;
    return;
  }
  // For an axis opposite to up the general formula below shrinks to a zero quaternion, which has
  // no direction to normalise.
  if (w <= kEpsilon) {
    // Straight down: half a turn about x.
    q[0] = 1.0f;
    q[1] = q[2] = q[3] = 0.0f;
    return;
  }
  // The cross product of up and the axis, with 1 plus their dot product as w, is the wanted
  // rotation once normalised. Axis (1, 0, 0) gives (0, 1, 0, 1), a quarter turn about y.
  q[0] = -axis[1];
  q[1] = axis[0];
  q[2] = 0.0f;
  q[3] = w;
  Normalise(q, 4);
}

// Bindings of every parameter of that name in every pass of the model's materials.
void CollectMaterialParameters(kiv::scene::Model& model, const kiv::String& name,
                               std::vector<Billboard::MaterialBinding>& out) {
  out.clear();
  for (std::uint32_t m = 0; m < model.materials.size(); ++m) {
    kiv::video::Material& material = model.materials[m];
    for (std::uint32_t pass = 0; pass < material.PassCount(); ++pass) {
      const std::int32_t index = material.FindParameter(pass, name);
      if (index >= 0) out.push_back({m, pass, index});
    }
  }
}

}  // namespace

const kiv::String Billboard::kTemplateName("deco");

Billboard::Billboard(const EntityTemplate& entityTemplate) : Entity(entityTemplate), Deco(entityTemplate) {}

void Billboard::SyncTransformFromNode() {
  Deco::SyncTransformFromNode();
  bool on = false;
  GetBool(kiv::String("AxialBillboarding"), &on);
  axial = on ? 1 : 0;
  if (axial) GetVec3f(kiv::String("AlignedAxis"), alignedAxis);
  // The field is assigned only when the read succeeds; otherwise it keeps its earlier value,
  // whatever is left in the shared variable.
  if (ReadBool(*this, "CheckCollision", on)) checkCollision = on ? 1 : 0;
  if (ReadBool(*this, "FadeAlpha", on)) fadeAlpha = on ? 1 : 0;
  if (ReadBool(*this, "FadeColor", on)) fadeColor = on ? 1 : 0;
  ReadU32(*this, "FadeTime", fadeTime);

  // Must come before the alignment is computed, since that formula holds for a unit axis only. A
  // zero axis stays zero and gets the identity.
  if (Length(alignedAxis) > kEpsilon) Normalise(alignedAxis, 3);
  ShortestFromUp(alignedAxis, axisAlignment);
  fade.duration = static_cast<std::int32_t>(fadeTime);
  // A fade without duration has no steps to advance through, so it is settled at its target at
  // once.
  if (fadeTime == 0) {
    fade.running = false;
    fade.elapsed = 0;
    fade.current = fade.target;
  }
  fadeResetFrame = 0;
}

void Billboard::OnCreated() {
  Deco::OnCreated();
  // Bound once the decoration's materials are on the model.
  if (kiv::scene::Model* model = GetModel()) {
    if (fadeAlpha) CollectMaterialParameters(*model, kiv::String("AlphaScale"), alphaScaleBindings);
    if (fadeColor) CollectMaterialParameters(*model, kiv::String("ColorScale"), colorScaleBindings);
  }
  SetAnimated(true);
}

void Billboard::Update() {
  // Microseconds become whole milliseconds and the remainder is dropped: 16667 gives 16.
  fade.AdvanceLinear(static_cast<std::int32_t>(LevelFrameState::Instance().frameTimeUs / 1000));
}

void Billboard::Render() {
  Deco::Render();
  kiv::scene::Model* model = GetModel();
  if (!model || model->cullState == kiv::scene::Renderable::kCulled) return;
  if (checkCollision) {
    const std::uint32_t frame = kiv::video::Driver::CurrentFrameNumber();
    // The unsigned difference stays right when the frame counter wraps around. After a reset at
    // frame 12 the next one comes at frame 18 at the earliest.
    if (frame - fadeResetFrame >= kFadeResetFrames) {
      fade.SetTarget(1.0f);
      fadeResetFrame = frame;
    }
    if (fade.running) ApplyFade();
  }
  // Written as a negated comparison so that a NaN also skips the turning.
  if (!(fade.current > 0.0f)) return;
  TurnNodes();
}

void Billboard::ApplyFade() {
  kiv::scene::Model* model = GetModel();
  kiv::video::ShaderParameter value(kiv::video::kParamFloat, 1);
  value.As<float>()[0] = fade.current;
  for (const auto* bindings : {&alphaScaleBindings, &colorScaleBindings}) {
    for (const MaterialBinding& binding : *bindings) {
      // The bindings were collected at creation, so the index is checked against the material list
      // as it is now.
      if (binding.material < model->materials.size())
        model->materials[binding.material].SetParameter(binding.pass, binding.parameter, value);
    }
  }
  // The fade must lie between 0 and 1 for the conversion to a byte to be defined. The fraction is
  // cut off: 0.5 gives 127, and the same byte in all four channels makes the tint 0x7F7F7F7F.
  const auto channel = static_cast<std::uint32_t>(static_cast<std::uint8_t>(fade.current * 255.0f));
  const std::uint32_t tint = channel << 24 | channel << 16 | channel << 8 | channel;
  for (kiv::scene::ModelMesh& mesh : model->meshes) {
    for (auto& level : mesh.levels) {
      if (!level) continue;
      for (kiv::scene::SubMeshEntry& entry : level->entries) {
        entry.item.lodColor = tint;
        entry.item.flags &= static_cast<std::uint8_t>(~kiv::video::RenderItem::kFlagReady);
      }
    }
  }
  model->changeCounter += static_cast<std::uint32_t>(model->meshes.size());
}

void Billboard::TurnNodes() {
  kiv::scene::Model* model = GetModel();
  GameLevel* level = GameLevel::Current();
  if (!model->data || !level) return;
  // An axial billboard without an axis has no basis to turn about.
  if (axial && Length(alignedAxis) <= kEpsilon) return;
  const float* camera = level->GetMainCamera().position;
  float inverse[4];
  // The conjugate equals the inverse only for a unit quaternion, so the billboard's rotation has
  // to be normalised.
  kiv::Quaternion::Conjugate(GetRotation(), inverse);
  for (const std::int32_t index : model->data->billboardNodes) {
    kiv::scene::Node* node = model->GetNode(index);
    if (!node) continue;
    // Brings the world matrix up to date before its translation, elements 12 to 14, is read as the
    // node's position.
    node->UpdateWorld();
    const float* at = node->worldMatrix + 12;
    float d[3] = {camera[0] - at[0], camera[1] - at[1], camera[2] - at[2]};
    Normalise(d, 3);
    float q[4];
    if (axial) {
      float c0[3], c1[3];
      // The first column is perpendicular to both the view direction and the axis; the second is
      // then the view direction with its part along the axis removed. So the node's y side follows
      // the camera while z stays on the axis. Axis (0, 0, 1) with the camera along +y gives
      // columns x, y, z, the identity.
      Cross(d, alignedAxis, c0);
      Normalise(c0, 3);
      Cross(alignedAxis, c0, c1);
      Normalise(c1, 3);
      float turned[4];
      FromColumns(c0, c1, alignedAxis, turned);
      kiv::Quaternion::Multiply(axisAlignment, turned, q);
      Normalise(q, 4);
    } else {
      const float e[3] = {-d[0], -d[1], -d[2]};
      const float up[3] = {0, 0, 1};
      float c0[3], c2[3];
      // The y column points straight at the camera, x is level, and z is as close to world up as
      // that allows. A camera along +y gives the identity. The z column needs no normalising when
      // x is a unit vector, because x is perpendicular to e.
      Cross(up, e, c0);
      Normalise(c0, 3);
      const float c1[3] = {-e[0], -e[1], -e[2]};
      Cross(e, c0, c2);
      FromColumns(c0, c1, c2, q);
    }
    float rotation[4];
    // The orientation above is in world space; multiplying by the inverse takes out the
    // billboard's own rotation before the result is set on the node.
    kiv::Quaternion::Multiply(q, inverse, rotation);
    node->SetRotation(rotation);
  }
}
