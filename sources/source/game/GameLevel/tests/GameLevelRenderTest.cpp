// The level's render state on a recording driver (no GL): the device's culling factor, the far
// and culling distances, the timed fog as the driver receives it, and the level post effect with
// its vignette slot.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Entities/LevelDef.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/PostFXLayers.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "GameLevel/LevelFrameState.h"
#include "testkit/FakeVideo.h"
#include "testkit/LevelHarness.h"
#include "testkit/RoleFakes.h"
#include "video/RenderToTexture.h"
#include "video/technique/Material.h"
#include "video/technique/RenderTechnique.h"
#include "video/texture/Texture.h"

namespace {

using kiv::String;
using kiv::video::Material;

// A texture that carries only a name, which is what the vignette search goes by. Nothing is
// uploaded or loaded, so the tests need no image files.
class NamedTexture final : public kiv::video::Texture {
 public:
  explicit NamedTexture(const char* textureName) { name = String(textureName); }
  bool Create(const String&, const String&, std::uint32_t, std::uint32_t) override { return true; }
  bool UploadLevel(std::uint32_t, const void*) override { return true; }
  bool AttachSource(std::unique_ptr<kiv::IStream>) override { return false; }
  bool Load() override { return false; }
  void Unload() override {}
};

// The composed content with a post-effect stack whose current texture is `texture`.
class StackContent : public testkit::ContentOver {
 public:
  using ContentOver::ContentOver;
  // Answers true whatever `texture` holds; the test sets it before the level collects its post
  // effects.
  bool PostEffectStackTexture(std::shared_ptr<kiv::video::Texture>& current) const override {
    current = texture;
    return true;
  }
  std::shared_ptr<kiv::video::Texture> texture;
};

// Loads a small level on a recording driver for each test. The process-wide state it touches, the
// driver instance and the GPU factor, is set in SetUp and put back in TearDown, so the tests do
// not depend on their order.
class GameLevelRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factor is kept for the process once it is read, so an answer from an earlier test would
    // otherwise scale the distances here.
    GameLevel::ResetGpuFactor();
    // Installed before the level loads, so that a driver call made during the load already finds
    // the recorder.
    kiv::video::Driver::SetInstance(&driver_);
    ASSERT_TRUE(LoadLevel());
  }
  bool LoadLevel() {
    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    // A run's game mode is a plain one, or none when a test says so.
    harness_.UseGameMode([this](GameLevel& level) -> std::unique_ptr<LevelGameMode> {
      // Read when the factory is called, not when it is installed, so a test can still decide
      // after the load whether its run gets a game mode.
      if (!withGameMode_) return nullptr;
      auto mode = std::make_unique<testkit::PlainGameMode>();
      // The run-mode contract has a run's game mode among the level's listeners, so it is
      // registered here while the raw pointer is at hand; the returned unique_ptr then carries the
      // ownership.
      level.AddListener(mode.get());
      return mode;
    });
    return harness_.Load(testkit::LevelHarness::Library().Bytes(), testkit::WriteSceneFile("level", scene));
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the process-wide pointer never refers to
    // a driver that is gone.
    kiv::video::Driver::SetInstance(nullptr);
    GameLevel::ResetGpuFactor();
  }
  GameLevel& Level() { return harness_.Level(); }
  RenderToggles& Toggles() { return harness_.FrameState().toggles; }
  void StartRunWithGameMode(bool withGameMode) {
    // The flag comes first, because the start of the run is what asks the factory for a game mode.
    withGameMode_ = withGameMode;
    Level().StartRun();
  }
  std::uint32_t FogColour() const {
    std::uint32_t colour = 0;
    float start = 0, end = 0;
    driver_.GetFog(colour, start, end);
    return colour;
  }
  // Runs the fog by ms of frame time.
  void AdvanceFog(std::uint32_t ms) {
    // UpdateFog takes its time step from the frame state, so the step is stored before the call.
    // Steps add up: four calls of 250 ms bring a 1000 ms blend to its end.
    harness_.FrameState().frameTimeMs = ms;
    Level().UpdateFog();
  }

  // Declared before harness_, because members are destroyed in reverse order and the driver has to
  // outlast the level that drew on it.
  testkit::FakeDriver driver_;
  // A content a test swaps in; it outlives the harness's levels.
  std::unique_ptr<StackContent> content_;
  testkit::LevelHarness harness_;
  bool withGameMode_ = true;
};

