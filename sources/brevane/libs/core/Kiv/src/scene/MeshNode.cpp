#include "scene/MeshNode.h"

#include <algorithm>

#include "scene/Model.h"
#include "scene/SubMesh.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Geometry.h"

namespace kiv::scene {

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kZero3[3] = {0, 0, 0};
constexpr float kOne3[3] = {1, 1, 1};

// Grows the box by the eight corners of (lo, hi) under the matrix (row vectors).
void AddBox(const float lo[3], const float hi[3], const float* m, float boxMin[3], float boxMax[3], bool& any) {
  for (int corner = 0; corner < 8; ++corner) {
    const float p[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]};
    for (int c = 0; c < 3; ++c) {
      const float v = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
      if (!any || v < boxMin[c]) boxMin[c] = v;
      if (!any || v > boxMax[c]) boxMax[c] = v;
    }
    any = true;
  }
}

std::uint32_t CurrentFrame() {
  video::Driver* driver = video::Driver::Instance();
  return driver ? driver->GetFrameNumber() : 0;
}

}  // namespace

MeshNode::MeshNode(Model* owner, std::shared_ptr<MeshBody> mesh_body, Node* attach)
    : model(owner), body(std::move(mesh_body)), node(attach) {
  const std::size_t count = SubMeshCount();
  materials.assign(count, -1);
  items.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (model && model->data) materials[i] = model->data->FindMaterial(body->subMeshes[i]->material);
  }
}

bool MeshNode::IsSkinned() const { return body && body->skinned; }
std::size_t MeshNode::SubMeshCount() const { return body ? body->subMeshes.size() : 0; }
SubMesh* MeshNode::GetSubMesh(std::size_t i) const { return i < SubMeshCount() ? body->subMeshes[i].get() : nullptr; }

void MeshNode::ComputeWorldBox(float boxMin[3], float boxMax[3]) const {
  bool any = false;
  if (IsSkinned()) {
    for (const auto& sub : body->subMeshes) {
      for (std::uint32_t b = 0; b < sub->boneCount; ++b) {
        const Node* bone = model->GetNode(sub->BoneNode(b));
        if (!bone) continue;
        float lo[3], hi[3];
        sub->BoneBox(b, lo, hi);
        AddBox(lo, hi, bone->worldMatrix, boxMin, boxMax, any);
      }
    }
  }
  if (!any && body) AddBox(body->boundsMin, body->boundsMax, node ? node->worldMatrix : kIdentity, boxMin, boxMax, any);
  for (int c = 0; c < 3; ++c) {
    if (boxMin[c] > boxMax[c]) std::swap(boxMin[c], boxMax[c]);
  }
}

bool MeshNode::SkinInto(SubMesh& sub, video::GLES20Geometry& target) const {
  std::vector<const float*> matrices(sub.boneCount, kIdentity);
  for (std::uint32_t b = 0; b < sub.boneCount; ++b) {
    if (const Node* bone = model->GetNode(sub.BoneNode(b))) matrices[b] = bone->worldMatrix;
  }
  SkinTarget out;
  const auto& names = SubMesh::StreamNames();
  const std::int32_t positions = target.FindStream(names[0]);
  if (positions < 0) return false;
  out.positionStride = target.GetStream(positions).stride;
  out.positions = target.MapAttributeAs<float>(positions, true);
  if (const std::int32_t normals = target.FindStream(names[1]); normals >= 0) {
    out.normalStride = target.GetStream(normals).stride;
    out.normals = target.MapAttributeAs<float>(normals, true);
  }
  if (const std::int32_t tangents = target.FindStream(names[2]); tangents >= 0) {
    out.tangentStride = target.GetStream(tangents).stride;
    out.tangents = target.MapAttributeAs<float>(tangents, true);
  }
  if (!out.positions) return false;
  sub.SkinVertices(out, std::min<std::uint32_t>(sub.vertexCount, target.GetVertexCount()), matrices.data());
  target.UnmapAll();
  return true;
}

void MeshNode::Submit() {
  video::Driver* driver = video::Driver::Instance();
  if (!driver || !model) return;
  for (std::size_t i = 0; i < SubMeshCount(); ++i) {
    SubMesh& sub = *body->subMeshes[i];
    const std::int32_t m = materials[i];
    if (m < 0 || static_cast<std::size_t>(m) >= model->materials.size()) continue;
    video::RenderItem& item = items[i];
    std::shared_ptr<video::GLES20Geometry> geometry;
    if (IsSkinned() && !sub.UsesHardwareSkinning()) {
      SubMeshBinding* binding = sub.GetBinding(this);
      if (!binding || !binding->geometry || !SkinInto(sub, *binding->geometry)) continue;
      geometry = binding->geometry;
      item.SetTransform(kIdentity, kZero3, kOne3);  // skinned into world space
      item.boneMatrices.clear();
      item.variantFlags = 0;
    } else {
      geometry = sub.GetGeometry();
      if (!geometry) continue;
      const bool quantised = (sub.formatFlags & 3) != 0;
      if (IsSkinned()) {
        // Skin matrix of each bone: its bind matrix, then its node's world matrix.
        item.boneMatrices.assign(sub.boneCount, {});
        for (std::uint32_t b = 0; b < sub.boneCount; ++b) {
          float bind[16];
          sub.BindMatrix(b, bind);
          const Node* bone = model->GetNode(sub.BoneNode(b));
          const float* world = bone ? bone->worldMatrix : kIdentity;
          for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
              item.boneMatrices[b][r * 4 + c] = bind[r * 4] * world[c] + bind[r * 4 + 1] * world[4 + c] +
                                                bind[r * 4 + 2] * world[8 + c] + bind[r * 4 + 3] * world[12 + c];
            }
          }
        }
        item.variantFlags = static_cast<std::uint8_t>(sub.influences > 4 ? 4 : sub.influences);
        item.SetTransform(kIdentity, quantised ? sub.positionOffset : kZero3, quantised ? sub.positionScale : kOne3);
      } else {
        item.SetTransform(node ? node->worldMatrix : kIdentity, quantised ? sub.positionOffset : kZero3,
                          quantised ? sub.positionScale : kOne3);
      }
    }
    item.SetGeometry(geometry);
    item.SetMaterial(&model->materials[static_cast<std::size_t>(m)]);
    item.firstIndex = 0;
    item.indexCount = static_cast<std::int32_t>(geometry->GetIndexCount());
    driver->SubmitJob(&item, nullptr, 0);
    ++model->drawCalls;
    model->drawnTriangles = static_cast<std::uint16_t>(model->drawnTriangles + geometry->GetIndexCount() / 3);
  }
}

void MeshNode::PrepareBinding(std::size_t i) {
  if (SubMesh* sub = GetSubMesh(i)) sub->GetBinding(this);
}

bool MeshNode::ReleaseBindings(std::uint32_t age) {
  const std::uint32_t now = CurrentFrame();
  bool any = false;
  for (std::size_t i = 0; i < SubMeshCount(); ++i) {
    for (auto& binding : body->subMeshes[i]->bindings) {
      if (binding->owner != this) continue;
      const std::uint32_t idle = now >= binding->lastUsedFrame ? now - binding->lastUsedFrame : 0;
      if (age != 0 && idle < age) continue;
      binding->owner = nullptr;
      binding->lastUsedFrame = 0;
      binding->geometry.reset();
      binding->source.reset();
      any = true;
    }
  }
  return any;
}

}  // namespace kiv::scene
