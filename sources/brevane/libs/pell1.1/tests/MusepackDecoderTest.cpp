// The Musepack decoder over libmpcdec: mpcenc-made streams against mpcdec's decodes, the sample
// conversion, the rate rule of the parameter block, seeking and looping, and streams it refuses.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "PellTestDecoders.h"
#include "pell_decoder_mpc8.h"
#include "pell_filesystem.h"
#include "testkit/LogCapture.h"
#include "testkit/PellArchiveWriters.h"
#include "testkit/PellHooks.h"
#include "testkit/TempDir.h"
#include "testkit/ToolFiles.h"

namespace {

using pell::DecoderMPC8Factory;
using pell_test::DecoderPlayer;
using pell_test::MaxDifference;
using pell_test::Slice;
using testkit::IndexedArchiveWriter;

struct ToolStream {
  const char* name;
  std::int32_t channels;
  std::int32_t rate;
};
const ToolStream kStreams[] = {{"tone_stereo.mpc", 2, 44100}, {"tone_mono.mpc", 1, 48000}};

// mpcdec rounds the library's samples to 16 bits where the decoder takes floor(v x 32768): the
// two differ by at most 1.
TEST(MusepackDecoder, DecodesLikeMpcdecWithinOneStep) {
  testkit::FreshPellFileSystem fs;
  for (const ToolStream& s : kStreams) {
    for (bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (fromFile ? " (file)" : " (memory)"));
      DecoderPlayer p;
      if (fromFile) {
        p.OpenFile(DecoderMPC8Factory, testkit::ToolSound(s.name));
      } else {
        p.OpenMemory(DecoderMPC8Factory, pell_test::ToolSoundBytes(s.name));
      }
      ASSERT_NE(p.cursor, nullptr);
      const std::vector<std::int16_t> reference = pell_test::ToolReference(s.name);
      const pell::TrackParams& t = p.cursor->GetTrackParams();
      EXPECT_EQ(t.channels, s.channels);
      EXPECT_EQ(t.sampleRate, s.rate);
      EXPECT_EQ(t.bitsPerSample, 16);
      EXPECT_EQ(t.sampleCount, static_cast<std::int32_t>(reference.size()) / s.channels);
      const std::vector<std::int16_t> decoded = p.DecodeToEnd(fromFile ? 1000 : s.rate / 4);
      EXPECT_LE(MaxDifference(decoded, reference), 1);
      EXPECT_FALSE(p.cursor->HasData());
      EXPECT_EQ(kiv::Cast<pell::DecoderMPC8Cursor>(p.cursor)->GetStatus(), 0);
    }
  }
}

TEST(MusepackDecoder, ConvertsLibrarySamplesByFloorAndClamp) {
  struct Case {
    float v;
    std::int16_t pcm;
  };
  const float belowMinusOne = std::nextafter(-1.0f, -2.0f);
  const Case cases[] = {
      {0.0f, 0},
      {0.5f, 16384},
      {-0.5f, -16384},
      {1.0f / 32768.0f, 1},
      {0.99f / 32768.0f, 0},    // floor, not rounding
      {-0.01f / 32768.0f, -1},  // floor goes down for negatives
      {32767.0f / 32768.0f, 32767},
      {1.0f, 32767},  // full scale and above clamp to the top
      {3.5f, 32767},
      {-1.0f, -32768},
      {belowMinusOne, -32768},
      {-7.0f, -32768},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32768},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(pell::MPC8SampleToPcm16(c.v), c.pcm) << c.v;
}

