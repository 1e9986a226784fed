// The raw decoder over memory and file streams, and the engine's random generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PellTestFiles.h"
#include "pell_decoder_raw.h"
#include "pell_random.h"
#include "pell_stream_cfile.h"
#include "pell_stream_memorybuffer.h"
#include "testkit/PellHooks.h"
#include "testkit/TempDir.h"

namespace {

using pell::DecoderCursorInterface;
using pell::PellUnique;
using pell::StreamCursorInterface;
using pell::StreamInterface;
using pell::TrackParams;
using pell_test::Pattern;

// 1000 bytes of 16-bit stereo: 250 frames.
const TrackParams kStereo16{2, 44100, 16, 250};

// The player owns its stream and decoder, while the two cursors are plain pointers that must go
// back to the object that made them. The decoder's cursor reads through the stream's cursor, so it
// is destroyed first. The null checks cover an Open that stopped before both owners existed.
struct RawPlayer {
  PellUnique<StreamInterface> stream;
  PellUnique<pell::DecoderInterface> decoder;
  StreamCursorInterface* streamCursor = nullptr;
  DecoderCursorInterface* cursor = nullptr;
  ~RawPlayer() {
    if (decoder) decoder->DestroyCursor(cursor);
    if (stream) stream->DestroyCursor(streamCursor);
  }
};

class RawDecoderTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    data_ = Pattern(1000, 6);
    path_ = dir_.Write("tone.raw", data_).string();
    // The parameters hold a pointer into data_, so the pattern is stored first and must not change
    // afterwards. Its values depend on position, so a read from the wrong offset shows.
    memoryParams_ = pell::StreamMemoryBufferParams{data_.data(), 1000, false, false};
  }
  // A failed ASSERT leaves only this helper, not the test that called it. A null params is passed
  // on to the decoder factory on purpose by one test.
  void Open(RawPlayer& p, bool inMemory, const TrackParams* params = &kStereo16) {
    p.stream = inMemory ? pell::StreamMemoryBufferFactory(&memoryParams_) : pell::StreamCFileFactory(path_.c_str());
    p.streamCursor = p.stream->CreateNewCursor();
    ASSERT_NE(p.streamCursor, nullptr);
    p.decoder = pell::DecoderRawFactory(params);
    p.cursor = p.decoder->CreateNewCursor(p.streamCursor);
    ASSERT_NE(p.cursor, nullptr);
  }
  testkit::FreshPellFileSystem fs_;
  std::string data_;
  std::string path_;
  pell::StreamMemoryBufferParams memoryParams_;
};

TEST_F(RawDecoderTest, LoopsAndEndsOverMemoryAndFiles) {
  for (bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "memory" : "file");
    {
      // Looping: 1500 bytes from 1000, the second part from the start again.
      RawPlayer p;
      Open(p, inMemory);
      p.cursor->SetLoop(true);
      std::string out(1500, '\0');
      // One Decode call crosses the loop point: 1000 bytes to the end, then 500 from the start.
      // The next call therefore begins at byte 500 and wraps again after 500 bytes.
      ASSERT_EQ(p.cursor->Decode(out.data(), 1500), 1500);
      EXPECT_EQ(out, data_ + data_.substr(0, 500));
      EXPECT_TRUE(p.cursor->HasData());
      ASSERT_EQ(p.cursor->Decode(out.data(), 1000), 1000);
      EXPECT_EQ(out.substr(0, 1000), data_.substr(500) + data_.substr(0, 500));
    }
    {
      // Not looping: short at the end; the first empty DecodeInto ends it for good.
      RawPlayer p;
      Open(p, inMemory);
      std::string out(600, '\0');
      // DecodeInto may replace this pointer with one into the stream's memory, so it is set again
      // before each call and the result is read through it, not through out.
      void* where = out.data();
      ASSERT_EQ(p.cursor->DecodeInto(&where, 600), 600);
      EXPECT_EQ(std::string(static_cast<const char*>(where), 600), data_.substr(0, 600));
      where = out.data();
      ASSERT_EQ(p.cursor->DecodeInto(&where, 600), 400);
      EXPECT_EQ(std::string(static_cast<const char*>(where), 400), data_.substr(600));
      // The short read of 400 bytes doesn't set the end flag, though HasData is already false.
      // Only the following read of 0 bytes sets it, so a caller has to ask once more to see the
      // end.
      EXPECT_FALSE(p.cursor->IsEnded());
      EXPECT_FALSE(p.cursor->HasData());  // at the stream's end
      where = out.data();
      EXPECT_EQ(p.cursor->DecodeInto(&where, 600), 0);
      EXPECT_TRUE(p.cursor->IsEnded());
      ASSERT_EQ(p.cursor->Seek(0), 0);
      EXPECT_FALSE(p.cursor->HasData());                  // the end flag stays after a seek
      EXPECT_EQ(p.cursor->Decode(out.data(), 600), 600);  // plain decoding still reads
    }
  }
}

