// The output's mixing sources and block renderer, through FillBuffer without a device: panning,
// distance models, Doppler, formats that mix nothing, the fade where data ends, gain ramps,
// clipping, pitch limits and interpolation, buses, the queue ring, descriptions and memory failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "PellTestDriver.h"
#include "pell_minibus_system.h"
#include "testkit/PellHooks.h"

namespace {

using pell::MiniBusManager;
using pell_test::BareDriver;
using pell_test::Constant;
using pell_test::FedSource;

// A fresh process-wide mixer for the test.
struct FreshMixer {
  FreshMixer() { MiniBusManager::DestroyInstance(); }
  ~FreshMixer() { MiniBusManager::DestroyInstance(); }
};

class DriverMixTest : public ::testing::Test {
 protected:
  FreshMixer mixer_;
  BareDriver driver_;
};

std::int32_t Left(const std::vector<std::int16_t>& out, std::size_t frame) { return out[2 * frame]; }
std::int32_t Right(const std::vector<std::int16_t>& out, std::size_t frame) { return out[2 * frame + 1]; }

// ---- 3-D placement ----

struct PanCase {
  const char* name;
  float position[3];
  std::int32_t relative;
  std::vector<float> orientation;  // look-at, up
  std::int32_t left;
  std::int32_t right;
};

TEST_F(DriverMixTest, MonoSourcesPanWithEqualPowerAroundTheListener) {
  const std::vector<float> forward = {0, 0, -1, 0, 1, 0};
  const PanCase cases[] = {
      {"at the listener", {0, 0, 0}, 0, forward, 11585, 11585},
      {"straight ahead", {0, 0, -5}, 0, forward, 11585, 11585},
      {"on the right axis", {5, 0, 0}, 0, forward, 0, 16384},
      {"on the left axis", {-5, 0, 0}, 0, forward, 16384, 0},
      {"45 degrees to the right", {1, 0, -1}, 0, forward, 6269, 15136},
      {"relative, to the right", {2, 0, 0}, 1, forward, 0, 16384},
      {"relative, at the listener", {0, 0, 0}, 1, forward, 11585, 11585},
      {"listener facing +x hears +z on its right", {0, 0, 5}, 0, {1, 0, 0, 0, 1, 0}, 0, 16384},
      {"no up vector: centred", {5, 0, 0}, 0, {0, 0, -1, 0, 0, 0}, 11585, 11585},
  };
  driver_.SetInt(pell::kParamDistanceModel, pell::kDistanceNone);
  for (const PanCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.SetListener(pell::kParamListenerOrientation, c.orientation);
    FedSource s(&driver_, 1, 44100);
    s.source->Set3DParameter(pell::k3dRelative, &c.relative);
    s.Set3(pell::k3dPosition, c.position[0], c.position[1], c.position[2]);
    s.Queue(Constant(256, 16384));
    s.source->Play();
    const auto out = driver_.Render(64);
    EXPECT_EQ(Left(out, 0), c.left);
    EXPECT_EQ(Right(out, 0), c.right);
    EXPECT_EQ(Left(out, 63), c.left);
    EXPECT_EQ(Right(out, 63), c.right);
  }
}

struct DistanceCase {
  const char* name;
  std::int32_t model;
  float reference;
  float maximum;
  float rolloff;
  float distance;
  std::int32_t gain;  // Q14
};

TEST_F(DriverMixTest, DistanceModelsScaleMonoSources) {
  const float kFar = 3.0e38f;
  const DistanceCase cases[] = {
      {"none", pell::kDistanceNone, 1, kFar, 1, 50, 16384},
      {"inverse, closer than the reference", pell::kDistanceInverseClamped, 1, kFar, 1, 0.5f, 16384},
      {"inverse at 3", pell::kDistanceInverseClamped, 1, kFar, 1, 3, 5461},
      {"inverse clamped at the maximum", pell::kDistanceInverseClamped, 1, 4, 1, 10, 4096},
      {"inverse without rolloff", pell::kDistanceInverseClamped, 1, kFar, 0, 10, 16384},
      {"linear halfway", pell::kDistanceLinearClamped, 1, 10, 1, 5.5f, 8192},
      {"linear beyond the maximum", pell::kDistanceLinearClamped, 1, 10, 1, 20, 0},
      {"linear without a range", pell::kDistanceLinearClamped, 2, 2, 1, 5, 16384},
      {"exponential", pell::kDistanceExponentialClamped, 1, kFar, 2, 4, 1024},
      {"exponential without rolloff", pell::kDistanceExponentialClamped, 1, kFar, 0, 4, 16384},
      {"unknown model", 9, 1, 10, 1, 5, 16384},
      {"negative rolloff does not amplify", pell::kDistanceInverseClamped, 1, kFar, -0.5f, 3, 16384},
  };
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.SetInt(pell::kParamDistanceModel, c.model);
    FedSource s(&driver_, 1, 44100);
    s.Set1(pell::k3dReferenceDistance, c.reference);
    s.Set1(pell::k3dMaxDistance, c.maximum);
    s.Set1(pell::k3dRolloffFactor, c.rolloff);
    s.Set3(pell::k3dPosition, 0, 0, -c.distance);  // ahead: both channels at the centre's pan
    s.Queue(Constant(256, 16384));
    s.source->Play();
    const auto out = driver_.Render(32);
    EXPECT_EQ(Left(out, 0), (c.gain * 11585) >> 14);
    EXPECT_EQ(Right(out, 31), (c.gain * 11585) >> 14);
  }
}

