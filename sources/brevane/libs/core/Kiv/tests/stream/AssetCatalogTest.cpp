// The asset-catalog file system over the platform's asset folder.
#include <gtest/gtest.h>

#include "StreamCases.h"
#include "core/PlatformConfig.h"
#include "stream/StreamManager.h"

using namespace streamcases;

namespace {

// Points the application root at a temporary folder and puts the old root back afterwards, so
// catalog mounts read the "assets" folder that each test fills. The stream manager is destroyed
// after either change of root, so a test does not meet a manager set up under another one.
class AssetCatalogTest : public testkit::TempDirTest {
 protected:
  AssetCatalogTest() : saved_(kiv::PlatformConfig::Instance().applicationRoot) {
    kiv::PlatformConfig::Instance().applicationRoot = dir_.Str();
    kiv::StreamManager::Destroy();
  }
  ~AssetCatalogTest() override {
    kiv::PlatformConfig::Instance().applicationRoot = saved_;
    kiv::StreamManager::Destroy();
  }
  std::string saved_;
};

TEST_F(AssetCatalogTest, IndexComesFromTheContentsAsset) {
  // The listing of "levels" is the file "levels_contents", while the assets themselves lie
  // directly in "assets" and not in a "levels" folder.
  dir_.Write("assets/levels_contents", "A.txt\nb.bin\nC.XML\n");
  dir_.Write("assets/a.txt", "0123456789");
  dir_.Write("assets/secret", "s");
  auto fs = kiv::StreamManager::Instance().Mount("Game.xcassets/levels", "txt");
  ASSERT_TRUE(fs);
  EXPECT_STREQ(fs->GetName().CStr(), "levels");
  EXPECT_STREQ(fs->GetPattern().CStr(), "txt");
  EXPECT_EQ(fs->Count(), 4u);             // three names and the empty one
  EXPECT_EQ(fs->List("txt").size(), 4u);  // every name, whatever the pattern
  EXPECT_TRUE(fs->Exists("A.TXT"));
  EXPECT_TRUE(fs->Exists("c.xml"));
  EXPECT_FALSE(fs->Exists("secret"));
  EXPECT_FALSE(fs->CreateStream("secret"));
  EXPECT_FALSE(fs->CreateStream("b.bin"));  // listed but not in the folder
  auto s = kiv::StreamManager::Instance().CreateStream("a.TXT");
  ASSERT_TRUE(s);
  EXPECT_STREQ(s->GetTypeName(), "AssetCatalogStream");
  s->Open();
  s->Seek(4);
  char buf[10];
  // Ten bytes from offset 4 would end at 14, past the 10-byte asset.
  EXPECT_EQ(s->Read(buf, 10), 0u);  // all or nothing
  EXPECT_EQ(s->Tell(), 4u);
  ASSERT_NE(s->Map(2), nullptr);
  EXPECT_EQ(s->Map(2), nullptr);  // already mapped
  s->Unmap();
  EXPECT_EQ(s->Map(0), nullptr);
  s->Close();
}

TEST_F(AssetCatalogTest, MissingContentsAndUnsafeNames) {
  auto fs = kiv::StreamManager::Instance().Mount("x.xcassets/none", "");
  ASSERT_TRUE(fs);
  EXPECT_EQ(fs->Count(), 0u);
  dir_.Write("outside.txt", "outside");
  // Seen from "assets", this name reaches the file just written, so the refusal below comes from
  // the name and not from a missing file.
  dir_.Write("assets/bad_contents", "../outside.txt\n");
  kiv::AssetCatalogFactory bad("x.xcassets/bad", "");
  EXPECT_TRUE(bad.Exists("../outside.txt"));
  EXPECT_FALSE(bad.CreateStream("../outside.txt"));
}

}  // namespace
