// The zip archive file system and its inflating stream, over generated archives and archives made by
// Python's zipfile.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "StreamCases.h"
#include "stream/FileSystemDirStreamFactory.h"
#include "stream/StreamManager.h"
#include "stream/ZipStream.h"
#include "testkit/LogCapture.h"
#include "testkit/ToolFiles.h"

using namespace streamcases;
using testkit::ZipBuilder;

namespace {

// Archives are built in memory and written to the test's own folder; Write returns the path, which
// the tests also need to match log lines.
class ZipFileSystemTest : public RegistryTest {
 protected:
  std::string Write(const std::string& name, const ZipBuilder& zip) { return dir_.Write(name, zip.Build()).string(); }
  // Six files and three folders. The names x.png and readme.txt occur at two depths, to tell a
  // search of one folder from a deep one, and B.PNG is both deflated and in capitals, to exercise
  // inflating and case-blind lookup.
  ZipBuilder Tree() {
    ZipBuilder zip;
    zip.Directory("textures")
        .File("textures/a.png", "stored a")
        .File("textures/B.PNG", Bytes(3000, 2), ZipBuilder::kDeflated)
        .Directory("textures/sub")
        .File("textures/sub/x.png", "deep x")
        .File("x.png", "top x")
        .File("readme.txt", "read me")
        .Directory("docs")
        .File("docs/readme.txt", "docs read me");
    return zip;
  }
};

TEST_F(ZipFileSystemTest, LoadsTheTreeAndAnswersLookups) {
  testkit::LogCapture log;
  const std::string path = Write("tree.zip", Tree());
  // The constructor does the loading, so the log capture has to exist before it.
  kiv::ZipFileSystem zip(path.c_str());
  EXPECT_TRUE(log.Contains("Loaded file system '" + path + "' (6 files, 3 directories): "));
  // The root takes an entry of its own: 1 + 6 files + 3 folders = 10.
  EXPECT_EQ(zip.EntryCount(), 10u);
  EXPECT_STREQ(zip.GetTypeName(), "ZipFileSystem");
  EXPECT_TRUE(kiv::IsKindOf<kiv::IFileSystem>(&zip));
  EXPECT_FALSE(zip.IsKindOf(kiv::IStreamFactory::StaticTypeId()));
  const kiv::FileEntry& root = zip.GetRoot();
  EXPECT_EQ(root.index, 0);
  EXPECT_EQ(root.childCount, 4u);  // textures, x.png, readme.txt, docs

  // Lookup ignores letter case, doubled slashes and a slash at the end. An empty path or "." stays
  // at the starting entry, but "/" alone is invalid, and so is a path that goes on through a file.
  struct PathCase {
    const char* path;
    const char* leaf;  // null: the invalid entry; "" the root
  } paths[] = {
      {"", ""},
      {".", ""},
      {"/", nullptr},
      {"textures/a.png", "a.png"},
      {"TEXTURES/A.PNG", "a.png"},
      {"textures//a.png", "a.png"},
      {"textures/b.png", "B.PNG"},
      {"textures/sub/x.png", "x.png"},
      {"textures/none", nullptr},
      {"textures/a.png/x", nullptr},
      {"textures/", "textures"},
  };
  for (const PathCase& c : paths) {
    const kiv::FileEntry& e = zip.FindPath(0, c.path);
    if (!c.leaf) {
      EXPECT_EQ(e.index, -1) << c.path;
    } else {
      ASSERT_GE(e.index, 0) << c.path;
      EXPECT_STREQ(e.name.CStr(), c.leaf) << c.path;
    }
  }
  // The starting index is checked first: "." from an entry that does not exist gives the invalid
  // entry.
  EXPECT_EQ(zip.FindPath(99, ".").index, -1);
  const std::int32_t textures = zip.FindPath(0, "textures").index;
  // Paths are relative to the entry passed in, here the textures folder instead of the root.
  EXPECT_STREQ(zip.FindPath(textures, "sub/x.png").name.CStr(), "x.png");

  // Find takes a bare name, and its last argument chooses whether subfolders are searched. From
  // textures, x.png is found only with true, because it lies in textures/sub.
  const kiv::FileEntry& top = zip.Find(0, "x.png", false);
  EXPECT_STREQ(zip.GetPath(top.index).CStr(), "x.png");
  EXPECT_EQ(zip.Find(textures, "x.png", false).index, -1);
  EXPECT_STREQ(zip.GetPath(zip.Find(textures, "x.png", true).index).CStr(), "textures/sub/x.png");
  // Breadth-first: the top-level readme comes before the one in docs.
  EXPECT_STREQ(zip.GetPath(zip.Find(0, "README.TXT", true).index).CStr(), "readme.txt");
  // An empty name matches nothing here, unlike the empty path in FindPath, which gives the start.
  EXPECT_EQ(zip.Find(0, "", true).index, -1);
  // The root's path is empty, and so is that of an index out of range; the path alone cannot tell
  // them apart.
  EXPECT_TRUE(zip.GetPath(0).IsEmpty());
  EXPECT_TRUE(zip.GetPath(1000).IsEmpty());
  EXPECT_EQ(zip.GetChild(0, 99).index, -1);
  EXPECT_EQ(zip.GetEntry(-1).index, -1);
  // Folders and unknown indexes both give a null stream, so the result of OpenEntry must be tested
  // before use.
  EXPECT_FALSE(zip.OpenEntry(textures));
  EXPECT_FALSE(zip.OpenEntry(12345));
  auto b = zip.OpenEntry(zip.FindPath(0, "textures/b.png").index);
  ASSERT_TRUE(b);
  EXPECT_EQ(ReadAllOf(*b), Bytes(3000, 2));
}

TEST_F(ZipFileSystemTest, UnlistedFoldersAreMadeInTheOrderEntriesNameThem) {
  struct Case {
    const char* label;
    ZipBuilder zip;
    // The entry count includes the root: 1 + 2 folders + 4 files = 7 in all three layouts.
    std::uint32_t entries, folders;
  };
  // Entries only (as Info-ZIP's -D, jars and wheels write them), folders listed after their
  // contents, and folders listed first: each reads whole, with one entry per folder.
  ZipBuilder flat;
  // "Dir/second.txt" differs from "dir" in case, and must join the folder made for inner.txt
  // instead of starting another.
  flat.File("top.txt", "t").File("dir/inner.txt", "i").File("dir/sub/deep.txt", "d").File("Dir/second.txt", "s");
  ZipBuilder late;
  // By the time "dir/sub" and "DIR" are listed, their folders were already made for the files in
  // them. The listing has to match those, or the count would go above 7.
  late.File("dir/inner.txt", "i")
      .File("dir/sub/deep.txt", "d")
      .File("top.txt", "t")
      .Directory("dir/sub")
      .Directory("DIR")
      .File("dir/second.txt", "s");
  ZipBuilder listed;
  listed.Directory("dir")
      .File("dir/inner.txt", "i")
      .Directory("dir/sub")
      .File("dir/sub/deep.txt", "d")
      .File("top.txt", "t")
      .File("dir/second.txt", "s");
  Case cases[] = {{"flat", flat, 7u, 2u}, {"late", late, 7u, 2u}, {"listed", listed, 7u, 2u}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    testkit::LogCapture log;
    const std::string path = Write(std::string(c.label) + ".zip", c.zip);
    kiv::ZipFileSystem zip(path.c_str());
    EXPECT_EQ(zip.EntryCount(), c.entries);
    // Folders made from file names are counted in this line too, so the flat archive reports 2
    // directories although it lists none.
    EXPECT_TRUE(
        log.Contains("Loaded file system '" + path + "' (4 files, " + std::to_string(c.folders) + " directories): "));
    EXPECT_FALSE(log.Contains("Cannot find the parent"));
    for (const char* file : {"top.txt", "dir/inner.txt", "dir/sub/deep.txt", "DIR/SECOND.TXT"}) {
      const kiv::FileEntry& e = zip.FindPath(0, file);
      // The entry is checked to be a file before it is opened, so a folder made under a file's
      // name would show up here.
      ASSERT_TRUE(zip.IsFile(e.index)) << file;
      EXPECT_TRUE(zip.OpenEntry(e.index)) << file;
    }
    const kiv::FileEntry& dir = zip.FindPath(0, "dir");
    EXPECT_TRUE(dir.isDirectory);
    EXPECT_EQ(dir.childCount, 3u);  // inner.txt, sub, second.txt
    EXPECT_EQ(zip.FindPath(0, "dir/sub").childCount, 1u);
    EXPECT_EQ(zip.GetRoot().childCount, 2u);  // dir, top.txt
    EXPECT_STREQ(zip.GetPath(zip.FindPath(0, "dir/sub/deep.txt").index).CStr(), "dir/sub/deep.txt");
  }
  // Without listed folders the order of the tree is the order the entries first name each folder.
  kiv::ZipFileSystem order(Write("order.zip", ZipBuilder().File("b/x", "1").File("a/y", "2").File("b/z", "3")).c_str());
  // Entry b/x comes first, so b precedes a: children are not sorted by name.
  EXPECT_STREQ(order.GetChild(0, 0).name.CStr(), "b");
  EXPECT_STREQ(order.GetChild(0, 1).name.CStr(), "a");
  ASSERT_EQ(order.FindPath(0, "b").childCount, 2u);
  // The entry b/z arrives after a/y but still goes under the first b, behind x.
  EXPECT_STREQ(order.GetChild(order.FindPath(0, "b").index, 1).name.CStr(), "z");
}

TEST_F(ZipFileSystemTest, ArchivesWithoutFolderEntriesMadeByPythonsZipfile) {
  // Written the way wheels are: files only, some with Windows separators.
  const std::string path = testkit::ToolZipsDir() + "/tool_unlisted_folders.zip";
  testkit::LogCapture log;
  kiv::ZipFileSystem zip(path.c_str());
  EXPECT_FALSE(log.Contains("is not allowed"));
  // Size and seed are enough to rebuild the expected bytes, so the archive's contents need not be
  // kept beside the test.
  struct File {
    const char* path;
    std::size_t size;
    int seed;
  } files[] = {{"pkg/module.py", 300, 6},
               {"pkg/data/table.bin", 2000, 7},
               {"pkg-1.0.dist-info/RECORD", 120, 8},
               {"textures/foo.png", 64, 9},
               {"Textures/Sub/Bar.PNG", 65, 10}};
  for (const File& f : files) {
    // Lookups use forward slashes throughout, whichever separator the archive stored.
    auto s = zip.OpenEntry(zip.FindPath(0, f.path).index);
    ASSERT_TRUE(s) << f.path;
    EXPECT_EQ(ReadAllOf(*s), testkit::ToolBytes(f.size, f.seed)) << f.path;
  }
  // Names beginning "textures" and "Textures" share one folder; kept apart they would make 4
  // children.
  EXPECT_EQ(zip.GetRoot().childCount, 3u);  // pkg, pkg-1.0.dist-info, Textures
}

TEST_F(ZipFileSystemTest, CommentsAndDamageGiveTheCorruptedLine) {
  ZipBuilder zip = Tree();
  const std::string plain = zip.Build();
  // The comment is added after the plain bytes were built, so the damage further down is done to
  // an archive without one.
  zip.Comment("made by a tool");
  testkit::LogCapture log;
  const std::string path = Write("comment.zip", zip);
  kiv::ZipFileSystem commented(path.c_str());
  EXPECT_TRUE(log.Contains("Corrupted zip file '{" + path + "}'"));
  // A zip comment follows the end record, so the record no longer closes the file. This loader
  // then refuses the whole archive and keeps just the root entry.
  EXPECT_EQ(commented.EntryCount(), 1u);
  // The end record's directory offset must lie before it.
  std::string badOffset = plain;
  // Without a comment the end record is the last 22 bytes, and its directory offset starts 16
  // bytes in, at size - 6. Setting the two low bytes to 0xFF makes the offset at least 65535, more
  // than this small archive holds.
  badOffset[badOffset.size() - 6] = '\xFF';
  badOffset[badOffset.size() - 5] = '\xFF';
  log.Clear();
  kiv::ZipFileSystem offset(dir_.Write("offset.zip", badOffset).c_str());
  EXPECT_EQ(log.Count("Corrupted zip file"), 1u);
  EXPECT_EQ(offset.EntryCount(), 1u);
  // Missing and tiny files.
  kiv::ZipFileSystem missing(Path(dir_.Path() / "none.zip"));
  EXPECT_EQ(missing.EntryCount(), 1u);
  // Two bytes cannot hold a 22-byte end record, even though they are the right first letters.
  kiv::ZipFileSystem tiny(dir_.Write("tiny.zip", "PK").c_str());
  EXPECT_EQ(tiny.EntryCount(), 1u);
}

TEST_F(ZipFileSystemTest, TruncatedArchivesNeverReadPastTheEnd) {
  const std::string whole = Tree().Build();
  // The cut stays below the full length, so at least one byte of the end record is lost each time.
  // Steps of 5 put cuts inside headers and names as well as inside data.
  for (std::size_t cut = 0; cut < whole.size(); cut += 5) {
    kiv::ZipFileSystem zip(dir_.Write("cut.zip", whole.substr(0, cut)).c_str());
    EXPECT_EQ(zip.EntryCount(), 1u) << cut;  // the end record is gone
  }
  // A directory whose end record survives but whose headers are cut short.
  std::string shortened = whole;
  const std::size_t endRecord = whole.size() - 22;
  std::uint32_t directory = 0;
  std::memcpy(&directory, whole.data() + endRecord + 16, 4);
  // Leaves 20 bytes of the first directory header, whose fixed part is 46, with the end record
  // straight after. The recorded offset still lies before the record, so the loader gets as far as
  // the headers and must notice there that they run out.
  shortened.erase(directory + 20, endRecord - directory - 20);
  testkit::LogCapture log;
  kiv::ZipFileSystem zip(dir_.Write("short.zip", shortened).c_str());
  EXPECT_EQ(zip.EntryCount(), 1u);
  EXPECT_TRUE(log.Contains("Corrupted zip file"));
}

TEST_F(ZipFileSystemTest, EntriesOutsideTheArchiveAreRefused) {
  std::string bytes = ZipBuilder().File("a.bin", Bytes(500)).File("b.bin", Bytes(100, 3)).Build();
  // Point a.bin's local header past the end of the file.
  const std::size_t endRecord = bytes.size() - 22;
  std::uint32_t directory = 0;
  std::memcpy(&directory, bytes.data() + endRecord + 16, 4);
  const std::uint32_t far = 0x7FFFFFF0;
  // Offset 42 of a directory header holds the position of the entry's local header.
  std::memcpy(bytes.data() + directory + 42, &far, 4);
  // Make b.bin claim more stored bytes than the archive has.
  const std::size_t bHeader = directory + 46 + 5;
  const std::uint32_t huge = 1u << 30;
  std::uint32_t bLocal = 0;
  std::memcpy(&bLocal, bytes.data() + bHeader + 42, 4);
  // Offset 18 of a local header is the packed size. The directory's copy is left alone, so the
  // refusal below depends on the local value.
  std::memcpy(bytes.data() + bLocal + 18, &huge, 4);
  testkit::LogCapture log;
  const std::string path = dir_.Write("outside.zip", bytes).string();
  kiv::ZipFileSystem zip(path.c_str());
  // Both entries are still listed (root, a.bin, b.bin): these positions are checked when an entry
  // is opened, not while the archive loads.
  ASSERT_EQ(zip.EntryCount(), 3u);
  EXPECT_FALSE(zip.OpenEntry(zip.FindPath(0, "a.bin").index));
  EXPECT_TRUE(log.Contains("Zip '" + path + "': entry 'a.bin' lies outside the archive. File ignored."));
  EXPECT_FALSE(zip.OpenEntry(zip.FindPath(0, "b.bin").index));
  EXPECT_FALSE(zip.OpenEntry(zip.FindPath(0, "b.bin").index));  // stays refused
  // Three attempts give two lines, one for each file; the second try at b.bin is refused without
  // another message.
  EXPECT_EQ(log.Count("lies outside the archive"), 2u);
}

TEST_F(ZipFileSystemTest, UnsafeNamesAndUnsupportedMethodsAreLeftOut) {
  // The rejected names climb with "..", start at the root or carry a drive prefix, written with
  // either separator. The last file has an acceptable name but method 12, which this reader does
  // not support.
  ZipBuilder zip;
  zip.Directory("dir")
      .File("../evil.txt", "e")
      .File("/abs.txt", "e")
      .File("c:x.txt", "e")
      .File("dir/../up.txt", "e")
      .File("dir\\..\\back.txt", "e")
      .File("\\root.txt", "e")
      .File("..\\out.txt", "e")
      .File("dir/ok.txt", "ok")
      .File("packed.bin", "raw", 12);
  testkit::LogCapture log;
  const std::string path = Write("unsafe.zip", zip);
  kiv::ZipFileSystem fs(path.c_str());
  // All seven are reported. The two good names and packed.bin add nothing to this count, since
  // packed.bin gets a different message.
  EXPECT_EQ(log.Count("is not allowed. File is ignored."), 7u);
  EXPECT_TRUE(log.Contains("Zip '" + path + "': entry name '../evil.txt' is not allowed. File is ignored."));
  // The name is reported as the archive stores it.
  EXPECT_TRUE(log.Contains("Zip '" + path + "': entry name 'dir\\..\\back.txt' is not allowed. File is ignored."));
  EXPECT_TRUE(log.Contains("Zip '" + path +
                           "' file 'packed.bin' is compressed with an unsupported compression - 12. File ignored."));
  // A refused file leaves no entry behind, and the remaining files load as usual.
  EXPECT_EQ(fs.EntryCount(), 3u);  // root, dir, dir/ok.txt
  auto ok = fs.OpenEntry(fs.FindPath(0, "dir/ok.txt").index);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadAllOf(*ok), "ok");
}

