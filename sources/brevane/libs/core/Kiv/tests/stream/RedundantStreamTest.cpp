// Redundant save files: several CRC-guarded copies, the first intact one read back.
#include <gtest/gtest.h>

#include "StreamCases.h"
#include "stream/RedundantStream.h"
#include "testkit/LogCapture.h"

using namespace streamcases;

namespace {

// Writes saves as several guarded copies and reads them back after damage. WriteCopies returns the
// bytes of a finished file, the tests change or cut them, and ReadBack returns what a reader makes
// of the result. A file of n copies holds 2n + 5 headers and n data blocks, each block a marker
// followed by the data. When no copy proves intact, the reader hands out the whole file as plain
// data, unless it is told to require a copy.
std::string WriteCopies(const std::string& data, std::uint32_t copies) {
  kiv::MemoryStream file;
  kiv::RedundantStream writer(&file, copies);
  EXPECT_TRUE(writer.Open());
  writer.Write(data.data(), static_cast<std::uint32_t>(data.size()));
  writer.Close();
  return std::string(reinterpret_cast<const char*>(file.Content().data), file.GetSize());
}

// A failed Open gives a text of its own, so it cannot be taken for empty content. The result is
// cut to what Read returned, so a short read shows up as a wrong length.
std::string ReadBack(const std::string& file) {
  kiv::MemoryStream stored(file.data(), static_cast<std::uint32_t>(file.size()));
  kiv::RedundantStream reader(&stored);
  if (!reader.Open()) return "<not open>";
  std::string out(reader.GetSize(), '\0');
  out.resize(reader.Read(out.data(), static_cast<std::uint32_t>(out.size())));
  reader.Close();
  return out;
}

// A signature of 44 words, then the CRC and the size of the data at 4 bytes each: 176 + 4 + 4 =
// 184.
constexpr std::size_t kHeader = 184;
// A signature of 36 words, 36 * 4 = 144 bytes, in front of each copy of the data.
constexpr std::size_t kMarker = 144;

TEST(RedundantStreamTest, FourCopiesHaveTheExactLayout) {
  const std::string data = Bytes(1000, 3);
  const std::string file = WriteCopies(data, 4);
  // 13 headers and 4 blocks: 13 * 184 + 4 * (144 + 1000) = 2392 + 4576 = 6968.
  ASSERT_EQ(file.size(), 6968u);
  const std::uint32_t* header = kiv::RedundantStream::HeaderMarker();
  const std::uint32_t* marker = kiv::RedundantStream::DataMarker();
  EXPECT_EQ(header[0], 0x5005713Cu);
  EXPECT_EQ(header[43], 0x67DD4ACCu);
  EXPECT_EQ(marker[0], 0x81BE16CDu);
  EXPECT_EQ(marker[35], 0x23D967BFu);
  // Walk the blocks: header, header, then 3 x (data, header, header), 5 headers, data.
  std::string head(reinterpret_cast<const char*>(header), 176);
  kiv::MemoryViewStream view(data.data(), 1000);
  // The CRC covers the data alone, without the marker before it.
  const std::uint32_t crc = kiv::stream::Crc32(view, 1000);
  head.append(reinterpret_cast<const char*>(&crc), 4);
  const std::uint32_t size = 1000;
  head.append(reinterpret_cast<const char*>(&size), 4);
  const std::string block = std::string(reinterpret_cast<const char*>(marker), kMarker) + data;
  const std::string expected = head + head + block + head + head + block + head + head + block + head + head + head +
                               head + head + head + head + block;
  EXPECT_EQ(file, expected);
  EXPECT_TRUE(ReadBack(file) == data);
}

TEST(RedundantStreamTest, CopyCountsAreClamped) {
  testkit::LogCapture log;
  // One copy is raised to two: 9 * 184 + 2 * 145 = 1656 + 290 = 1946 bytes.
  EXPECT_EQ(WriteCopies("x", 1).size(), (2 * 2 + 5) * kHeader + 2 * (kMarker + 1));
  EXPECT_TRUE(log.Contains("RedundantStream can save from 2 to 100 copies. Requested 1 which was clamped to 2"));
  EXPECT_EQ(WriteCopies("x", 150).size(), (2 * 100 + 5) * kHeader + 100 * (kMarker + 1));
  EXPECT_TRUE(log.Contains("Requested 150 which was clamped to 100"));
  log.Clear();
  kiv::MemoryStream sink;
  kiv::RedundantStream ok(&sink, 7);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(RedundantStreamTest, ReadsThroughDamage) {
  const std::string data = Bytes(1000, 4);
  const std::string file = WriteCopies(data, 4);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string firstBlock = file;
  // Byte 368 + 144 + 500 = 1012 is byte 500 of the first copy's data. Its CRC no longer matches,
  // so the reader has to go on to a later copy.
  firstBlock[2 * kHeader + kMarker + 500] ^= 0x01;
  std::string twoHeaders = file;
  twoHeaders[10] ^= 0x10;
  twoHeaders[kHeader + 10] ^= 0x10;
  // Both signatures stay whole here, so the headers are still recognised, but neither describes
  // the data that follows them.
  std::string headerValues = file;
  headerValues[176] ^= 0x01;            // CRC of the first header
  headerValues[kHeader + 180] ^= 0x01;  // size of the second
  std::string firstMarker = file;
  firstMarker[2 * kHeader + 3] ^= 0x01;
  // The two cut files still begin with two headers and one whole block, which is enough to restore
  // the data.
  const Case cases[] = {
      {"first data block changed", firstBlock},
      {"first two headers damaged", twoHeaders},
      {"first two headers' values damaged", headerValues},
      {"first data marker damaged", firstMarker},
      {"cut after the first data block", file.substr(0, 2 * kHeader + kMarker + 1000)},
      {"cut inside the second copy", file.substr(0, 2 * kHeader + kMarker + 1000 + 300)},
  };
  for (const Case& c : cases) EXPECT_TRUE(ReadBack(c.bytes) == data) << c.what;
}

TEST(RedundantStreamTest, FilesWithoutAnIntactCopyReadAsPlainData) {
  const std::string plain = "plain save data without any markers";
  EXPECT_EQ(ReadBack(plain), plain);
  const std::string data = Bytes(500, 5);
  std::string ruined = WriteCopies(data, 2);
  ruined[2 * kHeader + kMarker + 7] ^= 1;  // first data block
  // The file ends with a data block, so the last copy's data starts 500 bytes before the end. With
  // only two copies, no intact one is left.
  ruined[ruined.size() - 500 + 7] ^= 1;    // last data block
  // Both data blocks damaged: the whole file, markers included, is the content.
  EXPECT_TRUE(ReadBack(ruined) == ruined);
  kiv::MemoryStream stored(ruined.data(), static_cast<std::uint32_t>(ruined.size()));
  kiv::RedundantStream strict(&stored);
  // Open decides between a copy and plain data, so the flag has to be set before it. The same
  // bytes were accepted as plain content just above.
  strict.SetRequireCopy(true);
  EXPECT_FALSE(strict.Open());
  EXPECT_EQ(ReadBack(""), "");
}

TEST(RedundantStreamTest, HugeCopiesAreNotTrusted) {
  const std::string data(32000000, 'z');
  const std::string file = WriteCopies(data, 2);
  ASSERT_EQ(file.size(), 9 * kHeader + 2 * (kMarker + data.size()));
  kiv::MemoryStream stored(file.data(), static_cast<std::uint32_t>(file.size()));
  kiv::RedundantStream reader(&stored);
  ASSERT_TRUE(reader.Open());
  // Both copies are intact, yet at this size the file is read as plain data: 1656 + 2 * 32000144 =
  // 64001944 bytes instead of 32000000.
  EXPECT_EQ(reader.GetSize(), file.size());
  reader.Close();
}

TEST(RedundantStreamTest, WritingFailuresAndIdleOperations) {
  testkit::LogCapture log;
  // Saving no data leaves the file empty, without headers or markers, even with three copies asked
  // for.
  EXPECT_EQ(WriteCopies("", 3), "");
  {
    kiv::RedundantStream orphan(static_cast<kiv::IWritableStream*>(nullptr), 2);
    orphan.Open();
    orphan.Write("abc", 3);
    orphan.Close();
  }
  EXPECT_TRUE(log.Contains("No writing stream specified to RedundantStream. 3 bytes lost."));
  testkit::TempDir dir;
  kiv::FileStream unopenable(Path(dir.Path() / "no" / "such" / "file"), kiv::FileStream::kWrite);
  kiv::RedundantStream blocked(&unopenable, 2);
  blocked.Open();
  // The missing folder keeps the file from opening, and the four bytes written here are the ones
  // the message reports as lost.
  blocked.Write("abcd", 4);
  blocked.Close();
  EXPECT_TRUE(log.Contains("Writing stream cannot be started. 4 bytes lost."));

  kiv::MemoryStream empty;
  // This reader is never opened, so reads, writes and mapping give 0 or null.
  kiv::RedundantStream idle(static_cast<kiv::IStream*>(&empty));
  char c;
  EXPECT_EQ(idle.Read(&c, 1), 0u);
  EXPECT_EQ(idle.GetSize(), 0u);
  EXPECT_TRUE(idle.IsModified());
  EXPECT_FALSE(idle.IsValid());
  EXPECT_EQ(idle.Map(1), nullptr);
  EXPECT_EQ(idle.Write("x", 1), 0u);
  EXPECT_FALSE(kiv::RedundantStream::MatchSignature(empty, nullptr, 4));
  EXPECT_TRUE(log.Contains("Bad signature specified."));
  EXPECT_STREQ(idle.GetTypeName(), "RedundantStream");
}

TEST(RedundantStreamTest, WritesToAFileAndReadsItBack) {
  testkit::TempDir dir;
  const kiv::String path = Path(dir.Path() / "save.dat");
  const std::string data = Bytes(20000, 6);
  {
    // The inner scope ends the writing stream before the same file is opened for reading.
    kiv::FileStream out(path, kiv::FileStream::kWrite);
    kiv::RedundantStream writer(&out, 3);
    writer.Open();
    writer.Write(data.data(), 20000);
    writer.Close();
  }
  kiv::FileStream in(path);
  kiv::RedundantStream reader(&in);
  ASSERT_TRUE(reader.Open());
  std::string got(reader.GetSize(), '\0');
  ASSERT_EQ(reader.Read(got.data(), static_cast<std::uint32_t>(got.size())), 20000u);
  EXPECT_EQ(got, data);
  reader.Close();
  // The test never opened the file stream itself; the reader did so in its own Open, and its Close
  // has to close the file again.
  EXPECT_FALSE(in.IsOpen());
}

}  // namespace
