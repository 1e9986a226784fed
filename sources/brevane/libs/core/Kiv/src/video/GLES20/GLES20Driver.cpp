/*
 * Brings the GL driver up on a display, probes what the GPU can do and runs the begin, end and
 * present steps of a frame. Init loads the interface for the display's context, reads the limits,
 * probes once and then attaches the display. BeginFrame opens recording and resets the per-frame
 * counts, EndFrame closes it, and Present flushes the jobs and waits for the render lane before it
 * trims the batch table. Most GL calls here are preceded by ApplyState on the current interface,
 * which may be null and is tested each time.
 */
#include "video/GLES20/GLES20Driver.h"

#include "video/GLES20/FrameExecutor.h"

#include <cstring>
#include <string>

#include "core/Log.h"
#include "thread/Job.h"
#include "video/Driver/RenderLane.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/DrawJob.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20RenderTarget.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace kiv::video {

// BeginFrame flips the index between 0 and 1 and clears only the block it moves to, so the
// finished frame's counts stay readable in the other block for one more frame.
std::array<std::array<std::int32_t, FrameStats::kCounters>, 2> FrameStats::blocks{};
int FrameStats::index = 0;

void FlushWhenOffRenderLane() {
  if (CallerServesRenderLane()) return;
  gl.Flush();
  ++FrameStats::Counter(FrameStats::kFlushes);
}

namespace {

// Has the signature pthread wants for a key destructor, so it runs by itself when a thread that
// made a table exits. The destructor of the driver also calls it directly, where a null table is
// harmless to delete.
void FreeStandardUniforms(void* table) { delete static_cast<std::vector<ShaderParameter>*>(table); }

GLES20Interface* Cache() { return GLES20Interface::Current(); }

}  // namespace

GLES20Driver::GLES20Driver() : executor_(std::make_unique<FrameExecutor>(*this)) {
  pthread_key_create(&standardUniformKey_, &FreeStandardUniforms);
  // Must come while recording_ is still false, because the setter ignores calls during a frame.
  SetMaxLightCount(kMaxLights);
  if (TechniqueCache::Instance().Count() > 0) {
    KIV_LOG(kLogInfo, "[%s] Call 'Driver::SetMaxLightCount' this before loading any shaders", "GLES20Driver");
  }
  // The define carries kMaxLights, not the current capacity, so a later SetMaxLightCount(2) lowers
  // lightCapacity_ while shaders still see MAX_LIGHTS as 4.
  AddDefine(String("MAX_LIGHTS"), String(std::to_string(kMaxLights).c_str()));
  ClearLights();
}

GLES20Driver::~GLES20Driver() {
  GLES20Interface::Release();
  checkerTexture_.reset();
  builtinQuad_.reset();
  builtinQuadDynamic_.reset();
  builtinTriangle_.reset();
  builtinTriangleDynamic_.reset();
  // Deleting a pthread key runs no destructors, so the calling thread's table is freed by hand,
  // and the slot is cleared before the key goes.
  FreeStandardUniforms(pthread_getspecific(standardUniformKey_));
  pthread_setspecific(standardUniformKey_, nullptr);
  pthread_key_delete(standardUniformKey_);
}

// Does nothing between BeginFrame and EndFrame, so the capacity can't change under recorded jobs.
// Larger values are clamped with an error line: 6 becomes 4.
void GLES20Driver::SetMaxLightCount(std::uint32_t count) {
  if (recording_) return;
  if (count > kMaxLights) {
    KIV_LOG(kLogError, "[%s] Too many lights! Max amount is - %d. Will be clamped", "GLES20Driver",
            static_cast<int>(kMaxLights));
    count = kMaxLights;
  }
  lightCapacity_ = count;
}