TEST_F(RawDecoderTest, DecodeIntoOverMemoryPointsIntoTheStream) {
  RawPlayer p;
  Open(p, true);
  EXPECT_TRUE(p.cursor->IsDirect());
  auto* memory = static_cast<pell::StreamMemoryBuffer*>(p.stream.get());
  p.cursor->SetLoop(true);
  void* where = nullptr;
  ASSERT_EQ(p.cursor->DecodeInto(&where, 400), 400);
  EXPECT_EQ(where, memory->Data());
  // A returned pointer must cover contiguous bytes, so a looping DecodeInto stops at the end of
  // the data: 800 are asked for at byte 400 and 600 come back. The stream is rewound within the
  // same call, which is why Tell gives 0.
  ASSERT_EQ(p.cursor->DecodeInto(&where, 800), 600);  // up to the end, then back to the start
  EXPECT_EQ(where, memory->Data() + 400);
  EXPECT_EQ(p.streamCursor->Tell(), 0);
  ASSERT_EQ(p.cursor->DecodeInto(&where, 100), 100);
  EXPECT_EQ(where, memory->Data());

  RawPlayer file;
  Open(file, false);
  EXPECT_FALSE(file.cursor->IsDirect());
  std::string out(100, '\0');
  where = out.data();
  // A file stream has no memory to point into, so the bytes are copied to the caller's buffer and
  // the pointer stays as it was.
  ASSERT_EQ(file.cursor->DecodeInto(&where, 100), 100);
  EXPECT_EQ(where, out.data());
  EXPECT_EQ(out, data_.substr(0, 100));
}

TEST_F(RawDecoderTest, SeeksBySampleWithinTheSound) {
  RawPlayer p;
  Open(p, false);
  EXPECT_TRUE(p.cursor->IsSeekable());
  struct Case {
    std::int32_t sample, result, byte;
  };
  // A frame is 2 channels x 2 bytes, so sample 10 is byte 40. Sample 250, just past the last
  // frame, is still allowed. The order of the cases matters: a refused seek must leave the
  // position of the case before it, 1000 after 251 and 0 after -1.
  for (const Case& c : {Case{10, 0, 40}, Case{250, 0, 1000}, Case{251, -1, 1000}, Case{0, 0, 0}, Case{-1, -1, 0}}) {
    EXPECT_EQ(p.cursor->Seek(c.sample), c.result) << c.sample;
    EXPECT_EQ(p.streamCursor->Tell(), c.byte) << c.sample;
  }
  p.cursor->Seek(100);
  p.cursor->Reset();
  EXPECT_EQ(p.streamCursor->Tell(), 0);
  EXPECT_EQ(p.cursor->GetRewindableBytes(), 0);

  // Without a sample count the cursor is not seekable; without parameters it is invalid.
  const TrackParams unknownLength{2, 44100, 16, 0};
  RawPlayer q;
  Open(q, true, &unknownLength);
  EXPECT_FALSE(q.cursor->IsSeekable());
  RawPlayer invalid;
  Open(invalid, true, nullptr);
  EXPECT_EQ(invalid.cursor->GetTrackParams().channels, 0);
  EXPECT_EQ(invalid.decoder->GetDecoderType(), 0);
  // A sample count whose byte position does not fit 32 bits is refused.
  const TrackParams huge{8, 44100, 32, 0x7FFFFFFF};
  RawPlayer r;
  Open(r, true, &huge);
  EXPECT_EQ(r.cursor->Seek(0x10000000), -1);
}