// A block of samples converts each one as the single conversion does, in every position of the
// block and at any output address: the values at the edges of the floor and the clamp, special
// values, and every kind of float bit pattern.
TEST(MusepackDecoder, BlocksConvertEachSampleLikeTheSingleConversion) {
  std::vector<float> values = {0.0f,
                               -0.0f,
                               0.5f,
                               -0.5f,
                               1.0f / 32768.0f,
                               0.99f / 32768.0f,
                               -0.01f / 32768.0f,
                               -1.0f / 32768.0f,
                               -1.5f / 32768.0f,
                               32767.0f / 32768.0f,
                               32767.5f / 32768.0f,
                               1.0f,
                               -1.0f,
                               std::nextafter(-1.0f, -2.0f),
                               std::nextafter(1.0f, 2.0f),
                               -32768.5f / 32768.0f,
                               3.5f,
                               -7.0f,
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::lowest(),
                               std::numeric_limits<float>::denorm_min(),
                               -std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN()};
  std::uint32_t bits = 12345;
  for (int i = 0; i < 20000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float v;
    std::memcpy(&v, &bits, sizeof(v));
    values.push_back(v);  // any pattern: huge, tiny, NaN payloads
    values.push_back(static_cast<float>(static_cast<std::int32_t>(bits >> 8) % 70000 - 35000) / 32768.0f +
                     static_cast<float>(bits & 0xFF) / (256.0f * 32768.0f));
  }
  for (std::size_t shift = 0; shift < 8; ++shift) {
    for (std::size_t address = 0; address < 2; ++address) {
      SCOPED_TRACE(::testing::Message() << "shift " << shift << ", address " << address);
      // Each value in another position of the block of eight, and an odd count.
      std::vector<float> in(shift, 0.25f);
      in.insert(in.end(), values.begin(), values.end());
      std::vector<std::uint8_t> out(2 * in.size() + 1, 0xAA);
      pell::MPC8SamplesToPcm16(in.data(), static_cast<std::int32_t>(in.size()), out.data() + address);
      for (std::size_t i = 0; i < in.size(); ++i) {
        std::int16_t pcm;
        std::memcpy(&pcm, out.data() + address + 2 * i, sizeof(pcm));
        ASSERT_EQ(pcm, pell::MPC8SampleToPcm16(in[i])) << "sample " << i << ": " << in[i];
      }
      EXPECT_EQ(out[address == 0 ? out.size() - 1 : 0], 0xAA) << "nothing written outside";
    }
  }
}

// The first word of the parameter block, when above 0, is the sample rate the cursors report.
TEST(MusepackDecoder, TheParameterBlockOverridesTheRate) {
  struct Case {
    bool withBlock;
    std::int32_t firstWord;
    std::int32_t rate;
  };
  const Case cases[] = {{true, 22050, 22050}, {false, 0, 44100}, {true, 0, 44100}, {true, -5, 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstWord);
    const std::int32_t block[4] = {c.firstWord, 2, 16, 0};
    DecoderPlayer p;
    p.OpenMemory(DecoderMPC8Factory, pell_test::ToolSoundBytes("tone_stereo.mpc"), c.withBlock ? block : nullptr);
    EXPECT_EQ(static_cast<pell::DecoderMPC8*>(p.decoder.get())->GetSampleRateOverride(),
              c.withBlock ? c.firstWord : -1);
    EXPECT_EQ(p.cursor->GetTrackParams().sampleRate, c.rate);
    EXPECT_EQ(p.cursor->GetTrackParams().channels, 2);
    EXPECT_EQ(p.decoder->GetDecoderType(), 3);
  }
}

TEST(MusepackDecoder, LoopsAcrossTheEndInOneDecode) {
  DecoderPlayer p;
  p.OpenMemory(DecoderMPC8Factory, pell_test::ToolSoundBytes("tone_stereo.mpc"));
  std::vector<std::int16_t> reference = pell_test::ToolReference("tone_stereo.mpc");
  const std::int32_t frames = p.cursor->GetTrackParams().sampleCount;
  p.cursor->SetLoop(true);
  // Twice through the end: the whole sound and a part, then more than the whole again.
  const std::vector<std::int16_t> first = p.Decode(frames + 5000);
  std::vector<std::int16_t> expected = reference;
  expected.insert(expected.end(), reference.begin(), reference.begin() + 5000 * 2);
  EXPECT_LE(MaxDifference(first, expected), 1);
  EXPECT_TRUE(p.cursor->HasData());
  const std::vector<std::int16_t> second = p.Decode(frames);
  expected = Slice(reference, 5000 * 2, reference.size());
  expected.insert(expected.end(), reference.begin(), reference.begin() + 5000 * 2);
  EXPECT_LE(MaxDifference(second, expected), 1);
}