// The name is compared as a whole and without regard to case. GPU_10 and XGPU_1 contain a matching
// name and still give 1, as do the empty and the default-constructed string.
TEST(GameLevelGpuFactor, OnlyTheTwoFiveLetterNamesHalveTheCullingDistance) {
  const struct {
    const char* setting;
    float factor;
  } cases[] = {{"GPU_1", 0.5f}, {"gpu_1", 0.5f}, {"Gpu_0", 0.5f}, {"GPU_10", 1.0f},
               {"GPU_2", 1.0f}, {"GPU1", 1.0f},  {"", 1.0f},      {"XGPU_1", 1.0f}};
  for (const auto& c : cases) EXPECT_EQ(GameLevel::GpuFactorOf(String(c.setting)), c.factor) << c.setting;
  EXPECT_EQ(GameLevel::GpuFactorOf(String()), 1.0f);
}

TEST(GameLevelGpuFactor, TheFirstAnswerHoldsForTheProcess) {
  LevelFrameState::Reset();
  for (const char* first : {"gpu_1", "GPU_10", ""}) {
    GameLevel::ResetGpuFactor();
    String setting(first);
    int reads = 0;
    // Both locals are captured by reference, so a second read would see the changed setting and
    // raise the count. If the first answer is 0.5 the setting becomes one that means 1, and the
    // other way round, so a repeated read could not go unnoticed.
    LevelFrameState::Instance().gpuSetting = [&setting, &reads] {
      ++reads;
      return setting;
    };
    const float factor = GameLevel::GpuFactor();
    setting = String(factor == 0.5f ? "GPU_2" : "GPU_1");  // a later change is never seen
    EXPECT_EQ(GameLevel::GpuFactor(), factor) << first;
    EXPECT_EQ(reads, 1) << first;
  }
  // The installed function refers to locals of the loop above, so it is taken out before other
  // code can call it.
  LevelFrameState::Reset();
  GameLevel::ResetGpuFactor();
}

// The limit of 5 is exclusive: 5.0 leaves the far plane at 50, while 5.5 is taken. An override of
// 60 lies beyond the far distance of 50 and is ignored, so the override can only bring the far
// plane nearer.
TEST_F(GameLevelRenderTest, WithAGameModeTheFarZoneOverrideAppliesOnlyAboveFiveAndWhenNearer) {
  StartRunWithGameMode(true);
  const struct {
    float override;
    float cameraFar;
  } cases[] = {{40.0f, 40.0f}, {5.0f, 50.0f}, {4.0f, 50.0f}, {60.0f, 50.0f}, {0.0f, 50.0f}, {5.5f, 5.5f}};
  for (const auto& c : cases) {
    Toggles().farZoneOverride = c.override;
    // The far distance is set again for each row, so an override taken in one row cannot carry
    // over to the next.
    Level().SetFarDistance(50.0f);
    Level().Render();
    EXPECT_FLOAT_EQ(Level().GetMainCamera().farPlane, c.cameraFar) << c.override;
  }
}

// Covers both ways to be without a game mode: before a run has started, and in a run whose factory
// returned null. The override of 40 is one that would apply if there were a game mode.
TEST_F(GameLevelRenderTest, WithoutAGameModeTheFarZoneOverrideNeverApplies) {
  Toggles().farZoneOverride = 40.0f;
  Level().SetFarDistance(50.0f);
  Level().Render();
  EXPECT_FLOAT_EQ(Level().GetMainCamera().farPlane, 50.0f);
  StartRunWithGameMode(false);  // a run whose game-mode library makes none
  Level().Render();
  EXPECT_FLOAT_EQ(Level().GetMainCamera().farPlane, 50.0f);
}

// The main camera's far plane is 100 x 0.8 = 80; the cull coefficient of 1.25 does not enter it.
// The near distance is taken as given, without a coefficient.
TEST_F(GameLevelRenderTest, TheFarDistanceIsScaledByTheDeviceAndTheNearDistanceTaken) {
  Toggles().farZoneCoeff = 0.8f;
  Toggles().farZoneCullCoeff = 1.25f;  // cull distance 100 x 0.8 x 1.25 = camera far
  Level().SetFarDistance(100.0f);
  Level().SetNearDistance(2.0f);
  Level().Render();
  EXPECT_FLOAT_EQ(Level().GetMainCamera().farPlane, 80.0f);
  EXPECT_FLOAT_EQ(Level().GetMainCamera().nearPlane, 2.0f);
}

