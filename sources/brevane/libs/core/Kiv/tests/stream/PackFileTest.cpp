// Pack files, mounted on their own and inside an archive.
#include <gtest/gtest.h>

#include "StreamCases.h"
#include "stream/PackFileStreamFactory.h"
#include "stream/StreamManager.h"
#include "testkit/LogCapture.h"
#include "testkit/PackBuilder.h"

using namespace streamcases;
using testkit::PackBuilder;

namespace {

// Checks which records of a pack's index can be listed and opened, with packs mounted from a
// folder, handed over as bytes, or taken out of an archive. Sample supplies the five records that
// the counts refer to, and Over gives a pack straight to the factory without the stream manager.
// Tests of bad indexes change or cut the built bytes first and then look at the count and the log.
class PackFileTest : public RegistryTest {
 protected:
  PackBuilder Sample() {
    PackBuilder pack;
    // The xml names differ in case and one of the files is empty: "xml" matches 3 records, "json"
    // 1 and "*" all 5.
    pack.File("a.xml", "<a/>").File("B.XML", "<b/>").File("c.json", "{}").File("noext", "n").File("zero.xml", "");
    return pack;
  }
  std::unique_ptr<kiv::PackFileStreamFactory> Over(const std::string& bytes, const char* pattern) {
    auto block = std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return std::make_unique<kiv::PackFileStreamFactory>("pack", std::move(block), pattern);
  }
};

TEST_F(PackFileTest, MountsOnItsOwnThroughAMountedFolder) {
  dir_.Write("packs/data.pak", Sample().Build());
  kiv::StreamManager& registry = kiv::StreamManager::Instance();
  const std::string folder = (dir_.Path() / "packs").string();
  // The folder is mounted before the pack, with "pak" as its pattern, so data.pak is already among
  // the mounted files when it is mounted itself.
  ASSERT_TRUE(registry.Mount(folder.c_str(), "pak"));
  auto pack = registry.Mount((folder + "/data.pak").c_str(), "xml");
  ASSERT_TRUE(pack);
  EXPECT_STREQ(pack->GetTypeName(), "IStreamFactory");
  EXPECT_STREQ(pack->GetName().CStr(), "data.pak");
  EXPECT_STREQ(pack->GetPattern().CStr(), "xml");
  // Count and List include the empty file while Exists and CreateStream deny it, so a count of 3
  // does not promise three streams that can be opened.
  EXPECT_EQ(pack->Count(), 3u);            // a.xml, B.XML, zero.xml
  EXPECT_FALSE(pack->Exists("zero.xml"));  // empty files are invisible
  EXPECT_FALSE(pack->CreateStream("zero.xml"));
  EXPECT_FALSE(pack->Exists("c.json"));
  auto a = registry.CreateStream("A.XML");
  ASSERT_TRUE(a);
  EXPECT_STREQ(a->GetTypeName(), "MemoryStream");
  EXPECT_EQ(ReadAllOf(*a), "<a/>");
  EXPECT_EQ(static_cast<kiv::IWritableStream*>(a.get())->Write("x", 1), 0u);  // a view of the mapping
  EXPECT_EQ(pack->List("*").size(), 3u);
  // A location that is neither a folder, a file nor a mounted pack.
  testkit::LogCapture log;
  EXPECT_FALSE(registry.Mount((folder + "/none.pak").c_str(), "*"));
  EXPECT_TRUE(log.Contains("Cannot find host/file/directory"));
}

TEST_F(PackFileTest, PatternFiltersTheIndex) {
  auto all = Over(Sample().Build(), "*");
  EXPECT_EQ(all->Count(), 5u);
  EXPECT_TRUE(all->Exists("noext"));
  EXPECT_EQ(all->List("xml").size(), 3u);
  EXPECT_EQ(all->List("noext").size(), 0u);  // a name without '.' has no extension here
  EXPECT_EQ(all->List("").size(), 5u);
  // A null pattern filters nothing, just like "*".
  auto none = Over(Sample().Build(), nullptr);
  EXPECT_EQ(none->Count(), 5u);
  auto json = Over(Sample().Build(), "JSON");
  EXPECT_EQ(json->Count(), 1u);
  auto c = json->CreateStream("c.json");
  ASSERT_TRUE(c);
  EXPECT_EQ(ReadAllOf(*c), "{}");
}

TEST_F(PackFileTest, BadIndexesGiveEmptyOrPartialPacks) {
  EXPECT_EQ(Over(PackBuilder().Build(), "*")->Count(), 0u);  // count 0
  std::string bigCount = Sample().Build();
  // The pack starts with its 4-byte record count, which is overwritten here with the size of the
  // whole pack.
  const std::uint32_t count = static_cast<std::uint32_t>(bigCount.size());
  std::memcpy(bigCount.data(), &count, 4);
  EXPECT_EQ(Over(bigCount, "*")->Count(), 0u);
  std::string many = Sample().Build();
  // Even at only 10 bytes a record this count cannot fit: a 200-byte pack would claim 21 records,
  // which need 210 bytes.
  const std::uint32_t fits = static_cast<std::uint32_t>(many.size() / 10 + 1);  // below the size, too many records
  std::memcpy(many.data(), &fits, 4);
  EXPECT_EQ(Over(many, "*")->Count(), 0u);
  EXPECT_EQ(Over("", "*")->Count(), 0u);
  // A single byte is too short to hold the count.
  EXPECT_EQ(Over("\x02", "*")->Count(), 0u);

  testkit::LogCapture log;
  PackBuilder outside;
  // Only ok.txt is kept. For wrap.txt, 0xFFFFFFF0 + 0x20 comes to 0x10 in 32 bits, which would
  // seem to lie inside the pack, so the range check must not trust the wrapped sum. The last
  // record brings real data and is refused for its name.
  outside.File("ok.txt", "fine")
      .Record("past.txt", 10, 1000)
      .Record("wrap.txt", 0xFFFFFFF0u, 0x20)
      .File("../up.txt", "u");
  auto pack = Over(outside.Build(), "*");
  EXPECT_EQ(pack->Count(), 1u);
  EXPECT_TRUE(pack->Exists("ok.txt"));
  EXPECT_EQ(log.Count("is refused"), 3u);
  EXPECT_TRUE(log.Contains("Pack 'pack': record 'past.txt' is refused"));

  // An index cut inside its records keeps the records before the cut.
  const std::string whole = Sample().Build();
  // Drops the three refusals above, so the four counted below belong to the cut pack alone.
  log.Clear();
  // The fifth record starts at byte 69; cutting at 70 leaves four records, all pointing past the cut.
  auto cut = Over(whole.substr(0, 70), "*");
  EXPECT_TRUE(log.Contains("Pack 'pack' is truncated: 4 of 5 records read."));
  EXPECT_EQ(log.Count("is refused"), 4u);
  EXPECT_EQ(cut->Count(), 0u);
}

TEST_F(PackFileTest, MountsInsideAnArchive) {
  testkit::ZipBuilder zip;
  zip.Directory("packs")
      .File("packs/level.pak", Sample().Build())
      .File("packs/deflated.pak", Sample().Build(), testkit::ZipBuilder::kDeflated);
  auto archive = std::make_shared<kiv::ZipFileSystem>(dir_.Write("data01.kiv", zip.Build()).c_str());
  kiv::StreamManager& registry = kiv::StreamManager::Instance();
  // The same pack is mounted from a stored and from a deflated entry, and both must give the same
  // index and content.
  for (const char* name : {"packs/level.pak", "packs/deflated.pak"}) {
    auto pack = registry.MountIn(archive, name, "xml");
    ASSERT_TRUE(pack) << name;
    // Inside an archive the pack keeps the whole entry path as its name; the one mounted from a
    // folder has only the last part.
    EXPECT_STREQ(pack->GetName().CStr(), name);
    EXPECT_EQ(pack->Count(), 3u);
    auto b = pack->CreateStream("b.xml");
    ASSERT_TRUE(b);
    EXPECT_EQ(ReadAllOf(*b), "<b/>");
  }
}

}  // namespace