TEST_F(ZipFileSystemTest, BackslashesSeparateFolders) {
  ZipBuilder zip;
  // Separators and letter case are mixed on purpose: "Textures\Foo.PNG" must land in the listed
  // textures folder, the two backslashes before button.png count as one separator, and fonts is
  // never listed as a folder.
  zip.Directory("textures")
      .File("Textures\\Foo.PNG", "foo")
      .Directory("textures\\ui\\")
      .File("textures\\ui\\\\button.png", "button")
      .File("fonts\\main.ttf", "font");
  testkit::LogCapture log;
  kiv::ZipFileSystem fs(Write("windows.zip", zip).c_str());
  EXPECT_FALSE(log.Contains("is not allowed"));
  struct Case {
    const char* path;
    const char* content;
  } cases[] = {{"textures/foo.png", "foo"}, {"textures/ui/button.png", "button"}, {"fonts/main.ttf", "font"}};
  for (const Case& c : cases) {
    const kiv::FileEntry& e = fs.FindPath(0, c.path);
    ASSERT_TRUE(fs.IsFile(e.index)) << c.path;
    auto s = fs.OpenEntry(e.index);
    ASSERT_TRUE(s) << c.path;
    EXPECT_EQ(ReadAllOf(*s), c.content) << c.path;
  }
  // Lookup ignores case, but the entry keeps the spelling stored in the archive.
  EXPECT_STREQ(fs.FindPath(0, "textures/foo.png").name.CStr(), "Foo.PNG");
  EXPECT_TRUE(fs.FindPath(0, "textures/ui").isDirectory);
  EXPECT_EQ(fs.FindPath(0, "textures").childCount, 2u);  // Foo.PNG, ui
  // Root, textures, Foo.PNG, ui, button.png, fonts and main.ttf. A folder doubled by case or by
  // separator would raise this.
  EXPECT_EQ(fs.EntryCount(), 7u);
}

