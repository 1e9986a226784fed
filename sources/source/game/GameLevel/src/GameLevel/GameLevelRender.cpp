// The drawing side of the level: its render state (far and near distance, the main and the culling
// camera, the timed fog, the post-effect layers) and the per-frame GameLevel::Render.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/LevelContent.h"
#include "GameLevel/RunMode.h"
#include "Lights/RenderList.h"
#include "Particles/ParticleMgr.h"
#include "Physics/PhysicsWorld.h"
#include "Screens/ScreenManager.h"
#include "Trails/TrailPool.h"
#include "core/Log.h"
#include "ios/Display.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/Driver/ShaderParameter.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/Painter.h"
#include "video/RenderToTexture.h"
#include "video/View.h"
#include "video/technique/Material.h"
#include "video/texture/Texture.h"

namespace {

// The loading screen's state id: while it is the top screen the level draws nothing.
constexpr std::int32_t kLoadingStateId = 4;

// Holds the process-wide factor as a function-local static, so it is made on first use. An empty
// optional means not worked out yet, which lets GpuFactor tell that from a real 0.5 or 1.0 and
// lets ResetGpuFactor go back to it.
std::optional<float>& ProcessGpuFactor() {
  static std::optional<float> factor;
  return factor;
}

bool NearlyEqual(float a, float b) {
  const float scale = std::max({std::fabs(a), std::fabs(b), 1.0f});
  return std::fabs(a - b) <= 1.1920929e-7f * scale;
}

bool EqualsIgnoringCase(const kiv::String& text, const char* other) {
  // A null string compares as an empty one, so a missing setting simply matches no GPU name.
  const char* a = text.IsNull() ? "" : text.CStr();
  const std::size_t length = std::char_traits<char>::length(other);
  // Equal length is required before any character is compared, so "gpu_0" matches "GPU_0" but
  // "GPU_01" does not, and the loop below can index both texts without running past either.
  if (std::char_traits<char>::length(a) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
      return false;
  }
  return true;
}

bool ContainsIgnoringCase(const char* text, const char* part) {
  std::string lower(text);
  // Only the searched text is lowered. The part must be passed in lower case, or it can never be
  // found.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(part) != std::string::npos;
}

// The vignette's texture slot of a post-effect material: in every pass the first slot whose
// texture's name holds "vignet" (any case); a later pass with one wins. (-1, -1) without one.
void FindVignetteSlot(const kiv::video::Material& material, std::int32_t& pass, std::int32_t& slot) {
  pass = slot = -1;
  for (std::uint32_t p = 0; p < material.PassCount(); ++p) {
    const kiv::video::MaterialPass& record = material.passes[p];
    for (std::uint32_t i = 0; i < record.textureSlotCount; ++i) {
      // The slot number is an index into the material's whole texture slot list, not one counted
      // from the pass. With a first slot of 3 and i of 1 the result is 4, and callers index
      // textureSlots with it directly.
      const std::uint32_t s = record.firstTextureSlot + i;
      if (s >= material.textureSlots.size()) break;
      const std::shared_ptr<kiv::video::Texture>& texture = material.textureSlots[s].texture;
      if (!texture || texture->GetName().IsNull() || !ContainsIgnoringCase(texture->GetName().CStr(), "vignet"))
        continue;
      pass = static_cast<std::int32_t>(p);
      slot = static_cast<std::int32_t>(s);
      // Leaves only the loop over this pass's slots. The outer loop goes on, which is how a later
      // pass overwrites the result of an earlier one.
      break;
    }
  }
}

void SetGlobalFloat(kiv::video::Driver& driver, const char* name, float value) {
  kiv::video::ShaderParameter parameter(kiv::video::kParamFloat, 1);
  parameter.SetFloats(kiv::video::kParamFloat, &value, 1);
  driver.SetGlobalParameter(kiv::String(name), parameter);
}

void SetFloatParameter(kiv::video::Material& material, std::uint32_t pass, const kiv::String& name, float value) {
  // A material whose pass lacks the parameter is left as it is, so callers can offer a value
  // without first checking that the effect declares it.
  const std::int32_t index = material.FindParameter(pass, name);
  if (index < 0) return;
  kiv::video::ShaderParameter parameter(kiv::video::kParamFloat, 1);
  parameter.SetFloats(kiv::video::kParamFloat, &value, 1);
  material.SetParameter(pass, index, parameter);
}

// Binds a target (empty: the display's own); binding flushes the recorded jobs first.
void BindTarget(kiv::video::Driver& driver, const std::shared_ptr<kiv::video::RenderTarget>& target) {
  if (target) {
    driver.SetCurrentRenderTarget(target);
    return;
  }
  // Without a display a null target is passed on to the driver.
  kiv::Display* display = driver.GetDisplay();
  driver.SetCurrentRenderTarget(display ? display->GetDefaultRenderTarget() : nullptr);
}

// Row-vector product out = a . b of two 4x4 matrices.
void Multiply(const float a[16], const float b[16], float out[16]) {
  // The result is written while both inputs are still being read, so out must not be the same
  // array as a or b.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = sum;
    }
  }
}

}  // namespace