TEST_F(GameLevelRenderTest, AnEqualCullDistanceLeavesTheCullingCameraAndAnotherOneFollowsTheMainCamera) {
  // Has to be in place before the factor is first read, since that first answer holds from then
  // on.
  LevelFrameState::Instance().gpuSetting = [] { return String("GPU_1"); };
  kiv::scene::Camera& main = Level().GetMainCamera();
  kiv::scene::Camera& culling = Level().GetCullingCamera();
  // The transform and the field of view are set to distinctive values, so the checks can tell a
  // culling camera that was left alone from one that follows the main camera.
  const float position[3] = {3.0f, -7.0f, 2.0f};
  const float rotation[4] = {0.0f, 0.0f, 0.7071068f, 0.7071068f};
  main.SetTransform(position, rotation);
  main.SetFieldOfView(1.0f);

  Level().Render();  // cull coefficient 1: the culling distance is the camera far
  // A null cull camera means that the scene has no separate one. The culling camera then keeps its
  // initial values, although the main camera has already been moved.
  EXPECT_EQ(Level().GetLevelScene()->cullCamera, nullptr);
  EXPECT_FLOAT_EQ(culling.farPlane, GameLevel::kCameraFar);
  EXPECT_FLOAT_EQ(culling.position[0], 0.0f);
  EXPECT_FLOAT_EQ(culling.fieldOfView, GameLevel::kCameraFieldOfView);

  // With two different distances the scene is handed the culling camera, and in the same Render it
  // takes over the main camera's position, rotation and field of view. The two far planes stay
  // apart: 75 for culling, 50 for drawing.
  Toggles().farZoneCullCoeff = 3.0f;
  Level().Render();
  EXPECT_EQ(Level().GetLevelScene()->cullCamera, &culling);
  EXPECT_FLOAT_EQ(culling.farPlane, 75.0f);  // 50 x 3 x the GPU factor 0.5
  EXPECT_FLOAT_EQ(main.farPlane, 50.0f);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(culling.position[i], position[i]);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(culling.rotation[i], rotation[i]);
  EXPECT_FLOAT_EQ(culling.fieldOfView, 1.0f);
  EXPECT_FLOAT_EQ(culling.nearPlane, GameLevel::kCameraNear);
}

TEST_F(GameLevelRenderTest, AFogColourWithoutDurationReachesTheDriverInTheSameFrameAsOneWord) {
  // The duration has to be 0 before the target is set, because the target is taken at once only
  // then. In the other order the intensity would still be on its way when the frame is drawn.
  Level().FogIntensity().duration = 0;
  Level().FogIntensity().SetTarget(0.5f);
  Level().SetFogColor(0xFF336699u, 0);
  Level().SetFogDepth(0, 12.0f, 80.0f);
  harness_.FrameState().frameTimeMs = 16;
  Level().Render();
  EXPECT_TRUE(driver_.IsFogEnabled());
  std::uint32_t colour = 0;
  float start = 0, end = 0;
  driver_.GetFog(colour, start, end);
  // The intensity gives 127.5, cut to 127 (0x7F); rounding would give 0x80. The three colour bytes
  // pass through unchanged.
  EXPECT_EQ(colour, 0x7F336699u);  // alpha: intensity 0.5 x alpha 1 x 255, truncated
  EXPECT_FLOAT_EQ(start, 12.0f);
  EXPECT_FLOAT_EQ(end, 80.0f);

  Toggles().useFog = false;  // the fog is no longer advanced or handed over
  // Without a duration black would reach the driver in the next frame, so finding the old word
  // there shows that the hand-over has stopped.
  Level().SetFogColor(0xFF000000u, 0);
  Level().Render();
  EXPECT_EQ(FogColour(), 0x7F336699u);
}

