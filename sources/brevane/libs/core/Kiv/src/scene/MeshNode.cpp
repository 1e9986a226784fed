/*
 * Draws the submeshes of one mesh body, either rigidly under a node or skinned by bones on the GPU
 * or CPU. Submit culls the mesh, then takes each submesh through DrawableItem, which calls
 * EnsureSubMesh to attach geometry and material when they are missing or outdated, and hands the
 * render item to the driver. Bounds are cached behind boundsStamp and refreshed by UpdateBounds
 * before they are used for culling or sorting. For CPU skinning, submission only copies the bone
 * matrices and queues a callback; SkinDrawCallback::Run writes the vertices when the draw is
 * executed. Trim gives back the attachments of submeshes that have not been drawn for a while.
 */
#include "scene/MeshNode.h"

#include <algorithm>
#include <cmath>

#include "core/Matrix4.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "scene/Node.h"
#include "scene/RenderQueue.h"
#include "scene/SubMesh.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/technique/Material.h"

namespace kiv::scene {

namespace {

// Channel of the render lane: a draw callback on it runs when the driver executes the draw.

void SetUnitBox(float box[6]) {
  for (int c = 0; c < 3; ++c) {
    box[c] = -1;
    box[3 + c] = 1;
  }
}

// While any is false the first point sets both ends, so the box may come in uninitialised; it
// stays unwritten if no point is ever added.
void GrowBox(const float p[3], float box[6], bool& any) {
  for (int c = 0; c < 3; ++c) {
    if (!any || p[c] < box[c]) box[c] = p[c];
    if (!any || p[c] > box[3 + c]) box[3 + c] = p[c];
  }
  any = true;
}

// p . m for a point (row vector, translation in row 3).
void TransformPoint(const float p[3], const float* m, float out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// Grows the box by the eight corners of (lo, hi) under the matrix.
void AddBox(const float lo[3], const float hi[3], const float* m, float box[6], bool& any) {
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of corner choose the high end for x, y and z: corner 5 is (hi x, lo y, hi z). All
    // eight are needed because a rotation can make any of them an extreme.
    const float p[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]};
    float q[3];
    TransformPoint(p, m, q);
    GrowBox(q, box, any);
  }
}

// Sphere of a box: its centre and half its diagonal.
float BoxSphere(const float box[6], float centre[3]) {
  // For a box from -1 to 1 on each axis the squares sum to 12, so the radius is about 1.73.
  float squared = 0;
  for (int c = 0; c < 3; ++c) {
    centre[c] = (box[c] + box[3 + c]) / 2;
    squared += (box[3 + c] - box[c]) * (box[3 + c] - box[c]);
  }
  return std::sqrt(squared) / 2;
}

// With row vectors, row r is the image of local axis r, so its length is the scale along that
// axis.
float RowLength(const float* m, int row) {
  return std::sqrt(m[row * 4] * m[row * 4] + m[row * 4 + 1] * m[row * 4 + 1] + m[row * 4 + 2] * m[row * 4 + 2]);
}

// The node's world matrix after bringing it up to date; identity for a missing node.
const float* WorldOf(Node* node) {
  if (!node) return kIdentityMatrix.data();
  node->UpdateWorld();
  return node->worldMatrix;
}

void SetSphere(video::RenderItem& item, const float centre[3], float radius) {
  std::copy(centre, centre + 3, item.sphereCentre);
  item.sphereRadius = radius;
  item.flags = static_cast<std::uint8_t>(item.flags & ~video::RenderItem::kFlagIgnoreDistance);
}

void SetLevel(video::RenderItem& item, std::int32_t level) {
  // Only the bits under kLodMask are replaced; the other flags survive, and a level too large for
  // the mask loses its upper bits.
  item.flags = static_cast<std::uint8_t>((item.flags & ~video::RenderItem::kLodMask) |
                                         (static_cast<std::uint32_t>(level) & video::RenderItem::kLodMask));
}

}  // namespace

