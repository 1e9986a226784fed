// Data sources: what unknown stream and decoder types leave behind, the conversion flags and what
// the converted sources hold, conversions of sizes that do not fit, of sounds without a length and
// of short streams, default groups, asynchronous loads and the release queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PellTestDecoders.h"
#include "PellTestEngine.h"
#include "pell.h"
#include "pell_decoder_mswav.h"
#include "pell_internal.h"
#include "testkit/PellEngine.h"
#include "testkit/PellHooks.h"
#include "testkit/TempDir.h"
#include "testkit/ToolFiles.h"

namespace {

using pell::DataSourceHandle;
using pell::DataSourceObj;
using pell_test::RawSound;
using testkit::FreshPellEngine;

// What a source holds, read under the source map lock.
struct Inside {
  bool found = false;
  std::int32_t state = -9;
  std::int32_t streamType = -9;
  std::int32_t decoderType = -9;
  std::int32_t streamSize = -9;
  std::int32_t defaultGroup = -9;
  std::int32_t userId = -9;
  pell::TrackParams track;
  std::vector<std::int16_t> pcm;  // the whole sound through a fresh cursor pair
};

Inside Look(pell::PellEngineInternal& internal, const DataSourceHandle& handle) {
  Inside in;
  internal.WithDataSource(handle, [&in](DataSourceObj& source) {
    in.found = true;
    in.state = source.GetState();
    in.defaultGroup = source.GetDefaultGroup();
    in.userId = source.GetUserId();
    in.track = source.GetTrack();
    pell::StreamInterface* stream = nullptr;
    pell::DecoderInterface* decoder = nullptr;
    if (!source.GetStreamAndDecoder(&stream, &decoder)) return;
    in.streamType = stream->GetType();
    in.decoderType = decoder->GetDecoderType();
    pell::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    pell::DecoderCursorInterface* cursor = streamCursor ? decoder->CreateNewCursor(streamCursor) : nullptr;
    in.streamSize = stream->GetSize();
    if (cursor) {
      std::vector<std::int16_t> block(4096);
      for (;;) {
        const std::int32_t n = cursor->Decode(block.data(), static_cast<std::int32_t>(block.size() * 2));
        if (n <= 0) break;
        in.pcm.insert(in.pcm.end(), block.begin(), block.begin() + n / 2);
      }
      decoder->DestroyCursor(cursor);
    }
    if (streamCursor) stream->DestroyCursor(streamCursor);
  });
  return in;
}

pell::DataSourceParams FileParams(const std::string& path, std::int32_t decoderType, std::uint32_t flags = 0,
                                  const void* decoderParameters = nullptr) {
  pell::DataSourceParams p;
  p.streamType = pell::kStreamTypeCFile;
  p.streamParameters = path.c_str();
  p.decoderType = decoderType;
  p.decoderParameters = decoderParameters;
  p.flags = flags;
  return p;
}

// A stream that says it is bigger than what it reads: its cursors stop at half of it.
class ShortStream final : public pell::StreamInterface {
 public:
  explicit ShortStream(const std::string* bytes) : bytes_(bytes) { size_ = static_cast<std::int32_t>(bytes->size()); }
  pell::StreamCursorInterface* CreateNewCursor() override {
    return pell::PellNew<pell_test::FailingCursor>(PELL_SITE("test", "ShortCursor"), *bytes_, size_ / 2);
  }
  std::int32_t GetType() override { return 2; }