TEST_F(GameLevelRenderTest, AFogColourOverASecondFollowsTheSmoothStepAndArrivesAtTheEnd) {
  Level().FogIntensity().duration = 0;
  Level().FogIntensity().SetTarget(1.0f);
  // The intensity is 1 and both colours are opaque, so the alpha byte stays 0xFF throughout and
  // only the colour channels move.
  Level().SetFogColor(0xFF000000u, 1000);  // from white to black
  const struct {
    std::uint32_t ms;
    std::uint32_t colour;
  } steps[] = {
      {250, 0xFFD7D7D7u},  // 1 - smoothstep(0.25) = 0.84375 -> 215
      {250, 0xFF7F7F7Fu},  // 0.5 -> 127
      {250, 0xFF272727u},  // 0.15625 -> 39
      {250, 0xFF000000u},  // arrived
      {250, 0xFF000000u},
  };
  // For the first row t = 250 / 1000 = 0.25 and the smooth step is 0.0625 x (3 - 0.5) = 0.15625. A
  // channel going from 1 to 0 is then at 0.84375, and 0.84375 x 255 = 215.2 is cut to 215 (0xD7).
  // The times add up over the rows, and the fifth row checks that time past the end changes
  // nothing.
  for (const auto& step : steps) {
    AdvanceFog(step.ms);
    EXPECT_EQ(FogColour(), step.colour) << std::hex << step.colour;
  }
  // The blend stops in the fourth step, where the elapsed 1000 ms are no longer less than the
  // duration.
  EXPECT_FALSE(Level().FogColor().running);
}

// Either factor at zero is enough to switch the fog off, while the smallest non-zero alpha byte,
// 0x01 at full intensity, still keeps it on.
TEST_F(GameLevelRenderTest, NoIntensityOrNoAlphaSwitchesTheFogOff) {
  const struct {
    float intensity;
    std::uint32_t colour;
    bool on;
  } cases[] = {{0.0f, 0xFF808080u, false}, {1.0f, 0x00808080u, false}, {1.0f, 0x01808080u, true}};
  for (const auto& c : cases) {
    // Each row starts with the driver in the opposite state, so the expected state has to come
    // from UpdateFog and cannot be left over.
    driver_.SetFogEnabled(!c.on);
    Level().FogIntensity().duration = 0;
    Level().FogIntensity().SetTarget(c.intensity);
    Level().SetFogColor(c.colour, 0);
    AdvanceFog(16);
    EXPECT_EQ(driver_.IsFogEnabled(), c.on) << c.intensity << " " << std::hex << c.colour;
  }
}

// A post-effect material of three passes; the passes named carry a texture whose name contains
// "vignet", and every pass a settable "vignetteFactor".
class PostEffectMaterial {
 public:
  explicit PostEffectMaterial(std::initializer_list<std::uint32_t> vignettePasses) {
    technique_ = std::make_shared<kiv::video::RenderTechnique>();
    for (std::uint32_t p = 0; p < 3; ++p) {
      technique_->passes.push_back(std::make_unique<kiv::video::RenderPass>(technique_.get()));
      kiv::video::RenderPass& pass = *technique_->passes.back();
      kiv::video::ShaderParameter factor(kiv::video::kParamFloat, 1);
      factor.As<float>()[0] = 0.25f;
      factor.flags |= 1;
      pass.materialTable.AddUniform(String("vignetteFactor"), factor);
      for (int s = 0; s < 2; ++s) {
        kiv::video::SamplerDesc sampler;
        sampler.registered = 1;
        pass.materialTable.AddSampler(String::Format("tex%d", s), sampler);
      }
    }
    // The passes with their uniforms and samplers are complete before this call, because the loop
    // below relies on the pass and slot tables the material has once it knows its technique.
    material.SetTechniqueObject(technique_);
    for (std::uint32_t p = 0; p < 3; ++p) {
      // firstTextureSlot is an index into the material's one list of slots, shared by all passes.
      // Each pass owns two neighbours there: the grain texture first and, for the passes named,
      // the vignette after it. The search therefore has to look beyond a pass's first texture, and
      // the capitals in the vignette's name make it ignore case.
      const std::uint32_t first = material.passes[p].firstTextureSlot;
      material.textureSlots[first].texture = std::make_shared<NamedTexture>("grain.png");
      for (std::uint32_t v : vignettePasses)
        if (v == p) material.textureSlots[first + 1].texture = std::make_shared<NamedTexture>("fx_VIGNETTE_dark.png");
    }
  }
  Material material;

 private:
  std::shared_ptr<kiv::video::RenderTechnique> technique_;
};