float GameLevel::GpuFactorOf(const kiv::String& setting) {
  return EqualsIgnoringCase(setting, "GPU_0") || EqualsIgnoringCase(setting, "GPU_1") ? 0.5f : 1.0f;
}

float GameLevel::GpuFactor() {
  std::optional<float>& factor = ProcessGpuFactor();
  // The setting is read on the first call only. A later change of it has no effect until
  // ResetGpuFactor empties the optional. When no reader is installed, the null or empty text gives
  // 1.0.
  if (!factor) {
    const LevelFrameState& frame = LevelFrameState::Instance();
    factor = GpuFactorOf(frame.gpuSetting ? frame.gpuSetting() : kiv::String());
  }
  return *factor;
}

void GameLevel::ResetGpuFactor() { ProcessGpuFactor().reset(); }

void GameLevel::SetFarDistance(float distance) {
  // Only stores the value. Render multiplies it by the far zone coefficients and sets the camera
  // planes, so the cameras still have the old distance until then.
  farDistance_ = distance;
  KIV_LOG(kiv::kLogInfo, "SetFarDistance( %.2f )", static_cast<double>(distance));
}

void GameLevel::SetFogColor(std::uint32_t argb, std::int32_t durationMs) {
  fogColor_.duration = durationMs;
  if (durationMs == 0) fogColor_.Finish();
  constexpr float kChannel = 0.0039215698f;
  // The packed colour is reordered to red, green, blue, alpha, the order UpdateFog reads. For
  // example 0x80FF0000 becomes about (1, 0, 0, 0.502).
  fogColor_.SetTarget({static_cast<float>((argb >> 16) & 0xFFu) * kChannel,
                       static_cast<float>((argb >> 8) & 0xFFu) * kChannel, static_cast<float>(argb & 0xFFu) * kChannel,
                       static_cast<float>(argb >> 24) * kChannel});
}

void GameLevel::SetFogDepth(std::int32_t durationMs, float start, float end) {
  fogDepth_.duration = durationMs;
  if (durationMs == 0) fogDepth_.Finish();
  fogDepth_.SetTarget({start, end});
}