TEST_F(DriverMixTest, ConesAttenuateListenersOutsideThem) {
  driver_.SetInt(pell::kParamDistanceModel, pell::kDistanceNone);
  struct Cone {
    const char* name;
    float inner;
    float outer;
    float outerGain;
    float direction[3];
    std::int32_t gain;
  };
  // The source sits at (0, 0, -1) and the listener at the origin: the listener lies along +z.
  const Cone cases[] = {
      {"pointing at the listener", 90, 180, 0.25f, {0, 0, 1}, 16384},
      {"pointing away", 90, 180, 0.25f, {0, 0, -1}, 4096},
      {"halfway between the cones", 60, 120, 0.0f, {1, 0, 1}, 8192},
      {"no direction", 90, 180, 0.25f, {0, 0, 0}, 16384},
      {"full inner cone", 360, 360, 0.0f, {0, 0, -1}, 16384},
  };
  for (const Cone& c : cases) {
    SCOPED_TRACE(c.name);
    FedSource s(&driver_, 1, 44100);
    s.Set3(pell::k3dPosition, 0, 0, -1);
    s.Set1(pell::k3dInnerConeAngle, c.inner);
    s.Set1(pell::k3dOuterConeAngle, c.outer);
    s.Set1(pell::k3dOuterConeGain, c.outerGain);
    s.Set3(pell::k3dDirection, c.direction[0], c.direction[1], c.direction[2]);
    s.Queue(Constant(64, 16384));
    s.source->Play();
    const auto out = driver_.Render(16);
    EXPECT_NEAR(Left(out, 0), (c.gain * 11585) >> 14, 1);
  }
}

struct DopplerCase {
  const char* name;
  std::int32_t channels;
  float factor;
  float speed;
  float sourceVelocity;    // along +z: towards the listener
  float listenerVelocity;  // along +z: away from the source
  std::int32_t relative;
  std::int32_t step;  // Q14
};

TEST_F(DriverMixTest, DopplerChangesTheStepOfMovingMonoSourcesWithinItsClamps) {
  const DopplerCase cases[] = {
      {"still", 1, 1, 343.3f, 0, 0, 0, 16384},
      {"approaching at half the speed of sound", 1, 1, 343.3f, 171.65f, 0, 0, 32768},
      {"the game's setting: factor 2, speed 1497", 1, 2, 1497, 374.25f, 0, 0, 32768},
      {"leaving at the speed of sound", 1, 1, 343.3f, -343.3f, 0, 0, 8192},
      {"approaching at 0.9 of it: held at 2.9", 1, 1, 343.3f, 308.97f, 0, 0, 47513},
      {"listener outrunning the sound: held at 0.001", 1, 1, 343.3f, 0, 700, 0, 16},
      {"factor 0 turns it off", 1, 0, 343.3f, 171.65f, 0, 0, 16384},
      {"stereo sources have none", 2, 1, 343.3f, 171.65f, 0, 0, 16384},
      {"relative sources ignore the listener's velocity", 1, 1, 343.3f, 0, 700, 1, 16384},
  };
  driver_.SetInt(pell::kParamDistanceModel, pell::kDistanceNone);
  for (const DopplerCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.SetFloat(pell::kParamDopplerFactor, c.factor);
    driver_.SetFloat(pell::kParamSpeedOfSound, c.speed);
    driver_.SetListener(pell::kParamListenerVelocity, {0, 0, c.listenerVelocity});
    FedSource s(&driver_, c.channels, 44100);
    s.source->Set3DParameter(pell::k3dRelative, &c.relative);
    s.Set3(pell::k3dPosition, 0, 0, -10);
    s.Set3(pell::k3dVelocity, 0, 0, c.sourceVelocity);
    s.Queue(Constant(8000 * c.channels, 1000));
    s.source->Play();
    driver_.Render(1024);
    EXPECT_EQ(s.source->GetEffectiveStep(), c.step);
    // The source consumed the frames that step covers.
    EXPECT_EQ(s.source->GetBytePosition(), ((1024 * c.step) >> 14) * 2 * c.channels);
  }
}

// ---- Formats, data ends, gains ----

TEST_F(DriverMixTest, FormatsOtherThan16BitMonoOrStereoAddNothing) {
  struct Format {
    std::int32_t channels;
    std::int32_t bits;
  };
  for (const Format f : {Format{1, 8}, Format{2, 8}, Format{3, 16}, Format{6, 16}}) {
    SCOPED_TRACE(testing::Message() << f.channels << " channels, " << f.bits << " bits");
    FedSource s(&driver_, f.channels, 44100, f.bits);
    s.Queue(Constant(4096, 0x4040));
    s.source->Play();
    const auto out = driver_.Render(256);
    EXPECT_EQ(out, std::vector<std::int16_t>(512, 0));
    EXPECT_EQ(s.source->GetBytePosition(), 0);
    EXPECT_EQ(s.source->GetState(), pell::kSourcePlaying);
  }
}