TEST_F(ZipFileSystemTest, StoredDeflatedEmptyAndDescribedEntries) {
  ZipBuilder zip;
  // 40000 and 32000 bytes lie above and exactly at the size from which inflating is logged. The
  // last argument of the two described entries gives them a data descriptor, the zip form in which
  // sizes follow the data.
  zip.File("stored.bin", Bytes(5000, 1))
      .File("deflated.bin", Bytes(40000, 2), ZipBuilder::kDeflated)
      .File("limit.bin", Bytes(32000, 3), ZipBuilder::kDeflated)
      .File("empty_stored.bin", "")
      .File("empty_deflated.bin", "", ZipBuilder::kDeflated)
      .File("described.bin", Bytes(7000, 4), ZipBuilder::kDeflated, true)
      .File("described_stored.bin", Bytes(700, 5), ZipBuilder::kStored, true);
  const std::string path = Write("kinds.zip", zip);
  for (bool onDemand : {false, true}) {
    kiv::ZipFileSystem fs(path.c_str());
    // The mode is chosen before the entries are opened, because it decides which kind of stream
    // OpenEntry returns.
    fs.SetInflateOnDemand(onDemand);
    // Captured after loading, so the log holds just what opening and reading the entries write.
    testkit::LogCapture log;
    // Stored entries are mapped in both modes, and empty ones become memory streams in both. The
    // mode matters for deflated entries with content: inflated whole at open, or bit by bit by a
    // ZipStream.
    struct Expect {
      const char* name;
      std::string content;
      const char* type;
    } cases[] = {
        {"stored.bin", Bytes(5000, 1), "MMapStream"},
        {"deflated.bin", Bytes(40000, 2), onDemand ? "ZipStream" : "MemoryStream"},
        {"limit.bin", Bytes(32000, 3), onDemand ? "ZipStream" : "MemoryStream"},
        {"empty_stored.bin", "", "MemoryStream"},
        {"empty_deflated.bin", "", "MemoryStream"},
        {"described.bin", Bytes(7000, 4), onDemand ? "ZipStream" : "MemoryStream"},
        {"described_stored.bin", Bytes(700, 5), "MMapStream"},
    };
    for (const Expect& c : cases) {
      auto s = fs.OpenEntry(fs.FindPath(0, c.name).index);
      ASSERT_TRUE(s) << c.name;
      EXPECT_STREQ(s->GetTypeName(), c.type) << c.name;
      EXPECT_EQ(ReadAllOf(*s), c.content) << c.name;
    }
    if (onDemand) {
      // Nothing is inflated at open in this mode, so even the 40000-byte entry logs no line.
      EXPECT_FALSE(log.Contains("Decompressing"));
    } else {
      EXPECT_TRUE(log.Contains("Decompressing 'deflated.bin' file from '" + path + "' fs: "));
      EXPECT_EQ(log.Count("Decompressing"), 1u);  // above 32000 bytes only
    }
  }
}