// --- rigid mesh node ------------------------------------------------------------------------------

MeshNode::MeshNode(ModelMesh* mesh, std::shared_ptr<MeshBody> meshBody) : owner(mesh), body(std::move(meshBody)) {
  // Entry i belongs to submesh i of the body for the node's whole life; without a body there are
  // no entries.
  entries.resize(body ? body->subMeshes.size() : 0);
  Model* model = GetModel();
  if (!model || !model->data) return;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::int32_t m = model->data->FindMaterial(body->subMeshes[i]->material);
    if (m < 0 || static_cast<std::size_t>(m) >= model->materials.size()) continue;
    entries[i].materialIndex = m;
    // This points into the model's material table, so that element must stay in place as long as
    // the node uses it.
    entries[i].material = &model->materials[static_cast<std::size_t>(m)];
  }
}

MeshNode::~MeshNode() {
  // ReleaseItem is called rather than ReleaseSubMesh, because the derived part of a skinned node
  // is already destroyed when this destructor runs.
  for (std::size_t i = 0; i < entries.size(); ++i) ReleaseItem(i);
}

Model* MeshNode::GetModel() const { return owner ? owner->owner : nullptr; }
Node* MeshNode::GetNode() const { return owner ? owner->attach : nullptr; }
bool MeshNode::IsSkinned() const { return body && body->skinned; }
SubMesh* MeshNode::GetSubMesh(std::size_t i) const {
  return body && i < body->subMeshes.size() ? body->subMeshes[i].get() : nullptr;
}

bool MeshNode::IsCpuSkinned(std::size_t index) const {
  const SubMesh* sub = GetSubMesh(index);
  return IsSkinned() && sub && !sub->UsesHardwareSkinning();
}

void MeshNode::GetLocalBounds(float box[6]) const {
  if (!body) {
    SetUnitBox(box);
    return;
  }
  std::copy(body->boundsMin, body->boundsMin + 3, box);
  std::copy(body->boundsMax, body->boundsMax + 3, box + 3);
}

void MeshNode::GetWorldBounds(float box[6]) {
  float local[6];
  // The qualified call takes the body's own box even when the object is a SkinnedMeshNode, whose
  // override would merge bone boxes instead.
  MeshNode::GetLocalBounds(local);
  bool any = false;
  AddBox(local, local + 3, WorldOf(GetNode()), box, any);
}

void MeshNode::UpdateBounds() { UpdateRigidBounds(); }

void MeshNode::UpdateRigidBounds() {
  // The node is brought up to date before its version is read, so that a node moved since the
  // last refresh is not taken for unchanged.
  Node* node = GetNode();
  const float* world = WorldOf(node);
  const std::uint32_t stamp = node ? node->worldVersion : 0;
  // An unchanged world version means box, centres and radius still hold, so repeated calls within
  // a frame cost only the node update.
  if (stamp == boundsStamp) return;
  boundsStamp = stamp;
  float local[6];
  MeshNode::GetLocalBounds(local);
  bool any = false;
  AddBox(local, local + 3, world, worldBox, any);
  // Each submesh gets its own centre, but the radius computed below is shared by the whole mesh.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (const SubMesh* sub = GetSubMesh(i)) TransformPoint(sub->centre, world, entries[i].centre);
  }
  radius = BoxSphere(worldBox, centre);
}

void MeshNode::PrepareSubMesh(std::size_t index) { PrepareRigid(index); }

void MeshNode::PrepareRigid(std::size_t index) {
  SubMesh* sub = GetSubMesh(index);
  if (!sub) return;
  SubMeshEntry& entry = entries[index];
  video::RenderItem& item = entry.item;
  // A ready item is left untouched, so whoever wants new geometry attached must release the item
  // first, as EnsureSubMesh does.
  if (item.IsReady()) return;
  // The count has to fit 16 bits and be at least one: 0 copies become 1 and 70000 become 65535.
  item.instanceCount = static_cast<std::uint16_t>(std::clamp<std::uint32_t>(sub->copies, 1, 0xFFFF));
  const float* world = WorldOf(GetNode());
  std::copy(world, world + 16, item.world.begin());
  item.flags = static_cast<std::uint8_t>(item.flags & ~video::RenderItem::kFlagRefreshWorld);
  AttachItem(index, *sub, sub->GetGeometry());
}

