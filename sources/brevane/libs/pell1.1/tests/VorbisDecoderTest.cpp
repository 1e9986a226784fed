// The Vorbis decoder over stb_vorbis: oggenc-made streams against oggdec's decodes, looping,
// restarting, streams it refuses, its description, and the C file over an engine stream cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PellTestDecoders.h"
#include "PellTestFiles.h"
#include "pell_decoder_stbvorbis.h"
#include "testkit/PellHooks.h"
#include "testkit/ToolFiles.h"

namespace {

using pell::DecoderStbVorbisFactory;
using pell_test::DecoderPlayer;
using pell_test::MaxDifference;
using pell_test::Slice;

struct ToolStream {
  const char* name;
  std::int32_t channels;
  std::int32_t rate;
};
const ToolStream kStreams[] = {{"tone_stereo.ogg", 2, 44100}, {"tone_mono.ogg", 1, 22050}};

// stb_vorbis and libvorbis round the same transform differently: a few steps apart at most.
TEST(VorbisDecoder, DecodesLikeOggdecWithinAFewSteps) {
  testkit::FreshPellFileSystem fs;
  for (const ToolStream& s : kStreams) {
    for (bool from_file : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (from_file ? " (file)" : " (memory)"));
      DecoderPlayer p;
      if (from_file) {
        p.OpenFile(DecoderStbVorbisFactory, testkit::ToolSound(s.name));
      } else {
        p.OpenMemory(DecoderStbVorbisFactory, pell_test::ToolSoundBytes(s.name));
      }
      ASSERT_NE(p.cursor, nullptr);
      EXPECT_EQ(p.cursor->GetDecoder()->GetDecoderType(), pell::kDecoderTypeStbVorbis);
      const std::vector<std::int16_t> reference = pell_test::ToolReference(s.name);
      const pell::TrackParams& t = p.cursor->GetTrackParams();
      EXPECT_EQ(t.channels, s.channels);
      EXPECT_EQ(t.sampleRate, s.rate);
      EXPECT_EQ(t.bitsPerSample, 16);
      EXPECT_EQ(t.sampleCount, static_cast<std::int32_t>(reference.size()) / s.channels);
      EXPECT_TRUE(p.cursor->IsSeekable());
      const std::vector<std::int16_t> decoded = p.DecodeToEnd(from_file ? 1000 : s.rate / 4);
      EXPECT_LE(MaxDifference(decoded, reference), 4);
      EXPECT_FALSE(p.cursor->HasData());
    }
  }
}

TEST(VorbisDecoder, ALoopingCursorStartsAgainFromTheFirstSample) {
  const std::vector<std::int16_t> reference = pell_test::ToolReference("tone_stereo.ogg");
  const std::int64_t frames = static_cast<std::int64_t>(reference.size()) / 2;
  DecoderPlayer p;
  p.OpenMemory(DecoderStbVorbisFactory, pell_test::ToolSoundBytes("tone_stereo.ogg"));
  p.cursor->SetLoop(true);
  // Up to 100 frames before the end, then a request that runs past it: it stops at the end,
  // and the next one begins at the first sample.
  ASSERT_EQ(static_cast<std::int64_t>(p.Decode(frames - 100, 4096).size()), (frames - 100) * 2);
  std::vector<std::int16_t> tail(600);
  EXPECT_EQ(p.cursor->Decode(tail.data(), 1200), 400);
  tail.resize(200);
  EXPECT_LE(MaxDifference(tail, Slice(reference, reference.size() - 200, 200)), 4);
  EXPECT_TRUE(p.cursor->HasData());
  EXPECT_LE(MaxDifference(p.Decode(3000), Slice(reference, 0, 6000)), 4);

  // Without the loop flag the end is the end.
  DecoderPlayer once;
  once.OpenMemory(DecoderStbVorbisFactory, pell_test::ToolSoundBytes("tone_stereo.ogg"));
  once.DecodeToEnd(4096);
  std::int16_t more[64];
  EXPECT_EQ(once.cursor->Decode(more, sizeof(more)), 0);
  EXPECT_TRUE(once.cursor->IsEnded());
  EXPECT_FALSE(once.cursor->HasData());
}

