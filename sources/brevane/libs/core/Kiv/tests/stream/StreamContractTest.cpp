// The common stream contract, run over every stream class.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "StreamCases.h"

using namespace streamcases;

namespace {

// GoogleTest builds a new fixture for each test, so each gets its own folder and the fixed file
// names in the cases don't collide. The folder is a member and so outlives the stream, which is
// local to the test body.
template <class Case>
class StreamContract : public ::testing::Test {
 protected:
  Made Make(const std::string& content) { return Case::Make(content, dir_); }
  testkit::TempDir dir_;
};

using Cases = ::testing::Types<FileCase, MMapCase, MMapRangeCase, MemoryCase, MemoryViewCase, AlignedMemoryCase,
                               SubCase, EncryptedCase, AtomicCase, AssetCase, ZipStoredCase, ZipDeflatedCase,
                               ZipDescriptorCase, ZipStreamCase, RedundantCase>;
// Every TYPED_TEST below runs once per type in the list. A new stream class joins the contract by
// getting a case in StreamCases.h and an entry here.
TYPED_TEST_SUITE(StreamContract, Cases);

// 70001 is 2 * 32768 + 4465.
constexpr std::size_t kSize = 70001;  // several 32 KiB windows and an odd tail

TYPED_TEST(StreamContract, OpenCountNests) {
  Made m = this->Make(Bytes(100));
  kiv::IStream& s = *m.stream;
  EXPECT_FALSE(s.IsOpen());
  ASSERT_TRUE(s.Open());
  ASSERT_TRUE(s.Open());
  s.Close();
  EXPECT_TRUE(s.IsOpen());
  std::uint8_t b = 0;
  // Memory streams keep their position, so each part of this test seeks before it reads.
  s.Seek(10);
  EXPECT_EQ(s.ReadU8(&b), 1u);
  EXPECT_EQ(b, static_cast<std::uint8_t>(Bytes(100)[10]));
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  // A closed stream opens again (streams over files start again at 0; memory streams keep it).
  ASSERT_TRUE(s.Open());
  s.Seek(0);
  char head[4];
  ASSERT_EQ(s.Read(head, 4), 4u);
  EXPECT_EQ(std::string(head, 4), Bytes(100).substr(0, 4));
  s.Close();
}

TYPED_TEST(StreamContract, ReadsWholeContentThenNothing) {
  const std::string content = Bytes(kSize);
  Made m = this->Make(content);
  ASSERT_TRUE(m.stream->Open());
  ASSERT_EQ(m.stream->GetSize(), kSize);
  // The 16 spare bytes give the oversized request below room to write into.
  std::string got(kSize + 16, '\0');
  if constexpr (AllOrNothing<TypeParam>()) {
    EXPECT_EQ(m.stream->Read(got.data(), kSize + 16), 0u);  // too many: nothing
    // The refused request must not have moved the position, or this read of the full size would
    // fail too.
    ASSERT_EQ(m.stream->Read(got.data(), kSize), kSize);
  } else {
    ASSERT_EQ(m.stream->Read(got.data(), kSize + 16), kSize);
  }
  EXPECT_EQ(got.substr(0, kSize), content);
  EXPECT_EQ(m.stream->Tell(), kSize);
  EXPECT_EQ(m.stream->Read(got.data(), 1), 0u);
  m.stream->Close();
}

TYPED_TEST(StreamContract, ReadsPiecesForwardsAndBackwards) {
  const std::string content = Bytes(kSize, 5);
  Made m = this->Make(content);
  ASSERT_TRUE(m.stream->Open());
  // Forwards in odd pieces.
  std::string got;
  char piece[977];
  for (std::uint32_t at = 0; at < kSize;) {
    // The last piece is cut to what is left, because the all-or-nothing class would refuse a
    // larger request. 70001 bytes make 71 pieces of 977 and one of 634.
    const std::uint32_t want = std::min<std::uint32_t>(sizeof(piece), kSize - at);
    ASSERT_EQ(m.stream->Read(piece, want), want) << "at " << at;
    got.append(piece, want);
    at += want;
  }
  EXPECT_EQ(got, content);
  // Backwards by seeking.
  for (std::uint32_t end = kSize; end > 0;) {
    // Blocks are taken from the end: 17 of 4093 bytes, then the first 420 bytes of the content.
    // Each one seeks back over data not yet read in this pass, which a stream that inflates on
    // demand must also manage.
    const std::uint32_t want = std::min<std::uint32_t>(4093, end);
    end -= want;
    m.stream->Seek(end);
    ASSERT_EQ(m.stream->Tell(), end);
    std::string block(want, '\0');
    ASSERT_EQ(m.stream->Read(block.data(), want), want);
    ASSERT_EQ(block, content.substr(end, want)) << "at " << end;
  }
  m.stream->Close();
}

TYPED_TEST(StreamContract, TypedReadsAreLittleEndianAndStayInside) {
  // None of the ten bytes is zero, so the plain literal gives the full length.
  const std::string content = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a";
  Made m = this->Make(content);
  ASSERT_TRUE(m.stream->Open());
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  EXPECT_EQ(m.stream->ReadU8(&u8), 1u);
  EXPECT_EQ(u8, 0x01);
  EXPECT_EQ(m.stream->ReadU16(&u16), 2u);  // unaligned
  // Byte 02 comes first and is the low half, so the value is 0x0302.
  EXPECT_EQ(u16, 0x0302);
  EXPECT_EQ(m.stream->ReadU32(&u32), 4u);
  EXPECT_EQ(u32, 0x07060504u);
  EXPECT_EQ(m.stream->Tell(), 7u);
  // Three bytes left: a 32-bit read.
  u32 = 0;
  const std::uint32_t got = m.stream->ReadU32(&u32);
  if constexpr (TypeParam::kPartialTypedReads) {
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(m.stream->Tell(), 10u);
    EXPECT_EQ(u32, 0x000a0908u);
  } else {
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(m.stream->Tell(), 7u);
    EXPECT_EQ(u32, 0u);
  }
  m.stream->Close();
}

TYPED_TEST(StreamContract, SeekTellAndSkip) {
  const std::string content = Bytes(1000);
  Made m = this->Make(content);
  ASSERT_TRUE(m.stream->Open());
  m.stream->Seek(7);
  EXPECT_EQ(m.stream->Tell(), 7u);
  m.stream->Skip(0);
  EXPECT_EQ(m.stream->Tell(), 7u);
  // Skip stops at both ends in every class, also where Seek does not: 7 - 1000 gives 0, and later
  // 300 + 5000 gives 1000.
  m.stream->Skip(-1000);
  EXPECT_EQ(m.stream->Tell(), 0u);
  m.stream->Skip(333);
  EXPECT_EQ(m.stream->Tell(), 333u);
  m.stream->Skip(-33);
  EXPECT_EQ(m.stream->Tell(), 300u);
  m.stream->Skip(5000);
  EXPECT_EQ(m.stream->Tell(), 1000u);
  m.stream->Seek(1500);
  if constexpr (TypeParam::kSeekClamps) {
    EXPECT_EQ(m.stream->Tell(), 1000u);
  } else {
    EXPECT_EQ(m.stream->Tell(), 1500u);  // a file stream keeps a position past the end
  }
  char c;
  // Reading at or past the end gives 0 bytes, whichever position Seek left behind.
  EXPECT_EQ(m.stream->Read(&c, 1), 0u);
  m.stream->Close();
}

TYPED_TEST(StreamContract, MapLeavesThePosition) {
  const std::string content = Bytes(5000, 9);
  Made m = this->Make(content);
  ASSERT_TRUE(m.stream->Open());
  m.stream->Seek(3);
  const std::uint8_t* p = m.stream->Map(16);
  if constexpr (!TypeParam::kMaps) {
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(m.stream->IsMapped());
  } else {
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(m.stream->IsMapped());
    EXPECT_EQ(std::memcmp(p, content.data() + 3, 16), 0);
    EXPECT_EQ(m.stream->Tell(), 3u);
    // Map did not move the position, so a caller that has used the 16 mapped bytes steps over them
    // itself. The mapping must allow this before Unmap.
    m.stream->Skip(16);
    m.stream->Unmap();
    EXPECT_FALSE(m.stream->IsMapped());
  }
  // 3 + 16 = 19, the position just after the mapped bytes. It is set explicitly so that classes
  // without mapping can share the check.
  m.stream->Seek(19);
  std::uint32_t next = 0;
  ASSERT_EQ(m.stream->ReadU32(&next), 4u);
  // Compares raw bytes, so the result does not depend on the byte order of the machine.
  EXPECT_EQ(std::memcmp(&next, content.data() + 19, 4), 0);
  m.stream->Close();
}

TYPED_TEST(StreamContract, EmptyContent) {
  Made m = this->Make(std::string());
  ASSERT_TRUE(m.stream->Open());
  EXPECT_EQ(m.stream->GetSize(), 0u);
  char buf[4];
  std::uint32_t u32 = 0;
  EXPECT_EQ(m.stream->Read(buf, 4), 0u);
  EXPECT_EQ(m.stream->ReadU32(&u32), 0u);
  // Even classes that can map return null when there is nothing to map.
  EXPECT_EQ(m.stream->Map(4), nullptr);
  m.stream->Skip(10);
  EXPECT_EQ(m.stream->Tell(), 0u);
  m.stream->Close();
}

TYPED_TEST(StreamContract, StringFormReadsBack) {
  kiv::MemoryStream form;
  kiv::WriteString(form, "abc");
  kiv::WriteString(form, kiv::String());
  kiv::WriteStdString(form, std::string(3000, 'x'));  // longer than the on-stack block
  kiv::WriteCStr(form, "tail");
  // The bytes are copied out of the memory stream first, so that each class under test reads the
  // same stored form.
  const std::string bytes(reinterpret_cast<const char*>(form.Content().data), form.GetSize());
  Made m = this->Make(bytes);
  ASSERT_TRUE(m.stream->Open());
  EXPECT_STREQ(kiv::ReadString(*m.stream).CStr(), "abc");
  // An empty string comes back as a null String. The same answer is given at the end of the data,
  // so a reader can't tell the two apart by the result.
  EXPECT_TRUE(kiv::ReadString(*m.stream).IsNull());
  EXPECT_EQ(kiv::ReadStdString(*m.stream), std::string(3000, 'x'));
  EXPECT_EQ(kiv::ReadStdString(*m.stream), "tail");
  EXPECT_TRUE(kiv::ReadString(*m.stream).IsNull());  // at the end
  m.stream->Close();
}

TYPED_TEST(StreamContract, AnswersItsTypeIdentity) {
  Made m = this->Make(Bytes(8));
  EXPECT_TRUE(kiv::IsKindOf<kiv::IStream>(m.stream.get()));
  EXPECT_EQ(kiv::Cast<kiv::IStream>(m.stream.get()), m.stream.get());
  EXPECT_FALSE(m.stream->IsKindOf(kiv::IStreamFactory::StaticTypeId()));
  // A class must report a name of its own and not one inherited from an interface.
  EXPECT_NE(std::string(m.stream->GetTypeName()), "IStream");
  EXPECT_NE(std::string(m.stream->GetTypeName()), "WritableStream");
}

// ---- Writing ----

struct WriteResult {
  std::string stored;
};

// Each writable class: a stream to write into and a way to see what was stored.
struct FileWrite {
  // Tells whether a write past the current end extends the stream. Where it is false, the stream
  // holds 20 bytes and a longer write is cut.
  static constexpr bool kGrows = true;
  std::unique_ptr<kiv::IWritableStream> Begin(const testkit::TempDir& dir) {
    path = dir.Path() / "out.bin";
    auto s = std::make_unique<kiv::FileStream>(Path(path), kiv::FileStream::kWrite);
    return s;
  }
  // Reads the file from disk and not through the stream, so the tests call it after Close.
  std::string Stored(kiv::IWritableStream&) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path path;
};
// Takes over Stored, which works because Begin fills in the same path member.
struct AtomicWrite : FileWrite {
  std::unique_ptr<kiv::IWritableStream> Begin(const testkit::TempDir& dir) {
    path = dir.Path() / "atomic.bin";
    return std::make_unique<kiv::AtomicFileStream>(Path(path), kiv::kWriteMode);
  }
};
struct MemoryWrite {
  static constexpr bool kGrows = true;
  std::unique_ptr<kiv::IWritableStream> Begin(const testkit::TempDir&) { return std::make_unique<kiv::MemoryStream>(); }
  std::string Stored(kiv::IWritableStream& s) const {
    // The cast relies on Begin having made a MemoryStream or a class derived from it. AlignedWrite
    // and SubWrite pass their streams through here too.
    auto& m = static_cast<kiv::MemoryStream&>(s);
    return std::string(reinterpret_cast<const char*>(m.Content().data), m.GetSize());
  }
};
struct ViewWrite {
  static constexpr bool kGrows = false;
  std::unique_ptr<kiv::IWritableStream> Begin(const testkit::TempDir&) {
    // The stream writes straight into this member, so the string must not be resized while the
    // stream is in use.
    block.assign(20, '.');
    return std::make_unique<kiv::MemoryViewStream>(block.data(), 20u);
  }
  std::string Stored(kiv::IWritableStream&) const { return block; }
  std::string block;
};
struct AlignedWrite {
  static constexpr bool kGrows = false;
  std::unique_ptr<kiv::IWritableStream> Begin(const testkit::TempDir&) {
    return std::make_unique<kiv::AlignedMemoryStream>(20u, 16u);
  }
  std::string Stored(kiv::IWritableStream& s) const { return MemoryWrite().Stored(s); }
};
struct SubWrite {
  static constexpr bool kGrows = false;
  std::unique_ptr<kiv::IWritableStream> Begin(const testkit::TempDir&) {
    outer = std::make_unique<kiv::MemoryStream>(std::string(30, '-').data(), 30u);
    return std::make_unique<kiv::SubStream>(static_cast<kiv::IWritableStream*>(outer.get()), 5, 20);
  }
  // Cuts the window back out of the 30 outer bytes: the 20 bytes from offset 5.
  std::string Stored(kiv::IWritableStream&) const { return MemoryWrite().Stored(*outer).substr(5, 20); }
  std::unique_ptr<kiv::MemoryStream> outer;
};

template <class Case>
class StreamWriteContract : public ::testing::Test {
 protected:
  testkit::TempDir dir_;
  // Holds the blocks and outer streams that Begin lends to the stream. As a member of the fixture
  // it outlives the stream, which is local to the test.
  Case case_;
};
using WriteCases = ::testing::Types<FileWrite, AtomicWrite, MemoryWrite, ViewWrite, AlignedWrite, SubWrite>;
TYPED_TEST_SUITE(StreamWriteContract, WriteCases);

TYPED_TEST(StreamWriteContract, WritesAtThePositionAndAdvances) {
  auto s = this->case_.Begin(this->dir_);
  ASSERT_TRUE(s->Open());
  EXPECT_TRUE(kiv::IsKindOf<kiv::IWritableStream>(s.get()));
  EXPECT_EQ(s->Write("0123456789", 10), 10u);
  EXPECT_EQ(s->Tell(), 10u);
  s->Seek(4);
  EXPECT_EQ(s->Write("ab", 2), 2u);
  EXPECT_EQ(s->Tell(), 6u);
  s->Seek(10);
  // Past the end of a fixed block only what fits is written.
  const std::uint32_t wrote = s->Write("ABCDEFGHIJKLMNOP", 16);
  s->Close();
  const std::string stored = this->case_.Stored(*s);
  if constexpr (TypeParam::kGrows) {
    EXPECT_EQ(wrote, 16u);
    EXPECT_EQ(stored, "0123ab6789ABCDEFGHIJKLMNOP");
  } else {
    EXPECT_EQ(wrote, 10u);
    EXPECT_EQ(stored, "0123ab6789ABCDEFGHIJ");
  }
}

TYPED_TEST(StreamWriteContract, StringFormIsByteExact) {
  auto s = this->case_.Begin(this->dir_);
  ASSERT_TRUE(s->Open());
  kiv::WriteString(*s, "abc");
  kiv::WriteString(*s, kiv::String());
  kiv::WriteCStr(*s, "de");
  s->Close();
  // Each string is a two-byte length, low byte first, and its characters without a terminator:
  // 2+3, 2+0 and 2+2 make 11 bytes. The literal is split because a and d are hex digits and would
  // otherwise be taken into the escape before them. The length is given because of the zero bytes.
  const std::string expected(
      "\x03\x00"
      "abc"
      "\x00\x00"
      "\x02\x00"
      "de",
      11);
  // Fixed blocks return all 20 bytes, so only the written part is compared.
  EXPECT_EQ(this->case_.Stored(*s).substr(0, 11), expected);
}

}  // namespace