void MeshNode::AttachItem(std::size_t index, const SubMesh& sub, const std::shared_ptr<video::Geometry>& geometry) {
  SubMeshEntry& entry = entries[index];
  video::RenderItem& item = entry.item;
  item.SetMaterial(entry.material);
  item.SetGeometry(geometry);
  SetSphere(item, entry.centre, radius);
  item.firstIndex = 0;
  item.indexCount = static_cast<std::int32_t>(sub.indexCount);
  // The two owner values are this class's bookkeeping: EnsureSubMesh compares the first with the
  // submesh's generation, and Trim reads the second as the frame of last use.
  item.ownerValues[0] = static_cast<std::int32_t>(sub.generation);
  item.ownerValues[1] = static_cast<std::int32_t>(video::Driver::CurrentFrameNumber());
}

void MeshNode::ReleaseItem(std::size_t index) {
  video::RenderItem& item = entries[index].item;
  if (!item.IsReady()) return;
  item.SetGeometry(nullptr);
  item.SetMaterial(nullptr);
}

void MeshNode::ReleaseSubMesh(std::size_t index) { ReleaseItem(index); }

void MeshNode::EnsureSubMesh(std::size_t index) {
  const SubMesh* sub = GetSubMesh(index);
  if (!sub) return;
  const video::RenderItem& item = entries[index].item;
  // If the submesh has gone from generation 3 to 4, an item still stamped 3 is rebuilt. The
  // release must precede the prepare, which would otherwise find the item ready and do nothing.
  if (item.IsReady() && item.ownerValues[0] == static_cast<std::int32_t>(sub->generation)) return;
  ReleaseSubMesh(index);
  PrepareSubMesh(index);
}

bool MeshNode::HoldsSubMesh(std::size_t index) { return entries[index].item.IsReady(); }

// An age of 0 releases whatever is held. Otherwise a submesh must have been idle for at least age
// frames: stamped 100 with age 30, it is kept at frame 120 and released at 130. Returns whether
// anything was released.
bool MeshNode::Trim(std::uint32_t age) {
  const std::uint32_t now = video::Driver::CurrentFrameNumber();
  bool any = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!HoldsSubMesh(i)) continue;
    const auto stamp = static_cast<std::uint32_t>(entries[i].item.ownerValues[1]);
    // A stamp ahead of the current frame counts as idle for 0 frames, where the unsigned
    // subtraction would wrap to a huge age.
    const std::uint32_t idle = now >= stamp ? now - stamp : 0;
    if (age != 0 && idle < age) continue;
    ReleaseSubMesh(i);
    any = true;
  }
  return any;
}

std::int32_t MeshNode::DrawLevel() const {
  const Model* model = GetModel();
  if (!model) return 1;
  if (model->lodBias == 0) return model->lod;
  const std::int32_t count = model->data ? model->data->lodCount : 1;
  // With a bias the level is held between 1 and the model's level count: for lod 2 and 4 levels, a
  // bias of -3 gives 1 and a bias of 5 gives 4. Without a bias lod is returned unclamped.
  return std::min(count, std::max(model->lod + model->lodBias, 1));
}

void MeshNode::CountDraw(std::size_t index) {
  Model* model = GetModel();
  const SubMesh* sub = GetSubMesh(index);
  if (!model || !sub) return;
  // Both counters are 16 bits wide and wrap past 65535.
  model->drawnTriangles = static_cast<std::uint16_t>(model->drawnTriangles + sub->indexCount / 3);
  model->drawCalls = static_cast<std::uint16_t>(model->drawCalls + 1);
}

