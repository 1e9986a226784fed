#pragma once
// The OpenGL ES implementation of the video driver: initialisation on the display, the GPU
// capability probe, the frame protocol, the built-in objects and the standard-uniform table.
#include <pthread.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "video/Driver/Driver.h"
#include "video/Driver/StandardSemantic.h"

namespace kiv::thread {
class Job;
}

namespace kiv::video {

class GLES20Geometry;
class GLES20Interface;
class RenderBatch;
struct DrawJob;
struct DriverDrawState;
class FrameExecutor;
struct Light;
struct MatrixEntry;

// Per-frame counters, double buffered (the current frame writes one block). Counters 0-15 are the
// scene's (scene::SceneStatistics).
struct FrameStats {
  static constexpr int kCounters = 35;
  static constexpr int kLightsAdded = 16;
  static constexpr int kPrimitives = 17;  // triangles drawn
  static constexpr int kLines = 18;       // lines drawn
  static constexpr int kQueries = 19;
  static constexpr int kDrawCalls = 20;
  static constexpr int kMergedJobs = 21;
  static constexpr int kVertices = 22;
  static constexpr int kProgramChanges = 23;
  static constexpr int kRemapsInUse = 24;      // buffers mapped again while the GPU may still read them
  static constexpr int kTextureSwitches = 25;  // texture changes on a unit
  static constexpr int kUniformBytes = 26;
  static constexpr int kTextureLoads = 27;  // background texture loads swapped in at the frame start
  static constexpr int kStaticBufferBytes = 30;
  static constexpr int kDynamicBufferBytes = 31;
  static constexpr int kAttributeUnmaps = 32;
  static constexpr int kIndexUnmaps = 33;
  static constexpr int kFlushes = 34;
  static std::array<std::array<std::int32_t, kCounters>, 2> blocks;
  static int index;
  static std::int32_t& Counter(int n) { return blocks[static_cast<std::size_t>(index)][static_cast<std::size_t>(n)]; }
};

// Off the render lane, flushes the calling lane's GL work (so that the main context sees the objects
// it made) and counts the flush; on the render lane does nothing.
void FlushWhenOffRenderLane();

class GLES20Driver : public Driver {
  DECLARE_TYPE_IDENTITY(GLES20Driver, "GLES20Driver", Driver)
 public:
  static constexpr std::uint32_t kMaxLights = 4;
  // The standard-uniform table: one record per semantic id up to the globals' base.
  static constexpr std::uint32_t kStandardUniforms = kSemGlobal + 1;

  GLES20Driver();
  ~GLES20Driver() override;

  bool Init(Display* display) override;
  void DetachDisplay(Display* display) override;
  bool AttachDisplay(Display* display) override;
  void InitResources() override;
  void ReInit() override;
  bool BeginFrame() override;
  bool EndFrame() override;
  void Present() override;
  void Finish() override;
  void SetMaxLightCount(std::uint32_t count) override;
  int GetMaxTextureUnits() const override { return maxTextureUnits_; }
  int GetMaxTextureSize() const override { return maxTextureSize_; }
  String GetRendererName() const override { return rendererName_; }
  bool SubmitJob(RenderItem* item, std::shared_ptr<thread::Job> preparation, std::uint32_t channel) override;
  void FlushJobs() override;
  void BeginQuery(GLES20Query* query) override;
  void EndQuery() override;
  void ReadState() override;
  void ReadPixels(SizeU32 origin, SizeU32 size, std::uint8_t* buffer) const override;
  void ReadDepth(SizeU32 origin, SizeU32 size, float* buffer) const override;
  void PushDebugGroup(const char* name) override;
  void PopDebugGroup() override;
  RenderTargetPtr CreateRenderTarget() override;
  TexturePtr CreateTexture() override;
  std::shared_ptr<GLES20Geometry> CreateGeometry() override;
  std::shared_ptr<GLES20Query> CreateQuery() override;

  // The capability probe: rebuilds the supported feature set and the built-in geometries.
  void ProbeFeatures();
  // The checker texture that stands in for a missing texture (made on first use).
  TexturePtr& CreateBuiltinTextures();
  TexturePtr ResolveTexture(const TexturePtr& texture);
  // Builds the calling thread's standard-uniform table.
  void SetupStates();
  // The calling thread's standard-uniform table (created empty on first use).
  std::vector<ShaderParameter>& StandardUniforms();

