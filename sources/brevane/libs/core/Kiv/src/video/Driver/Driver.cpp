/*
 * Keeps the rendering state that does not depend on a graphics API: the frame bracket, recorded
 * views, named render targets, global textures and shader parameters, feature switches and
 * listeners. BeginFrameBase locks the display and rewinds the view and parameter records;
 * EndFrameBase notifies listeners, flushes recorded jobs and unlocks it. Targets, textures and
 * parameters are found by name once and then by an index that stays valid. Changes that affect
 * recorded work, such as a new render target or the edges of an anti-aliased pass, call FlushJobs
 * first.
 */
#include "video/Driver/Driver.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <string>

#include "KivSystem/System.h"
#include "core/Log.h"
#include "thread/Job.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/technique/TechniqueCache.h"

namespace kiv::video {

namespace {

// The position in the table is the feature number, so entries cannot be removed or reordered:
// "FLOAT_TEXTURE" is 14 and "DRAW_BUFFERS" is 23.
const char* const kFeatureNames[] = {
    "TEXTURE_STORAGE",
    "TEXTURE_MAX_MIPMAP_LEVEL",
    "SHADER_FRAMEBUFFER_FETCH",
    "DEPTH_FULL",
    "DEPTH_TEXTURE",
    "DEPTH_STENCIL_PACKED",
    "ANISOTROPIC_FILTERING",
    "PVRTC_COMPRESSION",
    "ETC1_COMPRESSION",
    "DXT_COMPRESSION",
    "ATC_COMPRESSION",
    "",
    "",
    "",
    "FLOAT_TEXTURE",
    "HALF_FLOAT_TEXTURE",
    "FLOAT_RENDER_TARGET",
    "HALF_FLOAT_RENDER_TARGET",
    "MAP_BUFFER",
    "MAP_BUFFER_RANGE",
    "NPOT_TEXTURES",
    "RG_TEXTURE",
    "INTEGER_RENDER_TARGET",
    "DRAW_BUFFERS",
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

Driver* g_instance = nullptr;

}  // namespace

const char* GpuFeatureName(std::uint32_t feature) {
  return feature < std::size(kFeatureNames) ? kFeatureNames[feature] : "";
}

// Orders names without regard to ASCII case: "Fog" and "FOG" are each not less than the other, so
// a container sorted by this holds them as one key. A prefix sorts first, because its terminating
// zero is compared with a letter. The unsigned casts put bytes above 127 after ASCII whether or
// not char is signed.
bool DefineLess::operator()(const String& a, const String& b) const {
  if (a == b) return false;
  const char* x = a.CStr();
  const char* y = b.CStr();
  while (*x && *y && LowerAscii(*x) == LowerAscii(*y)) {
    ++x;
    ++y;
  }
  return static_cast<unsigned char>(LowerAscii(*x)) < static_cast<unsigned char>(LowerAscii(*y));
}

Driver* Driver::Instance() { return g_instance; }

void Driver::SetInstance(Driver* driver) {
  g_instance = driver;
  System::SetVideoDriver(driver);
}

// Index 0 of the first parameter level is taken by an unnamed float, so named parameters are
// numbered from 1.
Driver::Driver() : views_(kViewRecords), parameterLevels_(kParameterLevels) {
  featureIds_[String("default")] = 0;
  ShaderParameter zero(kParamFloat, 1);
  parameterLevels_[0].push_back(zero);
}

// Each pointer is cleared only if it still names this driver, so destroying a replaced driver does
// not unregister its successor.
Driver::~Driver() {
  if (g_instance == this) g_instance = nullptr;
  if (System::GetVideoDriver() == this) System::SetVideoDriver(nullptr);
}

// Refuses a locked display, which includes the one BeginFrameBase has locked for the current
// frame.
bool Driver::AttachDisplay(Display* display) {
  if (!display || display->IsLocked() || display->GetState() != Display::kStateActive) return false;
  return display->Activate();
}

bool Driver::IsFeatureSupported(std::uint32_t feature) const { return supportedFeatures_.count(feature) != 0; }
bool Driver::IsFeatureAllowed(std::uint32_t feature) const { return disabledFeatures_.count(feature) == 0; }
// Support and permission are separate sets, so DisableFeature works whether it is called before or
// after support is detected.
bool Driver::IsFeatureEnabled(std::uint32_t feature) const {
  return IsFeatureSupported(feature) && IsFeatureAllowed(feature);
}
void Driver::DisableFeature(std::uint32_t feature) { disabledFeatures_.insert(feature); }
bool Driver::CurrentHasFeature(std::uint32_t feature) {
  Driver* driver = Instance();
  return driver && driver->IsFeatureEnabled(feature);
}
std::uint32_t Driver::CurrentFrameNumber() {
  Driver* driver = Instance();
  return driver ? driver->GetFrameNumber() : 0;
}

void Driver::BeginQuery(GLES20Query* query) {
  currentQuery_ = query;
  if (query) query->Begin();
}

void Driver::EndQuery() {
  if (currentQuery_) currentQuery_->End();
  currentQuery_ = nullptr;
}

// The flush comes before the assignment, so jobs recorded so far are handled while the old target
// is still current.
void Driver::SetCurrentRenderTarget(const RenderTargetPtr& target) {
  FlushJobs();
  currentRenderTarget_ = target;
}

void Driver::AddView(const View* source) {
  std::unique_lock<std::mutex> lock(viewsMutex_, std::defer_lock);
  // Growing can move the records, so this case takes the mutex and holds it until the function
  // returns. The vector does not shrink here, and BeginFrameBase only resets viewCount_, so the 20
  // added records serve later frames too.
  if (viewCount_ >= views_.size()) {
    lock.lock();
    views_.resize(views_.size() + 20);
  }
  ViewRecord& view = views_[viewCount_++];
  if (!source) {
    // A reused record must not keep the matrices of an earlier camera: no camera draws untransformed.
    view = ViewRecord{};
    // The axes are perpendicular, with right = forward x up: (0,-1,0) x (0,0,1) = (-1,0,0). Keep
    // that relation when changing one of them.
    const float forward[3] = {0, -1, 0}, right[3] = {-1, 0, 0}, up[3] = {0, 0, 1};
    std::copy(forward, forward + 3, view.forward);
    std::copy(right, right + 3, view.right);
    std::copy(up, up + 3, view.up);
    view.nearPlane = 0.5f;
    view.farPlane = 1000.0f;
    return;
  }
  // The record takes the view's recorded part; the camera that filled it was brought up to date.
  view = *source;
}

void Driver::SetFog(std::uint32_t colour, float start, float end) {
  fogColour_ = colour;
  fogStart_ = start;
  fogEnd_ = end;
}

void Driver::GetFog(std::uint32_t& colour, float& start, float& end) const {
  colour = fogColour_;
  start = fogStart_;
  end = fogEnd_;
}

bool Driver::SubmitShared(const std::shared_ptr<RenderItem>& item) {
  return item ? SubmitJob(item.get(), nullptr, thread::kChannelRender) : false;
}
bool Driver::SubmitSharedWithJob(const std::shared_ptr<RenderItem>& item, std::shared_ptr<thread::Job> preparation,
                                 std::uint32_t channel) {
  return item ? SubmitJob(item.get(), std::move(preparation), channel) : false;
}
bool Driver::SubmitItem(RenderItem* item) { return SubmitJob(item, nullptr, thread::kChannelRender); }

void Driver::ReadScreen(std::uint8_t* buffer) {
  if (Display* display = GetDisplay()) ReadPixels(SizeU32{0, 0}, display->GetSize(), buffer);
}

// This body writes nothing: the caller's buffer keeps what it held.
void Driver::ReadPixels(SizeU32, SizeU32, std::uint8_t*) const {}
void Driver::ReadDepth(SizeU32, SizeU32, float*) const {}
void Driver::PushDebugGroup(const char*) {}
void Driver::PopDebugGroup() {}

// The effect targets are used as a pair: with effectBufferIndex 0 this answers target 1, otherwise
// target 0. Without a display it answers emptyTarget_, which the failed lookups below share, so
// callers must not assign through the reference.
Driver::RenderTargetPtr& Driver::GetPreviousRenderTarget() {
  Display* display = GetDisplay();
  if (!display) return emptyTarget_;
  return display->GetEffectTarget(effectBufferIndex == 0 ? 1 : 0, effectTargetSamples);
}

bool Driver::IsValidTargetName(const String& name) {
  if (std::strchr(name.CStr(), '.') == nullptr) return true;
  KIV_LOG(kLogError, "Invalid RT name: %s", name.CStr());
  return false;
}

// Callers check first that the name is not registered, since its mapping is overwritten here. With
// "a" at 0 and "b" at 1, removing "a" and adding "c" gives "c" index 2, not the vacant 0; "a" gets
// 0 again when it returns.
std::int32_t Driver::NewRenderTargetIndex(const String& name) {
  // A name that was removed comes back to its old entry: indexes taken before stay right.
  std::int32_t index;
  auto removed = removedTargetNames_.find(name);
  if (removed != removedTargetNames_.end()) {
    index = removed->second;
    removedTargetNames_.erase(removed);
  } else {
    index = static_cast<std::int32_t>(renderTargets_.size());
    renderTargets_.emplace_back();
  }
  renderTargetNames_[name] = index;
  return index;
}

std::int32_t Driver::SetRenderTarget(const RenderTargetPtr& target, bool replace) {
  if (!target) return -1;
  const String name = target->GetName();
  if (!IsValidTargetName(name)) return -1;
  auto found = renderTargetNames_.find(name);
  if (found != renderTargetNames_.end()) {
    RenderTargetPtr& entry = renderTargets_[static_cast<std::size_t>(found->second)];
    // An empty entry, left by ReserveRenderTarget, is filled even without replace; only an
    // occupied one is refused.
    if (entry && !replace) return -1;
    entry = target;
    return found->second;
  }
  const std::int32_t index = NewRenderTargetIndex(name);
  renderTargets_[static_cast<std::size_t>(index)] = target;
  return index;
}

// Gives out an index before the target exists. Until SetRenderTarget fills the entry, looking it
// up yields a null pointer.
std::int32_t Driver::ReserveRenderTarget(const String& name) {
  if (name.Length() == 0) return -1;
  if (!IsValidTargetName(name)) return -1;
  if (renderTargetNames_.count(name)) return -1;
  return NewRenderTargetIndex(name);
}

// The entry is found by the target's name, not by comparing pointers.
void Driver::RemoveRenderTarget(const RenderTargetPtr& target) {
  if (!target) return;
  const String name = target->GetName();
  if (!IsValidTargetName(name)) return;
  auto found = renderTargetNames_.find(name);
  if (found == renderTargetNames_.end()) return;
  // The entry stays (emptied) so that every other name keeps its index; the name is no longer
  // found, and setting or reserving a target under it later fills the same entry again.
  renderTargets_[static_cast<std::size_t>(found->second)].reset();
  removedTargetNames_[name] = found->second;
  renderTargetNames_.erase(found);
}

std::int32_t Driver::GetRenderTargetIndex(const String& name) const {
  static const String kDefault("default");
  static const String kPrevious("previous");
  // The two built-in names are tested before the map, so a target registered under either cannot
  // be reached by name.
  if (name == kDefault) return kDefaultTargetIndex;
  if (name == kPrevious) return kPreviousTargetIndex;
  auto found = renderTargetNames_.find(name);
  return found == renderTargetNames_.end() ? -1 : found->second;
}

Driver::RenderTargetPtr& Driver::GetRenderTargetByIndex(std::int32_t index) {
  // The built-in indexes are not positions in renderTargets_, so they are handled before the range
  // check.
  if (index == kDefaultTargetIndex) {
    Display* display = GetDisplay();
    return display ? display->GetDefaultRenderTarget() : emptyTarget_;
  }
  if (index == kPreviousTargetIndex) return GetPreviousRenderTarget();
  if (index < 0 || static_cast<std::size_t>(index) >= renderTargets_.size()) return emptyTarget_;
  return renderTargets_[static_cast<std::size_t>(index)];
}

Driver::RenderTargetPtr& Driver::GetRenderTarget(const String& name) {
  const std::int32_t index = GetRenderTargetIndex(name);
  return index < 0 ? emptyTarget_ : GetRenderTargetByIndex(index);
}

// Registering a known name swaps the texture and keeps its index. The mutex covers the texture
// vector but not the name map.
std::int32_t Driver::RegisterGlobalTexture(const String& name, const TexturePtr& texture) {
  auto found = globalTextureNames_.find(name);
  if (found != globalTextureNames_.end()) {
    std::lock_guard<std::mutex> lock(globalTexturesMutex_);
    globalTextures_[static_cast<std::size_t>(found->second)] = texture;
    return found->second;
  }
  const auto index = static_cast<std::int32_t>(globalTextures_.size());
  globalTextureNames_[name] = index;
  std::lock_guard<std::mutex> lock(globalTexturesMutex_);
  globalTextures_.push_back(texture);
  return index;
}

std::int32_t Driver::FindGlobalTexture(const String& name) const {
  auto found = globalTextureNames_.find(name);
  return found == globalTextureNames_.end() ? -1 : found->second;
}

// The pointer is copied out under the lock, so a later replacement or a growing vector does not
// disturb the caller's copy.
Driver::TexturePtr Driver::GetGlobalTexture(std::int32_t index) {
  std::lock_guard<std::mutex> lock(globalTexturesMutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= globalTextures_.size()) return nullptr;
  return globalTextures_[static_cast<std::size_t>(index)];
}

// Leaves the destination as long as the source: shared positions go through CopyShaderParameter,
// then the rest is cut or appended. From 5 entries to 3, three are copied and two dropped; from 2
// to 3, two are copied and one is appended.
void Driver::CopyLevel(std::vector<ShaderParameter>& destination, const std::vector<ShaderParameter>& source) {
  const std::size_t common = std::min(destination.size(), source.size());
  for (std::size_t i = 0; i < common; ++i) CopyShaderParameter(destination[i], source[i]);
  destination.resize(common);
  for (std::size_t i = common; i < source.size(); ++i) destination.push_back(source[i]);
}

// Parameter levels work as copy-on-write snapshots. If level 0 holds a value of 1 and a copy is
// pending, setting 2 copies level 0 to level 1 and changes only level 1, so jobs recorded with
// level 0 still read 1. Further changes go straight into level 1 until a copy is pending again.
std::int32_t Driver::SetGlobalParameter(const String& name, const ShaderParameter& value) {
  if (levelCopyPending_) {
    if (parameterLevel_ + 1 >= parameterLevels_.size()) {
      // More changes-after-recording in one frame than levels exist: open more rather than
      // overwrite values a recorded job still reads.
      parameterLevels_.resize(parameterLevels_.size() + 100);
    }
    ++parameterLevel_;
    CopyLevel(parameterLevels_[parameterLevel_], parameterLevels_[parameterLevel_ - 1]);
    levelCopyPending_ = false;
  }
  // Taken only after the possible resize above, which can move the levels and leave an earlier
  // reference dangling.
  std::vector<ShaderParameter>& level = parameterLevels_[parameterLevel_];
  auto found = parameterNames_.find(name);
  if (found != parameterNames_.end()) {
    CopyShaderParameter(level[static_cast<std::size_t>(found->second)], value);
    return found->second;
  }
  // One name map serves all levels. That works because CopyLevel preserves positions, so an index
  // keeps its meaning in later levels.
  const auto index = static_cast<std::int32_t>(level.size());
  parameterNames_[name] = index;
  level.push_back(value);
  return index;
}

std::int32_t Driver::GetGlobalParameterIndex(const String& name) const {
  auto found = parameterNames_.find(name);
  return found == parameterNames_.end() ? -1 : found->second;
}

// Neither argument is checked: callers must filter out the -1 of GetGlobalParameterIndex and pass
// a level that already contained the parameter.
const ShaderParameter& Driver::GetGlobalParameter(std::uint32_t level, std::int32_t index) const {
  return parameterLevels_[level][static_cast<std::size_t>(index)];
}

std::uint32_t Driver::GetFeatureId(const String& name) {
  auto found = featureIds_.find(name);
  if (found != featureIds_.end()) return found->second;
  featureIds_[name] = ++lastFeatureId_;
  return lastFeatureId_;
}

// Evaluates names joined by && and || strictly from left to right, without precedence. With only A
// defined, "A || B && C" becomes (true or false) and false, which is false. Characters that belong
// to neither a name nor an operator are dropped without ending the name, so "A B" looks up "AB".
bool Driver::ParseCondition(const String& condition) const {
  std::vector<std::string> tokens(1);
  const char* c = condition.CStr();
  const std::size_t length = condition.Length();
  for (std::size_t i = 0; i < length; ++i) {
    const char ch = c[i];
    const bool nameChar = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    if (nameChar) {
      tokens.back() += ch;
    } else if (ch == '&' || ch == '|') {
      tokens.emplace_back(ch == '&' ? "&&" : "||");
      // Opens an empty token to collect the name after the operator.
      tokens.emplace_back();
      ++i;  // the operator's second character is not looked at
    }
  }
  std::vector<bool> stack;
  enum { kNone, kAnd, kOr } pending = kNone;
  for (const std::string& token : tokens) {
    if (token == "&&") {
      pending = kAnd;
    } else if (token == "||") {
      pending = kOr;
    } else {
      stack.push_back(defines_.count(String(token.c_str())) != 0);
    }
    // An operator waits until its right-hand value is pushed; the two values are then folded into
    // stack[0], so the stack never holds more than two during a chain of operators.
    if (pending != kNone && stack.size() >= 2) {
      const bool second = stack[1];
      stack[0] = pending == kAnd ? (stack[0] && second) : (stack[0] || second);
      stack.erase(stack.begin() + 1);
      pending = kNone;
    }
  }
  return !stack.empty() && stack.front();
}

void Driver::AddListener(std::vector<DriverListener*>& list, DriverListener* listener) {
  if (!listener) return;
  // Removing first keeps a listener in the list once; adding it again moves it to the end.
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
  list.push_back(listener);
}

void Driver::RemoveListener(DriverListener* listener) {
  for (auto* list : {&endFrameListeners_, &initListeners_, &flushListeners_})
    list->erase(std::remove(list->begin(), list->end(), listener), list->end());
}

void Driver::Notify(const std::vector<DriverListener*>& list, std::vector<DriverListener*>& snapshot) {
  // Iterates over a copy, so a listener may add or remove listeners from its callback. One added
  // meanwhile waits for the next notification, and one removed meanwhile is still called in this
  // round.
  snapshot = list;
  for (DriverListener* listener : snapshot) listener->Notify();
}

void Driver::SetSeparateAlphaTextures(bool enabled) {
  if (TechniqueCache::Instance().Count() > 0) {
    KIV_LOG(kLogError,
            "SetSeparateAlphaTextures has to be called before loading any shaders. This is a bug most probably.");
  }
  // A late call is logged but still takes effect.
  separateAlphaTextures_ = enabled;
}

// Runs once until ReInitBase clears the flag. Targets are invalidated before the listeners run,
// and the flag is set last, so listeners still see it as false.
void Driver::InitBase() {
  if (resourcesInitialised_) return;
  for (RenderTargetPtr& target : renderTargets_) {
    if (target) target->Invalidate();
  }
  Notify(initListeners_, initSnapshot_);
  resourcesInitialised_ = true;
}

// Creates the registered targets again from their own name, format and size, skipping those
// without a format. Clearing the flag lets the next InitBase invalidate and notify again.
void Driver::ReInitBase() {
  if (!resourcesInitialised_) return;
  for (RenderTargetPtr& target : renderTargets_) {
    if (target && target->GetFormat().Length() != 0) {
      target->Create(target->GetName(), target->GetFormat(), target->GetSize());
    }
  }
  resourcesInitialised_ = false;
}

bool Driver::BeginFrameBase() {
  Display* display = GetDisplay();
  if (inFrame_ || !display || display->GetState() != Display::kStateActive || display->IsLocked()) return false;
  ++frameNumber_;
  viewCount_ = 0;
  inFrame_ = true;
  display->SetLocked(true);
  // Carries the last values into level 0 and starts over there: a frame that ended on level 3 has
  // that level copied to 0. This relies on the earlier frame's jobs no longer reading level 0.
  if (parameterLevel_ != 0) {
    CopyLevel(parameterLevels_[0], parameterLevels_[parameterLevel_]);
    parameterLevel_ = 0;
  }
  levelCopyPending_ = false;
  return true;
}

bool Driver::BeginAntiAliasedPass(const std::vector<std::uint32_t>& passes) {
  if (!inFrame_ || !currentRenderTarget_ || passes.empty() || antiAliasedTarget_) {
    KIV_LOG(kLogError, "[Driver] cannot open an anti-aliased pass (%s)",
            !inFrame_ ? "outside a frame"
                      : (!currentRenderTarget_ ? "no current render target"
                                               : (passes.empty() ? "no passes listed" : "one is open")));
    return false;
  }
  // What was recorded before belongs to no anti-aliased pass.
  FlushJobs();
  antiAliasedTarget_ = currentRenderTarget_;
  antiAliasedPasses_ = passes;
  return true;
}

bool Driver::EndAntiAliasedPass() {
  if (!antiAliasedTarget_) return false;
  // Flushed while the pass is still open, so its recorded jobs are handled before the target is
  // resolved.
  FlushJobs();
  const RenderTargetPtr target = std::move(antiAliasedTarget_);
  antiAliasedTarget_ = nullptr;
  antiAliasedPasses_.clear();
  target->Resolve();
  return true;
}

// Without an open anti-aliased pass everything is recorded. With one opened for passes {2, 5},
// pass 2 is recorded and pass 3 is not.
bool Driver::RecordsPass(std::uint32_t pass) const {
  if (!antiAliasedTarget_) return true;
  return std::find(antiAliasedPasses_.begin(), antiAliasedPasses_.end(), pass) != antiAliasedPasses_.end();
}

bool Driver::EndFrameBase() {
  Display* display = GetDisplay();
  if (!inFrame_ || !display) return false;
  // Listeners run while the frame is still open and the display locked, so what they record is
  // included in the flush below.
  Notify(endFrameListeners_, endFrameSnapshot_);
  if (antiAliasedTarget_) {
    KIV_LOG(kLogWarning, "[Driver] an anti-aliased pass was still open at the frame's end; it is closed");
    EndAntiAliasedPass();
  }
  FlushJobs();
  inFrame_ = false;
  display->SetLocked(false);
  return true;
}

}  // namespace kiv::video
