/*
 * Computes node transforms lazily, with version counters instead of dirty flags. Setters store the
 * new values and raise localVersion; the matrices stay stale until UpdateWorld, which brings the
 * ancestors up to date first and then recomputes only where the versions disagree. Matrices use
 * row vectors with the translation in elements 12 to 14, so world is local times parent. Parents
 * come either from the file record, through Bind, or from LinkTo, which also enters the node in
 * its new parent's list.
 */
#include "scene/Node.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "video/GLES20/GLES20Driver.h"

namespace kiv::scene {

// The index wraps modulo kCount, so a large one lands on another counter rather than outside the
// range.
std::uint32_t& SceneStatistics::Counters::operator[](std::uint32_t index) const {
  // The driver keeps signed counters; the unsigned view of the same object is an allowed alias.
  return reinterpret_cast<std::uint32_t&>(video::FrameStats::Counter(static_cast<int>(index % kCount)));
}

void SceneStatistics::Reset() {
  for (std::uint32_t i = 0; i < kCount; ++i) counters[i] = 0;
}

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// Component-wise comparison of the 32-bit patterns (so -0.0 differs from 0.0).
bool SameBits(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
  }
  return true;
}

}  // namespace

// Linked children are not owned: they only lose their parent pointer, so none is left pointing at
// this node.
Node::~Node() {
  Unlink();
  parent = nullptr;
  if (linkedChildren) {
    for (Node* child : *linkedChildren) {
      child->parent = nullptr;
      child->linked = 0;
    }
    delete linkedChildren;
    linkedChildren = nullptr;
  }
  delete[] inverseWorld;
  inverseWorld = nullptr;
}

// Leaves the parent pointer as it is; the list is found through it, so callers must unlink before
// they change parent.
void Node::Unlink() {
  if (linked && parent && parent->linkedChildren) {
    std::vector<Node*>& list = *parent->linkedChildren;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  linked = 0;
}

void Node::Changed() {
  ++localVersion;
  if (owner) ++owner->changeCounter;
}

// The flag lets RebuildLocal skip the quaternion conversion. The test covers only w near +1: (0,
// 0, 0, -1) is the same rotation but still counts as one.
void Node::StoreRotation(const float q[4]) {
  std::copy(q, q + 4, rotation);
  const bool identity = std::fabs(q[0]) <= kEpsilon && std::fabs(q[1]) <= kEpsilon && std::fabs(q[2]) <= kEpsilon &&
                        std::fabs(q[3] - 1.0f) <= kEpsilon;
  hasRotation = identity ? 0 : 1;
}

void Node::StoreScale(const float s[3]) {
  std::copy(s, s + 3, scale);
  const bool unit =
      std::fabs(s[0] - 1.0f) <= kEpsilon && std::fabs(s[1] - 1.0f) <= kEpsilon && std::fabs(s[2] - 1.0f) <= kEpsilon;
  hasScale = unit ? 0 : 1;
}

// The translation has no field of its own: it lives in the local matrix, whose last row
// RebuildLocal leaves alone.
void Node::SetPosition(const float p[3]) {
  if (SameBits(p, localMatrix + 12, 3)) return;
  std::copy(p, p + 3, localMatrix + 12);
  Changed();
}

void Node::SetRotation(const float q[4]) {
  if (SameBits(q, rotation, 4)) return;
  StoreRotation(q);
  Changed();
}

void Node::SetScale(const float s[3]) {
  if (SameBits(s, scale, 3)) return;
  StoreScale(s);
  Changed();
}

void Node::SetPositionRotation(const float p[3], const float q[4]) {
  if (SameBits(p, localMatrix + 12, 3) && SameBits(q, rotation, 4)) return;
  std::copy(p, p + 3, localMatrix + 12);
  StoreRotation(q);
  Changed();
}

void Node::SetTransform(const float p[3], const float q[4], const float s[3]) {
  if (SameBits(p, localMatrix + 12, 3) && SameBits(q, rotation, 4) && SameBits(s, scale, 3)) return;
  std::copy(p, p + 3, localMatrix + 12);
  StoreRotation(q);
  StoreScale(s);
  Changed();
}

void Node::RebuildLocal() {
  if (localVersion == localMatrixVersion) return;
  localMatrixVersion = localVersion;
  ++SceneStatistics::counters[SceneStatistics::kLocalMatrixRebuilds];
  float* m = localMatrix;
  if (hasRotation) {
    Quaternion::ToRotationRows(rotation, m, m + 4, m + 8);
    if (hasScale) {
      // Each row is scaled by its own factor, so with row vectors the scale acts before the
      // rotation.
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m[row * 4 + col] *= scale[row];
      }
    }
  } else {
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) m[row * 4 + col] = row == col ? 1.0f : 0.0f;
    }
    if (hasScale) {
      m[0] = scale[0];
      m[5] = scale[1];
      m[10] = scale[2];
    }
  }
  m[3] = m[7] = m[11] = 0.0f;
}

