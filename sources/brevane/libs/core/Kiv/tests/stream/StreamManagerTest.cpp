// The stream registry: mounts, lookup order, patterns, enciphered variants and concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "StreamCases.h"
#include "core/PlatformConfig.h"
#include "stream/DirStreamFactory.h"
#include "stream/StreamManager.h"
#include "testkit/LogCapture.h"

using namespace streamcases;

namespace {

class StreamManagerTest : public RegistryTest {
 protected:
  // Only forms the path and does not create the folder, which MountFailuresAndUnmount uses to name
  // a missing one.
  kiv::String Folder(const char* name) { return Path(dir_.Path() / name); }
};

TEST_F(StreamManagerTest, MountedFoldersResolveInMountOrder) {
  dir_.Write("first/shared.txt", "first");
  dir_.Write("second/shared.txt", "second");
  dir_.Write("second/only.txt", "only");
  ASSERT_TRUE(Registry().Mount(Folder("first"), "txt"));
  ASSERT_TRUE(Registry().Mount(Folder("second"), "txt"));
  auto s = Registry().CreateStream("shared.txt");
  ASSERT_TRUE(s);
  // A plain file in a mounted folder is served through a mapping.
  EXPECT_STREQ(s->GetTypeName(), "MMapStream");
  EXPECT_EQ(ReadAllOf(*s), "first");
  auto only = Registry().CreateStream("only.txt");
  ASSERT_TRUE(only);
  EXPECT_EQ(ReadAllOf(*only), "only");
  EXPECT_FALSE(Registry().CreateStream("none.txt"));
  // Names are matched without case, so the upper-case form finds only.txt.
  EXPECT_TRUE(Registry().Exists("ONLY.TXT"));
  // Returns one stream per folder that has the name, in mount order, where CreateStream stops at
  // the first.
  auto all = Registry().CreateAllStreams("shared.txt");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(ReadAllOf(*all[0]), "first");
  EXPECT_EQ(ReadAllOf(*all[1]), "second");
}

TEST_F(StreamManagerTest, PatternsRestrictListingNotLookup) {
  dir_.Write("data/a.json", "{}");
  dir_.Write("data/b.xml", "<b/>");
  dir_.Write("data/c.xml.bak", "old");
  dir_.Write("data/Upper.png", "png");
  std::filesystem::create_directories(dir_.Path() / "data" / "sub");
  testkit::LogCapture log;
  auto fs = Registry().Mount(Folder("data"), "xml");
  ASSERT_TRUE(fs);
  // The upper-case name is reported while mounting, once for the one file concerned, and the file
  // is still counted below.
  EXPECT_EQ(log.Count("is not lowercase. It will not load in POSIX devices"), 1u);
  EXPECT_TRUE(log.Contains("File '" + (dir_.Path() / "data").string() + "/Upper.png' is not lowercase"));
  // Counts the four files whatever the pattern; the folder sub is not an entry.
  EXPECT_EQ(fs->Count(), 4u);
  EXPECT_FALSE(fs->Exists("SUB"));
  // A mount is found by location and pattern together, so the same folder with another pattern
  // gives nothing.
  EXPECT_EQ(Registry().FindMounted(Folder("data"), "xml"), fs);
  EXPECT_FALSE(Registry().FindMounted(Folder("data"), "json"));
  const auto listed = Registry().FindMounted(Folder("data"), "xml")->List(fs->GetPattern());
  // The pattern xml takes b.xml but not c.xml.bak, where xml is not the last extension.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_STREQ(listed[0].CStr(), "b.xml");
  EXPECT_EQ(fs->List("*").size(), 4u);
  EXPECT_EQ(fs->List("").size(), 4u);
  // Patterns ignore case as names do: JSON lists a.json.
  ASSERT_EQ(fs->List("JSON").size(), 1u);
  // The pattern does not restrict opening by name; names are matched without case.
  auto json = Registry().CreateStream("A.JSON");
  ASSERT_TRUE(json);
  EXPECT_EQ(ReadAllOf(*json), "{}");
}

TEST_F(StreamManagerTest, NamesNeverLeaveTheMountedFolder) {
  dir_.Write("secret.txt", "secret");
  dir_.Write("data/sub/inner.txt", "inner");
  dir_.Write("data/a.txt", "a");
  ASSERT_TRUE(Registry().Mount(Folder("data"), ""));
  EXPECT_FALSE(Registry().CreateStream("../secret.txt"));
  // An absolute path to an existing file is refused as well as one with two dots.
  EXPECT_FALSE(Registry().CreateStream(Path(dir_.Path() / "secret.txt")));
  // Mounting does not reach into subfolders, so a file inside the mounted tree is out of reach by
  // a name with a slash.
  EXPECT_FALSE(Registry().CreateStream("sub/inner.txt"));
  EXPECT_FALSE(Registry().Exists("../secret.txt"));
  EXPECT_TRUE(Registry().CreateStream("a.txt"));
}

TEST_F(StreamManagerTest, EncipheredVariants) {
  const std::string content = "<shop items=\"3\"/>";
  dir_.Write("enc/shop.xml.xtea", EncipheredFile(content, "game key"));
  dir_.Write("enc/shop.xtea", EncipheredFile("no extension", "game key"));
  dir_.Write("enc/shop.json.xtea", EncipheredFile("{}", "game key"));
  ASSERT_TRUE(Registry().Mount(Folder("enc"), ""));
  // The variant covers names ending in xml and, as shown further down, names without an extension.
  // The suffix goes after the full name: shop.xml is looked for as shop.xml.xtea.
  Registry().AddEncryptedVariant("xml", ".xtea", "game key");
  auto s = Registry().CreateStream("shop.xml");
  ASSERT_TRUE(s);
  EXPECT_TRUE(kiv::IsKindOf<kiv::EncryptedStream>(s.get()));
  EXPECT_EQ(ReadAllOf(*s), content);
  // The enciphered json file is on disk, but no variant is registered for that extension, so it
  // stays invisible.
  EXPECT_FALSE(Registry().CreateStream("shop.json"));
  EXPECT_FALSE(Registry().Exists("shop.json"));
  auto bare = Registry().CreateStream("shop");
  ASSERT_TRUE(bare);
  EXPECT_EQ(ReadAllOf(*bare), "no extension");
  // A plain copy in a later folder wins over the enciphered one.
  dir_.Write("plain/shop.xml", "plain");
  ASSERT_TRUE(Registry().Mount(Folder("plain"), ""));
  auto plain = Registry().CreateStream("shop.xml");
  ASSERT_TRUE(plain);
  EXPECT_STREQ(plain->GetTypeName(), "MMapStream");
  EXPECT_EQ(ReadAllOf(*plain), "plain");
  auto all = Registry().CreateAllStreams("shop.xml");
  // All plain matches come before the enciphered ones, although the folder with the enciphered
  // copy was mounted first.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_STREQ(all[0]->GetTypeName(), "MMapStream");
  EXPECT_STREQ(all[1]->GetTypeName(), "EncryptedStream");
  EXPECT_EQ(ReadAllOf(*all[1]), content);
  // A folder mounted for the variant's extension records the pattern with an asterisk.
  auto xml = Registry().Mount(Folder("plain"), "xml");
  ASSERT_TRUE(xml);
  // The asterisk lets the pattern also take names where the suffix follows the extension, such as
  // shop.xml.xtea.
  EXPECT_STREQ(xml->GetPattern().CStr(), "xml*");
}

TEST_F(StreamManagerTest, WrongChecksumStillYieldsAnEmptyStream) {
  std::string stored = EncipheredFile("content", "game key");
  // Changes one bit behind the format bytes: offset 12 of the file is offset 10 of the enciphered
  // part, past its first eight bytes.
  stored[12] ^= 0x40;
  dir_.Write("enc/bad.xml.xtea", stored);
  ASSERT_TRUE(Registry().Mount(Folder("enc"), ""));
  Registry().AddEncryptedVariant("xml", ".xtea", "game key");
  testkit::LogCapture log;
  auto s = Registry().CreateStream("bad.xml");
  // Creating and opening succeed in spite of the damage, and nothing is logged. The caller sees
  // only a size of 0, the same as for an empty file.
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->Open());
  EXPECT_EQ(s->GetSize(), 0u);
  char c;
  EXPECT_EQ(s->Read(&c, 1), 0u);
  s->Close();
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StreamManagerTest, MountFailuresAndUnmount) {
  testkit::LogCapture log;
  // An empty location is refused silently, while a missing folder writes a line to the log.
  EXPECT_FALSE(Registry().Mount("", "*"));
  EXPECT_TRUE(log.Lines().empty());
  const kiv::String missing = Folder("missing");
  EXPECT_FALSE(Registry().Mount(missing, "*"));
  EXPECT_TRUE(log.Contains("Cannot find host/file/directory '" + std::string(missing.CStr()) + "'"));
  // "://" locations go to the remote file system's maker with the text after the scheme.
  static kiv::String askedHost;
  static kiv::String askedCache;
  const kiv::stream::RemoteFileSystemMaker previous =
      kiv::stream::SetRemoteFileSystemMaker([](const kiv::String& host, const kiv::String& cache,
                                               const kiv::String&) -> std::shared_ptr<kiv::IStreamFactory> {
        askedHost = host;
        askedCache = cache;
        return nullptr;
      });
  const std::string savedCaches = kiv::PlatformConfig::Instance().caches;
  // Set to a known value because the registry passes the caches folder on to the maker as its
  // second argument.
  kiv::PlatformConfig::Instance().caches = "/tmp/brevane-caches";
  // The maker returns null, so the mount fails, but the maker has by then recorded what it was
  // asked for.
  EXPECT_FALSE(Registry().Mount("editor://10.0.0.1:4000/data", "*"));
  EXPECT_STREQ(askedHost.CStr(), "10.0.0.1:4000/data");
  EXPECT_STREQ(askedCache.CStr(), "/tmp/brevane-caches");
  kiv::stream::SetRemoteFileSystemMaker(nullptr);
  EXPECT_FALSE(Registry().Mount("host://example", "*"));  // no remote file system installed
  EXPECT_TRUE(log.Contains("Cannot mount remote location 'host://example': no remote file system is installed"));
  // The maker and the caches folder are shared by the whole process and must be put back for later
  // tests. The checks in between are EXPECT and not ASSERT, so a failing one does not leave the
  // test before this point.
  kiv::stream::SetRemoteFileSystemMaker(previous);
  kiv::PlatformConfig::Instance().caches = savedCaches;
  dir_.Write("d/x.txt", "1");
  auto a = Registry().Mount(Folder("d"), "*");
  auto b = Registry().Mount(Folder("d"), "*");
  ASSERT_TRUE(a && b);
  // Mounting a folder twice gives two separate mounts, and a search by name returns the earlier.
  // After that one is unmounted, the search finds the second.
  EXPECT_EQ(Registry().FindByName(Folder("d")), a);
  EXPECT_TRUE(Registry().Unmount(a.get()));
  EXPECT_EQ(Registry().FindByName(Folder("d")), b);
  // The pointer is still valid because a holds the object. Unmounting it a second time is answered
  // with false.
  EXPECT_FALSE(Registry().Unmount(a.get()));
  // A file added later is found after a refresh.
  dir_.Write("d/late.txt", "2");
  // A mount answers from the listing it took earlier, so a new file stays unknown until
  // RefreshAll.
  EXPECT_FALSE(Registry().Exists("late.txt"));
  Registry().RefreshAll();
  EXPECT_TRUE(Registry().Exists("late.txt"));
  Registry().UnmountAll();
  EXPECT_EQ(Registry().MountCount(), 0u);
  EXPECT_FALSE(Registry().CreateStream("x.txt"));
  EXPECT_FALSE(Registry().CreateStreamOrVariant("x.txt"));
  EXPECT_FALSE(Registry().ExistsAny("x.txt"));
}

