#pragma once
// The video driver: the one object through which every drawing subsystem reaches the GPU.
//
// The base keeps the device-independent state: render targets by name, global textures, global
// shader parameters with copy-on-write levels, shader feature ids and conditions, the prelude
// defines, the frame's camera views, three listener lists and the begin/end bracket of a frame.
// `GLES20Driver` is the OpenGL ES implementation.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/KivString.h"
#include "core/TypeIdentity.h"
#include "KivSystem/System.h"
#include "ios/Display.h"
#include "video/Driver/ShaderParameter.h"
#include "video/View.h"

namespace kiv::thread {
class Job;
}

namespace kiv::video {

class RenderTarget;
class Texture;
class GLES20Geometry;
class GLES20Query;
class RenderItem;
class Material;
class GLES20ShaderProgram;
class RenderTechnique;
struct Light;
struct SamplerDesc;

enum GpuFeature : std::uint32_t {
  TEXTURE_STORAGE = 0,
  TEXTURE_MAX_MIPMAP_LEVEL = 1,
  SHADER_FRAMEBUFFER_FETCH = 2,
  DEPTH_FULL = 3,
  DEPTH_TEXTURE = 4,
  DEPTH_STENCIL_PACKED = 5,
  ANISOTROPIC_FILTERING = 6,
  PVRTC_COMPRESSION = 7,
  ETC1_COMPRESSION = 8,
  DXT_COMPRESSION = 9,
  ATC_COMPRESSION = 10,
  MULTISAMPLE_ES3 = 11,
  MULTISAMPLE_ES3_RESOLVE = 12,
  MULTISAMPLE_OTHER = 13,
  FLOAT_TEXTURE = 14,
  HALF_FLOAT_TEXTURE = 15,
  FLOAT_RENDER_TARGET = 16,
  HALF_FLOAT_RENDER_TARGET = 17,
  MAP_BUFFER = 18,
  MAP_BUFFER_RANGE = 19,
  NPOT_TEXTURES = 20,
  RG_TEXTURE = 21,
  INTEGER_RENDER_TARGET = 22,
  DRAW_BUFFERS = 23,
};

// The printed name of a feature id (empty for 11-13 and for ids above 23).
const char* GpuFeatureName(std::uint32_t feature);

class DriverListener {
 public:
  virtual ~DriverListener() = default;
  virtual void Notify() = 0;
};

// Case-insensitive ordering of prelude define names.
struct DefineLess {
  bool operator()(const String& a, const String& b) const;
};

// The engine's sub-system table tells the current driver of displays coming and going.
class Driver : public SubsystemListener {
  DECLARE_ROOT_TYPE_IDENTITY(Driver, "Driver")
 public:
  static constexpr std::int32_t kDefaultTargetIndex = 763;
  static constexpr std::int32_t kPreviousTargetIndex = 764;
  static constexpr std::uint32_t kViewRecords = 1000;
  static constexpr std::uint32_t kParameterLevels = 1000;

  using RenderTargetPtr = std::shared_ptr<RenderTarget>;
  using TexturePtr = std::shared_ptr<Texture>;

  // The process-wide driver: the engine's current video driver (null before launch sets it).
  // Setting it also makes it the engine's current video driver (System::SetVideoDriver).
  static Driver* Instance();
  static void SetInstance(Driver* driver);
  // Whether there is a current driver and it has the feature enabled.
  static bool CurrentHasFeature(std::uint32_t feature);
  // The current driver's frame number; 0 without a driver.
  static std::uint32_t CurrentFrameNumber();

  Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;
  virtual ~Driver();

