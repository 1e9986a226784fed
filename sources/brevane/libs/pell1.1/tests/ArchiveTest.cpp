// The archive kinds: lookups, the formats' details, and malformed archives from outside.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PellTestFiles.h"
#include "pell_archive.h"
#include "pell_filesystem.h"
#include "testkit/LittleEndian.h"
#include "testkit/PellArchiveWriters.h"
#include "testkit/PellHooks.h"
#include "testkit/TempDir.h"
#include "testkit/ToolFiles.h"
#include "testkit/ZipBuilder.h"

namespace {

using pell::FileSegment;
using pell_test::OpenAndRead;
using pell_test::Pattern;
using testkit::IndexedArchiveWriter;
using testkit::ZetArchiveWriter;

// Gives each test its own directory for archive files and a fresh file system, so that archives
// added by one test are not searched in another. Tests that compare several archives make further
// file systems of their own.
class ArchiveTest : public testkit::TempDirTest {
 protected:
  testkit::FreshPellFileSystem fs_;
};

// Puts the same two files into the three archive forms and expects the same answers from each.
TEST_F(ArchiveTest, LookupsStripDirectoriesAndFoldCase) {
  struct Kind {
    const char* name;
    std::string bytes;
  };
  const Kind kinds[] = {
      {"indexed", IndexedArchiveWriter().File("sounds/a.wav", "wave").File("b.ogg", "vorbis").Build()},
      {"end index", ZetArchiveWriter().File("sounds/a.wav", "wave").File("b.ogg", "vorbis").BuildEndIndex()},
      {"local headers", ZetArchiveWriter().File("sounds/a.wav", "wave").File("b.ogg", "vorbis").BuildLocalHeaders()},
  };
  for (const Kind& kind : kinds) {
    // Archives stay searchable once added, so with one shared file system a form that failed could
    // still pass by finding the file in the archive before it.
    testkit::FreshPellFileSystem fs;
    const std::string path = dir_.Write(std::string(kind.name) + ".pack", kind.bytes).string();
    ASSERT_EQ(fs->AddArchive(path.c_str(), true, true, true), 0) << kind.name;
    // Each of these comes down to a.wav. The last names directories that the archive does not have
    // and mixes both separators, which shows that the directory part is dropped and not compared.
    for (const char* name : {"sounds/a.wav", "A.WAV", "a.wav", "other/dir\\A.wav"}) {
      EXPECT_EQ(OpenAndRead(fs.Get(), name), "wave") << kind.name << " " << name;
    }
    // A name whose only separator is its first character is looked up whole.
    EXPECT_EQ(OpenAndRead(fs.Get(), "/b.ogg"), "<none>") << kind.name;
    EXPECT_EQ(OpenAndRead(fs.Get(), "B.OGG"), "vorbis") << kind.name;
  }
}

TEST_F(ArchiveTest, FullPathArchivesUseThePathTable) {
  const std::string path =
      dir_.Write("full.pack", IndexedArchiveWriter().File("sounds/a.wav", "wave").Build()).string();
  auto* fs = fs_.Get();
  // The third argument chooses lookup by bare file name. With false the directory belongs to the
  // name, so a.wav alone finds nothing below.
  ASSERT_EQ(fs->AddArchive(path.c_str(), true, false, true), 0);
  EXPECT_EQ(OpenAndRead(fs, "sounds/a.wav"), "wave");
  EXPECT_EQ(OpenAndRead(fs, "SOUNDS/A.WAV"), "wave");  // the hash folds case
  EXPECT_EQ(OpenAndRead(fs, "a.wav"), "<none>");
  // Without a path table the archive is invalid in this mode, valid with file names.
  const std::string namesOnly =
      dir_.Write("names.pack", IndexedArchiveWriter().File("sounds/a.wav", "wave").WithoutPathTable().Build()).string();
  EXPECT_EQ(fs->AddArchive(namesOnly.c_str(), true, false, true), -1);
  EXPECT_EQ(fs->AddArchive(namesOnly.c_str(), true, true, true), 0);
}

TEST_F(ArchiveTest, ZipStyleKeysAndEntries) {
  auto* fs = fs_.Get();
  // Entries named with '\\' keep them in their key, while lookups strip at '\\' too: not found.
  const std::string backslash =
      dir_.Write("bs.zet", ZetArchiveWriter().File("dir\\c.wav", "C").BuildEndIndex()).string();
  ASSERT_EQ(fs->AddArchive(backslash.c_str(), true, true, true), 0);
  EXPECT_EQ(OpenAndRead(fs, "dir\\c.wav"), "<none>");
  EXPECT_EQ(OpenAndRead(fs, "c.wav"), "<none>");
  // Two entries with one key: the later wins, in both forms; the count is of keys.
  for (bool endIndex : {true, false}) {
    testkit::FreshPellFileSystem fresh;
    ZetArchiveWriter writer;
    // Both same.wav entries get one key once the directory is stripped and the case folded; z.wav
    // is there as an entry with a key of its own.
    writer.File("x/same.wav", "early").File("y/SAME.wav", "late").File("z.wav", "z");
    const std::string path =
        dir_.Write("dup.zip", endIndex ? writer.BuildEndIndex() : writer.BuildLocalHeaders()).string();
    ASSERT_EQ(fresh->AddArchive(path.c_str(), true, true, true), 0);
    EXPECT_EQ(OpenAndRead(fresh.Get(), "same.wav"), "late") << endIndex;
    pell::ArchiveInfo info;
    // The information text belongs to the indexed form, so false is expected here although archive
    // 0 exists.
    EXPECT_FALSE(fresh->GetArchiveInfoAt(0, &info));
  }
  // A compressed entry is not found in its archive; the search goes on in the next.
  testkit::FreshPellFileSystem fresh;
  const std::string packed =
      dir_.Write("packed.zet", ZetArchiveWriter().File("m.wav", "deflated?", 8).BuildEndIndex()).string();
  const std::string plain = dir_.Write("plain.pack", IndexedArchiveWriter().File("m.wav", "plain").Build()).string();
  ASSERT_EQ(fresh->AddArchive(packed.c_str(), true, true, true), 0);
  EXPECT_EQ(OpenAndRead(fresh.Get(), "m.wav"), "<none>");
  // The packed archive stays registered, so this lookup has to get past its compressed m.wav to
  // reach the plain one.
  ASSERT_EQ(fresh->AddArchive(plain.c_str(), true, true, true), 0);
  EXPECT_EQ(OpenAndRead(fresh.Get(), "m.wav"), "plain");
}

TEST_F(ArchiveTest, ZipArchiveKeepsLocalHeaderFields) {
  const std::string path =
      dir_.Write("h.zip", ZetArchiveWriter().File("Music/Loop.WAV", Pattern(70), 0, 3).BuildLocalHeaders(true))
          .string();
  auto* fs = fs_.Get();
  ASSERT_EQ(fs->AddArchive(path.c_str(), true, true, true), 0);
  // Reached through a fresh archive object to read the stored record.
  pell::FileInterface* file = fs->OpenFile(path.c_str(), pell::kPellOpenRead);
  ASSERT_NE(file, nullptr);
  pell::ZipArchive zip(file, FileSegment{}, true, true, "h");
  // Closed before the queries on purpose: the constructor has already read the headers, and
  // FindEntry answers from the entries kept in memory.
  fs->CloseFile(file);
  ASSERT_TRUE(zip.IsValid());
  EXPECT_FALSE(zip.UsesEndIndex());
  const pell::ZipEntry* entry = zip.FindEntry("loop.wav");
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name.CStr(), "music/loop.wav");
  // The directory part "music/" takes 6 characters, so the name from index 6 on is loop.wav, the
  // part that the lookup matched.
  EXPECT_EQ(entry->fileNameStart, 6u);
  EXPECT_EQ(entry->flags, 8u);
  EXPECT_EQ(entry->compressedSize, 70u);
  EXPECT_EQ(entry->uncompressedSize, 70u);
  EXPECT_EQ(entry->extraLength, 3u);
  // This is 59: 30 bytes of fixed header, 14 of name, 3 of extra field and 12 more that lie before
  // the data in this archive. The read below then checks that the file's bytes are really reached.
  EXPECT_EQ(entry->dataOffset, 30u + 14u + 3u + 12u);
  EXPECT_EQ(OpenAndRead(fs, "loop.wav"), Pattern(70));
}