// Starts from the model's cull state and refines it for this mesh, cheapest tests first; cullState
// keeps the outcome. Outside a rendering queue the mesh passes without a test. testBox asks for
// the tighter world box test after the sphere test.
bool MeshNode::PassesCulling(bool testBox) {
  Model* model = GetModel();
  cullState = static_cast<std::uint8_t>(model ? model->cullState : 0);
  RenderQueue* queue = RenderQueue::LastRendering();
  if (!queue || queue->rendering == 0) return true;
  UpdateBounds();
  if ((queue->flags & RenderQueue::kSmallObjectCulling) && model && model->distanceCullable &&
      radius <= queue->smallRadius) {
    ++SceneStatistics::counters[SceneStatistics::kCulledByDistance];
    cullState = Renderable::kCulled;
    return false;
  }
  Camera* camera = queue->GetCullCamera();
  // Only a model that straddles the frustum needs its meshes tested one by one; a model wholly in
  // or out has already settled the question for them.
  if ((queue->flags & RenderQueue::kFrustumCulling) && cullState == Renderable::kIntersecting && camera) {
    Frustum& frustum = camera->GetFrustum();
    FrustumTest result = frustum.IntersectsSphere(centre, radius);
    // The result is stored by value, so the state constants of Renderable have to keep the same
    // numbering as FrustumTest.
    cullState = static_cast<std::uint8_t>(result);
    if (result == FrustumTest::Outside) return false;
    if (testBox && result == FrustumTest::Intersecting) {
      result = frustum.IntersectsBox(worldBox);
      cullState = static_cast<std::uint8_t>(result);
      if (result == FrustumTest::Outside) return false;
    }
  }
  if (queue->flags & RenderQueue::kOcclusionCulling) {
    ++SceneStatistics::counters[SceneStatistics::kVisibilityTests];
    if (queue->Occluded(centre, radius)) {
      ++SceneStatistics::counters[SceneStatistics::kCulledByOccluders];
      cullState = Renderable::kCulled;
      return false;
    }
    cullState = Renderable::kVisible;
  }
  if (queue->flags & RenderQueue::kSizeCulling) {
    if (model && model->sizeCullable) {
      // The node's own distance: from the culling camera to the node's sphere centre.
      float distance = -1;
      if (camera) {
        float squared = 0;
        for (int c = 0; c < 3; ++c) squared += (centre[c] - camera->position[c]) * (centre[c] - camera->position[c]);
        distance = std::sqrt(squared);
      }
      if (queue->ProjectedSizeCulls(radius, distance)) {
        cullState = Renderable::kCulled;
        return false;
      }
    }
    cullState = Renderable::kVisible;
  } else if (cullState == Renderable::kCulled) {
    return false;
  }
  return true;
}

video::RenderItem* MeshNode::DrawableItem(std::size_t index, std::int32_t frame, const video::Driver& driver) {
  const SubMesh* sub = GetSubMesh(index);
  SubMeshEntry& entry = entries[index];
  if (!sub || sub->requestedMask == 0 || !entry.enabled) return nullptr;
  EnsureSubMesh(index);
  video::RenderItem& item = entry.item;
  // The stamp is set before the pass check, so a submesh that this pass leaves out still counts as
  // used for Trim.
  item.ownerValues[1] = frame;
  // Readiness is tested first because a released item has no material to read the pass mask from.
  if (!item.IsReady() || (item.material->passMask & driver.passMask) == 0) return nullptr;
  return &item;
}

