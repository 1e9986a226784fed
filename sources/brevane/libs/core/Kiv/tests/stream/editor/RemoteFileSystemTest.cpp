/*
 * Runs remote file systems against a fake editor host on loopback that counts requests by message
 * code. Refresh asks for a listing of names and times (code 160); CreateStream fetches a file
 * (162) when the local copy is missing or its modification time differs from the listed one, and
 * then opens the copy in the cache folder. Many tests change the host's files, refresh, reopen,
 * and judge the outcome by request counts, contents and copy times. The last test does this from
 * several threads at once.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "stream/StreamManager.h"
#include "stream/editor/RemoteFileSystem.h"
#include "testkit/FakeEditorHost.h"
#include "testkit/FakeNetClock.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"

namespace {

using kiv::RemoteFileSystem;
using kiv::RemoteHost;
using testkit::FakeEditorHost;

// Uses EXPECT because ASSERT needs a function that returns void. The stream is opened first, since
// the buffer takes its length from GetSize.
std::string ReadAll(kiv::IStream& s) {
  EXPECT_TRUE(s.Open());
  std::string out(s.GetSize(), '\0');
  EXPECT_EQ(s.Read(out.data(), static_cast<std::uint32_t>(out.size())), out.size());
  s.Close();
  return out;
}

// Gives whole seconds, or 0 when stat fails, so a missing copy can't match the nonzero host times
// used here.
std::uint64_t ModTime(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_mtime) : 0;
}

// A standalone remote host connected to a fake editor host on loopback; copies go to a temp folder.
class RemoteFs : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    ASSERT_GT(server_.Port(), 0);
    ASSERT_TRUE(host_.Connect("127.0.0.1", server_.Port()));
    server_.SetFile("levels/city", "a.xml", "<city size='large'/>", 1000);
    server_.SetFile("levels/city", "b.bin", std::string("\x00\x01\x02", 3), 2000);
  }
  // Doesn't refresh: the lists are empty unless the host already has a catalog for the folder.
  std::shared_ptr<RemoteFileSystem> Make(const char* pattern = "") {
    auto fs = host_.CreateFileSystem("levels/city", cache_.c_str(), pattern);
    EXPECT_NE(fs, nullptr);
    return fs;
  }
  std::filesystem::path Local(const char* name) const { return dir_.Path() / "cache" / "levels" / "city" / name; }

  FakeEditorHost server_;
  RemoteHost host_;
  // dir_ belongs to the base class and is built before this initializer runs.
  std::string cache_ = dir_.Str() + "/cache/";
};

// The part after the last dot is compared without regard to case, so "a.xml.bak" counts as bak;
// README, which has no dot, is matched as a whole.
TEST(RemoteNames, ListingPatternTable) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {{"a.xml", "xml", true},     {"a.XML", "xml", true},        {"a.xml.bak", "xml", false},
               {"README", "readme", true}, {"x.bin", "*", true},          {"x.bin", "", true},
               {"x.bin", "xml", false},    {"archive.tar.gz", "gz", true}};
  for (const Case& c : cases)
    EXPECT_EQ(kiv::RemoteNameMatches(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST_F(RemoteFs, RefreshListsEachHostFileOnce) {
  auto fs = Make();
  EXPECT_EQ(fs->Count(), 0u);
  fs->Refresh();
  // The second refresh has to replace the list; appending would give 4.
  fs->Refresh();
  EXPECT_EQ(fs->Count(), 2u);
  EXPECT_EQ(server_.LastListing(), "levels/city|");
  EXPECT_EQ(fs->List("XML"), std::vector<kiv::String>{"a.xml"});
  EXPECT_EQ(fs->List("*").size(), 2u);
  EXPECT_TRUE(fs->Exists("A.XML"));
  auto xmlOnly = Make("xml");
  xmlOnly->Refresh();
  EXPECT_EQ(server_.LastListing(), "levels/city|xml");
}

TEST_F(RemoteFs, FetchesOnlyChangedFilesAndKeepsHostTime) {
  auto fs = Make();
  fs->Refresh();
  auto s = fs->CreateStream("a.xml");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadAll(*s), "<city size='large'/>");
  EXPECT_EQ(server_.Requests(162), 1);
  EXPECT_EQ(server_.LastFetch(), "levels/city/a.xml");
  // The copy carries the host's time, not the time of writing, and the next CreateStream compares
  // against it.
  EXPECT_EQ(ModTime(Local("a.xml")), 1000u);
  // Same host time: served from the copy without a request.
  ASSERT_NE(fs->CreateStream("a.xml"), nullptr);
  EXPECT_EQ(server_.Requests(162), 1);
  // The host's copy changed.
  server_.SetFile("levels/city", "a.xml", "<city size='small' version='2'/>", 1001);
  fs->Refresh();
  s = fs->CreateStream("a.xml");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(server_.Requests(162), 2);
  EXPECT_EQ(ReadAll(*s), "<city size='small' version='2'/>");
  EXPECT_EQ(ModTime(Local("a.xml")), 1001u);
}

TEST_F(RemoteFs, EmptyFileAndShorterRefetch) {
  server_.SetFile("levels/city", "empty.txt", "", 5);
  server_.SetFile("levels/city", "long.txt", std::string(5000, 'L'), 10);
  auto fs = Make();
  fs->Refresh();
  auto e = fs->CreateStream("empty.txt");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(std::filesystem::exists(Local("empty.txt")));
  EXPECT_EQ(std::filesystem::file_size(Local("empty.txt")), 0u);
  ASSERT_NE(fs->CreateStream("long.txt"), nullptr);
  EXPECT_EQ(std::filesystem::file_size(Local("long.txt")), 5000u);
  // Writing over the old 5000 bytes without cutting or replacing the file would leave 4995 stale
  // bytes after "short".
  server_.SetFile("levels/city", "long.txt", "short", 11);
  fs->Refresh();
  auto s = fs->CreateStream("long.txt");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::filesystem::file_size(Local("long.txt")), 5u);
  EXPECT_EQ(ReadAll(*s), "short");
}

TEST_F(RemoteFs, NamesThatLeaveTheCacheAreRefused) {
  testkit::LogCapture log;
  // The names climb out directly, start at the root, climb one level more than they enter, carry a
  // drive prefix or use backslashes. The last would still end inside the folder and is refused all
  // the same.
  for (const char* evil : {"../evil", "/etc/evil", "a/../../evil", "c:evil", "a\\..\\evil"}) {
    server_.AddRawListing("levels/city", evil, 7);
  }
  auto fs = Make();
  fs->Refresh();
  EXPECT_EQ(fs->Count(), 2u);  // only the two safe files
  EXPECT_FALSE(fs->Exists("../evil"));
  EXPECT_EQ(fs->CreateStream("../evil"), nullptr);
  EXPECT_EQ(server_.Requests(162), 0);
  EXPECT_TRUE(log.Contains("would leave the cache folder"));
  EXPECT_EQ(host_.CreateFileSystem("../outside", cache_.c_str(), ""), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "evil"));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "cache" / "levels" / "evil"));
}

TEST_F(RemoteFs, FailedDecompressionKeepsOldCopy) {
  auto fs = Make();
  fs->Refresh();
  ASSERT_NE(fs->CreateStream("a.xml"), nullptr);
  server_.SetFile("levels/city", "a.xml", std::string(3000, 'N'), 1001);
  server_.SetMode(FakeEditorHost::Mode::kCorruptFile);
  fs->Refresh();
  // A reply that arrives but doesn't decompress gives null, unlike a missing reply, which falls
  // back to the old copy. With time 1000 beside the listed 1001, the copy still counts as out of
  // date.
  EXPECT_EQ(fs->CreateStream("a.xml"), nullptr);
  EXPECT_EQ(dir_.Read("cache/levels/city/a.xml"), "<city size='large'/>");
  EXPECT_EQ(ModTime(Local("a.xml")), 1000u);
  // No temporary file is left beside the copy.
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(Local("a.xml").parent_path()))
    entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);
}

TEST_F(RemoteFs, OversizeReplyRefusedAndProcessLives) {
  testkit::LogCapture log;
  host_.GetSocket().SetMaxMessageSize(1 << 20);
  auto fs = Make();
  fs->Refresh();
  server_.SetMode(FakeEditorHost::Mode::kOversize);
  EXPECT_EQ(fs->CreateStream("a.xml"), nullptr);
  EXPECT_TRUE(log.Contains("refused a message"));
  EXPECT_FALSE(std::filesystem::exists(Local("a.xml")));
}

TEST_F(RemoteFs, WrongOrMissingReplyUsesExistingCopy) {
  testkit::FakeNetClock clock;
  host_.GetSocket().SetClock(&clock);
  auto fs = Make();
  fs->Refresh();
  ASSERT_NE(fs->CreateStream("a.xml"), nullptr);
  server_.SetFile("levels/city", "a.xml", "newer", 1001);
  fs->Refresh();
  // The copy has time 1000 and the list says 1001, so both rounds do send a request and fall back
  // only when no usable reply comes. The silent round ends by a timeout on the fake clock.
  for (auto mode : {FakeEditorHost::Mode::kWrongCode, FakeEditorHost::Mode::kSilent}) {
    server_.SetMode(mode);
    auto s = fs->CreateStream("a.xml");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ReadAll(*s), "<city size='large'/>");
  }
  // A listing answered with another code leaves the lists empty.
  server_.SetMode(FakeEditorHost::Mode::kWrongCode);
  fs->Refresh();
  EXPECT_EQ(fs->Count(), 0u);
}

TEST_F(RemoteFs, ClosedPeerDoesNotKillTheProcess) {
  testkit::FakeNetClock clock;
  host_.GetSocket().SetClock(&clock);
  auto fs = Make();
  fs->Refresh();
  server_.SetMode(FakeEditorHost::Mode::kCloseOnRequest);
  EXPECT_EQ(fs->CreateStream("a.xml"), nullptr);
  EXPECT_EQ(fs->CreateStream("b.bin"), nullptr);  // sends into the closed connection
  fs->Refresh();
  EXPECT_EQ(fs->Count(), 0u);
}

TEST_F(RemoteFs, DisconnectedHostListsCatalogButServesNothing) {
  host_.SetCatalogDirectory("levels/city", {{"a.xml", 1000}, {"b.bin", 2000}, {"c.XML", 3000}});
  host_.Disconnect();
  EXPECT_FALSE(host_.IsConnected());
  EXPECT_EQ(host_.GetSocket().Descriptor(), -1);
  host_.Disconnect();  // twice is fine
  auto fs = Make("xml");
  // The catalog fills the lists without a request, filtered by the pattern: b.bin is left out and
  // c.XML stays. Listed names still don't exist for callers until there is a connection to serve
  // them.
  EXPECT_EQ(fs->List("*"), (std::vector<kiv::String>{"a.xml", "c.XML"}));
  EXPECT_FALSE(fs->Exists("a.xml"));
  EXPECT_EQ(fs->CreateStream("a.xml"), nullptr);
  fs->Refresh();  // nothing happens while disconnected
  // A refresh without a connection keeps the list, while one that is sent and gets no usable reply
  // empties it.
  EXPECT_EQ(fs->Count(), 2u);
  EXPECT_EQ(server_.Requests(160), 0);
  ASSERT_TRUE(host_.Connect("127.0.0.1", server_.Port()));
  auto s = fs->CreateStream("a.xml");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadAll(*s), "<city size='large'/>");
}

TEST_F(RemoteFs, CatalogLoadedFromHostSeedsNewFileSystems) {
  ASSERT_TRUE(host_.LoadCatalogDirectory("levels/city"));
  auto fs = Make("bin");
  EXPECT_EQ(fs->List(""), std::vector<kiv::String>{"b.bin"});
  EXPECT_EQ(host_.FileSystems().size(), 1u);
}

TEST_F(RemoteFs, EmptyCacheFolderFallsBackToTheCachesDirectory) {
  const kiv::PlatformConfig saved = kiv::PlatformConfig::Instance();
  kiv::PlatformConfig::Instance().caches = dir_.Str() + "/caches";
  // Platform queries are cached, so the cache has to be reset after each change of the
  // configuration, or an earlier caches path could be used.
  ios::ResetPlatformQueryCache();
  auto fs = host_.CreateFileSystem("levels/city", "", "");
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(std::string(fs->LocalPath("A.XML").View()), dir_.Str() + "/caches/levels/city/a.xml");
  kiv::PlatformConfig::Instance() = saved;
  ios::ResetPlatformQueryCache();
}

TEST_F(RemoteFs, RegistryMountsRemoteLocationAndUnmountAllRemovesIt) {
  const kiv::PlatformConfig saved = kiv::PlatformConfig::Instance();
  kiv::PlatformConfig::Instance().caches = dir_.Str() + "/cache";
  RemoteHost& shared = kiv::RemoteHost::Instance();
  ASSERT_TRUE(shared.Connect("127.0.0.1", server_.Port()));
  kiv::StreamManager& registry = kiv::StreamManager::Instance();
  // The registry is shared by the whole process, so later counts are compared with the one found
  // here, not with zero.
  const std::size_t before = registry.MountCount();
  auto fs = registry.Mount("abc://levels/city", "");
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->GetName(), kiv::String("levels/city"));
  fs->Refresh();
  auto s = registry.CreateStream("b.bin");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadAll(*s), std::string("\x00\x01\x02", 3));
  EXPECT_EQ(registry.MountCount(), before + 1);
  shared.CloseConnection();
  shared.UnmountAll();
  EXPECT_EQ(registry.MountCount(), before);
  EXPECT_TRUE(shared.FileSystems().empty());
  kiv::PlatformConfig::Instance() = saved;
}

}  // namespace

namespace {

// Several threads share one remote host: every request and its reply must stay paired.
class RemoteFsConcurrency : public RemoteFs {};

TEST_F(RemoteFsConcurrency, ParallelRefreshesAndFetchesStayInStep) {
  constexpr int kThreads = 4;
  for (int i = 0; i < kThreads; ++i) {
    // Every file has its own letter and length, from 200 times 'a' to 350 times 'd', so a reply
    // handed to the wrong thread shows up as a mismatch.
    server_.SetFile("levels/city", "f" + std::to_string(i) + ".dat",
                    std::string(200 + 50 * i, static_cast<char>('a' + i)), 100 + static_cast<std::uint64_t>(i));
  }
  auto fs = Make();
  fs->Refresh();
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop variable moves on; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      const std::string name = "f" + std::to_string(i) + ".dat";
      const std::string expected(200 + 50 * i, static_cast<char>('a' + i));
      for (int round = 0; round < 15; ++round) {
        fs->Refresh();
        std::unique_ptr<kiv::IStream> s = fs->CreateStream(kiv::String(name.c_str()));
        if (!s || !s->Open()) {
          ++bad;
          continue;
        }
        // The buffer starts as zeros, so a short read fails the comparison without a check of
        // Read's result.
        std::string got(s->GetSize(), '\0');
        s->Read(got.data(), static_cast<std::uint32_t>(got.size()));
        s->Close();
        if (got != expected) ++bad;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(fs->Count(), 2u + kThreads);
  // Sixty CreateStream calls cause four fetches: a refresh by another thread must not make a
  // finished copy look out of date.
  EXPECT_EQ(server_.Requests(162), kThreads);  // each file fetched once, then served from its copy
}

}  // namespace