 private:
  const std::string* bytes_;
};

pell::PellUnique<pell::StreamInterface> ShortStreamFactory(const void* parameters) {
  return pell::PellMakeUnique<ShortStream>(PELL_SITE("test", "ShortStream"),
                                           static_cast<const std::string*>(parameters));
}

TEST(PellDataSources, UnknownStreamOrDecoderTypesGiveNothingAndLeaveNothingBehind) {
  testkit::CountingPellMemory memory;
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  const std::string wav = testkit::ToolSound("pcm16_mono.wav");
  struct Case {
    std::int32_t stream;
    std::int32_t decoder;
  };
  // Stream types outside the table, decoder types outside it or with an empty entry (5). The
  // native decoder (4) refuses a WAV only when it opens it (NativeEngine); the Vorbis decoder (2)
  // refuses it at once, but a load on the source thread opens it only there.
  const Case cases[] = {{-1, 1}, {2, 1}, {31, 1}, {1, -1}, {1, 2}, {1, 5}, {1, 6}, {1, 31}, {-1, -1}};
  for (const Case& c : cases) {
    for (std::uint32_t flags : {0u, 1u, 2u, pell::kLoadAsync}) {
      if (c.decoder == pell::kDecoderTypeStbVorbis && flags == pell::kLoadAsync) continue;
      SCOPED_TRACE(testing::Message() << c.stream << "/" << c.decoder << " flags " << flags);
      const std::size_t live = memory.LiveBlocks();
      const std::size_t made = memory.Allocations();
      pell::DataSourceParams params = FileParams(wav, c.decoder, flags);
      params.streamType = c.stream;
      DataSourceHandle handle = engine.LoadDataSource(params);
      EXPECT_TRUE(handle.IsEmpty());
      EXPECT_FALSE(engine.IsDataSourceLoaded(handle));
      if (c.stream == 1 || c.decoder == 1) {
        EXPECT_GT(memory.Allocations(), made);  // something was made
      }
      EXPECT_EQ(memory.LiveBlocks(), live) << memory.LiveSites();
      EXPECT_EQ(harness.Internal().GetDataSourceCount(), 0u);
    }
  }
}

TEST(PellDataSources, TheFlagsConvertToARamBufferOrToRawPcmNowOrOnTheSourceThread) {
  const std::string wav = testkit::ToolSound("ima_mono.wav");  // ADPCM: a RAM copy still decodes it
  // The wave decoder's output over the file, which every form of the source must play.
  pell_test::DecoderPlayer direct;
  ASSERT_NE(direct.OpenFile(&pell::DecoderMSWavFactory, wav), nullptr);
  const pell::TrackParams track = direct.cursor->GetTrackParams();
  const std::vector<std::int16_t> reference = direct.Decode(track.sampleCount);
  direct.Close();
  const float seconds = static_cast<float>(track.sampleCount) / static_cast<float>(track.sampleRate);

  struct Case {
    std::uint32_t flags;
    std::int32_t streamType;
    std::int32_t decoderType;
    bool plays;  // a source of mode 3 is made ready without being read
  };
  const Case cases[] = {
      {0x0, 1, 1, true},     {0x1, 0, 1, true},     {0x3, 0, 1, true},     {0x2, 0, 0, true},
      {0x10000, 1, 1, true}, {0x10001, 0, 1, true}, {0x10002, 0, 0, true}, {0x10003, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags);
    testkit::CountingPellMemory memory;
    FreshPellEngine harness;
    pell::PellEngine& engine = harness.Engine();
    const std::int32_t group = engine.AddGroup([] {
      pell::GroupDesc d;
      d.name = "effects";
      return d;
    }());
    pell::DataSourceParams params = FileParams(wav, pell::kDecoderTypeMSWav, c.flags);
    params.defaultGroup = group;
    params.userId = 4711;
    {
      DataSourceHandle source = engine.LoadDataSource(params);
      ASSERT_TRUE(engine.IsDataSourceLoaded(source));
      const bool async = (c.flags & pell::kLoadAsync) != 0;
      EXPECT_EQ(Look(harness.Internal(), source).state, async ? pell::kSourcePending : pell::kSourceReady);
      // A synchronous conversion made a second source; the first goes at the next source step.
      EXPECT_EQ(harness.Internal().GetDataSourceCount(), !async && (c.flags & 3) ? 2u : 1u);
      harness.StepSources();
      EXPECT_EQ(harness.Internal().GetDataSourceCount(), 1u);

      const Inside in = Look(harness.Internal(), source);
      EXPECT_EQ(in.state, pell::kSourceReady);
      EXPECT_EQ(in.streamType, c.streamType);
      EXPECT_EQ(in.decoderType, c.decoderType);
      EXPECT_EQ(in.defaultGroup, group);
      EXPECT_EQ(in.userId, 4711);
      EXPECT_EQ(in.pcm, reference);
      EXPECT_EQ(engine.GetDuration(source), c.plays ? seconds : 0.0f);
      // The file stream a RAM copy replaced is gone already.
      if (c.streamType == 0) {
        EXPECT_EQ(memory.LiveSites().find("pell_stream_cfile"), std::string::npos) << memory.LiveSites();
      }
      // A RAM copy holds the file's bytes, a raw one the decoded sound.
      if (c.streamType == 0) {
        EXPECT_EQ(in.streamSize, c.decoderType == 1 ? 10300 : static_cast<std::int32_t>(reference.size() * 2));
      }
    }
    harness.StepSources();
    EXPECT_EQ(harness.Internal().GetDataSourceCount(), 0u);
    // Nothing of the replaced streams and decoders is left.
    EXPECT_EQ(memory.LiveSites().find("pell_stream_cfile"), std::string::npos) << memory.LiveSites();
    EXPECT_EQ(memory.LiveSites().find("Decoder"), std::string::npos) << memory.LiveSites();
  }
}

TEST(PellDataSources, ARawConversionWhoseSizeDoesNotFit32BitsIsRefused) {
  testkit::CountingPellMemory memory;
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  // 2^30 + 1 stereo 16-bit frames: 4 x (2^30 + 1) bytes, which 32 bits would wrap to 4.
  RawSound sound(100, 2);
  sound.track.sampleCount = 0x40000001;
  DataSourceHandle plain = engine.LoadDataSource(sound.Params());
  EXPECT_TRUE(engine.IsDataSourceLoaded(plain));
  EXPECT_TRUE(engine.LoadDataSource(sound.Params(pell::kLoadRaw)).IsEmpty());
  EXPECT_EQ(memory.SiteCount("pell_internal", "ConvertToRawSource"), 0u);

  DataSourceHandle async = engine.LoadDataSource(sound.Params(pell::kLoadAsync | pell::kConvertRaw));
  harness.StepSources();
  EXPECT_EQ(Look(harness.Internal(), async).state, pell::kSourceLoadFailed);
  EXPECT_EQ(memory.SiteCount("pell_internal", "Update"), 0u);
  harness.StepSources();
  EXPECT_FALSE(engine.IsDataSourceLoaded(async));
}

TEST(PellDataSources, ARawConversionOfASoundWithoutALengthKeepsTheSourceAsItIs) {
  // Raw PCM in a file whose decoder parameters give no sample count, as a native container's
  // cursor reports none: forcing raw conversion must not lose the sound.
  testkit::TempDir dir;
  const std::string path = dir.Write("music.raw", pell_test::ToneBytes(3000, 1)).string();
  const pell::TrackParams noLength{1, 22050, 16, 0};
  for (std::uint32_t flags : {pell::kLoadRaw, pell::kLoadAsync | pell::kConvertRaw}) {
    SCOPED_TRACE(flags);
    FreshPellEngine harness;
    pell::PellEngine& engine = harness.Engine();
    DataSourceHandle source = engine.LoadDataSource(FileParams(path, pell::kDecoderTypeRaw, flags, &noLength));
    harness.StepSources();
    ASSERT_TRUE(engine.IsDataSourceLoaded(source));
    const Inside in = Look(harness.Internal(), source);
    EXPECT_EQ(in.state, pell::kSourceReady);
    EXPECT_EQ(in.streamType, pell::kStreamTypeCFile);
    EXPECT_EQ(in.pcm.size(), 3000u);
    EXPECT_EQ(engine.GetDuration(source), 0.0f);  // no length known
    EXPECT_EQ(harness.Internal().GetDataSourceCount(), 1u);
  }
}

TEST(PellDataSources, ARawConversionHoldsOnlyTheBytesTheDecoderGave) {
  // The track claims 1000 frames; the stream holds 600.
  for (std::uint32_t flags : {pell::kLoadRaw, pell::kLoadAsync | pell::kConvertRaw}) {
    SCOPED_TRACE(flags);
    FreshPellEngine harness;
    RawSound sound(600, 1);
    sound.track.sampleCount = 1000;
    DataSourceHandle source = harness.Engine().LoadDataSource(sound.Params(flags));
    harness.StepSources();
    const Inside in = Look(harness.Internal(), source);
    EXPECT_EQ(in.decoderType, pell::kDecoderTypeRaw);
    EXPECT_EQ(in.streamSize, 1200);
    EXPECT_EQ(in.pcm.size(), 600u);
  }
}

TEST(PellDataSources, ARamConversionOfAStreamThatReadsShortFails) {
  testkit::CountingPellMemory memory;
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  ASSERT_EQ(harness.Internal().RegisterStreamFactory(&ShortStreamFactory), 2);
  const RawSound sound(1000, 1);
  pell::DataSourceParams params = sound.Params();
  params.streamType = 2;
  params.streamParameters = &sound.bytes;
  // One load and release first, so the engine's maps and queue have their storage.
  engine.LoadDataSource(params);
  engine.LoadDataSourceAsync(params);
  harness.StepSources();
  harness.StepSources();
  const std::size_t live = memory.LiveBlocks();
  {
    DataSourceHandle plain = engine.LoadDataSource(params);
    EXPECT_TRUE(engine.IsDataSourceLoaded(plain));
    params.flags = pell::kLoadRamBuffer;
    EXPECT_TRUE(engine.LoadDataSource(params).IsEmpty());
    params.flags = pell::kLoadAsync | pell::kConvertRamBuffer;
    DataSourceHandle async = engine.LoadDataSource(params);
    harness.StepSources();
    EXPECT_EQ(Look(harness.Internal(), async).state, pell::kSourceLoadFailed);
  }
  harness.StepSources();
  EXPECT_EQ(harness.Internal().GetDataSourceCount(), 0u);
  EXPECT_EQ(memory.LiveBlocks(), live) << memory.LiveSites();
}

TEST(PellDataSources, AnInvalidDefaultGroupBecomesTheMaster) {
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  pell::GroupDesc desc;
  desc.name = "voices";
  const std::int32_t voices = engine.AddGroup(desc);
  const RawSound sound(100, 1);
  struct Case {
    std::int32_t group;
    std::int32_t kept;
  };
  const Case cases[] = {{99, 0}, {-1, 0}, {-7, 0}, {501, 0}, {0, 0}, {voices, voices}};
  for (const Case& c : cases) {
    for (std::uint32_t flags : {0u, pell::kLoadAsync}) {
      pell::DataSourceParams params = sound.Params(flags);
      params.defaultGroup = c.group;
      DataSourceHandle source = engine.LoadDataSource(params);
      EXPECT_EQ(Look(harness.Internal(), source).defaultGroup, c.kept) << c.group << " flags " << flags;
    }
  }
}

TEST(PellDataSources, AnAsynchronousSourceHasNoDurationUntilTheSourceStepReadIt) {
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  const RawSound sound(4410, 2, 44100);
  DataSourceHandle source = engine.LoadDataSourceAsync(sound.Params());
  EXPECT_TRUE(engine.IsDataSourceLoaded(source));
  EXPECT_EQ(engine.GetDuration(source), 0.0f);
  EXPECT_EQ(Look(harness.Internal(), source).track.channels, 0);
  harness.StepEmitters(0.02f);  // only the source step reads it
  EXPECT_EQ(engine.GetDuration(source), 0.0f);
  harness.StepSources();
  EXPECT_FLOAT_EQ(engine.GetDuration(source), 0.1f);
  EXPECT_EQ(Look(harness.Internal(), source).track.channels, 2);
}

TEST(PellDataSources, SourcesReleasedBeforeTheSourceStepAreDestroyedWithoutBeingOpened) {
  FreshPellEngine harness;
  testkit::CountingPellFiles files;
  pell::PellEngine& engine = harness.Engine();
  const std::string released = testkit::ToolSound("pcm16_mono.wav");
  const std::string kept = testkit::ToolSound("pcm16_stereo.wav");
  DataSourceHandle a = engine.LoadDataSourceAsync(FileParams(released, pell::kDecoderTypeMSWav));
  DataSourceHandle b = engine.LoadDataSourceAsync(FileParams(kept, pell::kDecoderTypeMSWav));
  EXPECT_EQ(files.TotalOpens(), 0u);  // nothing is opened on the calling thread
  a = DataSourceHandle();
  harness.StepSources();
  EXPECT_EQ(files.Opens(released), 0u);
  EXPECT_GT(files.Opens(kept), 0u);
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_EQ(harness.Internal().GetDataSourceCount(), 1u);
  EXPECT_GT(engine.GetDuration(b), 1.0f);
}

TEST(PellDataSources, AFailedAsynchronousSourceIsDestroyedOnTheStepAfterItFailed) {
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  testkit::TempDir dir;
  const std::string notWave = dir.Write("noise.wav", std::string(200, 'x')).string();
  const std::string missing = dir.Str() + "/missing.wav";
  for (const std::string* path : {&notWave, &missing}) {
    SCOPED_TRACE(*path);
    DataSourceHandle source = engine.LoadDataSourceAsync(FileParams(*path, pell::kDecoderTypeMSWav));
    DataSourceHandle copy = source;
    harness.StepSources();
    EXPECT_TRUE(engine.IsDataSourceLoaded(source));
    EXPECT_EQ(Look(harness.Internal(), source).state, pell::kSourceLoadFailed);
    EXPECT_EQ(engine.GetDuration(source), 0.0f);
    harness.StepSources();
    EXPECT_FALSE(engine.IsDataSourceLoaded(source));
    EXPECT_FALSE(engine.IsDataSourceLoaded(copy));
    EXPECT_EQ(harness.Internal().GetDataSourceCount(), 0u);
  }
  // A synchronous load of the same files gives nothing at once.
  EXPECT_TRUE(engine.LoadDataSource(FileParams(notWave, pell::kDecoderTypeMSWav)).IsEmpty());
  EXPECT_TRUE(engine.LoadDataSource(FileParams(missing, pell::kDecoderTypeMSWav)).IsEmpty());
}

}  // namespace