bool GLES20Driver::Init(Display* display) {
  if (!display || display->GetState() != Display::kStateActive) return false;
  // A display without a context (not initialised yet) has nothing to load.
  if (!display->GetContext()) return false;
  // Everything below needs the interface of this context: the limits, the probe and the built-in
  // geometries all go through GL.
  GLES20Interface::Load(display->GetContext());
  if (GLES20Interface* cache = Cache()) {
    cache->ApplyState();
    gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxTextureUnits_);
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    std::int32_t attributes = 0;
    gl.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  }
  // Only the first Init that gets this far probes; later displays reuse the result, and ReInit is
  // what probes again. The flag is cleared before the call.
  if (probePending_) {
    probePending_ = false;
    ProbeFeatures();
  }
  Display* previous = display_;
  AttachDisplay(display);
  // Initialising a second display must not take over from the one in use, so the earlier display
  // is attached again and its default render target becomes current once more.
  if (previous && previous != display) AttachDisplay(previous);
  AddDefine(String("KIV_APPLE"), String());
  AddDefine(String("KIV_IOS"), String());
  return true;
}

DriverDrawState& GLES20Driver::DrawState() { return executor_->State(); }

void GLES20Driver::DetachDisplay(Display*) { display_ = nullptr; }

// The base class can refuse the display, and then display_, the loaded interface and the current
// render target all stay as they were.
bool GLES20Driver::AttachDisplay(Display* display) {
  if (!Driver::AttachDisplay(display)) return false;
  display_ = display;
  GLES20Interface::Load(display->GetContext());
  SetCurrentRenderTarget(display->GetDefaultRenderTarget());
  return true;
}

void GLES20Driver::ProbeFeatures() {
  supportedFeatures_.clear();
  GLES20Interface* cache = Cache();
  // Without an interface both tests answer false, so the probe still completes, with only the
  // features that need no extension.
  auto has = [cache](const char* name) { return cache && cache->HasExtension(name); };
  auto contains = [cache](const char* text) { return cache && cache->ContainsExtensionText(text); };
  auto add = [this](std::uint32_t feature, bool test) {
    if (test) supportedFeatures_.insert(feature);
  };
  // Needs no extension test: ES 2.0 itself accepts such textures, though with limits on wrapping
  // and mipmaps.
  add(NPOT_TEXTURES, true);
  add(TEXTURE_MAX_MIPMAP_LEVEL, has("GL_APPLE_texture_max_level"));
  add(DEPTH_TEXTURE, has("GL_OES_depth_texture") || has("GL_ARB_depth_texture") || has("GL_EXT_depth_texture") ||
                         has("GL_IMG_depth_texture") || has("GL_depth_texture"));
  add(SHADER_FRAMEBUFFER_FETCH, contains("_shader_framebuffer_fetch"));
  add(TEXTURE_STORAGE, contains("_EXT_texture_storage"));
  add(DEPTH_FULL, contains("_depth_24") || contains("_depth24") || contains("_depth_32") || contains("_depth32"));
  add(DEPTH_STENCIL_PACKED, contains("_packed_depth_stencil"));
  add(ANISOTROPIC_FILTERING, has("GL_EXT_texture_filter_anisotropic"));
  add(PVRTC_COMPRESSION, contains("pvrtc"));
  add(ETC1_COMPRESSION, contains("etc1"));
  add(DXT_COMPRESSION,
      has("GL_EXT_texture_compression_s3tc") || has("GL_OES_texture_compression_S3TC") || contains("dxt"));
  add(HALF_FLOAT_TEXTURE, has("GL_OES_texture_half_float"));
  add(FLOAT_TEXTURE, has("GL_OES_texture_float"));
  add(HALF_FLOAT_RENDER_TARGET, contains("_color_buffer_half_float"));
  add(MAP_BUFFER, contains("_mapbuffer"));
  add(RG_TEXTURE, has("GL_EXT_texture_rg"));
  add(INTEGER_RENDER_TARGET, has("GL_EXT_texture_rg"));

  DisplayContext* context = display_ ? display_->GetContext() : nullptr;
  // During the first Init the display isn't attached yet and display_ can be null, so the context
  // is taken from the loaded interface instead.
  if (!context && cache) context = cache->Context();
  // A context of version 3 need not list as extensions what has moved into the core, so these are
  // added by version. Features already found by name are simply inserted again.
  if (context && context->apiVersion >= 3) {
    for (std::uint32_t f : {TEXTURE_STORAGE, DEPTH_FULL, DEPTH_STENCIL_PACKED, ANISOTROPIC_FILTERING, RG_TEXTURE,
                            INTEGER_RENDER_TARGET, DRAW_BUFFERS, DEPTH_TEXTURE, MAP_BUFFER_RANGE}) {
      supportedFeatures_.insert(f);
    }
    GlesMajorVersion.store(3);
  } else {
    GlesMajorVersion.store(2);
  }
  // Both the function pointer and the string it returns can be null; the renderer name is then
  // empty and the version test below is skipped.
  const char* version = gl.GetString ? reinterpret_cast<const char*>(gl.GetString(GL_VERSION)) : nullptr;
  const char* renderer = gl.GetString ? reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)) : nullptr;
  rendererName_ = String(renderer ? renderer : "");
  // Goes by the string the GL reports, not by apiVersion: "OpenGL ES 3.0" matches, "OpenGL ES 2.0"
  // does not.
  if (version && std::strstr(version, "OpenGL ES 3")) {
    supportedFeatures_.insert(MULTISAMPLE_ES3);
    supportedFeatures_.insert(MULTISAMPLE_ES3_RESOLVE);
  }
  KIV_LOG(kLogInfo72, "Supported GPU Features:");
  for (std::uint32_t f : supportedFeatures_) KIV_LOG(kLogInfo72, "    %s", GpuFeatureName(f));
  KIV_LOG(kLogInfo72, "/Supported GPU Features:");

  // Textures keep a process-wide copy of the features they test.
  GLES20Texture::RefreshFeatureCache();

  builtinQuad_ = MakeBuiltinGeometry(false, false);
  builtinQuadDynamic_ = MakeBuiltinGeometry(false, true);
  builtinTriangle_ = MakeBuiltinGeometry(true, false);
  builtinTriangleDynamic_ = MakeBuiltinGeometry(true, true);

  // MULTISAMPLE_OTHER is considered only when neither ES 3 feature is allowed. If no query runs,
  // maxMultisampleCount keeps its earlier value.
  if (IsFeatureAllowed(MULTISAMPLE_ES3) || IsFeatureAllowed(MULTISAMPLE_ES3_RESOLVE)) {
    if (IsFeatureSupported(MULTISAMPLE_ES3)) gl.GetIntegerv(GL_MAX_SAMPLES, &maxMultisampleCount);
  } else if (IsFeatureAllowed(MULTISAMPLE_OTHER) && IsFeatureSupported(MULTISAMPLE_OTHER)) {
    gl.GetIntegerv(0x9135, &maxMultisampleCount);
  }
}