TEST_F(ArchiveTest, TheHeaderWalkReadsAnArchiveThatPythonsZipfileWrote) {
  auto* fs = fs_.Get();
  const std::string stored = testkit::ToolZipsDir() + "/tool_stored.zip";
  ASSERT_EQ(fs->AddArchive(stored.c_str(), true, true, true), 0);
  // Size and seed are enough for ToolBytes to rebuild the expected content, so no unpacked copies
  // of the files are needed.
  struct Entry {
    const char* name;
    std::size_t size;
    int seed;
  };
  for (const Entry& e : {Entry{"data/small.bin", 100, 1}, Entry{"BIG.bin", 70001, 2}, Entry{"empty.bin", 0, 3},
                         Entry{"deep.txt", 5000, 4}, Entry{"top.txt", 1234, 5}}) {
    EXPECT_EQ(OpenAndRead(fs, e.name), testkit::ToolBytes(e.size, e.seed)) << e.name;
  }
  // Deflated entries are listed but cannot be opened.
  testkit::FreshPellFileSystem fresh;
  const std::string deflated = testkit::ToolZipsDir() + "/tool_deflated.zip";
  ASSERT_EQ(fresh->AddArchive(deflated.c_str(), true, true, true), 0);
  EXPECT_EQ(OpenAndRead(fresh.Get(), "big.bin"), "<none>");
}