TEST_F(DriverMixTest, DataEndingInsideABlockFadesOutAndTheSourceReportsStopped) {
  // At the mix rate: 50 frames in a 512-frame block; the fade covers all 50 of them.
  FedSource s(&driver_, 2, 44100);
  s.Queue(Constant(100, 16384));
  s.source->Play();
  const auto out = driver_.Render(512);
  for (std::int32_t i = 0; i < 50; ++i) {
    ASSERT_EQ(Left(out, i), 16384 - (i + 1) * (16384 / 50)) << i;
    ASSERT_EQ(Right(out, i), Left(out, i));
  }
  for (std::int32_t i = 50; i < 512; ++i) ASSERT_EQ(Left(out, i), 0) << i;
  EXPECT_EQ(s.source->GetState(), pell::kSourceStopped);
  EXPECT_EQ(s.source->GetBytePosition(), 200);

  // Resampled (a 22 050 Hz source, step 0.5): the last produced frame is the last one with a
  // following frame to interpolate with, so 50 frames give 98; the fade takes them all.
  FedSource half(&driver_, 2, 22050);
  half.Queue(Constant(100, 16384));
  half.source->Play();
  const auto slow = driver_.Render(512);
  EXPECT_GT(Left(slow, 0), Left(slow, 40));
  EXPECT_GT(Left(slow, 97), 0);
  EXPECT_LT(Left(slow, 97), 400);
  for (std::int32_t i = 98; i < 512; ++i) ASSERT_EQ(Left(slow, i), 0) << i;
  EXPECT_EQ(half.source->GetState(), pell::kSourceStopped);

  // A block that ends on a buffer's last frame, with nothing queued after it, ends the buffer: that
  // frame has nothing to be interpolated with.
  FedSource exact(&driver_, 2, 22050);
  exact.Queue(Constant(2 * 100, 1000));
  exact.source->Play();
  driver_.Render(198);  // positions up to 98.5; the next is 99, the buffer's last frame
  EXPECT_EQ(exact.source->GetState(), pell::kSourceStopped);
  EXPECT_EQ(exact.source->GetBytePosition(), 400);

  // A queue that runs longer than the block plays it whole, without a fade.
  FedSource full(&driver_, 2, 44100);
  full.Queue(Constant(2 * 600, 16384));
  full.source->Play();
  EXPECT_EQ(Left(driver_.Render(512), 511), 16384);
}

TEST_F(DriverMixTest, ARunDryPlayingSourceResumesWhenABufferComes) {
  FedSource s(&driver_, 2, 44100);
  s.Queue(Constant(2 * 512, 1000));
  s.source->Play();
  driver_.Render(512);
  EXPECT_EQ(s.source->GetState(), pell::kSourceStopped);
  s.Queue(Constant(2 * 512, 2000));
  EXPECT_EQ(s.source->GetState(), pell::kSourcePlaying);
  EXPECT_EQ(Left(driver_.Render(512), 300), 2000);
}

struct RampCase {
  const char* name;
  void (*action)(FedSource&);
  std::int32_t first;      // gain of frame 0 of the block after the action
  std::int32_t rampEnd;    // of frame 131, the last of the 132-frame ramp
  std::int32_t afterRamp;  // of the last frame of that block
};

TEST_F(DriverMixTest, GainChangesRampOver3MillisecondsAndANewSourceStartsAtItsGain) {
  const RampCase cases[] = {
      {"nothing: steady", [](FedSource&) {}, 16384, 16384, 16384},
      {"pause and play ramp up from silence",
       [](FedSource& s) {
         s.source->Pause();
         s.source->Play();
       },
       124, 16368, 16368},
      {"stop, requeue and play ramp up from silence",
       [](FedSource& s) {
         s.source->Stop();
         s.Queue(Constant(2 * 4096, 16384));
         s.source->Play();
       },
       124, 16368, 16368},
      {"a lower gain ramps down", [](FedSource& s) { s.source->SetGain(0.5f); }, 16384 - 62, 16384 - 132 * 62,
       16384 - 132 * 62},
      {"a byte position starts from silence", [](FedSource& s) { s.source->SetBytePosition(4096); }, 124, 16368, 16368},
  };
  // At pitch 1 the frames are read as they are; at 1.1 they are resampled, with the same gains.
  for (const float pitch : {1.0f, 1.1f}) {
    for (const RampCase& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(pitch);
      FedSource s(&driver_, 2, 44100);
      s.Queue(Constant(2 * 4096, 16384));
      s.source->SetPitch(pitch);
      s.source->Play();
      const auto first = driver_.Render(512);
      EXPECT_EQ(Left(first, 0), 16384) << "the first block starts at the source's gain";
      c.action(s);
      const auto out = driver_.Render(512);
      EXPECT_EQ(Left(out, 0), c.first);
      EXPECT_EQ(Left(out, 131), c.rampEnd);
      EXPECT_EQ(Right(out, 131), c.rampEnd);
      EXPECT_EQ(Left(out, 511), c.afterRamp);
      // What is left of the difference moves one unit a frame in the next block.
      const auto next = driver_.Render(512);
      const std::int32_t target = s.source->GetGain() == 1.0f ? 16384 : 8192;
      const std::int32_t rest = std::abs(target - c.afterRamp);
      EXPECT_EQ(std::abs(Left(next, 0) - c.afterRamp), rest > 0 ? 1 : 0);
      EXPECT_EQ(Left(next, rest), target);
      EXPECT_EQ(Left(next, 511), target);
    }
  }
}