// Builds a full-screen shape in clip space, with z 0 and w 1, so it can be drawn without a matrix.
// If any of the three mappings fails, the geometry is still unmapped and returned, but its
// contents are not written.
std::shared_ptr<GLES20Geometry> GLES20Driver::MakeBuiltinGeometry(bool triangle, bool dynamic) {
  static const float kQuadPositions[16] = {-1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1, 1, -1, 0, 1};
  static const float kQuadUv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  // This order runs counter-clockwise on screen, GL's default front face: (-1,-1), (1,1), (-1,1)
  // and then (-1,-1), (1,-1), (1,1). The triangle's indices wind the same way.
  static const std::uint16_t kQuadIndices[6] = {0, 2, 1, 0, 3, 2};
  // One triangle reaching to 3 covers the whole -1 to 1 square, and the excess is clipped. Its uv
  // reaches 2 to match: going from x = -1 (u = 0) to x = 3 (u = 2), the screen edge x = 1 gets u =
  // 1, as on the quad.
  static const float kTrianglePositions[12] = {-1, -1, 0, 1, -1, 3, 0, 1, 3, -1, 0, 1};
  static const float kTriangleUv[6] = {0, 0, 0, 2, 2, 0};
  static const std::uint16_t kTriangleIndices[3] = {0, 2, 1};

  std::shared_ptr<GLES20Geometry> geometry = CreateGeometry();
  const std::uint32_t vertices = triangle ? 3 : 4;
  const std::uint32_t indices = triangle ? 3 : 6;
  geometry->SetVertexCount(vertices);
  geometry->SetIndexCount(indices);
  geometry->SetPrimitiveType(3);
  geometry->SetIndicesDynamic(false);
  // Only the positions follow the dynamic flag; the uv stream passes 0 in both variants.
  geometry->SetStream(String("positions"), 0, dynamic ? 1 : 0, 0, 4);
  geometry->SetStream(String("uv0"), 7, 0, 0, 2);
  geometry->FinishLayout();
  auto* positions = geometry->MapAttribute(0, true);
  auto* uvs = geometry->MapAttribute(1, true);
  std::uint16_t* indexData = geometry->MapIndices(true);
  if (positions && uvs && indexData) {
    // Vertices are placed by each stream's own stride, so the copy holds whether the streams are
    // packed separately or interleaved. Each vertex takes 16 bytes of position and 8 of uv.
    const std::uint32_t positionStride = geometry->GetStream(0).stride, uvStride = geometry->GetStream(1).stride;
    std::memcpy(indexData, triangle ? kTriangleIndices : kQuadIndices, indices * sizeof(std::uint16_t));
    const float* p = triangle ? kTrianglePositions : kQuadPositions;
    const float* t = triangle ? kTriangleUv : kQuadUv;
    for (std::uint32_t v = 0; v < vertices; ++v) {
      std::memcpy(positions + v * positionStride, p + v * 4, 16);
      std::memcpy(uvs + v * uvStride, t + v * 2, 8);
    }
  }
  geometry->UnmapAll();
  return geometry;
}

