/*
 * Exercises the checksum table from two sides: against files in a mounted directory, where Check
 * compares and Update also records, and against memory streams, where Write and Read carry the
 * entries as bytes. Each test starts with the fixture's own empty table, so the entries it sees
 * are those it added. Most of the damaged inputs are cut from, or patched onto, bytes that Write
 * produced.
 */
#include "utils/FileChecksumTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "testkit/MountedDir.h"

namespace {

class FileChecksumTableTest : public testkit::MountedDirTest {
 protected:
  FileChecksumTable table_;
};

TEST_F(FileChecksumTableTest, UpdateThenCheck) {
  File("model.kob", "mesh v1");
  EXPECT_EQ(table_.Check("model.kob"), FileChecksumTable::kMissing);   // not listed
  EXPECT_EQ(table_.Update("model.kob"), FileChecksumTable::kMissing);  // appended
  EXPECT_EQ(table_.Check("model.kob"), FileChecksumTable::kSame);
  EXPECT_EQ(table_.Check("MODEL.KOB"), FileChecksumTable::kSame);  // names compare ignoring case
  EXPECT_EQ(table_.Update("model.kob"), FileChecksumTable::kSame);
  // Same length as the first contents, so only the bytes themselves tell the two apart.
  File("model.kob", "mesh v2");
  EXPECT_EQ(table_.Check("model.kob"), FileChecksumTable::kChanged);
  // Update reports the state it found before storing the new checksum, hence kChanged here and
  // kSame from the Check that follows.
  EXPECT_EQ(table_.Update("model.kob"), FileChecksumTable::kChanged);
  EXPECT_EQ(table_.Check("model.kob"), FileChecksumTable::kSame);
  ASSERT_EQ(table_.Entries().size(), 1u);
}

TEST_F(FileChecksumTableTest, UpdateSeesFilesAddedSinceMounting) {
  dir_.Write("late.anim", "frames");  // no refresh: Update refreshes first
  EXPECT_EQ(table_.Update("late.anim"), FileChecksumTable::kMissing);
  EXPECT_EQ(table_.Entries().size(), 1u);
}

TEST_F(FileChecksumTableTest, UnopenableFilesAreMissing) {
  EXPECT_EQ(table_.Check("nothing.kob"), FileChecksumTable::kMissing);
  // Update also returns kMissing after appending a new file, so only the empty entry list shows
  // that nothing was recorded here.
  EXPECT_EQ(table_.Update("nothing.kob"), FileChecksumTable::kMissing);
  EXPECT_TRUE(table_.Entries().empty());
}

std::string Bytes(kiv::MemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Content().data), s.GetSize());
}

TEST_F(FileChecksumTableTest, StreamFormRoundTrip) {
  table_.SetEntry("a.kob", 0x11223344u);
  table_.SetEntry("bb.kob", 0xCAFEBABEu);
  kiv::MemoryStream out;
  table_.Write(out);
  const std::string bytes = Bytes(out);
  // The count, then checksum, name length and name for each entry: 4 + 11 + 12 = 27 bytes.
  ASSERT_EQ(bytes.size(), 4u + (4 + 2 + 5) + (4 + 2 + 6));
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x44\x33\x22\x11", 4));
  // The literal is split because "\x00a" would be read as a single hex escape; the explicit 7
  // keeps the zero byte.
  EXPECT_EQ(bytes.substr(8, 7), std::string("\x05\x00"
                                            "a.kob",
                                            7));

  kiv::MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  FileChecksumTable back;
  ASSERT_TRUE(back.Read(in));
  ASSERT_EQ(back.Entries().size(), 2u);
  EXPECT_EQ(back.CompareEntry("bb.kob", 0xCAFEBABEu), FileChecksumTable::kSame);
  EXPECT_EQ(back.CompareEntry("a.kob", 1), FileChecksumTable::kChanged);
}

TEST_F(FileChecksumTableTest, EmptyTableWritesNothing) {
  kiv::MemoryStream out;
  table_.Write(out);
  EXPECT_EQ(out.GetSize(), 0u);
  // ... and reading nothing gives an empty table.
  kiv::MemoryStream in;
  // False does not always mean damage: an empty table writes no count, so reading its output back
  // also returns false.
  EXPECT_FALSE(table_.Read(in));
  EXPECT_TRUE(table_.Entries().empty());
}

TEST_F(FileChecksumTableTest, BadStreamsLeaveTheTableEmpty) {
  table_.SetEntry("a.kob", 1);
  kiv::MemoryStream good;
  table_.Write(good);
  const std::string bytes = Bytes(good);
  const std::string cases[] = {
      bytes.substr(0, 3),                                    // inside the count
      bytes.substr(0, 9),                                    // inside the pair
      bytes.substr(0, bytes.size() - 1),                     // inside the name
      std::string("\xFF\xFF\xFF\xFF", 4) + bytes.substr(4),  // count the stream cannot hold
      std::string("\x01\x00\x00\x00"
                  "\x01\x00\x00\x00"
                  "\x00\x00",
                  10),  // empty name
  };
  for (const std::string& c : cases) {
    FileChecksumTable t;
    // An entry put in beforehand shows that a failed Read also clears what the table held.
    t.SetEntry("keep.kob", 7);
    kiv::MemoryStream in(c.data(), static_cast<std::uint32_t>(c.size()));
    EXPECT_FALSE(t.Read(in));
    EXPECT_TRUE(t.Entries().empty());
  }
}

}  // namespace