TEST_F(DriverMixTest, SumsBeyond16BitsAreClippedNotWrapped) {
  struct Sum {
    std::int16_t a;
    std::int16_t b;
    std::int16_t expected;
  };
  for (const Sum c : {Sum{30000, 20000, 32767}, Sum{-30000, -20000, -32768}, Sum{30000, -20000, 10000},
                      Sum{32767, 1, 32767}, Sum{-32768, -1, -32768}}) {
    SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
    FedSource a(&driver_, 2, 44100);
    FedSource b(&driver_, 2, 44100);
    a.Queue(Constant(128, c.a));
    b.Queue(Constant(128, c.b));
    a.source->Play();
    b.source->Play();
    const auto out = driver_.Render(32);
    EXPECT_EQ(Left(out, 0), c.expected);
    EXPECT_EQ(Right(out, 31), c.expected);
  }
}

// ---- Pitch ----

TEST_F(DriverMixTest, PitchIsClampedToItsLimitsAndZeroStillPlays) {
  FedSource s(&driver_, 2, 44100);
  // The limit follows from the output period (380/16384 s here): 0.25 / (1.02 x period) / 2.9.
  const float limit = s.source->GetMaxUserPitch();
  EXPECT_NEAR(limit, 0.25f / (1.02f * 380.0f / 16384.0f) / 2.9f, 1e-4f);
  struct Pitch {
    float in;
    std::int32_t target;
  };
  for (const Pitch c :
       {Pitch{1.5f, 24576}, Pitch{100.0f, static_cast<std::int32_t>(limit * 16384)}, Pitch{0.0f, 1}, Pitch{-2.0f, 1}}) {
    SCOPED_TRACE(c.in);
    s.source->SetPitch(c.in);
    EXPECT_EQ(s.source->GetPitch(), static_cast<float>(c.target) / 16384.0f);
  }
  // At pitch 0 the source still plays, at the smallest step: a block moves it by a fraction.
  s.Queue(Constant(2 * 64, 8000));
  s.source->Play();
  const auto out = driver_.Render(256);
  EXPECT_EQ(s.source->GetEffectiveStep(), 1);
  EXPECT_EQ(Left(out, 100), 8000);
  EXPECT_EQ(s.source->GetState(), pell::kSourcePlaying);
  EXPECT_EQ(s.source->GetBytePosition(), 0);
}

// Samples of a ramp: 8 x frame (left), -8 x frame (right); mono sources take the left.
std::vector<std::int16_t> Ramp(std::int32_t channels, std::int32_t frames, std::int32_t first) {
  auto stereo = pell_test::StereoRamp(frames, 8, first);
  if (channels == 2) return stereo;
  std::vector<std::int16_t> mono;
  for (std::size_t i = 0; i < stereo.size(); i += 2) mono.push_back(stereo[i]);
  return mono;
}

TEST_F(DriverMixTest, ResamplingInterpolatesLinearlyAcrossBuffersAndBlocks) {
  struct Case {
    const char* name;
    std::int32_t channels;
    std::int32_t rate;
    float pitch;
    std::int32_t slope;  // output per frame for an input slope of 8 per frame
  };
  for (const Case c :
       {Case{"22 050 Hz at pitch 1", 2, 22050, 1.0f, 4}, Case{"44 100 Hz at pitch 1.5", 2, 44100, 1.5f, 12},
        Case{"44 100 Hz at pitch 0.75", 2, 44100, 0.75f, 6},
        Case{"mono, 44 100 Hz at pitch 1.5", 1, 44100, 1.5f, 12}}) {
    SCOPED_TRACE(c.name);
    // A ramp in three buffers of 150 frames, mixed in blocks of 70: positions fall between frames,
    // across buffers and across blocks.
    FedSource s(&driver_, c.channels, c.rate);
    s.Queue(Ramp(c.channels, 150, 0));
    s.Queue(Ramp(c.channels, 150, 150));
    s.Queue(Ramp(c.channels, 150, 300));
    s.source->SetPitch(c.pitch);
    s.source->Play();
    std::int32_t frame = 0;
    for (int block = 0; block < 3; ++block) {
      const auto out = driver_.Render(70);
      for (std::int32_t i = 0; i < 70; ++i, ++frame) {
        if (c.channels == 2) {
          ASSERT_EQ(Left(out, i), c.slope * frame) << "frame " << frame;
          ASSERT_EQ(Right(out, i), -c.slope * frame) << "frame " << frame;
        } else {
          // A mono source at the listener plays on both channels at the centre's pan.
          ASSERT_EQ(Left(out, i), (11585 * c.slope * frame) >> 14) << "frame " << frame;
          ASSERT_EQ(Right(out, i), Left(out, i)) << "frame " << frame;
        }
      }
    }
  }
}

