// The wave decoder: sox-made files against sox's own decodes, single blocks and headers written
// by the WAV builder, seeking and looping, and the files it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PellTestDecoders.h"
#include "pell_decoder_mswav.h"
#include "pell_mswav_subdecoder_msadpcm.h"
#include "testkit/LittleEndian.h"
#include "testkit/PellHooks.h"
#include "testkit/ToolFiles.h"
#include "testkit/WavBuilder.h"

namespace {

using pell::DecoderMSWavFactory;
using pell_test::DecoderPlayer;
using pell_test::MaxDifference;
using pell_test::Slice;
using testkit::WavBuilder;
using testkit::WavFormatFields;

// The values come in as int so that bytes above 127, such as 0xF9, can stand in a braced list
// without a narrowing error. Zeros survive as well, where a string built from a plain literal
// would end at the first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Block align follows from the other two fields: stereo 16-bit gives 4, mono 24-bit gives 3.
// Nothing is checked here, which lets the refusal cases ask for 0 or 3 channels, odd sample sizes
// or a rate of 0.
WavFormatFields Pcm(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate = 8000) {
  WavFormatFields f;
  f.channels = channels;
  f.bitsPerSample = bits;
  f.sampleRate = rate;
  f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  return f;
}

// The extension is its own size, 2, and then the samples per block, 0x01F9 = 505 in little-endian
// order. That number stays 505 for each block align used here, yet a block of 8 bytes is expected
// to give 9 frames and one of 2048 bytes 2041, so the decoder has to work from the block align.
WavFormatFields Ima(std::uint16_t channels, std::uint16_t blockAlign) {
  WavFormatFields f;
  f.formatTag = 17;
  f.channels = channels;
  f.sampleRate = 8000;
  f.blockAlign = blockAlign;
  f.bitsPerSample = 4;
  f.extension = Bytes({2, 0, 0xF9, 0x01});
  return f;
}

// Samples per block is passed on its own rather than derived, because tests need it to differ from
// what the block holds. A mono block of 64 bytes has room for 2 + 57 * 2 = 116, and some cases
// write 100, 10 or 0.
WavFormatFields Ms(std::uint16_t channels, std::uint16_t blockAlign, std::uint16_t samplesPerBlock) {
  WavFormatFields f;
  f.formatTag = 2;
  f.channels = channels;
  f.sampleRate = 8000;
  f.blockAlign = blockAlign;
  f.bitsPerSample = 4;
  f.extension = testkit::MsAdpcmExtension(samplesPerBlock, testkit::StandardMsAdpcmCoefficients());
  return f;
}

// ---- Files made by sox ----

struct ToolFile {
  const char* name;
  std::int32_t channels;
  std::int32_t rate;
  // Counted per channel, so a stereo file holds twice as many samples. For the ADPCM files this is
  // less than or equal to what their blocks decode to.
  std::int32_t frames;
  // The word Describe is expected to write for the coding.
  const char* compression;
};

const ToolFile kToolFiles[] = {
    {"pcm16_mono.wav", 1, 22050, 19845, "PCM"},    {"pcm16_stereo.wav", 2, 44100, 57330, "PCM"},
    {"pcm24_stereo.wav", 2, 48000, 24000, "PCM"},  {"pcm24_mono.wav", 1, 22050, 11025, "PCM"},
    {"ima_mono.wav", 1, 22050, 19845, "IMAADPCM"}, {"ima_stereo.wav", 2, 44100, 57330, "IMAADPCM"},
    {"ms_mono.wav", 1, 22050, 19845, "MSADPCM"},   {"ms_stereo.wav", 2, 44100, 57330, "MSADPCM"},
    {"list_stereo.wav", 2, 44100, 57330, "PCM"},
};

// Searching backwards from position 0 can match at the very start and nowhere else, which makes
// this a prefix test.
bool Is24Bit(const char* name) { return std::string(name).rfind("pcm24", 0) == 0; }

// Every sox-made file decodes to sox's decode. sox decodes ADPCM to the end of the last block,
// past the "fact" count that the decoder stops at, so the reference is compared over that count.
// sox rounds 24-bit samples to 16 bits where the decoder keeps the upper 16 bits: against sox's
// 16-bit decode they may differ by 1, against the upper bits of its 24-bit decode not at all.
TEST(WaveDecoderToolFiles, DecodeLikeSox) {
  // Needed for the OpenFile half of the loop. It is declared ahead of the players, so it outlives
  // them.
  testkit::FreshPellFileSystem fs;
  for (const ToolFile& f : kToolFiles) {
    for (bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(f.name) + (fromFile ? " (file)" : " (memory)"));
      DecoderPlayer p;
      if (fromFile) {
        p.OpenFile(DecoderMSWavFactory, testkit::ToolSound(f.name));
      } else {
        p.OpenMemory(DecoderMSWavFactory, pell_test::ToolSoundBytes(f.name));
      }
      ASSERT_NE(p.cursor, nullptr);
      const pell::TrackParams& t = p.cursor->GetTrackParams();
      EXPECT_EQ(t.channels, f.channels);
      EXPECT_EQ(t.sampleRate, f.rate);
      // This is the size of the decoded samples, so it is 16 for the 24-bit files and the 4-bit
      // ADPCM files too.
      EXPECT_EQ(t.bitsPerSample, 16);
      ASSERT_EQ(t.sampleCount, f.frames);
      // The engine's 250 ms buffers from memory; an odd request size from the file.
      const std::vector<std::int16_t> decoded = p.DecodeToEnd(fromFile ? 1001 : f.rate / 4);
      const std::vector<std::int16_t> reference = pell_test::ToolReference(f.name);
      // At least, not exactly: sox's ADPCM decode may run past the frame count. The check has to
      // stop the test here, since the slice below takes that many samples from the reference.
      ASSERT_GE(reference.size(), static_cast<std::size_t>(f.frames * f.channels));
      if (Is24Bit(f.name)) {
        EXPECT_EQ(decoded, pell_test::ReadS24High(testkit::ToolSound(f.name) + ".s24"));
        EXPECT_LE(MaxDifference(decoded, reference), 1);
      } else {
        EXPECT_EQ(decoded, Slice(reference, 0, static_cast<std::size_t>(f.frames * f.channels)));
      }
      EXPECT_FALSE(p.cursor->HasData());
      // Running out of frames and being ended are separate states. After a normal finish the end
      // flag stays clear; it is set when a read, an allocation or a block fails.
      EXPECT_FALSE(p.cursor->IsEnded());

      pell::JsonDebugWriter writer;
      EXPECT_EQ(p.cursor->Describe(&writer, pell::kDescribeCompression | pell::kDescribeSampleCount), 0);
      // "type" comes first although no flag asked for it, and the requested keys follow.
      EXPECT_EQ(std::string(writer.Text()), std::string(R"({"type":"WAV","compression":")") + f.compression +
                                                R"(","sample_count":)" + std::to_string(f.frames) + "}");
    }
  }
}