// With vignettes in passes 1 and 2 the answer is 2, so a later pass wins. Without any, both the
// pass and the slot are -1, which callers must check before using them as an index.
TEST_F(GameLevelRenderTest, TheVignetteSlotIsTheLastPassHavingOne) {
  const struct {
    std::initializer_list<std::uint32_t> passes;
    std::int32_t pass;
  } cases[] = {{{1, 2}, 2}, {{0}, 0}, {{1}, 1}, {{}, -1}};
  for (const auto& c : cases) {
    PostEffectMaterial effect(c.passes);
    Level().SetPostFX(&effect.material);
    ASSERT_NE(Level().GetPostFXLayer(), nullptr);
    EXPECT_EQ(Level().VignettePass(), c.pass);
    if (c.pass >= 0) {
      const Material& layer = *Level().GetPostFXLayer();
      // The slot counts from the start of the material's whole slot list, not from the start of
      // the pass; the 1 steps over the grain texture.
      EXPECT_EQ(Level().VignetteSlot(), static_cast<std::int32_t>(layer.passes[c.pass].firstTextureSlot + 1));
    } else {
      EXPECT_EQ(Level().VignetteSlot(), -1);
    }
    // The factor's places do not depend on the textures: all three passes declare the uniform, so
    // three places are found even when no pass has a vignette.
    EXPECT_EQ(Level().VignetteFactorPlaces().size(), 3u);
  }
}

TEST_F(GameLevelRenderTest, TheLevelsPostEffectStackDrawsItsTopAndSwitchesAtTheBlendsMidpoint) {
  PostEffectMaterial first({1});
  PostEffectMaterial second({2});
  Level().SetPostFXLayerMaterial(first.material);
  PostFXLayers& layers = Level().GetPostFXLayers();
  // Storing the level's layer material also enables layer 0, so the test does not have to switch
  // it on.
  EXPECT_TRUE(layers.GetLayer(0).enabled);
  ASSERT_NE(Level().GetPostFXLayer(), nullptr) << "made at once";
  EXPECT_EQ(Level().VignettePass(), 1);
  ASSERT_NE(Level().GetPostFXMaterial(), nullptr);

  // A layer above it, switched on over 100 ms: the drawn material changes at the midpoint.
  layers.SetLayerMaterial(1, std::make_shared<const Material>(second.material), 0);
  // Layer 1 is not the top yet, so storing its material starts no blend; enabling it in the next
  // line does, because the highest enabled layer moves from 0 to 1.
  layers.SetLayerEnabled(1, true, 100);
  const Material* before = Level().GetPostFXLayer();
  // 40 of 100 ms is a blend value of 0.4, still below the midpoint. The unchanged pointer shows
  // that an update without a switch does not rebuild the drawn layer.
  Level().UpdatePostFXLayers(40);
  EXPECT_EQ(Level().GetPostFXLayer(), before) << "not remade before the midpoint";
  EXPECT_EQ(Level().VignettePass(), 1);
  // Now 60 of 100 ms, or 0.6: the second material is drawn, and its vignette sits in pass 2,
  // although GetTop would still answer 0.
  Level().UpdatePostFXLayers(20);
  EXPECT_EQ(Level().VignettePass(), 2);
  // At 160 ms the blend is over and layer 1 becomes the top. The vignette pass stays 2, because
  // the same material has been drawn since the midpoint.
  Level().UpdatePostFXLayers(100);
  EXPECT_EQ(layers.GetTop(), 1);
  EXPECT_EQ(Level().VignettePass(), 2);
}