// Stored entries read from the archive mapped once: streams open together and apart read their own
// bytes (a large first read through the descriptor, small reads and maps from the mapping), and an
// archive changed in place afterwards is read as it is now, a shortened one refused, never read
// past its end.
TEST_F(ZipFileSystemTest, StoredEntriesShareOneMappingAndFollowTheFileInPlace) {
  ZipBuilder zip;
  zip.File("small.bin", Bytes(300, 1)).File("large.bin", Bytes(200000, 2)).File("tail.bin", Bytes(5000, 3));
  const std::string bytes = zip.Build();
  const std::string path = dir_.Write("shared.zip", bytes).string();
  kiv::ZipFileSystem fs(path.c_str());
  auto small = fs.OpenEntry(fs.FindPath(0, "small.bin").index);
  auto large = fs.OpenEntry(fs.FindPath(0, "large.bin").index);
  auto tail = fs.OpenEntry(fs.FindPath(0, "tail.bin").index);
  ASSERT_TRUE(small && large && tail);
  ASSERT_TRUE(small->Open() && large->Open() && tail->Open());
  std::string got(200000, '\0');
  ASSERT_EQ(large->Read(got.data(), 200000), 200000u);  // before any map: through the descriptor
  EXPECT_EQ(got, Bytes(200000, 2));
  // Goes on to map the stream that has just been read through the descriptor; both routes must
  // agree on where the entry starts.
  large->Seek(1000);
  const std::uint8_t* mapped = large->Map(16);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped), 16), Bytes(200000, 2).substr(1000, 16));
  EXPECT_EQ(ReadAllOf(*small), Bytes(300, 1));
  EXPECT_EQ(ReadAllOf(*tail), Bytes(5000, 3));
  // No stream is open while the file is rewritten below; the archive object itself stays and keeps
  // its loaded directory.
  large->Close();
  small->Close();
  tail->Close();
  // Opening again after all streams have closed must still work, whatever became of the mapping
  // they shared.
  EXPECT_EQ(ReadAllOf(*fs.OpenEntry(fs.FindPath(0, "tail.bin").index)), Bytes(5000, 3));

  // The same layout with other bytes, written over the file in place.
  ZipBuilder other;
  // Equal names and sizes keep the stored entries at the same offsets, so the directory loaded
  // earlier still describes the new file.
  other.File("small.bin", Bytes(300, 7)).File("large.bin", Bytes(200000, 8)).File("tail.bin", Bytes(5000, 9));
  {
    // Opening for both input and output does not truncate, so the bytes are replaced within the
    // same file instead of a new one.
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out << other.Build();
  }
  // Moves the time forward explicitly, since two quick writes may get the same timestamp and the
  // change would not show.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  EXPECT_EQ(ReadAllOf(*fs.OpenEntry(fs.FindPath(0, "tail.bin").index)), Bytes(5000, 9));

  // Cut before the last entry's bytes: its stream does not open.
  std::filesystem::resize_file(path, bytes.size() / 2);
  testkit::LogCapture log;
  auto cut = fs.OpenEntry(fs.FindPath(0, "tail.bin").index);
  // The refusal may come from OpenEntry or from Open; either is accepted, as long as no bytes are
  // served.
  EXPECT_TRUE(!cut || !cut->Open());
  EXPECT_TRUE(log.Contains("past the end of the file"));
}