// The samples per block of an MS ADPCM header lie between 2 and what a block holds; inside that
// range a block gives no more frames than it, so a seek into the third block lands where a
// sequential decode is.
TEST(WaveDecoderToolFiles, MsAdpcmSamplesPerBlockIsBounded) {
  // Each char goes through uint8_t first. Where char is signed, a low byte such as 0xF4 would
  // otherwise widen to a negative number, and its set upper bits would swallow the high byte.
  const auto u16 = [](const std::string& b, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
  };
  for (const char* name : {"ms_mono.wav", "ms_stereo.wav"}) {
    const std::string bytes = pell_test::ToolSoundBytes(name);
    // The fixed offsets below rely on the format being the first chunk: 12 bytes of RIFF header,
    // then 8 of chunk header, so the fields start at 20, with the channels at 22 and the block
    // align at 32.
    ASSERT_EQ(bytes.substr(12, 4), "fmt ");
    ASSERT_EQ(u16(bytes, 20), 2);
    const std::int32_t channels = u16(bytes, 22);
    // Each channel has 7 header bytes: a predictor index, a 2-byte delta and two 2-byte samples.
    // Those samples are the first two frames, and each byte after the header holds two 4-bit
    // codes. A stereo block of 1024 bytes gives 2 + (1024 - 14) * 2 / 2 = 1012.
    const std::int32_t full = 2 + (u16(bytes, 32) - 7 * channels) * 2 / channels;
    constexpr std::size_t kSamplesPerBlockAt = 38;  // behind the format and the extension size
    ASSERT_EQ(u16(bytes, kSamplesPerBlockAt), full);
    struct Case {
      std::int32_t samplesPerBlock;
      bool accepted;
    };
    // 1 is less than the two frames the block header already carries, full + 1 asks for a code the
    // block does not have, and 65535 is the largest value the field can hold. With full - 4 the
    // decoder has to leave the last four frames of each block unplayed.
    for (const Case& c :
         {Case{1, false}, Case{full + 1, false}, Case{65535, false}, Case{full, true}, Case{full - 4, true}}) {
      SCOPED_TRACE(testing::Message() << name << ", " << c.samplesPerBlock << " samples per block");
      std::string patched = bytes;
      // The field is little-endian, low byte first: 1012 is 0x03F4 and goes in as F4 03.
      patched[kSamplesPerBlockAt] = static_cast<char>(c.samplesPerBlock & 0xFF);
      patched[kSamplesPerBlockAt + 1] = static_cast<char>(c.samplesPerBlock >> 8);
      DecoderPlayer sequential;
      sequential.OpenMemory(DecoderMSWavFactory, patched);
      // A refused file still yields a cursor; zero channels is how the refusal shows.
      ASSERT_EQ(sequential.Channels(), c.accepted ? channels : 0);
      if (!c.accepted) continue;
      const std::vector<std::int16_t> all = sequential.DecodeToEnd(1000);
      // Frame 17 of the third block. If full is 1012, the shortened case has 1008 per block and
      // seeks to 2033. A seek that divided by 1012 instead would start at frame 9 of that block,
      // and the comparison would show it.
      const std::int32_t target = 2 * c.samplesPerBlock + 17;
      // Makes sure the sequential decode reaches past the 300 frames that are compared from the
      // target on.
      ASSERT_GT(static_cast<std::int64_t>(all.size()), static_cast<std::int64_t>(target + 300) * channels);
      // A second player is used so that the seek starts from a cursor that has decoded nothing and
      // cannot profit from blocks already read.
      DecoderPlayer seeking;
      seeking.OpenMemory(DecoderMSWavFactory, patched);
      ASSERT_EQ(seeking.cursor->Seek(target), 0);
      EXPECT_EQ(seeking.Decode(300), Slice(all, static_cast<std::size_t>(target * channels), 300u * channels));
    }
  }
}

// Looping, one Decode call runs across the end and on from the first frame, for every coding.
TEST(WaveDecoderToolFiles, LoopAcrossTheEndInOneDecode) {
  for (const ToolFile& f : kToolFiles) {
    SCOPED_TRACE(f.name);
    DecoderPlayer p;
    p.OpenMemory(DecoderMSWavFactory, pell_test::ToolSoundBytes(f.name));
    ASSERT_EQ(p.Channels(), f.channels);
    p.cursor->SetLoop(true);
    std::vector<std::int16_t> expected =
        Is24Bit(f.name) ? pell_test::ReadS24High(testkit::ToolSound(f.name) + ".s24")
                        : Slice(pell_test::ToolReference(f.name), 0, static_cast<std::size_t>(f.frames * f.channels));
    const std::size_t extra = 777 * static_cast<std::size_t>(f.channels);
    expected.insert(expected.end(), expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(extra));
    // Start near the end so the call holds the end and the start.
    ASSERT_EQ(p.cursor->Seek(f.frames - 300), 0);
    const std::vector<std::int16_t> decoded = p.Decode(300 + 777);
    EXPECT_EQ(decoded, Slice(expected, static_cast<std::size_t>((f.frames - 300) * f.channels), 1077 * f.channels));
    // A looping cursor still has data after passing the end, where the same cursor without the
    // loop would have run out.
    EXPECT_TRUE(p.cursor->HasData());
  }
}

