// Streaming on the real upload lane: a progressive texture loads at preview size, a background
// job on the texture-upload channel loads the full levels with its own shared context, and the
// frame start swaps them into the texture every holder has.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/GlDriverTest.h"
#include "testkit/TestPictures.h"
#include "KivSystem/System.h"
#include "host/EglDisplay.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/GlLanesTest.h"
#include "testkit/TempDir.h"
#include "thread/Job.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/texture/TextureLoader.h"

namespace {

using kiv::String;
using kiv::video::TextureLoader;

constexpr std::uint32_t kLevelColours[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu, 0xFFFF00FFu,
                                           0xFFFFFF00u, 0xFF808080u, 0xFF404040u, 0xFF202020u};

class GlTextureStreamingConcurrency : public testkit::GlLanesTest {
 protected:
  void SetUp() override {
    testkit::GlLanesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(String(dir_.Str().c_str()), "*");
  }
  void TearDown() override {
    if (jobs_) jobs_->WaitChannel(kiv::thread::kChannelUpload);
    TextureLoader::Destroy();
    testkit::GlLanesTest::TearDown();
    kiv::StreamManager::Destroy();
  }
  void Frame() {
    ASSERT_TRUE(driver_->BeginFrame());
    driver_->EndFrame();
    driver_->Present();
  }

  testkit::TempDir dir_;
};

TEST_F(GlTextureStreamingConcurrency, PreviewIsUpgradedOnTheUploadLaneForEveryHolder) {
  std::vector<std::vector<std::uint8_t>> levels;
  for (std::uint32_t j = 0; j < 9; ++j) {
    const std::size_t pixels = static_cast<std::size_t>(256 >> j) * (256 >> j);
    std::vector<std::uint8_t> level(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
      for (int c = 0; c < 4; ++c) level[p * 4 + c] = static_cast<std::uint8_t>(kLevelColours[j] >> (8 * c));
    }
    levels.push_back(std::move(level));
  }
  dir_.Write("stream.pvr", testkit::WritePvr3Rgba(256, 256, levels));
  kiv::StreamManager::Instance().RefreshAll();

  auto& loader = TextureLoader::Instance();
  loader.streaming = 1;
  auto texture = loader.GetTexture(String("stream.pvr"));
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->size, (kiv::SizeU32{64, 64}));
  EXPECT_EQ(texture->skipCount, 2u);
  auto pixel0 = [&] {
    const auto& gles = static_cast<const kiv::video::GLES20Texture&>(*texture);
    const auto pixels = testkit::DrawTextureBack(gles.GetTextureId(), 1, 1);
    return static_cast<std::uint32_t>(pixels[0]) | static_cast<std::uint32_t>(pixels[1]) << 8 |
           static_cast<std::uint32_t>(pixels[2]) << 16 | static_cast<std::uint32_t>(pixels[3]) << 24;
  };
  EXPECT_EQ(pixel0(), kLevelColours[2]);
  const auto holder = texture;

  // Drawn every frame; the job runs on the upload lane between frames. Each frame's statistics
  // count the loads its start swapped in.
  using kiv::video::FrameStats;
  int frames = 0;
  std::int32_t counted = 0;
  while (holder->size.width != 256 && frames < 5) {
    texture->MarkUsed();
    Frame();
    counted += FrameStats::Counter(FrameStats::kTextureLoads);
    jobs_->WaitChannel(kiv::thread::kChannelUpload);
    ++frames;
  }
  ASSERT_EQ(holder->size, (kiv::SizeU32{256, 256}));
  EXPECT_LE(frames, 2);
  EXPECT_EQ(counted, 1);
  Frame();
  EXPECT_EQ(FrameStats::Counter(FrameStats::kTextureLoads), 0);
  EXPECT_EQ(holder->skipCount, 0u);
  EXPECT_EQ(pixel0(), kLevelColours[0]);
  const auto entry = loader.FindEntry(String("stream.pvr"));
  EXPECT_EQ(entry->swapCount, 1);
  ASSERT_TRUE(entry->preview);  // the 64 x 64 contents stay as the preview
  EXPECT_EQ(entry->preview->size, (kiv::SizeU32{64, 64}));
  EXPECT_GT(holder->GetMemorySize(), entry->preview->GetMemorySize());

  // Idle and short of memory: back to the preview without loading anything.
  Frame();
  Frame();
  Frame();
  loader.DropIdleToPreview();
  EXPECT_EQ(holder->size, (kiv::SizeU32{64, 64}));
  EXPECT_EQ(pixel0(), kLevelColours[2]);
}

}  // namespace