TEST_F(StreamManagerTest, FileSystemsAnswerOnlyTheirOwnIdentity) {
  dir_.Write("d/x.txt", "1");
  auto fs = Registry().Mount(Folder("d"), "*");
  ASSERT_TRUE(fs);
  // A mounted folder is known by the interface name only, and it does not claim to be an
  // IFileSystem either.
  EXPECT_STREQ(fs->GetTypeName(), "IStreamFactory");
  EXPECT_TRUE(fs->IsKindOf(kiv::IStreamFactory::StaticTypeId()));
  EXPECT_FALSE(fs->IsKindOf(kiv::IStream::StaticTypeId()));
  EXPECT_FALSE(fs->IsKindOf(kiv::IFileSystem::StaticTypeId()));
}

class StreamManagerConcurrency : public StreamManagerTest {};

TEST_F(StreamManagerConcurrency, OpeningWhileAnotherThreadMounts) {
  dir_.Write("base/base.txt", "base content");
  for (int i = 0; i < 20; ++i) dir_.Write("extra/e" + std::to_string(i) + ".txt", "extra");
  ASSERT_TRUE(Registry().Mount(Folder("base"), "txt"));
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  // Counts finished passes, so that the main thread can wait for at least 100 before it stops the
  // readers, even if its own loop ends first.
  std::atomic<int> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        auto s = kiv::StreamManager::Instance().CreateStream("base.txt");
        // The base folder stays mounted throughout, so any failed open or wrong content is an
        // error. Readers only count failures, and the check is made after they are joined.
        if (!s || ReadAllOf(*s) != "base content") failures.fetch_add(1);
        // The results of this and the next call are ignored, since the extra folder may or may not
        // be mounted at that moment. The calls are there to walk the mounts while they change.
        kiv::StreamManager::Instance().Exists("e3.txt");
        kiv::StreamManager::Instance().CreateAllStreams("e5.txt");
        reads.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    auto fs = Registry().Mount(Folder("extra"), "txt");
    ASSERT_TRUE(fs);
    Registry().RefreshAll();
    // Only this thread unmounts, so its own mount must still be registered here.
    EXPECT_TRUE(Registry().Unmount(fs.get()));
  }
  while (reads.load() < 100) std::this_thread::yield();
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
