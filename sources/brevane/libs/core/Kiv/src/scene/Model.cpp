/*
 * Builds a model instance from shared model data and carries it through a frame. The constructor
 * copies the materials, binds the nodes, creates a mesh node for each filled level slot and
 * resolves which one stands in at each level of detail. In a frame, Prepare refreshes node
 * transforms and the bounding sphere, PrepareDraw picks a level from that sphere's size on screen,
 * and Draw submits one mesh node per mesh at that level. Version counters let the costlier steps
 * be skipped: changeCounter guards the bounds, materialVersion the mesh flags and attribute masks.
 */
#include "scene/Model.h"

#include <algorithm>
#include <cmath>

#include "scene/RenderQueue.h"
#include "scene/SubMesh.h"
#include "video/Driver/Driver.h"

namespace kiv::scene {

// Screen sizes at which levels 1 to 4 give way to the next. The constructor copies them, so a
// later change reaches only models built afterwards.
std::array<float, 4> Model::defaultLodThresholds = {500, 250, 150, 70};
// Bit 1 admits rigid mesh nodes and bit 2 skinned ones; -1 admits both and 0 draws nothing.
std::int32_t Model::meshKindFilter = -1;

// Null data gives an empty model: the constructor returns before any list is filled, and the
// lookups then find nothing.
Model::Model(std::shared_ptr<ModelData> modelData) : data(std::move(modelData)) {
  changeCounter = 412;
  lodThresholds = defaultLodThresholds;
  if (!data) return;
  data->instances.push_back(this);
  materials.reserve(data->materials.size());
  for (const MaterialRecord& record : data->materials) materials.push_back(record.material);

  // The node array is allocated once at its full size, because attachments, meshes and bone lists
  // keep raw pointers into it.
  nodeCount_ = data->nodes.size();
  nodes_ = std::make_unique<Node[]>(nodeCount_);
  for (std::size_t i = 0; i < nodeCount_; ++i) nodes_[i].Bind(this, &data->nodes[i]);

  attachments.reserve(data->meshNodes.size());
  for (const MeshNodeRecord& record : data->meshNodes) {
    Attachment attachment;
    attachment.baseName = record.baseName;
    attachment.suffix = record.suffix;
    attachment.node = GetNode(record.nodeIndex);
    // An index outside the node table leaves the attachment in the list without a node, its
    // position and rotation at their defaults.
    if (attachment.node) {
      std::copy_n(attachment.node->GetPosition(), 3, attachment.position);
      std::copy_n(attachment.node->rotation, 4, attachment.rotation);
    }
    attachments.push_back(attachment);
  }

  // Sized before any mesh node is made: each one is given the address of its ModelMesh, so this
  // vector must not reallocate later.
  meshes.resize(data->meshes.size());
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    const MeshRecord& record = data->meshes[m];
    ModelMesh& mesh = meshes[m];
    mesh.owner = this;
    mesh.nodeIndex = record.nodeIndex;
    mesh.attach = GetNode(record.nodeIndex);
    for (std::uint32_t slot = 0; slot < MeshRecord::kSlots; ++slot) {
      const std::shared_ptr<MeshBody>& body = record.levels[slot];
      if (!body) continue;
      if (body->skinned) {
        mesh.levels[slot] = std::make_unique<SkinnedMeshNode>(&mesh, body);
      } else {
        mesh.levels[slot] = std::make_unique<MeshNode>(&mesh, body);
      }
    }
    BuildEffectiveTable(mesh);
  }

  cameras.reserve(data->cameras.size());
  for (const CameraRecord& record : data->cameras) {
    const float origin[3] = {0, 0, 0}, identity[4] = {0, 0, 0, 1};
    cameras.emplace_back(origin, identity);
    Camera& camera = cameras.back();
    camera.SetTransform(record.node.position, record.node.rotation);
    camera.SetFieldOfView(record.verticalFov);
    camera.SetNearPlane(record.nearPlane);
    camera.SetFarPlane(record.farPlane);
    camera.SetOrthographic(record.orthographic != 0, camera.orthoHalfHeight);
    cameraTargets.push_back(record.target);
  }
  RefreshTransforms();
  lodEnabled = 1;
}

