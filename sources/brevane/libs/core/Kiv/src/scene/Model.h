#pragma once
// kiv::scene::Model: one placed instance of a model: its own nodes built from the shared model data,
// its own copies of the materials, one mesh record per mesh of the data with a mesh node per level
// of detail, its cameras, and its bounds. Changes of its nodes raise a change counter that the
// transform and bounds refreshes follow lazily.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "scene/AnimPlayer.h"
#include "scene/Camera.h"
#include "scene/MeshNode.h"
#include "scene/ModelData.h"
#include "scene/Node.h"
#include "scene/Renderable.h"
#include "video/technique/Material.h"

namespace kiv::anim {
class Animation;
}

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
  MeshNode* effective[ModelData::kMaxLevels + 1] = {};   // nodes drawn at levels 1-5 (index 0 unused)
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

  explicit Model(std::shared_ptr<ModelData> modelData);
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
  std::int32_t FindMeshIndex(const String& nodeName);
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
  // The level-of-detail step: from the current level, at most one level towards the projected size
  // (pixels), with each threshold widened by 5 % so that a size near a threshold does not flicker.
  static std::int32_t NextLevel(std::int32_t current, float size, const std::array<float, 4>& thresholds);
  // Chooses lod from the projected size seen by the rendering queue's camera (perspective only).
  void ChooseLevelOfDetail();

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

  // ---- Animation (ModelAnimation.cpp) ----
  // A primary key-frame animation drives the nodes and cameras, a secondary one scrolls the texture
  // coordinates of the materials; each is timed by its own player. Switching the primary animation
  // can cross-fade from the previous pose; the track "Movement_Dummy" yields root motion.

  // Bits of `options`.
  static constexpr std::uint8_t kBlendWorldSpace = 0x01;  // nodes with flag 0x4 cross-fade in world space
  static constexpr std::uint8_t kBlendRotations = 0x02;
  static constexpr std::uint8_t kBlendPositions = 0x04;
  static constexpr std::uint8_t kCrossFade = 0x80;  // PlayAnimation may cross-fade; constants are not preset

  // Per-node animation state: which channels have keys, the pose a cross-fade starts from and the
  // node's key cursors (position, rotation, scale).
  struct AnimPose {
    static constexpr std::uint32_t kNoCursor = 0xFFFFFFFFu;
    std::uint8_t animated = 0;
    std::uint8_t hasPositionKeys = 0;
    std::uint8_t hasScaleKeys = 0;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    std::uint32_t cursors[3] = {kNoCursor, kNoCursor, kNoCursor};
    float weight = 0;
    void ResetCursors() { cursors[0] = cursors[1] = cursors[2] = kNoCursor; }
  };
  // A game override of an animated node's position: 1 replace, 2 scale, 3 offset, 4 offset and
  // scale (relative to origin); any other kind leaves the position alone.
  struct PoseOverride {
    float position[3] = {0, 0, 0};
    float origin[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    std::int32_t kind = 0;
  };

  // Makes animation (or none) the primary animation and restarts its player at startOffset; with a
  // blend time, options bit 7 and a pose applied since the last call, the new pose cross-fades in
  // from the current one. 0 (nothing changed) when no track names a node other than the root or a
  // camera of the model.
  std::int32_t PlayAnimation(std::shared_ptr<anim::Animation> animation, std::int32_t blendMs);
  // Makes animation (or none) the texture-coordinate animation. 0 when no texture track names a
  // material of the model; the same unchanged animation keeps playing unless its player wrapped.
  std::int32_t SetSecondaryAnimation(std::shared_ptr<anim::Animation> animation);
  // Advances both players, the cross-fade and the root motion; applies the pose in update mode 0.
  void AdvanceAnimation(std::int32_t ms);
  // Applies the pose of the primary player's frame (once per distinct frame unless forced).
  void Update(bool force = false);
  // Maps the animation's tracks to nodes and cameras; the number of node tracks bound.
  std::int32_t BindAnimation(anim::Animation& animation);
  // Moves the root-motion reference to the primary frame; with accumulate set, the motion since the
  // last update goes to rootDelta (delta mode) or rootAccumulated (accumulate mode).
  void UpdateRootMotion(bool accumulate);
  // Writes the texture matrices of the secondary animation's frame (run before drawing).
  void AnimateTextures();
  // The players, created on first use.
  AnimPlayer& PrimaryPlayer();
  AnimPlayer& SecondaryPlayer();

  std::int32_t startOffset = 0;  // negative: a random start frame is drawn once
  std::uint8_t poseApplied = 0;
  std::uint8_t options = 0x7F;
  std::unique_ptr<AnimPlayer> primaryPlayer;
  std::unique_ptr<AnimPlayer> secondaryPlayer;
  std::int32_t rootTrack = -1;
  std::int32_t rootFrame = 0;
  std::int32_t rootLoops = 0;
  float rootReference[3] = {0, 0, 0};
  float rootDelta[3] = {0, 0, 0};
  float rootAccumulated[3] = {0, 0, 0};
  std::int32_t rootMode = 1;  // 1: per-advance delta, 0: accumulate
  std::shared_ptr<anim::Animation> primary;
  const std::vector<PoseOverride>* overrides = nullptr;  // indexed by node index; owned by game code
  std::int32_t boundVersion = 0;
  std::int32_t lastAppliedFrame = -1;
  std::int16_t blendElapsed = 0;
  std::int16_t blendDuration = 0;
  std::vector<std::uint32_t> nodeTracks;    // (node index << 16) | track index
  std::vector<std::uint32_t> cameraTracks;  // (camera index << 16) | track index
  std::vector<AnimPose> poseRecords;        // one per node once an animation was bound
  std::int32_t updateMode = 1;              // 1: pose applied in Prepare; 0: in AdvanceAnimation
  std::shared_ptr<anim::Animation> secondaryAnimation;
  std::int32_t secondaryVersion = 0;
  std::int32_t secondaryLastFrame = -1;
  std::vector<std::uint32_t> materialTracks;  // (material index << 16) | texture entry index
  std::function<void(Model&)> afterPose;

 private:
  // BindAnimation's work: false (nothing changed) when no track names a node other than the root
  // or a camera.
  bool BindTracks(anim::Animation& animation);
  void CapturePose();
  bool BlendsInWorld(const Node& node) const;
  std::int32_t BindTextureTracks(anim::Animation& animation, std::vector<std::uint32_t>& tracks);
  // Camera position (through the "#scale" node), rotation and field of view from a track's values;
  // null parts stay.
  void ApplyCameraTrack(Camera& camera, const float* position, const float* rotation, const float* scale);

  void BuildEffectiveTable(ModelMesh& mesh);
  template <class Visit>
  void ForEachLevelNode(Visit visit);

  std::unique_ptr<Node[]> nodes_;
  std::size_t nodeCount_ = 0;
};

}  // namespace kiv::scene
