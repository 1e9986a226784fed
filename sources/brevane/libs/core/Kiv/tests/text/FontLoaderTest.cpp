// The font registry: faces and TrueType bitmap fonts through the stream registry, the native-font
// export, remembered failures and refused names.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/PlatformConfig.h"
#include "ios/NativeFonts.h"
#include "testkit/Fonts.h"
#include "testkit/LogCapture.h"
#include "text/FontLoader.h"

namespace {

using kiv::FontLoader;
using kiv::String;
using testkit::FontDirTest;

// Gives each test a fresh loader with a recording exporter. Exports fail unless realExport_ is
// set, so by default a name that no stream provides stays missing.
class FontLoaderTest : public FontDirTest {
 protected:
  void SetUp() override {
    FontDirTest::SetUp();
    // The platform configuration is one shared instance, so it is copied before two of its fields
    // change, and TearDown puts the copy back for later tests.
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().caches = (dir_.Path() / "caches").string();
    kiv::PlatformConfig::Instance().fontFolders = {testkit::kDejaVuFolder};
    loader_ = std::make_unique<FontLoader>();
    loader_->exporter = [this](const char* font, const char* folder) {
      // The name is recorded before the outcome is decided, so failed exports are counted too.
      exported_.push_back(font);
      return realExport_ ? kiv::FontLoader::NativeExporter(ios::ExportNativeFont)(font, folder) : false;
    };
  }
  void TearDown() override {
    // The loader goes first, while the configuration and folder it was made under still stand.
    loader_.reset();
    kiv::PlatformConfig::Instance() = saved_;
    FontDirTest::TearDown();
  }

  kiv::PlatformConfig saved_;
  std::unique_ptr<FontLoader> loader_;
  std::vector<std::string> exported_;
  // Read at each export, not when the exporter is installed, so a test can still set it after
  // SetUp.
  bool realExport_ = false;
};

TEST_F(FontLoaderTest, FaceLoadsOnceThroughTheStreamRegistry) {
  EXPECT_EQ(FontLoader::Instance(), loader_.get());
  auto face = loader_->GetFontFile("dejavusans.ttf");
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->IsLoaded());
  // The second request returns the same face object, which shows that it was kept and not built
  // again.
  EXPECT_EQ(loader_->GetFontFile("dejavusans.ttf"), face);
  const kiv::LineMetrics& m = face->GetLineMetrics(16);
  EXPECT_GT(m.ascender, 10.0f);
  EXPECT_GT(m.capHeight, 8.0f);
  // The stream registry had the file, so the native export was never tried.
  EXPECT_TRUE(exported_.empty());
  loader_.reset();
  EXPECT_EQ(FontLoader::Instance(), nullptr);
  EXPECT_TRUE(face->IsLoaded());  // handles outlive the registry
}

TEST_F(FontLoaderTest, MissingFontIsLoggedOnceAndRememberedAsMissing) {
  testkit::LogCapture log;
  EXPECT_EQ(loader_->GetFontFile("nosuch.ttf"), nullptr);
  EXPECT_EQ(loader_->GetFontFile("nosuch.ttf"), nullptr);
  EXPECT_EQ(log.Count("ERROR: cannot find stream 'nosuch.ttf'"), 1u);
  // The exporter gets the name without its extension, and two requests lead to one call because
  // the failure is remembered.
  EXPECT_EQ(exported_, std::vector<std::string>{"nosuch"});
  // The native-font folder was made for the export.
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "caches" / "__native_fonts"));

  EXPECT_EQ(loader_->GetTrueTypeFont("missing.ttf", 20, 512, 2), nullptr);
  EXPECT_EQ(loader_->GetTrueTypeFont("missing.ttf", 20, 512, 2), nullptr);
  EXPECT_EQ(log.Count("ERROR: cannot find stream 'missing.ttf'"), 1u);
  // One export for each missing name, "nosuch" and "missing": the repeated bitmap font request
  // adds none.
  EXPECT_EQ(exported_.size(), 2u);
}

