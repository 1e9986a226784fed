// Texture budget and streaming with texture objects whose files describe their size: candidate
// order, per-second limits on a driven clock, swaps seen by every holder, previews and the memory
// given back. The OpenGL ES driver runs the frames; only its texture objects are fakes. Background
// loads run at once on the test's thread (a job manager without lanes), whatever job system the
// process started before, except where a test gives them the upload lane.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "testkit/GlDriverTest.h"
#include "testkit/LogCapture.h"
#include "thread/Job.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace {

using kiv::String;
using kiv::video::Texture;
using kiv::video::TextureLoader;

// Holds full-size loads of "hold" textures until a test lets them go.
struct LoadGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, released = false;

  void Pass() {
    std::unique_lock<std::mutex> lock(mutex);
    started = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
  }
  void WaitStarted() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return started; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
};
LoadGate* g_gate = nullptr;

// A texture whose file holds "<width> <height>" and optionally "fail-full" (only previews load),
// "fail-preview" (only full loads succeed) or "hold" (a full load waits at the test's gate). Four
// bytes a pixel, no mips.
class FakeTexture final : public Texture {
 public:
  bool Create(const String&, const String&, std::uint32_t, std::uint32_t) override { return false; }
  bool UploadLevel(std::uint32_t, const void*) override { return false; }
  bool AttachSource(std::unique_ptr<kiv::IStream> stream) override {
    source = std::move(stream);
    if (!source) return false;
    source->Seek(0);
    std::string text(source->GetSize(), '\0');
    text.resize(source->Read(text.data(), static_cast<std::uint32_t>(text.size())));
    unsigned w = 0, h = 0;
    if (std::sscanf(text.c_str(), "%u %u", &w, &h) != 2) return false;
    fileInfo.size = kiv::SizeU32{w, h};
    failFull_ = text.find("fail-full") != std::string::npos;
    failPreview_ = text.find("fail-preview") != std::string::npos;
    hold_ = text.find("hold") != std::string::npos;
    fileBacked = true;
    return true;
  }
  bool Load() override {
    if ((skipCount == 0 && failFull_) || (skipCount != 0 && failPreview_)) return false;
    if (skipCount == 0 && hold_ && g_gate) g_gate->Pass();
    size =
        kiv::SizeU32{std::max(fileInfo.size.width >> skipCount, 1u), std::max(fileInfo.size.height >> skipCount, 1u)};
    loaded = true;
    return true;
  }
  void Unload() override { loaded = false; }
  void Swap(Texture& other) override {
    SwapBase(*this, other);
    auto& fake = static_cast<FakeTexture&>(other);
    std::swap(failFull_, fake.failFull_);
    std::swap(failPreview_, fake.failPreview_);
    std::swap(hold_, fake.hold_);
  }

 private:
  bool failFull_ = false, failPreview_ = false, hold_ = false;
};

class FakeTextureDriver final : public kiv::video::GLES20Driver {
 public:
  TexturePtr CreateTexture() override { return std::make_shared<FakeTexture>(); }
};

class GlTextureBudget : public testkit::GlTechniquesTest {
 protected:
  std::unique_ptr<kiv::video::GLES20Driver> MakeDriver() override { return std::make_unique<FakeTextureDriver>(); }
  void SetUp() override {
    // The engine's start leaves its job system for the rest of the process, and a test that ran
    // before may have started it: these tests see their loads finish within the frame only on a
    // manager of their own whose lanes were never created.
    jobs_ = std::make_unique<kiv::thread::JobManager>();
    GlTechniquesTest::SetUp();
    if (IsSkipped()) return;
    loader().SetClock([this] { return now_; });
    loader().secondStart = 0;
  }
  void TearDown() override {
    GlTechniquesTest::TearDown();
    jobs_.reset();
  }
  static TextureLoader& loader() { return TextureLoader::Instance(); }
  void Describe(const std::string& name, unsigned w, unsigned h, const char* extra = "") {
    File(name, std::to_string(w) + " " + std::to_string(h) + " " + extra);
  }
  // One frame of the driver: its begin starts and finishes the loads.
  void Frame() {
    ASSERT_TRUE(driver_->BeginFrame());
    driver_->EndFrame();
    driver_->Present();
  }
  void Use(const std::shared_ptr<Texture>& texture, float priority) {
    texture->MarkUsed();
    texture->age = priority;
  }
  std::uint64_t now_ = 5000;
  std::unique_ptr<kiv::thread::JobManager> jobs_;
};