TEST_F(ArchiveTest, FolderArchivesOpenLooseFilesDirectly) {
  dir_.Write("loose/a.wav", "A");
  dir_.Write("loose/deep/b.wav", "B");
  // The null at the end is counted in the 3 given to AddFolderArchive, which must accept the list
  // all the same.
  const char* names[] = {"a.wav", "deep/b.wav", nullptr};
  auto* fs = fs_.Get();
  // "loose" is a relative path, and the pushed directory is what it is resolved against, as the
  // container path below shows.
  ASSERT_EQ(fs->PushDirectory(dir_.Str().c_str()), 0);
  ASSERT_EQ(fs->AddFolderArchive("loose", 3, names, true, true), 0);
  const char* container = nullptr;
  FileSegment segment;
  // Set beforehand so that the check below proves that the lookup clears it: a folder archive
  // answers with a whole loose file, not with a window in a container.
  segment.active = true;
  ASSERT_TRUE(fs->FindInArchives("B.WAV", &container, &segment));
  EXPECT_EQ(std::string(container), dir_.Str() + "/loose/deep/b.wav");
  EXPECT_FALSE(segment.active);
  EXPECT_EQ(OpenAndRead(fs, "a.wav"), "A");
  EXPECT_EQ(OpenAndRead(fs, "other/b.wav"), "B");
  pell::FileInterface* file = fs->OpenFile("b.wav", pell::kPellOpenRead);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsSegment());
  // The file reports the name that was asked for, placed under the pushed directory, and not the
  // place of its bytes, which is loose/deep/b.wav.
  EXPECT_EQ(std::string(file->GetName()), dir_.Str() + "/b.wav");
  fs->CloseFile(file);
  // Full paths, and an empty folder path that stores "/name".
  pell::FolderArchive full("f", 2, names, true, "full");
  // In this constructor true means full paths, the opposite sense of the flag given to AddArchive.
  // The test makes no folder "f", so Find answers from the list of names alone.
  EXPECT_TRUE(full.Find("deep/b.wav", &container, &segment));
  EXPECT_STREQ(container, "f/deep/b.wav");
  EXPECT_FALSE(full.Find("b.wav", &container, &segment));
  pell::FolderArchive rooted("", 1, names, false, "rooted");
  EXPECT_TRUE(rooted.Find("a.wav", &container, &segment));
  EXPECT_STREQ(container, "/a.wav");
  EXPECT_EQ(rooted.GetFileCount(), 1);
  // A count of 0 makes an archive that finds nothing, whatever the list holds, but is still valid.
  pell::FolderArchive none("f", 0, names, false, "none");
  EXPECT_FALSE(none.Find("a.wav", &container, &segment));
  EXPECT_TRUE(none.IsValid());
}

