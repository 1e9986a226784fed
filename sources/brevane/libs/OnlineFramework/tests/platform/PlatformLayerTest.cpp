// The platform layer's single instance, device facts from the locale and the file system inside
// the documents folder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "testkit/LogCapture.h"
#include "testkit/RunTool.h"
#include "testkit/TempDir.h"

namespace {

// Checks the platform layer and its parts against a process-wide configuration that points into a
// temporary folder. SetUp saves the whole configuration and TearDown puts it back, so a test may
// change settings without restoring them. A layer can be created only while no other exists, so a
// test that needs a second one must first release every pointer to the first.
class PlatformLayerTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    saved_ = kiv::PlatformConfig::Instance();
    // The folder is only named here, not made; a test that needs it on disk creates it.
    kiv::PlatformConfig::Instance().documents = dir_.Str() + "/docs";
    // Comes after the configuration change, and in TearDown after the restore, so that no answer
    // cached under another configuration is carried over.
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
  // Expiry shows that the test held the last reference, so the layer is really gone before the
  // next Create.
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(PlatformLayer::Create());
}

TEST_F(PlatformLayerTest, EachUuidIsNewAndOfTheUpperCaseForm) {
  std::shared_ptr<PlatformLayer> layer = PlatformLayer::Create();
  ASSERT_TRUE(layer);
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string uuid = layer->GenerateUuid();
    ASSERT_EQ(uuid.size(), 36u) << uuid;
    // The form is 8-4-4-4-12: 32 digits and 4 hyphens make 36 characters, with the hyphens at 8,
    // 13, 18 and 23.
    for (std::size_t at = 0; at < uuid.size(); ++at) {
      const char c = uuid[at];
      if (at == 8 || at == 13 || at == 18 || at == 23) {
        EXPECT_EQ(c, '-') << uuid;
      } else {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << uuid;
      }
    }
    seen.insert(uuid);
  }
  // The set drops duplicates, so 50 entries mean that no value was repeated.
  EXPECT_EQ(seen.size(), 50u);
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
  // Without a fix the location reads as zeros, so a reader must ask HasLocation to tell that from
  // a real position at 0, 0.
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
  // A country must have two letters and is put in upper case: "us" gives "US", while "USA" and "B"
  // fall back to "XX". The language is the part before the hyphen: "pt-BR" gives "pt", and "-x"
  // leaves nothing there, so it falls back to "en".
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
  // The object was made while the language was still "-x" from the last case. That it answers "de"
  // below shows that the language is read at the first GetLanguage call, not at construction.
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
  // The tool's output ends with a newline, which the model does not have.
  EXPECT_EQ(info.GetModel() + "\n", machine.output);
  EXPECT_EQ(info.GetCarrierCode(), "N/A");
  EXPECT_EQ(info.GetOsVersion(), DeviceInfo::ThreePartVersion(ios::ReadSystemVersion()));
  EXPECT_FALSE(info.GetOsVersion().empty());
}

