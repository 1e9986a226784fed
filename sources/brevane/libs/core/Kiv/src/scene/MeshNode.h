#pragma once
// kiv::scene::MeshNode: the drawable of one level of detail of one mesh of a model instance: one
// render item per sub-mesh, the model material each sub-mesh draws with, the world box, and the
// per-sub-mesh bindings the node holds (CPU-skinned vertices are written into them when it submits).
#include <cstdint>
#include <memory>
#include <vector>

#include "video/RenderItem.h"

namespace kiv::scene {

class Model;
class Node;
class SubMesh;
struct MeshBody;

class MeshNode {
 public:
  MeshNode(Model* owner, std::shared_ptr<MeshBody> mesh_body, Node* attach);
  MeshNode(const MeshNode&) = delete;
  MeshNode& operator=(const MeshNode&) = delete;

  bool IsSkinned() const;
  std::size_t SubMeshCount() const;
  SubMesh* GetSubMesh(std::size_t i) const;
  // Index of the model material sub-mesh i draws with (by the sub-mesh's material name), or -1.
  std::int32_t MaterialOf(std::size_t i) const { return i < materials.size() ? materials[i] : -1; }
  // World box: the body's box under the attach node, or for a skinned body the union of the bones'
  // boxes under their nodes. Min and max are ordered per axis.
  void ComputeWorldBox(float boxMin[3], float boxMax[3]) const;
  // Hands one render item per drawable sub-mesh to the driver and counts it on the model.
  void Submit();
  // Makes (or refreshes) this node's binding of sub-mesh i, stamped with the current frame.
  void PrepareBinding(std::size_t i);
  // Releases this node's bindings not used for at least age frames (0: all); true when any was.
  bool ReleaseBindings(std::uint32_t age);

  Model* model = nullptr;
  std::shared_ptr<MeshBody> body;
  Node* node = nullptr;
  std::uint8_t visible = 1;
  std::vector<std::int32_t> materials;
  std::vector<video::RenderItem> items;

 private:
  bool SkinInto(SubMesh& sub, video::GLES20Geometry& target) const;
};

}  // namespace kiv::scene
