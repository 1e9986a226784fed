// The native segment readers on real coded data: IMA and MS ADPCM blocks cut from sox-made WAVs
// and Musepack streams made by mpcenc, held to the wave and Musepack decoders over the same bytes;
// short last blocks, starts in the middle of a segment, the decode contexts, and rewinds that must
// rebuild or reload what a restored snapshot does not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PellNativeTest.h"
#include "pell_decoder_mpc8.h"
#include "pell_decoder_mswav.h"
#include "pell_native_segment_readers.h"
#include "testkit/LittleEndian.h"
#include "testkit/ToolFiles.h"

namespace {

using pell_test::DecoderPlayer;
using pell_test::NativePlayer;
using testkit::NativeContainerWriter;

// The parts of a sox-made ADPCM WAV a container needs, and the wave decoder's output of it.
struct AdpcmWav : testkit::WavParts {
  std::vector<std::int16_t> decoded;
  std::int32_t Frames() const { return static_cast<std::int32_t>(decoded.size() / channels); }
  std::vector<std::int16_t> FramesOf(std::int64_t first, std::int64_t count) const {
    return pell_test::Slice(decoded, static_cast<std::size_t>(first * channels),
                            static_cast<std::size_t>(count * channels));
  }
};

AdpcmWav ReadWav(const std::string& name) {
  const std::string bytes = pell_test::ToolSoundBytes(name);
  AdpcmWav wav;
  static_cast<testkit::WavParts&>(wav) = testkit::ReadWavParts(bytes);
  DecoderPlayer player;
  player.OpenMemory(pell::DecoderMSWavFactory, bytes);
  wav.decoded = player.DecodeToEnd(4096);
  return wav;
}

NativeContainerWriter AdpcmPiece(const AdpcmWav& wav) { return testkit::NativeWriterFor(wav); }

const char* const kAdpcmFiles[] = {"ima_mono.wav", "ima_stereo.wav", "ms_mono.wav", "ms_stereo.wav"};

TEST(NativeSegmentReaders, AdpcmSegmentsDecodeAsTheWaveDecoder) {
  for (const char* name : kAdpcmFiles) {
    SCOPED_TRACE(name);
    const AdpcmWav wav = ReadWav(name);
    ASSERT_GT(wav.Frames(), 3 * wav.samplesPerBlock);
    // The whole data as one segment, and cut into two segments at a block boundary.
    NativeContainerWriter one = AdpcmPiece(wav);
    one.AddSegment(wav.data, wav.Frames());
    one.AddSequenceState("only", {0});
    NativePlayer whole(one.Bytes());
    ASSERT_EQ(whole.Channels(), wav.channels);
    EXPECT_EQ(whole.DecodeToEnd(1000), wav.decoded);

    NativeContainerWriter two = AdpcmPiece(wav);
    const std::size_t cut = 2 * static_cast<std::size_t>(wav.blockAlign);
    two.AddSegment(wav.data.substr(0, cut), 2 * wav.samplesPerBlock);
    two.AddSegment(wav.data.substr(cut), wav.Frames() - 2 * wav.samplesPerBlock);
    two.AddSequenceState("only", {0, 1});
    NativePlayer split(two.Bytes());
    EXPECT_EQ(split.DecodeToEnd(777), wav.decoded);
  }
}

TEST(NativeSegmentReaders, ShortLastBlocksAndMidSegmentStarts) {
  for (const char* name : kAdpcmFiles) {
    SCOPED_TRACE(name);
    const AdpcmWav wav = ReadWav(name);
    const bool ima = wav.tag == 17;
    const std::int32_t header = (ima ? 4 : 7) * wav.channels;
    // A last block cut after its header, three rounds of IMA groups (or 12 MS bytes), and 2 bytes.
    const std::int32_t tailBytes = ima ? header + 3 * 4 * wav.channels + 2 : header + 12 + 2;
    const std::int32_t tailFrames = ima ? 1 + 8 * 3 : (tailBytes - header) * 2 / wav.channels + 2;
    const std::string data = wav.data.substr(0, 2 * static_cast<std::size_t>(wav.blockAlign) + tailBytes);
    struct Case {
      std::int32_t frames;  // the segment's sample count
      std::int32_t entry;   // entry cue (-1: none)
    };
    const std::int32_t full = 2 * wav.samplesPerBlock;
    const Case cases[] = {
        {full + tailFrames, -1},                        // the short block gives what its bytes hold
        {full + 10, -1},                                // cut at the sample count
        {full + tailFrames, wav.samplesPerBlock + 37},  // starts inside the second block
        {full + tailFrames, full + 3},                  // starts inside the short block
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.frames * 1000 + c.entry);
      NativeContainerWriter w = AdpcmPiece(wav);
      w.AddSegment(data, c.frames);
      if (c.entry >= 0) w.AddCue(1, 0, c.entry);
      w.AddSequenceState("only", {0});
      NativePlayer player(w.Bytes());
      const std::int32_t first = c.entry < 0 ? 0 : c.entry;
      EXPECT_EQ(player.DecodeToEnd(50), wav.FramesOf(first, c.frames - first));
      EXPECT_FALSE(player.Sub()->HasError());
    }
  }
}

