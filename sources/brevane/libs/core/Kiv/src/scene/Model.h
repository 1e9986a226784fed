#pragma once
// kiv::scene::Model: one placed instance of a model: its own nodes built from the shared model data,
// its own copies of the materials, one mesh record per mesh of the data with a mesh node per level
// of detail, its cameras, and its bounds. Changes of its nodes raise a change counter that the
// transform and bounds refreshes follow lazily.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "scene/Camera.h"
#include "scene/MeshNode.h"
#include "scene/ModelData.h"
#include "scene/Node.h"
#include "scene/Renderable.h"
#include "video/Material.h"

namespace kiv::scene {

// A mesh-node record of the data bound to this instance's node, with that node's bind pose.
struct Attachment {
  String baseName;
  Node* node = nullptr;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  std::uint32_t suffix = 0;
};

struct ModelMesh {
  Model* owner = nullptr;
  std::unique_ptr<MeshNode> levels[MeshRecord::kSlots];  // level slots 0-5 of the data's mesh
  MeshNode* effective[ModelData::kMaxLevels + 1] = {};    // nodes drawn at levels 1-5 (index 0 unused)
  Node* attach = nullptr;
  std::uint16_t nodeIndex = 0;
  std::uint16_t topLevel = 1;
  std::uint8_t visible = 1;
  std::uint8_t enabled = 1;
};

struct PoseRecord {
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
};

class Model : public Renderable, public NodeOwner {
  DECLARE_TYPE_IDENTITY(Model, "Model", Renderable)
 public:
  // Process-wide defaults copied at construction: level thresholds in pixels, and the mesh-kind
  // filter (-1 draws everything; else bit 0 allows unskinned and bit 1 skinned bodies).
  static std::array<float, 4> defaultLodThresholds;
  static std::int32_t meshKindFilter;

  explicit Model(std::shared_ptr<ModelData> model_data);
  ~Model() override;

  std::int32_t Prepare() override;
  void PrepareDraw() override;
  void Draw() override;

  Node* GetNode(std::int32_t index) override;
  std::size_t NodeCount() const { return nodeCount_; }
  Node* FindNode(const String& name);
  // The n-th attachment (from 0) whose base name equals name, or null.
  Attachment* FindMeshNode(const String& name, std::uint32_t n);
  // Index of the first mesh whose attach node has that name, -1 when none.
  std::int32_t FindMeshIndex(const String& node_name);
  void GetPose(std::vector<PoseRecord>& pose) const;
  void SetPose(const std::vector<PoseRecord>& pose);
  std::uint32_t GetMeshFlags();
  void RefreshTransforms();
  // Union of the world boxes of every level node of every mesh; (-1, -1, -1)-(1, 1, 1) without any.
  void ComputeBounds(float outMin[3], float outMax[3]);
  void RefreshAttributeMasks();
  void ResetAttributeMasks();
  void ReleaseGpu();
  bool Trim(std::uint32_t age);
  void PrepareGpu();
  // The level drawn for the current lod and lodBias.
  std::int32_t DrawLevel() const;

  float sphereCentre[3] = {0, 0, 0};
  float sphereRadius = 0;
  float cameraDistance = 0;
  float projectedSize = 999999.0f;
  std::int32_t cullState = 0;
  float boxMin[3] = {-1, -1, -1};
  float boxMax[3] = {1, 1, 1};
  std::uint8_t distanceCullable = 1, frustumTestable = 1, sizeCullable = 1, boxTestable = 1;
  std::shared_ptr<ModelData> data;
  std::vector<video::Material> materials;
  std::int32_t materialVersion = 5;
  std::uint32_t meshFlagsCache = 0;
  std::int32_t meshFlagsVersion = 0;
  std::int32_t maskVersion = 0;
  std::vector<Attachment> attachments;
  std::array<float, 4> lodThresholds{};
  std::int32_t lod = 1;
  std::int32_t lodBias = 0;
  std::vector<ModelMesh> meshes;
  std::vector<Camera> cameras;
  std::vector<String> cameraTargets;
  std::uint32_t transformVersion = 4123;
  std::uint32_t boundsVersion = 41;
  float firstBoxMin[3] = {0, 0, 0};
  float firstBoxMax[3] = {0, 0, 0};
  std::uint8_t firstBoxTaken = 0;
  std::uint8_t lodEnabled = 1;
  std::uint8_t nearForcesFinest = 1;
  std::uint16_t drawnTriangles = 0;
  std::uint16_t drawCalls = 0;

 private:
  void BuildEffectiveTable(ModelMesh& mesh);
  template <class Visit>
  void ForEachLevelNode(Visit visit);

  std::unique_ptr<Node[]> nodes_;
  std::size_t nodeCount_ = 0;
};

}  // namespace kiv::scene
