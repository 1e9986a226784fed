#pragma once
// The editable scene tree of the game: named nodes with transforms and text properties
// (KobNode), nodes carrying a mesh with levels of detail (KobMeshNode) and cameras
// (KobCameraNode). A node owns its children; a child knows its parent.
//
// Each node class reads and writes its own record of the model file: KobNode the node record,
// KobMeshNode the mesh record, KobCameraNode the camera record. KobScene (KobScene.h) reads and
// writes the whole file.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kob/KobMesh.h"
#include "Math/Aabb.h"
#include "core/TypeIdentity.h"

class KobNode {
  DECLARE_ROOT_TYPE_IDENTITY(KobNode, "KobNode")
 public:
  KobNode() = default;
  virtual ~KobNode();
  KobNode(const KobNode&) = delete;
  KobNode& operator=(const KobNode&) = delete;

  std::vector<std::unique_ptr<KobNode>> children;  // in attachment order
  std::string name;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};  // quaternion x, y, z, w
  float scale[3] = {1, 1, 1};
  Aabb bounds = Aabb::Unit();  // only used to write the node's radius
  KobNode* parent = nullptr;
  std::uint32_t tag = 0xFFFFFFFFu;
  std::uint8_t flags = 0;
  std::map<std::string, std::string> properties;  // byte-wise key order
  float lodFactor = 1.0f;                         // reduce factor of level generation

  // Destroys the children, empties name and properties and resets transform, bounds, tag and
  // flags; parent and lodFactor are kept.
  virtual void Clear();
  // A new node of the same class equal to this one (children cloned; children of one name merged).
  std::unique_ptr<KobNode> Clone() const;
  // Folds other into this node (other is consumed): tags (larger, signed), flags (or), positions
  // (other's scaled per axis by offsetScale, added), rotations (other's on the left), scales
  // (multiplied), children (merged by name, others moved here). When other carries a mesh and this
  // node does not, the mesh node absorbs this node instead and takes its name and place. Returns
  // the resulting node; null where the class does not merge (cameras, scenes).
  virtual KobNode* Merge(std::unique_ptr<KobNode> other, const float offsetScale[3]);
  // Applies the matrix to every node of the subtree: positions move by it (rotations and scales
  // stay) and mesh nodes transform their meshes.
  void Transform(const float matrix[16]);
  // Reads this class's record; answers the parent index (node and camera records) or the node index
  // (mesh records). A short read leaves the fields not read as they were and marks the reader.
  virtual std::int16_t Read(kiv::scene::CheckedReader& in);
  // Writes this class's record.
  virtual bool Write(kiv::IWritableStream& stream, const KobWriteContext& context) const;
  // Attaches a node that has no parent; answers it. Null when node is null.
  KobNode* AddChild(std::unique_ptr<KobNode> node);
  // Moves a node of another parent here (nothing when it is already a child). A node without a
  // parent cannot be taken by pointer (its owner is elsewhere), and a node may not become a child
  // of itself or of its own subtree: both are refused with a log line and null.
  KobNode* AddChild(KobNode* node);
  // Detaches a child and hands it over; null when node is not a child.
  std::unique_ptr<KobNode> RemoveChild(KobNode* node);
  // Becomes a copy of other: fields copied, own children destroyed, other's children cloned in
  // (a clone whose name an earlier one already has is merged into it). The node keeps its place
  // in its tree.
  void CopyFrom(const KobNode& other);
  // Appends this node and then each child's subtree in child order.
  void CollectNodes(std::vector<KobNode*>& list);
  // The first child of that name (byte-wise), or null.
  KobNode* FindChild(const std::string& childName) const;
  // True when node is this node or one of its ancestors.
  bool HasAncestorOrSelf(const KobNode* node) const;
  // The node record alone (every class writes it; the scene writes it for mesh nodes too).
  bool WriteNodeRecord(kiv::IWritableStream& stream, const KobWriteContext& context) const;

 protected:
  // A new, empty node of this class.
  virtual std::unique_ptr<KobNode> NewEmpty() const;
  // Copies this class's fields (not children, not parent) from other.
  virtual void CopyFields(const KobNode& other);
  // Copies the transform, bounds, tag and flags.
  void CopyRecord(const KobNode& other);
  // The part of Transform that concerns this node alone.
  virtual void TransformOwn(const float matrix[16]);
  // Absorbs other (step 2 of Merge); answers this.
  KobNode* Absorb(std::unique_ptr<KobNode> other, const float offsetScale[3]);
  std::int16_t ReadNodeRecord(kiv::scene::CheckedReader& in);
};

// One level of detail of a mesh node: the level number of the file (sign-extended) and the mesh.
struct KobMeshLevel {
  KobMeshData mesh;
  std::int32_t level = 0;
};

class KobMeshNode : public KobNode {
  DECLARE_TYPE_IDENTITY(KobMeshNode, "KobMeshNode", KobNode)
 public:
  std::vector<KobMeshLevel> levels;
  std::uint32_t meshTag = 0xFFFFFFFFu;

  // Folds other's levels in first (paired by position) when it is a mesh node, then merges as a
  // plain node.
  KobNode* Merge(std::unique_ptr<KobNode> other, const float offsetScale[3]) override;
  // Reads the mesh record and generates levels 1 and up; answers the node index.
  std::int16_t Read(kiv::scene::CheckedReader& in) override;
  // Writes the mesh record (the node record is written by the scene with the other nodes).
  bool Write(kiv::IWritableStream& stream, const KobWriteContext& context) const override;
  // Rebuilds every level after the first from the level before it: a copy, whose sub-meshes of
  // more than 1000 vertices are reduced with lodFactor by the level-of-detail generator.
  void GenerateLevels();

 protected:
  // Transforms every sub-mesh of every level (bounds follow), then the position.
  void TransformOwn(const float matrix[16]) override;
  std::unique_ptr<KobNode> NewEmpty() const override;
  void CopyFields(const KobNode& other) override;
};

class KobCameraNode : public KobNode {
  DECLARE_TYPE_IDENTITY(KobCameraNode, "KobCameraNode", KobNode)
 public:
  float fieldOfView = 0;  // horizontal, degrees
  float aspect = 0;
  float nearPlane = 0;
  float farPlane = 0;
  bool orthographic = false;

  // Cameras do not merge: other is dropped and the answer is null.
  KobNode* Merge(std::unique_ptr<KobNode> other, const float offsetScale[3]) override;
  // Node record, then the target text (which becomes the name) and the camera fields.
  std::int16_t Read(kiv::scene::CheckedReader& in) override;
  bool Write(kiv::IWritableStream& stream, const KobWriteContext& context) const override;

 protected:
  std::unique_ptr<KobNode> NewEmpty() const override;
  void CopyFields(const KobNode& other) override;
};