TEST_F(ZipFileSystemTest, LargeEntriesInflatedAtOpenShareNoBlockAndReuseClosedOnes) {
  const std::string a = Bytes(300000, 11), b = Bytes(250000, 12), small = Bytes(100000, 13);
  const std::string path = Write("big.zip", ZipBuilder()
                                                .File("a.bin", a, ZipBuilder::kDeflated)
                                                .File("b.bin", b, ZipBuilder::kDeflated)
                                                .File("small.bin", small, ZipBuilder::kDeflated));
  auto fs = std::make_unique<kiv::ZipFileSystem>(path.c_str());
  // The cast holds just for memory streams, which is what entries are with inflating at open; the
  // type check below confirms it.
  auto data = [](kiv::IStream& s) { return static_cast<kiv::MemoryStream&>(s).Data(); };
  // Whole content from the start (memory streams keep their position across opens).
  auto holds = [](kiv::IStream& s, const std::string& want) {
    s.Seek(0);
    return ReadAllOf(s) == want;
  };
  // Open at once: each has its own block and keeps its bytes.
  auto first = fs->OpenEntry(fs->FindPath(0, "a.bin").index);
  auto second = fs->OpenEntry(fs->FindPath(0, "b.bin").index);
  ASSERT_TRUE(first && second);
  EXPECT_STREQ(first->GetTypeName(), "MemoryStream");
  EXPECT_NE(data(*first), data(*second));
  EXPECT_TRUE(holds(*first, a));
  EXPECT_TRUE(holds(*second, b));
  // A closed entry's block serves the next one of a like size, which reads its own bytes only.
  std::uint8_t* const freed = data(*first);
  first.reset();
  auto again = fs->OpenEntry(fs->FindPath(0, "b.bin").index);
  ASSERT_TRUE(again);
  // 250000 bytes fit into the 300000-byte block left by a.bin, so the same address comes back.
  EXPECT_EQ(data(*again), freed);
  // The size must be the entry's own and not the block's, or 50000 leftover bytes of a.bin would
  // be readable at the end.
  EXPECT_EQ(again->GetSize(), b.size());
  EXPECT_TRUE(holds(*again, b));
  again.reset();
  // An entry of less than half the spare's size gets a block of its own.
  auto little = fs->OpenEntry(fs->FindPath(0, "small.bin").index);
  ASSERT_TRUE(little);
  // 100000 is under half of 300000 (150000), so the spare block is passed over instead of tying up
  // so much memory for a small entry.
  EXPECT_NE(data(*little), freed);
  EXPECT_TRUE(holds(*little, small));
  // Streams outlive their archive.
  fs.reset();
  EXPECT_TRUE(holds(*second, b));
  EXPECT_TRUE(holds(*little, small));
}