// Seeks by frame: within the sound, past its end looping (wrapping) and not (at the end).
TEST(WaveDecoderToolFiles, SeeksWrapWhenLoopingAndLandAtTheEndOtherwise) {
  struct Case {
    const char* name;
    std::int32_t frame;
    bool loop;
    // The frame expected next after the seek, counted from the start of the sound.
    std::int32_t lands;  // -1: at the end
  };
  // The looping cases wrap by remainder, also over several lengths: 3 * 57330 + 2000 lands on
  // 2000. Without looping, frame 24000 of a 24000-frame file is the first position behind the last
  // frame and so already counts as the end, just like 1 << 30.
  const Case cases[] = {
      {"pcm16_stereo.wav", 12345, false, 12345},    {"ima_stereo.wav", 1234, false, 1234},
      {"ms_mono.wav", 5000, false, 5000},           {"ima_mono.wav", 505, false, 505},
      {"pcm16_stereo.wav", 57330 + 100, true, 100}, {"ima_stereo.wav", 3 * 57330 + 2000, true, 2000},
      {"ms_stereo.wav", 57330 + 2036, true, 2036},  {"pcm24_mono.wav", 11025 + 1, true, 1},
      {"pcm16_mono.wav", 19845 + 100, false, -1},   {"ima_stereo.wav", 57330 + 1, false, -1},
      {"ms_stereo.wav", 1 << 30, false, -1},        {"pcm24_stereo.wav", 24000, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.frame));
    DecoderPlayer p;
    p.OpenMemory(DecoderMSWavFactory, pell_test::ToolSoundBytes(c.name));
    ASSERT_NE(p.Channels(), 0);
    EXPECT_TRUE(p.cursor->IsSeekable());
    const std::int32_t channels = p.Channels();
    const std::int32_t frames = p.cursor->GetTrackParams().sampleCount;
    // The loop setting has to be in place before the seek, since it decides what a frame past the
    // end means.
    p.cursor->SetLoop(c.loop);
    ASSERT_EQ(p.cursor->Seek(c.frame), 0);
    const std::vector<std::int16_t> expected = Is24Bit(c.name)
                                                   ? pell_test::ReadS24High(testkit::ToolSound(c.name) + ".s24")
                                                   : pell_test::ToolReference(c.name);
    // The seek past the end has returned 0 above, so it counts as a success that leaves nothing to
    // play.
    if (c.lands < 0) {
      EXPECT_FALSE(p.cursor->HasData());
      std::int16_t buffer[64];
      // The cursor's own Decode takes and returns bytes, while the player's Decode takes frames.
      EXPECT_EQ(p.cursor->Decode(buffer, sizeof(buffer)), 0);
    } else {
      EXPECT_TRUE(p.cursor->HasData());
      // The cap keeps the comparison inside one pass of the sound. Each case listed now leaves
      // more than 3000 frames after its landing point, so it would matter for a case that lands
      // closer to the end.
      const std::int32_t n = std::min(3000, frames - c.lands);
      EXPECT_EQ(p.Decode(n, 999), Slice(expected, static_cast<std::size_t>(c.lands * channels), n * channels));
    }
  }
  DecoderPlayer p;
  p.OpenMemory(DecoderMSWavFactory, pell_test::ToolSoundBytes("ima_mono.wav"));
  // A negative frame is an error, unlike one past the end.
  EXPECT_EQ(p.cursor->Seek(-1), -1);
}

// ---- Files written by the builder ----

// One file and the frames it must give.
struct BuiltCase {
  const char* what;
  std::string file;
  // Interleaved samples, so three stereo frames make six entries. Empty means that the file opens
  // but its block cannot be decoded.
  std::vector<std::int16_t> frames;
};