TEST_F(GlTextureBudget, StreamingLoadsAtPreviewSizeAndUpgradesEveryHolder) {
  loader().streaming = 1;
  Describe("big.tex", 512, 256);
  auto texture = loader().GetTexture(String("big.tex"));
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->size, (kiv::SizeU32{64, 32}));  // within 64 x 64
  EXPECT_EQ(texture->skipCount, 3u);
  EXPECT_EQ(texture->progressive, 1);
  auto holder = texture;
  Use(texture, 1.0f);
  Frame();  // starts the upgrade (the fixture's job manager has no lanes: it runs at once) and swaps it in
  EXPECT_EQ(holder->size, (kiv::SizeU32{512, 256}));
  EXPECT_EQ(holder->skipCount, 0u);
  const auto entry = loader().FindEntry(String("big.tex"));
  EXPECT_EQ(entry->swapCount, 1);
  EXPECT_EQ(entry->jobLevel, -1);
  ASSERT_TRUE(entry->preview);  // the old contents are kept as the preview
  EXPECT_EQ(entry->preview->size, (kiv::SizeU32{64, 32}));
  EXPECT_EQ(holder->useFrame, driver_->GetFrameNumber());
  // Nothing more to do while it is at its minimum skip.
  Use(texture, 1.0f);
  Frame();
  EXPECT_EQ(entry->swapCount, 1);
}

TEST_F(GlTextureBudget, CandidatesGoByPriorityAndAtMostFour) {
  loader().streaming = 1;
  loader().loadsPerSecondLimit = 100;
  std::vector<std::shared_ptr<Texture>> textures;
  const float priorities[] = {5, 1, 4, 2, 3};
  for (int i = 0; i < 5; ++i) {
    Describe("t" + std::to_string(i), 256, 256);
    textures.push_back(loader().GetTexture(String(("t" + std::to_string(i)).c_str())));
    ASSERT_TRUE(textures.back());
  }
  for (int i = 0; i < 5; ++i) Use(textures[i], priorities[i]);
  loader().StartAsyncLoads();
  ASSERT_EQ(loader().JobCount(), 4u);
  const char* expected[] = {"t1", "t3", "t4", "t2"};  // priorities 1, 2, 3, 4; the 5 waits
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(loader().Jobs()[i]->name.CStr(), expected[i]);
  EXPECT_EQ(loader().FindEntry(String("t0"))->jobLevel, -1);
  EXPECT_EQ(loader().FindEntry(String("t1"))->jobLevel, 0);
}

TEST_F(GlTextureBudget, PerSecondLimitsFollowTheClock) {
  loader().streaming = 1;
  loader().loadsPerSecondLimit = 3;  // loads done + in flight + 1 must stay below 3
  loader().bytesPerSecondLimit = 600 * 1024;
  std::vector<std::shared_ptr<Texture>> textures;
  for (int i = 0; i < 4; ++i) {
    Describe("s" + std::to_string(i), 256, 256);  // 256 KiB at full size
    textures.push_back(loader().GetTexture(String(("s" + std::to_string(i)).c_str())));
    Use(textures.back(), static_cast<float>(i));
  }
  loader().StartAsyncLoads();
  EXPECT_EQ(loader().JobCount(), 2u);
  loader().FinishLoads();
  EXPECT_EQ(loader().loadsThisSecond, 2u);
  EXPECT_EQ(loader().bytesThisSecond, 2u * 256 * 1024);
  // Same second: 512 KiB done + 256 KiB would pass 600 KiB, and the load count is used up.
  now_ += 900;
  for (auto& t : textures) Use(t, 0.0f);
  loader().StartAsyncLoads();
  EXPECT_EQ(loader().JobCount(), 0u);
  // A new second starts once more than 1000 ms have passed since the last one began.
  now_ += 101;
  loader().StartAsyncLoads();
  EXPECT_EQ(loader().loadsThisSecond, 0u);
  EXPECT_EQ(loader().JobCount(), 2u);
}