TEST_F(ZipFileSystemTest, DecompressingLineRoundsDown) {
  const std::string content = Bytes(40000, 2);
  const std::string packed = ZipBuilder::Deflate(content);
  testkit::LogCapture log;
  const std::string path = Write("k.zip", ZipBuilder().File("k.bin", content, ZipBuilder::kDeflated));
  kiv::ZipFileSystem fs(path.c_str());
  // Index 0 is the root, so the first file of a flat archive is entry 1.
  auto s = fs.OpenEntry(1);
  ASSERT_TRUE(s);
  // Both sizes are divided as integers: 40000 / 1024 is 39.06 and prints as 39K.
  const std::string expected =
      "Decompressing 'k.bin' file from '" + path + "' fs: " + std::to_string(packed.size() / 1024) + "K -> 39K.";
  EXPECT_TRUE(log.Contains(expected)) << expected;
}

TEST_F(ZipFileSystemTest, CorruptDeflateDataIsAnError) {
  const std::string content = Bytes(20000, 6);
  std::string bytes = ZipBuilder().File("c.bin", content, ZipBuilder::kDeflated).Build();
  // The packed data starts after the local header's 30 fixed bytes and the 5 letters of c.bin.
  const std::size_t data = 30 + 5;
  // Flips bits in the first 40 packed bytes, leaving the headers intact, so the archive loads and
  // the fault appears on inflating.
  for (std::size_t i = data; i < data + 40; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  testkit::LogCapture log;
  const std::string path = dir_.Write("c.zip", bytes).string();
  kiv::ZipFileSystem fs(path.c_str());
  // Inflating at open meets the damage at once, so no stream is handed out.
  EXPECT_FALSE(fs.OpenEntry(1));
  EXPECT_TRUE(log.Contains("Error while decompressing file 'c.bin' from fs '" + path + "'"));
  fs.SetInflateOnDemand(true);
  kiv::ZipFileSystem lazy(path.c_str());
  lazy.SetInflateOnDemand(true);
  auto s = lazy.OpenEntry(1);
  // On demand the stream is created before any data is inflated, so the error can first appear in
  // Read, as a count of 0.
  ASSERT_TRUE(s);
  s->Open();
  std::string buf(content.size(), '\0');
  EXPECT_EQ(s->Read(buf.data(), static_cast<std::uint32_t>(buf.size())), 0u);
  EXPECT_EQ(s->Read(buf.data(), 10), 0u);  // keeps failing, never hangs
  s->Close();
}

TEST_F(ZipFileSystemTest, InflatingStreamSeeksAndMaps) {
  const std::string content = Bytes(100000, 7);
  const std::string path = Write("z.zip", ZipBuilder().File("z.bin", content, ZipBuilder::kDeflated));
  kiv::ZipFileSystem fs(path.c_str());
  fs.SetInflateOnDemand(true);
  auto s = fs.OpenEntry(1);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->Open());
  char buf[1000];
  ASSERT_EQ(s->Read(buf, 100), 100u);
  // Skips forward over 100 bytes that were never read; they still have to be inflated to reach
  // position 200.
  s->Seek(200);
  ASSERT_EQ(s->Read(buf, 100), 100u);
  EXPECT_EQ(std::string(buf, 100), content.substr(200, 100));
  s->Seek(1000);
  ASSERT_EQ(s->Read(buf, 1000), 1000u);
  // Goes back from 2000 to 10. Deflate data cannot be entered in the middle, so earlier output is
  // not to be had by simply moving the read position.
  s->Seek(10);
  ASSERT_EQ(s->Read(buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), content.substr(10, 10));
  s->Seek(5000);
  // Mapping does not advance the position, so a second call at the same place returns the same
  // pointer and Tell stays at 5000.
  const std::uint8_t* a = s->Map(64);
  const std::uint8_t* b = s->Map(64);
  EXPECT_EQ(a, b);
  EXPECT_EQ(s->Tell(), 5000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), 64), content.substr(5000, 64));
  s->Unmap();
  // Past the end: what remains, then nothing.
  s->Seek(static_cast<std::uint32_t>(content.size() - 5));
  EXPECT_EQ(s->Read(buf, 100), 5u);
  // Seeking beyond the end is allowed; it is the read afterwards that returns 0.
  s->Seek(static_cast<std::uint32_t>(content.size() + 100));
  EXPECT_EQ(s->Read(buf, 100), 0u);
  s->Close();
  // Opening again starts from 0, unlike the memory streams, which keep their position across
  // opens.
  ASSERT_TRUE(s->Open());
  EXPECT_EQ(s->Tell(), 0u);
  ASSERT_EQ(s->Read(buf, 8), 8u);
  EXPECT_EQ(std::string(buf, 8), content.substr(0, 8));
  s->Close();
}

