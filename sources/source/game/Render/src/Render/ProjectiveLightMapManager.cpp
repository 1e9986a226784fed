/*
 * Draws the projective globe lights as spots into a small top-down texture and publishes the
 * matrix that turns a world position into a coordinate of that texture. Construction finds or
 * creates the shared target and publishes an identity matrix. Each render then clears the target,
 * bounds the lights, fits an orthographic camera over them, publishes its matrix and draws one
 * quad per light. Matrices are used with row vectors, so translation sits in elements 12 to 14.
 * The matrix and the picture come from the same camera and have to change together.
 */
#include "Render/ProjectiveLightMapManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Lights/RenderList.h"
#include "Math/Vector3.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/technique/Material.h"
#include "video/Painter.h"
#include "video/texture/Texture.h"

using kiv::String;
using kiv::video::Driver;
using kiv::video::LightData;

namespace {

// The engine's axes: forward, up and right.
constexpr float kForward[3] = {0, -1, 0};
constexpr float kUp[3] = {0, 0, 1};
constexpr float kRight[3] = {-1, 0, 0};
constexpr float kClear[3] = {0, 0, 0};  // black

// (p, 1) . M: the four clip coordinates of a point.
void Transform(const float m[16], const float p[3], float out[4]) {
  for (int c = 0; c < 4; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

kiv::video::ShaderParameter Floats(std::uint8_t type, const float* values, std::uint32_t n) {
  kiv::video::ShaderParameter value;
  value.SetFloats(type, values, n);
  return value;
}

// The target's colour texture filled with the clear colour. The buffer is sized from the texture
// itself (4 bytes a texel covers every 8-bit format), so a target of another size or format under
// the same name cannot make the upload read past it.
void ClearTexture(kiv::video::Texture& texture) {
  const kiv::SizeU32 size = texture.GetSize();
  // One factor is widened before multiplying, so the product of two 32-bit sizes cannot wrap.
  const std::uint64_t texels = static_cast<std::uint64_t>(size.width) * size.height;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(texels * 4));
  // Colours are packed three bytes a texel. For 128 x 128 that fills 49152 of the 65536 bytes; the
  // vector has already set the rest to zero.
  for (std::uint64_t i = 0; i < texels; ++i) {
    for (int c = 0; c < 3; ++c)
      pixels[static_cast<std::size_t>(i * 3 + static_cast<std::uint64_t>(c))] =
          static_cast<std::uint8_t>(kClear[c] * 255.0f);
  }
  texture.UploadLevel(0, pixels.data());
}

}  // namespace

namespace {
ProjectiveLightMapManager* g_instance = nullptr;
}  // namespace

ProjectiveLightMapManager::ProjectiveLightMapManager(kiv::video::Painter& painter, RenderList* list)
    : painter_(painter), list_(list) {
  g_instance = this;
  Init();
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Gives the global parameter a value before the first render, so techniques that look it up by
  // name find a matrix.
  Publish(identity);
}

ProjectiveLightMapManager::~ProjectiveLightMapManager() {
  // An older manager destroyed after a newer one was made must not unregister the newer one, hence
  // the comparison. When the newest goes, the pointer becomes null even if an older one is still
  // alive.
  if (g_instance == this) g_instance = nullptr;
}

ProjectiveLightMapManager* ProjectiveLightMapManager::Instance() { return g_instance; }

void ProjectiveLightMapManager::Publish(const float matrix[16]) {
  // The copy is kept even without a driver, so GetMatrix still returns the latest matrix.
  std::copy(matrix, matrix + 16, matrix_);
  if (Driver* driver = Driver::Instance()) {
    driver->SetGlobalParameter(String(kMatrixName), Floats(kiv::video::kParamMat4, matrix, 16));
  }
}

// Runs at construction and again at the start of every render. Without a driver it returns early
// and leaves the target pointer as it was.
void ProjectiveLightMapManager::Init() {
  Driver* driver = Driver::Instance();
  if (!driver) return;
  renderTarget_ = driver->GetRenderTarget(String(kTargetName));
  if (renderTarget_) {
    if (const std::shared_ptr<kiv::video::Texture>& texture = renderTarget_->GetColorTexture()) {
      ClearTexture(*texture);
    } else {
      // The target is kept although it has no texture to clear: the error is logged and the
      // function returns without creating a replacement.
      KIV_LOG(kiv::kLogError, "Empty projectiveLight color texture");
    }
    return;
  }
  renderTarget_ = driver->CreateRenderTarget();
  if (!renderTarget_) return;
  renderTarget_->Create(String(kTargetName), String(kTargetFormat), kiv::SizeU32{kSize, kSize});
  renderTarget_->SetClearColorEnabled(false);
  renderTarget_->SetClearDepthEnabled(false);
  renderTarget_->SetClearColor(kClear[0], kClear[1], kClear[2], 1.0f);
  // Registers the new target with the driver, so that the next Init finds it by name and takes the
  // clearing branch above.
  driver->SetRenderTarget(renderTarget_, false);
}

void ProjectiveLightMapManager::Render() {
  // This call wipes the previous picture: the target made at construction is found again and its
  // texture is overwritten with black. The target's own colour clear is switched off, so without
  // this step old spots would stay.
  Init();
  RenderList* list = list_ ? list_ : RenderList::Instance();

  // Bounds of the lights: each one contributes the cube p +- r.
  const float s3[3] = {kUp[0] + kForward[0] + kRight[0], kUp[1] + kForward[1] + kRight[1],
                       kUp[2] + kForward[2] + kRight[2]};
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  const std::size_t count = list ? list->GlobalLightCount() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const LightData* light = list->UseGlobalLight(i);
    if (!light || light->type != LightData::kProjectiveGlobe) continue;
    for (int k = 0; k < 3; ++k) {
      const float a = light->position[k] - light->radius * s3[k];
      const float b = light->position[k] + light->radius * s3[k];
      // With negative signs in x and y the "minus" corner is the larger one there, so the two have
      // to be sorted. At x = 3 and r = 1, a is 4 and b is 2.
      const float mn = std::min(a, b), mx = std::max(a, b);
      // The first light replaces the initial zeros; merging with them would stretch the box to the
      // origin every time.
      lo[k] = any ? std::min(lo[k], mn) : mn;
      hi[k] = any ? std::max(hi[k], mx) : mx;
    }
    any = true;
  }
  if (!any) {
    // Without lights a box from -1 to 1 keeps the camera and its matrix well defined.
    for (int k = 0; k < 3; ++k) lo[k] = -1.0f, hi[k] = 1.0f;
  }