TEST(MusepackDecoder, SeeksWrapWhenLoopingAndLandAtTheEndOtherwise) {
  const std::vector<std::int16_t> reference = pell_test::ToolReference("tone_stereo.mpc");
  const std::int32_t frames = static_cast<std::int32_t>(reference.size() / 2);
  struct Case {
    std::int32_t frame;
    bool loop;
    std::int32_t lands;  // -1: at the end
  };
  const Case cases[] = {{30000, false, 30000},     {1, false, 1},       {frames + 700, true, 700},
                        {5 * frames + 3, true, 3}, {frames, false, -1}, {frames + 1, false, -1},
                        {1 << 30, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    DecoderPlayer p;
    p.OpenMemory(DecoderMPC8Factory, pell_test::ToolSoundBytes("tone_stereo.mpc"));
    EXPECT_TRUE(p.cursor->IsSeekable());
    p.cursor->SetLoop(c.loop);
    ASSERT_EQ(p.cursor->Seek(c.frame), 0);
    auto* cursor = kiv::Cast<pell::DecoderMPC8Cursor>(p.cursor);
    if (c.lands < 0) {
      EXPECT_EQ(cursor->GetPosition(), frames);
      EXPECT_FALSE(p.cursor->HasData());
      std::int16_t buffer[64];
      EXPECT_EQ(p.cursor->Decode(buffer, sizeof(buffer)), 0);
    } else {
      EXPECT_EQ(cursor->GetPosition(), c.lands);
      const std::int32_t n = std::min(4000, frames - c.lands);
      EXPECT_LE(MaxDifference(p.Decode(n, 999), Slice(reference, static_cast<std::size_t>(c.lands) * 2, n * 2)), 1);
    }
  }
  DecoderPlayer p;
  p.OpenMemory(DecoderMPC8Factory, pell_test::ToolSoundBytes("tone_stereo.mpc"));
  EXPECT_EQ(p.cursor->Seek(-1), -1);
}

// SV8 sizes: 7 bits a byte, the most significant group first, a high bit on every byte but the last.
std::string Sv8Size(std::uint64_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  for (v >>= 7; v > 0; v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

// An mpcenc-made stream whose stream header ("SH" packet) announces `samples` samples, its CRC
// made right again so the library takes it.
std::string AnnouncingSamples(const std::string& stream, std::uint64_t samples) {
  const auto readSize = [&stream](std::size_t at, std::size_t* bytes) {
    std::uint64_t v = 0;
    *bytes = 0;
    for (;;) {
      const auto b = static_cast<std::uint8_t>(stream.at(at + (*bytes)++));
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
  };
  if (stream.compare(0, 4, "MPCK") != 0) return {};
  for (std::size_t at = 4; at + 2 < stream.size();) {
    std::size_t sizeBytes = 0;
    const std::uint64_t size = readSize(at + 2, &sizeBytes);
    if (stream.compare(at, 2, "SH") != 0) {
      at += size;
      continue;
    }
    // CRC, version, sample count, beginning silence, then the rest as it is.
    const std::size_t body = at + 2 + sizeBytes;
    std::size_t countBytes = 0, silenceBytes = 0;
    readSize(body + 5, &countBytes);
    readSize(body + 5 + countBytes, &silenceBytes);
    const std::string tail = stream.substr(body + 5 + countBytes, at + size - (body + 5 + countBytes));
    std::string checked = stream.substr(body + 4, 1) + Sv8Size(samples) + tail;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(checked.data()), static_cast<uInt>(checked.size())));
    std::string packet;
    for (int shift = 24; shift >= 0; shift -= 8) packet.push_back(static_cast<char>((crc >> shift) & 0xFF));
    packet += checked;
    // The size counts the key and itself.
    std::string sizeField = Sv8Size(packet.size() + 3);
    if (sizeField.size() + packet.size() + 2 != packet.size() + 3) sizeField = Sv8Size(packet.size() + 4);
    return stream.substr(0, at) + "SH" + sizeField + packet + stream.substr(at + size);
  }
  return {};
}

// A header announcing far more samples than the stream holds: the count the cursor answers stays
// within what the data can give, and seeks past the data (to the end, beyond it, or to the
// middle of what the header announced) fail and leave the cursor at its end, while a seek into the
// padding of the last frame finds what playing finds there. (Before, the library walked the stream
// for minutes on such a seek.)
TEST(MusepackDecoder, AHeaderAnnouncingMoreThanTheDataIsBounded) {
  const std::vector<std::int16_t> reference = pell_test::ToolReference("tone_stereo.mpc");
  const auto frames = static_cast<std::int32_t>(reference.size() / 2);
  constexpr std::int32_t kAnnounced = 26460000;
  const std::string bytes = AnnouncingSamples(pell_test::ToolSoundBytes("tone_stereo.mpc"), kAnnounced);
  ASSERT_FALSE(bytes.empty());
  DecoderPlayer p;
  p.OpenMemory(DecoderMPC8Factory, bytes);
  ASSERT_EQ(p.Channels(), 2);
  const std::int32_t count = p.cursor->GetTrackParams().sampleCount;
  EXPECT_GE(count, frames);
  // An SV8 stream holds at most one block of frames (64 here) per audio packet.
  ASSERT_LE(count, frames + 64 * 1152);
  // The data plays as it is (the header no longer marks where the last frame's padding begins).
  const std::vector<std::int16_t> pcm = p.DecodeToEnd(1000);
  EXPECT_LE(static_cast<std::int64_t>(pcm.size()), std::int64_t{count} * 2);
  EXPECT_LE(MaxDifference(Slice(pcm, 0, reference.size()), reference), 1);
  auto* cursor = kiv::Cast<pell::DecoderMPC8Cursor>(p.cursor);
  const auto played = static_cast<std::int32_t>(pcm.size() / 2);
  for (std::int32_t target : {count, count + 1, kAnnounced / 2, kAnnounced - 1}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(p.cursor->Seek(target), -1);
    EXPECT_EQ(cursor->GetPosition(), count);
    std::int16_t buffer[64];
    EXPECT_EQ(p.cursor->Decode(buffer, sizeof(buffer)), 0);
    EXPECT_FALSE(p.cursor->HasData());
  }
  // Past the sound but within the last frame's padding, which playing gives too.
  ASSERT_GT(played, frames + 100 + 32);
  EXPECT_EQ(p.cursor->Seek(frames + 100), 0);
  EXPECT_EQ(cursor->GetPosition(), frames + 100);
  EXPECT_EQ(p.Decode(32), Slice(pcm, static_cast<std::size_t>(frames + 100) * 2, 64));
}

// Damaged copies of an mpcenc-made stream of two audio packets, whose headers announce more
// samples than the data holds (or none at all), read from memory, from a file, from an entry of an
// engine archive and from a window of a native container's stream: played to the end, then seeked to a frame before the
// real end, to the real end, to the middle of the part that is announced but missing, and to the announced end. A seek
// with data at its target lands there and reads what mpcdec gives for the undamaged stream; a
// seek past the data fails at once with one log line and leaves the cursor at its end, where
// reading gives nothing; a later seek plays again. Every seek calls the stream a bounded number of
// times, and every read asks for a bounded number of frames.
TEST(MusepackDecoder, SeeksIntoWhatADamagedHeaderAnnouncesEndAtOnce) {
  const std::string original = pell_test::ToolSoundBytes("packets_stereo.mpc");
  const std::vector<std::int16_t> reference = pell_test::ToolReference("packets_stereo.mpc");
  const auto frames = static_cast<std::int64_t>(reference.size() / 2);
  // The samples of one library frame.
  constexpr std::int64_t kFrame = 1152;
  struct Header {
    const char* what;
    std::int64_t announced;
  };
  const Header headers[] = {
      {"twice the count", 2 * frames},
      {"the largest 32-bit count", 0xFFFFFFFFll},
      {"a count that ends mid-frame past the data", frames + 3 * kFrame + 500},
      {"a count of 0 before real frames", 0},
  };
  // Far beyond what any bounded seek needs: a seek that calls its stream this often walks on.
  constexpr std::int64_t kCallBudget = 20000;
  // What a seek may read of a stream of two packets.
  constexpr std::int64_t kSeekCalls = 64;
  testkit::TempDir dir;
  testkit::LogCapture log;
  for (const Header& h : headers) {
    SCOPED_TRACE(h.what);
    const std::string bytes = AnnouncingSamples(original, static_cast<std::uint64_t>(h.announced));
    ASSERT_FALSE(bytes.empty());
    // The frames the damaged stream really gives: the sound and the padding of its last frame.
    std::int64_t realEnd = 0;
    {
      DecoderPlayer whole(kCallBudget);
      whole.OpenMemory(DecoderMPC8Factory, bytes);
      if (whole.Channels() == 2) realEnd = static_cast<std::int64_t>(whole.DecodeToEnd(4096, 4 * frames).size() / 2);
    }
    const std::int64_t announcedEnd = std::min<std::int64_t>(h.announced, std::numeric_limits<std::int32_t>::max());
    const std::string name = "damaged_" + std::to_string(&h - headers) + ".mpc";
    const std::string file = dir.Write(name, bytes).string();
    const std::string archive =
        dir.Write("pack_" + std::to_string(&h - headers) + ".pack", IndexedArchiveWriter().File(name, bytes).Build())
            .string();
    for (const char* kind : {"memory", "file", "archive entry", "container window"}) {
      SCOPED_TRACE(kind);
      testkit::FreshPellFileSystem fs;
      ASSERT_EQ(fs->AddArchive(archive.c_str(), true, true, true), 0);
      DecoderPlayer p(kCallBudget);
      if (kind == std::string("memory")) p.OpenMemory(DecoderMPC8Factory, bytes);
      if (kind == std::string("file")) p.OpenFile(DecoderMPC8Factory, file);
      if (kind == std::string("archive entry")) p.OpenFile(DecoderMPC8Factory, name);
      if (kind == std::string("container window")) {
        p.OpenWindow(DecoderMPC8Factory, std::string(100, 'x') + bytes + std::string(50, 'y'), 100,
                     static_cast<std::int32_t>(bytes.size()));
      }
      ASSERT_NE(p.cursor, nullptr);
      ASSERT_NE(p.counting, nullptr);
      auto* cursor = kiv::Cast<pell::DecoderMPC8Cursor>(p.cursor);
      std::int16_t buffer[64];
      if (h.announced == 0) {
        // The library decodes nothing of such a stream (mpcdec neither): the track is refused,
        // and a refused track cannot be seeked.
        EXPECT_EQ(realEnd, 0);
        EXPECT_EQ(p.Channels(), 0);
        for (std::int32_t target : {0, 1000, static_cast<std::int32_t>(frames)}) {
          EXPECT_EQ(p.cursor->Seek(target), -1);
          EXPECT_EQ(p.cursor->Decode(buffer, sizeof(buffer)), 0);
          EXPECT_FALSE(p.cursor->HasData());
        }
        continue;
      }
      ASSERT_EQ(p.Channels(), 2);
      ASSERT_GT(realEnd, frames);
      ASSERT_LT(realEnd, frames + kFrame);
      const std::int32_t count = p.cursor->GetTrackParams().sampleCount;
      ASSERT_GT(count, realEnd);
      // Played through first, as a player does before it seeks back.
      EXPECT_EQ(static_cast<std::int64_t>(p.DecodeToEnd(4096, 4 * frames).size() / 2), realEnd);
      EXPECT_FALSE(p.cursor->HasData());
      const auto before = static_cast<std::int32_t>(realEnd - 5000);
      const std::int64_t targets[] = {before, realEnd, realEnd + (announcedEnd - realEnd) / 2, announcedEnd};
      for (std::int64_t t : targets) {
        const auto target = static_cast<std::int32_t>(t);
        SCOPED_TRACE(target);
        log.Clear();
        p.counting->Restart();
        const std::int32_t result = p.cursor->Seek(target);
        EXPECT_LE(p.counting->Calls(), kSeekCalls);
        if (target < realEnd) {
          EXPECT_EQ(result, 0);
          EXPECT_EQ(cursor->GetPosition(), target);
          EXPECT_LE(MaxDifference(p.Decode(2000), Slice(reference, static_cast<std::size_t>(target) * 2, 4000)), 1);
          EXPECT_TRUE(p.cursor->HasData());
          EXPECT_EQ(log.Count("Musepack"), 0u);
          continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(cursor->GetPosition(), count);
        EXPECT_EQ(log.Count("Musepack: no data at frame"), 1u);
        p.counting->Restart();
        EXPECT_EQ(p.cursor->Decode(buffer, sizeof(buffer)), 0);
        EXPECT_FALSE(p.cursor->HasData());
        EXPECT_LE(p.counting->Calls(), kSeekCalls);
        // The cursor plays again after a seek to where the data is.
        ASSERT_EQ(p.cursor->Seek(1000), 0);
        EXPECT_LE(MaxDifference(p.Decode(500), Slice(reference, 2000, 1000)), 1);
      }
    }
  }
}

// Streams the library cannot read give a refused cursor; a stream cut short ends early.
TEST(MusepackDecoder, RefusesWhatTheLibraryCannotRead) {
  const std::string tone = pell_test::ToolSoundBytes("tone_stereo.mpc");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"the magic alone", "MPCK"},
      {"not Musepack", std::string(4000, 'x')},
      {"a wave file", pell_test::ToolSoundBytes("pcm16_mono.wav").substr(0, 4000)},
      {"the first 20 bytes", tone.substr(0, 20)},
      {"the first half (the seek table it points to is cut off)", tone.substr(0, tone.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecoderPlayer p;
    p.OpenMemory(DecoderMPC8Factory, c.bytes);
    ASSERT_NE(p.cursor, nullptr);
    EXPECT_EQ(p.Channels(), 0);
    EXPECT_EQ(p.cursor->GetTrackParams().sampleCount, 0);
    std::int16_t buffer[64];
    EXPECT_EQ(p.cursor->Decode(buffer, sizeof(buffer)), 0);
    EXPECT_FALSE(p.cursor->HasData());
  }
  // Without a stream cursor nothing is opened.
  auto decoder = DecoderMPC8Factory(nullptr);
  pell::DecoderCursorInterface* cursor = decoder->CreateNewCursor(nullptr);
  EXPECT_EQ(cursor->GetTrackParams().channels, 0);
  EXPECT_EQ(cursor->Seek(0), -1);
  EXPECT_FALSE(cursor->IsSeekable());
  decoder->DestroyCursor(cursor);

  // Damage in the middle of a stream: what comes before decodes like the whole stream's start,
  // and decoding stops by itself.
  std::string damaged = tone;
  for (std::size_t i = tone.size() / 2; i < tone.size() / 2 + 3000; ++i) damaged[i] = static_cast<char>(i * 37);
  DecoderPlayer broken;
  broken.OpenMemory(DecoderMPC8Factory, damaged);
  ASSERT_EQ(broken.Channels(), 2);
  const std::vector<std::int16_t> reference = pell_test::ToolReference("tone_stereo.mpc");
  const std::vector<std::int16_t> decoded = broken.DecodeToEnd(4410, 10 * reference.size());
  EXPECT_GT(decoded.size(), 20000u);
  EXPECT_LE(MaxDifference(Slice(decoded, 0, 20000), Slice(reference, 0, 20000)), 1);
  EXPECT_FALSE(broken.cursor->HasData());
}

TEST(MusepackDecoder, ASampleBufferThatCannotBeHadRefusesTheCursor) {
  testkit::CountingPellMemory memory;
  memory.FailSite("pell_decoder_mpc8", "DecoderMPC8Cursor");
  {
    DecoderPlayer p;
    p.OpenMemory(DecoderMPC8Factory, pell_test::ToolSoundBytes("tone_stereo.mpc"));
    ASSERT_NE(p.cursor, nullptr);
    EXPECT_EQ(p.Channels(), 0);
    EXPECT_FALSE(p.cursor->HasData());
  }
  EXPECT_EQ(memory.LiveBlocks(), 0u) << memory.LiveSites();
}

TEST(MusepackDecoder, DescribesTheLibrarysProfile) {
  DecoderPlayer p;
  p.OpenMemory(DecoderMPC8Factory, pell_test::ToolSoundBytes("tone_mono.mpc"));
  const std::uint64_t all = pell::kDescribeCompression | pell::kDescribeChannel | pell::kDescribeSampleRate |
                            pell::kDescribeSampleCount | pell::kDescribeBitPerSample;
  pell::JsonDebugWriter writer;
  EXPECT_EQ(p.cursor->Describe(&writer, all), 0);
  const std::string frames = std::to_string(p.cursor->GetTrackParams().sampleCount);
  EXPECT_EQ(std::string(writer.Text()),
            R"({"type":"MPC","compression":"'Standard'","channel":1,"sample_rate":48000,"sample_count":)" + frames +
                R"(,"bit_per_sample":16})");
  DecoderPlayer refused;
  refused.OpenMemory(DecoderMPC8Factory, "MPCK");
  pell::JsonDebugWriter other;
  EXPECT_EQ(refused.cursor->Describe(&other, pell::kDescribeCompression), 0);
  EXPECT_STREQ(other.Text(), R"({"type":"MPC","compression":"Unknown"})");
}

}  // namespace