std::vector<BuiltCase> BuiltCases() {
  std::vector<BuiltCase> cases;
  const std::string three = testkit::Pcm16Bytes({1, -1, 2, -2, 3, -3});
  // "abc" has 3 bytes, so a pad byte follows to keep chunks on even offsets. A parser that moved
  // on by the bare size would read the next chunk's name one byte early and miss the data.
  cases.push_back({"an odd chunk's pad byte is skipped before the data",
                   WavBuilder().Format(Pcm(2, 16)).Chunk("junk", "abc").Data(three).Bytes(),
                   {1, -1, 2, -2, 3, -3}});
  cases.push_back({"a LIST chunk between the format and the data",
                   WavBuilder().Format(Pcm(2, 16)).Chunk("LIST", "INFOICMT\x03\0\0\0ab\0").Data(three).Bytes(),
                   {1, -1, 2, -2, 3, -3}});
  // The data cannot be judged when it is met, as its coding is not known yet; the parser has to
  // keep its place until the format has been read.
  cases.push_back(
      {"the data before the format", WavBuilder().Data(three).Format(Pcm(2, 16)).Bytes(), {1, -1, 2, -2, 3, -3}});
  // Samples are little-endian: 12 34 56 is 0x563412, whose upper 16 bits are 0x5634. 00 00 80 is
  // the lowest 24-bit value and becomes -32768.
  cases.push_back(
      {"24-bit samples keep their two upper bytes",
       WavBuilder().Format(Pcm(1, 24)).Data(Bytes({0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80})).Bytes(),
       {0x5634, -1, -32768}});
  // The middle chunk has 3 bytes: one sample, 9, and half of another. The stray 10 must neither
  // become a sample nor join the first byte of the next chunk, and the pad byte after it must be
  // skipped to find that chunk.
  cases.push_back({"PCM plays every data chunk in turn, an odd one padded",
                   WavBuilder()
                       .Format(Pcm(1, 16))
                       .Data(testkit::Pcm16Bytes({7, 8}))
                       .Chunk("data", Bytes({9, 0, 10}))
                       .Data(testkit::Pcm16Bytes({11}))
                       .Bytes(),
                   {7, 8, 9, 11}});
  // The RIFF size counts 4 bytes of "WAVE", 24 of the format chunk and 12 of the data chunk. The
  // data chunk appended by hand lies behind that; as PCM plays each data chunk, reading it would
  // add 1 and 2. Its length of 8 is spelled out because the literal contains zeros.
  cases.push_back({"chunks after the RIFF size are not read",
                   WavBuilder().Format(Pcm(1, 16)).Data(testkit::Pcm16Bytes({5, 6})).Bytes(4 + 24 + 12) +
                       std::string("data") + std::string("\x04\0\0\0\x01\0\x02\0", 8),
                   {5, 6}});
  // IMA, mono: predictor 1000 at step 0, then the codes 0 7 8 0 0 0 0 0.
  cases.push_back({"an IMA ADPCM block",
                   WavBuilder().Format(Ima(1, 8)).Fact(9).Data(Bytes({0xE8, 0x03, 0, 0, 0x70, 0x08, 0, 0})).Bytes(),
                   {1000, 1000, 1011, 1009, 1010, 1011, 1012, 1013, 1014}});
  // A step index above the table is held at 88.
  cases.push_back({"an IMA ADPCM block with step index 200",
                   WavBuilder().Format(Ima(1, 8)).Fact(9).Data(Bytes({0x30, 0x75, 200, 0, 0x07, 0x08, 0, 0})).Bytes(),
                   {30000, 32767, 32767, 29043, 32428, 32767, 32767, 32767, 32767}});
  // Stereo: a 4-byte group per channel per round; left 0 then code 1, right 100 then code 12 last.
  cases.push_back({"a stereo IMA ADPCM block",
                   WavBuilder()
                       .Format(Ima(2, 16))
                       .Fact(9)
                       .Data(Bytes({0, 0, 0, 0, 100, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0xC0}))
                       .Bytes(),
                   {0, 100, 0, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 93}});
  // The block could give 9 frames, one from its header and eight from codes, the low nibble of
  // each byte first. The header gives 1000. At step 7, code 0 adds 0 and code 7 adds 7 + 3 + 1 =
  // 11, giving 1011; the step is then 16, and code 8 subtracts 2, giving 1009. The count of 4
  // stops it there.
  cases.push_back({"IMA ADPCM stops at the fact count",
                   WavBuilder().Format(Ima(1, 8)).Fact(4).Data(Bytes({0xE8, 0x03, 0, 0, 0x70, 0x08, 0, 0})).Bytes(),
                   {1000, 1000, 1011, 1009}});
  // A count of 20 leaves room for the second block as well, so it is not the count that ends
  // playback after 9 frames. The count is an upper limit and adds no frames the first chunk lacks.
  cases.push_back({"IMA ADPCM plays only the first data chunk",
                   WavBuilder()
                       .Format(Ima(1, 8))
                       .Fact(20)
                       .Data(Bytes({0xE8, 0x03, 0, 0, 0x70, 0x08, 0, 0}))
                       .Data(Bytes({1, 0, 0, 0, 0, 0, 0, 0}))
                       .Bytes(),
                   {1000, 1000, 1011, 1009, 1010, 1011, 1012, 1013, 1014}});
  // MS, mono: pair 0 (256, 0), delta 16, sample 1 = 100, sample 2 = 50; codes 1 and -1.
  cases.push_back({"an MS ADPCM block",
                   WavBuilder().Format(Ms(1, 8, 4)).Fact(4).Data(Bytes({0, 16, 0, 100, 0, 50, 0, 0x1F})).Bytes(),
                   {50, 100, 116, 100}});
  // Stereo: pairs 0 and 1 (512, -256), deltas 16 and 32; the high nibble is the left channel.
  cases.push_back({"a stereo MS ADPCM block",
                   WavBuilder()
                       .Format(Ms(2, 15, 3))
                       .Fact(3)
                       .Data(Bytes({0, 1, 16, 0, 32, 0, 0, 0, 0xE8, 0x03, 0, 0, 0xF4, 0x01, 0x21}))
                       .Bytes(),
                   {0, 500, 0, 1000, 32, 1532}});
  // Full-scale samples and delta with the largest codes: the delta grows past 32 bits' reach
  // unless held, and the samples stay at the top.
  {
    // 7 header bytes and 40 bytes of codes make the block align of 47 and 2 + 80 = 82 frames. Each
    // code 7 multiplies the delta by 614 / 256, about 2.4, so from 32767 it would pass the signed
    // 32-bit range after 13 codes, and products made with it sooner.
    std::string block = Bytes({0, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F});
    block += std::string(40, '\x77');
    cases.push_back({"an MS ADPCM block whose delta keeps growing",
                     WavBuilder().Format(Ms(1, 47, 82)).Fact(82).Data(block).Bytes(),
                     std::vector<std::int16_t>(82, 32767)});
  }
  // A predictor index naming no coefficient pair (7 pairs): the block gives nothing.
  cases.push_back({"an MS ADPCM block with predictor 7 of 7 pairs",
                   WavBuilder().Format(Ms(1, 8, 4)).Fact(4).Data(Bytes({7, 16, 0, 100, 0, 50, 0, 0x1F})).Bytes(),
                   {}});
  return cases;
}