void Node::UpdateWorld() {
  RebuildLocal();
  if (parent) {
    parent->UpdateWorld();
    // With a local version of 3 and a parent world version of 5 this is 8; a change to either
    // raises the sum, which marks the stored world matrix as stale.
    const std::uint32_t expected = localVersion + parent->worldVersion;
    if (expected != worldVersion) ComputeWorld(expected);
    return;
  }
  if (localVersion != worldVersion) {
    worldVersion = localVersion;
    std::copy(localMatrix, localMatrix + 16, worldMatrix);
    std::copy(rotation, rotation + 4, worldRotation);
  }
}

void Node::ComputeWorld(std::uint32_t version) {
  worldVersion = version;
  ++SceneStatistics::counters[SceneStatistics::kWorldMatrixRebuilds];
  parent->UpdateWorld();
  RebuildLocal();
  const float* a = localMatrix;
  const float* b = parent->worldMatrix;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      worldMatrix[row * 4 + col] = a[row * 4 + 0] * b[0 + col] + a[row * 4 + 1] * b[4 + col] +
                                   a[row * 4 + 2] * b[8 + col] + a[row * 4 + 3] * b[12 + col];
    }
    worldMatrix[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
  }
  const float* l = rotation;
  const float* p = parent->worldRotation;
  // Hamilton product of local and parent rotation, w last, in the same order as the matrix product
  // above.
  worldRotation[0] = l[3] * p[0] + l[0] * p[3] + l[1] * p[2] - l[2] * p[1];
  worldRotation[1] = l[3] * p[1] + l[1] * p[3] + l[2] * p[0] - l[0] * p[2];
  worldRotation[2] = l[3] * p[2] + l[2] * p[3] + l[0] * p[1] - l[1] * p[0];
  worldRotation[3] = l[3] * p[3] - l[0] * p[0] - l[1] * p[1] - l[2] * p[2];
  // A linked node may move because of a parent with a different owner, so its own owner is told
  // here.
  if (linked && owner) ++owner->changeCounter;
}

// The node owns the returned array; it is allocated on first use, and a later call may overwrite
// its contents.
const float* Node::GetInverseWorld() {
  UpdateWorld();
  if (!inverseWorld) inverseWorld = new float[16]{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (worldVersion != inverseVersion) {
    inverseVersion = worldVersion;
    std::copy(worldMatrix, worldMatrix + 16, inverseWorld);
    Matrix4::Invert(inverseWorld);
  }
  return inverseWorld;
}

// A null source still replaces owner and record but keeps parent, flags and transform.
void Node::Bind(NodeOwner* model, const NodeRecord* source) {
  owner = model;
  record = source;
  if (!source) return;
  parent = (model && source->parentIndex >= 0) ? model->GetNode(source->parentIndex) : nullptr;
  flags = source->flags;
  SetTransform(source->position, source->rotation, source->scale);
}

// Undoes LinkTo by returning to the parent named in the record; a record without one leaves any
// link in place.
void Node::ReattachParent() {
  if (!record || record->parentIndex < 0) return;
  Unlink();
  parent = owner ? owner->GetNode(record->parentIndex) : nullptr;
}

void Node::LinkTo(Node* newParent) {
  Unlink();
  parent = newParent;
  if (!newParent) return;
  if (!newParent->linkedChildren) newParent->linkedChildren = new std::vector<Node*>();
  newParent->linkedChildren->push_back(this);
  linked = 1;
}

void Node::UpdateSubtree(Node* root) {
  if (!root) return;
  // One list per thread, kept between calls, so a steady-state update allocates nothing.
  thread_local std::vector<Node*> list;
  list.clear();
  list.reserve(256);
  list.push_back(root);
  // Walks by index because push_back may reallocate the list. Parents precede their children;
  // nodes attached only through LinkTo are not visited.
  for (std::size_t i = 0; i < list.size(); ++i) {
    Node* entry = list[i];
    ++SceneStatistics::counters[SceneStatistics::kSubtreeNodesVisited];
    entry->UpdateWorld();
    if (!entry->record || !entry->owner) continue;
    for (std::int32_t child : entry->record->children) {
      if (Node* node = entry->owner->GetNode(child)) list.push_back(node);
    }
  }
}

}  // namespace kiv::scene
