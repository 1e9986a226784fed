// The Vorbis decoder over libvorbisfile: oggenc-made streams against oggdec's decodes, looping,
// restarting, streams it refuses (damaged, chained with differing links), its description, and the
// library's input callbacks over an engine stream cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "PellTestDecoders.h"
#include "PellTestFiles.h"
#include "pell_decoder_stbvorbis.h"
#include "testkit/OggPages.h"
#include "testkit/PellEngine.h"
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

// oggdec decodes through the same library, so every sample matches.
TEST(VorbisDecoder, DecodesLikeOggdec) {
  testkit::FreshPellFileSystem fs;
  for (const ToolStream& s : kStreams) {
    for (bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (fromFile ? " (file)" : " (memory)"));
      DecoderPlayer p;
      if (fromFile) {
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
      const std::vector<std::int16_t> decoded = p.DecodeToEnd(fromFile ? 1000 : s.rate / 4);
      EXPECT_EQ(MaxDifference(decoded, reference), 0);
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
  EXPECT_EQ(MaxDifference(tail, Slice(reference, reference.size() - 200, 200)), 0);
  EXPECT_TRUE(p.cursor->HasData());
  EXPECT_EQ(MaxDifference(p.Decode(3000), Slice(reference, 0, 6000)), 0);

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
  EXPECT_EQ(MaxDifference(p.Decode(2000, 333), Slice(reference, 0, 2000)), 0);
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

// Plays a damaged stream through the decoder and through the engine: it either plays, never past
// its sample count, or is refused with an empty track, and then it does not load as a data source.
// True when it played.
bool PlaysOrIsRefused(pell::PellEngine& engine, const std::string& bytes) {
  DecoderPlayer p;
  EXPECT_NE(p.OpenMemory(DecoderStbVorbisFactory, bytes), nullptr);
  if (!p.cursor) return false;
  const pell::TrackParams track = p.cursor->GetTrackParams();
  if (track.channels == 0) {
    EXPECT_EQ(track.sampleCount, 0);
    std::int16_t none[16];
    EXPECT_EQ(p.cursor->Decode(none, sizeof(none)), 0);
    EXPECT_FALSE(p.cursor->HasData());
  } else {
    const std::vector<std::int16_t> pcm = p.DecodeToEnd(777);
    EXPECT_LE(static_cast<std::int64_t>(pcm.size()), static_cast<std::int64_t>(track.sampleCount) * track.channels);
    EXPECT_FALSE(p.cursor->HasData());
  }
  const pell::StreamMemoryBufferParams memory{bytes.data(), static_cast<std::int32_t>(bytes.size()), true, false};
  pell::DataSourceParams params;
  params.streamType = pell::kStreamTypeMemoryBuffer;
  params.streamParameters = &memory;
  params.decoderType = pell::kDecoderTypeStbVorbis;
  const pell::DataSourceHandle handle = engine.LoadDataSource(params);
  EXPECT_EQ(handle.IsEmpty(), track.channels == 0);
  return track.channels != 0;
}

// Lengths in the comment header that announce more than the packet holds.
TEST(VorbisDecoder, HeaderLengthsBeyondThePacketAreRefused) {
  testkit::FreshPellEngine harness;
  const std::string tone = pell_test::ToolSoundBytes("tone_mono.ogg");
  const std::size_t comment = tone.find("\x03vorbis");
  ASSERT_NE(comment, std::string::npos);
  const std::size_t vendorLength = comment + 7;
  const std::size_t vendor =
      static_cast<std::uint8_t>(tone[vendorLength]) | static_cast<std::uint8_t>(tone[vendorLength + 1]) << 8;
  const std::size_t commentCount = vendorLength + 4 + vendor;
  ASSERT_LT(commentCount + 4, tone.size());
  struct Case {
    const char* what;
    std::size_t at;
    char value;
  };
  const Case cases[] = {
      {"vendor length of 3 GB", vendorLength + 3, static_cast<char>(0xB6)},
      {"46 592 comments", commentCount + 1, static_cast<char>(0xB6)},
      {"2 GB comments", commentCount + 3, static_cast<char>(0x7F)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = tone;
    bytes[c.at] = c.value;
    testkit::FixOggChecksums(bytes);
    EXPECT_FALSE(PlaysOrIsRefused(harness.Engine(), bytes));
  }
  harness.StepSources();
}

// The stream with the lengths of its first codebook's first three codes all 1: the setup header
// reads without complaint, but no prefix code has three codes of one bit, so the library fails
// when it prepares to decode, and keeps half-made codebooks.
std::string WithBrokenFirstCodebook(std::string bytes) {
  const std::size_t setup = bytes.find("\x05vorbis");
  // The first book: "BCV", dimension, entries, then the byte whose lowest bits say "not ordered,
  // not sparse" and start the 5-bit lengths.
  if (setup == std::string::npos || bytes.substr(setup + 8, 3) != "BCV" || (bytes[setup + 16] & 3) != 0) return {};
  const std::size_t flags = setup + 16;
  bytes[flags] = static_cast<char>(bytes[flags] & 3);
  bytes[flags + 1] = 0;
  bytes[flags + 2] = static_cast<char>(bytes[flags + 2] & ~1);
  testkit::FixOggChecksums(bytes);
  return bytes;
}

// Refused when it opens; a chained stream whose second link is so broken plays its first link and
// then ends for good: the library's state after the failure is never used again, also not when the
// cursor is restarted or loops.
TEST(VorbisDecoder, ACursorEndsForGoodWhenTheLibraryFails) {
  testkit::FreshPellEngine harness;
  const std::string stereo = pell_test::ToolSoundBytes("tone_stereo.ogg");
  const std::string broken = WithBrokenFirstCodebook(stereo);
  ASSERT_FALSE(broken.empty());
  EXPECT_FALSE(PlaysOrIsRefused(harness.Engine(), broken));

  std::string second = broken;
  testkit::SetOggSerial(second, 2);
  const std::vector<std::int16_t> reference = pell_test::ToolReference("tone_stereo.ogg");
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    DecoderPlayer p;
    ASSERT_NE(p.OpenMemory(DecoderStbVorbisFactory, stereo + second), nullptr);
    ASSERT_EQ(p.Channels(), 2);
    p.cursor->SetLoop(loop);
    EXPECT_EQ(MaxDifference(p.DecodeToEnd(1000, 4 * reference.size()), reference), 0);
    std::int16_t pcm[2048];
    EXPECT_EQ(p.cursor->Decode(pcm, sizeof(pcm)), 0);
    EXPECT_FALSE(p.cursor->HasData());
    EXPECT_EQ(p.cursor->Seek(0), -1);
    EXPECT_EQ(p.cursor->Decode(pcm, sizeof(pcm)), 0);
  }
  harness.StepSources();
}

// Random bytes changed in the header pages or in the audio pages, with the page checksums made
// right again so that the library sees the change.
TEST(VorbisDecoder, DamagedStreamsPlayOrAreRefused) {
  testkit::FreshPellEngine harness;
  const std::string tone = pell_test::ToolSoundBytes("tone_mono.ogg");
  const std::vector<testkit::OggPageSpan> pages = testkit::OggPages(tone);
  ASSERT_GE(pages.size(), 3u);
  std::mt19937 random(65);
  int played = 0;
  constexpr int kTrials = 400;
  for (int trial = 0; trial < kTrials; ++trial) {
    // Three of four trials damage the headers (the pages before the first audio granule).
    const bool headers = trial % 4 != 0;
    std::vector<std::pair<std::size_t, std::size_t>> bodies;  // offset, size
    for (const testkit::OggPageSpan& page : pages) {
      if ((page.granule == 0) == headers && page.bodyBytes > 0) {
        bodies.emplace_back(page.offset + page.headerBytes, page.bodyBytes);
      }
    }
    ASSERT_FALSE(bodies.empty());
    std::string bytes = tone;
    for (int k = 0; k < 7; ++k) {
      const auto& [offset, size] = bodies[random() % bodies.size()];
      bytes[offset + random() % size] = static_cast<char>(random());
    }
    testkit::FixOggChecksums(bytes);
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    if (PlaysOrIsRefused(harness.Engine(), bytes)) ++played;
  }
  harness.StepSources();
  // Both outcomes were reached, so the damage was seen by the decoder.
  EXPECT_GT(played, 0);
  EXPECT_LT(played, kTrials);
}

// Links of a chained stream play one after another when they agree in channels and rate; a chain
// whose links differ is refused.
TEST(VorbisDecoder, ChainedStreamsPlayOnlyWhenTheirLinksAgree) {
  const std::string stereo = pell_test::ToolSoundBytes("tone_stereo.ogg");
  const std::vector<std::int16_t> reference = pell_test::ToolReference("tone_stereo.ogg");
  std::string second = stereo;
  testkit::SetOggSerial(second, 2);
  DecoderPlayer same;
  same.OpenMemory(DecoderStbVorbisFactory, stereo + second);
  ASSERT_EQ(same.Channels(), 2);
  EXPECT_EQ(same.cursor->GetTrackParams().sampleCount, static_cast<std::int32_t>(reference.size()));
  std::vector<std::int16_t> twice = reference;
  twice.insert(twice.end(), reference.begin(), reference.end());
  EXPECT_EQ(MaxDifference(same.DecodeToEnd(4096), twice), 0);

  std::string mono = pell_test::ToolSoundBytes("tone_mono.ogg");
  testkit::SetOggSerial(mono, 2);
  for (const std::string& chain : {stereo + mono, mono + stereo}) {
    DecoderPlayer mixed;
    mixed.OpenMemory(DecoderStbVorbisFactory, chain);
    EXPECT_EQ(mixed.Channels(), 0);
    EXPECT_FALSE(mixed.cursor->HasData());
  }
}

// The cursor's library state is engine memory (the library's own buffers come from the C heap):
// without it the cursor is refused and nothing is left behind.
TEST(VorbisDecoder, TheLibraryStateIsEngineMemory) {
  const std::string tone = pell_test::ToolSoundBytes("tone_mono.ogg");
  for (bool starved : {false, true}) {
    SCOPED_TRACE(starved ? "no memory for the state" : "memory for the state");
    testkit::CountingPellMemory memory;
    if (starved) memory.FailSite("pell_decoder_stbvorbis", "DecoderStbVorbisCursor");
    {
      DecoderPlayer p;
      ASSERT_NE(p.OpenMemory(DecoderStbVorbisFactory, tone), nullptr);
      EXPECT_EQ(memory.SiteCount("pell_decoder_stbvorbis", "DecoderStbVorbisCursor"), 1u);
      EXPECT_EQ(p.Channels(), starved ? 0 : 1);
    }
    EXPECT_EQ(memory.LiveBlocks(), 0u) << memory.LiveSites();
  }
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

// The library's input: whole elements, the C end origin (size + offset) on the cursor's own
// (size - offset), and refused seeks reported as failures.
TEST(VorbisDecoder, TheStreamCallbacksFollowCOrigins) {
  DecoderPlayer p;
  const std::string bytes = pell_test::Pattern(5000);
  p.OpenMemory(DecoderStbVorbisFactory, bytes);
  void* s = p.streamCursor;
  char got[16];
  EXPECT_EQ(pell::VorbisStreamSeek(s, -10, SEEK_END), 0);
  EXPECT_EQ(pell::VorbisStreamTell(s), 4990);
  EXPECT_EQ(pell::VorbisStreamRead(got, 1, sizeof(got), s), 10u);
  EXPECT_EQ(std::string(got, 10), bytes.substr(4990));
  EXPECT_EQ(pell::VorbisStreamSeek(s, 100, SEEK_SET), 0);
  EXPECT_EQ(pell::VorbisStreamSeek(s, 20, SEEK_CUR), 0);
  EXPECT_EQ(pell::VorbisStreamTell(s), 120);
  // Three whole elements of 4 bytes, then the remaining 2 bytes make no element.
  EXPECT_EQ(pell::VorbisStreamRead(got, 4, 3, s), 3u);
  EXPECT_EQ(std::string(got, 12), bytes.substr(120, 12));
  EXPECT_EQ(pell::VorbisStreamSeek(s, -6, SEEK_END), 0);
  EXPECT_EQ(pell::VorbisStreamRead(got, 4, 3, s), 1u);
  EXPECT_EQ(pell::VorbisStreamRead(got, 0, 3, s), 0u);
  for (const auto& [offset, origin] : {std::pair{1, SEEK_END}, {-1, SEEK_SET}, {5001, SEEK_SET}, {0, 7}}) {
    EXPECT_EQ(pell::VorbisStreamSeek(s, offset, origin), -1) << offset << " " << origin;
  }
  EXPECT_EQ(pell::VorbisStreamSeek(s, std::int64_t{1} << 40, SEEK_SET), -1);
  EXPECT_EQ(pell::VorbisStreamRead(got, 1, 4, nullptr), 0u);
  EXPECT_EQ(pell::VorbisStreamSeek(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(pell::VorbisStreamTell(nullptr), -1);
}

}  // namespace
