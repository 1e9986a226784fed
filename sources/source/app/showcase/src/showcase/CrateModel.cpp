#include "showcase/CrateModel.h"

#include <cmath>
#include <memory>

#include "Kob/KobNode.h"
#include "Kob/KobScene.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "scene/RenderQueue.h"
#include "stream/MemoryStream.h"

namespace app {
namespace {

// A unit cube around the origin: four vertices per face (each face its own uv square), two
// triangles per face wound to face outwards, drawn with the built-in checker texture.
KobSubMesh Cube(float half) {
  KobSubMesh s;
  s.EnsureStream(KobSubMesh::kPositions);
  s.EnsureStream(KobSubMesh::kUv0);
  s.Resize(24);
  // Per face: outward axis and sign; the two in-plane axes follow so that (u x v) points outwards.
  const int axes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  std::uint32_t v = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      const int a = axes[axis][sign > 0 ? 0 : 1], b = axes[axis][sign > 0 ? 1 : 0];
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int c = 0; c < 4; ++c) {
        auto& p = s.positions[v + c];
        p = {0, 0, 0};
        p[axis] = sign * half;
        p[a] = corners[c][0] * half;
        p[b] = corners[c][1] * half;
        s.uv[0][v + c] = {(corners[c][0] + 1) / 2, (corners[c][1] + 1) / 2};
      }
      s.triangles.push_back({v, v + 1, v + 2});
      s.triangles.push_back({v, v + 2, v + 3});
      v += 4;
    }
  }
  s.triangleCount = static_cast<std::uint32_t>(s.triangles.size());
  s.textures = {"#checker"};
  s.material = "crate";
  s.tag = 100;
  s.ComputeBounds();
  return s;
}

}  // namespace

bool CrateModel::Load() {
  KobScene scene;
  scene.tag = 100;
  scene.sceneTag = 100;
  auto body = std::make_unique<KobMeshNode>();
  body->name = "body";
  body->tag = 100;
  body->flags = 1;
  body->meshTag = 100;
  KobMeshLevel& level = body->levels.emplace_back();
  level.mesh.tag = 100;
  level.mesh.subMeshes.push_back(Cube(0.5f));
  level.mesh.ComputeBounds();
  scene.AddChild(std::move(body));

  auto stream = std::make_unique<kiv::MemoryStream>();
  if (!scene.Write(*stream, KobWriteOptions::GameLoader())) {
    KIV_LOG(kiv::kLogError, "[Showcase] the crate scene could not be written");
    return false;
  }
  stream->Seek(0);
  std::unique_ptr<kiv::IStream> file = std::move(stream);
  kiv::scene::ModelLoader& loader = kiv::scene::ModelLoader::Instance();
  model_ = loader.LoadFromStream(kiv::String("crate"), file, kiv::scene::ModelLoadParams{});
  if (!model_) return false;
  std::uint32_t cursor = 0;
  loader.Update(cursor, 0);
  return true;
}

void CrateModel::Draw(std::uint32_t width, std::uint32_t height, int frame) {
  if (!model_ || width == 0 || height == 0) return;
  kiv::scene::Node* body = model_->FindNode(kiv::String("body"));
  if (!body) return;
  // Spin about the vertical axis (z is up) and tip towards the viewer, bobbing as the painter's
  // runner does.
  const float t = static_cast<float>(frame) / 60.0f;
  const float spin = t * 2.0f, tip = 0.35f;
  const float qz[4] = {0, 0, std::sin(spin / 2), std::cos(spin / 2)};
  const float qx[4] = {std::sin(tip / 2), 0, 0, std::cos(tip / 2)};
  // Rotation qz then qx (row vectors: the local rotation comes first).
  float rotation[4];
  kiv::Quaternion::Multiply(qz, qx, rotation);
  const float position[3] = {-1.6f, 0, 0.9f + std::fabs(std::sin(t * 8.0f)) * 0.12f};
  body->SetPositionRotation(position, rotation);

  // The camera looks along -y with z up (the engine's camera axes at identity rotation).
  const float eye[3] = {0, 6, 0.6f}, identity[4] = {0, 0, 0, 1};
  kiv::scene::Camera camera(eye, identity);
  camera.SetViewport(0, 0, width - 1, height - 1);
  camera.SetAspect(static_cast<float>(width) / static_cast<float>(height));
  camera.SetNearPlane(0.5f);
  camera.SetFarPlane(100.0f);
  kiv::scene::RenderQueue queue;
  queue.SetCamera(&camera);
  queue.Add(model_);
  queue.Render();
}

void CrateModel::Release() {
  if (model_) kiv::scene::ModelLoader::Instance().Release(model_);
  model_ = nullptr;
  kiv::scene::ModelLoader::Destroy();
}

}  // namespace app