TEST_F(GameLevelRenderTest, ADefaultVignetteDressesThePostEffectOnLayerZeroOnlyWhereItHasAVignette) {
  PostEffectMaterial withVignette({1});
  PostEffectMaterial withoutVignette({});
  auto night = std::make_shared<NamedTexture>("fx_vignette_night.png");
  PostFXLayers& layers = Level().GetPostFXLayers();
  // Refused first: nothing changes, layer 0 stays off and the post effect stays as it was.
  const struct {
    const char* what;
    const Material* postEffect;
    std::shared_ptr<kiv::video::Texture> texture;
  } refused[] = {
      {"no post effect", nullptr, night},
      {"a post effect without a vignette", &withoutVignette.material, night},
      {"no texture", &withVignette.material, nullptr},
  };
  // Each row takes away one of the three things the call needs: a post effect, a vignette slot in
  // it, and a texture to put there.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    Level().SetPostFX(c.postEffect);
    // Holding the shared pointer keeps the earlier material alive, so an equal pointer afterwards
    // really means the same object and not a new one at a reused address.
    const std::shared_ptr<const Material> before = Level().GetPostFXMaterial();
    EXPECT_FALSE(Level().SetPostFXLayerVignette(c.texture));
    EXPECT_FALSE(layers.GetLayer(0).enabled);
    EXPECT_EQ(layers.GetLayer(0).material, nullptr);
    EXPECT_EQ(Level().GetPostFXMaterial(), before);
  }

  // The level's post effect with a vignette in pass 1: layer 0 wears the new texture there, at once.
  Level().SetPostFX(&withVignette.material);
  ASSERT_TRUE(Level().SetPostFXLayerVignette(night));
  // Enabling layer 0 does not move the top, since HighestEnabled answers 0 for an empty stack as
  // well.
  EXPECT_TRUE(layers.GetLayer(0).enabled);
  // No blend is left running, so the dressed material is the drawn one without an Update in
  // between.
  EXPECT_FALSE(layers.IsBlending());
  const std::uint32_t slot = withVignette.material.passes[1].firstTextureSlot + 1;
  ASSERT_NE(layers.GetLayer(0).material, nullptr);
  EXPECT_EQ(layers.GetLayer(0).material->textureSlots[slot].texture, night);
  EXPECT_EQ(layers.GetMaterial(), layers.GetLayer(0).material.get());
  ASSERT_NE(Level().GetPostFXMaterial(), nullptr);
  EXPECT_EQ(Level().GetPostFXMaterial()->textureSlots[slot].texture, night) << "the drawn post effect is remade";
  // The neighbouring slot keeps its grain texture: only the vignette slot is exchanged.
  EXPECT_EQ(Level().GetPostFXMaterial()->textureSlots[slot - 1].texture->GetName(), String("grain.png"));
  EXPECT_EQ(Level().VignettePass(), 1);
  EXPECT_EQ(withVignette.material.textureSlots[slot].texture->GetName(), String("fx_VIGNETTE_dark.png"))
      << "the source material keeps its own";

  // A second default vignette replaces the first on the same slot.
  auto dawn = std::make_shared<NamedTexture>("fx_vignette_dawn.png");
  ASSERT_TRUE(Level().SetPostFXLayerVignette(dawn));
  EXPECT_EQ(Level().GetPostFXMaterial()->textureSlots[slot].texture, dawn);
}

TEST_F(GameLevelRenderTest, PostEffectsFollowTheSwitchesAndTheStackTextureFillsTheVignetteSlot) {
  PostEffectMaterial effect({1});
  auto stackTexture = std::make_shared<NamedTexture>("stack");
  content_ = std::make_unique<StackContent>(harness_.Services().Content());
  content_->texture = stackTexture;
  harness_.UseContent(*content_);
  // The level made in SetUp was loaded with the earlier content, so the level is loaded again
  // after the swap.
  ASSERT_TRUE(LoadLevel());
  Level().SetPostFX(&effect.material);
  // The list starts with an entry, so the first empty result below shows that the call clears what
  // it was given and does not merely add nothing.
  std::vector<Material*> list{&effect.material};

  Toggles().postFX = false;
  Level().CollectPostEffects(list, true, false);
  EXPECT_TRUE(list.empty());

  // One switch is off at a time from here on, with those checked before turned on again, so each
  // of the three is shown to be enough on its own.
  Toggles().postFX = true;
  Toggles().customPostFX = false;
  Level().CollectPostEffects(list, false, false);
  EXPECT_TRUE(list.empty());

  Toggles().customPostFX = true;
  Level().postEffectsEnabled = false;
  Level().CollectPostEffects(list, false, false);
  EXPECT_TRUE(list.empty());

  Level().postEffectsEnabled = true;
  Level().CollectPostEffects(list, false, false);
  ASSERT_EQ(list.size(), 1u);
  // The entry is the level's own layer, and its vignette slot now holds the content's stack
  // texture where the effect brought fx_VIGNETTE_dark.png.
  EXPECT_EQ(list[0], Level().GetPostFXLayer());
  const kiv::video::TextureSlot& slot = Level().GetPostFXLayer()->textureSlots[Level().VignetteSlot()];
  EXPECT_EQ(slot.texture, stackTexture);
  EXPECT_EQ(slot.wrapS, 0);
  EXPECT_EQ(slot.wrapT, 0);
}

