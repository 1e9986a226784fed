// Stream files: the exact bytes of a record, the reader's answer to each kind of damage (reading on
// past a damaged record), the writer cutting off a torn tail so appends after a kill read back, the
// caps that keep a hostile size or an inflation bomb from allocating, and the writer's codes and
// roll-back when an append fails part-way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TrackingTestSupport.h"
#include "core/Crc32.h"
#include "sdkutils/Compression.h"
#include "testkit/TempDir.h"
#include "tracking/Stream.h"

namespace {

using trackingtest::Bytes;
using trackingtest::ReadStream;

class StreamFileTest : public testkit::TempDirTest {
 protected:
  std::string PathOf(const std::string& name) const { return (dir_.Path() / name).string(); }

  // Writes the payloads as records through a writer; answers the file's bytes.
  std::string WriteRecords(const std::string& name, const std::vector<std::string>& payloads) {
    vtotv3::StreamWriter writer(PathOf(name));
    EXPECT_TRUE(writer.Open());
    for (const std::string& payload : payloads) EXPECT_EQ(writer.Write(Bytes(payload)).code, 0) << payload;
    return Raw(name);
  }
  std::string Raw(const std::string& name) const { return dir_.Read(name); }
  void Put(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }

  static void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  }
};

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

TEST_F(StreamFileTest, OneRecordOfAbcHasTheseBytesAndReadsBack) {
  const std::string file = WriteRecords("abc.bin", {"abc"});
  // Header (magic 0x210688, version 1), size 11, CRC-32 of the zlib bytes, zlib level 9 of "abc".
  EXPECT_EQ(Hex(file),
            "8806210000000000"
            "0100000000000000"
            "0b000000"
            "baccd81d"
            "78da4b4c4a0600024d0127");
  vtotv3::StreamReader reader(PathOf("abc.bin"));
  reader.Open();
  std::vector<std::uint8_t> bytes;
  const vtotv3::StreamStatus first = reader.Read(bytes);
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.message, "Success!");
  EXPECT_EQ(trackingtest::Text(bytes), "abc");
  EXPECT_EQ(reader.LastRecordEnd(), file.size());
  bytes.clear();
  const vtotv3::StreamStatus end = reader.Read(bytes);
  EXPECT_EQ(end.code, vtotv3::kReaderNoData);
  EXPECT_EQ(end.message, "[Reader]: (!) No data found!");
  EXPECT_EQ(reader.Read(bytes).code, vtotv3::kReaderFailBit) << "the end also sets the fail state";

  // A later writer appends without a second header; the file is private.
  const std::string two = WriteRecords("abc.bin", {"abc"});
  EXPECT_EQ(two.size(), 16u + 2 * 19u);
  EXPECT_EQ(two.substr(16), file.substr(16) + file.substr(16));
  struct stat st {};
  ASSERT_EQ(::stat(PathOf("abc.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StreamFileTest, DamagedFilesGiveTheirCodeAndADamagedRecordCostsOnlyItself) {
  const std::string good = WriteRecords("good.bin", {"one", "two", "three"});
  const std::size_t second = 16 + 8 + 11;  // each of "one" and "two" packs into 11 bytes
  ASSERT_EQ(ReadStream(PathOf("good.bin")).payloads, (std::vector<std::string>{"one", "two", "three"}));
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
    std::vector<std::string> payloads;
    std::vector<int> skipped;
    int lastCode;
  };
  const std::vector<Case> cases = {
      {"empty", [](std::string) { return std::string(); }, {}, {}, vtotv3::kReaderMagicRead},
      {"short header", [](std::string f) { return f.substr(0, 5); }, {}, {}, vtotv3::kReaderMagicRead},
      {"bad magic",
       [](std::string f) {
         f[0] = 0x11;
         return f;
       },
       {},
       {},
       vtotv3::kReaderMagicMismatch},
      {"version 2",
       [](std::string f) {
         f[8] = 2;
         return f;
       },
       {},
       {},
       vtotv3::kReaderVersionMismatch},
      {"no version", [](std::string f) { return f.substr(0, 12); }, {}, {}, vtotv3::kReaderVersionRead},
      {"flipped data byte",
       [&](std::string f) {
         f[second + 8 + 4] ^= 0x40;
         return f;
       },
       {"one", "three"},
       {vtotv3::kReaderChecksum},
       vtotv3::kReaderNoData},
      {"size past the end",
       [&](std::string f) {
         PutU32(f, second + 19, 1000);
         return f;
       },
       {"one", "two"},
       {},
       vtotv3::kReaderSize},
      // A damaged size in the middle costs the bytes up to the next whole record, never the
      // records after it.
      {"middle size past the end",
       [&](std::string f) {
         PutU32(f, second, 1000);
         return f;
       },
       {"one", "three"},
       {},
       vtotv3::kReaderNoData},
      {"first size too long but inside the file",
       [&](std::string f) {
         PutU32(f, 16, 20);
         return f;
       },
       {"two", "three"},
       {vtotv3::kReaderChecksum},
       vtotv3::kReaderNoData},
      {"checksum of broken zlib",
       [&](std::string f) {
         f[second + 8] = 0;  // not a zlib header any more; the checksum follows the damage
         const std::uint32_t crc = kiv::Crc32(f.data() + second + 8, 11);
         PutU32(f, second + 4, crc);
         return f;
       },
       {"one", "three"},
       {vtotv3::kReaderUnzipFailed},
       vtotv3::kReaderNoData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("damaged.bin", c.damage(good));
    const trackingtest::StreamContent content = ReadStream(PathOf("damaged.bin"));
    EXPECT_EQ(content.payloads, c.payloads);
    EXPECT_EQ(content.skipped, c.skipped);
    EXPECT_EQ(content.lastCode, c.lastCode);
  }
}

TEST_F(StreamFileTest, AFileCutAnywhereInItsLastRecordTakesAppendsAfterItsGoodRecords) {
  const std::string good = WriteRecords("good.bin", {"one", "two", "three"});
  const std::size_t lastStart = 16 + 2 * 19;
  for (std::size_t cut = 1; cut < good.size(); ++cut) {
    if (cut > 16 && cut < lastStart) continue;  // the cuts that matter: in the header or the last record
    SCOPED_TRACE("cut at " + std::to_string(cut));
    Put("cut.bin", good.substr(0, cut));
    const trackingtest::StreamContent before = ReadStream(PathOf("cut.bin"));
    if (cut >= lastStart) {
      EXPECT_EQ(before.payloads, (std::vector<std::string>{"one", "two"}));
      EXPECT_TRUE(before.lastCode == vtotv3::kReaderNoData || before.lastCode == vtotv3::kReaderSize)
          << before.lastCode;
    }
    WriteRecords("cut.bin", {"four"});
    const trackingtest::StreamContent after = ReadStream(PathOf("cut.bin"));
    const std::vector<std::string> expected =
        cut >= lastStart ? std::vector<std::string>{"one", "two", "four"} : std::vector<std::string>{"four"};
    EXPECT_EQ(after.payloads, expected);
    EXPECT_TRUE(after.skipped.empty());
    EXPECT_EQ(after.lastCode, vtotv3::kReaderNoData);
  }
}

TEST_F(StreamFileTest, AWriterCutsATornTailWhereTheReaderSeesItAndKeepsNoRecordFromInsideAnother) {
  // A record whose checksum holds but whose bytes do not inflate costs the reader that record only;
  // the whole record its bytes happen to hold is never read. Then a record a kill left short.
  const std::string file = WriteRecords("parts.bin", {"r0", "r1"});
  const std::string header = file.substr(0, 16);
  const std::size_t record = (file.size() - 16) / 2;
  const std::string r0 = file.substr(16, record);
  const std::string inner = WriteRecords("inner.bin", {"inner"}).substr(16);
  std::string opaque = std::string(2, '\0') + inner + std::string(3, '\0');
  std::string undecodable(8, '\0');
  PutU32(undecodable, 0, static_cast<std::uint32_t>(opaque.size()));
  PutU32(undecodable, 4, kiv::Crc32(opaque.data(), opaque.size()));
  undecodable += opaque;
  Put("queue.bin", header + r0 + undecodable + file.substr(16 + record, 12));

  const trackingtest::StreamContent before = ReadStream(PathOf("queue.bin"));
  EXPECT_EQ(before.payloads, (std::vector<std::string>{"r0"}));
  EXPECT_EQ(before.skipped, (std::vector<int>{vtotv3::kReaderUnzipFailed}));
  WriteRecords("queue.bin", {"new"});
  const trackingtest::StreamContent after = ReadStream(PathOf("queue.bin"));
  EXPECT_EQ(after.payloads, (std::vector<std::string>{"r0", "new"}));
  EXPECT_EQ(after.skipped, before.skipped);
  EXPECT_EQ(after.lastCode, vtotv3::kReaderNoData);
}

TEST_F(StreamFileTest, AHugeSizeIsRefusedBeforeAnyBufferIsMade) {
  std::string file = WriteRecords("huge.bin", {"abc"}).substr(0, 16);
  file += std::string(8, '\0');
  PutU32(file, 16, 0xFFFFFFF0u);
  file += std::string(16, 'x');
  ASSERT_EQ(file.size(), 40u);
  Put("huge.bin", file);
  vtotv3::StreamReader reader(PathOf("huge.bin"));
  reader.Open();
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(reader.Read(bytes).code, vtotv3::kReaderSize);
  EXPECT_EQ(reader.FrameCapacity(), 0u);
  EXPECT_TRUE(bytes.empty());

  // Also past the record cap when the file really is that long (sparse).
  std::string capped = file.substr(0, 24);
  PutU32(capped, 16, static_cast<std::uint32_t>(vtotv3::kMaxRecordBytes + 1));
  Put("capped.bin", capped);
  std::filesystem::resize_file(PathOf("capped.bin"), 24 + vtotv3::kMaxRecordBytes + 1);
  vtotv3::StreamReader large(PathOf("capped.bin"));
  large.Open();
  EXPECT_EQ(large.Read(bytes).code, vtotv3::kReaderSize);
  EXPECT_EQ(large.FrameCapacity(), 0u);
}

TEST_F(StreamFileTest, AnInflationBombStopsAtThePayloadCapAndTheNextRecordStillReads) {
  std::vector<std::uint8_t> bomb;
  ASSERT_EQ(sdkutils::Deflate(std::vector<std::uint8_t>(vtotv3::kMaxPayloadBytes + 1, 0), bomb, 9), 0);
  std::vector<std::uint8_t> file;
  vtotv3::AppendStreamHeader(file);
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(bomb.size() >> (8 * i)));
  const std::uint32_t crc = kiv::Crc32(bomb.data(), bomb.size());
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  file.insert(file.end(), bomb.begin(), bomb.end());
  ASSERT_EQ(vtotv3::AppendRecord(Bytes("after"), file).code, 0);
  Put("bomb.bin", std::string(file.begin(), file.end()));

  vtotv3::StreamReader reader(PathOf("bomb.bin"));
  reader.Open();
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(reader.Read(bytes).code, vtotv3::kReaderUnzipFailed);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(reader.Read(bytes).code, 0);
  EXPECT_EQ(trackingtest::Text(bytes), "after");

  // A reader given smaller caps stops earlier, at the same codes.
  WriteRecords("small.bin", {std::string(3000, 'q'), "ok"});
  vtotv3::StreamReader capped(PathOf("small.bin"));
  capped.SetLimits({vtotv3::kMaxRecordBytes, 2999});
  capped.Open();
  bytes.clear();
  EXPECT_EQ(capped.Read(bytes).code, vtotv3::kReaderUnzipFailed);
  EXPECT_EQ(capped.Read(bytes).code, 0);
  EXPECT_EQ(trackingtest::Text(bytes), "ok");
  vtotv3::StreamReader sized(PathOf("small.bin"));
  sized.SetLimits({10, vtotv3::kMaxPayloadBytes});
  sized.Open();
  bytes.clear();
  EXPECT_EQ(sized.Read(bytes).code, vtotv3::kReaderSize);
  EXPECT_EQ(sized.FrameCapacity(), 0u);

  // The writer refuses such a payload and writes nothing.
  vtotv3::StreamWriter writer(PathOf("refused.bin"));
  ASSERT_TRUE(writer.Open());
  EXPECT_EQ(writer.Write(std::vector<std::uint8_t>(vtotv3::kMaxPayloadBytes + 1, 0)).code, vtotv3::kWriterZipFailed);
  EXPECT_EQ(writer.Write({}).code, vtotv3::kWriterZipFailed) << "an empty payload does not compress";
  EXPECT_EQ(std::filesystem::file_size(PathOf("refused.bin")), 0u);
}

TEST_F(StreamFileTest, AnAppendThatFailsPartWayGivesItsCodeAndRollsBack) {
  // How many bytes of the header and record land before the write fails, and the code.
  struct Case {
    bool emptyFile;
    std::size_t landed;
    int code;
  };
  const std::vector<Case> cases = {
      {true, 0, vtotv3::kWriterMagicWrite},     {true, 9, vtotv3::kWriterVersionWrite},
      {true, 18, vtotv3::kWriterSizeWrite},     {false, 0, vtotv3::kWriterSizeWrite},
      {false, 5, vtotv3::kWriterChecksumWrite}, {false, 12, vtotv3::kWriterDataWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.landed) + (c.emptyFile ? " into an empty file" : " after a record"));
    std::filesystem::remove(PathOf("failing.bin"));
    if (!c.emptyFile) WriteRecords("failing.bin", {"kept"});
    const std::string before = c.emptyFile ? std::string() : Raw("failing.bin");
    vtotv3::StreamWriter writer(PathOf("failing.bin"));
    ASSERT_TRUE(writer.Open());
    std::size_t left = c.landed;
    writer.SetIo({[&left](int fd, const void* data, std::size_t size) -> ssize_t {
                    if (left == 0) {
                      errno = ENOSPC;
                      return -1;
                    }
                    const std::size_t give = std::min(left, size);
                    left -= give;
                    return ::write(fd, data, give);
                  },
                  [](int fd, off_t length) { return ::ftruncate(fd, length); }});
    const vtotv3::StreamStatus failed = writer.Write(Bytes("lost"));
    EXPECT_EQ(failed.code, c.code);
    EXPECT_EQ(writer.Write(Bytes("refused")).code, vtotv3::kWriterFailBit) << "a failed writer stays failed";
    writer.SetIo({[](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
                  [](int fd, off_t length) { return ::ftruncate(fd, length); }});
    ASSERT_TRUE(writer.RollBack());
    EXPECT_EQ(Raw("failing.bin"), before);
    EXPECT_EQ(writer.Write(Bytes("next")).code, 0);
    const std::vector<std::string> expected =
        c.emptyFile ? std::vector<std::string>{"next"} : std::vector<std::string>{"kept", "next"};
    EXPECT_EQ(ReadStream(PathOf("failing.bin")).payloads, expected);
  }
}

TEST_F(StreamFileTest, AMissingFileCannotBeReadAndAFileOfAnotherFormatIsKeptAsideWhole) {
  vtotv3::StreamReader reader(PathOf("missing.bin"));
  reader.Open();
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(reader.Read(bytes).code, vtotv3::kReaderFailBit);

  // Appends behind a header that is not this format's could never be read back: the file goes
  // aside whole (an earlier one kept aside stays) and appends start a fresh, readable file.
  Put("other.bin.damaged", "earlier");
  Put("other.bin", std::string(64, 'z'));
  vtotv3::StreamWriter writer(PathOf("other.bin"));
  ASSERT_TRUE(writer.Open());
  EXPECT_EQ(Raw("other.bin.damaged.1"), std::string(64, 'z')) << "not cut as if it were a torn record";
  EXPECT_EQ(Raw("other.bin.damaged"), "earlier");
  ASSERT_EQ(writer.Write(Bytes("after")).code, 0);
  EXPECT_EQ(ReadStream(PathOf("other.bin")).payloads, std::vector<std::string>{"after"});
}

TEST_F(StreamFileTest, QueueFilesDamagedBeforeAnOpenKeepEveryRecordThatStillChecks) {
  // Each damage to a queue file before a writer opens it, and the records a reader then finds
  // (the writer's append "new" last): nothing good is cut, and a damaged header is salvaged from
  // the file kept aside.
  const std::vector<std::string> five = {"r0", "r1", "r2", "r3", "r4"};
  const std::string good = WriteRecords("good.bin", five);
  const std::size_t record = (good.size() - 16) / 5;
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
    std::vector<std::string> inFile;
    std::vector<std::string> aside;  // salvaged from the file kept aside
  };
  const std::vector<Case> cases = {
      {"header",
       [](std::string f) {
         f[3] ^= 0x21;
         return f;
       },
       {"new"},
       five},
      {"length field",
       [&](std::string f) {
         PutU32(f, 16 + record, 0x7fffff00u);
         return f;
       },
       {"r0", "r2", "r3", "r4", "new"},
       {}},
      {"torn tail",
       [&](std::string f) { return f.substr(0, f.size() - record / 2); },
       {"r0", "r1", "r2", "r3", "new"},
       {}},
      {"empty", [](std::string) { return std::string(); }, {"new"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"queue.bin", "queue.bin.damaged"}) std::filesystem::remove(PathOf(name));
    Put("queue.bin", c.damage(good));
    const std::size_t before = Raw("queue.bin").size();
    WriteRecords("queue.bin", {"new"});
    EXPECT_EQ(ReadStream(PathOf("queue.bin")).payloads, c.inFile);
    if (c.inFile.size() > 1) {
      EXPECT_GT(Raw("queue.bin").size(), before - record) << "no good record was cut";
    }
    std::vector<std::string> salvaged;
    if (std::filesystem::exists(PathOf("queue.bin.damaged"))) {
      vtotv3::StreamReader aside(PathOf("queue.bin.damaged"));
      aside.SetSalvage(true);
      aside.Open();
      std::vector<std::uint8_t> bytes;
      while (aside.ReadNextWhole(bytes).Ok()) salvaged.push_back(trackingtest::Text(bytes));
      EXPECT_TRUE(aside.Exhausted());
    }
    EXPECT_EQ(salvaged, c.aside);
  }
}

}  // namespace