TEST_F(ZipFileSystemTest, ShortDeclaredDataStopsInsteadOfLooping) {
  // The entry declares more bytes than its deflate data holds.
  const std::string content = Bytes(3000, 8);
  std::string bytes = ZipBuilder().File("s.bin", content, ZipBuilder::kDeflated).Build();
  const std::size_t endRecord = bytes.size() - 22;
  std::uint32_t directory = 0;
  std::memcpy(&directory, bytes.data() + endRecord + 16, 4);
  const std::uint32_t more = 5000;
  // Both copies of the size are raised to 5000, so they agree with each other and the shortage
  // comes to light while inflating.
  std::memcpy(bytes.data() + 22, &more, 4);              // local uncompressed size
  std::memcpy(bytes.data() + directory + 24, &more, 4);  // central uncompressed size
  const std::string path = dir_.Write("s.zip", bytes).string();
  kiv::ZipFileSystem eager(path.c_str());
  // Inflating at open requires the full declared size, so 3000 bytes out of 5000 are a failure.
  EXPECT_FALSE(eager.OpenEntry(1));
  kiv::ZipFileSystem lazy(path.c_str());
  lazy.SetInflateOnDemand(true);
  auto s = lazy.OpenEntry(1);
  ASSERT_TRUE(s);
  s->Open();
  std::string buf(5000, '\0');
  // The inflating stream hands over the 3000 bytes that exist and then stops, although its
  // declared size has 2000 more.
  EXPECT_EQ(s->Read(buf.data(), 5000), 3000u);
  EXPECT_EQ(buf.substr(0, 3000), content);
  // 4000 lies inside the declared size but beyond the real data, so a seek that inflates its way
  // there must give up when the data ends.
  s->Seek(4000);
  EXPECT_EQ(s->Read(buf.data(), 10), 0u);
  s->Close();
}

TEST_F(ZipFileSystemTest, ArchivesMadeByPythonsZipfile) {
  for (const char* name :
       {"tool_stored.zip", "tool_deflated.zip", "tool_stored_descriptor.zip", "tool_deflated_descriptor.zip"}) {
    const std::string path = testkit::ToolZipsDir() + "/" + name;
    for (bool onDemand : {false, true}) {
      kiv::ZipFileSystem zip(path.c_str());
      zip.SetInflateOnDemand(onDemand);
      // Root, data, data/sub and the five files make 8, the same for all four ways of writing the
      // archive.
      ASSERT_EQ(zip.EntryCount(), 8u) << name;
      struct File {
        const char* path;
        std::size_t size;
        int seed;
      } files[] = {{"data/small.bin", 100, 1},
                   {"data/big.bin", 70001, 2},
                   {"data/empty.bin", 0, 3},
                   {"data/sub/deep.txt", 5000, 4},
                   {"top.txt", 1234, 5}};
      for (const File& f : files) {
        auto s = zip.OpenEntry(zip.FindPath(0, f.path).index);
        ASSERT_TRUE(s) << name << " " << f.path;
        // The comparison covers an empty file and one of 70001 bytes, in both inflating modes.
        EXPECT_EQ(ReadAllOf(*s), testkit::ToolBytes(f.size, f.seed)) << name << " " << f.path;
      }
    }
  }
}

TEST_F(ZipFileSystemTest, FactoryExposesTopLevelEntries) {
  const std::string path = Write("docs.zip", Tree());
  // The pattern does not narrow the factory: with "txt" it still counts four entries and finds
  // X.PNG.
  auto fs = kiv::StreamManager::Instance().Mount(path.c_str(), "txt");
  ASSERT_TRUE(fs);
  EXPECT_STREQ(fs->GetTypeName(), "ZipStreamFactory");
  EXPECT_TRUE(fs->IsKindOf(kiv::IStreamFactory::StaticTypeId()));
  EXPECT_STREQ(fs->GetName().CStr(), path.c_str());
  // Counts the root's direct children, folders included: textures, x.png, readme.txt and docs.
  EXPECT_EQ(fs->Count(), 4u);
  auto readme = kiv::StreamManager::Instance().CreateStream("readme.txt");
  ASSERT_TRUE(readme);
  EXPECT_EQ(ReadAllOf(*readme), "read me");
  // Names with a folder in them are not resolved; the files in docs need a mount of that folder.
  EXPECT_FALSE(kiv::StreamManager::Instance().CreateStream("docs/readme.txt"));
  // A folder is counted and listed, but it neither exists as a stream name nor opens. Views made
  // with MountIn differ: there Exists is true for a folder.
  EXPECT_FALSE(fs->Exists("docs"));
  EXPECT_FALSE(fs->CreateStream("docs"));
  EXPECT_TRUE(fs->Exists("X.PNG"));
  // List takes an extension, compared without regard to case.
  const auto txt = fs->List("TXT");
  ASSERT_EQ(txt.size(), 1u);
  EXPECT_STREQ(txt[0].CStr(), "readme.txt");
  EXPECT_EQ(fs->List("*").size(), 4u);
}