TEST(NativeSegmentReaders, ThreeDecodeContextsAtMost) {
  const AdpcmWav wav = ReadWav("ima_stereo.wav");
  NativeContainerWriter w = AdpcmPiece(wav);
  w.AddSegment(wav.data, wav.Frames());
  w.AddSequenceState("only", {0});
  NativePlayer player(w.Bytes());
  pell::NativeSubDecoder* sub = player.Sub();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->AcquireContext(), 0);
  EXPECT_EQ(sub->AcquireContext(), 1);
  EXPECT_EQ(sub->AcquireContext(), 2);
  EXPECT_EQ(sub->AcquireContext(), -1);
  sub->ReleaseContext(1);
  EXPECT_EQ(sub->AcquireContext(), 1);
  player.cursor->Reset();  // clears the context table
  EXPECT_EQ(sub->AcquireContext(), 0);
}

TEST(NativeSegmentReaders, OverlappingAdpcmSegmentsDecodeIndependently) {
  // b (the second half) starts with a pre-entry while a (the first half) plays out: each keeps
  // its own context, and their sum is what the wave decoder gives for each part.
  const AdpcmWav wav = ReadWav("ima_stereo.wav");
  NativeContainerWriter w = AdpcmPiece(wav);
  const std::int32_t halfBlocks = wav.Frames() / wav.samplesPerBlock / 2;
  const std::int32_t half = halfBlocks * wav.samplesPerBlock;
  w.AddSegment(wav.data.substr(0, static_cast<std::size_t>(halfBlocks) * wav.blockAlign), half);
  w.AddSegment(wav.data.substr(static_cast<std::size_t>(halfBlocks) * wav.blockAlign), wav.Frames() - half);
  const std::int32_t entry = 1000;  // b's entry cue meets a's end
  w.AddCue(1, 1, entry);
  const int playlist = w.AddPlaylist();
  const int group = w.AddGroup(playlist);
  w.AddElement(playlist, group, 0);
  w.AddElement(playlist, group, 1, 1, 1);
  w.AddState("only", playlist);
  NativePlayer player(w.Bytes());
  const auto out = player.DecodeToEnd(512);
  const std::int32_t bStart = half - 1 - entry;  // output frame of b's frame 0
  ASSERT_EQ(static_cast<std::int32_t>(out.size() / 2), bStart + wav.Frames() - half);
  for (std::int32_t f = 0; f < static_cast<std::int32_t>(out.size() / 2); ++f) {
    for (int c = 0; c < 2; ++c) {
      std::int32_t sum = 0;
      if (f < half) sum += wav.decoded[static_cast<std::size_t>(2 * f + c)];
      if (f >= bStart) sum += wav.decoded[static_cast<std::size_t>(2 * (half + f - bStart) + c)];
      const std::int16_t clipped = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
      ASSERT_EQ(out[static_cast<std::size_t>(2 * f + c)], clipped) << "frame " << f;
    }
  }
}

