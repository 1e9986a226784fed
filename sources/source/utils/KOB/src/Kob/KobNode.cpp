/*
 * Keeps a tree of named nodes in which parents own their children, and reads, writes, copies,
 * merges and transforms it. Ownership moves through AddChild and RemoveChild, which keep the
 * parent pointers in step with the child lists. Merging and copying join siblings of the same
 * name, and a merge may replace the node it was called on, so callers continue with the returned
 * pointer. Reading yields an index instead of a link: the parent's index for plain and camera
 * nodes, the node's own index for mesh records. Mesh nodes add a list of detail levels, which are
 * passed to the level generator after a successful read.
 */
#include "Kob/KobNode.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kob/KobBinary.h"
#include "Kob/LodGenerator.h"
#include "core/Log.h"
#include "core/Quaternion.h"

using kiv::scene::CheckedReader;

namespace {

// Reads back as -1 through the signed 16-bit field in ReadNodeRecord.
constexpr std::uint16_t kNoParent = 0xFFFF;
// level number, then a mesh body of at least tag, two bytes, bounds and sub-mesh count.
constexpr std::uint64_t kSmallestLevelEntry = 1 + 4 + 2 + 24 + 2;

// Compares the bits as signed numbers, so 0xFFFFFFFF counts as -1 and loses against 5.
std::int32_t SignedMax(std::uint32_t a, std::uint32_t b) {
  return std::max(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
}

float Distance(const float a[3], const float b[3]) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

KobNode::~KobNode() {
  // Children are released one level at a time, so that a deep tree does not recurse through the
  // destructors.
  std::vector<std::unique_ptr<KobNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<KobNode> node = std::move(pending.back());
    pending.pop_back();
    // Grandchildren move to the pending list before their parent is destroyed, so each node dies
    // with an empty child list.
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

// Copies the fixed-size fields. The name, properties and lodFactor are left to the callers:
// CopyFields copies all three, while Clear resets the first two and leaves lodFactor alone. The
// parent pointer isn't touched.
void KobNode::CopyRecord(const KobNode& other) {
  std::copy(other.position, other.position + 3, position);
  std::copy(other.rotation, other.rotation + 4, rotation);
  std::copy(other.scale, other.scale + 3, scale);
  bounds = other.bounds;
  tag = other.tag;
  flags = other.flags;
}

void KobNode::Clear() {
  children.clear();
  name.clear();
  properties.clear();
  CopyRecord(KobNode());
}

std::unique_ptr<KobNode> KobNode::NewEmpty() const { return std::make_unique<KobNode>(); }

// NewEmpty supplies the concrete type and CopyFrom fills it, so a derived node type needs its own
// NewEmpty and CopyFields to be cloned in full. The clone has no parent.
std::unique_ptr<KobNode> KobNode::Clone() const {
  std::unique_ptr<KobNode> copy = NewEmpty();
  copy->CopyFrom(*this);
  return copy;
}

void KobNode::CopyFields(const KobNode& other) {
  name = other.name;
  CopyRecord(other);
  properties = other.properties;
  lodFactor = other.lodFactor;
}

void KobNode::CopyFrom(const KobNode& other) {
  if (&other == this) return;
  // Fields and clones are taken before the own children go: other may lie in this subtree.
  CopyFields(other);
  std::vector<std::unique_ptr<KobNode>> clones;
  clones.reserve(other.children.size());
  for (const auto& child : other.children) clones.push_back(child->Clone());
  children.clear();
  static const float kUnit[3] = {1, 1, 1};
  for (auto& clone : clones) {
    if (KobNode* same = FindChild(clone->name)) {
      // Siblings that share a name become one in the copy. Two children "a" at x = 1 and x = 2 end
      // as a single "a" at x = 3, because merging adds positions.
      same->Merge(std::move(clone), kUnit);
    } else {
      AddChild(std::move(clone));
    }
  }
}

// Looks at direct children only and returns the first match, or null.
KobNode* KobNode::FindChild(const std::string& childName) const {
  for (const auto& child : children) {
    if (child->name == childName) return child.get();
  }
  return nullptr;
}

bool KobNode::HasAncestorOrSelf(const KobNode* node) const {
  for (const KobNode* at = this; at; at = at->parent) {
    if (at == node) return true;
  }
  return false;
}

// Takes ownership and appends at the end. The new child must not contain this node; the test for
// such a cycle is in the pointer overload.
KobNode* KobNode::AddChild(std::unique_ptr<KobNode> node) {
  if (!node) return nullptr;
  if (node->parent) {
    // A node cannot be owned twice: detach it from the parent that holds it, keeping this one.
    node->parent->RemoveChild(node.get()).release();
  }
  node->parent = this;
  children.push_back(std::move(node));
  return children.back().get();
}

// Moves a node that already sits in a tree. A child of this node keeps its place, and a refused
// move returns null and changes nothing.
KobNode* KobNode::AddChild(KobNode* node) {
  if (!node) return nullptr;
  if (node->parent == this) return node;
  if (HasAncestorOrSelf(node)) {
    KIV_LOG(kiv::kLogError, "Kob node '%s' cannot become a child of itself or of its own subtree ('%s')",
            node->name.c_str(), name.c_str());
    return nullptr;
  }
  if (!node->parent) {
    KIV_LOG(kiv::kLogError, "Kob node '%s' has no parent to take it from; attach it by ownership", node->name.c_str());
    return nullptr;
  }
  return AddChild(node->parent->RemoveChild(node));
}

// Hands ownership to the caller, so a result that is ignored destroys the node with its subtree. A
// node that isn't a direct child gives null.
std::unique_ptr<KobNode> KobNode::RemoveChild(KobNode* node) {
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (it->get() != node) continue;
    std::unique_ptr<KobNode> owned = std::move(*it);
    children.erase(it);
    owned->parent = nullptr;
    return owned;
  }
  return nullptr;
}

void KobNode::CollectNodes(std::vector<KobNode*>& list) {
  // Iterative pre-order: deep trees must not exhaust the call stack.
  std::vector<KobNode*> pending{this};
  while (!pending.empty()) {
    KobNode* node = pending.back();
    pending.pop_back();
    list.push_back(node);
    // Pushed in reverse because the last entry is taken first. A root with children a and b is
    // listed as root, a, everything below a, then b.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(it->get());
  }
}

// Folds other into this node and destroys it. Positions add up after scaling by offsetScale,
// scales multiply, and flags are united; the name, bounds and properties of this node stay.
KobNode* KobNode::Absorb(std::unique_ptr<KobNode> other, const float offsetScale[3]) {
  tag = static_cast<std::uint32_t>(SignedMax(tag, other->tag));
  flags |= other->flags;
  for (int k = 0; k < 3; ++k) {
    position[k] += other->position[k] * offsetScale[k];
    scale[k] *= other->scale[k];
  }
  kiv::Quaternion::Multiply(other->rotation, rotation, rotation);
  // Other's children, from the last to the first.
  while (!other->children.empty()) {
    // Taken from the back, so children a, b, c without a namesake are appended as c, b, a. The
    // search by name runs again for each child because a merge can replace an entry of the list.
    std::unique_ptr<KobNode> child = std::move(other->children.back());
    other->children.pop_back();
    child->parent = nullptr;
    if (KobNode* same = FindChild(child->name)) {
      same->Merge(std::move(child), offsetScale);
    } else {
      AddChild(std::move(child));
    }
  }
  return this;
}

// Returns the node that holds the result. When a plain node meets a mesh node the roles swap: the
// mesh node absorbs this one and takes its name and parent, and this object is gone afterwards.
KobNode* KobNode::Merge(std::unique_ptr<KobNode> other, const float offsetScale[3]) {
  if (!other || other.get() == this) return this;
  if (!kiv::IsKindOf<KobMeshNode>(this) && kiv::IsKindOf<KobMeshNode>(other.get())) {
    KobNode* formerParent = parent;
    if (!formerParent) {
      // This node is owned outside any tree and cannot hand itself over: it absorbs the mesh
      // node's transform and children, and the mesh levels are lost.
      KIV_LOG(kiv::kLogWarning, "Kob node '%s' has no parent: the levels of merged mesh node '%s' are dropped",
              name.c_str(), other->name.c_str());
      return Absorb(std::move(other), offsetScale);
    }
    // Name and parent are saved in locals because the merge below destroys this node. No member
    // may be touched after that call.
    const std::string formerName = name;
    std::unique_ptr<KobNode> self = formerParent->RemoveChild(this);
    if (!self) return Absorb(std::move(other), offsetScale);
    KobNode* mesh = other.get();
    KobNode* result = mesh->Merge(std::move(self), offsetScale);  // consumes this node
    if (result != mesh) return result;
    mesh->name = formerName;
    // The mesh node is appended, so the merged node moves to the end of its parent's children.
    return formerParent->AddChild(std::move(other));
  }
  return Absorb(std::move(other), offsetScale);
}

// Applies the same matrix to each node of the subtree, without accumulating along the parent
// chain.
void KobNode::Transform(const float m[16]) {
  std::vector<KobNode*> nodes;
  CollectNodes(nodes);
  for (KobNode* node : nodes) node->TransformOwn(m);
}

void KobNode::TransformOwn(const float m[16]) {
  // The old position is copied first, since each new component needs all three old ones. The
  // vector is multiplied from the left, so the translation lies in m[12] to m[14]. Rotation and
  // scale stay as they are.
  const float p[3] = {position[0], position[1], position[2]};
  for (int j = 0; j < 3; ++j) position[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}

// Returns the parent's index; linking the tree is left to the caller. The radius is read to
// advance the stream and then discarded. Failures show in the reader's state, not in the result.
std::int16_t KobNode::ReadNodeRecord(CheckedReader& in) {
  std::int16_t parentIndex = -1;
  float radius = 0;
  in.U32(tag);
  kob::ReadStr(in, name);
  in.U8(flags);
  in.I16(parentIndex);
  in.Floats(position, 3);
  in.Floats(rotation, 4);
  in.Floats(scale, 3);
  in.F32(radius);
  kob::ReadPairs(in, properties);
  return parentIndex;
}

std::int16_t KobNode::Read(CheckedReader& in) { return ReadNodeRecord(in); }

bool KobNode::WriteNodeRecord(kiv::IWritableStream& stream, const KobWriteContext& context) const {
  if (properties.size() > 0xFFFF) {
    KIV_LOG(kiv::kLogError, "Kob node '%s' has %zu properties; the file holds at most 65535", name.c_str(),
            properties.size());
    return false;
  }
  const std::int32_t parentIndex = context.IndexOf(parent);
  // Half the larger distance from the position to the two box corners. With the position at the
  // origin, min (-1, 0, 0) and max (3, 4, 0), the distances are 1 and 5 and the radius is 2.5.
  const float radius = std::max(Distance(position, bounds.min), Distance(position, bounds.max)) / 2;
  kob::Out out(stream);
  out.U32(tag);
  out.Str(name);
  out.U8(flags);
  out.U16(parentIndex < 0 ? kNoParent : static_cast<std::uint16_t>(parentIndex));
  out.Floats(position, 3);
  out.Floats(rotation, 4);
  out.Floats(scale, 3);
  out.F32(radius);
  out.Pairs(properties);
  if (!out.Ok()) KIV_LOG(kiv::kLogError, "Kob node '%s' could not be written", name.c_str());
  return out.Ok();
}

bool KobNode::Write(kiv::IWritableStream& stream, const KobWriteContext& context) const {
  return WriteNodeRecord(stream, context);
}

// --- Mesh nodes ----------------------------------------------------------------------------------

std::unique_ptr<KobNode> KobMeshNode::NewEmpty() const { return std::make_unique<KobMeshNode>(); }

void KobMeshNode::CopyFields(const KobNode& other) {
  KobNode::CopyFields(other);
  const KobMeshNode* mesh = kiv::Cast<KobMeshNode>(&other);
  // Copying from a node without meshes takes the common fields and leaves the own levels in place.
  if (!mesh || mesh == this) return;
  meshTag = mesh->meshTag;
  std::vector<KobMeshLevel> copies(mesh->levels.size());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    copies[i].mesh.Copy(mesh->levels[i].mesh);
    copies[i].level = mesh->levels[i].level;
  }
  levels = std::move(copies);
}

KobNode* KobMeshNode::Merge(std::unique_ptr<KobNode> other, const float offsetScale[3]) {
  if (!other || other.get() == this) return this;
  if (const KobMeshNode* mesh = kiv::Cast<KobMeshNode>(other.get())) {
    const std::size_t before = levels.size();
    for (std::size_t i = 0; i < mesh->levels.size(); ++i) {
      // Levels are paired by their place in the list, not by their level number. With two own
      // levels and three in other, the first two merge and the third is copied to the end with its
      // number.
      if (i < before) {
        levels[i].mesh.Merge(mesh->levels[i].mesh);
      } else {
        KobMeshLevel& added = levels.emplace_back();
        added.mesh.Copy(mesh->levels[i].mesh);
        added.level = mesh->levels[i].level;
      }
    }
  }
  return Absorb(std::move(other), offsetScale);
}

void KobMeshNode::TransformOwn(const float m[16]) {
  // The geometry is transformed along with the node's position, so both must go through here
  // together.
  for (KobMeshLevel& level : levels) level.mesh.Transform(m);
  KobNode::TransformOwn(m);
}

std::int16_t KobMeshNode::Read(CheckedReader& in) {
  std::uint32_t nodeIndex = 0xFFFFFFFFu;
  std::uint16_t count = 0;
  in.U32(meshTag);
  in.U32(nodeIndex);
  // The low 16 bits of the stored index; 0xFFFFFFFF gives -1. It names the node these meshes
  // belong to, and name and transform aren't part of this record.
  const auto index = static_cast<std::int16_t>(nodeIndex & 0xFFFF);
  // An entry takes at least 33 bytes, so a count of 1000 needs 33000 more bytes in the stream
  // before the list is sized.
  if (!in.U16(count) || !in.Has(kSmallestLevelEntry * count)) return index;
  levels.resize(count);
  for (KobMeshLevel& level : levels) {
    std::uint8_t number = 0;
    if (!in.U8(number)) break;
    level.level = static_cast<std::int8_t>(number);
    if (!level.mesh.Read(in)) break;
  }
  // Skipped after a failed read, because generation would work from incomplete meshes.
  if (in.Ok()) GenerateLevels();
  return index;
}

bool KobMeshNode::Write(kiv::IWritableStream& stream, const KobWriteContext& context) const {
  if (levels.size() > 0xFFFF) {
    KIV_LOG(kiv::kLogError, "Kob mesh node '%s' has %zu levels; the file holds at most 65535", name.c_str(),
            levels.size());
    return false;
  }
  const std::int32_t index = context.IndexOf(this);
  kob::Out out(stream);
  out.U32(meshTag);
  out.U32(static_cast<std::uint32_t>(index));  // -1 (0xFFFFFFFF) when the node is not listed
  out.U16(static_cast<std::uint16_t>(levels.size()));
  for (const KobMeshLevel& level : levels) {
    // The signed level number travels as a byte: -1 is written as 255 and the cast in Read turns
    // it back into -1.
    if (!out.U8(static_cast<std::uint8_t>(level.level)) || !level.mesh.Write(stream, context)) {
      KIV_LOG(kiv::kLogError, "Kob mesh node '%s' could not be written", name.c_str());
      return false;
    }
  }
  return out.Ok();
}

// --- Cameras -------------------------------------------------------------------------------------

std::unique_ptr<KobNode> KobCameraNode::NewEmpty() const { return std::make_unique<KobCameraNode>(); }

void KobCameraNode::CopyFields(const KobNode& other) {
  KobNode::CopyFields(other);
  const KobCameraNode* camera = kiv::Cast<KobCameraNode>(&other);
  if (!camera) return;
  fieldOfView = camera->fieldOfView;
  aspect = camera->aspect;
  nearPlane = camera->nearPlane;
  farPlane = camera->farPlane;
  orthographic = camera->orthographic;
}

// Cameras don't merge: this one stays unchanged and the one passed in is destroyed with the
// parameter. The result is null, so a caller must not use it unchecked.
KobNode* KobCameraNode::Merge(std::unique_ptr<KobNode>, const float*) { return nullptr; }

std::int16_t KobCameraNode::Read(CheckedReader& in) {
  const std::int16_t parentIndex = ReadNodeRecord(in);
  std::uint8_t ortho = 0;
  // Write stores the name in this second place too, so a camera written here reads back with the
  // same name.
  kob::ReadStr(in, name);  // the target text replaces the name
  in.F32(fieldOfView);
  in.F32(aspect);
  in.F32(nearPlane);
  in.F32(farPlane);
  if (in.U8(ortho)) orthographic = ortho != 0;
  return parentIndex;
}

bool KobCameraNode::Write(kiv::IWritableStream& stream, const KobWriteContext& context) const {
  if (!WriteNodeRecord(stream, context)) return false;
  kob::Out out(stream);
  out.Str(name);
  out.F32(fieldOfView);
  out.F32(aspect);
  out.F32(nearPlane);
  out.F32(farPlane);
  out.U8(orthographic ? 1 : 0);
  return out.Ok();
}

// --- Level generation ----------------------------------------------------------------------------

void KobMeshNode::GenerateLevels() {
  // Runs upwards because each level takes the one before it as its source: level 2 needs level 1
  // finished. With fewer than two levels nothing happens.
  for (std::size_t i = 1; i < levels.size(); ++i) GenerateLodLevel(levels[i - 1].mesh, levels[i].mesh, i, lodFactor);
}