  // Initialises the driver on a display and detaches a display being replaced; every other
  // operation has a base answer.
  // --- virtual operations -------------------------------------------------------------------
  bool Init(Display* display) override = 0;
  void DetachDisplay(Display* display) override = 0;
  virtual bool AttachDisplay(Display* display);
  virtual Display* GetDisplay() const { return display_; }
  virtual void InitResources() { InitBase(); }
  virtual void ReInit() { ReInitBase(); }
  virtual String GetApiName() const { return String("GLES2.0"); }
  // The device's renderer text (OpenGL's GL_RENDERER); empty before the driver is initialised.
  virtual String GetRendererName() const { return String(); }
  virtual bool BeginFrame() { return BeginFrameBase(); }
  virtual bool EndFrame() { return EndFrameBase(); }
  virtual void Present() {}
  virtual void Finish() {}
  virtual bool IsFeatureSupported(std::uint32_t feature) const;
  virtual bool IsFeatureAllowed(std::uint32_t feature) const;
  virtual bool IsFeatureEnabled(std::uint32_t feature) const;
  virtual void DisableFeature(std::uint32_t feature);
  virtual void BeginQuery(GLES20Query* query);
  virtual void EndQuery();
  virtual void SetCurrentRenderTarget(const RenderTargetPtr& target);
  // Records a view for the draw jobs recorded after it; null: the untransformed view.
  virtual void AddView(const View* view);
  virtual void SetFogEnabled(bool on) { fogEnabled_ = on; }
  virtual bool IsFogEnabled() const { return fogEnabled_; }
  virtual void SetFog(std::uint32_t colour, float start, float end);
  virtual void GetFog(std::uint32_t& colour, float& start, float& end) const;
  virtual bool AddLight(const Light&) { return false; }
  virtual void ClearLights() {}
  virtual void SetMaxLightCount(std::uint32_t count) { lightCapacity_ = count; }
  virtual std::uint32_t GetMaxLightCount() const { return lightCapacity_; }
  virtual std::uint32_t GetUserValue() const { return userValue_; }
  virtual void SetUserValue(std::uint32_t value) { userValue_ = value; }
  virtual int GetMaxTextureUnits() const { return 0; }
  virtual int GetMaxTextureSize() const { return 0; }
  // Job submission. SubmitJob is the real one (draw-job recording); the other forms pass an
  // empty preparation job and channel 1, and the shared forms refuse an empty item. A caller with
  // a draw callback passes it as the preparation job and sets the item's instance count.
  bool SubmitShared(const std::shared_ptr<RenderItem>& item);
  bool SubmitSharedWithJob(const std::shared_ptr<RenderItem>& item, std::shared_ptr<thread::Job> preparation,
                           std::uint32_t channel);
  bool SubmitItem(RenderItem* item);
  virtual bool SubmitJob(RenderItem*, std::shared_ptr<thread::Job> /*preparation*/, std::uint32_t /*channel*/) {
    return false;
  }
  virtual void FlushJobs() { NotifyFlushListeners(); }
  virtual void ReadState() {}
  virtual void ReadScreen(std::uint8_t* buffer);
  virtual void ReadPixels(SizeU32 origin, SizeU32 size, std::uint8_t* buffer) const;
  virtual void ReadDepth(SizeU32 origin, SizeU32 size, float* buffer) const;
  virtual void PushDebugGroup(const char* name);
  virtual void PopDebugGroup();
  virtual RenderTargetPtr CreateRenderTarget() { return nullptr; }
  virtual TexturePtr CreateTexture() { return nullptr; }
  virtual std::shared_ptr<GLES20Geometry> CreateGeometry() { return nullptr; }
  virtual std::shared_ptr<GLES20Query> CreateQuery() { return nullptr; }
  virtual RenderTargetPtr& GetPreviousRenderTarget();

  // --- technique reading ---------------------------------------------------------------------
  // Binds a uniform's value text to a source the driver supplies. The base binds "$" global
  // parameters (registered with the record's type on first use); the GL driver adds its
  // standard semantics. False leaves the record to be read as a literal.
  virtual bool BindUniforms(ShaderParameter& record, const String& name);
  // Binds a sampler's source text: "$" global textures, file names (with a '.') through the
  // texture loader, other names as render targets ("#" + name: the target's depth texture).
  virtual bool BindTextures(SamplerDesc& sampler, const String& name);
  // A new shader program for a pass of the technique, owned by the caller.
  virtual std::unique_ptr<GLES20ShaderProgram> CreateShaderProgram(RenderTechnique* technique);
  // Textures that techniques name directly (pinned sampler sources, video/Driver/SamplerSource.h).
  const std::vector<TexturePtr>& GetPinnedTextures() const { return pinnedTextures_; }
  // Appends a texture to the pinned list (never emptied) and answers its index.
  std::int32_t PinTexture(const TexturePtr& texture) {
    pinnedTextures_.push_back(texture);
    return static_cast<std::int32_t>(pinnedTextures_.size() - 1);
  }
  // Process-wide level-of-detail debug switch: passes read while it is on get the LOD colour and
  // level uniforms.
  static bool lodDebug;