void GameLevel::UpdateFog() {
  // The three transitions advance before the driver is looked at, so they keep their timing while
  // there is no driver or while the fog is invisible.
  const auto ms = static_cast<std::int32_t>(LevelFrameState::Instance().frameTimeMs);
  fogIntensity_.Update(ms);
  fogColor_.Update(ms);
  fogDepth_.Update(ms);
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (!driver) return;
  // Zero intensity switches the fog off in the driver, whatever the colour's alpha is. The
  // colour's alpha is a second condition below, and both must be above zero for fog to be handed
  // over.
  if (fogIntensity_.current <= 0.0f) {
    driver->SetFogEnabled(false);
    return;
  }
  const std::array<float, 4>& c = fogColor_.current;
  const bool on = c[3] > 0.0f;
  driver->SetFogEnabled(on);
  if (!on) return;
  // Converts by truncation and clamps to one byte, so a component outside 0 to 1 cannot spill into
  // its neighbour when the colour is packed.
  const auto byte = [](float v) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(v * 255.0f), 0, 255));
  };
  // The packed alpha is the product of intensity and the colour's own alpha. Intensity 0.5 with
  // alpha 1 gives 127.5, stored as 127; an intensity above 1 is cut at 255.
  const float alpha = std::clamp(c[3], 0.0f, 1.0f) * 255.0f;
  const auto a =
      static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(fogIntensity_.current * alpha), 0, 255));
  const std::uint32_t packed = (a << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
  driver->SetFog(packed, fogDepth_.current[0], fogDepth_.current[1]);
}

bool GameLevel::IsDepthOfFieldAllowed() const {
  const LevelFrameState& frame = LevelFrameState::Instance();
  // The anti-aliasing copy taken at the start of the run rules depth of field out, so the two are
  // not used together.
  if (!frame.toggles.useDof || antiAliasingCopy) return false;
  float centre = 0.0f, half = 0.0f;
  // Only the answer matters here. The centre and half values are dropped, and SetupDepthOfField
  // asks for them again.
  if (!services_.content.LevelDepthOfField(centre, half)) return false;
  return Mode().MiniGameAllowsDepthOfField();
}

void GameLevel::SetupDepthOfField() {
  if (!IsDepthOfFieldAllowed()) return;
  static const kiv::String kNear("near"), kFar("far"), kCentre("focusDepthCenter"), kHalf("focusDepthHalf");
  // The layer is made the first time the effect is allowed and then kept, so turning the effect
  // off and on does not load it again.
  if (!dofLayer_) dofLayer_ = std::make_unique<kiv::video::RenderToTexture>(kiv::String("_depthoffield.xml"));
  // A layer without passes must stop here: the pass count is unsigned, and subtracting one from
  // zero below would give a huge pass index.
  if (dofLayer_->PassCount() == 0) return;
  float centre = 0.0f, half = 0.0f;
  services_.content.LevelDepthOfField(centre, half);
  const std::uint32_t last = dofLayer_->PassCount() - 1;
  // The planes come from the main camera, so Render calls this after it has set them for the
  // frame. The values are written again on each call because the planes and the level's focus can
  // change.
  SetFloatParameter(*dofLayer_, last, kNear, mainCamera_.nearPlane);
  SetFloatParameter(*dofLayer_, last, kFar, mainCamera_.farPlane);
  SetFloatParameter(*dofLayer_, last, kCentre, centre);
  SetFloatParameter(*dofLayer_, last, kHalf, half);
}

void GameLevel::SetupSsao() {
  ssaoOn = false;
  if (!LevelFrameState::Instance().toggles.useSSAO) return;
  ssaoOn = true;
  if (!ssaoLayer_) ssaoLayer_ = std::make_unique<kiv::video::RenderToTexture>(kiv::String("postfx_ssao.xml"));
}