bool GLES20Driver::BeginFrame() {
  TextureLoader::Instance().StartAsyncLoads();
  if (!BeginFrameBase()) return false;
  GLES20Interface::InvalidateAll();
  // The flip comes before FinishLoads so that whatever it counts goes to the new frame; done
  // later, the fill would wipe those counts.
  FrameStats::index ^= 1;
  FrameStats::blocks[static_cast<std::size_t>(FrameStats::index)].fill(0);
  TextureLoader::Instance().FinishLoads();
  worldKey_ = 0;
  viewKey_ = projectionKey_ = -1;
  jobPoolUsed_ = batchPoolUsed_ = 0;
  executedJob_ = false;
  recording_ = true;
  for (std::size_t i = 0; i < GetRenderTargetCount(); ++i) {
    RenderTargetPtr& target = GetRenderTargetByIndex(static_cast<std::int32_t>(i));
    // Refreshes just the targets that clear at the frame start and have depth or colour clearing
    // switched on. Entries in the list may be null.
    if (target && target->IsFrameClear() && (target->IsClearDepthEnabled() || target->IsClearColorEnabled())) {
      target->Refresh();
    }
  }
  flushCount_ = 0;
  batchingPeak_ = 0;
  return true;
}

bool GLES20Driver::EndFrame() {
  if (!IsInFrame()) return false;
  EndFrameBase();
  // The interface is looked up inside the lambda, so it is the one current where the job runs, not
  // the caller's. A caller that already serves the render lane skips this flush.
  auto flushJob = [] {
    if (GLES20Interface* cache = Cache()) cache->ApplyState();
    gl.Flush();
    ++FrameStats::Counter(FrameStats::kFlushes);
  };
  if (!CallerServesRenderLane()) RunOnRenderLane(flushJob);
  recording_ = false;
  if (GLES20Interface* cache = Cache()) {
    // Walks the bits left by geometry drawing: a mask of 5 disables arrays 0 and 2 and ends as 0.
    // Without an interface the mask is kept, so it still records what is enabled.
    for (std::uint32_t i = 0; i < 8; ++i) {
      if (enabledAttributeMask & (1u << i)) {
        cache->DisableVertexAttribArray(i);
        enabledAttributeMask &= ~(1u << i);
      }
    }
  }
  return true;
}