void MeshNode::Submit() {
  video::Driver* driver = video::Driver::Instance();
  if (!driver || !GetModel() || !body) return;
  if (!PassesCulling(true)) return;
  UpdateBounds();  // outside a render queue the sort spheres still follow the node
  const float* world = WorldOf(GetNode());
  const auto frame = static_cast<std::int32_t>(video::Driver::CurrentFrameNumber());
  const std::int32_t level = DrawLevel();
  // Runs from the last submesh to the first; the decrement inside the condition ends the loop
  // after index 0 without wrapping the unsigned counter.
  for (std::size_t i = entries.size(); i-- > 0;) {
    video::RenderItem* drawable = DrawableItem(i, frame, *driver);
    if (!drawable) continue;
    video::RenderItem& item = *drawable;
    const SubMesh* sub = GetSubMesh(i);
    SetSphere(item, entries[i].centre, radius);
    const bool quantised = (sub->formatFlags & 3) != 0;
    // Quantised positions need the submesh's offset and scale folded into the transform.
    // CPU-skinned vertices are written as floats by SkinDrawCallback::Run and take the plain world
    // matrix.
    if (quantised && !IsCpuSkinned(i)) {
      item.SetTransform(world, sub->positionOffset, sub->positionScale);
    } else {
      std::copy(world, world + 16, item.world.begin());
      item.flags = static_cast<std::uint8_t>(item.flags & ~video::RenderItem::kFlagRefreshWorld);
    }
    SetLevel(item, level);
    if (driver->SubmitItem(&item)) CountDraw(i);
  }
}

// --- skinned mesh node ----------------------------------------------------------------------------

SkinnedMeshNode::SkinnedMeshNode(ModelMesh* mesh, std::shared_ptr<MeshBody> meshBody)
    : MeshNode(mesh, std::move(meshBody)) {
  // For a body without skinning skins stays empty, and the overrides below fall back to the rigid
  // versions.
  if (!IsSkinned()) return;
  Model* model = GetModel();
  skins.resize(entries.size());
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const SubMesh* sub = GetSubMesh(i);
    SkinRecord& record = skins[i];
    record.bones.resize(sub->boneCount);
    record.boneMatrices.resize(sub->boneCount);
    for (std::uint32_t b = 0; b < sub->boneCount; ++b) {
      // A bone naming a node outside the model's table stays null and is skipped everywhere.
      record.bones[b] = model ? model->GetNode(sub->BoneNode(b)) : nullptr;
      std::copy(kIdentityMatrix.begin(), kIdentityMatrix.end(), record.boneMatrices[b].begin());
    }
    // Only CPU-skinned submeshes get a callback, and SubmitCpuSkinned uses it without a null
    // check, so the answer of UsesHardwareSkinning must not change during the node's life.
    if (!sub->UsesHardwareSkinning())
      record.callback = std::make_shared<SkinDrawCallback>(this, static_cast<std::int32_t>(i));
  }
}

SkinnedMeshNode::~SkinnedMeshNode() {
  for (std::size_t i = 0; i < skins.size(); ++i) {
    // A draw job may still hold the callback: it must find no node.
    if (skins[i].callback) skins[i].callback->node = nullptr;
    if (SubMeshBinding* binding = HeldBinding(i); binding && binding->owner == this) binding->lastUsedFrame = 0;
  }
  skins.clear();
}

// The binding belongs to the submesh, which may have dropped it since. The stored pointer is
// therefore only compared with the submesh's current bindings, and is forgotten when it is not
// among them. Callers still compare owner, because another node may have taken the binding over.
SubMeshBinding* SkinnedMeshNode::HeldBinding(std::size_t index) {
  if (index >= skins.size() || !skins[index].binding) return nullptr;
  if (const SubMesh* sub = GetSubMesh(index)) {
    for (const auto& binding : sub->bindings) {
      if (binding.get() == skins[index].binding) return skins[index].binding;
    }
  }
  skins[index].binding = nullptr;
  return nullptr;
}

void SkinnedMeshNode::GetLocalBounds(float box[6]) const {
  if (!IsSkinned()) {
    MeshNode::GetLocalBounds(box);
    return;
  }
  // The boxes are merged as they come from the submesh, with no bone transform applied;
  // GetWorldBounds is the version that follows the pose.
  bool any = false;
  for (const auto& sub : body->subMeshes) {
    for (std::uint32_t b = 0; b < sub->boneCount; ++b) {
      float lo[3], hi[3];
      sub->BoneBox(b, lo, hi);
      GrowBox(lo, box, any);
      GrowBox(hi, box, any);
    }
  }
  if (!any) SetUnitBox(box);
}