// Leaves the data's instance list first, then drops the mesh nodes before the nodes, since skin
// records hold raw Node pointers.
Model::~Model() {
  if (data) {
    auto& list = data->instances;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  meshes.clear();
  nodes_.reset();
}

// Fills effective[1..kMaxLevels] from the level slots. Slot 0 is a fallback for empty levels up to
// lodCount; a gap that remains below the highest filled level takes the next filled level above
// it. With slots 1 and 3 filled and slot 0 empty, level 2 gets slot 3, while levels above 3 stay
// null and Draw skips the mesh there.
void Model::BuildEffectiveTable(ModelMesh& mesh) {
  MeshNode* slots[MeshRecord::kSlots];
  for (std::uint32_t s = 0; s < MeshRecord::kSlots; ++s) slots[s] = mesh.levels[s].get();
  const std::uint32_t levels = ModelData::kMaxLevels;
  std::uint32_t top = 1;
  for (std::uint32_t k = 1; k <= levels; ++k) {
    mesh.effective[k] = slots[k];
    if (slots[k]) top = k;
  }
  mesh.topLevel = static_cast<std::uint16_t>(top);
  if (slots[0]) {
    const std::uint32_t count = std::min<std::uint32_t>(data->lodCount, levels);
    for (std::uint32_t k = 1; k <= count; ++k) {
      if (!mesh.effective[k]) mesh.effective[k] = slots[0];
    }
  }
  for (std::uint32_t k = 1; k < top; ++k) {
    if (mesh.effective[k]) continue;
    for (std::uint32_t j = k + 1; j <= top && !mesh.effective[k]; ++j) mesh.effective[k] = slots[j];
    for (std::uint32_t j = k - 1; j >= 1 && !mesh.effective[k]; --j) mesh.effective[k] = slots[j];
  }
}

// Walks the owning slots rather than the effective table, where one node may stand in for several
// levels, so each node is visited once.
template <class Visit>
void Model::ForEachLevelNode(Visit visit) {
  for (ModelMesh& mesh : meshes) {
    for (auto& level : mesh.levels) {
      if (level) visit(*level);
    }
  }
}

Node* Model::GetNode(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= nodeCount_) return nullptr;
  return &nodes_[static_cast<std::size_t>(index)];
}

Node* Model::FindNode(const String& name) { return data ? GetNode(data->FindNode(name)) : nullptr; }

Attachment* Model::FindMeshNode(const String& name, std::uint32_t n) {
  for (Attachment& attachment : attachments) {
    // The counter drops only on a name match, so n picks among duplicates from zero: n = 1 returns
    // the second attachment with that base name.
    if (attachment.baseName == name && n-- == 0) return &attachment;
  }
  return nullptr;
}