TEST_F(RawDecoderTest, DescribesTheKeysInFlagOrder) {
  RawPlayer p;
  // The count of -2 is printed as an unsigned 32-bit number, 2^32 - 2 = 4294967294.
  const TrackParams params{2, 22050, 16, -2};
  Open(p, true, &params);
  EXPECT_EQ(p.decoder->GetParameters()->sampleRate, 22050);
  struct Case {
    std::uint64_t flags;
    const char* text;
  };
  const std::uint64_t all = pell::kDescribeCompression | pell::kDescribeChannel | pell::kDescribeSampleRate |
                            pell::kDescribeSampleCount | pell::kDescribeBitPerSample;
  // The keys come in a fixed order, whatever order the flags are combined in, and the type is
  // written even with no flags. Bits outside the five known ones add nothing.
  const Case cases[] = {
      {0, R"({"type":"RAW"})"},
      {all,
       R"({"type":"RAW","compression":"none","channel":2,"sample_rate":22050,"sample_count":4294967294,"bit_per_sample":16})"},
      {pell::kDescribeBitPerSample | pell::kDescribeChannel, R"({"type":"RAW","channel":2,"bit_per_sample":16})"},
      {~all, R"({"type":"RAW"})"},
  };
  for (const Case& c : cases) {
    pell::JsonDebugWriter writer;
    EXPECT_EQ(p.cursor->Describe(&writer, c.flags), 0);
    EXPECT_STREQ(writer.Text(), c.text);
  }
}

// A cursor is created even for a null stream cursor; it then answers each call with an empty
// result or a failure instead of reading.
TEST(RawDecoder, WithoutAStreamCursorNothingIsRead) {
  const TrackParams params = kStereo16;
  auto decoder = pell::DecoderRawFactory(&params);
  DecoderCursorInterface* cursor = decoder->CreateNewCursor(nullptr);
  ASSERT_NE(cursor, nullptr);
  char buffer[8];
  void* where = buffer;
  EXPECT_EQ(cursor->Decode(buffer, 8), 0);
  EXPECT_EQ(cursor->DecodeInto(&where, 8), 0);
  EXPECT_FALSE(cursor->HasData());
  EXPECT_FALSE(cursor->IsSeekable());
  EXPECT_FALSE(cursor->IsDirect());
  EXPECT_EQ(cursor->Seek(0), -1);
  EXPECT_TRUE(kiv::IsKindOf<pell::DecoderRawCursor>(cursor));
  EXPECT_EQ(kiv::Cast<pell::DecoderRawCursor>(cursor), cursor);
  decoder->DestroyCursor(cursor);
}

TEST(EngineRandom, StepsTheLinearCongruence) {
  pell::EngineRandom random(1);
  // state = state * 1103515245 + 12345 (mod 2^32)
  const std::uint32_t expected[] = {1103527590u, 2524885223u, 662824084u, 3295386429u};
  for (std::uint32_t e : expected) EXPECT_EQ(random.Next(), e);
  EXPECT_EQ(random.GetSeed(), 1u);
  random.Seed(0);
  EXPECT_EQ(random.Next(), 12345u);
  // NextFloat takes a step of its own: from 12345 the state becomes 3554416254, and dividing by
  // 2^32 gives about 0.83.
  EXPECT_FLOAT_EQ(random.NextFloat(), static_cast<float>(3554416254.0 / 4294967296.0));
  // Seed 230538014 steps to 2^32 - 1, whose quotient rounds to 1 in single precision: it stays
  // below 1.
  random.Seed(230538014u);
  EXPECT_EQ(random.Next(), 0xFFFFFFFFu);
  // Next has already moved the state on, so the seed is set again to make NextFloat meet the same
  // largest value.
  random.Seed(230538014u);
  const float top = random.NextFloat();
  EXPECT_LT(top, 1.0f);
  EXPECT_GT(top, 0.9999f);
}

}  // namespace
