// The demo data's quality profiles on a desktop machine, chosen by the renderer its GL names: a
// software rasterizer (Mesa's llvmpipe or softpipe) takes the profile whose effects it draws in a
// frame of the display (a smaller shadow map without the softening, no full-screen effect, no
// depth pass, plain texture filtering) with the full profile one slider step above it; a GPU keeps
// the full profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "GO/DeviceSpecs/DeviceSpecs_ios.h"
#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/GameOptions.h"
#include "TogglesManager/TogglesManager.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "testkit/TempDir.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

// A desktop machine (the processor family as its model) whose GL names the given renderer.
class Desktop : public DeviceQueries {
 public:
  Desktop(std::string renderer, std::string documents)
      : renderer_(std::move(renderer)), documents_(std::move(documents)) {}
  std::string Manufacturer() override { return "PC"; }
  std::string MachineModel() override { return "x86_64"; }
  std::int32_t CoreCount() override { return 8; }
  std::int64_t CpuFrequencyHz() override { return 3000000000; }
  std::uint64_t PhysicalMemoryBytes() override { return std::uint64_t{8} << 30; }
  std::int64_t FileSystemBytes(const std::string&) override { return std::int64_t{100} << 30; }
  float ScreenWidthPoints() override { return 1280; }
  float ScreenHeightPoints() override { return 720; }
  float ScreenScale() override { return 1; }
  std::string SystemVersion() override { return "6.1"; }
  std::string DocumentsFolder() override { return documents_; }
  bool HasFeatureSetDevice() override { return false; }
  bool SupportsFeatureSet(std::int32_t) override { return false; }
  std::string GlRenderer() override { return renderer_; }

 private:
  std::string renderer_, documents_;
};

class DemoQualityProfiles : public testkit::TempDirTest {
 protected:
  DemoQualityProfiles() {
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.preferences = (dir_.Path() / "preferences").string();
    config.documents = Documents().string();
    config.gameOptionsDebugPort = 0;
    ios::ResetPlatformQueryCache();
    fs::create_directories(Documents());
    ColorCorrection::Reset();
    std::ifstream in(fs::path(BREVANE_DEMO_DATA_DIR) / "gameprofiles" / "gameprofiles.json", std::ios::binary);
    profiles_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ~DemoQualityProfiles() override {
    ColorCorrection::Reset();
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }
  fs::path Documents() const { return dir_.Path() / "documents"; }

  // The options started on the demo's shipped file over a desktop with that renderer.
  std::unique_ptr<GameOptions> Start(const std::string& renderer) const {
    auto options = std::make_unique<GameOptions>();
    options->SetDeviceSpecs(
        std::make_unique<CDeviceSpecs_ios>(std::make_unique<Desktop>(renderer, Documents().string())));
    GameOptionsInitParams params;
    params.profileText = profiles_;
    params.clientId = "1:demo:1.0";
    EXPECT_TRUE(options->Initialize(params)) << renderer;
    return options;
  }
  static RenderToggles Toggles(const GameOptions& options) {
    TogglesInputs in;
    in.options = options.GetOptionValues();
    in.width = options.GetDeviceSpecs().GetEntry("W");
    in.height = options.GetDeviceSpecs().GetEntry("H");
    return TogglesManager(in);
  }

  std::string profiles_;

 private:
  kiv::PlatformConfig saved_;
};

TEST_F(DemoQualityProfiles, ASoftwareRendererDrawsTheCheaperEffectsAndAGpuTheFullOnes) {
  ASSERT_FALSE(profiles_.empty());
  struct Case {
    const char* renderer;
    const char* profile;
  };
  for (const Case& c :
       {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", "Software"}, Case{"softpipe", "Software"},
        Case{"Mesa Intel(R) UHD Graphics 630 (CFL GT2)", "High"}, Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", "High"},
        Case{"AMD Radeon RX 6600 (radeonsi)", "High"}}) {
    const std::unique_ptr<GameOptions> options = Start(c.renderer);
    ASSERT_EQ(options->GetSelectedProfile("GPU"), c.profile) << c.renderer;
    const RenderToggles t = Toggles(*options);
    const bool software = std::string(c.profile) == "Software";
    // Both draw the level's shadows; the software renderer's map is a quarter of the texels and
    // takes one sample a pixel.
    EXPECT_EQ(t.shadowsCastGroup, 2) << c.renderer;
    EXPECT_EQ(t.shadowsResolution, software ? 512 : 1024) << c.renderer;
    EXPECT_EQ(t.shadowsPCFQuality, software ? 0 : 2) << c.renderer;
    // The full-screen effect and the depth of field (with the depth pass it reads) only on a GPU.
    EXPECT_EQ(t.postFX, !software) << c.renderer;
    EXPECT_EQ(t.useDof, !software) << c.renderer;
    EXPECT_EQ(t.textureAnisotropy, software ? 1 : 4) << c.renderer;
    // What both keep: the fog, the shader set and the nearest-first order of the solids.
    EXPECT_TRUE(t.useFog) << c.renderer;
    EXPECT_FALSE(t.lowGPUConfig) << c.renderer;
    EXPECT_TRUE(t.sortSolidsFrontToBack) << c.renderer;
    // The slider: the software renderer's better profile is the full one, its lower one the low
    // shader set; a GPU has nothing better.
    EXPECT_EQ(options->SliderStepCount(), software ? 3 : 2) << c.renderer;
  }
}

}  // namespace
}  // namespace demodata_test
