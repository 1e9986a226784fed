// Native music through the engine core on the capture backend: a native source played with a start
// state other than 0 sounds that state's segments from its first buffer, and again from the same
// state after a stop and a play.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PellNativeTest.h"
#include "pell.h"
#include "testkit/PellEngine.h"
#include "testkit/TempDir.h"
#include "testkit/ToolFiles.h"

namespace {

using pell::DataSourceHandle;
using pell::EmitterHandle;
using testkit::FreshPellEngine;
using testkit::NativeCodedPcm;
using testkit::NativeContainerWriter;

// The frame indexes of the recording at which sound starts after silence.
std::vector<std::size_t> Starts(const std::vector<std::int16_t>& stereo) {
  std::vector<std::size_t> starts;
  bool silent = true;
  for (std::size_t f = 0; f < stereo.size() / 2; ++f) {
    const bool sound = stereo[2 * f] != 0;
    if (sound && silent) starts.push_back(f);
    silent = !sound;
  }
  return starts;
}

TEST(NativeEngine, StartStateSoundsFromTheFirstBufferAndAgainAfterStopAndPlay) {
  // "intro" (state 0) and "battle" loop their own coded segments.
  NativeContainerWriter w;
  w.AddSegment(NativeCodedPcm(0, 30000), 30000);
  w.AddSegment(NativeCodedPcm(1, 30000), 30000);
  for (int s = 0; s < 2; ++s) {
    const int playlist = w.AddPlaylist(0, -1);
    w.AddElement(playlist, w.AddGroup(playlist), s, 0);
  }
  w.AddState("intro", 0);
  w.AddState("battle", 1);
  testkit::TempDir dir;
  const std::string path = dir.Str() + "/music.pln";
  const std::string bytes = w.Bytes();
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  FreshPellEngine::Options options;
  options.capture.record = true;
  FreshPellEngine harness(options);
  pell::PellEngine& engine = harness.Engine();
  pell::DataSourceParams sourceParams;
  sourceParams.streamType = pell::kStreamTypeCFile;
  sourceParams.streamParameters = path.c_str();
  sourceParams.decoderType = pell::kDecoderTypeNative;
  const DataSourceHandle source = engine.LoadDataSource(sourceParams);
  ASSERT_TRUE(engine.IsDataSourceLoaded(source));
  // A file that is no native container gives no source.
  pell::DataSourceParams notNative = sourceParams;
  const std::string wav = testkit::ToolSound("pcm16_mono.wav");
  notNative.streamParameters = wav.c_str();
  EXPECT_TRUE(engine.LoadDataSource(notNative).IsEmpty());
  pell::EmitterParams params;
  params.startStateName = "battle";
  {
    const EmitterHandle emitter = engine.CreateEmitter(source, params);
    ASSERT_TRUE(engine.IsValid(emitter));
    const auto run = [&](int steps) {
      for (int i = 0; i < steps; ++i) {
        harness.StepEmitters(0.01f);
        harness.Backend()->Pull(441);
      }
    };
    engine.Play(emitter, 0);
    run(60);
    engine.Stop(emitter, 0);
    run(30);
    EXPECT_FALSE(engine.IsPlaying(emitter));
    engine.Play(emitter, 0);
    run(60);
  }
  const std::vector<std::int16_t> played(harness.Backend()->Recorded(),
                                         harness.Backend()->Recorded() + 2 * harness.Backend()->RecordedFrames());
  const std::vector<std::size_t> starts = Starts(played);
  ASSERT_EQ(starts.size(), 2u);
  for (std::size_t start : starts) {
    SCOPED_TRACE(start);
    // Battle's segment from its frame 0 through the first buffer, at unit gain once the voice's
    // start ramp is over.
    constexpr std::size_t kRamp = 2048;
    ASSERT_GE(played.size(), 2 * (start + 11025));
    const std::vector<std::int16_t> first(played.begin() + static_cast<std::ptrdiff_t>(2 * (start + kRamp)),
                                          played.begin() + static_cast<std::ptrdiff_t>(2 * (start + 11025)));
    EXPECT_EQ(first, pell_test::CodedRun(1, kRamp, 11024));
  }
}

}  // namespace
