// The pop-up package server, started through its test hook: the id hash, one entry per id, the
// requests deferred while a pop-up shows, the folders it may delete, and a worker's requests racing
// the main thread's retry (run under ThreadSanitizer by scripts/tsan.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "PopUpsStage.h"

namespace {

namespace fs = std::filesystem;
using popupstest::PopUpsStage;

TEST(PopUpsServerHashTest, Djb2OverSignedBytes) {
  struct Case {
    std::string id;
    std::int32_t hash;
  };
  for (const Case& c : {Case{"", 5381}, Case{"abc", 193485963},
                        // 0xE9 counts as -23: 5381 * 33 - 23.
                        Case{"\xE9", 177550},
                        // The hash stops at the first NUL byte.
                        Case{std::string("abc\0def", 7), 193485963},
                        // Wrapping in 32 bits.
                        Case{"popup_campaign_2026", static_cast<std::int32_t>(3820623105u)}}) {
    EXPECT_EQ(PopUpsServer::Hash(c.id), c.hash) << c.id;
  }
}

class PopUpsServerTest : public PopUpsStage {};

TEST_F(PopUpsServerTest, NotStartedItRefusesEveryRequest) {
  PopUpsLib& library = Make();
  EXPECT_FALSE(PopUpsLib::DownloadPopup("p1"));
  EXPECT_TRUE(library.Server().QueuedIds().empty());
  library_.reset();
  // Without a library nothing is asked.
  EXPECT_FALSE(PopUpsLib::DownloadPopup("p1"));
}

TEST_F(PopUpsServerTest, EachIdIsQueuedOnceAndRequestsWaitWhileAPopUpShows) {
  PopUpsLib& library = Make("", true);
  EXPECT_FALSE(library.Server().HasWork());
  EXPECT_TRUE(PopUpsLib::DownloadPopup("p1"));
  EXPECT_TRUE(PopUpsLib::DownloadPopup("p2"));
  EXPECT_FALSE(PopUpsLib::DownloadPopup("p1"));
  EXPECT_TRUE(library.Server().HasWork());
  EXPECT_EQ(library.Server().QueuedIds(), (std::vector<std::string>{"p1", "p2"}));
  // Ids that are not one folder name are refused.
  for (const char* id : {"", ".", "..", "../p", "a/b", "a\\b"}) EXPECT_FALSE(PopUpsLib::DownloadPopup(id)) << id;

  Show("p1");
  EXPECT_FALSE(PopUpsLib::DownloadPopup("p3"));
  EXPECT_FALSE(PopUpsLib::DownloadPopup("p4"));
  EXPECT_EQ(library.Server().DeferredIds(), (std::vector<std::string>{"p3", "p4"}));
  EXPECT_EQ(library.Server().QueuedIds().size(), 2u);
  library.OnViewStateChanged(PopUpsLib::kViewClosed);
  EXPECT_TRUE(library.Server().DeferredIds().empty());
  EXPECT_EQ(library.Server().QueuedIds(), (std::vector<std::string>{"p1", "p2", "p3", "p4"}));
  library.Server().Stop();
  EXPECT_TRUE(library.Server().QueuedIds().empty());
}

TEST_F(PopUpsServerTest, TheShownPopUpsFolderIsKeptAndDoctoredIdsRemoveNothing) {
  PopUpsLib& library = Make("", true);
  const fs::path base = library.BasePath();
  for (const char* id : {"p1", "p2"}) {
    fs::create_directories(base / id);
    std::ofstream(base / id / "index.html") << "<html></html>";
  }
  // Folders beside and above the work folder, which doctored ids would reach.
  const fs::path caches = dir_.Path() / "caches";
  fs::create_directories(caches / "other");
  std::ofstream(caches / "keep.txt") << "keep";

  Show("p1");
  library.Server().RemoveAsset("p1");
  EXPECT_TRUE(fs::exists(base / "p1" / "index.html"));
  library.Server().RemoveAsset("p2");
  EXPECT_FALSE(fs::exists(base / "p2"));
  for (const char* id : {"", "..", "../other", "..\\other", "/", ".", "missing"}) library.Server().RemoveAsset(id);
  EXPECT_TRUE(fs::is_directory(caches / "other"));
  EXPECT_TRUE(fs::exists(caches / "keep.txt"));
  EXPECT_TRUE(fs::is_directory(base));
  EXPECT_EQ(view_->deleted, std::vector<std::string>{(base / "p2").string() + "/"});

  // Marked for removal while shown: deleted once the view closed.
  library.SetAssetToRemove("p1");
  library.OnViewStateChanged(PopUpsLib::kViewClosed);
  EXPECT_FALSE(fs::exists(base / "p1"));
}

TEST_F(PopUpsServerTest, ConcurrencyAWorkersRequestsRaceTheRetryAfterAClose) {
  PopUpsLib& library = Make("", true);
  constexpr int kIds = 400;
  std::atomic<bool> go{false};
  Show("shown");
  std::thread worker([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < kIds; ++i) PopUpsLib::DownloadPopup("w" + std::to_string(i));
  });
  go.store(true);
  // The main thread closes and reopens the pop-up over and over, each close retrying the deferred.
  for (int round = 0; round < 200; ++round) {
    library.OnViewStateChanged(PopUpsLib::kViewClosed);
    Show("shown");
  }
  worker.join();
  library.OnViewStateChanged(PopUpsLib::kViewClosed);
  // Every request ended queued, exactly once.
  std::vector<std::string> queued = library.Server().QueuedIds();
  EXPECT_TRUE(library.Server().DeferredIds().empty());
  std::sort(queued.begin(), queued.end());
  EXPECT_EQ(std::unique(queued.begin(), queued.end()), queued.end());
  EXPECT_EQ(queued.size(), static_cast<std::size_t>(kIds));
}

}  // namespace