TEST_F(GlTextureBudget, PausedOrOffStartsNothingAndOffFinishesNothing) {
  loader().streaming = 1;
  Describe("p.tex", 128, 128);
  auto t = loader().GetTexture(String("p.tex"));
  Use(t, 1.0f);
  loader().paused = 1;
  loader().StartAsyncLoads();
  EXPECT_EQ(loader().JobCount(), 0u);
  loader().paused = 0;
  loader().StartAsyncLoads();
  ASSERT_EQ(loader().JobCount(), 1u);
  loader().streaming = 0;
  testkit::LogCapture log;
  loader().budget = 1;  // no budget check at all while streaming is off
  loader().FinishLoads();
  EXPECT_EQ(loader().JobCount(), 1u);
  EXPECT_FALSE(log.Contains("over budget"));
}

TEST_F(GlTextureBudget, FailedUpgradeIsDroppedAndTheTextureStays) {
  loader().streaming = 1;
  Describe("f.tex", 256, 256, "fail-full");
  auto t = loader().GetTexture(String("f.tex"));
  ASSERT_TRUE(t);
  Use(t, 1.0f);
  loader().StartAsyncLoads();
  ASSERT_EQ(loader().JobCount(), 1u);
  loader().FinishLoads();
  EXPECT_EQ(loader().JobCount(), 0u);
  EXPECT_EQ(t->size, (kiv::SizeU32{64, 64}));
  EXPECT_EQ(loader().FindEntry(String("f.tex"))->jobLevel, 0);  // until the next cancellation
  loader().CancelAllJobs();
  EXPECT_EQ(loader().FindEntry(String("f.tex"))->jobLevel, 0);  // no job left to cancel it
}

TEST_F(GlTextureBudget, TextureHeldOnlyByTheManagerIsUnloadedAndEndsTheWalk) {
  loader().streaming = 1;
  Describe("gone.tex", 256, 256);
  Describe("kept.tex", 256, 256);
  loader().GetTexture(String("gone.tex"));  // handle dropped at once
  auto kept = loader().GetTexture(String("kept.tex"));
  Use(kept, 1.0f);
  loader().StartAsyncLoads();
  EXPECT_FALSE(loader().FindEntry(String("gone.tex"))->texture->loaded);
  EXPECT_EQ(loader().JobCount(), 0u);  // the walk ended with the unload
  loader().StartAsyncLoads();
  EXPECT_EQ(loader().JobCount(), 1u);
}

TEST_F(GlTextureBudget, FreeMemoryReducesBeforeUnloadingAndEnds) {
  // Full-size textures (streaming off when they load), idle, evictable.
  Describe("r.tex", 256, 256);
  Describe("u.tex", 512, 512);
  auto reducible = loader().GetTexture(String("r.tex"));
  auto unloadable = loader().GetTexture(String("u.tex"));
  ASSERT_TRUE(reducible && unloadable);
  reducible->progressive = true;  // may drop to a preview once streaming is on
  loader().streaming = 1;
  Frame();
  Frame();
  Frame();  // both idle now
  EXPECT_EQ(loader().FreeMemory(1), 256u * 256 * 4);
  EXPECT_EQ(reducible->size, (kiv::SizeU32{64, 64}));
  EXPECT_TRUE(unloadable->loaded);
  // Asking for everything unloads what cannot be reduced, and the pass ends with its list.
  const std::uint32_t freed = loader().FreeMemory(TextureLoader::kFreeAll);
  EXPECT_EQ(freed, 512u * 512 * 4);
  EXPECT_FALSE(unloadable->loaded);
  EXPECT_EQ(loader().FreeMemory(TextureLoader::kFreeAll), 0u);
}