  // --- render targets ------------------------------------------------------------------------
  std::int32_t SetRenderTarget(const RenderTargetPtr& target, bool replace);
  std::int32_t ReserveRenderTarget(const String& name);
  // Empties the target's entry and forgets its name; the other names keep their indexes, and the
  // same name set again later gets its old index back.
  void RemoveRenderTarget(const RenderTargetPtr& target);
  std::int32_t GetRenderTargetIndex(const String& name) const;
  RenderTargetPtr& GetRenderTargetByIndex(std::int32_t index);
  RenderTargetPtr& GetRenderTarget(const String& name);
  const RenderTargetPtr& GetCurrentRenderTarget() const { return currentRenderTarget_; }
  std::size_t GetRenderTargetCount() const { return renderTargets_.size(); }

  // --- anti-aliased passes -------------------------------------------------------------------
  // Opens an anti-aliased pass on the current render target, within a frame: the jobs recorded
  // so far are drawn first, and until the pass closes only the listed passes (pass indices of
  // each material) are recorded; they draw into the target's multisample buffer when it has one.
  // False (with a log line) outside a frame, without a current target, for an empty list, and
  // while a pass is open.
  bool BeginAntiAliasedPass(const std::vector<std::uint32_t>& passes);
  // Draws what the pass recorded and resolves the target's multisample buffer into its colour
  // textures. False when no pass is open. The frame's end closes a pass left open.
  bool EndAntiAliasedPass();
  bool IsAntiAliasedPassOpen() const { return antiAliasedTarget_ != nullptr; }
  const std::vector<std::uint32_t>& GetAntiAliasedPasses() const { return antiAliasedPasses_; }
  // Whether jobs of a material pass are recorded now (every pass outside an anti-aliased pass).
  bool RecordsPass(std::uint32_t pass) const;

  // --- global textures and parameters --------------------------------------------------------
  std::int32_t RegisterGlobalTexture(const String& name, const TexturePtr& texture);
  TexturePtr GetGlobalTexture(std::int32_t index);
  // Index of a registered global texture name, -1 when absent.
  std::int32_t FindGlobalTexture(const String& name) const;
  std::int32_t SetGlobalParameter(const String& name, const ShaderParameter& value);
  std::int32_t GetGlobalParameterIndex(const String& name) const;
  const ShaderParameter& GetGlobalParameter(std::uint32_t level, std::int32_t index) const;
  std::uint32_t GetParameterLevel() const { return parameterLevel_; }
  std::size_t GetParameterCount(std::uint32_t level) const { return parameterLevels_[level].size(); }
  // Every global parameter record of a level, by global index.
  const std::vector<ShaderParameter>& GetParameterLevelValues(std::uint32_t level) const {
    return parameterLevels_[level];
  }
  // Called by job recording after it stored the current level in a job.
  void MarkParameterLevelUsed() { levelCopyPending_ = true; }
  static void CopyParameter(ShaderParameter& destination, const ShaderParameter& source) {
    CopyShaderParameter(destination, source);
  }

  // --- shader features, conditions and defines -------------------------------------------------
  std::uint32_t GetFeatureId(const String& name);
  std::uint32_t GetFeatureIdCount() const { return lastFeatureId_; }
  bool ParseCondition(const String& condition) const;
  void AddDefine(const String& name, const String& value) { defines_[name] = value; }
  const std::map<String, String, DefineLess>& GetDefines() const { return defines_; }

  // --- listeners -----------------------------------------------------------------------------
  void AddEndFrameListener(DriverListener* listener) { AddListener(endFrameListeners_, listener); }
  void AddInitListener(DriverListener* listener) { AddListener(initListeners_, listener); }
  void AddFlushListener(DriverListener* listener) { AddListener(flushListeners_, listener); }
  // Takes a listener off every list (an owner that goes away before the driver).
  void RemoveListener(DriverListener* listener);
  const std::vector<DriverListener*>& GetEndFrameListeners() const { return endFrameListeners_; }
  const std::vector<DriverListener*>& GetInitListeners() const { return initListeners_; }

