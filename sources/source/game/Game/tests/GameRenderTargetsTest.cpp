// The depth-texture switch and the main render target: when the switch is on, its define, and
// what BindMainRenderTarget binds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Game.h"
#include "Game/ShaderSetup.h"
#include "testkit/FakeVideo.h"
#include "testkit/GameStage.h"
#include "video/Driver/RenderTarget.h"

namespace {

// Follows the switch from the decision to its effects: UsesDepthTexture and ChooseShaderSetup are
// called with plain inputs, without a stage, while the binding needs a Game and a driver. For
// that, MainRenderTargetTest installs a fake driver as the shared instance for the length of each
// test.
TEST(DepthTextureSwitch, OnOnlyWhereTheDriverHasDepthTexturesAndAPostEffectReadsDepth) {
  struct Case {
    bool driver, postFX, dof, custom, ssao, on;
  };
  // The first row is on through postFX, dof and custom together, and the next four each clear one
  // condition to turn it off. The sixth shows that SSAO needs neither dof nor custom; the last,
  // that it still needs the driver.
  for (const Case& c : {Case{true, true, true, true, false, true}, Case{false, true, true, true, false, false},
                        Case{true, false, true, true, false, false}, Case{true, true, false, true, false, false},
                        Case{true, true, true, false, false, false}, Case{true, true, false, false, true, true},
                        Case{false, true, false, false, true, false}}) {
    RenderToggles t;
    t.postFX = c.postFX;
    t.useDof = c.dof;
    t.customPostFX = c.custom;
    t.useSSAO = c.ssao;
    EXPECT_EQ(UsesDepthTexture(t, c.driver), c.on) << c.driver << c.postFX << c.dof << c.custom << c.ssao;
  }
  // The defaults read depth through the depth of field.
  EXPECT_TRUE(UsesDepthTexture(RenderToggles{}, true));
}

TEST(DepthTextureSwitch, TheSwitchAddsTheLinearDepthDefine) {
  for (bool on : {false, true}) {
    ShaderSetupInputs in;
    in.depthTexture = on;
    std::vector<std::string> names;
    for (const auto& d : ChooseShaderSetup(RenderToggles{}, in).defines) names.push_back(d.first);
    // Counting, not just finding, also catches a define that is added twice.
    EXPECT_EQ(std::count(names.begin(), names.end(), "COMPUTE_LINEAR_DEPTH"), on ? 1 : 0);
  }
}

class MainRenderTargetTest : public testkit::GameStage {
 protected:
  MainRenderTargetTest() {
    display_.target = std::make_shared<kiv::video::RenderTarget>(7u);  // an off-screen framebuffer
    driver_.Init(&display_);
    kiv::video::Driver::SetInstance(&driver_);
  }
  // The shared instance points at a member of this fixture, so it is cleared before that member is
  // destroyed.
  ~MainRenderTargetTest() override { kiv::video::Driver::SetInstance(nullptr); }
  testkit::FakeDisplay display_;
  testkit::FakeDriver driver_;
};

TEST_F(MainRenderTargetTest, OnlyTheDepthTextureSwitchBindsTheDisplaysOwnTarget) {
  Game game;
  auto other = std::make_shared<kiv::video::RenderTarget>(9u);
  // A target other than the display's is bound first, so that a call that binds nothing (9 stays)
  // can be told from one that binds the display's target (7).
  driver_.SetCurrentRenderTarget(other);
  game.renderToggles.useDepthTexture = false;
  game.BindMainRenderTarget();
  EXPECT_EQ(driver_.GetCurrentRenderTarget(), other);
  EXPECT_EQ(game.MainTarget(), nullptr);

  game.renderToggles.useDepthTexture = true;
  game.BindMainRenderTarget();
  EXPECT_EQ(driver_.GetCurrentRenderTarget(), display_.target);
  EXPECT_EQ(game.MainTarget(), display_.target);
}

}  // namespace
