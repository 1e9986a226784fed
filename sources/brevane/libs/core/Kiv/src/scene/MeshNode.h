#pragma once
// Mesh nodes: the drawable of one level of detail of one mesh of a model instance. A mesh node
// shares the mesh body with every other instance, keeps one render item per sub-mesh, keeps its
// bounds in world space, culls itself against the rendering queue's camera, occluders and size test,
// and hands each ready item of a visible node to the driver.
//
// `MeshNode` draws a rigid body under the mesh's scene node. `SkinnedMeshNode` draws a skinned body:
// it gathers its bones' world matrices and either hands them to the GPU as bone matrices or, for a
// sub-mesh with more bones than the hardware takes, skins the vertices on the CPU into a per-node
// binding from a draw callback that the driver runs when it executes the recorded draw.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "thread/Job.h"
#include "video/RenderItem.h"

namespace kiv::video {
class Driver;
class Material;
}  // namespace kiv::video

namespace kiv::scene {

class Model;
class Node;
class SubMesh;
class SkinnedMeshNode;
struct MeshBody;
struct ModelMesh;
struct SubMeshBinding;

// One sub-mesh of a mesh node: its render item and the model material it draws with.
struct SubMeshEntry {
  std::uint8_t enabled = 1;  // a disabled entry is never drawn
  // World position of the sub-mesh's reference point (rigid) or the mean of its bones (skinned).
  float centre[3] = {0, 0, 0};
  video::Material* material = nullptr;  // the model's copy named by the sub-mesh, or null
  std::int32_t materialIndex = -1;      // its index among the model's materials
  video::RenderItem item;               // owner values: sub-mesh generation, frame stamp
};

// Runs when the driver executes a recorded draw of a CPU-skinned sub-mesh: skins the sub-mesh's
// vertices into the node's binding geometry when the bones moved or more streams are wanted.
class SkinDrawCallback : public thread::Job {
 public:
  SkinDrawCallback(SkinnedMeshNode* owner, std::int32_t index) : node(owner), subMesh(index) {}
  bool Execute() override { return Run(); }
  bool Run();
  // Makes the callback runnable again for its next submission.
  void ReleasePending() { ResetDone(); }

  SkinnedMeshNode* node;  // null once the node is gone
  std::int32_t subMesh;
  std::int32_t versionSum = 0;
  std::shared_ptr<video::GLES20Geometry> geometry;  // the binding geometry to fill
};

// Per sub-mesh of a skinned node: its binding, its bone nodes and their world matrices.
struct SkinRecord {
  SubMeshBinding* binding = nullptr;
  std::vector<Node*> bones;  // null for a bone whose node index is outside the model's table
  std::vector<std::array<float, 16>> boneMatrices;
  std::int32_t versionSum = 0;
  std::uint32_t streamMask = 0;
  std::shared_ptr<SkinDrawCallback> callback;  // only for sub-meshes skinned on the CPU
};

class MeshNode {
 public:
  // The first bounds update always runs: no node or model starts with this stamp.
  static constexpr std::uint32_t kInitialBoundsStamp = 71;

  MeshNode(ModelMesh* mesh, std::shared_ptr<MeshBody> meshBody);
  MeshNode(const MeshNode&) = delete;
  MeshNode& operator=(const MeshNode&) = delete;
  virtual ~MeshNode();

  // Culls the node against the rendering queue and submits the render items of its sub-meshes.
  virtual void Submit();
  // Box (min x, y, z, max x, y, z) of the body in the node's own space.
  virtual void GetLocalBounds(float box[6]) const;
  // Box in world space (nodes brought up to date first).
  virtual void GetWorldBounds(float box[6]);
  // Refreshes the world box, the sphere and the sub-mesh centres when the node moved.
  virtual void UpdateBounds();
  // Binds geometry, material and transform of one render item.
  virtual void PrepareSubMesh(std::size_t index);
  virtual void ReleaseSubMesh(std::size_t index);
  // Prepares again when the item is not ready or the sub-mesh's geometry changed.
  virtual void EnsureSubMesh(std::size_t index);

  // Releases every held sub-mesh not submitted for at least age frames (0: all); true when any was.
  bool Trim(std::uint32_t age);
  // Whether sub-mesh i holds GPU resources (a ready item or a binding).
  virtual bool HoldsSubMesh(std::size_t index);
  // Whether sub-mesh i is skinned on the CPU (skinned body, no hardware skinning).
  bool IsCpuSkinned(std::size_t index) const;

  Model* GetModel() const;
  Node* GetNode() const;
  bool IsSkinned() const;
  std::size_t SubMeshCount() const { return entries.size(); }
  SubMesh* GetSubMesh(std::size_t i) const;
  std::int32_t MaterialOf(std::size_t i) const { return i < entries.size() ? entries[i].materialIndex : -1; }

  ModelMesh* owner = nullptr;
  std::shared_ptr<MeshBody> body;
  std::uint32_t boundsStamp = kInitialBoundsStamp;
  float worldBox[6] = {-1, -1, -1, 1, 1, 1};
  float radius = 0;
  float centre[3] = {0, 0, 0};
  std::vector<SubMeshEntry> entries;
  std::uint8_t visible = 1;  // switched by game code through the model; not read here
  std::uint8_t cullState = 0;

 protected:
  // The culling stages against the rendering queue; false when the node is culled.
  bool PassesCulling(bool testBox);
  // The item of sub-mesh i, ensured and stamped with the frame, when it is to be drawn in the
  // driver's current bucket; null otherwise.
  video::RenderItem* DrawableItem(std::size_t index, std::int32_t frame, const video::Driver& driver);
  // The level to draw for the model's lod and lodBias.
  std::int32_t DrawLevel() const;
  // Counts an accepted item of sub-mesh i on the model.
  void CountDraw(std::size_t index);
  // The rigid forms of the slots (also used by the skinned node for a body that is not skinned).
  void UpdateRigidBounds();
  void PrepareRigid(std::size_t index);
  // Points the item of sub-mesh i at its material and the given geometry, with the sub-mesh's
  // sphere and index range, stamped with the sub-mesh generation and the current frame.
  void AttachItem(std::size_t index, const SubMesh& sub, const std::shared_ptr<video::Geometry>& geometry);
  void ReleaseItem(std::size_t index);
};

class SkinnedMeshNode : public MeshNode {
 public:
  SkinnedMeshNode(ModelMesh* mesh, std::shared_ptr<MeshBody> meshBody);
  ~SkinnedMeshNode() override;

  void Submit() override;
  void GetLocalBounds(float box[6]) const override;
  void GetWorldBounds(float box[6]) override;
  void UpdateBounds() override;
  void PrepareSubMesh(std::size_t index) override;
  void ReleaseSubMesh(std::size_t index) override;
  void EnsureSubMesh(std::size_t index) override;
  bool HoldsSubMesh(std::size_t index) override;

  // The record's binding while the sub-mesh still keeps it (bindings can be dropped by the data);
  // a binding that is gone is forgotten.
  SubMeshBinding* HeldBinding(std::size_t index);

  std::vector<SkinRecord> skins;  // one per sub-mesh; empty when the body is not skinned

 private:
  void SubmitGpuSkinned(std::size_t index);
  void SubmitCpuSkinned(std::size_t index);
};

}  // namespace kiv::scene