TEST(VorbisDecoder, SeeksOnlyToTheFirstSample) {
  const std::vector<std::int16_t> reference = pell_test::ToolReference("tone_mono.ogg");
  DecoderPlayer p;
  p.OpenMemory(DecoderStbVorbisFactory, pell_test::ToolSoundBytes("tone_mono.ogg"));
  p.Decode(5000);
  for (std::int32_t sample : {1, 100, -1, 5000}) EXPECT_EQ(p.cursor->Seek(sample), -1) << sample;
  EXPECT_EQ(p.cursor->Seek(0), 0);
  EXPECT_EQ(kiv::Cast<pell::DecoderStbVorbisCursor>(p.cursor)->GetDelivered(), 0);
  EXPECT_LE(MaxDifference(p.Decode(2000, 333), Slice(reference, 0, 2000)), 4);
  // After the end a restart plays the sound again.
  p.DecodeToEnd(1024);
  EXPECT_FALSE(p.cursor->HasData());
  EXPECT_EQ(p.cursor->Seek(0), 0);
  EXPECT_TRUE(p.cursor->HasData());
  EXPECT_EQ(p.DecodeToEnd(1024).size(), reference.size());
}

TEST(VorbisDecoder, RefusesWhatIsNotVorbis) {
  const std::string tone = pell_test::ToolSoundBytes("tone_stereo.ogg");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"the page magic alone", "OggS"},
      {"not Vorbis", std::string(4000, 'x')},
      {"a wave file", pell_test::ToolSoundBytes("pcm16_mono.wav").substr(0, 4000)},
      {"the first 40 bytes", tone.substr(0, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecoderPlayer p;
    p.OpenMemory(DecoderStbVorbisFactory, c.bytes);
    ASSERT_NE(p.cursor, nullptr);
    EXPECT_EQ(p.Channels(), 0);
    EXPECT_EQ(p.cursor->GetTrackParams().sampleCount, 0);
    std::int16_t buffer[64];
    EXPECT_EQ(p.cursor->Decode(buffer, sizeof(buffer)), 0);
    EXPECT_FALSE(p.cursor->HasData());
    EXPECT_EQ(p.cursor->Seek(0), -1);
    EXPECT_FALSE(p.cursor->IsSeekable());
  }
  auto decoder = DecoderStbVorbisFactory(nullptr);
  pell::DecoderCursorInterface* cursor = decoder->CreateNewCursor(nullptr);
  EXPECT_EQ(cursor->GetTrackParams().channels, 0);
  EXPECT_FALSE(cursor->HasData());
  decoder->DestroyCursor(cursor);
}

TEST(VorbisDecoder, DescribesItsStream) {
  DecoderPlayer p;
  const std::string bytes = pell_test::ToolSoundBytes("tone_mono.ogg");
  p.OpenMemory(DecoderStbVorbisFactory, bytes);
  const std::uint64_t all = pell::kDescribeCompression | pell::kDescribeChannel | pell::kDescribeSampleRate |
                            pell::kDescribeSampleCount | pell::kDescribeBitPerSample;
  pell::JsonDebugWriter writer;
  EXPECT_EQ(p.cursor->Describe(&writer, all), 0);
  const std::int32_t frames = p.cursor->GetTrackParams().sampleCount;
  char rate[32];
  std::snprintf(rate, sizeof(rate), "%.2f", bytes.size() / (1024.0 * frames / 22050.0));
  EXPECT_EQ(std::string(writer.Text()), std::string(R"({"type":"VORBIS","compression":")") + rate +
                                            R"(","channel":1,"sample_rate":22050,"sample_count":)" +
                                            std::to_string(frames) + R"(,"bit_per_sample":16})");
}

// The C file the library reads maps the C end origin (size + offset) onto the cursor's own
// (size - offset), and reports refused seeks.
TEST(VorbisDecoder, TheCFileOverAStreamCursorFollowsCOrigins) {
  DecoderPlayer p;
  const std::string bytes = pell_test::Pattern(5000);
  p.OpenMemory(DecoderStbVorbisFactory, bytes);
  std::FILE* f = pell::OpenStreamCursorFile(p.stream_cursor);
  ASSERT_NE(f, nullptr);
  char got[16];
  EXPECT_EQ(std::fseek(f, -10, SEEK_END), 0);
  EXPECT_EQ(std::ftell(f), 4990);
  EXPECT_EQ(std::fread(got, 1, sizeof(got), f), 10u);
  EXPECT_EQ(std::string(got, 10), bytes.substr(4990));
  EXPECT_EQ(std::fseek(f, 100, SEEK_SET), 0);
  EXPECT_EQ(std::fseek(f, 20, SEEK_CUR), 0);
  EXPECT_EQ(std::fgetc(f), static_cast<unsigned char>(bytes[120]));
  EXPECT_NE(std::fseek(f, 1, SEEK_END), 0);
  EXPECT_NE(std::fseek(f, -1, SEEK_SET), 0);
  std::fclose(f);
  EXPECT_EQ(pell::OpenStreamCursorFile(nullptr), nullptr);
}

}  // namespace