void SkinnedMeshNode::GetWorldBounds(float box[6]) {
  if (!IsSkinned()) {
    MeshNode::GetWorldBounds(box);
    return;
  }
  bool any = false;
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const SubMesh* sub = GetSubMesh(i);
    for (std::uint32_t b = 0; b < sub->boneCount; ++b) {
      Node* bone = skins[i].bones[b];
      if (!bone) continue;
      float lo[3], hi[3];
      sub->BoneBox(b, lo, hi);
      AddBox(lo, hi, WorldOf(bone), box, any);
    }
  }
  if (!any) SetUnitBox(box);
}

void SkinnedMeshNode::UpdateBounds() {
  Model* model = GetModel();
  if (!IsSkinned() || !model) {
    UpdateRigidBounds();
    return;
  }
  // Bones can move while the mesh's own node stands still, so the stamp here is the model's change
  // counter and not a node version.
  if (model->changeCounter == boundsStamp) return;
  boundsStamp = model->changeCounter;
  bool any = false;
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const SubMesh* sub = GetSubMesh(i);
    float sum[3] = {0, 0, 0};
    std::uint32_t count = 0;
    for (std::uint32_t b = 0; b < sub->boneCount; ++b) {
      Node* bone = skins[i].bones[b];
      if (!bone) continue;
      const float* m = WorldOf(bone);
      const std::uint16_t index = sub->BoneNode(b);
      const float e = model->data && index < model->data->nodes.size() ? model->data->nodes[index].radius : 0.0f;
      // The bone's radius is scaled per axis: a radius of 0.5 under a scale of (2,1,1) reaches 1,
      // 0.5 and 0.5 from the bone's origin.
      const float extent[3] = {e * RowLength(m, 0), e * RowLength(m, 1), e * RowLength(m, 2)};
      const float* p = m + 12;
      float corner[3];
      for (int c = 0; c < 3; ++c) corner[c] = p[c] + extent[c];
      GrowBox(p, worldBox, any);
      GrowBox(corner, worldBox, any);
      for (int c = 0; c < 3; ++c) corner[c] = p[c] - extent[c];
      GrowBox(corner, worldBox, any);
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
      ++count;
    }
    // The centre is the average of the bone origins; a submesh with no resolved bone keeps its
    // previous centre.
    if (count != 0) {
      for (int c = 0; c < 3; ++c) entries[i].centre[c] = sum[c] / static_cast<float>(count);
    }
  }
  // The floor of 0.5 keeps a mesh whose bones have zero radius, or all sit at one point, from
  // shrinking to an empty sphere.
  radius = std::max(BoxSphere(worldBox, centre), 0.5f);
}

void SkinnedMeshNode::PrepareSubMesh(std::size_t index) {
  SubMesh* sub = GetSubMesh(index);
  if (!sub) return;
  if (!IsCpuSkinned(index)) {
    PrepareRigid(index);
    if (!IsSkinned()) return;
    // The bone matrices carry the whole transform.
    video::RenderItem& item = entries[index].item;
    item.variantFlags = static_cast<std::uint8_t>(sub->influences & 0xFF);
    std::copy(kIdentityMatrix.begin(), kIdentityMatrix.end(), item.world.begin());
    item.flags = static_cast<std::uint8_t>(item.flags | video::RenderItem::kFlagRefreshWorld);
    return;
  }
  SkinRecord& record = skins[index];
  // A binding still owned by this node is kept, so calling this again does not force the vertices
  // to be skinned anew.
  if (const SubMeshBinding* held = HeldBinding(index); held && held->owner == this && held->geometry) return;
  record.binding = sub->GetBinding(this);
  // When no binding is handed out the item stays unattached, and DrawableItem leaves the submesh
  // out of this draw.
  if (!record.binding) return;
  AttachItem(index, *sub, record.binding->geometry);
  record.versionSum = 0;  // the next draw skins again
}