std::int32_t Model::FindMeshIndex(const String& nodeName) {
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    // A non-null attach proves that nodeIndex is within the node table, which makes the lookup in
    // data->nodes valid.
    if (meshes[i].attach && data->nodes[meshes[i].nodeIndex].name == nodeName) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void Model::GetPose(std::vector<PoseRecord>& pose) const {
  pose.resize(nodeCount_);
  for (std::size_t i = 0; i < nodeCount_; ++i) {
    const Node& node = nodes_[i];
    std::copy_n(node.GetPosition(), 3, pose[i].position);
    std::copy_n(node.rotation, 4, pose[i].rotation);
    std::copy_n(node.scale, 3, pose[i].scale);
  }
}

// A pose shorter than the node table leaves the remaining nodes as they are; surplus records are
// ignored.
void Model::SetPose(const std::vector<PoseRecord>& pose) {
  const std::size_t count = std::min(pose.size(), nodeCount_);
  for (std::size_t i = 0; i < count; ++i) nodes_[i].SetTransform(pose[i].position, pose[i].rotation, pose[i].scale);
}

// The union of the materials' pass masks, cached by materialVersion. A change to a passMask shows
// up here only once that version changes too.
std::uint32_t Model::GetMeshFlags() {
  if (materialVersion != meshFlagsVersion) {
    meshFlagsVersion = materialVersion;
    meshFlagsCache = 0;
    for (const video::Material& material : materials) meshFlagsCache |= material.passMask;
  }
  return meshFlagsCache;
}

void Model::RefreshTransforms() {
  if (Node* root = GetNode(0)) {
    // A root with a parent is brought up to date on every call, without consulting the counter; a
    // free root only when changeCounter has moved.
    if (root->parent) {
      root->UpdateWorld();
      transformVersion = changeCounter;
      Node::UpdateSubtree(root);
    } else if (changeCounter != transformVersion) {
      transformVersion = changeCounter;
      Node::UpdateSubtree(root);
    }
  }
  if (changeCounter == boundsVersion) return;
  boundsVersion = changeCounter;
  ++SceneStatistics::counters[SceneStatistics::kBoundsComputations];
  bool any = false;
  for (ModelMesh& mesh : meshes) {
    // Only the level 1 node of each mesh counts towards the model's box, so the bounds don't shift
    // when the level of detail changes.
    MeshNode* finest = mesh.effective[1];
    if (!finest) continue;
    finest->UpdateBounds();
    float box[6];
    finest->GetWorldBounds(box);
    for (int c = 0; c < 3; ++c) {
      boxMin[c] = any ? std::min(boxMin[c], box[c]) : box[c];
      boxMax[c] = any ? std::max(boxMax[c], box[3 + c]) : box[3 + c];
    }
    any = true;
  }
  // With no mesh to measure, the box falls back to -1..1 on each axis.
  if (!any) {
    for (int c = 0; c < 3; ++c) {
      boxMin[c] = -1;
      boxMax[c] = 1;
    }
  }
  // The sphere encloses the box: its radius is half the diagonal. A box from (0, 0, 0) to (2, 4,
  // 4) has diagonal 6, giving radius 3 around (1, 2, 2).
  float squared = 0;
  for (int c = 0; c < 3; ++c) {
    if (boxMin[c] > boxMax[c]) std::swap(boxMin[c], boxMax[c]);
    sphereCentre[c] = (boxMin[c] + boxMax[c]) / 2;
    squared += (boxMax[c] - boxMin[c]) * (boxMax[c] - boxMin[c]);
  }
  sphereRadius = std::sqrt(squared) / 2;
  // Taken once, from the first bounds computed, and not refreshed as the model moves.
  if (!firstBoxTaken) {
    std::copy_n(boxMin, 3, firstBoxMin);
    std::copy_n(boxMax, 3, firstBoxMax);
    firstBoxTaken = 1;
  }
}

// Unlike the cached box of RefreshTransforms, this measures the nodes of all levels on every call
// and stores nothing in the model.
void Model::ComputeBounds(float outMin[3], float outMax[3]) {
  bool any = false;
  ForEachLevelNode([&](MeshNode& node) {
    float box[6];
    node.GetWorldBounds(box);
    for (int c = 0; c < 3; ++c) {
      outMin[c] = any ? std::min(outMin[c], box[c]) : box[c];
      outMax[c] = any ? std::max(outMax[c], box[3 + c]) : box[3 + c];
    }
    any = true;
  });
  for (int c = 0; c < 3 && !any; ++c) {
    outMin[c] = -1;
    outMax[c] = 1;
  }
  for (int c = 0; c < 3; ++c) {
    if (outMin[c] > outMax[c]) std::swap(outMin[c], outMax[c]);
  }
}

// Resets the draw counters and runs any update before the transforms are refreshed, so that node
// changes made by the update are included in them.
std::int32_t Model::Prepare() {
  drawnTriangles = 0;
  drawCalls = 0;
  if (updateMode == 1 && primary) Update(false);
  RefreshTransforms();
  return 1;
}

void Model::PrepareDraw() {
  AnimateTextures();
  ChooseLevelOfDetail();
  RefreshAttributeMasks();
}

// Moves at most one level per call, against thresholds scaled by 1.05. With the defaults these are
// 525, 262.5, 157.5 and 73.5, so a model at level 1 with size 100 goes to 2, 3 and 4 over three
// calls, then stays. A size equal to a threshold changes nothing.
std::int32_t Model::NextLevel(std::int32_t current, float size, const std::array<float, 4>& thresholds) {
  float t[4];
  for (int k = 0; k < 4; ++k) t[k] = 1.05f * thresholds[static_cast<std::size_t>(k)];
  switch (current) {
    case 1:
      return size < t[0] ? 2 : 1;
    case 2:
    case 3:
    case 4:
      if (size < t[current - 1]) return current + 1;
      return size > t[current - 2] ? current - 1 : current;
    case 5:
      return size > t[3] ? 4 : 5;
    default:
      return current;
  }
}

void Model::ChooseLevelOfDetail() {
  const RenderQueue* queue = RenderQueue::LastRendering();
  Camera* camera = queue ? queue->camera : nullptr;
  // Without a perspective camera, or with the choice switched off, the previous lod stands.
  if (!camera || camera->orthographic || !lodEnabled) return;
  std::int32_t level = 1;
  if (!(nearForcesFinest && cameraDistance < sphereRadius)) {
    std::int32_t width = 0, height = 0;
    Camera::TargetSize(width, height);
    const float denominator = cameraDistance * std::tan(camera->fieldOfView / 2);
    // A camera at the sphere's centre sees it as large as can be.
    const float size = denominator > 0 ? sphereRadius / denominator * static_cast<float>(height) : 1e30f;
    level = NextLevel(lod, size, lodThresholds);
  }
  lod = std::min<std::int32_t>(level, data ? data->lodCount : 1);
}

std::int32_t Model::DrawLevel() const {
  std::int32_t level = lod;
  // The bias shifts the chosen level without altering lod, so it can't feed back into NextLevel.
  // With lod 2, a bias of -3 gives level 1.
  if (lodBias != 0) level = std::min<std::int32_t>(data ? data->lodCount : 1, std::max(lod + lodBias, 1));
  return std::clamp<std::int32_t>(level, 1, static_cast<std::int32_t>(ModelData::kMaxLevels));
}

void Model::Draw() {
  const std::int32_t level = DrawLevel();
  for (ModelMesh& mesh : meshes) {
    if (!mesh.visible || !mesh.enabled) continue;
    MeshNode* node = mesh.effective[level];
    if (!node || !node->visible) continue;
    const bool allowed = meshKindFilter == -1 || ((meshKindFilter & 2) && node->IsSkinned()) ||
                         ((meshKindFilter & 1) && !node->IsSkinned());
    if (allowed) node->Submit();
  }
}

void Model::RefreshAttributeMasks() {
  if (materialVersion == maskVersion) return;
  maskVersion = materialVersion;
  ForEachLevelNode([&](MeshNode& node) {
    for (std::size_t i = 0; i < node.SubMeshCount(); ++i) {
      SubMesh* sub = node.GetSubMesh(i);
      const std::int32_t m = node.MaterialOf(i);
      const std::uint32_t materialMask = m >= 0 && static_cast<std::size_t>(m) < materials.size()
                                             ? materials[static_cast<std::size_t>(m)].attributeMask
                                             : 0;
      // Bits already requested are kept, because the mesh body is shared with other instances that
      // may need them. SetAttributeMask is called only when a material adds a bit.
      const std::uint32_t mask = materialMask | sub->requestedMask;
      if (mask != sub->requestedMask) sub->SetAttributeMask(mask);
    }
  });
}

void Model::ResetAttributeMasks() {
  ForEachLevelNode([](MeshNode& node) {
    for (std::size_t i = 0; i < node.SubMeshCount(); ++i) node.GetSubMesh(i)->SetAttributeMask(0);
  });
  // Forgetting the version lets the next RefreshAttributeMasks request the masks again.
  maskVersion = 0;
}

void Model::ReleaseGpu() {
  // Age 0 releases every held sub-mesh, however recently it was submitted.
  ForEachLevelNode([](MeshNode& node) { node.Trim(0); });
  ResetAttributeMasks();
}

bool Model::Trim(std::uint32_t age) {
  bool any = false;
  // Trim must stay on the left of the ||: the other way round, the first success would
  // short-circuit and leave the remaining nodes untrimmed.
  ForEachLevelNode([&](MeshNode& node) { any = node.Trim(age) || any; });
  return any;
}

// Masks are refreshed first, so that geometry is prepared with the streams the materials ask for.
void Model::PrepareGpu() {
  RefreshAttributeMasks();
  video::Driver* driver = video::Driver::Instance();
  const auto frame = static_cast<std::int32_t>(driver ? driver->GetFrameNumber() : 0);
  ForEachLevelNode([frame](MeshNode& node) {
    for (std::size_t i = 0; i < node.SubMeshCount(); ++i) {
      if (node.IsCpuSkinned(i)) {
        node.GetSubMesh(i)->GetGeometry();  // loads the data the skinning reads
        continue;
      }
      node.EnsureSubMesh(i);
      // Stamping the current frame makes the item count as just used, so an age-based Trim doesn't
      // release it at once.
      node.entries[i].item.ownerValues[1] = frame;
    }
  });
}

}  // namespace kiv::scene