TEST_F(PlatformLayerTest, FilesLiveInTheDocumentsFolder) {
  PlatformFileSystem files;
  EXPECT_EQ(files.GetDocumentsPath(), dir_.Str() + "/docs/");
  EXPECT_EQ(files.ToNativePath("a/b.txt"), "a/b.txt");
  // With the folder in place, the failures below are due to the missing file and not to a missing
  // folder.
  std::filesystem::create_directories(dir_.Path() / "docs");

  std::int64_t size = 77;
  EXPECT_EQ(files.GetFileSize("missing.dat", size), -1);
  // A failed call leaves the caller's size as it was.
  EXPECT_EQ(size, 77);
  EXPECT_EQ(files.Remove("missing.dat"), -1);
  EXPECT_EQ(files.Open("missing.dat", "rb"), nullptr);
  EXPECT_EQ(files.Close(nullptr), -1);

  std::FILE* out = files.Open("f.dat", "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite("hello", 1, 5, out);
  // Closing flushes the buffered bytes; before that, the file on disk may still be empty.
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

TEST_F(PlatformLayerTest, SubObjectsAreMadeAndDestroyedInOrder) {
  // Must exist before the layer does, or the lines about making the parts would be missed.
  testkit::LogCapture log;
  std::shared_ptr<PlatformLayer> layer = PlatformLayer::Create();
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->geoLocator && layer->deviceInfo && layer->fileSystem && layer->notifier);
  layer.reset();
  std::vector<std::string> steps;
  for (const std::string& line : log.Lines()) {
    const std::size_t at = line.find("[PlatformLayer] ");
    // The tag with its space is 16 characters long. With the tag at 10 and the newline at 43, the
    // text starts at 26 and has 43 - 10 - 16 = 17 characters, the length of "made the notifier".
    if (at != std::string::npos) steps.push_back(line.substr(at + 16, line.find('\n') - at - 16));
  }
  // The parts are destroyed in the order they were made, not in reverse.
  const std::vector<std::string> want = {
      "made the geolocator",       "made the device information", "made the file system",
      "made the notifier",         "destroyed the geolocator",    "destroyed the device information",
      "destroyed the file system", "destroyed the notifier",
  };
  EXPECT_EQ(steps, want);
}

TEST_F(PlatformLayerTest, TheNotifierIsMadeOnlyWhenNoneExists) {
  std::unique_ptr<PlatformNotifier> existing = PlatformLayer::CreateNotifier();
  ASSERT_TRUE(existing);
  EXPECT_FALSE(PlatformLayer::CreateNotifier());
  {
    std::shared_ptr<PlatformLayer> layer = PlatformLayer::Create();
    ASSERT_TRUE(layer);
    // A notifier that exists elsewhere does not make Create fail; the layer comes without one, so
    // its users must allow for null here.
    EXPECT_EQ(layer->notifier, nullptr);
    EXPECT_TRUE(layer->geoLocator && layer->deviceInfo && layer->fileSystem);
  }
  existing.reset();
  // The inner scope has already released the earlier layer, without which this Create would give
  // null.
  std::shared_ptr<PlatformLayer> layer = PlatformLayer::Create();
  ASSERT_TRUE(layer);
  EXPECT_NE(layer->notifier, nullptr);
}

TEST_F(PlatformLayerTest, WritablePathAndUtf8Texts) {
  PlatformFileSystem files;
  EXPECT_EQ(files.GetWritablePath(), files.GetDocumentsPath());
  EXPECT_EQ(files.GetWritablePath(), dir_.Str() + "/docs/");
  // U+00E9 splits into 00011 and 101001, giving the bytes C3 A9. A surrogate or a value past the
  // Unicode range becomes U+FFFD, and the letter after it is kept. The expected texts for those
  // two are split because "a" and "b" are hex digits and would otherwise be read as part of the
  // escape.
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"plain.bin", "plain.bin"},
      {L"caf\u00e9", "caf\xc3\xa9"},
      {L"\u20ac", "\xe2\x82\xac"},
      {std::wstring(1, static_cast<wchar_t>(0x1F600)), "\xf0\x9f\x98\x80"},
      {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"a",
       "\xef\xbf\xbd"
       "a"},  // a surrogate
      {std::wstring(1, static_cast<wchar_t>(0x110000)) + L"b",
       "\xef\xbf\xbd"
       "b"},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files.ToUtf8(c.wide), c.utf8) << c.utf8;
    EXPECT_EQ(files.ToUtf8(c.wide.c_str()), c.utf8) << c.utf8;
  }
  const std::string narrow = "a\xc3\xa9/b";
  EXPECT_EQ(files.ToUtf8(narrow), narrow);
  EXPECT_EQ(files.ToUtf8(narrow.c_str()), narrow);
  // The casts choose the overload, as a bare nullptr would fit both pointer types. Null gives an
  // empty text.
  EXPECT_EQ(files.ToUtf8(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(files.ToUtf8(static_cast<const wchar_t*>(nullptr)), "");
}

}  // namespace
