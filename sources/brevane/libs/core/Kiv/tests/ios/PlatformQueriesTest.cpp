/*
 * Checks the folder, disk space, system version, network address, user defaults and font queries
 * against a temporary folder, made-up tables and the host itself. The fixture points the shared
 * configuration at that folder and clears the query cache before and after each of its tests,
 * because some answers are kept after the first call; a test that changes such a setting later has
 * to clear the cache again. The user-defaults tests write through the calls and then inspect the
 * files on disk. The font tests read big-endian fields back from built or exported bytes and
 * reopen an export with FreeType.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/PlatformConfig.h"
#include "stream/AtomicFile.h"
#include "ios/NativeFonts.h"
#include "ios/PlatformQueries.h"
#include "ios/UserDefaults.h"
#include "stream/MemoryStream.h"
#include "testkit/TempDir.h"

namespace {

// Reads a big-endian 16-bit field. There is no bounds check, so callers first assert a size that
// covers at + 1 or know the layout.
std::uint16_t Be16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
// The bytes are widened to 32 bits unsigned before shifting, because a byte of 0x80 or more
// shifted by 24 as a plain int would run into the sign bit. FF FF FF FE reads as 0xFFFFFFFE.
std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Points the platform configuration at a temporary folder and restores it afterwards.
class PlatformQueries : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
    c.caches = dir_.Str() + "/caches";
    // The doubled slash at the end is deliberate input: the folder query has to return this path
    // with exactly one.
    c.documents = dir_.Str() + "/documents//";
    c.preferences = dir_.Str() + "/prefs";
    // Only the documents folder is made here. The free-space query needs it to exist, while the
    // user-defaults store creates its own folder when it is first written.
    std::filesystem::create_directories(c.documents);
    // Done after the new paths are in place, so that answers kept from an earlier test are
    // forgotten and the next query reads these settings.
    ios::ResetPlatformQueryCache();
  }
  void TearDown() override {
    kiv::PlatformConfig::Instance() = saved_;
    // Clears the cache once more, or a later test could be given paths inside a temporary folder
    // that is gone.
    ios::ResetPlatformQueryCache();
  }
  kiv::PlatformConfig saved_;
};

TEST(PlatformFolderText, EndsWithExactlyOneSlash) {
  // Missing slashes are added and surplus ones cut, but the root stays a single slash. An empty
  // folder becomes "./", because adding a slash to nothing would name the root.
  struct Case {
    const char* folder;
    const char* expected;
  } cases[] = {{"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"/a/b///", "/a/b/"}, {"/", "/"}, {"", "./"}, {"rel", "rel/"}};
  for (const Case& c : cases) EXPECT_EQ(kiv::FolderText(c.folder), c.expected) << c.folder;
}

TEST_F(PlatformQueries, FoldersComeFromConfigurationAndAreKept) {
  EXPECT_EQ(std::string(ios::GetCachesDirectory()), dir_.Str() + "/caches/");
  EXPECT_EQ(std::string(ios::GetDocumentsDirectory()), dir_.Str() + "/documents/");
  kiv::PlatformConfig::Instance().caches = "/elsewhere";
  EXPECT_EQ(std::string(ios::GetCachesDirectory()), dir_.Str() + "/caches/");  // computed once
}

TEST_F(PlatformQueries, FreeSpaceOfDocumentsAndZeroWhenUnreadable) {
  // The amount depends on the machine, so only a value above zero can be expected.
  EXPECT_GT(ios::GetFreeDiskSpace(), 0u);
  kiv::PlatformConfig::Instance().documents = dir_.Str() + "/missing";
  // The documents folder is kept once it has been asked for, so the changed setting counts only
  // after this reset.
  ios::ResetPlatformQueryCache();
  EXPECT_EQ(ios::GetFreeDiskSpace(), 0u);
}

TEST(PlatformOsVersion, BuildInParenthesesOrTrailingBlank) {
  EXPECT_EQ(ios::FormatOsVersionText("9.3.5", "13G36"), "9.3.5 (13G36)");
  // Without a build the blank after the version stays, so the text holds a space in both forms.
  // The search for a space below relies on that.
  EXPECT_EQ(ios::FormatOsVersionText("12", nullptr), "12 ");
  const std::string text = ios::GetOsVersionText();
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find(' '), std::string::npos);
  // The version alone is the text's first part, without the kernel's build.
  const std::string version = ios::ReadSystemVersion();
  ASSERT_FALSE(version.empty());
  // Compares one character more than the version, so that the version must end where the blank
  // begins: "12.8" would not pass against a text starting "12.81 ".
  EXPECT_EQ(text.substr(0, version.size() + 1), version + " ");
}

TEST(PlatformOsVersion, TheDistributionsOwnFileFirstThenOsReleaseNeverTheKernel) {
  // The first file wins when it holds a number, with its line end removed. A name such as
  // "trixie/sid" or an empty file falls through to VERSION_ID, which is accepted in double quotes,
  // single quotes or none. When neither gives a version the answer is empty.
  const struct {
    const char* debianVersion;  // null: no such file
    const char* osRelease;
    const char* want;
  } cases[] = {
      {"12.8\n", "VERSION_ID=\"12\"\n", "12.8"},
      {nullptr, "NAME=\"Debian\"\nVERSION_ID=\"12\"\n", "12"},
      {"trixie/sid\n", "VERSION_ID='13'\n", "13"},
      {"", "VERSION_ID=24.04\n", "24.04"},
      {nullptr, nullptr, ""},
      {nullptr, "NAME=x\n", ""},
  };
  for (const auto& c : cases) {
    // A new root for each row, so files written for one row are not found by the next.
    testkit::TempDir root;
    // Null leaves the file out, whereas an empty string writes an empty file; the table tests the
    // two separately.
    if (c.debianVersion) root.Write("etc/debian_version", c.debianVersion);
    if (c.osRelease) root.Write("etc/os-release", c.osRelease);
    EXPECT_EQ(ios::ReadSystemVersion(root.Str()), c.want) << (c.debianVersion ? c.debianVersion : "-");
  }
}

TEST(PlatformLocalAddress, PicksConfiguredInterfaceLastEntryWins) {
  // inet_pton stores the address in network byte order, and s_addr is passed on in that order.
  auto addr = [](const char* dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
  };
  const std::vector<ios::InterfaceAddress> entries = {
      {"lo", addr("127.0.0.1"), true},
      {"eth0", addr("10.0.0.5"), false},
      {"wlan0", addr("192.168.1.7"), false},
      {"eth0", addr("10.0.0.6"), false},
  };
  EXPECT_EQ(ios::PickInterfaceAddress(entries, "eth0"), "10.0.0.6");
  EXPECT_EQ(ios::PickInterfaceAddress(entries, "wlan0"), "192.168.1.7");
  EXPECT_EQ(ios::PickInterfaceAddress(entries, "en0"), "");
  EXPECT_EQ(ios::PickInterfaceAddress(entries, ""), "10.0.0.6");  // first non-loopback interface
  EXPECT_EQ(ios::PickInterfaceAddress({{"lo", addr("127.0.0.1"), true}}, ""), "");
}

TEST_F(PlatformQueries, MissingInterfaceGivesEmptyAddress) {
  kiv::PlatformConfig::Instance().networkInterface = "no-such-if0";
  EXPECT_STREQ(ios::GetLocalIpAddress(), "");
  // Loopback is passed over only when no name is configured; asked for by name, it gives its
  // address.
  kiv::PlatformConfig::Instance().networkInterface = "lo";
  ios::ResetPlatformQueryCache();
  EXPECT_STREQ(ios::GetLocalIpAddress(), "127.0.0.1");
}

TEST_F(PlatformQueries, UserDefaultsRoundTrip) {
  // The length is passed explicitly because the data starts with a zero byte, at which a plain C
  // string would end. The nine bytes are the zero, 0x01, the six letters and 0xFF.
  const std::string blob("\x00\x01record\xFF", 9);
  EXPECT_FALSE(ios::UserDefaultsHasKey("records"));
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(ios::UserDefaultsGetBytes("records", out));
  ASSERT_TRUE(ios::UserDefaultsSetBytes("records", blob.data(), blob.size()));
  EXPECT_TRUE(ios::UserDefaultsHasKey("records"));
  ASSERT_TRUE(ios::UserDefaultsGetBytes("records", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), blob);
  ASSERT_TRUE(ios::UserDefaultsSetBytes("records", "ab", 2));  // replaced whole
  ASSERT_TRUE(ios::UserDefaultsGetBytes("records", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "ab");
  ASSERT_TRUE(ios::UserDefaultsSetBytes("", "e", 1));  // the empty key is a key too
  EXPECT_TRUE(ios::UserDefaultsHasKey(""));
  EXPECT_TRUE(ios::UserDefaultsRemove("records"));
  EXPECT_FALSE(ios::UserDefaultsHasKey("records"));
  // Removing a key that is already gone still counts as success.
  EXPECT_TRUE(ios::UserDefaultsRemove("records"));
  ASSERT_TRUE(ios::UserDefaultsSetBytes("empty", "", 0));
  // out still holds "ab" from the read above, so finding it empty afterwards shows that the call
  // replaces the old contents. An empty value is also told apart from a missing key by the return
  // value.
  ASSERT_TRUE(ios::UserDefaultsGetBytes("empty", out));
  EXPECT_TRUE(out.empty());
}

TEST_F(PlatformQueries, UserDefaultsArePrivateWhateverTheUmask) {
  // The umask belongs to the whole process. It is fixed here so that the expected modes do not
  // depend on the shell that started the tests, and put back at the end.
  const mode_t savedMask = ::umask(022);
  auto modeOf = [](const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    // Keeps the nine permission bits and drops the file type, so folders and files can be compared
    // with plain octal modes.
    return st.st_mode & 0777;
  };
  // An earlier run left the store and one of its values open to others.
  const std::filesystem::path store = ios::UserDefaultsFolder();
  std::filesystem::create_directories(store);
  std::filesystem::permissions(store, std::filesystem::perms(0755));
  // Written past the store's own calls, under the file name that the store gives the key "old".
  // With this umask a mode of 0666 becomes 0644.
  ASSERT_TRUE(kiv::stream::WriteFileAtomically((store / "kold").string(), "o", 1));
  EXPECT_EQ(modeOf(store / "kold"), 0644u);  // what other writers still get
  // The first use narrows them; what is written is the owner's alone.
  std::vector<std::uint8_t> out;
  // A read is enough to narrow the store: the folder and the old value change mode although
  // nothing is written.
  ASSERT_TRUE(ios::UserDefaultsGetBytes("old", out));
  EXPECT_EQ(modeOf(store), 0700u);
  EXPECT_EQ(modeOf(store / "kold"), 0600u);
  ASSERT_TRUE(ios::UserDefaultsSetBytes("new", "n", 1));
  EXPECT_EQ(modeOf(store / "knew"), 0600u);
  // A store made from nothing: every folder it makes is 0700.
  kiv::PlatformConfig::Instance().preferences = dir_.Str() + "/fresh/prefs";
  // The cache is not reset after the preferences path changes, yet the value has to land under the
  // new path, so the store must look its folder up again.
  ASSERT_TRUE(ios::UserDefaultsSetBytes("new", "n", 1));
  // Even the parent above the preferences folder was missing and is made by the store, so it has
  // to be private as well.
  EXPECT_EQ(modeOf(dir_.Path() / "fresh"), 0700u);
  EXPECT_EQ(modeOf(dir_.Path() / "fresh/prefs"), 0700u);
  EXPECT_EQ(modeOf(dir_.Path() / "fresh/prefs/userdefaults"), 0700u);
  EXPECT_EQ(modeOf(dir_.Path() / "fresh/prefs/userdefaults/knew"), 0600u);
  ::umask(savedMask);
}

TEST_F(PlatformQueries, StreamValuesRoundTrip) {
  const std::string blob("\x10\x00record-db\x7F", 12);
  kiv::MemoryStream source(blob.data(), static_cast<std::uint32_t>(blob.size()));
  source.Seek(5);  // the whole content is stored whatever the position
  ASSERT_TRUE(ios::UserDefaultsSetData(source, kiv::String("RecordDB/profile")));
  // Storing closes the source stream, so a caller cannot go on reading from it.
  EXPECT_FALSE(source.IsOpen());
  EXPECT_TRUE(ios::UserDefaultsHasKey(kiv::String("RecordDB/profile")));
  kiv::MemoryStream target;
  ASSERT_TRUE(ios::UserDefaultsGetData(target, kiv::String("RecordDB/profile")));
  // Rewinds first, so the read covers the whole value wherever the call left the position.
  target.Seek(0);
  std::string back(target.GetSize(), '\0');
  target.Read(back.data(), static_cast<std::uint32_t>(back.size()));
  EXPECT_EQ(back, blob);
  EXPECT_FALSE(ios::UserDefaultsGetData(target, kiv::String("missing")));
  EXPECT_TRUE(ios::UserDefaultsRemove(kiv::String("RecordDB/profile")));
  EXPECT_FALSE(ios::UserDefaultsHasKey(kiv::String("RecordDB/profile")));
  // A stream without content under an empty key is still stored; presence is asked by key, not
  // judged by the size of the value.
  kiv::MemoryStream empty;
  ASSERT_TRUE(ios::UserDefaultsSetData(empty, kiv::String()));  // the empty key
  EXPECT_TRUE(ios::UserDefaultsHasKey(kiv::String()));
}

TEST_F(PlatformQueries, KeysNeverNamePaths) {
  const char* keys[] = {"../../evil", "/etc/passwd", "a/b", ".", "..", "x\\y", "Record.DB", "ab:c"};
  for (const char* key : keys) {
    const std::string name = ios::EncodeUserDefaultsKey(key);
    SCOPED_TRACE(key);
    EXPECT_EQ(name.find('/'), std::string::npos);
    // With neither slash nor dot in it, a name can be neither "." nor ".." nor a path that climbs
    // out of the folder.
    EXPECT_EQ(name.find('.'), std::string::npos);
    ASSERT_TRUE(ios::UserDefaultsSetBytes(key, key, std::strlen(key)));
  }
  // Every value landed as a plain file directly inside the store's folder, nowhere else.
  std::size_t files = 0;
  // Walks the whole temporary folder, not just the store. A raw "../../evil" would climb from
  // prefs/userdefaults to the top of it, and so would be found here.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.Path())) {
    if (!e.is_regular_file()) continue;
    EXPECT_EQ(e.path().parent_path(), std::filesystem::path(ios::UserDefaultsFolder()));
    ++files;
  }
  // One file per key also proves that the eight names differ, since two keys sharing a name would
  // leave fewer files.
  EXPECT_EQ(files, std::size(keys));
  // A key that already looks like an escaped slash must not share a file with the key that holds
  // the real slash.
  EXPECT_NE(ios::EncodeUserDefaultsKey("a/b"), ios::EncodeUserDefaultsKey("a%2Fb"));
  // 300 characters cannot fit in a Linux file name, which ends at 255 bytes. The encoder reports
  // this with an empty name, and the write then fails instead of shortening the key.
  EXPECT_EQ(ios::EncodeUserDefaultsKey(std::string(300, 'x')), "");
  EXPECT_FALSE(ios::UserDefaultsSetBytes(std::string(300, 'x'), "v", 1));
}

TEST(Sfnt, HeaderFieldsForTableCounts) {
  struct Case {
    int tables;
    // searchRange is 16 times the largest power of two not above the table count, entrySelector is
    // the exponent of that power, and rangeShift is what remains of 16 times the count. For 12
    // tables the power is 8, giving 128, 3 and 192 - 128 = 64.
    std::uint16_t searchRange, entrySelector, rangeShift;
  } cases[] = {{1, 16, 0, 0}, {12, 128, 3, 64}, {16, 256, 4, 0}, {3, 32, 1, 16}};
  for (const Case& c : cases) {
    std::vector<ios::SfntTable> tables(static_cast<std::size_t>(c.tables));
    for (int i = 0; i < c.tables; ++i)
      tables[static_cast<std::size_t>(i)].tag = 0x61616100u + static_cast<std::uint32_t>(i);
    const std::vector<std::uint8_t> b = ios::BuildSfnt(tables);
    SCOPED_TRACE(c.tables);
    // A 12-byte header and one 16-byte record per table; the tables are empty here and add
    // nothing.
    ASSERT_EQ(b.size(), 12u + 16u * static_cast<std::size_t>(c.tables));
    EXPECT_EQ(Be32(b, 0), 0x00010000u);
    EXPECT_EQ(Be16(b, 4), c.tables);
    EXPECT_EQ(Be16(b, 6), c.searchRange);
    EXPECT_EQ(Be16(b, 8), c.entrySelector);
    EXPECT_EQ(Be16(b, 10), c.rangeShift);
  }
}

TEST(Sfnt, RecordsChecksumsAndAlignment) {
  // The tags are not in ascending order, and the checks below expect the records in the order
  // given, so the builder does not sort them.
  std::vector<ios::SfntTable> tables(3);
  tables[0] = {0x68656164u /* head */, {1, 2, 3, 4, 5}};
  tables[1] = {0x43464620u /* CFF  */, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  tables[2] = {0x6E616D65u /* name */, {9}};
  const std::vector<std::uint8_t> b = ios::BuildSfnt(tables);
  EXPECT_EQ(Be32(b, 0), 0x4F54544Fu);  // OTTO with a CFF table
  // Header, three records, then contents padded to multiples of four: 5 bytes take 8, 8 stay 8 and
  // 1 takes 4, which makes 80.
  ASSERT_EQ(b.size(), 12u + 48u + 8u + 8u + 4u);
  // head: 01020304 + 05000000
  EXPECT_EQ(Be32(b, 12), 0x68656164u);
  EXPECT_EQ(Be32(b, 16), 0x01020304u + 0x05000000u);
  EXPECT_EQ(Be32(b, 20), 60u);
  // The record holds the true length of 5; the padding shows only in the next table's offset.
  EXPECT_EQ(Be32(b, 24), 5u);
  // CFF: the sum wraps around 32 bits
  EXPECT_EQ(Be32(b, 32), 0xFFFFFFFEu);
  // The first table starts at 12 + 48 = 60 and fills 8 bytes with its padding, so this one starts
  // at 68 and the third at 76.
  EXPECT_EQ(Be32(b, 36), 68u);
  EXPECT_EQ(Be32(b, 52), 76u);
  EXPECT_EQ(Be32(b, 56), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Be32(b, 20 + 16 * static_cast<std::size_t>(i)) % 4, 0u);
  // padding bytes are zero, contents unchanged
  EXPECT_EQ(b[65], 0);
  EXPECT_EQ(b[60], 1);
  EXPECT_EQ(b[76], 9);
  EXPECT_EQ(b[77], 0);
}