TEST_F(GlTextureBudget, OverBudgetFrameFreesIdleMemoryAndLogs) {
  Describe("a.tex", 256, 256);
  Describe("b.tex", 256, 256);
  auto a = loader().GetTexture(String("a.tex"));
  auto b = loader().GetTexture(String("b.tex"));
  loader().streaming = 1;
  loader().budget = 300 * 1024;  // room for one of the two
  Frame();
  Frame();
  Use(b, 1.0f);  // b is drawn; a is idle and goes
  testkit::LogCapture log;
  Frame();
  EXPECT_FALSE(a->loaded);
  EXPECT_TRUE(b->loaded);
  EXPECT_FALSE(log.Contains("Textures are over budget!!!"));
  loader().budget = 1;
  Use(b, 1.0f);
  Frame();
  EXPECT_TRUE(log.Contains("Textures are over budget!!! Used: 0.25MB, budget: 0.00MB"));
}

TEST_F(GlTextureBudget, PreviewThatFailsLeavesTheTextureAtFullSize) {
  Describe("pv.tex", 256, 256, "fail-preview");
  auto t = loader().GetTexture(String("pv.tex"));
  ASSERT_TRUE(t);
  t->progressive = true;
  loader().streaming = 1;
  Frame();
  Frame();
  Frame();
  testkit::LogCapture log;
  loader().FreeMemory(1);
  EXPECT_TRUE(log.Contains("Cannot load idle texture 'pv.tex'"));
  EXPECT_EQ(t->size, (kiv::SizeU32{256, 256}));
}

TEST_F(GlTextureBudget, DropIdleKeepsDrawnTexturesAndDropAllTakesEveryPreview) {
  loader().streaming = 1;
  Describe("d1.tex", 256, 256);
  Describe("d2.tex", 256, 256);
  auto d1 = loader().GetTexture(String("d1.tex"));
  auto d2 = loader().GetTexture(String("d2.tex"));
  Use(d1, 1.0f);
  Use(d2, 2.0f);
  Frame();  // both upgraded, both keep previews
  ASSERT_EQ(d1->size.width, 256u);
  ASSERT_EQ(d2->size.width, 256u);
  Frame();
  Frame();  // the swap counted as a use: two frames later d1 is idle
  Use(d2, 2.0f);
  loader().DropIdleToPreview();
  EXPECT_EQ(d1->size.width, 64u);
  EXPECT_EQ(d2->size.width, 256u);
  loader().DropAllToPreview();
  EXPECT_EQ(d2->size.width, 64u);
  EXPECT_FALSE(loader().FindEntry(String("d2.tex"))->preview);
}

TEST_F(GlTextureBudget, DestroyWaitsForTheLoadItsUploadLaneIsRunning) {
  LoadGate gate;
  g_gate = &gate;
  loader().streaming = 1;
  Describe("held.tex", 256, 256, "hold");
  auto texture = loader().GetTexture(String("held.tex"));  // the preview passes the gate
  ASSERT_TRUE(texture);
  Use(texture, 1.0f);
  kiv::thread::JobManager lanes;  // the upgrade goes to a running upload lane
  lanes.CreateWorkers();
  loader().StartAsyncLoads();
  ASSERT_EQ(loader().JobCount(), 1u);
  const std::shared_ptr<kiv::video::TextureLoadJob> job = loader().Jobs().front();
  gate.WaitStarted();  // the lane runs the load: a cancel no longer takes it off
  // The load goes on once the destruction waits for it, or once the destruction returned.
  std::atomic<bool> returned{false};
  std::thread releaser([&] {
    kiv::thread::Worker* upload = lanes.GetWorker(kiv::thread::JobManager::kChannelLanes[kiv::thread::kChannelUpload]);
    while (upload->WaiterCount() == 0 && !returned.load()) std::this_thread::yield();
    gate.Release();
  });
  TextureLoader::Destroy();
  const bool finished = job->Finished();
  returned = true;
  releaser.join();
  lanes.WaitChannel(kiv::thread::kChannelUpload);
  g_gate = nullptr;
  EXPECT_TRUE(finished);
}

}  // namespace