// Malformed archives: refused (the add gives -1) or cut, never read outside what is there.
TEST_F(ArchiveTest, MalformedArchivesAreRefusedOrCut) {
  // The two files differ in length and content, so that a wrong offset or a wrong size shows in
  // what is read.
  const std::string a = Pattern(50, 1);
  const std::string b = Pattern(60, 2);
  // The three helpers each build an intact archive and let the case damage its bytes, so that a
  // case states only what it changes.
  auto indexed = [&](const std::function<void(std::string&, const IndexedArchiveWriter::Layout&)>& damage) {
    IndexedArchiveWriter w;
    std::string bytes = w.File("a.wav", a).File("b.wav", b).Info("info", 1, 2, true, true).Build();
    // The layout is asked for after Build, and tells the damage where the name table and each
    // file's data lie.
    damage(bytes, w.LastLayout());
    return bytes;
  };
  auto endIndex = [&](const std::function<void(std::string&)>& damage) {
    std::string bytes = ZetArchiveWriter().File("a.wav", a).File("b.wav", b).BuildEndIndex();
    damage(bytes);
    return bytes;
  };
  auto headers = [&](const std::function<void(std::string&)>& damage) {
    std::string bytes = ZetArchiveWriter().File("a.wav", a).File("b.wav", b).BuildLocalHeaders();
    damage(bytes);
    return bytes;
  };
  // Offsets in the end index: count at index start, then per entry length, name, offset...
  const std::size_t indexStart = a.size() + b.size();
  // The data takes 50 + 60 bytes, so the index starts at 110 and, after its 4-byte count, the
  // first entry at 114.
  const std::size_t firstEntry = indexStart + 4;
  // An entry is 4 bytes of name length, 5 of name and 18 of fixed fields, so the second starts at
  // 114 + 27 = 141. Within the fixed fields the cases below use the data offset at 0 and the size
  // at 12.
  const std::size_t secondEntry = firstEntry + 4 + 5 + 18;
  // The first header, name and data take 30 + 5 + 50 bytes, which puts the second header at 85.
  const std::size_t secondHeader = 30 + 5 + a.size();
  struct Case {
    const char* what;
    std::string bytes;
    std::int32_t added;
    std::string aReads, bReads;  // "<none>" when not found
    std::string info;            // the information text, for indexed archives
  };
  const Case cases[] = {
      {"indexed, intact", indexed([](std::string&, const auto&) {}), 0, a, b, "info"},
      {"indexed, table offset 0", indexed([](std::string& s, const auto&) { testkit::Set32(s, 24, 0); }), -1, "", "",
       ""},
      {"indexed, count beyond the archive",
       indexed([](std::string& s, const auto&) { testkit::Set32(s, 16, 0x10000000); }), -1, "", "", ""},
      {"indexed, count overflowing 32 bits",
       indexed([](std::string& s, const auto&) { testkit::Set32(s, 16, 0xFFFFFFFF); }), -1, "", "", ""},
      {"indexed, table offset beyond the file",
       indexed([](std::string& s, const auto&) { testkit::Set32(s, 24, 0xFFFFFFF0); }), -1, "", "", ""},
      {"indexed, truncated table", indexed([](std::string& s, const auto& l) { s.resize(l.nameTable + 20); }), -1, "",
       "", ""},
      {"indexed, an entry beyond the file and one running past it", indexed([&](std::string& s, const auto& l) {
         // Rows are 16 bytes, with the size at 8 and the data offset at 12. They are recognised by
         // their offset, so the test need not know which file comes first. The file a.wav then
         // starts beyond the archive and reads as empty, while b.wav claims 0xFFFFFFFF bytes and
         // is cut at the end.
         for (std::uint32_t row = l.nameTable; row < l.nameTable + 32; row += 16) {
           if (testkit::Get32(s, row + 12) == l.data.at("a.wav")) testkit::Set32(s, row + 12, 0xFFFFFF00);
           if (testkit::Get32(s, row + 12) == l.data.at("b.wav")) testkit::Set32(s, row + 8, 0xFFFFFFFF);
         }
       }),
       0, "", "@b-to-end", "info"},
      {"indexed, information beyond the archive",
       indexed([](std::string& s, const auto&) { testkit::Set32(s, 60, 0x7FFFFFFF); }), 0, a, b, ""},
      {"indexed, information without its 0 byte", indexed([](std::string& s, const auto&) { s.pop_back(); }), 0, a, b,
       "info"},
      {"indexed, header shorter than 128 bytes: an empty zip-style archive",
       std::string("Pelarch1") + std::string(100, '\0'), 0, "<none>", "<none>", ""},
      {"end index, intact", endIndex([](std::string&) {}), 0, a, b, ""},
      {"end index, total of 8", endIndex([](std::string& s) { testkit::Set32(s, s.size() - 4, 8); }), -1, "", "", ""},
      {"end index, total beyond the file",
       endIndex([](std::string& s) { testkit::Set32(s, s.size() - 4, static_cast<std::uint32_t>(s.size() + 1)); }), -1,
       "", "", ""},
      {"end index, total of 2^32 - 1", endIndex([](std::string& s) { testkit::Set32(s, s.size() - 4, 0xFFFFFFFF); }),
       -1, "", "", ""},
      {"end index, count far above the entries",
       endIndex([&](std::string& s) { testkit::Set32(s, indexStart, 0x7FFFFFFF); }), 0, a, b, ""},
      {"end index, a name of 1024 bytes ends it",
       endIndex([&](std::string& s) { testkit::Set32(s, secondEntry, 1024); }), 0, a, "<none>", ""},
      {"end index, a name running into the tag",
       endIndex([&](std::string& s) { testkit::Set32(s, secondEntry, 1000); }), 0, a, "<none>", ""},
      {"end index, an entry's data beyond the file",
       endIndex([&](std::string& s) { testkit::Set32(s, firstEntry + 4 + 5, 0x7FFFFFF0); }), 0, "", b, ""},
      {"end index, an entry's size beyond the file",
       endIndex([&](std::string& s) { testkit::Set32(s, secondEntry + 4 + 5 + 12, 0xFFFFFFFF); }), 0, a, "@b-to-end",
       ""},
      {"end index in a file of 6 bytes: an empty header walk", std::string("ZET_\x06\0", 6), 0, "<none>", "<none>", ""},
      {"local headers, intact", headers([](std::string&) {}), 0, a, b, ""},
      {"local headers, a header cut short", headers([&](std::string& s) { s.resize(secondHeader + 29); }), 0, a,
       "<none>", ""},
      {"local headers, a name running past the file", headers([&](std::string& s) {
         // The low byte comes first, so the name length becomes 0x7FFF, or 32767. The walk ends at
         // this header and keeps a.wav, which it has already passed.
         s[secondHeader + 26] = '\xFF';
         s[secondHeader + 27] = '\x7F';
       }),
       0, a, "<none>", ""},
      {"local headers, an extra field running past the file", headers([&](std::string& s) {
         // An extra field of 65535 bytes would put the start of the data past the end, so the
         // entry is dropped and not cut.
         s[secondHeader + 28] = '\xFF';
         s[secondHeader + 29] = '\xFF';
       }),
       0, a, "<none>", ""},
      {"local headers, data running past the file", headers([&](std::string& s) {
         // The data does start inside the file here, so the entry is kept and its size cut. It is
         // the last thing in the archive, so the cut leaves exactly b.
         testkit::Set32(s, secondHeader + 18, 0xFFFFFFF0);
         testkit::Set32(s, secondHeader + 22, 0xFFFFFFF0);
       }),
       0, a, b, ""},
      {"local headers, sizes beyond 32-bit positions", headers([&](std::string& s) {
         // The data starts at 35, so the next header would lie at 35 + 4294967295. In 32 bits that
         // wraps to 34 and would send the walk back into the first entry. The walk must end
         // instead: b.wav is never reached, and a.wav reads on to the end of the file.
         testkit::Set32(s, 18, 0xFFFFFFFF);
         testkit::Set32(s, 22, 0x7FFFFFFF);
       }),
       0, "@a-to-end", "<none>", ""},
  };
  for (const Case& c : cases) {
    // Declared outside the inner block, so that the file system is gone when the live blocks are
    // counted and whatever remains is a leak.
    testkit::CountingPellMemory memory;
    {
      testkit::FreshPellFileSystem fs;
      const std::string path = dir_.Write("case.bin", c.bytes).string();
      EXPECT_EQ(fs->AddArchive(path.c_str(), true, true, true), c.added) << c.what;
      if (c.added != 0) {
        EXPECT_EQ(fs->GetArchiveCount(), 0) << c.what;
        // The refusal has to come before any table is reserved: a count of 0x10000000 rows of 16
        // bytes would ask for 4 GiB on the word of a damaged header.
        EXPECT_EQ(memory.SiteCount("pell_linear_allocator", "Allocate"), 0u) << c.what << ": nothing reserved";
        EXPECT_LT(memory.LiveBytes(), 4096u) << c.what;
        continue;
      }
      auto expected = [&](const std::string& e, const std::string& name) {
        // With its size cut only by the end of the file, b.wav reads its own bytes and then
        // everything stored after them, index included.
        if (e == "@b-to-end") return c.bytes.substr(c.bytes.find(b));
        // The data of a.wav starts after the 30-byte header and the 5-byte name, so the rest of
        // the file from 35 is expected.
        if (e == "@a-to-end") return c.bytes.substr(30 + 5);
        (void)name;
        return e;
      };
      EXPECT_EQ(OpenAndRead(fs.Get(), "a.wav"), expected(c.aReads, "a.wav")) << c.what;
      EXPECT_EQ(OpenAndRead(fs.Get(), "b.wav"), expected(c.bReads, "b.wav")) << c.what;
      pell::ArchiveInfo info;
      // An archive without information and one with an empty text both satisfy an expected "".
      if (fs->GetArchiveInfoAt(0, &info)) {
        EXPECT_EQ(std::string(info.text), c.info) << c.what;
      } else {
        EXPECT_EQ(c.info, "") << c.what;
      }
    }
    EXPECT_EQ(memory.LiveBlocks(), 0u) << c.what << ": " << memory.LiveSites();
  }
}

}  // namespace