class NativeFontExport : public PlatformQueries {
 protected:
  void SetUp() override {
    // The base must run first, since it saves the configuration that its TearDown later puts back,
    // font folders included.
    PlatformQueries::SetUp();
    kiv::PlatformConfig::Instance().fontFolders = {"/usr/share/fonts/truetype/dejavu"};
  }
};

TEST_F(NativeFontExport, DejaVuSansReopensWithSameGlyphCount) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core";
  ASSERT_TRUE(ios::ExportNativeFonts("DejaVuSans", dir_.Str().c_str()));
  const std::string exported = dir_.Str() + "/dejavusans.nttf";
  ASSERT_TRUE(std::filesystem::exists(exported));
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face original = nullptr, copy = nullptr;
  ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &original), 0);
  ASSERT_EQ(FT_New_Face(lib, exported.c_str(), 0, &copy), 0);
  EXPECT_EQ(copy->num_glyphs, original->num_glyphs);
  EXPECT_STREQ(copy->family_name, original->family_name);
  // A scalable face needs a size before a glyph can be rendered. Rendering one letter then uses
  // the character map and the outlines, which the glyph count alone would not test.
  ASSERT_EQ(FT_Set_Pixel_Sizes(copy, 0, 24), 0);
  EXPECT_EQ(FT_Load_Char(copy, 'g', FT_LOAD_RENDER), 0);
  EXPECT_GT(copy->glyph->bitmap.rows, 0u);
  // The faces belong to the library object, so they are released before it.
  FT_Done_Face(original);
  FT_Done_Face(copy);
  FT_Done_FreeType(lib);
  // Every table record points inside the file at a 4-byte boundary.
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(kiv::stream::ReadWholeFile(exported, bytes));
  const std::uint16_t n = Be16(bytes, 4);
  // Keeps the loop below from passing on a file with few or no records.
  ASSERT_GT(n, 10);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t checksum = Be32(bytes, 12 + 16 * i + 4);
    const std::uint32_t offset = Be32(bytes, 12 + 16 * i + 8);
    const std::uint32_t length = Be32(bytes, 12 + 16 * i + 12);
    EXPECT_EQ(offset % 4, 0u);
    // The sum is made in 64 bits so that a large offset and length cannot wrap round to a small
    // number. It is an assertion because the checksum on the next line reads exactly that range.
    ASSERT_LE(std::uint64_t{offset} + length, bytes.size());
    EXPECT_EQ(ios::SfntChecksum(bytes.data() + offset, length), checksum);
  }
}

TEST_F(NativeFontExport, FullNameWithCapitalsGivesLowerCaseFile) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))
    GTEST_SKIP() << "fonts-dejavu-core";
  ASSERT_TRUE(ios::ExportNativeFonts("DejaVu Sans Bold", dir_.Str().c_str()));
  // Only the case changes: the blanks of the full name stay in the file name.
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "dejavu sans bold.nttf"));
}

TEST_F(NativeFontExport, UnknownFontOrUnwritableFolderLeavesNothing) {
  EXPECT_FALSE(ios::ExportNativeFonts("No-Such-Font", dir_.Str().c_str()));
  EXPECT_FALSE(ios::ExportNativeFonts("DejaVuSans", (dir_.Str() + "/missing-folder").c_str()));
  std::size_t entries = 0;
  // Counts regular files only, because SetUp has already made the documents folder here.
  for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 0u);
}

}  // namespace