void SkinnedMeshNode::ReleaseSubMesh(std::size_t index) {
  if (!IsCpuSkinned(index)) {
    ReleaseItem(index);
    return;
  }
  // The item is cleared without asking whether it is ready, because a binding may be held even
  // when the item is not.
  video::RenderItem& item = entries[index].item;
  item.SetGeometry(nullptr);
  item.SetMaterial(nullptr);
  // Free the binding for other owners, unless another owner has taken it over already.
  if (SubMeshBinding* binding = HeldBinding(index); binding && binding->owner == this) binding->lastUsedFrame = 0;
  skins[index].binding = nullptr;
  skins[index].versionSum = 0;
}

void SkinnedMeshNode::EnsureSubMesh(std::size_t index) {
  const SubMesh* sub = GetSubMesh(index);
  if (!sub) return;
  if (!IsCpuSkinned(index)) {
    MeshNode::EnsureSubMesh(index);
    return;
  }
  const video::RenderItem& item = entries[index].item;
  SubMeshBinding* held = HeldBinding(index);
  // The binding is checked along with the item: another node may have taken it over since the last
  // draw, and its vertices would then show that node's pose.
  if (!item.IsReady() || item.ownerValues[0] != static_cast<std::int32_t>(sub->generation) || !held ||
      held->owner != this || !held->geometry) {
    ReleaseSubMesh(index);
    PrepareSubMesh(index);
    held = HeldBinding(index);
  }
  // The frame stamp marks the binding as in use; a release sets it to 0 instead.
  if (held) held->lastUsedFrame = video::Driver::CurrentFrameNumber();
}

bool SkinnedMeshNode::HoldsSubMesh(std::size_t index) {
  // A held binding counts even with an unready item, so that Trim can give it back.
  if (IsCpuSkinned(index) && HeldBinding(index)) return true;
  return MeshNode::HoldsSubMesh(index);
}

void SkinnedMeshNode::Submit() {
  video::Driver* driver = video::Driver::Instance();
  if (!IsSkinned()) {
    MeshNode::Submit();
    return;
  }
  if (!driver || !GetModel()) return;
  if (!PassesCulling(false)) return;
  UpdateBounds();
  const auto frame = static_cast<std::int32_t>(video::Driver::CurrentFrameNumber());
  const std::int32_t level = DrawLevel();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    video::RenderItem* item = DrawableItem(i, frame, *driver);
    if (!item) continue;
    // Submeshes of a skinned mesh share the node's sphere, unlike rigid ones, which use their own
    // centres.
    SetSphere(*item, centre, radius);
    SetLevel(*item, level);
    if (IsCpuSkinned(i)) {
      SubmitCpuSkinned(i);
    } else {
      SubmitGpuSkinned(i);
    }
  }
}

void SkinnedMeshNode::SubmitGpuSkinned(std::size_t index) {
  ++SceneStatistics::counters[SceneStatistics::kGpuSkinnedSubmissions];
  const SubMesh* sub = GetSubMesh(index);
  SkinRecord& record = skins[index];
  video::RenderItem& item = entries[index].item;
  const bool quantised = (sub->formatFlags & 3) != 0;
  item.boneMatrices.resize(record.bones.size());
  for (std::size_t b = 0; b < record.bones.size(); ++b) {
    const float* world = WorldOf(record.bones[b]);
    std::copy(world, world + 16, record.boneMatrices[b].begin());
    float* skin = item.boneMatrices[b].data();
    sub->SkinMatrix(static_cast<std::uint32_t>(b), world, skin);
    // The item's world matrix is identity here, so the offset and scale of quantised positions go
    // into each bone matrix.
    if (quantised) video::RenderItem::FoldOffsetScale(skin, sub->positionOffset, sub->positionScale);
  }
  if (video::Driver::Instance()->SubmitJob(&item, nullptr, thread::kChannelRender)) CountDraw(index);
}