void GLES20Driver::Present() {
  FlushJobs();
  // EndFrame has already flushed and cleared recording_, so this runs only when Present comes in
  // the middle of a frame. Unlike the flush in EndFrame, it isn't counted in FrameStats.
  if (recording_ && !CallerServesRenderLane()) {
    RunOnRenderLane([] {
      if (GLES20Interface* cache = Cache()) cache->ApplyState();
      gl.Flush();
    });
  }
  // The batch table belongs to the executor, which works on the render lane, so the lane has to be
  // idle before the table is touched below.
  WaitRenderLane();
  // Batch keys change whenever instanced items' geometry or material values do; the table keeps
  // its buckets across frames, but once it holds far more keys than a frame uses, it starts over.
  auto& table = DrawState().batchTable;
  // With a peak of 40 the table may hold 200 keys, and the 201st makes it start over. A peak of 0
  // clears any table that isn't empty. The rehash is needed because clear() alone doesn't give the
  // buckets back.
  if (table.size() > static_cast<std::size_t>(batchingPeak_) * 5) {
    table.clear();
    table.rehash(kBatchTableTrimBuckets);
  }
  batchingPeak_ = 0;
}

void GLES20Driver::Finish() {
  if (GLES20Interface* cache = Cache()) cache->ApplyState();
  gl.Finish();
}

void GLES20Driver::ReadState() {
  if (GLES20Interface* cache = Cache()) cache->ReadState();
}

