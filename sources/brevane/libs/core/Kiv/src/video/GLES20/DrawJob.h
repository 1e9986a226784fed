#pragma once
// Deferred draw jobs: what SubmitJob records for one pass of a render item, the batch that
// carries a sorted list of them to the render lane, the end-of-frame flush job, and the driver
// state that recording and execution share (pools, lists, effect chain, matrix cache, lights).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Matrix4.h"
#include "thread/Job.h"
#include "video/Driver/StandardSemantic.h"
#include "video/GLES20/Lights.h"
#include "video/technique/Material.h"
#include "video/RenderItem.h"

namespace kiv::video {

class Driver;
class GLES20Driver;
class RenderTarget;
struct ViewRecord;
class ShaderVariant;
class Texture;

constexpr std::uint32_t kBatchMax = 32;
// Buckets the batching table starts over with when Present trims it (a prime).
constexpr std::size_t kBatchTableTrimBuckets = 1031;

struct DrawJob {
  // The sort keys first, side by side: sorting a frame's jobs reads only this line of each record.
  std::int32_t order = 0;
  std::uint32_t sortId = 0;
  float distance = 0.0f;
  float recordingTime = 0.0f;
  std::shared_ptr<thread::Job> preparation;
  std::int32_t preparationChannel = thread::kChannelRender;
  RenderTarget* renderTarget = nullptr;
  std::shared_ptr<RenderTarget> renderTargetRef;  // keeps the target alive while the job waits
  RenderItem item;
  Material material;
  std::uint32_t pass = 0;
  ShaderVariant* variant = nullptr;
  std::uint32_t viewIndex = 0;
  float distanceBeyondBounds = 0.0f;
  float depthRange[2] = {0.0f, 1.0f};
  bool effectChainPending = false;
  bool effectPass = false;
  bool lastEffectPass = false;
  std::uint32_t effectBufferIndex = 0, previousEffectBufferIndex = 0;
  std::uint32_t parameterLevel = 0;
};

// A sorted list of jobs for the render lane; executing it draws them.
class RenderBatch : public thread::Job {
 public:
  explicit RenderBatch(GLES20Driver* owner) : driver(owner) {}
  bool Execute() override;

  GLES20Driver* driver;
  std::vector<DrawJob*> jobs;
  std::vector<DrawJob*> postponed;
  bool mayReorder = false;
};

// Copies an array of 4x4 float matrices.
struct MatrixArray {
  static void Copy(std::vector<std::array<float, 16>>& destination, const std::vector<std::array<float, 16>>& source) {
    destination = source;
  }
};

// One cached standard matrix.
struct MatrixEntry {
  std::array<float, 16> m = kIdentityMatrix;
  std::int32_t counter = 0;
  std::uint8_t identity = 1;
};

// hash_combine: seed XOR (value + 0x9E3779B9 + seed * 64 + seed / 4), wrapping 64-bit.
inline std::uint64_t HashCombine(std::uint64_t seed, std::uint64_t value) {
  return seed ^ (value + 0x9E3779B9ull + (seed << 6) + (seed >> 2));
}
// The hash of an address p: p + p / 8.
inline std::uint64_t HashAddress(const void* p) {
  const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
  return a + a / 8;
}

// The view record a job was recorded under (a default record when the frame has none).
const ViewRecord& JobView(const Driver& driver, const DrawJob& job);

// Sort comparisons (strict less-than).
bool StateOrderLess(const DrawJob* a, const DrawJob* b);
bool FrontToBackLess(const DrawJob* a, const DrawJob* b);
bool BackToFrontLess(const DrawJob* a, const DrawJob* b);

struct DriverDrawState {
  static constexpr std::size_t kRecordBlock = 512;

  // Job records: taken in order each frame, kept for the driver's life.
  std::vector<std::unique_ptr<DrawJob[]>> recordBlocks;
  std::vector<DrawJob*> jobPool;
  std::vector<DrawJob*> opaque, blended;
  std::vector<std::shared_ptr<RenderBatch>> batchPool;
  bool sortingEnabled = true;
  std::shared_ptr<Texture> whiteTexture;

  // Effect chain.
  std::vector<Material*> effectChain;
  bool drawingEffect = false, lastEffect = false;
  std::uint32_t previousEffectBufferIndex = 0;
  std::shared_ptr<RenderTarget> finalTarget;
  std::int32_t savedViewport[4] = {0, 0, 0, 0};

  // Batching table: key -> (list index, job) pairs.
  std::unordered_map<std::uint32_t, std::vector<std::pair<std::uint32_t, DrawJob*>>> batchTable;
  std::vector<std::vector<std::pair<std::uint32_t, DrawJob*>>*> touched;
  // Scratch of the merging step, kept so that merging allocates nothing frame after frame: the
  // bucket positions of one merged group, and the copies' matrices (swapped with the head's).
  std::vector<std::size_t> mergeGroup;
  std::vector<std::array<float, 16>> mergeMatrices;
  // Staging of skinning rows for the standard uniform upload (grows to the largest skeleton).
  std::vector<float> boneRows;

  // Matrix cache (by semantic id, up to the last matrix) and the 2-D projection state.
  std::array<MatrixEntry, kSemLastMatrix + 1> matrices{};
  MatrixEntry zeroMatrix;
  std::int32_t cachedOrientation = -1;
  std::array<float, 16> projection2dTarget{}, projection2dDisplay{};
  std::uint32_t projection2dSize[2] = {0, 0};

  // Lights and fog.
  LightList directional, point, spot;
  FogSettings fog;
  std::array<float, 3> sceneUp{0, 0, 1}, sceneFront{0, -1, 0}, sceneRight{-1, 0, 0};

  std::string lastShaderError;

  DriverDrawState() { zeroMatrix.m.fill(0.0f); }
};

}  // namespace kiv::video