TEST_F(ZipFileSystemTest, ArchiveFoldersMountThroughTheRegistry) {
  ZipBuilder zip = Tree();
  // An archive stored inside the archive, used below to show that it cannot be mounted as a
  // folder.
  zip.File("inner.zip", ZipBuilder().File("a", "b").Build());
  const std::string path = Write("data01.kiv", zip);
  auto archive = std::make_shared<kiv::ZipFileSystem>(path.c_str());
  kiv::StreamManager& registry = kiv::StreamManager::Instance();
  // The slash at the end is dropped from the view's name.
  auto textures = registry.MountIn(archive, "textures/", "png");
  ASSERT_TRUE(textures);
  EXPECT_STREQ(textures->GetName().CStr(), "textures");
  EXPECT_STREQ(textures->GetPattern().CStr(), "png");
  EXPECT_EQ(textures->Count(), 3u);  // a.png, B.PNG and the folder sub
  EXPECT_TRUE(textures->Exists("sub"));
  EXPECT_FALSE(textures->CreateStream("sub"));
  // The registry finds names from the mounted folder without a folder prefix and in any letter
  // case.
  auto a = registry.CreateStream("A.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(ReadAllOf(*a), "stored a");
  auto b = registry.CreateStream("b.png");
  ASSERT_TRUE(b);
  EXPECT_EQ(ReadAllOf(*b), Bytes(3000, 2));
  // One folder can be mounted more than once, with or without the slash at the end.
  auto same = registry.MountIn(archive, "textures", "*");
  ASSERT_TRUE(same);
  EXPECT_EQ(same->Count(), 3u);
  // Here "/" stands for the archive's root, although FindPath gives the invalid entry for it.
  auto root = registry.MountIn(archive, "/", "*");
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->Exists("readme.txt"));
  EXPECT_EQ(root->List("txt").size(), 1u);
  EXPECT_EQ(root->List("textures").size(), 1u);  // a name without '.' is all extension
  testkit::LogCapture log;
  // A refused mount returns null and writes two lines: the reason, then the general message that
  // the place was not found.
  EXPECT_FALSE(registry.MountIn(archive, "inner.zip", "*"));
  EXPECT_TRUE(log.Contains("Zips inside filesystems are not supported: 'inner.zip'"));
  EXPECT_TRUE(log.Contains("Cannot find host/file/directory 'inner.zip'"));
  EXPECT_FALSE(registry.MountIn(archive, "nowhere", "*"));
  EXPECT_TRUE(log.Contains("Cannot find host/file/directory 'nowhere'"));
  // The directory view keeps the archive alive.
  archive.reset();
  EXPECT_EQ(ReadAllOf(*registry.CreateStream("a.png")), "stored a");
}

// A folder of many files answers every one of its names in any letter case, and no name it does
// not hold: a name the folder holds is never turned away before its index is asked.
TEST_F(ZipFileSystemTest, AFolderOfManyFilesAnswersEachOfItsNamesAndNoOther) {
  ZipBuilder zip;
  // Each file holds its own number, so a lookup that returned the wrong file would show in the
  // content and not just in the name.
  for (int i = 0; i < 600; ++i) zip.File("many/file" + std::to_string(i) + ".bin", std::to_string(i));
  auto archive = std::make_shared<kiv::ZipFileSystem>(Write("many.zip", zip).c_str());
  kiv::FileSystemDirStreamFactory folder(archive, "many/", "");
  ASSERT_EQ(folder.Count(), 600u);
  for (int i = 0; i < 600; ++i) {
    // The stored names are in small letters, so all 600 lookups depend on case being ignored.
    const std::string upper = "FILE" + std::to_string(i) + ".BIN";
    EXPECT_TRUE(folder.Exists(upper.c_str())) << upper;
    auto s = folder.CreateStream(upper.c_str());
    ASSERT_TRUE(s) << upper;
    EXPECT_EQ(ReadAllOf(*s), std::to_string(i));
  }
  // The absent names have the same form as the present ones, so any that slipped through a quick
  // first test must still be turned down by the index.
  for (int i = 600; i < 1200; ++i) {
    const std::string absent = "file" + std::to_string(i) + ".bin";
    EXPECT_FALSE(folder.Exists(absent.c_str())) << absent;
    EXPECT_FALSE(folder.CreateStream(absent.c_str())) << absent;
  }
  // Refreshing must leave the names findable; the last file stands for the rest.
  folder.Refresh();
  EXPECT_TRUE(folder.CreateStream("file599.bin"));
}

TEST_F(ZipFileSystemTest, DirectoryViewsReportBadPaths) {
  testkit::LogCapture log;
  auto archive = std::make_shared<kiv::ZipFileSystem>(Write("v.zip", Tree()).c_str());
  // A null file system, an unknown folder and a path to a file are reported in the log by the
  // constructor, which still leaves a usable object.
  kiv::FileSystemDirStreamFactory none(nullptr, "x", "");
  EXPECT_TRUE(log.Contains("Null filesystem"));
  kiv::FileSystemDirStreamFactory missing(archive, "nothing/", "");
  EXPECT_TRUE(log.Contains("Cannot find directory 'nothing'"));
  kiv::FileSystemDirStreamFactory file(archive, "readme.txt", "");
  EXPECT_TRUE(log.Contains("'readme.txt' is not a directory"));
  // All three views act as empty folders, so callers need no special case. The empty pattern they
  // were given reads back as "*".
  for (auto* fs : {&none, &missing, &file}) {
    EXPECT_EQ(fs->Count(), 0u);
    EXPECT_FALSE(fs->Exists("readme.txt"));
    EXPECT_FALSE(fs->CreateStream("readme.txt"));
    EXPECT_STREQ(fs->GetPattern().CStr(), "*");
  }
}

}  // namespace