void GameLevel::SetPostFX(const kiv::video::Material* material) {
  static const kiv::String kVignetteFactor("vignetteFactor"), kInTime("InTime"), kPlaceholder("_fx_placeholder.xml");
  // The recorded places point into the layer's material, so the factors are written back before
  // the layer is destroyed, and the list is emptied after it. Swapping these steps would write
  // through dangling pointers.
  if (postFxLayer_) {
    const float one = 1.0f;
    kiv::video::ShaderParameter value(kiv::video::kParamFloat, 1);
    value.SetFloats(kiv::video::kParamFloat, &one, 1);
    for (const MaterialParamPlace& place : vignetteFactorPlaces_)
      place.material->SetParameter(place.pass, place.index, value);
    postFxLayer_.reset();
  }
  vignettePass_ = vignetteSlot_ = -1;
  vignetteFactorPlaces_.clear();
  fadeInPlaces_.clear();
  // The held copy is released before the argument is read, so the caller must pass a material
  // owned elsewhere, as the layer stack's is.
  postFxMaterial_.reset();
  // Returning here leaves the level with no layer, no copy, empty place lists and slot -1, a state
  // that CollectPostEffects and SetPostFXLayerVignette both accept.
  if (!material || !material->HasTechnique() || material->PassCount() == 0) return;
  postFxMaterial_ = std::make_shared<const kiv::video::Material>(*material);

  if (LevelFrameState::Instance().toggles.postFX)
    postFxLayer_ = std::make_unique<kiv::video::RenderToTexture>(*material);
  else
    postFxLayer_ = std::make_unique<kiv::video::RenderToTexture>(kPlaceholder);
  // The places and the vignette slot are looked up in the new layer, not in the source material,
  // because they are used to change the layer itself. With the placeholder they describe the
  // placeholder's passes.
  MaterialParamPlaces::Collect(*postFxLayer_, kVignetteFactor, vignetteFactorPlaces_);
  MaterialParamPlaces::Collect(*postFxLayer_, kInTime, fadeInPlaces_);

  FindVignetteSlot(*postFxLayer_, vignettePass_, vignetteSlot_);
}

void GameLevel::CollectPostEffects(std::vector<kiv::video::Material*>& out, bool depthOfField, bool ssao) {
  // The list holds plain pointers to layers the level owns. It is refilled for the frame and must
  // not be used after SetPostFX has replaced the layer.
  out.clear();
  const RenderToggles& toggles = LevelFrameState::Instance().toggles;
  if (!postEffectsEnabled || !toggles.postFX) return;
  if (depthOfField && toggles.customPostFX && dofLayer_) out.push_back(dofLayer_.get());
  if (ssao && ssaoLayer_) out.push_back(ssaoLayer_.get());
  if (!postFxLayer_ || !toggles.customPostFX) return;
  out.push_back(postFxLayer_.get());
  if (vignetteSlot_ < 0) return;
  std::shared_ptr<kiv::video::Texture> stackTexture;
  if (!services_.content.PostEffectStackTexture(stackTexture)) return;
  kiv::video::TextureSlot& slot = postFxLayer_->textureSlots[static_cast<std::size_t>(vignetteSlot_)];
  // The stack's texture goes into the layer only. The copy in postFxMaterial_ keeps its own
  // vignette, so a layer made from that copy later starts from the original texture.
  slot.texture = std::move(stackTexture);
  slot.wrapS = slot.wrapT = 0;
  postFxLayer_->MarkStale();
}

void GameLevel::SetupSoftDepth() {
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (!driver) return;
  // Only the first component carries a value, twice the far plane: a far plane of 50 gives 100. It
  // must be set after Render has adjusted that plane.
  const float values[4] = {2.0f * mainCamera_.farPlane, 0.0f, 0.0f, 0.0f};
  kiv::video::ShaderParameter parameter(kiv::video::kParamVec4, 1);
  parameter.SetFloats(kiv::video::kParamVec4, values, 4);
  driver->SetGlobalParameter(kiv::String("softDepthParams"), parameter);
}

namespace {
const std::shared_ptr<kiv::video::Material>& FadeOverlayMaterial() {
  // Made once on first use and shared by every fade, so callers must not change it.
  static const std::shared_ptr<kiv::video::Material> overlay = [] {
    auto material = std::make_shared<kiv::video::Material>();
    material->SetTechnique(kiv::String("_primitive.xml"));
    // The overlay is a plain colour: the technique's texture samples white.
    material->SampleWhiteWhenUntextured();
    for (kiv::video::MaterialPass& pass : material->passes) {
      kiv::video::RenderState& state = pass.renderState;
      // Blending is on while culling and both depth flags are off, so the fill covers the whole
      // screen whatever depth was drawn before and leaves the depth buffer untouched.
      state.flags = static_cast<std::uint8_t>((state.flags | kiv::video::RenderState::kBlend) &
                                              ~(kiv::video::RenderState::kCull | kiv::video::RenderState::kDepthTest |
                                                kiv::video::RenderState::kDepthWrite));
      state.srcColor = state.srcAlpha = 6;  // srcAlpha
      state.dstColor = state.dstAlpha = 7;  // invSrcAlpha
    }
    material->MarkStale();
    return material;
  }();
  return overlay;
}
}  // namespace