TEST(NativeSegmentReaders, AdpcmRewindsReloadTheirBlocks) {
  const AdpcmWav wav = ReadWav("ms_stereo.wav");
  NativeContainerWriter w = AdpcmPiece(wav);
  const std::int32_t blocks = wav.Frames() / wav.samplesPerBlock;
  const std::int32_t cut = blocks / 2 * wav.samplesPerBlock;
  w.AddSegment(wav.data.substr(0, static_cast<std::size_t>(blocks / 2) * wav.blockAlign), cut);
  w.AddSegment(wav.data.substr(static_cast<std::size_t>(blocks / 2) * wav.blockAlign), wav.Frames() - cut);
  w.AddCue(1, 0, 333);
  w.AddCue(2, 0, cut - 500);
  w.AddCue(1, 1, 700);
  const int a = w.AddPlaylist(0, -1);
  const int ga = w.AddGroup(a);
  w.AddElement(a, ga, 0, 2);
  w.AddElement(a, ga, 1, 1, 1);
  const int b = w.AddPlaylist(0, -1);
  w.AddElement(b, w.AddGroup(b), 1, 0);
  w.AddState("a", a);
  w.AddState("b", b);
  testkit::NativeRuleSpec rule;
  rule.fadeOutTime = 0.2f;
  rule.fadeInTime = 0.1f;
  rule.fadeInOffset = 0.3f;
  w.AddTransition(0, 1, w.AddRule(rule));
  // A second of output between snapshots: rewinds reach back from the 41st call on.
  pell_test::ExpectRewindsReplayExactly(w.Bytes(), 70, 1103, {{55, "b"}}, {45, 50, 54, 62, 69});
}

std::vector<std::int16_t> MusepackDecode(const std::string& bytes, std::int32_t from = 0) {
  DecoderPlayer player;
  player.OpenMemory(pell::DecoderMPC8Factory, bytes);
  if (from > 0) player.cursor->Seek(from);
  return player.DecodeToEnd(4096);
}

std::int32_t MusepackFrames(const std::string& bytes) {
  DecoderPlayer player;
  player.OpenMemory(pell::DecoderMPC8Factory, bytes);
  return player.cursor->GetTrackParams().sampleCount;
}

NativeContainerWriter MusepackPiece() {
  NativeContainerWriter w;
  w.formatTag = 2048;
  w.channels = 2;
  w.blockAlign = 0;
  return w;
}

TEST(NativeSegmentReaders, MusepackSegmentsDecodeAsTheMusepackDecoder) {
  const std::string tone = pell_test::ToolSoundBytes("tone_stereo.mpc");
  const std::int32_t frames = MusepackFrames(tone);
  ASSERT_GT(frames, 10000);
  const std::vector<std::int16_t> reference = MusepackDecode(tone);
  {
    NativeContainerWriter w = MusepackPiece();
    w.AddSegment(tone, frames);
    w.AddSegment(tone, frames);
    w.AddSequenceState("only", {0, 1});
    NativePlayer player(w.Bytes());
    EXPECT_EQ(player.DecodeToEnd(3000), pell_test::Concat({reference, reference}));
  }
  {
    // A start in the middle of the segment reads from the Musepack decoder's seek.
    NativeContainerWriter w = MusepackPiece();
    w.AddSegment(tone, frames);
    w.AddCue(1, 0, 12345);
    w.AddSequenceState("only", {0});
    NativePlayer player(w.Bytes());
    EXPECT_EQ(player.DecodeToEnd(3000), MusepackDecode(tone, 12345));
  }
  {
    // A mono stream in a stereo container is refused when its reader is built: the music ends.
    NativeContainerWriter w = MusepackPiece();
    w.AddSegment(pell_test::ToolSoundBytes("tone_mono.mpc"), 1000);
    w.AddSequenceState("only", {0});
    NativePlayer player(w.Bytes());
    ASSERT_EQ(player.Channels(), 2);
    EXPECT_TRUE(player.DecodeToEnd(500).empty());
    EXPECT_FALSE(player.cursor->HasData());
  }
}

TEST(NativeSegmentReaders, MusepackRewindIntoAnEarlierSegmentRebuildsItsReader) {
  // The first segment is the first 60000 frames of a long stream. Snapshots are taken after the
  // first and the eleventh call (frame 48510); rewinding half of what can be rewound before the
  // 16th or 17th call restores the first segment in the current slot, whose reader already reads
  // the second: it must be rebuilt, or the replay reads the wrong segment.
  const std::string tone = pell_test::ToolSoundBytes("tone_stereo.mpc");
  NativeContainerWriter w = MusepackPiece();
  w.AddSegment(pell_test::ToolSoundBytes("long_stereo.mpc"), 60000);
  w.AddSegment(tone, MusepackFrames(tone));
  w.AddSequenceState("only", {0, 1});
  pell_test::ExpectRewindsReplayExactly(w.Bytes(), 18, 4410, {}, {15, 16});
}

}  // namespace
