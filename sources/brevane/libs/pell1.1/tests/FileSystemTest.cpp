// The engine's file system: name hashes, directory stack, archive order, segment files, archives
// inside archives, and the POSIX hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PellTestFiles.h"
#include "pell_archive.h"
#include "pell_filesystem.h"
#include "pell_filesystem_posix.h"
#include "testkit/LittleEndian.h"
#include "testkit/PellArchiveWriters.h"
#include "testkit/PellHooks.h"
#include "testkit/TempDir.h"

namespace {

using pell::FileInterface;
using pell::FileSegment;
using pell_test::OpenAndRead;
using pell_test::Pattern;
using testkit::IndexedArchiveWriter;
using testkit::ZetArchiveWriter;

// Each test gets its own temporary directory and its own file system, so pushed directories and
// archives do not carry over between tests.
class FileSystemTest : public testkit::TempDirTest {
 protected:
  // An empty argument gives the directory with a trailing separator, which the directory stack
  // test relies on.
  std::string Path(const std::string& relative) const { return (dir_.Path() / relative).string(); }
  testkit::FreshPellFileSystem fs_;
};

TEST(PellNameHash, KnownValuesFoldedCaseAndTheWritersHash) {
  const pell::NameHash abc = pell::PellHashName("abc", pell::kFolderArchiveSeed1, pell::kFolderArchiveSeed2);
  // Fixed numbers catch a change made to the engine's hash and the writers' hash alike, which the
  // comparison further down could not see.
  EXPECT_EQ(abc.h1, 0xAF9FC781u);
  EXPECT_EQ(abc.h2, 0xA273E6BBu);
  const pell::NameHash upper = pell::PellHashName("ABC", pell::kFolderArchiveSeed1, pell::kFolderArchiveSeed2);
  EXPECT_EQ(upper.h1, abc.h1);
  EXPECT_EQ(upper.h2, abc.h2);
  // The writers hash on their own; both agree for every tail length and other seeds.
  const char* names[] = {"", "a", "Ab", "abC", "abcd", "Sounds/A.WAV", "x.ogg", "a_longer_name.pelldata", "\xE9t\xE9"};
  // The first five names have lengths 0 to 4. The last one holds bytes above 127, where reading
  // char as signed in one hash and unsigned in the other would make the results differ.
  for (const char* name : names) {
    for (const auto& seeds : {std::pair<std::uint32_t, std::uint32_t>{0, 0}, {0xDEADBEEF, 12345}}) {
      const pell::NameHash engine = pell::PellHashName(name, seeds.first, seeds.second);
      const testkit::PellNamePair writer = testkit::PellNameHash(name, seeds.first, seeds.second);
      EXPECT_EQ(engine.h1, writer.h1) << name;
      EXPECT_EQ(engine.h2, writer.h2) << name;
    }
  }
}

TEST(PellStripDirectories, KeepsWhatFollowsTheLastSeparator) {
  // A separator in first place does not count, so "/a.wav" comes back whole, while "dir/" leaves
  // an empty name. Slash and backslash are treated alike, and the later of the two decides.
  const std::pair<const char*, const char*> cases[] = {
      {"sounds/a.wav", "a.wav"},
      {"a\\b\\c.wav", "c.wav"},
      {"x/y\\z.ogg", "z.ogg"},
      {"a.wav", "a.wav"},
      {"/a.wav", "/a.wav"},
      {"\\a.wav", "\\a.wav"},
      {"dir/", ""},
      {"", ""},
  };
  for (const auto& [name, stripped] : cases) EXPECT_STREQ(pell::PellStripDirectories(name), stripped) << name;
}

// The path passed to the open hook is checked along with the bytes, so a wrongly joined name shows
// up even where the open fails.
TEST_F(FileSystemTest, DirectoryStackComposesNames) {
  testkit::CountingPellFiles files;
  dir_.Write("sfx/a.ogg", "in sfx");
  dir_.Write("a.ogg", "at top");
  auto* fs = fs_.Get();
  struct Step {
    const char* push;  // null: pop
    // A push gives 0. A pop gives the number of directories still on the stack, so three pushes
    // are undone with 2, 1 and 0, and a pop from the empty stack gives -1.
    std::int32_t result;
    const char* open;
    std::string openedPath;
    std::string bytes;
  };
  // Ends with a separator while sfx does not, so the rows cover both a push that needs one added
  // and a push that does not.
  const std::string top = Path("");
  const std::string sfx = Path("sfx");
  // A trailing backslash also counts as a separator, so no slash is added after it. On POSIX a
  // backslash is an ordinary character in a name, so the composed path does not exist and the open
  // finds nothing.
  const std::string sfxBackslash = sfx + "\\";
  const Step steps[] = {
      {top.c_str(), 0, "a.ogg", Path("a.ogg"), "at top"},
      {sfx.c_str(), 0, "a.ogg", Path("sfx/a.ogg"), "in sfx"},
      {sfxBackslash.c_str(), 0, "a.ogg", sfx + "\\a.ogg", "<none>"},
      {nullptr, 2, "a.ogg", Path("sfx/a.ogg"), "in sfx"},
      {nullptr, 1, "a.ogg", Path("a.ogg"), "at top"},
      {nullptr, 0, "a.ogg", "a.ogg", "<none>"},
      {nullptr, -1, nullptr, "", ""},
  };
  for (const Step& s : steps) {
    const std::int32_t result = s.push ? fs->PushDirectory(s.push) : fs->PopDirectory();
    EXPECT_EQ(result, s.result) << (s.push ? s.push : "pop");
    // The last row only pops an empty stack and has nothing to open.
    if (!s.open) continue;
    // Taken just before the open, because the same path occurs in more than one row; the count
    // must grow by exactly one each time.
    const std::size_t before = files.Opens(s.openedPath);
    EXPECT_EQ(OpenAndRead(fs, s.open), s.bytes);
    EXPECT_EQ(files.Opens(s.openedPath), before + 1) << s.openedPath;
  }
  EXPECT_EQ(fs->PushDirectory(nullptr), -1);
  EXPECT_EQ(files.OpenHandles(), 0u);
}

TEST_F(FileSystemTest, ArchiveOrderDecidesWhereANameIsRead) {
  dir_.Write("a.wav", "disk");
  const std::string first =
      dir_.Write("first.pack", IndexedArchiveWriter().File("a.wav", "first").File("b.wav", "b1").Build()).string();
  const std::string second =
      dir_.Write("second.zet",
                 ZetArchiveWriter().File("a.wav", "second").File("b.wav", "b2").File("c.wav", "c2").BuildEndIndex())
          .string();
  // The full path is what gets asked for. The disk finds it as it stands, while the archives hold
  // plain "a.wav" and can match it only by its last part.
  const std::string a = Path("a.wav");
  struct Case {
    const char* what;
    std::vector<std::string> archives;  // added in order
    bool archivesFirst;
    // What reading each name should give. Only a.wav also lies on disk, so its column alone
    // depends on archivesFirst.
    std::string a, b, c;
  };
  const Case cases[] = {
      {"archives first: the archive wins over the disk", {first, second}, true, "first", "b1", "c2"},
      {"disk first: the disk wins, archives after it", {first, second}, false, "disk", "b1", "c2"},
      {"the archive added first wins", {second, first}, true, "second", "b2", "c2"},
      {"adding a registered path again moves it to the end", {first, second, first}, true, "second", "b2", "c2"},
  };
  for (const Case& c : cases) {
    // A new file system for each row; archives left from the row before would change the order
    // being tested.
    testkit::FreshPellFileSystem fs;
    for (const std::string& archive : c.archives)
      ASSERT_EQ(fs->AddArchive(archive.c_str(), true, true, c.archivesFirst), 0) << c.what;
    // Two even for the row that adds three times, since adding a registered path again moves its
    // entry and makes no second one.
    EXPECT_EQ(fs->GetArchiveCount(), 2) << c.what;
    EXPECT_EQ(OpenAndRead(fs.Get(), a.c_str()), c.a) << c.what;
    EXPECT_EQ(OpenAndRead(fs.Get(), "b.wav"), c.b) << c.what;
    // The directory part is in neither the archive nor on disk, so this works only because
    // archives are searched by the stripped name. Only the second archive holds c.wav.
    EXPECT_EQ(OpenAndRead(fs.Get(), "sounds/c.wav"), c.c) << c.what;
    // The file keeps the asked name, also when its bytes come from an archive.
    FileInterface* file = fs->OpenFile("sounds/c.wav", pell::kPellOpenRead);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetName(), "sounds/c.wav");
    EXPECT_TRUE(file->IsSegment());
    fs->CloseFile(file);
  }
}