TEST(WaveDecoderBuilt, DecodesTheFramesOfEachLayout) {
  for (const BuiltCase& c : BuiltCases()) {
    SCOPED_TRACE(c.what);
    DecoderPlayer p;
    p.OpenMemory(DecoderMSWavFactory, c.file);
    // This holds for the block with the bad predictor too: its header is in order, and the fault
    // comes to light when the block is decoded.
    ASSERT_NE(p.Channels(), 0);
    // Three frames per request is less than a 9-frame block or some of the data chunks hold, so
    // the decoder must carry a partly used block, or its place in a chunk, from one call to the
    // next.
    EXPECT_EQ(p.DecodeToEnd(3), c.frames);
    EXPECT_FALSE(p.cursor->HasData());
    // A block that decodes to nothing, and only that, ends the cursor for good.
    EXPECT_EQ(p.cursor->IsEnded(), c.frames.empty());
  }
}

// A second data chunk's frames after a seek, and a loop from the last chunk back to the first.
TEST(WaveDecoderBuilt, PcmSeeksAcrossDataChunksAndLoopsFromTheLastToTheFirst) {
  DecoderPlayer p;
  p.OpenMemory(DecoderMSWavFactory, WavBuilder()
                                        .Format(Pcm(1, 16))
                                        .Data(testkit::Pcm16Bytes({1, 2, 3}))
                                        .Chunk("cue ", "xyz")
                                        .Data(testkit::Pcm16Bytes({4, 5, 6, 7, 8}))
                                        .Bytes());
  // 3 frames from the first data chunk and 5 from the second. Each sample is its frame number plus
  // 1, which makes the expected values below easy to check.
  ASSERT_EQ(p.cursor->GetTrackParams().sampleCount, 8);
  ASSERT_EQ(p.cursor->Seek(4), 0);
  EXPECT_EQ(p.Decode(2), (std::vector<std::int16_t>{5, 6}));
  p.cursor->SetLoop(true);
  // One request crosses both borders: 7 and 8 end the last chunk, 1 to 3 are the whole first chunk
  // after the wrap, and 4 and 5 come from the second again.
  EXPECT_EQ(p.Decode(7), (std::vector<std::int16_t>{7, 8, 1, 2, 3, 4, 5}));
  // Frame 3 is the first of the second chunk. Taking it for the end of the first would be an
  // off-by-one at the border.
  ASSERT_EQ(p.cursor->Seek(3), 0);
  EXPECT_EQ(p.Decode(1), (std::vector<std::int16_t>{4}));
  // 42 wraps to frame 2, which lies in the first chunk, so the seek also has to move back a chunk.
  ASSERT_EQ(p.cursor->Seek(8 * 5 + 2), 0);
  EXPECT_EQ(p.Decode(1), (std::vector<std::int16_t>{3}));
}

// Blocks of the usual sizes give the frames their block align promises.
TEST(WaveDecoderBuilt, FramesPerAdpcmBlock) {
  struct Case {
    const char* what;
    WavFormatFields format;
    std::int32_t frames;
  };
  // An IMA block spends 4 bytes per channel on its header, which gives one frame, and the rest
  // holds two codes per byte: mono 256 gives 1 + 252 * 2 = 505, stereo 2048 gives 1 + 2040 = 2041.
  // For MS, mono 512 gives 2 + 505 * 2 = 1012.
  const Case cases[] = {
      {"mono IMA, block align 256", Ima(1, 256), 505},      {"stereo IMA, block align 512", Ima(2, 512), 505},
      {"stereo IMA, block align 2048", Ima(2, 2048), 2041}, {"stereo MS, block align 1024", Ms(2, 1024, 1012), 1012},
      {"mono MS, block align 512", Ms(1, 512, 1012), 1012},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Zeros make a valid block in both codings: step index 0 and predictor 0 exist, so the block
    // decodes in full and the count can be checked.
    const std::string block(c.format.blockAlign, '\0');
    DecoderPlayer p;
    // One block and a fact count beyond it: the block's frames, then the end of the data.
    p.OpenMemory(DecoderMSWavFactory, WavBuilder().Format(c.format).Fact(100000).Data(block).Bytes());
    ASSERT_NE(p.Channels(), 0);
    // The static cast to the ADPCM sub-decoder is not checked at run time, so the cases in this
    // test must stay ADPCM files.
    auto* sub =
        static_cast<pell::PellMSWavSubDecoderADPCM*>(kiv::Cast<pell::DecoderMSWavCursor>(p.cursor)->GetSubDecoder());
    EXPECT_EQ(sub->GetFramesPerBlock(), c.frames);
    EXPECT_EQ(p.DecodeToEnd(4096).size(), static_cast<std::size_t>(c.frames * c.format.channels));
  }
}