TEST_F(GameLevelRenderTest, NoMaterialOrAnEmptyOneDropsThePostEffectLayer) {
  PostEffectMaterial effect({2});
  Level().SetPostFX(&effect.material);
  ASSERT_NE(Level().GetPostFXLayer(), nullptr);
  Level().SetPostFX(nullptr);
  EXPECT_EQ(Level().GetPostFXLayer(), nullptr);
  EXPECT_EQ(Level().VignettePass(), -1);
  EXPECT_EQ(Level().VignetteSlot(), -1);
  EXPECT_TRUE(Level().VignetteFactorPlaces().empty());

  // Set again so that there is a layer for the empty material to drop; otherwise the check would
  // pass on the state the null left behind.
  Level().SetPostFX(&effect.material);
  Material empty;
  Level().SetPostFX(&empty);
  EXPECT_EQ(Level().GetPostFXLayer(), nullptr);
  std::vector<Material*> list;
  Level().CollectPostEffects(list, false, false);
  EXPECT_TRUE(list.empty());
}

// The camera far is 60 here, so the shader parameter has to read 120. It is read back from the
// driver's global parameters, the place where Render leaves it.
TEST_F(GameLevelRenderTest, TheSoftDepthIsTwiceTheCameraFar) {
  Level().SetFarDistance(60.0f);
  Level().Render();
  const std::int32_t index = driver_.GetGlobalParameterIndex(String("softDepthParams"));
  // Asserted, because a negative index must not reach the lookup in the next line.
  ASSERT_GE(index, 0);
  kiv::video::ShaderParameter value = driver_.GetGlobalParameter(driver_.GetParameterLevel(), index);
  EXPECT_FLOAT_EQ(value.As<float>()[0], 120.0f);
}

// The first row has every condition met, and each later refusal changes one thing from it. The fly
// bonus level refuses depth of field in states 2 and 3 but not in 1 and 4, and the boss fight
// allows it even in state 3, so both the kind and the state count.
TEST_F(GameLevelRenderTest, DepthOfFieldNeedsTheSwitchTheLevelDefinitionNoAntiAliasingAndNoFlyingBonusLevel) {
  LevelDef* definition = LevelDef::Instance();
  MiniGamesManager* miniGames = MiniGamesManager::Instance();
  ASSERT_NE(definition, nullptr);
  ASSERT_NE(miniGames, nullptr);
  // A mini-game of a kind in a state, or none (state -1).
  enum Kind { kNone, kFly, kBoss };
  const struct {
    bool useDof, antiAliasing, levelDof;
    Kind kind;
    std::int32_t state;
    bool allowed;
  } cases[] = {
      {true, false, true, kNone, -1, true}, {false, false, true, kNone, -1, false},
      {true, true, true, kNone, -1, false}, {true, false, false, kNone, -1, false},
      {true, false, true, kFly, 2, false},  {true, false, true, kFly, 3, false},
      {true, false, true, kFly, 1, true},   {true, false, true, kFly, 4, true},
      {true, false, true, kBoss, 3, true},
  };
  EntityTemplate configTemplate;
  MiniGameConfigEntity config(configTemplate);
  int row = 0;
  for (const auto& c : cases) {
    // Every input is written in each row, so no row inherits a switch from the one before.
    Toggles().useDof = c.useDof;
    Level().antiAliasingCopy = c.antiAliasing;
    definition->dofEnabled = c.levelDof;
    std::unique_ptr<MiniGameBase> miniGame;
    if (c.kind == kFly) miniGame = std::make_unique<MiniGameFlyBonusLevel>(config);
    if (c.kind == kBoss) miniGame = std::make_unique<MiniGameBossLevel>(config);
    // The state is written directly, so a row tests the decision alone and the mini-game need not
    // be played up to that point.
    if (miniGame) miniGame->state = c.state;
    // Hands over ownership. In the rows without a mini-game the pointer is null, which leaves none
    // active.
    miniGames->SetActive(std::move(miniGame));
    EXPECT_EQ(Level().IsDepthOfFieldAllowed(), c.allowed) << "row " << row;
    ++row;
  }
}

}  // namespace
