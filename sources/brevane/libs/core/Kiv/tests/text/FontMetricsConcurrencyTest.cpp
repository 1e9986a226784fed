// Metrics computations of one file on several threads at once: the FreeType mutex serialises them
// and their cache, so the charmap is walked once and every size gets the same extent scaled.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "testkit/Fonts.h"
#include "testkit/LogCapture.h"
#include "text/GlyphPacker.h"

namespace {

TEST(FontMetricsConcurrency, OneFileMeasuredOnManyThreadsWalksTheCharmapOnce) {
  const std::string& bytes = testkit::DejaVuSansBytes();
  if (bytes.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  kiv::FreetypeBitmap::ClearMetricsCache();
  testkit::LogCapture log;
  constexpr int kThreads = 6;
  std::vector<std::unique_ptr<kiv::FreetypeBitmap>> bitmaps;
  for (int i = 0; i < kThreads; ++i) {
    bitmaps.push_back(std::make_unique<kiv::FreetypeBitmap>());
    ASSERT_TRUE(bitmaps.back()->Open("concurrent.ttf", reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     static_cast<std::uint32_t>(bytes.size())));
    bitmaps.back()->SetPixelSize(i % 2 == 0 ? 20 : 40);
  }
  std::vector<std::int32_t> results(kThreads, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] { results[i] = bitmaps[i]->ComputeMetrics(); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(log.Count("for font 'concurrent.ttf'"), 1u);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(results[i], results[i % 2]) << i;
  }
  EXPECT_GT(results[0], 10);
  EXPECT_NEAR(results[1], 2 * results[0], 2);
}

}  // namespace