  void SetSeparateAlphaTextures(bool enabled);
  bool GetSeparateAlphaTextures() const { return separateAlphaTextures_; }

  // --- frame state ---------------------------------------------------------------------------
  bool IsInFrame() const { return inFrame_; }
  std::uint32_t GetFrameNumber() const { return frameNumber_; }
  bool AreResourcesInitialised() const { return resourcesInitialised_; }
  std::uint32_t GetViewCount() const { return viewCount_; }
  const ViewRecord& GetView(std::uint32_t index) const { return views_[index]; }

  std::uint32_t passMask = 1;
  std::uint32_t opaqueSortMode = 0;  // 0: state order; 1: front to back
  float totalTime = 0.0f, time = 0.0f, wrappedTime = 0.0f, fractionalTime = 0.0f;
  std::int32_t maxMultisampleCount = 0;
  std::uint32_t effectTargetSamples = 4;
  float antialiasingSizeFactor = 1.0f;
  float depthRangeNear = 0.0f, depthRangeFar = 1.0f;
  std::uint32_t effectBufferIndex = 0;

 protected:
  void InitBase();
  void ReInitBase();
  bool BeginFrameBase();
  bool EndFrameBase();
  // Copies a list into its snapshot and notifies each listener in order.
  static void Notify(const std::vector<DriverListener*>& list, std::vector<DriverListener*>& snapshot);
  static void AddListener(std::vector<DriverListener*>& list, DriverListener* listener);
  void NotifyFlushListeners() { Notify(flushListeners_, flushSnapshot_); }
  static bool IsValidTargetName(const String& name);

  std::set<std::uint32_t> supportedFeatures_;
  std::set<std::uint32_t> disabledFeatures_;
  Display* display_ = nullptr;  // attached display, not owned
  std::uint32_t lightCapacity_ = 4;

 private:
  // The entry of a newly named target: its old entry when the name was removed, else a new one.
  std::int32_t NewRenderTargetIndex(const String& name);
  static void CopyLevel(std::vector<ShaderParameter>& destination, const std::vector<ShaderParameter>& source);

  std::map<String, String, DefineLess> defines_;
  std::vector<DriverListener*> endFrameListeners_, endFrameSnapshot_;
  std::vector<DriverListener*> initListeners_, initSnapshot_;
  std::vector<DriverListener*> flushListeners_, flushSnapshot_;
  std::vector<ViewRecord> views_;
  std::uint32_t viewCount_ = 0;
  std::mutex viewsMutex_;
  bool inFrame_ = false;
  std::uint32_t frameNumber_ = 0;
  bool resourcesInitialised_ = false;
  RenderTargetPtr emptyTarget_;
  RenderTargetPtr currentRenderTarget_;
  RenderTargetPtr antiAliasedTarget_;  // the target of the open anti-aliased pass
  std::vector<std::uint32_t> antiAliasedPasses_;
  std::vector<RenderTargetPtr> renderTargets_;
  std::unordered_map<String, std::int32_t> renderTargetNames_;
  std::unordered_map<String, std::int32_t> removedTargetNames_;  // emptied entries by their old name
  std::unordered_map<String, std::int32_t> globalTextureNames_;
  std::vector<TexturePtr> globalTextures_;
  std::mutex globalTexturesMutex_;
  std::unordered_map<String, std::int32_t> parameterNames_;
  std::vector<std::vector<ShaderParameter>> parameterLevels_;
  std::uint32_t parameterLevel_ = 0;
  bool levelCopyPending_ = false;
  std::unordered_map<String, std::uint32_t> featureIds_;
  std::uint32_t lastFeatureId_ = 0;
  bool separateAlphaTextures_ = false;
  bool fogEnabled_ = false;
  std::uint32_t fogColour_ = 0xFFFFFFFFu;
  float fogStart_ = 1.0f, fogEnd_ = 1000.0f;
  std::uint32_t userValue_ = 0;
  GLES20Query* currentQuery_ = nullptr;
  std::vector<TexturePtr> pinnedTextures_;
};

}  // namespace kiv::video