void PaintScreenFade(kiv::video::Painter& painter, float fade) {
  // A fade of 0.25 gives 191.25, truncated to 191, so the fill is 0xBF000000: black with that
  // alpha. The clamp keeps fades outside 0 to 1 from overflowing the top byte.
  const float alpha = std::clamp((1.0f - fade) * 255.0f, 0.0f, 255.0f);
  painter.SetMaterial(*FadeOverlayMaterial());
  painter.FillScreen(static_cast<std::uint32_t>(alpha) << 24);
  painter.Flush();
}

void GameLevel::DrawFadeOverlay() {
  if (fadeFactor >= 1.0f) return;
  kiv::video::Painter* painter = LevelFrameState::Instance().painter2D;
  if (painter) PaintScreenFade(*painter, fadeFactor);
}

void GameLevel::RenderShadowMap() {
  // The casters and the managers' PreRender run before the light is looked for, so they get their
  // calls even in a frame where no shadow map is drawn.
  shadowCasters_.ForEach([](ShadowCastable* caster) { caster->AddToShadowPass(); });
  const ManagerPassState state = PassState();
  for (LevelManagerBase* manager : managers_)
    if (LevelManagerBase::IsCalled(manager->flags, ManagerPass::kPreRender, state)) manager->PreRender();

  kiv::video::LightData* light = renderList_ ? renderList_->FindFirstMarked() : nullptr;
  kiv::scene::Camera* shadowCamera = light ? services_.content.ShadowCamera(light) : nullptr;
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (!shadowCamera || !levelScene_ || !driver) return;
  BindTarget(*driver, LevelFrameState::Instance().shadowMapTarget);
  // The scene's camera and small-object radius are borrowed for this pass and restored at the end.
  // There must be no return in between, or the main pass would draw from the light's camera.
  kiv::scene::Camera* previous = levelScene_->camera;
  levelScene_->SetCamera(shadowCamera);
  levelScene_->flags |= kiv::scene::RenderQueue::kSmallObjectCulling;
  const float previousRadius = levelScene_->smallRadius;
  levelScene_->smallRadius = shadowCamera->nearPlane;

  SetGlobalFloat(*driver, "AmbientOcclusionFactor", 0.0f);
  levelScene_->Render(kiv::String("shadowmap"));
  // Submits the shadow jobs while the shadow target is still bound and before the global
  // parameters below change.
  driver->FlushJobs();

  // Clip space to texture space: scale by one half and move by one half on every axis.
  static constexpr float kBias[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
  // With row vectors the view-projection comes first and the bias last. A clip coordinate of -1
  // becomes -0.5 + 0.5 = 0 and 1 becomes 1, which is the range a texture lookup needs.
  Multiply(shadowCamera->GetViewProjection(), kBias, shadowMatrix_);
  kiv::video::ShaderParameter matrix(kiv::video::kParamMat4, 1);
  matrix.SetFloats(kiv::video::kParamMat4, shadowMatrix_, 16);
  driver->SetGlobalParameter(kiv::String("ShadowMapMatrixBiased"), matrix);

  // Render draws the main scene after this, so it gets 0.5 instead of the 0 used for the shadow
  // map.
  SetGlobalFloat(*driver, "AmbientOcclusionFactor", 0.5f);
  levelScene_->SetCamera(previous);
  levelScene_->smallRadius = previousRadius;
}

void GameLevel::BlitDownsampled() {
  LevelFrameState& frame = LevelFrameState::Instance();
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  const std::shared_ptr<kiv::video::RenderTarget>& target = frame.downsampleTarget;
  if (!target || !driver || !frame.painter2D) return;
  BindTarget(*driver, nullptr);
  driver->FlushJobs();
  static kiv::video::Material blit = [] {
    kiv::video::Material material;
    material.SetTechnique(kiv::String("_default2d"));
    for (kiv::video::MaterialPass& pass : material.passes)
      pass.renderState.flags = static_cast<std::uint8_t>(
          pass.renderState.flags & ~(kiv::video::RenderState::kBlend | kiv::video::RenderState::kCull));
    return material;
  }();
  const std::shared_ptr<kiv::video::Texture>& colour = target->GetColorTexture();
  if (!colour || blit.textureSlots.empty()) return;
  // The static material keeps a shared reference to the colour texture until the next blit
  // replaces it.
  blit.textureSlots[0].texture = colour;
  blit.MarkStale();
  const kiv::SizeU32 used = target->GetSize();
  const kiv::SizeU32 allocated = target->GetAllocatedSize();
  // The target may have been allocated larger than the part in use, and only that part may be
  // sampled. With 960 used of 1024 allocated, u is 0.9375; a zero allocation falls back to 1.
  const float u = allocated.width ? static_cast<float>(used.width) / static_cast<float>(allocated.width) : 1.0f;
  const float v = allocated.height ? static_cast<float>(used.height) / static_cast<float>(allocated.height) : 1.0f;
  std::int32_t width = 0, height = 0;
  kiv::scene::Camera::TargetSize(width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  kiv::video::Painter& painter = *frame.painter2D;
  painter.SetMaterial(blit);
  // The v coordinate runs against the screen's y: the edge at y 0 samples v and the edge at y h
  // samples 0, because a rendered texture has its origin at the bottom.
  kiv::video::PainterVertex a{0, 0, 0, 0, v}, b{w, 0, 0, u, v}, c{w, h, 0, u, 0}, d{0, h, 0, 0, 0};
  painter.DrawQuad(a, b, c, d);
  painter.Flush();
}

void GameLevel::Render() {
  if (ScreenManager* screens = ScreenManager::Instance()) {
    const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
    if (!stack.empty() && stack.back() && stack.back()->id == kLoadingStateId) return;
  }
  LevelFrameState& frame = LevelFrameState::Instance();
  const RenderToggles& toggles = frame.toggles;
  kiv::video::Driver* driver = kiv::video::Driver::Instance();

  float cameraFar = farDistance_ * toggles.farZoneCoeff;
  const bool gameMode = runHolder_ && runHolder_->GetGameMode();
  // The override can only shorten the view, and only in a run with a game mode. From a distance of
  // 50, an override of 30 gives 30, while 80 or 4 leaves 50.
  if (toggles.farZoneOverride > 5.0f && gameMode && toggles.farZoneOverride < cameraFar)
    cameraFar = toggles.farZoneOverride;
  if (!NearlyEqual(mainCamera_.farPlane, cameraFar)) mainCamera_.SetFarPlane(cameraFar);
  if (!NearlyEqual(mainCamera_.nearPlane, nearDistance_)) mainCamera_.SetNearPlane(nearDistance_);

  // Starts from the level's far distance again, so the override above does not shorten it. With
  // 50, coefficients 1 and 0.8 and a device factor of 0.5, the result is 40 and then 20.
  float cullDistance = farDistance_ * toggles.farZoneCoeff * toggles.farZoneCullCoeff;
  // The comparison is made before the device factor is applied. When both distances agree the
  // whole block is skipped, and that factor plays no part.
  if (!NearlyEqual(cullDistance, cameraFar)) {
    cullDistance *= GpuFactor();
    bool moved = false;
    // The culling camera must follow the main camera's place, rotation and field of view,
    // differing only in its far plane. Each value is compared first so that an unchanged camera is
    // not set again.
    for (int i = 0; i < 3; ++i) moved = moved || !NearlyEqual(cullingCamera_.position[i], mainCamera_.position[i]);
    for (int i = 0; i < 4; ++i) moved = moved || !NearlyEqual(cullingCamera_.rotation[i], mainCamera_.rotation[i]);
    if (moved) cullingCamera_.SetTransform(mainCamera_.position, mainCamera_.rotation);
    if (!NearlyEqual(cullingCamera_.fieldOfView, mainCamera_.fieldOfView))
      cullingCamera_.SetFieldOfView(mainCamera_.fieldOfView);
    if (!NearlyEqual(cullingCamera_.nearPlane, nearDistance_)) cullingCamera_.SetNearPlane(nearDistance_);
    if (!NearlyEqual(cullingCamera_.farPlane, cullDistance)) cullingCamera_.SetFarPlane(cullDistance);
    if (levelScene_) levelScene_->SetCullCamera(&cullingCamera_);
  }

  if (toggles.useFog) UpdateFog();
  // Must come before the shadow pass, which looks for its marked light in this list.
  if (renderList_) renderList_->Rebuild();
  // A true answer ends the level's frame here, so neither the scene nor the HUD is drawn.
  if (services_.content.RenderBackgroundLayers()) return;
  if (toggles.shadowsCastGroup != 0) RenderShadowMap();

  renderables_.ForEach([](BaseRenderable* renderable) { renderable->Render(); });
  services_.content.AdvancePostEffectStack(frame.frameTimeMs);
  const bool depthOfField = IsDepthOfFieldAllowed();
  if (depthOfField) SetupDepthOfField();

  if (driver) {
    // The shadow pass may have left its own target bound, so the frame's target is bound again
    // before any scene work.
    BindTarget(*driver, frame.downsampleTarget);
    if (frame.downsampleTarget) driver->FlushJobs();
  }
  auto* gl = driver ? kiv::Cast<kiv::video::GLES20Driver>(driver) : nullptr;
  if (levelScene_) {
    frameEffects_.clear();
    // The effects are gathered before the main pass because the driver must know them to set up
    // the buffer that the scene is drawn into.
    CollectPostEffects(frameEffects_, depthOfField, false);
    if (gl) gl->ResolveJobs(frameEffects_, toggles.useAAInGameplay && antiAliasingCopy ? 2 : 1);
  }

  const kiv::video::View view = mainCamera_.MakeView();
  if (driver) driver->AddView(&view);
  const ManagerPassState state = PassState();
  for (LevelManagerBase* manager : managers_)
    if (LevelManagerBase::IsCalled(manager->flags, ManagerPass::kRender, state)) manager->Render();

  SetupSoftDepth();
  // While post effects are pending the main pass draws into the effect buffer that resolving them
  // made current (the chain reads it as "previous"): binding the main target must not take the
  // frame away from it, or the chain would draw an empty buffer over the frame.
  const std::shared_ptr<kiv::video::RenderTarget> effectBuffer =
      driver && !frameEffects_.empty() ? driver->GetCurrentRenderTarget() : nullptr;
  if (frame.bindMainRenderTarget) frame.bindMainRenderTarget();
  if (effectBuffer && driver->GetCurrentRenderTarget() != effectBuffer) driver->SetCurrentRenderTarget(effectBuffer);
  if (levelScene_) levelScene_->Render();

  if (TrailPool* trails = TrailPool::Instance()) trails->Render(0, &mainCamera_);
  // The particles face the camera with the same axes as the view built above, so this must follow
  // the final camera setup of the frame. The viewport size is the difference of its opposite
  // edges.
  if (ps::ParticleMgr* particles = ps::ParticleMgr::Instance()) {
    ps::CameraFrame camera;
    camera.position = {view.position[0], view.position[1], view.position[2]};
    camera.forward = {view.forward[0], view.forward[1], view.forward[2]};
    camera.up = {view.up[0], view.up[1], view.up[2]};
    camera.right = {view.right[0], view.right[1], view.right[2]};
    camera.viewportWidth = view.viewport[2] - view.viewport[0];
    camera.viewportHeight = view.viewport[3] - view.viewport[1];
    camera.fieldOfView = mainCamera_.fieldOfView;
    camera.forwardAxis = mainCamera_.orthographic ? 1 : 0;
    particles->SetCamera(camera);
  }
  // The recorded scene jobs are flushed so that the background is drawn after them.
  if (driver) driver->FlushJobs();
  services_.content.RenderBackground();

  PhysicsWorld* world = physics_ ? physics_->GetWorld() : nullptr;
  if (world && world->GetDebugDrawer() && frame.painter3D) {
    // The line material is opaque, tests depth and does not write it, so geometry hides the debug
    // lines without the lines hiding anything drawn later.
    static const kiv::video::Material lines = [] {
      kiv::video::Material material;
      material.SetTechnique(kiv::String("_vtxcolor3d"));
      for (kiv::video::MaterialPass& pass : material.passes) {
        std::uint8_t& flags = pass.renderState.flags;
        flags = static_cast<std::uint8_t>(
            (flags | kiv::video::RenderState::kDepthTest) &
            ~(kiv::video::RenderState::kBlend | kiv::video::RenderState::kCull | kiv::video::RenderState::kDepthWrite));
      }
      return material;
    }();
    frame.painter3D->SetCamera(&view);
    frame.painter3D->SetMaterial(lines);
    world->DebugDraw();
    frame.painter3D->Flush();
  }

  // Whatever is still queued in the 3D painter must reach the frame before the effect chain reads
  // it.
  if (frame.painter3D) frame.painter3D->Flush();
  if (gl && levelScene_) gl->RunEffectChain(nullptr);
  if (driver) driver->FlushJobs();
  // The order matters: the chain finishes the image, the blit brings it to the display, and the
  // HUD comes last, so it is neither changed by the effects nor scaled with the downsampled frame.
  if (frame.downsampleTarget) BlitDownsampled();
  if (!frame.inLevelScreen && gameModeGui_) gameModeGui_->Render();
  if (driver) BindTarget(*driver, nullptr);
  // The painter was given the address of the local view, which dies when this method returns, so
  // the pointer is cleared here.
  if (frame.painter3D) frame.painter3D->SetCamera(nullptr);
}

void GameLevel::SetPostFXLayerMaterial(const kiv::video::Material& material) {
  auto layer = std::make_shared<const kiv::video::Material>(material);
  postFxLayers_.SetLayerMaterial(0, layer, 0);
  postFxLayers_.SetLayerEnabled(0, true, 0);
  // Remembering the drawn material keeps the next UpdatePostFXLayers from making the layer a
  // second time. SetPostFX is called without comparing, so the new material takes effect even when
  // its address equals the old one.
  drawnLayerMaterial_ = postFxLayers_.GetMaterial();
  SetPostFX(drawnLayerMaterial_);
}

bool GameLevel::SetPostFXLayerVignette(const std::shared_ptr<kiv::video::Texture>& texture) {
  if (!texture || !postFxMaterial_) return false;
  // Works on its own copy, because the call below ends in SetPostFX, which releases
  // postFxMaterial_.
  kiv::video::Material material(*postFxMaterial_);
  std::int32_t pass = -1, slot = -1;
  FindVignetteSlot(material, pass, slot);
  if (slot < 0) return false;
  material.textureSlots[static_cast<std::size_t>(slot)].texture = texture;
  SetPostFXLayerMaterial(material);
  return true;
}

void GameLevel::UpdatePostFXLayers(std::uint32_t ms) {
  postFxLayers_.Update(ms);
  const kiv::video::Material* drawn = postFxLayers_.GetMaterial();
  // Compares addresses, not contents, so a material changed in place does not remake the layer. A
  // change to null goes through as well and makes SetPostFX drop the layer.
  if (drawn == drawnLayerMaterial_) return;
  drawnLayerMaterial_ = drawn;
  SetPostFX(drawn);
}
