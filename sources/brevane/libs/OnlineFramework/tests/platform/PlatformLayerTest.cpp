// The platform layer's single instance, device facts from the locale and the file system inside
// the documents folder.
#include <gtest/gtest.h>

#include <string>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "testkit/RunTool.h"
#include "testkit/TempDir.h"

namespace {

class PlatformLayerTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().documents = dir_.Str() + "/docs";
    ios::ResetPlatformQueryCache();
  }
  void TearDown() override {
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }
  kiv::PlatformConfig saved_;
};

TEST_F(PlatformLayerTest, OneLayerAtATime) {
  std::shared_ptr<PlatformLayer> first = PlatformLayer::Create();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->deviceInfo);
  EXPECT_TRUE(first->fileSystem);
  EXPECT_FALSE(PlatformLayer::Create());
  std::weak_ptr<PlatformLayer> watch = first;
  first.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(PlatformLayer::Create());
}

TEST_F(PlatformLayerTest, TheLocatorsDefaultSourceHasLocationServicesOff) {
  std::shared_ptr<PlatformLayer> layer = PlatformLayer::Create();
  ASSERT_TRUE(layer && layer->geoLocator);
  PlatformGeoLocator& locator = *layer->geoLocator;
  EXPECT_EQ(locator.GetState(), static_cast<std::int32_t>(GeoLocatorState::Stopped));
  locator.Start();  // on the main thread: at once
  locator.Update();
  EXPECT_EQ(locator.GetState(), static_cast<std::int32_t>(GeoLocatorState::ServicesUnavailable));
  EXPECT_FALSE(locator.HasLocation());
  EXPECT_EQ(locator.GetLocation().latitude, 0.0);
  EXPECT_EQ(locator.GetLocation().longitude, 0.0);
  locator.Stop();
  EXPECT_EQ(locator.GetState(), static_cast<std::int32_t>(GeoLocatorState::Stopped));
  EXPECT_FALSE(locator.IsRunning());
}

TEST_F(PlatformLayerTest, CountryAndLanguageFromTheLocale) {
  struct Case {
    const char* country;
    const char* language;
    const char* wantCountry;
    const char* wantLanguage;
  };
  const Case cases[] = {
      {"FR", "fr", "FR", "fr"},     {"us", "en", "US", "en"}, {"", "", "XX", "en"},
      {"USA", "pt-BR", "XX", "pt"}, {"B", "-x", "XX", "en"},
  };
  for (const Case& c : cases) {
    kiv::PlatformConfig::Instance().localeCountry = c.country;
    kiv::PlatformConfig::Instance().localeLanguage = c.language;
    PlatformDeviceInfo info;  // the language is read once per object
    EXPECT_EQ(info.GetCountry(), c.wantCountry) << c.country;
    EXPECT_EQ(info.GetLanguage(), c.wantLanguage) << c.language;
  }
  // The country is read afresh, the language stays what it was first.
  PlatformDeviceInfo info;
  kiv::PlatformConfig::Instance().localeCountry = "de";
  kiv::PlatformConfig::Instance().localeLanguage = "de";
  EXPECT_EQ(info.GetCountry(), "DE");
  EXPECT_EQ(info.GetLanguage(), "de");
  kiv::PlatformConfig::Instance().localeCountry = "at";
  kiv::PlatformConfig::Instance().localeLanguage = "it";
  EXPECT_EQ(info.GetCountry(), "AT");
  EXPECT_EQ(info.GetLanguage(), "de");
}

TEST_F(PlatformLayerTest, ModelCarrierAndSystem) {
  PlatformDeviceInfo info;
  const testkit::ToolResult machine = testkit::RunTool({"uname", "-m"});
  ASSERT_EQ(machine.exitCode, 0);
  EXPECT_EQ(info.GetModel() + "\n", machine.output);
  EXPECT_EQ(info.GetCarrierCode(), "N/A");
  EXPECT_EQ(info.GetOsVersion(), DeviceInfo::ThreePartVersion(ios::ReadSystemVersion()));
  EXPECT_FALSE(info.GetOsVersion().empty());
}

TEST_F(PlatformLayerTest, FilesLiveInTheDocumentsFolder) {
  PlatformFileSystem files;
  EXPECT_EQ(files.GetDocumentsPath(), dir_.Str() + "/docs/");
  EXPECT_EQ(files.ToNativePath("a/b.txt"), "a/b.txt");
  std::filesystem::create_directories(dir_.Path() / "docs");

  std::int64_t size = 77;
  EXPECT_EQ(files.GetFileSize("missing.dat", size), -1);
  EXPECT_EQ(size, 77);
  EXPECT_EQ(files.Remove("missing.dat"), -1);
  EXPECT_EQ(files.Open("missing.dat", "rb"), nullptr);
  EXPECT_EQ(files.Close(nullptr), -1);

  std::FILE* out = files.Open("f.dat", "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite("hello", 1, 5, out);
  EXPECT_EQ(files.Close(out), 0);
  EXPECT_EQ(dir_.Read("docs/f.dat"), "hello");
  EXPECT_EQ(files.GetFileSize("f.dat", size), 0);
  EXPECT_EQ(size, 5);

  EXPECT_EQ(files.Rename("f.dat", "g.dat"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "docs/f.dat"));
  EXPECT_EQ(dir_.Read("docs/g.dat"), "hello");
  EXPECT_EQ(files.Remove("g.dat"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "docs/g.dat"));
}

}  // namespace