TEST_F(FontLoaderTest, NamesWithPathSeparatorsAreRefused) {
  testkit::LogCapture log;
  for (const char* name : {"../caches/x.ttf", "fonts/dejavusans.ttf", "c:dejavusans.ttf", "a\\b.ttf", "..", ""}) {
    EXPECT_EQ(loader_->GetFontFile(name), nullptr) << name;
    EXPECT_EQ(loader_->GetTrueTypeFont(name, 16, 512, 1), nullptr) << name;
  }
  EXPECT_TRUE(exported_.empty());
  // Six names through two calls make twelve refusals. Ten messages are enough here, so two
  // refusals may pass without this wording.
  EXPECT_GE(log.Count("is not a plain file name"), 10u);
  // Calling the export directly is refused as well, so the name check does not depend on going
  // through the font requests.
  EXPECT_FALSE(loader_->ExportNativeFont("../evil.ttf", loader_->GetNativeFontDirectory()));
}

TEST_F(FontLoaderTest, SystemFontIsExportedIntoTheNativeFolder) {
  realExport_ = true;
  EXPECT_EQ(loader_->GetNativeFontDirectory(), String(((dir_.Path() / "caches").string() + "/__native_fonts").c_str()));
  auto face = loader_->GetFontFile("DejaVuSans.nttf");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(exported_, std::vector<std::string>{"DejaVuSans"});
  // The exported file has a lower-case name although the request and the exporter's argument were
  // in mixed case.
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "caches" / "__native_fonts" / "dejavusans.nttf"));
  EXPECT_GT(face->GetLineMetrics(12).ascender, 5.0f);
  // A second loader finds the exported file without exporting again.
  exported_.clear();
  FontLoader second;
  // The copied exporter still records into this fixture, so an export by the second loader would
  // show up in exported_.
  second.exporter = loader_->exporter;
  EXPECT_NE(second.GetFontFile("DejaVuSans.nttf"), nullptr);
  EXPECT_TRUE(exported_.empty());
  // A bitmap font of a bare system-font name opens "<name>.nttf" there.
  auto font = second.GetTrueTypeFont("DejaVuSans", 12, 256, 1);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(exported_.empty());
}

TEST_F(FontLoaderTest, TrueTypeRequestsAreNormalisedIntoTheirKey) {
  // All three numbers are out of range: size 0 is raised to 4, page size 3000 becomes 2048 and
  // page limit 0 becomes 1.
  auto font = loader_->GetTrueTypeFont("dejavusans.ttf", 0, 3000, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->kind, kiv::FontKind::TrueType);
  EXPECT_EQ(font->pixelSize, 4u);
  EXPECT_EQ(font->pageSize, 2048u);
  EXPECT_EQ(font->pageLimit, 1u);
  // Asking with the adjusted values returns the same object, so the lookup key is formed after the
  // adjustment, not from the raw request.
  EXPECT_EQ(loader_->GetTrueTypeFont("dejavusans.ttf", 4, 2048, 1), font);
  EXPECT_EQ(loader_->GetTrueTypeFont("DejaVuSans.TTF", 4, 2048, 1), font);  // equal as engine strings
  EXPECT_EQ(font->fileName, String("dejavusans.ttf"));

  struct Case {
    std::uint32_t requested, expected;
  };
  // Page sizes round up to a power of two and stop at 2048: 300 gives 512, 3 gives 4, 0 gives 1,
  // and 2049 gives 2048 where rounding alone would give 4096.
  for (const Case c : {Case{300, 512}, Case{512, 512}, Case{1, 1}, Case{0, 1}, Case{3, 4}, Case{2049, 2048}}) {
    auto f = loader_->GetTrueTypeFont("dejavusans.ttf", 16, c.requested, 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->pageSize, c.expected) << c.requested;
  }
}

// A file that is found but cannot be read as a font is not remembered as missing. If it were, the
// requests after the repair would still return null.
TEST_F(FontLoaderTest, CorruptFontIsReadAgainOnEveryRequest) {
  testkit::LogCapture log;
  File("broken.ttf", "not a font at all");
  EXPECT_EQ(loader_->GetTrueTypeFont("broken.ttf", 16, 512, 1), nullptr);
  EXPECT_EQ(loader_->GetFontFile("broken.ttf"), nullptr);
  EXPECT_FALSE(log.Contains("cannot find stream"));
  // Mended on disk, the next request loads it.
  File("broken.ttf", testkit::DejaVuSansBytes());
  EXPECT_NE(loader_->GetTrueTypeFont("broken.ttf", 16, 512, 1), nullptr);
  EXPECT_NE(loader_->GetFontFile("broken.ttf"), nullptr);
}

}  // namespace