void SkinnedMeshNode::SubmitCpuSkinned(std::size_t index) {
  SkinRecord& record = skins[index];
  video::RenderItem& item = entries[index].item;
  // The sum of the bones' world versions stands for the pose: versions 3, 5 and 7 give 15, and one
  // moved bone makes it 16. Missing bones add nothing.
  std::uint32_t sum = 0;
  for (Node* bone : record.bones) {
    if (!bone) continue;
    bone->UpdateWorld();
    sum += bone->worldVersion;
  }
  // The matrices are copied now because Run reads them from the record later. Run alone stores the
  // new sum, so until it has run the next submission copies them again.
  if (static_cast<std::int32_t>(sum) != record.versionSum) {
    for (std::size_t b = 0; b < record.bones.size(); ++b) {
      const float* world = WorldOf(record.bones[b]);
      std::copy(world, world + 16, record.boneMatrices[b].begin());
    }
  }
  SkinDrawCallback& callback = *record.callback;
  callback.ReleasePending();
  callback.geometry = item.geometry;
  callback.versionSum = static_cast<std::int32_t>(sum);
  if (video::Driver::Instance()->SubmitJob(&item, record.callback, thread::kChannelRender)) CountDraw(index);
}

// --- draw callback --------------------------------------------------------------------------------

bool SkinDrawCallback::Run() {
  // Moving the pointer out means the callback stops holding the geometry once this run ends.
  std::shared_ptr<video::GLES20Geometry> target = std::move(geometry);
  SkinnedMeshNode* owner = node;
  // The node is null once its destructor has run; the job then finishes without touching any
  // vertices.
  if (!owner || !target || !owner->IsSkinned() || subMesh < 0 ||
      static_cast<std::size_t>(subMesh) >= owner->skins.size())
    return true;
  const auto index = static_cast<std::size_t>(subMesh);
  const SubMesh* sub = owner->GetSubMesh(index);
  SkinRecord& record = owner->skins[index];
  const video::Material* material = owner->entries[index].material;
  // A stream is written only if both the material and the submesh ask for it; without a material
  // just the positions are.
  const std::uint32_t mask = (material ? material->attributeMask : 0) & sub->requestedMask;
  // The same pose is skinned again only for streams not yet written: if normals were done and
  // tangents are now wanted too, a bit is left over and the work is repeated.
  if (versionSum == record.versionSum && (mask & ~record.streamMask) == 0) return true;
  record.versionSum = versionSum;
  // The mask is replaced, not merged, since streams left out of this run still hold an older pose.
  record.streamMask = mask;

  const auto& names = SubMesh::StreamNames();
  const std::int32_t positions = target->FindStream(names[0]);
  if (positions < 0) return true;
  SkinTarget out;
  out.positionStride = target->GetStream(positions).stride;
  out.positions = target->MapAttributeAs<float>(positions, true);
  if (mask & SubMesh::kNormals) {
    if (const std::int32_t normals = target->FindStream(names[1]); normals >= 0) {
      out.normalStride = target->GetStream(normals).stride;
      out.normals = target->MapAttributeAs<float>(normals, true);
    }
  }
  if (mask & SubMesh::kTangents0) {
    if (const std::int32_t tangents = target->FindStream(names[2]); tangents >= 0) {
      out.tangentStride = target->GetStream(tangents).stride;
      out.tangents = target->MapAttributeAs<float>(tangents, true);
    }
  }
  if (out.positions) {
    std::vector<const float*> matrices(record.boneMatrices.size());
    for (std::size_t b = 0; b < matrices.size(); ++b) matrices[b] = record.boneMatrices[b].data();
    // The smaller of the two vertex counts keeps the writes within the target's buffers.
    sub->SkinVertices(out, std::min<std::uint32_t>(sub->vertexCount, target->GetVertexCount()), matrices.data());
  }
  // Reached even when the positions could not be mapped, so that normals or tangents mapped above
  // are released.
  target->UnmapAll();
  return true;
}

}  // namespace kiv::scene