// Samples of a fixed pseudo-random sequence within +-20 000.
std::vector<std::int16_t> Noise(std::size_t samples, std::uint32_t seed) {
  std::vector<std::int16_t> out(samples);
  for (std::int16_t& v : out) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<std::int16_t>(static_cast<std::int32_t>((seed >> 8) % 40001) - 20000);
  }
  return out;
}

TEST_F(DriverMixTest, ResampledFramesAreTheQueuedFramesInterpolatedTimesTheirGains) {
  // Every frame of blocks at steady gains against a plain model: output frame i reads the Q14
  // position i x step, interpolates the frame there with the one after it and takes the channel's
  // gain. Noise, so that a frame or a channel taken from the wrong place shows; buffers at odd
  // addresses; blocks inside one buffer and across buffers; steps below and above one frame.
  struct Case {
    const char* name;
    std::int32_t channels;
    float pitch;
    std::int32_t bufferFrames;
    std::int32_t block;
    bool odd;
  };
  const Case cases[] = {
      {"mono, panned, pitch 1.1, long buffers", 1, 1.1f, 1000, 256, false},
      {"mono, panned, pitch 0.6, short buffers at odd addresses", 1, 0.6f, 150, 70, true},
      {"mono, panned, pitch 1.7, blocks of 37", 1, 1.7f, 400, 37, true},
      {"stereo, pitch 1.1, long buffers", 2, 1.1f, 1000, 256, false},
      {"stereo, pitch 0.6, short buffers at odd addresses", 2, 0.6f, 150, 70, true},
      {"stereo, pitch 1.7, blocks of 37", 2, 1.7f, 400, 37, true},
  };
  driver_.SetInt(pell::kParamDistanceModel, pell::kDistanceNone);
  driver_.SetListener(pell::kParamListenerOrientation, {0, 0, -1, 0, 1, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FedSource s(&driver_, c.channels, 44100);
    std::int32_t gainLeft;
    std::int32_t gainRight;
    if (c.channels == 1) {
      // 45 degrees to the right (see the panning test).
      s.Set3(pell::k3dPosition, 1, 0, -1);
      gainLeft = 6269;
      gainRight = 15136;
    } else {
      s.source->SetGain(0.6f);
      gainLeft = gainRight = static_cast<std::int32_t>(s.source->GetGain() * 16384.0f);
    }
    const std::int32_t step = static_cast<std::int32_t>(c.pitch * 16384.0f);
    s.source->SetPitch(c.pitch);
    // Three buffers, each a copy the test keeps, one byte into its storage when odd.
    std::vector<std::int16_t> all;
    std::vector<std::vector<std::uint8_t>> storage;
    for (std::uint32_t b = 0; b < 3; ++b) {
      const auto noise = Noise(static_cast<std::size_t>(c.bufferFrames * c.channels), 17 + b);
      all.insert(all.end(), noise.begin(), noise.end());
      const std::size_t bytes = noise.size() * 2;
      storage.emplace_back(bytes + 1);
      std::uint8_t* at = storage.back().data() + (c.odd ? 1 : 0);
      std::memcpy(at, noise.data(), bytes);
      s.source->UploadBuffer(at, static_cast<std::int32_t>(bytes));
    }
    s.source->Play();
    const std::int64_t frames = static_cast<std::int64_t>(all.size()) / c.channels;
    const auto sample = [&](std::int64_t frame, std::int32_t channel) {
      return static_cast<std::int32_t>(all[static_cast<std::size_t>(frame * c.channels + channel)]);
    };
    // The model's frame at output frame i, before its gain.
    const auto model = [&](std::int64_t i, std::int32_t channel) {
      const std::int64_t position = i * step;
      const std::int64_t k = position >> 14;
      const std::int32_t fraction = static_cast<std::int32_t>(position & 16383);
      const std::int32_t from = c.channels == 1 ? 0 : channel;
      return sample(k, from) + ((fraction * (sample(k + 1, from) - sample(k, from))) >> 14);
    };
    std::int64_t i = 0;
    // Whole blocks while the data lasts.
    while ((((i + c.block - 1) * step) >> 14) + 2 <= frames) {
      const auto out = driver_.Render(c.block);
      ASSERT_EQ(s.source->GetEffectiveStep(), step);
      for (std::int32_t j = 0; j < c.block; ++j, ++i) {
        ASSERT_EQ(Left(out, j), (gainLeft * model(i, 0)) >> 14) << "frame " << i;
        ASSERT_EQ(Right(out, j), (gainRight * model(i, 1)) >> 14) << "frame " << i;
      }
    }
    EXPECT_GT((i * step) >> 14, 2 * frames / 3) << "most of the data was compared";
    // The block where the data ends: the model up to the fade over the last frames that have a
    // frame after them (at most 3 ms), silence after them.
    const auto out = driver_.Render(c.block);
    std::int32_t count = 0;
    while (count < c.block && (i + count) * step < (frames - 1) << 14) ++count;
    const std::int32_t fade = std::min(132, count);
    for (std::int32_t j = 0; j < c.block; ++j, ++i) {
      if (j < count - fade) {
        ASSERT_EQ(Left(out, j), (gainLeft * model(i, 0)) >> 14) << "frame " << i;
        ASSERT_EQ(Right(out, j), (gainRight * model(i, 1)) >> 14) << "frame " << i;
      } else if (j >= count) {
        ASSERT_EQ(Left(out, j), 0) << "frame " << i;
        ASSERT_EQ(Right(out, j), 0) << "frame " << i;
      }
    }
  }
}

TEST_F(DriverMixTest, BackToUnitStepTheSourceGoesOnFromTheFrameAfterItsFraction) {
  FedSource s(&driver_, 2, 44100);
  s.Queue(pell_test::StereoRamp(400, 8));
  s.source->SetPitch(1.5f);
  s.source->Play();
  const auto resampled = driver_.Render(3);  // frames 0, 1.5 and 3; the next position is 4.5
  EXPECT_EQ(Left(resampled, 2), 24);
  // Updates shorter than the output period: the new pitch is reached in one block.
  for (int i = 0; i < 3; ++i) s.source->SetUpdatePeriod(0.0f);
  s.source->SetPitch(1.0f);
  const auto unit = driver_.Render(4);
  EXPECT_EQ(s.source->GetEffectiveStep(), 16384);
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(Left(unit, i), 8 * (5 + i)) << i;
}

TEST_F(DriverMixTest, APitchChangeWhilePlayingGlidesOverAboutOneUpdate) {
  FedSource s(&driver_, 2, 44100);
  s.Queue(Constant(2 * 20000, 100));
  s.source->Play();
  driver_.Render(256);
  EXPECT_EQ(s.source->GetEffectiveStep(), 16384);
  // With the output period (380) shorter than the update period (540 at first), each block
  // moves 380/540 of the difference.
  s.source->SetPitch(2.0f);
  driver_.Render(256);
  EXPECT_EQ(s.source->GetEffectiveStep(), 16384 + static_cast<std::int32_t>(16384.0f * (380.0f / 540.0f)));
  driver_.Render(256);
  EXPECT_EQ(s.source->GetEffectiveStep(), 32768);
  // Not playing: the pitch jumps.
  s.source->Pause();
  s.source->SetPitch(1.0f);
  s.source->Play();
  driver_.Render(256);
  EXPECT_EQ(s.source->GetEffectiveStep(), 16384);
}

// ---- Buses, parameters ----

TEST_F(DriverMixTest, SourcesPlayOnTheBusTheyAttachToWithItsGain) {
  struct Bus {
    const char* name;
    std::int32_t index;
    const char* fadedBus;
    std::int32_t expected;
  };
  for (const Bus c : {Bus{"MASTER", 0, "AUX1", 8000}, Bus{"aux1", 0, "AUX1", 4000}, Bus{"Aux2", 0, "AUX2", 4000},
                      Bus{"aux2", 0, "AUX1", 8000}, Bus{"elsewhere", 0, "AUX2", 8000}, Bus{"aux1", 1, "AUX1", 0}}) {
    SCOPED_TRACE(testing::Message() << c.name << " index " << c.index);
    MiniBusManager::DestroyInstance();
    FedSource s(&driver_, 2, 44100, 16, 3, "none");
    MiniBusManager::DestroyInstance();  // forgets the attachment FedSource made
    s.source->AttachToBus(c.index, c.name);
    pell::BusGainRequest request;
    request.busName = c.fadedBus;
    request.kind = 0;
    request.dryGain = 0.5f;
    driver_.SetBusParameter(0, &request);
    request.dryGain = 0.0f;
    driver_.SetBusParameter(1, &request);  // other indexes are ignored
    s.Queue(Constant(2 * 128, 8000));
    s.source->Play();
    EXPECT_EQ(Left(driver_.Render(64), 10), c.expected);
  }
}

TEST_F(DriverMixTest, DescriptionsNameTheParametersListenerAndBuses) {
  const float look[6] = {1, 0, 0, 0, 1, 0};
  driver_.SetParameter(pell::kParamListenerOrientation, look);
  driver_.SetInt(pell::kParamDistanceModel, pell::kDistanceLinearClamped);
  driver_.SetFloat(19, 9.5f);
  FedSource s(&driver_, 1, 44100);  // makes the mixer
  pell::JsonDebugWriter all;
  driver_.Describe(&all, 0x1F);
  EXPECT_STREQ(all.Text(),
               "{\"active\":true,\"I3DL1\":{\"doppler_factor\":1,\"speed_of_sound\":343.299988,"
               "\"distance_model\":\"Linear Distance Clamped\",\"listener_position\":[0,0,0],"
               "\"listener_velocity\":[0,0,0],\"listener_up\":[0,1,0],\"listener_lookat\":[1,0,0]},"
               "\"buses\":[{\"name\":\"AUX1\",\"route_to\":\"MASTER\",\"route_dry_gain\":1,\"route_wet_gain\":0,"
               "\"dsp_set\":false},{\"name\":\"AUX2\",\"route_to\":\"MASTER\",\"route_dry_gain\":1,"
               "\"route_wet_gain\":0,\"dsp_set\":false}]}");
  // The enhanced values only with their switch on.
  driver_.SetInt(pell::kParamEnhanced3d, 1);
  pell::JsonDebugWriter enhanced;
  driver_.Describe(&enhanced, 0x09);
  const std::string text = enhanced.Text();
  EXPECT_NE(text.find("\"enhanced_3d\":{\"stereo_panning_power\":0.959999979,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"distance_width_maximum\":9.5,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"rolloff_factor\":1}}"), std::string::npos) << text;

  s.source->SetGain(0.5f);
  s.Set3(pell::k3dPosition, 1, 2, 3);
  pell::JsonDebugWriter source;
  s.source->Describe(&source, ~0ull);
  EXPECT_STREQ(source.Text(),
               "{\"gain\":0.5,\"pitch_user\":1,\"gain_left\":0,\"gain_rigth\":0,\"gain_effective\":0,"
               "\"pitch_doppler\":1,\"I3DL1\":{\"position\":[1,2,3],\"velocity\":[0,0,0],\"direction\":[0,0,0],"
               "\"relative\":0,\"max_distance\":3.40282347e+38,\"reference_distance\":1,\"rolloff_factor\":1,"
               "\"enhanced\":false,\"inner_cone_angle\":360,\"outer_cone_angle\":360,\"outer_cone_gain\":0}}");
}

// ---- The queue ring and the source's states ----

TEST_F(DriverMixTest, TheRingQueuesWithoutCopyingAndTheStatesFollowTheOperations) {
  FedSource s(&driver_, 2, 44100, 16, 2);
  EXPECT_EQ(s.source->GetBufferCount(), 2);
  EXPECT_TRUE(s.source->AcceptsDirectBuffers());
  EXPECT_EQ(s.source->GetState(), pell::kSourceInitial);
  s.source->Pause();  // only a playing source pauses
  EXPECT_EQ(s.source->GetState(), pell::kSourceInitial);
  s.Queue(Constant(2 * 64, 10));
  EXPECT_TRUE(s.source->CanUpload());
  s.Queue(Constant(2 * 64, 20));
  EXPECT_FALSE(s.source->CanUpload());
  s.Queue(Constant(2 * 64, 30));  // no free slot: ignored
  s.source->Play();
  // The buffers are read in place: a change the caller makes is heard.
  s.buffers[1][0] = 77;
  const auto out = driver_.Render(128);
  EXPECT_EQ(Left(out, 63), 10);
  EXPECT_EQ(Left(out, 64), 77);
  EXPECT_EQ(Left(out, 65), 20);
  EXPECT_EQ(s.source->GetBytePosition(), 512);
  EXPECT_EQ(s.source->GetState(), pell::kSourceStopped);  // ran dry, still playing underneath

  s.Queue(Constant(2 * 64, 40));
  s.source->Pause();
  EXPECT_EQ(s.source->GetState(), pell::kSourcePaused);
  EXPECT_EQ(driver_.Render(16), std::vector<std::int16_t>(32, 0));
  s.source->Stop();
  EXPECT_EQ(s.source->GetState(), pell::kSourceStopped);
  EXPECT_EQ(s.source->GetBytePosition(), 0);
  EXPECT_TRUE(s.source->CanUpload());
  s.Queue(Constant(2 * 64, 50));
  s.source->Rewind();
  EXPECT_EQ(s.source->GetState(), pell::kSourceInitial);
  EXPECT_TRUE(s.source->CanUpload());
  s.source->SetBytePosition(1234);
  EXPECT_EQ(s.source->GetBytePosition(), 1234);

  // An emptied ring takes nothing and mixes nothing.
  s.source->ClearQueue();
  EXPECT_FALSE(s.source->CanUpload());
  s.Queue(Constant(2 * 64, 60));
  s.source->Play();
  EXPECT_EQ(s.source->GetState(), pell::kSourceStopped);
  EXPECT_EQ(driver_.Render(16), std::vector<std::int16_t>(32, 0));
}

TEST_F(DriverMixTest, SourcesThatCannotPlayFailAndStayFailed) {
  struct Bad {
    const char* name;
    pell::TrackParams format;
  };
  for (const Bad& c : {Bad{"no channels", {0, 44100, 16, 0}}, Bad{"4-bit samples", {2, 44100, 4, 0}},
                       Bad{"a negative rate", {1, -5, 16, 0}}}) {
    SCOPED_TRACE(c.name);
    pell::DriverSourceInterface* source = driver_.CreateDriverSource();
    source->Init(c.format, pell::VoiceSettings{});
    source->Play();
    source->Rewind();
    EXPECT_EQ(source->GetState(), pell::kSourceFailed);
    EXPECT_FALSE(source->CanUpload());
    driver_.DestroyDriverSource(source);
  }
  // A buffer count below 1 is 1.
  pell::DriverSourceInterface* one = driver_.CreateDriverSource();
  pell::VoiceSettings none;
  none.bufferCount = 0;
  one->Init(pell::TrackParams{2, 44100, 16, 0}, none);
  EXPECT_EQ(one->GetBufferCount(), 1);
  driver_.DestroyDriverSource(one);
}

TEST_F(DriverMixTest, DiscardingKeepsWhatTheNextMixNeedsAndDropsTheNewestFirst) {
  FedSource s(&driver_, 1, 44100);
  for (int i = 0; i < 3; ++i) s.Queue(Constant(11025, static_cast<std::int16_t>(1000 * (i + 1))));
  s.source->Play();
  driver_.Render(1024);  // the first buffer is 1024 frames in
  std::int32_t freed = -1;
  std::int32_t dropped = -1;
  s.source->DiscardQueued(0, &freed, &dropped);
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(dropped, 0);
  // The newest buffer goes whole, the middle one loses the rest.
  s.source->DiscardQueued(30000, &freed, &dropped);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(dropped, 30000);
  EXPECT_TRUE(s.source->CanUpload());
  // Everything but what the next mix needs: (((44 100 x 381) >> 14) + 1 + 1) frames, twice, of
  // 2 bytes, after the 1024 frames already played.
  const std::int32_t keep = (((44100 * 381) >> 14) + 1 + 1) * 2 * 2;
  s.source->DiscardQueued(1 << 30, &freed, &dropped);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(dropped, (22050 - 30000 + 22050) + (22050 - 2048 - keep));
  // What stays plays to its end.
  driver_.Render(4096);
  EXPECT_EQ(s.source->GetBytePosition(), 2048 + keep);
  EXPECT_EQ(s.source->GetState(), pell::kSourceStopped);
}

// ---- Life of sources, failures ----

TEST_F(DriverMixTest, SourcesAreMadeOnlyWhileActiveAndDetachedWhenDestroyed) {
  pell::DriverSourceInterface* a = driver_.CreateDriverSource();
  pell::DriverSourceInterface* b = driver_.CreateDriverSource();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<pell::DriverCallbackSource*>(a)->GetId() + 1,
            static_cast<pell::DriverCallbackSource*>(b)->GetId());
  a->AttachToBus(0, "MASTER");
  driver_.Render(16);
  EXPECT_EQ(MiniBusManager::GetExistingInstance()->ActiveCount(), 1);
  driver_.DestroyDriverSource(a);
  driver_.DestroyDriverSource(nullptr);
  EXPECT_EQ(MiniBusManager::GetExistingInstance()->ActiveCount(), 0);
  driver_.DestroyDriverSource(b);

  // An inactive driver makes no sources and renders silence.
  struct Inactive final : pell::DriverCallbackTemplate {
    void Shutdown() override {}
    void Suspend() override {}
    void Resume() override {}
  } inactive;
  EXPECT_EQ(inactive.CreateDriverSource(), nullptr);
  std::vector<std::int16_t> out(64, 0x5555);
  inactive.FillBuffer(out.data(), 32);
  EXPECT_EQ(out, std::vector<std::int16_t>(64, 0));
}