  // The light camera: above the lights, looking straight down, up along (0, -1, 0).
  const float diagonal[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  // Half the diagonal is the radius of a sphere around the box, so a view of that half-height
  // holds every light. Raising the camera by s + 2 leaves at least 2 units between it and the top
  // of the box. A single light of radius 1 gives s = sqrt(3), about 1.73.
  const float s = Vector3::Length(diagonal) / 2;
  const float position[3] = {(lo[0] + hi[0]) / 2 + kUp[0] * (s + 2), (lo[1] + hi[1]) / 2 + kUp[1] * (s + 2),
                             (lo[2] + hi[2]) / 2 + kUp[2] * (s + 2)};
  float d[3] = {kUp[0], kUp[1], kUp[2]}, u[3] = {kForward[0], kForward[1], kForward[2]};
  Vector3::Normalise(d);
  Vector3::Normalise(u);
  float r[3], t[3];
  Vector3::Cross(d, u, r);
  Vector3::Normalise(r);
  Vector3::Cross(r, d, t);
  float rotation[4];
  // The rows are where the camera's x, y and z axes end up in the world. Forward is -y, so the
  // view runs along -d, straight down, and t equals (0, -1, 0) as the up direction. Swapping rows
  // would turn the map away from the published matrix.
  kiv::Quaternion::FromRotationRows(r, d, t, rotation);
  camera_ = kiv::scene::Camera(position, rotation);
  const kiv::SizeU32 size = renderTarget_ ? renderTarget_->GetSize() : kiv::SizeU32{kSize, kSize};
  // Lights of zero radius at one point give s = 0; the near plane distance serves as a lower limit
  // so the projection does not divide by zero.
  camera_.SetOrthographic(true, std::max(s, camera_.nearPlane));
  camera_.SetViewport(0, 0, size.width, size.height);
  camera_.UpdateMatrices();

  // Clip space to texture space.
  const float* vp = camera_.viewProjection;
  float biased[16];
  // Maps -1..1 to 0..1 by adding half of the w column to half of each other column. The first
  // three rows have w = 0 and are merely halved; the translation row has w = 1 and gains the 0.5
  // offset.
  for (int i = 0; i < 4; ++i) {
    const float x = vp[4 * i], y = vp[4 * i + 1], z = vp[4 * i + 2], w = vp[4 * i + 3];
    biased[4 * i] = 0.5f * x + 0.5f * w;
    biased[4 * i + 1] = 0.5f * y + 0.5f * w;
    biased[4 * i + 2] = 0.5f * z + 0.5f * w;
    biased[4 * i + 3] = w;
  }
  Publish(biased);

  if (any) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With an identity transform and no camera, the corners at -1 and 1 are already clip
    // coordinates. Every light draws the same quad; its place and size travel in the material
    // parameters below.
    painter_.SetTransform(identity);
    painter_.SetCamera(nullptr);
    if (Driver* driver = Driver::Instance()) driver->AddView(nullptr);
    kiv::video::Material material;
    material.SetTechnique(String(kTechnique));
    using kiv::video::PainterVertex;
    const PainterVertex corners[4] = {{-1, -1, 0, 0, 0, 0xFFFFFFFFu, 1},
                                      {1, -1, 0, 1, 0, 0xFFFFFFFFu, 1},
                                      {1, 1, 0, 1, 1, 0xFFFFFFFFu, 1},
                                      {-1, 1, 0, 0, 1, 0xFFFFFFFFu, 1}};
    for (std::size_t i = 0; i < count; ++i) {
      const LightData* light = list->UseGlobalLight(i);
      if (!light || light->type != LightData::kProjectiveGlobe) continue;
      float centre[4], edge[4];
      // Uses the unbiased matrix, because the quad is in clip space, not in texture space.
      Transform(vp, light->position, centre);
      const float pEdge[3] = {light->position[0] + light->radius * kForward[0],
                              light->position[1] + light->radius * kForward[1],
                              light->position[2] + light->radius * kForward[2]};
      Transform(vp, pEdge, edge);
      const float dx = edge[0] - centre[0], dy = edge[1] - centre[1], dz = edge[2] - centre[2];
      // The edge point lies in the plane facing the camera, so this is the light's radius divided
      // by the view's half-height: 1 / sqrt(3), about 0.58, for a lone light of radius 1. An
      // orthographic view keeps w at 1, so no division is needed.
      const float radius = std::sqrt(dx * dx + dy * dy + dz * dz);
      material.SetParameterByName(0, String("pos"), Floats(kiv::video::kParamVec2, centre, 2));
      material.SetParameterByName(0, String("radius"), Floats(kiv::video::kParamFloat, &radius, 1));
      material.SetParameterByName(0, String("color"), Floats(kiv::video::kParamVec3, light->diffuse, 3));
      material.SetParameterByName(0, String("power"), Floats(kiv::video::kParamFloat, &light->power, 1));
      material.SetParameterByName(0, String("intensity"), Floats(kiv::video::kParamFloat, &light->intensity, 1));
      painter_.SetMaterial(material);
      painter_.DrawQuad(corners[0], corners[1], corners[2], corners[3]);
    }
  }
  painter_.Flush();
  dirty = 0;
}