// Files the decoder must refuse: the cursor exists with all-zero TrackParams and decodes nothing.
TEST(WaveDecoderBuilt, RefusesMalformedAndUnsupportedFiles) {
  const std::string pcm = testkit::Pcm16Bytes({1, 2, 3, 4});
  // The valid file that several cases damage. It has 12 + 24 + 8 + 8 = 52 bytes, so its RIFF size
  // is 44.
  const std::string good = WavBuilder().Format(Pcm(1, 16)).Data(pcm).Bytes();
  // Three channels, with a block align of 6 to match.
  WavFormatFields stereoPcm = Pcm(3, 16);
  WavFormatFields rate0 = Pcm(1, 16, 0);
  WavFormatFields float32 = Pcm(1, 32);
  float32.formatTag = 3;
  WavFormatFields msBig = Ms(1, 64, 100);
  // 1030 bytes are room for the extension size, the samples per block and the pair count at 2
  // bytes each, plus 256 pairs of 4 bytes. This one is a byte longer.
  msBig.extension += std::string(1031 - msBig.extension.size(), '\0');
  WavFormatFields msMany = Ms(1, 64, 100);
  msMany.extension = testkit::MsAdpcmExtension(100, testkit::StandardMsAdpcmCoefficients(), 257);
  WavFormatFields msCountPast = Ms(1, 64, 100);
  // Seven pairs are written but eight counted, so reading the eighth would run past the extension.
  msCountPast.extension = testkit::MsAdpcmExtension(100, testkit::StandardMsAdpcmCoefficients(), 8);
  WavFormatFields msShort = Ms(1, 64, 100);
  // Ends after the samples per block, just where the pair count should begin.
  msShort.extension = Bytes({4, 0, 100, 0});
  WavFormatFields msNone = Ms(1, 64, 100);
  msNone.extension.clear();
  const std::string block(64, '\0');
  // One byte less than the 16 that the basic format fields take.
  std::string fmt15 = WavBuilder().Chunk("fmt ", std::string(15, '\x01')).Data(pcm).Bytes();
  std::string fact3 = WavBuilder().Format(Ima(1, 64)).Chunk("fact", "abc").Data(block).Bytes();
  std::string hugeChunk = good;
  testkit::Set32(hugeChunk, 40, 0x80000000u);  // the data size, negative as a signed value
  // The RIFF size stops after 4 of the 8 data bytes, although the file itself holds them all.
  std::string pastRiff = WavBuilder().Format(Pcm(1, 16)).Data(pcm).Bytes(4 + 24 + 8 + 4);
  std::string pastFile = good;
  // Offset 40 is the data size: 12 bytes of RIFF header, 24 of format chunk and 4 of chunk name.
  // It now claims 10 bytes where 8 are left.
  testkit::Set32(pastFile, 40, 10);

  struct Case {
    const char* what;
    std::string file;
  };
  // Limits are missed narrowly where possible. The stereo IMA header needs 8 bytes and gets a
  // block of 7, the stereo MS header needs 14 and gets 13, and the truncated file lacks its last
  // byte. The "not WAVE" file is given its correct RIFF size, 44, so that the form type is what is
  // wrong with it.
  const Case cases[] = {
      {"empty file", ""},
      {"shorter than a RIFF header", good.substr(0, 10)},
      {"not RIFF", "RIFX" + good.substr(4)},
      {"not WAVE",
       WavBuilder().Format(Pcm(1, 16)).Data(pcm).Bytes(static_cast<std::uint32_t>(good.size() - 8), "AVI ")},
      {"RIFF size beyond the file",
       WavBuilder().Format(Pcm(1, 16)).Data(pcm).Bytes(static_cast<std::uint32_t>(good.size()))},
      {"truncated inside the data", good.substr(0, good.size() - 1)},
      {"a chunk past the RIFF size", pastRiff},
      {"a chunk past the end of the file", pastFile},
      {"a chunk size negative as a signed value", hugeChunk},
      {"no data chunk", WavBuilder().Format(Pcm(1, 16)).Chunk("LIST", "abcd").Bytes()},
      {"an empty data chunk", WavBuilder().Format(Pcm(1, 16)).Data("").Bytes()},
      {"a format of 15 bytes", fmt15},
      {"no format", WavBuilder().Data(pcm).Bytes()},
      {"a fact chunk of 3 bytes", fact3},
      {"float samples", WavBuilder().Format(float32).Data(pcm).Bytes()},
      {"8-bit PCM", WavBuilder().Format(Pcm(1, 8)).Data(pcm).Bytes()},
      {"32-bit PCM", WavBuilder().Format(Pcm(1, 32)).Data(pcm).Bytes()},
      {"three channels", WavBuilder().Format(stereoPcm).Data(pcm + pcm + pcm).Bytes()},
      {"no channels", WavBuilder().Format(Pcm(0, 16)).Data(pcm).Bytes()},
      {"sample rate 0", WavBuilder().Format(rate0).Data(pcm).Bytes()},
      {"IMA ADPCM without fact", WavBuilder().Format(Ima(1, 64)).Data(block).Bytes()},
      {"MS ADPCM without fact", WavBuilder().Format(Ms(1, 64, 116)).Data(block).Bytes()},
      {"IMA ADPCM, block align 0", WavBuilder().Format(Ima(1, 0)).Fact(10).Data(block).Bytes()},
      {"IMA ADPCM, blocks shorter than the stereo header", WavBuilder().Format(Ima(2, 7)).Fact(10).Data(block).Bytes()},
      {"IMA ADPCM, nine channels", WavBuilder().Format(Ima(9, 64)).Fact(10).Data(block).Bytes()},
      {"IMA ADPCM, three channels", WavBuilder().Format(Ima(3, 64)).Fact(10).Data(block).Bytes()},
      {"MS ADPCM, blocks shorter than the stereo header",
       WavBuilder().Format(Ms(2, 13, 2)).Fact(10).Data(block).Bytes()},
      {"MS ADPCM, three channels", WavBuilder().Format(Ms(3, 64, 10)).Fact(10).Data(block).Bytes()},
      {"MS ADPCM, 0 samples per block", WavBuilder().Format(Ms(1, 64, 0)).Fact(10).Data(block).Bytes()},
      {"MS ADPCM, extension beyond 1030 bytes", WavBuilder().Format(msBig).Fact(10).Data(block).Bytes()},
      {"MS ADPCM, 257 coefficient pairs counted", WavBuilder().Format(msMany).Fact(10).Data(block).Bytes()},
      {"MS ADPCM, more pairs counted than written", WavBuilder().Format(msCountPast).Fact(10).Data(block).Bytes()},
      {"MS ADPCM, extension without a pair count", WavBuilder().Format(msShort).Fact(10).Data(block).Bytes()},
      {"MS ADPCM, no extension", WavBuilder().Format(msNone).Fact(10).Data(block).Bytes()},
      {"ADPCM, fact count beyond 32-bit positions",
       WavBuilder().Format(Ima(1, 64)).Fact(0x80000000u).Data(block).Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecoderPlayer p;
    p.OpenMemory(DecoderMSWavFactory, c.file);
    ASSERT_NE(p.cursor, nullptr);
    const pell::TrackParams& t = p.cursor->GetTrackParams();
    EXPECT_EQ(t.channels, 0);
    EXPECT_EQ(t.sampleRate, 0);
    EXPECT_EQ(t.bitsPerSample, 0);
    EXPECT_EQ(t.sampleCount, 0);
    std::int16_t buffer[16];
    EXPECT_EQ(p.cursor->Decode(buffer, sizeof(buffer)), 0);
    EXPECT_FALSE(p.cursor->HasData());
    // Even frame 0 is refused here, while a good cursor at its end still accepts seeks with 0.
    EXPECT_EQ(p.cursor->Seek(0), -1);
    EXPECT_FALSE(p.cursor->IsSeekable());
  }
}

// A failed parse leaves the decoder unparsed, and the next cursor parses again; a parsed decoder
// is not parsed again for later cursors, which play on their own.
TEST(WaveDecoderBuilt, AFailedParseIsRetriedAndASuccessfulOneShared) {
  // Set up before the stream and the decoder, so that it is there to count the parser's
  // allocation.
  testkit::CountingPellMemory memory;
  const std::string file = WavBuilder().Format(Pcm(1, 16)).Data(testkit::Pcm16Bytes({1, 2, 3})).Bytes();
  pell::StreamMemoryBufferParams params{file.data(), static_cast<std::int32_t>(file.size()), false, false};
  auto stream = pell::StreamMemoryBufferFactory(&params);
  auto decoderObject = DecoderMSWavFactory(nullptr);
  auto* decoder = static_cast<pell::DecoderMSWav*>(decoderObject.get());
  EXPECT_EQ(decoder->GetDecoderType(), 1);
  EXPECT_EQ(decoder->GetParameters(), nullptr);
  // The first cursor comes without a stream (the engine could not open one): refused, unparsed.
  pell::DecoderCursorInterface* none = decoder->CreateNewCursor(nullptr);
  EXPECT_EQ(none->GetTrackParams().channels, 0);
  EXPECT_TRUE(decoder->NeedsParse());
  // A refused cursor is still owned by its decoder and has to be given back like a working one.
  decoder->DestroyCursor(none);

  pell::StreamCursorInterface* firstStream = stream->CreateNewCursor();
  // Each decoder cursor gets a stream cursor of its own, because reading moves the stream
  // position.
  pell::StreamCursorInterface* secondStream = stream->CreateNewCursor();
  pell::DecoderCursorInterface* first = decoder->CreateNewCursor(firstStream);
  EXPECT_FALSE(decoder->NeedsParse());
  pell::DecoderCursorInterface* second = decoder->CreateNewCursor(secondStream);
  EXPECT_EQ(memory.SiteCount("pell_decoder_mswav", "ParseFile"), 1u);  // one data node, parsed once
  std::int16_t a[3] = {};
  std::int16_t b[2] = {};
  EXPECT_EQ(first->Decode(a, 6), 6);
  // Sizes are in bytes, so 4 means two samples. The second cursor starts at sample 1 although the
  // first has already read to the end: the parsed layout is shared, the position is not.
  EXPECT_EQ(second->Decode(b, 4), 4);
  EXPECT_EQ(std::vector<std::int16_t>(a, a + 3), (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<std::int16_t>(b, b + 2), (std::vector<std::int16_t>{1, 2}));
  EXPECT_TRUE(kiv::IsKindOf<pell::DecoderMSWavCursor>(first));
  // Decoder cursors go first, so that none outlives the stream cursor it reads from.
  decoder->DestroyCursor(first);
  decoder->DestroyCursor(second);
  stream->DestroyCursor(firstStream);
  stream->DestroyCursor(secondStream);
}

// A read that gives less than the file promised ends the cursor (the end flag), for each coding.
TEST(WaveDecoderBuilt, AStreamThatStopsDeliveringEndsTheCursor) {
  std::string pcmData;
  for (int i = 0; i < 400; ++i) pcmData += testkit::Pcm16Bytes({static_cast<std::int16_t>(i)});
  struct Case {
    const char* what;
    std::string file;
  };
  // Each data chunk is well over the 100 bytes that will arrive. Those cover 50 frames of 16-bit
  // PCM, 33 whole frames of 24-bit, or one 64-byte ADPCM block and part of the next. The counts
  // follow from the block size: 1 + 60 * 2 = 121 for IMA and 2 + 57 * 2 = 116 for MS.
  const Case cases[] = {
      {"PCM", WavBuilder().Format(Pcm(1, 16)).Data(pcmData).Bytes()},
      {"24-bit PCM", WavBuilder().Format(Pcm(1, 24)).Data(pcmData.substr(0, 600)).Bytes()},
      {"IMA ADPCM", WavBuilder().Format(Ima(1, 64)).Fact(121 * 6).Data(std::string(64 * 6, '\x11')).Bytes()},
      {"MS ADPCM", WavBuilder().Format(Ms(1, 64, 116)).Fact(116 * 6).Data(std::string(64 * 6, '\0')).Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The header reads whole; the data stops after 100 bytes.
    pell_test::FailingCursor stream(c.file, static_cast<std::int32_t>(c.file.find("data") + 8 + 100));
    auto decoder = DecoderMSWavFactory(nullptr);
    pell::DecoderCursorInterface* cursor = decoder->CreateNewCursor(&stream);
    ASSERT_NE(cursor->GetTrackParams().channels, 0);
    std::vector<std::int16_t> out(4096);
    // The request is larger than any of the files, the longest being IMA with 726 samples, so this
    // one call has to run into the failing read.
    const std::int32_t n = cursor->Decode(out.data(), 8192);
    EXPECT_GT(n, 0);
    // Two bytes per frame, as each case is mono. The sample count still states what the header
    // promised.
    EXPECT_LT(n, 2 * cursor->GetTrackParams().sampleCount);
    EXPECT_TRUE(cursor->IsEnded());
    EXPECT_FALSE(cursor->HasData());
    EXPECT_EQ(cursor->Decode(out.data(), 8192), 0);
    decoder->DestroyCursor(cursor);
  }
}

// Allocation failures refuse the file or end the cursor; nothing leaks.
TEST(WaveDecoderBuilt, AllocationFailuresRefuseWithoutLeaking) {
  struct Case {
    const char* what;
    std::string file;
    const char* siteFile;
    const char* siteFunction;
    // True if the failure shows on opening, as zero channels; false if the file opens and the
    // first Decode fails.
    bool refused;
  };
  // The files are shaped to reach their site. AddNode needs a second data chunk, since the first
  // node comes from ParseFile, and the 24-bit scratch buffer is requested during decoding, so that
  // file still opens.
  const Case cases[] = {
      {"first data node", WavBuilder().Format(Pcm(1, 16)).Data(testkit::Pcm16Bytes({1})).Bytes(), "pell_decoder_mswav",
       "ParseFile", true},
      {"later data node",
       WavBuilder().Format(Pcm(1, 16)).Data(testkit::Pcm16Bytes({1})).Data(testkit::Pcm16Bytes({2})).Bytes(),
       "MSHeaders", "AddNode", true},
      {"sub-decoder", WavBuilder().Format(Pcm(1, 16)).Data(testkit::Pcm16Bytes({1})).Bytes(), "pell_decoder_mswav",
       "DecoderMSWavCursor", true},
      {"IMA blocks", WavBuilder().Format(Ima(1, 8)).Fact(9).Data(std::string(8, '\0')).Bytes(),
       "pell_mswav_subdecoder_imaadpcm", "PellMSWavSubDecoderIMAADPCM", true},
      {"MS blocks", WavBuilder().Format(Ms(1, 8, 4)).Fact(4).Data(std::string(8, '\0')).Bytes(),
       "pell_mswav_subdecoder_msadpcm", "PellMSWavSubDecoderMSADPCM", true},
      {"24-bit scratch", WavBuilder().Format(Pcm(1, 24)).Data(std::string(9, '\0')).Bytes(),
       "pell_mswav_subdecoder_pcm", "Read24Bits", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::CountingPellMemory memory;
    memory.FailSite(c.siteFile, c.siteFunction);
    {
      // The player lives in an inner scope and is gone before the live blocks are counted, so
      // whatever is left then is a leak.
      DecoderPlayer p;
      p.OpenMemory(DecoderMSWavFactory, c.file);
      ASSERT_NE(p.cursor, nullptr);
      EXPECT_EQ(p.Channels() == 0, c.refused);
      if (!c.refused) {
        std::int16_t out[3];
        EXPECT_EQ(p.cursor->Decode(out, sizeof(out)), 0);
        EXPECT_TRUE(p.cursor->IsEnded());
      }
      // Shows that an allocation really was refused, so that a file turned down for some other
      // reason does not pass.
      EXPECT_GT(memory.Refused(), 0u);
      // The cursor goes before the decoder that made it, and the stream last.
      p.Close();
      p.decoder.reset();
      p.stream.reset();
    }
    EXPECT_EQ(memory.LiveBlocks(), 0u) << memory.LiveSites();
    EXPECT_EQ(memory.BadFrees(), 0u);
  }
}

TEST(WaveDecoderBuilt, DescribesItsKeysInFlagOrder) {
  const std::uint64_t all = pell::kDescribeCompression | pell::kDescribeChannel | pell::kDescribeSampleRate |
                            pell::kDescribeSampleCount | pell::kDescribeBitPerSample;
  WavFormatFields float32 = Pcm(1, 32);
  float32.formatTag = 3;
  struct Case {
    std::string file;
    std::uint64_t flags;
    const char* text;
  };
  // The format's own 4 bits never show: ADPCM reports 16, the decoded size. A refused file can
  // still be described, with "Unsupported" and zeros, and without flags the type alone remains.
  // The 9 frames of the stereo IMA block are 1 + (16 - 8) * 2 / 2.
  const Case cases[] = {
      {WavBuilder().Format(Ima(2, 16)).Fact(9).Data(std::string(16, '\0')).Bytes(), all,
       R"({"type":"WAV","compression":"IMAADPCM","channel":2,"sample_rate":8000,"sample_count":9,"bit_per_sample":16})"},
      {WavBuilder().Format(Ms(1, 8, 4)).Fact(4).Data(std::string(8, '\0')).Bytes(),
       pell::kDescribeChannel | pell::kDescribeBitPerSample, R"({"type":"WAV","channel":1,"bit_per_sample":16})"},
      {WavBuilder().Format(float32).Data(std::string(8, '\0')).Bytes(), all,
       R"({"type":"WAV","compression":"Unsupported","channel":0,"sample_rate":0,"sample_count":0,"bit_per_sample":0})"},
      {WavBuilder().Format(Pcm(1, 16)).Data(std::string(8, '\0')).Bytes(), 0, R"({"type":"WAV"})"},
  };
  for (const Case& c : cases) {
    DecoderPlayer p;
    p.OpenMemory(DecoderMSWavFactory, c.file);
    pell::JsonDebugWriter writer;
    EXPECT_EQ(p.cursor->Describe(&writer, c.flags), 0);
    EXPECT_STREQ(writer.Text(), c.text);
  }
}

}  // namespace