TEST_F(DriverMixTest, WithoutMemoryBlocksAreSilentAndOnlyTheResampledSourceFails) {
  FedSource steady(&driver_, 2, 44100);
  FedSource resampled(&driver_, 2, 22050);
  steady.Queue(Constant(2 * 4096, 500));
  resampled.Queue(Constant(2 * 4096, 700));
  steady.source->Play();
  resampled.source->Play();
  {
    // No work buffer: the resampled source fails, the other one plays on.
    testkit::CountingPellMemory memory;
    memory.FailSite("pell_driver_callback_template", "GetWorkBuffer");
    const auto out = driver_.Render(128);
    EXPECT_EQ(Left(out, 5), 500);
    EXPECT_EQ(resampled.source->GetState(), pell::kSourceFailed);
  }
  {
    // No accumulator for a longer block: silence, not the last block again.
    testkit::CountingPellMemory memory;
    memory.FailSite("pell_driver_callback_template", "_FillBuffer");
    const auto out = driver_.Render(2048);
    EXPECT_EQ(out, std::vector<std::int16_t>(4096, 0));
  }
  EXPECT_EQ(Left(driver_.Render(16), 0), 500);
  // A source that cannot be allocated takes no id.
  std::int32_t next;
  {
    testkit::CountingPellMemory memory;
    memory.FailSite("pell_driver_callback_template", "CreateDriverSource");
    EXPECT_EQ(driver_.CreateDriverSource(), nullptr);
  }
  pell::DriverSourceInterface* made = driver_.CreateDriverSource();
  next = static_cast<pell::DriverCallbackSource*>(made)->GetId();
  EXPECT_EQ(next, static_cast<pell::DriverCallbackSource*>(resampled.source)->GetId() + 1);
  driver_.DestroyDriverSource(made);
}

}  // namespace