  bool IsRecording() const { return recording_; }
  std::uint32_t GetFlushCount() const { return flushCount_; }
  const std::shared_ptr<GLES20Geometry>& BuiltinQuad() const { return builtinQuad_; }
  const std::shared_ptr<GLES20Geometry>& BuiltinQuadDynamic() const { return builtinQuadDynamic_; }
  const std::shared_ptr<GLES20Geometry>& BuiltinTriangle() const { return builtinTriangle_; }
  const std::shared_ptr<GLES20Geometry>& BuiltinTriangleDynamic() const { return builtinTriangleDynamic_; }

  // Enabled vertex attribute arrays (bits 0-7), kept by geometry drawing; EndFrame disables them.
  std::uint32_t enabledAttributeMask = 0;

  // --- shader stages, lights and fog (Lights.cpp) ---------------------------------------------
  // Compiles one stage (1 = fragment, else vertex) after the driver's define lines; 0 on failure,
  // the info log then being the last shader error.
  std::uint32_t BuildShaderDefines(int stage, const std::string& source);
  static std::uint32_t CompileStage(int stage, const std::string& prelude, const std::string& source,
                                    std::string* error);
  const std::string& GetLastShaderError() const;
  bool AddLight(const Light& light) override;
  void ClearLights() override;
  void SetFog(std::uint32_t colour, float start, float end) override;

  // --- uniform and texture binding (UniformBinding.cpp) ----------------------------------------
  bool BindUniforms(ShaderParameter& record, const String& name) override;
  static std::uint32_t UploadUniform(GLES20Interface& lane, ShaderParameter& record, const void* value);
  const MatrixEntry& GetStandardMatrix(std::int32_t id, const DrawJob& job);
  void RefreshJobParameters(const DrawJob& job, std::uint32_t pass);
  void UpdateProjection2D(SizeU32 size);
  static void RotateForOrientation(std::int32_t orientation, float* matrix, bool projection);

  // --- draw-job recording (DrawJob.cpp; FrameExecutor executes the jobs) ---------------------
  static std::uint64_t HashJob(Material* material, std::uint32_t pass);
  using JobCompare = bool (*)(const DrawJob*, const DrawJob*);
  void SortJobs(std::vector<DrawJob*>& list, JobCompare compare, bool mayReorder);
  void ResolveJobs(const std::vector<Material*>& materials, std::int32_t mode);
  void RunEffectChain(const float* transform);
  // The GL viewport {x, y, right, top} of a camera rectangle {left, top, right, bottom} (0 for
  // right or bottom: the target's edge) on a target of a size and display orientation; false
  // (with a log line and all zeros) when the rectangle starts outside the target.
  static bool ComputeViewport(const std::int32_t rect[4], SizeU32 size, std::int32_t orientation, std::int32_t out[4]);
  static bool IsTexturePinned(const std::vector<TexturePtr>& pinned, const Texture& texture);
  // The render-lane side that executes the recorded jobs (and owns the draw state).
  FrameExecutor& Executor() { return *executor_; }
  DriverDrawState& DrawState();
  bool HasExecutedJob() const { return executedJob_; }

 private:
  std::shared_ptr<GLES20Geometry> MakeBuiltinGeometry(bool triangle, bool dynamic);

  bool probePending_ = true;
  bool recording_ = false;
  int maxTextureUnits_ = 0;
  int maxTextureSize_ = 0;
  String rendererName_;
  std::uint32_t flushCount_ = 0;
  std::uint32_t batchingPeak_ = 0;
  std::int64_t worldKey_ = 0, viewKey_ = -1, projectionKey_ = -1;
  bool executedJob_ = false;
  std::uint32_t jobPoolUsed_ = 0, batchPoolUsed_ = 0;
  TexturePtr checkerTexture_;
  std::shared_ptr<GLES20Geometry> builtinQuad_, builtinQuadDynamic_, builtinTriangle_, builtinTriangleDynamic_;
  pthread_key_t standardUniformKey_{};
  std::vector<ShaderParameter> standardUniformTemplate_;
  std::unique_ptr<FrameExecutor> executor_;

  friend class FrameExecutor;
};

}  // namespace kiv::video