// The buffer must hold width * height * 4 bytes. The origin goes to GL unchanged, so it counts
// from the bottom row, although the rows are returned top first. The call waits for the GPU to
// finish drawing what it reads.
void GLES20Driver::ReadPixels(SizeU32 origin, SizeU32 size, std::uint8_t* buffer) const {
  if (!buffer || size.width == 0 || size.height == 0) return;
  if (GLES20Interface* cache = Cache()) cache->ApplyState();
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(static_cast<GLint>(origin.width), static_cast<GLint>(origin.height), static_cast<GLsizei>(size.width),
                static_cast<GLsizei>(size.height), GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  // OpenGL's first row is the bottom one: flip so that the first row is the top one.
  const std::size_t row = static_cast<std::size_t>(size.width) * 4;
  std::vector<std::uint8_t> scratch(row);
  // Swaps rows from the outside in: with a height of 5, rows 0 and 4 then 1 and 3 change places,
  // and row 2 stays.
  for (std::uint32_t y = 0; y < size.height / 2; ++y) {
    std::uint8_t* a = buffer + row * y;
    std::uint8_t* b = buffer + row * (size.height - 1 - y);
    std::memcpy(scratch.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, scratch.data(), row);
  }
}

void GLES20Driver::ReadDepth(SizeU32 origin, SizeU32 size, float* buffer) const {
  if (!buffer || size.width == 0 || size.height == 0) return;
  GLES20Interface* cache = Cache();
  if (!cache || !cache->HasExtension("GL_NV_read_depth")) {
    KIV_LOG(kLogError, "[GLES20] reading depth values is not supported by this context");
    // The caller gets defined values even when depth can't be read; the buffer needs room for
    // width * height floats either way.
    std::memset(buffer, 0, sizeof(float) * size.width * size.height);
    return;
  }
  cache->ApplyState();
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ReadPixels(static_cast<GLint>(origin.width), static_cast<GLint>(origin.height), static_cast<GLsizei>(size.width),
                static_cast<GLsizei>(size.height), GL_DEPTH_COMPONENT, GL_FLOAT, buffer);
  const std::size_t row = size.width;
  std::vector<float> scratch(row);
  for (std::uint32_t y = 0; y < size.height / 2; ++y) {
    float* a = buffer + row * y;
    float* b = buffer + row * (size.height - 1 - y);
    std::memcpy(scratch.data(), a, row * sizeof(float));
    std::memcpy(a, b, row * sizeof(float));
    std::memcpy(b, scratch.data(), row * sizeof(float));
  }
}

void GLES20Driver::PushDebugGroup(const char* name) {
  if (GLES20Interface* cache = Cache()) cache->ApplyState();
  // The pointer is null where the debug marker extension is missing. Length 0 tells GL that the
  // name ends at its terminating null.
  if (gl.PushGroupMarkerEXT && name) gl.PushGroupMarkerEXT(0, name);
}

void GLES20Driver::PopDebugGroup() {
  if (GLES20Interface* cache = Cache()) cache->ApplyState();
  if (gl.PopGroupMarkerEXT) gl.PopGroupMarkerEXT();
}

Driver::RenderTargetPtr GLES20Driver::CreateRenderTarget() { return std::make_shared<GLES20RenderTarget>(); }
Driver::TexturePtr GLES20Driver::CreateTexture() { return std::make_shared<GLES20Texture>(); }
std::shared_ptr<GLES20Geometry> GLES20Driver::CreateGeometry() { return std::make_shared<GLES20Geometry>(); }
std::shared_ptr<GLES20Query> GLES20Driver::CreateQuery() { return std::make_shared<GLES20Query>(); }

Driver::TexturePtr& GLES20Driver::CreateBuiltinTextures() {
  // A null result isn't remembered as a failure: the next call asks the loader again.
  if (!checkerTexture_) checkerTexture_ = TextureLoader::Instance().GetTexture(String("#checker 256 16"));
  return checkerTexture_;
}

Driver::TexturePtr GLES20Driver::ResolveTexture(const TexturePtr& texture) {
  return texture ? texture : CreateBuiltinTextures();
}

// Each thread has its own table, so no lock is needed, but the reference must not be handed to
// another thread or outlive this one. SetupStates has to run on the same thread before records are
// indexed by semantic id.
std::vector<ShaderParameter>& GLES20Driver::StandardUniforms() {
  auto* table = static_cast<std::vector<ShaderParameter>*>(pthread_getspecific(standardUniformKey_));
  if (!table) {
    table = new std::vector<ShaderParameter>(standardUniformTemplate_);
    pthread_setspecific(standardUniformKey_, table);
  }
  return *table;
}

void GLES20Driver::SetupStates() {
  std::vector<ShaderParameter>& table = StandardUniforms();
  // The size is kSemGlobal + 1, which makes kSemGlobal itself the last valid index. On a repeated
  // call the existing records stay and are typed again.
  table.resize(kStandardUniforms);
  auto typeOne = [&table](std::uint32_t id, std::uint8_t type) {
    CopyShaderParameter(table[id], ShaderParameter(type, 1));
  };
  // Ids from 1 to kSemLastMatrix are all matrices; record 0 is given no type here.
  for (std::uint32_t id = 1; id <= kSemLastMatrix; ++id) typeOne(id, kParamMat4);
  typeOne(kSemMeshCenter, kParamVec3);
  for (std::uint32_t id :
       {kSemSceneUp, kSemSceneFront, kSemSceneRight, kSemCameraPosition, kSemCameraPositionOS, kSemCameraFront,
        kSemCameraFrontOS, kSemCameraRight, kSemCameraRightOS, kSemCameraUp, kSemCameraUpOS}) {
    typeOne(id, kParamVec3);
  }
  typeOne(kSemLinearDepthPlane, kParamVec4);
  typeOne(kSemCameraNearDistance, kParamFloat);
  typeOne(kSemCameraFarDistance, kParamFloat);
  typeOne(kSemDirectionalCount, kParamInt);
  typeOne(kSemPointCount, kParamInt);
  typeOne(kSemSpotCount, kParamInt);
  typeOne(kSemFogEnabled, kParamInt);
  typeOne(kSemFogColor, kParamVec3);
  typeOne(kSemFogStart, kParamFloat);
  typeOne(kSemFogEnd, kParamFloat);
  typeOne(kSemMeshLod, kParamInt);
  typeOne(kSemMeshLodColor, kParamVec4);
  typeOne(kSemNodeTransforms, kParamVec4);
  typeOne(kSemTextureCount, kParamInt);
}

void GLES20Driver::InitResources() {
  InitBase();
  // After this the getters for the built-in shapes return null until ProbeFeatures makes them
  // again.
  builtinQuad_.reset();
  builtinQuadDynamic_.reset();
  builtinTriangle_.reset();
  builtinTriangleDynamic_.reset();
  ReadState();
}

// Does nothing before the resources have been initialised. SetupStates rebuilds the table of the
// calling thread only, and the probe also replaces the built-in geometries before the base class
// does its part.
void GLES20Driver::ReInit() {
  if (!AreResourcesInitialised()) return;
  ReadState();
  KIV_LOG(kLogInfo72, "GLES20Driver::ReInit");
  SetupStates();
  ProbeFeatures();
  ReInitBase();
}

}  // namespace kiv::video
