#pragma once
// The transform record of one node of a model instance: local position, rotation and scale, a local
// and a world matrix derived from them lazily, and version counters that say what is stale.
//
// Matrices are 16 floats stored row by row with row vectors (p' = p . M); the fourth row holds the
// translation. A world matrix is local . parent world; a world rotation is local (x) parent.
#include <cstdint>
#include <vector>

namespace kiv::scene {

class Node;

// Per-frame counters of the scene code, kept in the video driver's per-frame statistics block
// (counters 0-15 of the block the current frame writes; the driver's begin of frame zeroes it):
// 0 model bounds computations, 1 local-matrix rebuilds, 2 world-matrix rebuilds, 3 nodes visited by
// subtree updates, 4 pose applications, 5 track samples, 6-9 models culled by the frustum, by
// projected size, by distance and by occluders, 10 visibility tests, 11 occluders in use, 12 CPU
// skinning calls, 13 vertices and 14 bytes they wrote, 15 GPU-skinned submissions.
struct SceneStatistics {
  enum Counter : std::uint32_t {
    kBoundsComputations,
    kLocalMatrixRebuilds,
    kWorldMatrixRebuilds,
    kSubtreeNodesVisited,
    kPoseApplications,
    kTrackSamples,
    kCulledByFrustum,
    kCulledBySize,
    kCulledByDistance,
    kCulledByOccluders,
    kVisibilityTests,
    kOccludersInUse,
    kCpuSkinningCalls,
    kSkinnedVertices,  // written by CPU skinning
    kSkinnedBytes,     // written by CPU skinning
    kGpuSkinnedSubmissions,
    kCount
  };
  struct Counters {
    std::uint32_t& operator[](std::uint32_t index) const;
  };
  static constexpr Counters counters{};
  // Zeroes the scene counters of the current block.
  static void Reset();
};

// The model-data node record a node is made from (the model file's node table).
struct NodeRecord {
  std::int32_t parentIndex = -1;
  std::int32_t flags = 0;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
  std::vector<std::int32_t> children;  // node indices of the model-data children
};

// What a node needs of the model instance that holds it: the node table and a change counter that
// every effective transform change raises (so a model can skip its update when nothing moved).
class NodeOwner {
 public:
  virtual ~NodeOwner() = default;
  // The owner's node at a table index, or null outside the table.
  virtual Node* GetNode(std::int32_t index) = 0;

  std::uint32_t changeCounter = 0;
};

class Node {
 public:
  static constexpr std::int32_t kFlagMesh = 0x1;
  static constexpr std::int32_t kFlagWorldSpaceBlend = 0x4;
  static constexpr std::int32_t kFlagCamera = 0x80;
  static constexpr std::int32_t kFlagGameDriven = 0x10000;

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  // Setters compare bit for bit and do nothing when every component is equal; otherwise they store,
  // recompute the identity flags they cover and bump the local version and the owner's counter.
  void SetPosition(const float position[3]);
  void SetRotation(const float rotation[4]);
  void SetScale(const float scale[3]);
  void SetPositionRotation(const float position[3], const float rotation[4]);
  void SetTransform(const float position[3], const float rotation[4], const float scale[3]);

  // Brings the local matrix, the world matrix and the world rotation up to date.
  void UpdateWorld();
  // The inverse of the world matrix (after UpdateWorld), rebuilt when the world version moved.
  const float* GetInverseWorld();
  // Binds the node to its model-data record: parent from the record's index, flags, bind pose.
  void Bind(NodeOwner* owner, const NodeRecord* record);
  // Ends a run-time link and returns the node to its model-data parent (when the record has one).
  void ReattachParent();
  // Makes `parent` the node's run-time parent (registered in its linked-children list).
  void LinkTo(Node* parent);
  // Breadth-first UpdateWorld over a node and its model-data descendants.
  static void UpdateSubtree(Node* root);

  const float* GetPosition() const { return localMatrix + 12; }
  const std::vector<Node*>* GetLinkedChildren() const { return linkedChildren; }

  NodeOwner* owner = nullptr;
  std::int32_t flags = 0;
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
  std::uint32_t localVersion = 81;
  std::uint32_t localMatrixVersion = 8123;
  std::uint32_t worldVersion = 81234;
  std::uint32_t inverseVersion = 81235;
  float localMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float worldRotation[4] = {0, 0, 0, 1};
  float* inverseWorld = nullptr;
  const NodeRecord* record = nullptr;
  Node* parent = nullptr;
  std::vector<Node*>* linkedChildren = nullptr;
  std::uint8_t linked = 0;
  std::uint8_t hasRotation = 0;
  std::uint8_t hasScale = 0;

 private:
  void Changed();
  void StoreRotation(const float q[4]);
  void StoreScale(const float s[3]);
  void RebuildLocal();
  void ComputeWorld(std::uint32_t version);
  void Unlink();
};

}  // namespace kiv::scene