TEST_F(FileSystemTest, SetRemoveAndInformation) {
  const std::string one =
      dir_.Write("one.pack", IndexedArchiveWriter().File("x", "1").Info("patch", 7, -3, true, false).Build()).string();
  const std::string two = dir_.Write("Two.pack", IndexedArchiveWriter().File("y", "2").Build()).string();
  auto* fs = fs_.Get();
  ASSERT_EQ(fs->AddArchive(one.c_str(), true, true, true), 0);
  ASSERT_EQ(fs->AddArchive(two.c_str(), true, true, true), 0);
  pell::ArchiveInfo info;
  // Names compare ignoring ASCII case.
  std::string shouted = one;
  // The cast to unsigned char is needed: toupper is undefined for negative values, which a plain
  // char can hold for bytes above 127.
  for (char& ch : shouted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ASSERT_TRUE(fs->GetArchiveInfo(shouted.c_str(), &info));
  EXPECT_STREQ(info.text, "patch");
  EXPECT_EQ(info.valueA, 7);
  EXPECT_EQ(info.valueB, -3);
  EXPECT_TRUE(info.flag0);
  EXPECT_FALSE(info.flag1);
  EXPECT_FALSE(fs->GetArchiveInfo(two.c_str(), &info));  // no information record
  // Index 0 has an information record, 1 is registered without one, and 2 and -1 lie outside the
  // list. The last three all give false, so false alone does not tell them apart.
  EXPECT_TRUE(fs->GetArchiveInfoAt(0, &info));
  EXPECT_FALSE(fs->GetArchiveInfoAt(1, &info));
  EXPECT_FALSE(fs->GetArchiveInfoAt(2, &info));
  EXPECT_FALSE(fs->GetArchiveInfoAt(-1, &info));
  // Removal ignores case as well. The second removal finds the entry gone and gives -1.
  EXPECT_EQ(fs->RemoveArchive(shouted.c_str()), 0);
  EXPECT_EQ(fs->RemoveArchive(one.c_str()), -1);
  EXPECT_EQ(fs->GetArchiveCount(), 1);
  // SetArchive replaces the whole list: Two.pack was still registered, yet the count stays at 1
  // and y can no longer be read.
  ASSERT_EQ(fs->SetArchive(one.c_str(), true, true, true), 0);
  EXPECT_EQ(fs->GetArchiveCount(), 1);
  EXPECT_EQ(OpenAndRead(fs, "y"), "<none>");
  EXPECT_EQ(OpenAndRead(fs, "x"), "1");
  // Failed adds change nothing but the archives-first flag, which is set before validity is known.
  EXPECT_EQ(fs->AddArchive(Path("missing.pack").c_str(), true, true, false), -1);
  EXPECT_EQ(fs->AddArchive(nullptr, true, true, true), -1);
  EXPECT_EQ(fs->AddArchiveSegment(one.c_str(), 0, 10, true, true, true, nullptr), -1);
  EXPECT_EQ(fs->GetArchiveCount(), 1);
  // The right first eight bytes followed by zeros are refused. A file of those eight bytes alone
  // is accepted as an empty archive in the leak test below.
  EXPECT_EQ(fs->AddArchive(dir_.Write("bad.pack", std::string("Pelarch1") + std::string(120, '\0')).c_str(), true, true,
                           false),
            -1);
  // Two of the failed calls before the last one passed true, so the false seen here comes from the
  // add that was just refused.
  EXPECT_FALSE(fs->ArchivesFirst());
  EXPECT_EQ(fs->GetArchiveCount(), 1);
}

TEST_F(FileSystemTest, SegmentFilesStayInsideTheirWindow) {
  const std::string container = Pattern(1000, 2);
  const std::string path = dir_.Write("container.bin", container).string();
  const pell::PellFileOps ops = pell::PellGetFileOps();
  void* handle = ops.PellFileOpen(path.c_str(), pell::kPellOpenRead);
  ASSERT_NE(handle, nullptr);
  // The window covers container bytes 300 to 399, so position 0 in the segment is byte 300 and
  // position 100 is its end.
  pell::SegmentFile* file = pell::SegmentFile::Create(handle, "inner", 300, 100, PELL_SITE("test", "segment"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ops.PellFileTell(handle), 300);  // construction seeks to the start
  struct Case {
    // Origins follow the usual numbering: 0 from the start, 1 from the current position, 2 from
    // the end.
    std::int32_t offset, origin;
    std::int32_t result, position;
    // The read starts where the seek left the position and moves it on, so the rows depend on each
    // other and cannot be reordered freely.
    std::int32_t readRequest, readResult;  // then a read of that many bytes
  };
  // The first row seeks to 10 and reads 20 bytes, leaving 30. The second stays there and asks for
  // 100, but only 70 remain. Later, a seek to 50 and a read of one byte leave 51, so going back 60
  // lands before the start and the position becomes -1.
  const Case cases[] = {
      {10, 0, 0, 10, 20, 20}, {0, 1, 0, 30, 100, 70},   // reads stop at the window's end
      {-5, 2, 0, 95, 10, 5},                            // from the end, with the offset added
      {0, 2, 0, 100, 1, 0},   {101, 0, -1, 100, 1, 0},  // beyond the end: the position goes to the end
      {-1, 0, -1, -1, 10, 0},                           // before the start: the position is lost, nothing is read
      {50, 0, 0, 50, 1, 1},   {-60, 1, -1, -1, 1, 0},  {-101, 2, -1, -1, 1, 0},
      {1, 2, -1, 100, 1, 0},  {5, 9, -1, 100, 1, 0},  // another origin fails and keeps the position
      {99, 0, 0, 99, 4, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file->Seek(c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
    EXPECT_EQ(file->Tell(), c.position) << c.offset << " from " << c.origin;
    std::string buffer(static_cast<std::size_t>(c.readRequest), '\0');
    const std::int32_t got = file->Read(buffer.data(), 1, c.readRequest);
    EXPECT_EQ(got, c.readResult) << c.offset << " from " << c.origin;
    // Compares with the container at 300 plus the position, which shows that the bytes come from
    // the right place and not only in the right number.
    if (got > 0) {
      EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(got)),
                container.substr(static_cast<std::size_t>(300 + c.position), static_cast<std::size_t>(got)));
    }
  }
  // Elements larger than one byte: only whole elements inside the window.
  ASSERT_EQ(file->Seek(90, 0), 0);
  char elements[16];
  // Ten bytes remain at position 90. Two elements of 4 bytes fit and a third would end at 102, so
  // the read gives 2 and stops at 98, not at the window's end.
  EXPECT_EQ(file->Read(elements, 4, 4), 2);
  EXPECT_EQ(file->Tell(), 98);
  // The two bytes left do not make up one element, so nothing is read.
  EXPECT_EQ(file->Read(elements, 4, 1), 0);
  // A segment takes no writes and reports zero elements written.
  EXPECT_EQ(file->Write(elements, 1, 1), 0);
  pell::PellDelete(file);
  // The test opened this handle itself, so it also closes it, after the segment that reads through
  // it is gone.
  ops.PellFileClose(handle);
}

TEST_F(FileSystemTest, PosixReadsStopAtTheEndOfTheFile) {
  const std::string bytes = Pattern(100);
  const std::string path = dir_.Write("hundred.bin", bytes).string();
  const pell::PellFileOps ops = pell::PellPosixFileOps();
  EXPECT_EQ(ops.PellFileOpen(path.c_str(), 1), nullptr);  // only modes 0 and 6 open
  void* handle = ops.PellFileOpen(path.c_str(), 0);
  ASSERT_NE(handle, nullptr);
  struct Case {
    std::int32_t position, element, count, result;
  };
  // Results count elements, not bytes: 4 times 10 bytes gives 10. At 96 two elements of 4 bytes
  // are asked for and only one fits before byte 100. A zero element size or a negative count reads
  // nothing.
  const Case cases[] = {{90, 1, 64, 10}, {100, 1, 64, 0}, {0, 4, 10, 10}, {96, 4, 2, 1}, {0, 0, 5, 0}, {0, 1, -3, 0}};
  for (const Case& c : cases) {
    // Seeking from the start each time keeps these rows independent of one another.
    ASSERT_EQ(ops.PellFileSeek(handle, c.position, 0), 0);
    char buffer[128];
    EXPECT_EQ(ops.PellFileRead(buffer, c.element, c.count, handle), c.result) << c.position << " " << c.count;
    if (c.result > 0) {
      // Four bytes can always be compared here, because the shortest read with a result above zero
      // is the single 4-byte element at 96.
      EXPECT_EQ(std::string(buffer, 4), bytes.substr(static_cast<std::size_t>(c.position), 4));
    }
  }
  struct SeekCase {
    std::int32_t offset, origin, result, position;
  };
  // Each row starts where the last one ended: -10 from the end gives 90, 5 more gives 95, and
  // another 6 would give 101 and fails. A failed seek keeps the position, unlike a segment file,
  // which moves to its end or loses its place. An unknown origin gives 0 and moves nothing.
  const SeekCase seeks[] = {{0, 2, 0, 100}, {-10, 2, 0, 90},  {1, 2, -1, 90},  {-101, 2, -1, 90}, {5, 1, 0, 95},
                            {6, 1, -1, 95}, {101, 0, -1, 95}, {-1, 0, -1, 95}, {3, 5, 0, 95}};
  for (const SeekCase& s : seeks) {
    EXPECT_EQ(ops.PellFileSeek(handle, s.offset, s.origin), s.result);
    EXPECT_EQ(ops.PellFileTell(handle), s.position);
  }
  EXPECT_EQ(ops.PellFileWrite(bytes.data(), 1, 1, handle), -1);
  EXPECT_EQ(ops.PellFileClose(handle), 0);
  // The hooks answer a null handle with -1, so a caller whose open failed gets an error back.
  EXPECT_EQ(ops.PellFileRead(nullptr, 1, 1, nullptr), -1);
  EXPECT_EQ(ops.PellFileTell(nullptr), -1);
  EXPECT_EQ(ops.PellFileClose(nullptr), -1);

  // An empty file opens (no mapping) and reads nothing.
  const std::string empty = dir_.Write("empty.bin", "").string();
  // Uses the second accepted mode, 6. An empty file needs its own path because mmap refuses a
  // length of zero.
  void* none = ops.PellFileOpen(empty.c_str(), 6);
  ASSERT_NE(none, nullptr);
  char c;
  EXPECT_EQ(ops.PellFileRead(&c, 1, 1, none), 0);
  EXPECT_EQ(ops.PellFileClose(none), 0);
}

TEST_F(FileSystemTest, IsDirectoryAsksTheHook) {
  dir_.Write("sfx/a.ogg", "x");
  auto* fs = fs_.Get();
  // The names below are relative, so they are found only through this pushed directory.
  ASSERT_EQ(fs->PushDirectory(Path("").c_str()), 0);
  bool isDirectory = false;
  EXPECT_EQ(fs->IsDirectory("sfx", &isDirectory), 0);
  EXPECT_TRUE(isDirectory);
  EXPECT_EQ(fs->IsDirectory("sfx/a.ogg", &isDirectory), 0);
  EXPECT_FALSE(isDirectory);
  EXPECT_LT(fs->IsDirectory("nothing", &isDirectory), 0);
  // The hooks are shared by the whole process, so the full table is kept here and put back at the
  // end; otherwise later tests would run without the directory hook.
  const pell::PellFileOps posix = pell::PellGetFileOps();
  pell::PellFileOps without = posix;
  without.PellFileIsDirectory = nullptr;
  pell::PellSetFileOps(without);
  // Starts as true so that the false below can only come from the call, which sets its output even
  // when it reports failure.
  isDirectory = true;
  EXPECT_EQ(fs->IsDirectory("sfx", &isDirectory), -1);
  EXPECT_FALSE(isDirectory);
  pell::PellSetFileOps(posix);
}

TEST_F(FileSystemTest, ArchivesInsideArchivesServeContainerOffsets) {
  const std::string innerBytes = Pattern(300, 4);
  // The three rows differ only in the format of the inner archive; the outer one is always
  // indexed. The padding file keeps the inner data away from the start, where a forgotten offset
  // could go unnoticed.
  struct Case {
    const char* what;
    std::string inner;
  };
  const Case cases[] = {
      {"indexed inside indexed",
       IndexedArchiveWriter().Seeds(5, 6).File("pad.bin", Pattern(17)).File("sfx/inner.wav", innerBytes).Build()},
      {"end index inside indexed",
       ZetArchiveWriter().File("pad.bin", Pattern(17)).File("sfx/inner.wav", innerBytes).BuildEndIndex()},
      {"local headers inside indexed",
       ZetArchiveWriter().File("pad.bin", Pattern(17)).File("sfx/inner.wav", innerBytes, 0, 5).BuildLocalHeaders(true)},
  };
  for (const Case& c : cases) {
    testkit::FreshPellFileSystem fs;
    IndexedArchiveWriter outerWriter;
    const std::string outer = outerWriter.File("lead.bin", Pattern(33)).File("packs/bundle.pab", c.inner).Build();
    // The layout describes the latest Build, so it has to be read after the outer archive is
    // built.
    const std::uint32_t innerAt = outerWriter.LastLayout().data.at("packs/bundle.pab");
    const std::string outerPath = dir_.Write("outer.pack", outer).string();
    ASSERT_EQ(fs->AddArchive(outerPath.c_str(), true, true, true), 0) << c.what;
    const char* container = nullptr;
    FileSegment segment;
    // Gives back the file that holds the entry and the entry's place in it, which is just what
    // AddArchiveSegment needs to open the inner archive in place.
    ASSERT_TRUE(fs->FindInArchives("bundle.pab", &container, &segment)) << c.what;
    EXPECT_EQ(std::string(container), outerPath);
    EXPECT_TRUE(segment.active);
    EXPECT_EQ(segment.start, static_cast<std::int32_t>(innerAt));
    EXPECT_EQ(segment.size, static_cast<std::int32_t>(c.inner.size()));
    // The window has no path of its own, so it is registered under the name passed last.
    ASSERT_EQ(fs->AddArchiveSegment(container, segment.start, segment.size, true, true, true, "bundle"), 0) << c.what;
    FileInterface* file = fs->OpenFile("inner.wav", pell::kPellOpenRead);
    ASSERT_NE(file, nullptr) << c.what;
    auto* window = static_cast<pell::SegmentFile*>(file);
    ASSERT_TRUE(file->IsSegment());
    // Start counts from the beginning of the outer file, so it is the inner archive's place plus
    // the data's place inside it. Searching for the bytes finds the latter without knowing the
    // inner format.
    EXPECT_EQ(window->Start(), static_cast<std::int32_t>(innerAt + c.inner.find(innerBytes))) << c.what;
    EXPECT_EQ(window->Size(), 300);
    EXPECT_EQ(pell_test::ReadRest(file), innerBytes) << c.what;
    ASSERT_EQ(file->Seek(0, 2), 0);
    EXPECT_EQ(file->Tell(), 300);
    fs->CloseFile(file);
    // Registered again under the same name: replaced, not doubled.
    ASSERT_EQ(fs->AddArchiveSegment(container, segment.start, segment.size, true, true, true, "BUNDLE"), 0);
    // The outer archive and one bundle; the name differs only in case and so matches the entry
    // already there.
    EXPECT_EQ(fs->GetArchiveCount(), 2);
  }
}

TEST_F(FileSystemTest, AnEntryBeyondItsArchivesWindowIsEmptyAtTheWindowsEnd) {
  IndexedArchiveWriter innerWriter;
  std::string inner = innerWriter.File("a.wav", Pattern(40)).File("b.wav", Pattern(40, 1)).Build();
  // Move a.wav's bytes far beyond the inner archive, and let b.wav run past its end.
  const std::uint32_t table = innerWriter.LastLayout().nameTable;
  // The table has two rows of 16 bytes, one for each file, with the size at byte 8 and the offset
  // at byte 12.
  for (std::uint32_t row = table; row < table + 32; row += 16) {
    // Read once before anything is patched, so both comparisons see the original offset even after
    // the row of a.wav has been changed.
    const std::uint32_t offset = testkit::Get32(inner, row + 12);
    if (offset == innerWriter.LastLayout().data.at("a.wav")) testkit::Set32(inner, row + 12, 5000);
    if (offset == innerWriter.LastLayout().data.at("b.wav")) testkit::Set32(inner, row + 8, 100000);
  }
  // Bytes follow the inner archive too, so the limit has to come from the window: one taken from
  // the file's size would let b.wav run into the trailing pattern.
  const std::string container = Pattern(64) + inner + Pattern(64);
  const std::string path = dir_.Write("c.bin", container).string();
  auto* fs = fs_.Get();
  ASSERT_EQ(fs->AddArchiveSegment(path.c_str(), 64, static_cast<std::int32_t>(inner.size()), true, true, true, "inner"),
            0);
  const char* where = nullptr;
  FileSegment segment;
  ASSERT_TRUE(fs->FindInArchives("a.wav", &where, &segment));
  // The offset 5000 is pulled back to the window's end, leaving a size of zero.
  EXPECT_EQ(segment.start, 64 + static_cast<std::int32_t>(inner.size()));
  EXPECT_EQ(segment.size, 0);
  EXPECT_EQ(OpenAndRead(fs, "a.wav"), "");
  ASSERT_TRUE(fs->FindInArchives("b.wav", &where, &segment));
  const std::int32_t bAt = static_cast<std::int32_t>(innerWriter.LastLayout().data.at("b.wav"));
  EXPECT_EQ(segment.start, 64 + bAt);
  // The size of 100000 is cut to what lies between the start of b.wav and the end of the window,
  // while its start stays as it was.
  EXPECT_EQ(segment.size, static_cast<std::int32_t>(inner.size()) - bAt);
}

TEST_F(FileSystemTest, AddAndRemoveCyclesLeakNothing) {
  const std::string indexed =
      dir_.Write("i.pack", IndexedArchiveWriter().File("a.wav", "A").Info("info", 1, 2, false, true).Build()).string();
  const std::string zet = dir_.Write("z.zet", ZetArchiveWriter().File("b.wav", "B").BuildEndIndex()).string();
  const std::string walk = dir_.Write("w.zip", ZetArchiveWriter().File("d/c.wav", "C").BuildLocalHeaders()).string();
  dir_.Write("loose/d.wav", "D");
  // Only d.wav exists on disk. The second name is listed but never opened, and adding the folder
  // still succeeds.
  const char* loose[] = {"d.wav", "sub/e.wav"};
  auto* fs = fs_.Get();
  // Installed after the test files are written, and it must outlive the reset at the end, so that
  // every block allocated in the rounds is also seen being freed.
  testkit::CountingPellMemory memory;
  testkit::CountingPellFiles files;
  std::size_t afterFirstRound = 0;
  for (int round = 0; round < 5; ++round) {
    ASSERT_EQ(fs->PushDirectory(dir_.Str().c_str()), 0);
    ASSERT_EQ(fs->AddArchive(indexed.c_str(), true, true, true), 0);
    ASSERT_EQ(fs->AddArchive(zet.c_str(), true, true, true), 0);
    ASSERT_EQ(fs->AddArchive(walk.c_str(), true, true, true), 0);
    // The folder name is relative and depends on the directory pushed at the start of the round.
    ASSERT_EQ(fs->AddFolderArchive("loose", 2, loose, true, true), 0);
    EXPECT_EQ(OpenAndRead(fs, "a.wav") + OpenAndRead(fs, "b.wav") + OpenAndRead(fs, "c.wav") + OpenAndRead(fs, "d.wav"),
              "ABCD");
    EXPECT_EQ(fs->AddArchive(dir_.Write("bad.pack", "Pelarch1").c_str(), true, true, true),
              0);  // too short: empty zip-style
    // The three archives, the folder and the short file, which counts although it holds nothing.
    EXPECT_EQ(fs->GetArchiveCount(), 5);
    EXPECT_EQ(fs->RemoveArchive("loose"), 0);
    // Drops the archives still registered in one call, so that path is also checked for leaks; the
    // removal after it then empties the list.
    ASSERT_EQ(fs->SetArchive(indexed.c_str(), true, true, true), 0);
    EXPECT_EQ(fs->RemoveArchive(indexed.c_str()), 0);
    EXPECT_EQ(fs->PopDirectory(), 0);
    // The first round sets the mark: memory may grow once for the lists, but four more rounds must
    // add nothing to it.
    if (round == 0) afterFirstRound = memory.LiveBlocks();
  }
  EXPECT_EQ(fs->GetArchiveCount(), 0);
  EXPECT_GT(memory.Allocations(), 0u);
  // Only the file system's list storage stays between rounds, and goes with it.
  EXPECT_EQ(memory.LiveBlocks(), afterFirstRound) << memory.LiveSites();
  // Must come before the final counts, since the file system keeps its lists until it is reset.
  pell::ResetFileSystem();
  EXPECT_EQ(memory.LiveBlocks(), 0u) << memory.LiveSites();
  EXPECT_EQ(memory.BadFrees(), 0u);
  EXPECT_EQ(files.OpenHandles(), 0u);
}

TEST_F(FileSystemTest, RunningOutOfMemoryFailsCleanly) {
  const std::string indexed = dir_.Write("i.pack", IndexedArchiveWriter().File("a.wav", "A").Build()).string();
  dir_.Write("a.wav", "disk");
  auto* fs = fs_.Get();
  ASSERT_EQ(fs->PushDirectory(dir_.Str().c_str()), 0);
  testkit::CountingPellMemory memory;
  testkit::CountingPellFiles files;
  // Every allocation from the first to the twentieth in turn fails once: each add and open either
  // works or reports failure, and nothing leaks.
  for (std::size_t n = 1; n <= 20; ++n) {
    // Only the nth allocation from here on fails, so over the rounds the failure moves step by
    // step through the add and then the open.
    memory.FailNth(n);
    const std::int32_t added = fs->AddArchive(indexed.c_str(), true, true, true);
    const std::string a = OpenAndRead(fs, "a.wav");
    EXPECT_TRUE(a == "A" || a == "disk" || a == "<none>") << n;
    // Removed only when the add worked, so each round starts without archives and the allocations
    // fall in the same places.
    if (added == 0) {
      EXPECT_EQ(fs->RemoveArchive(indexed.c_str()), 0);
    }
    // Switches the failure off, so one not yet used up cannot strike outside its round.
    memory.FailNth(0);
  }
  EXPECT_EQ(fs->PopDirectory(), 0);
  // Shows that allocations really were refused; otherwise the loop could pass without testing
  // anything.
  EXPECT_GT(memory.Refused(), 0u);
  pell::ResetFileSystem();
  EXPECT_EQ(memory.LiveBlocks(), 0u) << memory.LiveSites();
  EXPECT_EQ(files.OpenHandles(), 0u);
}

}  // namespace
