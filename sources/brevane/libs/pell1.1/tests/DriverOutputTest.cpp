// The output driver on the capture backend, with time driven by the test: block sizes from the
// I/O buffer duration, blocks mixed as callbacks use them up, the fades of Suspend and Resume,
// interruptions, start retries and their limits, resets, the busy callback, and a sox-made file
// played end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "PellTestDecoders.h"
#include "PellTestDriver.h"
#include "pell_decoder_mswav.h"
#include "pell_driver_iphone_remoteio.h"
#include "testkit/PellHooks.h"
#include "testkit/PellOutput.h"
#include "testkit/TempDir.h"
#include "testkit/ToolFiles.h"

namespace {

using pell::DriverIPhoneRemoteIO;
using pell_test::Constant;
using pell_test::FedSource;

// Plays both sides of the output driver by hand: the device, by pulling frames from the capture
// backend, and the game loop, by calling Update with chosen time steps. Settings that shape the
// set-up are written before Make, which builds the driver and with it the backend that the later
// pulls go to. The tests then compare pulled samples, source byte positions and the backend's
// counts of starts, set-ups and disposals. A block is mixed ahead of the callbacks that use it, so
// a source's position moves by whole blocks and not by the frames pulled.
class DriverOutputTest : public ::testing::Test {
 protected:
  DriverIPhoneRemoteIO* Make() {
    driver_ = pell::CreateDriver();
    // The fixture keeps ownership; the returned pointer is good until driver_ is reset or
    // replaced. A failed creation comes through the cast as null.
    return static_cast<DriverIPhoneRemoteIO*>(driver_.get());
  }
  // The backend exists just as long as its driver, so this must not be called before Make or after
  // driver_.reset().
  pell::AudioCaptureBackend& Backend() { return *output_.Backend(); }
  std::vector<std::int16_t> Pull(std::int32_t frames) {
    const std::int32_t n = Backend().Pull(frames);
    // Two samples a frame, left then right. The size follows the frames really delivered, so a
    // stopped unit gives an empty vector and not 2 * frames zeros.
    return std::vector<std::int16_t>(Backend().LastPull(), Backend().LastPull() + 2 * n);
  }
  void Steps(int count, float dt) {
    for (int k = 0; k < count; ++k) driver_->Update(dt);
  }

  testkit::FakePellTime time_;  // the callback's waits are recorded, never slept
  testkit::PellCaptureOutput output_;
  // Declared last so that it is destroyed first, while the output and the fake time it works with
  // are still there.
  pell::PellUnique<pell::DriverInterface> driver_;
};

std::int32_t Left(const std::vector<std::int16_t>& out, std::size_t frame) { return out[2 * frame]; }

TEST_F(DriverOutputTest, BlocksFollowTheIOBufferDurationInWhole16FrameSteps) {
  struct Case {
    float seconds;
    std::int32_t blockFrames;
    std::int32_t period;  // Q14 seconds
  };
  // The block comes from the duration at 44100 Hz, rounded up to a multiple of 16; the period
  // comes from the duration itself, not from the rounded block. For 0.005 s that is 220.5 frames,
  // so 224, but 0.005 * 16384 = 81.9, cut to 81, where 224 frames would have given 83.
  const Case cases[] = {
      {0.0232f, 1024, 380},  // 1023.1 frames, rounded up to 1024
      {256.0f / 44100.0f, 256, 95},
      {0.005f, 224, 81},
      {0.0001f, 16, 1},   // never a period of 0, never an empty block
      {0.0f, 1024, 380},  // none reported: the usual 1024 frames
      {3.0f, 1024, 380},  // nonsense: the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    output_.Settings().ioBufferDuration = c.seconds;
    DriverIPhoneRemoteIO* driver = Make();
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->IsActive());
    EXPECT_TRUE(Backend().IsRunning());
    EXPECT_EQ(driver->GetBlockFrames(), c.blockFrames);
    EXPECT_EQ(pell::DriverCallbackTemplate::GetOutputPeriod(), c.period);
    EXPECT_EQ(pell::DriverCallbackTemplate::GetMixRate(), 44100);
    // The next case needs a new set-up to read its duration, so this driver and its backend go
    // first.
    driver_.reset();
  }
}

TEST_F(DriverOutputTest, CallbacksOf256FramesMixA1024FrameBlockEveryFourthTime) {
  Make();
  FedSource s(driver_.get(), 2, 44100);
  s.Queue(pell_test::StereoRamp(8192, 1));
  s.source->Play();
  for (std::int32_t k = 0; k < 12; ++k) {
    const auto out = Pull(256);
    ASSERT_EQ(out.size(), 512u);
    // A block is 1024 frames of 4 bytes. Callbacks 0 to 3 all see 4096, callbacks 4 to 7 see 8192
    // and 8 to 11 see 12288, while the samples below run on without a seam.
    EXPECT_EQ(s.source->GetBytePosition(), 4096 * (k / 4 + 1)) << "callback " << k;
    EXPECT_EQ(Left(out, 0), 256 * k);
    EXPECT_EQ(Left(out, 255), 256 * k + 255);
  }
}

TEST_F(DriverOutputTest, SuspendFadesOutThenMixesNothingAndResumeFadesBackIn) {
  Make();
  FedSource s(driver_.get(), 2, 44100);
  s.Queue(Constant(2 * 44100, 16384));
  s.source->Play();
  EXPECT_EQ(Left(Pull(256), 128), 16384);
  driver_->Suspend();
  const auto fading = Pull(256);
  // The fade spans this one callback of 256 frames: 16384 / 256 = 64 a frame, from full level at
  // frame 0 down to 64 at frame 255.
  for (std::int32_t i = 0; i < 256; ++i) ASSERT_EQ(Left(fading, i), 16384 - 64 * i) << i;
  const std::int32_t position = s.source->GetBytePosition();
  // Eight callbacks take 2048 frames, two blocks' worth. What was left of the block already mixed
  // could not cover that, so a mixer still running would have moved the position.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Pull(256), std::vector<std::int16_t>(512, 0));
  EXPECT_EQ(s.source->GetBytePosition(), position) << "nothing is mixed while suspended";

  driver_->Resume();
  EXPECT_EQ(Pull(256), std::vector<std::int16_t>(512, 0)) << "the first callback only unmutes";
  const auto rising = Pull(256);
  // The mirror of the fade-out: silence at frame 0, 16320 at frame 255, and full level from the
  // next callback on.
  for (std::int32_t i = 0; i < 256; ++i) ASSERT_EQ(Left(rising, i), 64 * i) << i;
  EXPECT_EQ(Left(Pull(256), 0), 16384);
}

TEST_F(DriverOutputTest, AnInterruptionsEndRestartsTheUnitAbout1Point5SecondsLaterWhileFakeFillsAdvanceTheMix) {
  Make();
  FedSource s(driver_.get(), 2, 44100);
  s.Queue(Constant(2 * 4 * 44100, 12000));
  s.source->Play();
  Pull(256);
  // 1 begins an interruption and 0 ends it. The call needs no driver pointer, as the listener is
  // static.
  DriverIPhoneRemoteIO::InterruptionListener(1);
  EXPECT_FALSE(Backend().IsRunning());
  EXPECT_EQ(Pull(256).size(), 0u);
  const std::int32_t before = s.source->GetBytePosition();
  // Half a second of updates: Update alone must not start the fake fills while the interruption
  // lasts.
  Steps(32, 1.0f / 64);
  EXPECT_EQ(s.source->GetBytePosition(), before) << "nothing plays during the interruption";

  DriverIPhoneRemoteIO::InterruptionListener(0);
  const std::int32_t starts = Backend().StartAttempts();
  // 1/64 s updates: each fake fill renders 689 frames rounded up to 704.
  for (int k = 0; k < 96; ++k) driver_->Update(1.0f / 64);
  EXPECT_FALSE(Backend().IsRunning()) << "not restarted within 1.5 s";
  const std::int64_t advanced = (s.source->GetBytePosition() - before) / 4;
  // 96 fills of 704 frames are 67584 frames. The position moves in whole blocks, so it may be off
  // by up to one block of 1024 either way.
  EXPECT_GE(advanced, 96 * 704 - 1024);
  EXPECT_LE(advanced, 96 * 704 + 1024);
  // The resume timer ticks once it exceeds 0.5 s, which takes 33 updates of 1/64 s. The third tick
  // falls on update 99, after the 96 above and before the 103 reached here.
  for (int k = 96; k < 103; ++k) driver_->Update(1.0f / 64);
  EXPECT_TRUE(Backend().IsRunning()) << "restarted by 1.6 s";
  EXPECT_EQ(Backend().StartAttempts(), starts + 1);
  const auto first = Pull(256);
  EXPECT_EQ(Left(first, 0), 0) << "the restart fades in";
  // A fade over 256 frames has reached 255/256 of 12000, about 11953, by its last frame.
  EXPECT_GT(Left(first, 255), 11000);
}

TEST_F(DriverOutputTest, AFailedRestartIsRetriedEverySecondWhileFakeFillsGoOn) {
  DriverIPhoneRemoteIO* driver = Make();
  FedSource s(driver, 2, 44100);
  s.Queue(Constant(2 * 5 * 44100, 100));
  s.source->Play();
  DriverIPhoneRemoteIO::InterruptionListener(1);
  DriverIPhoneRemoteIO::InterruptionListener(0);
  // Set after Make, so the start at creation succeeds and the two failures fall on the restarts.
  Backend().FailStarts(2);
  // With 0.1 s updates the restart comes at the 18th (the resume timer ticks when it exceeds 0.5 s).
  Steps(17, 0.1f);
  EXPECT_EQ(driver->GetFailedAttempts(), 0);
  // Six updates of 0.1 s make one tick of the timer, and the third tick brings the restart: 3 * 6
  // = 18.
  Steps(1, 0.1f);
  EXPECT_FALSE(Backend().IsRunning());
  EXPECT_EQ(driver->GetFailedAttempts(), 1);
  const std::int32_t position = s.source->GetBytePosition();
  Steps(9, 0.1f);
  EXPECT_GT(s.source->GetBytePosition(), position) << "fake fills while the start has failed";
  EXPECT_EQ(driver->GetFailedAttempts(), 1) << "one try a second";
  Steps(1, 0.1f);
  EXPECT_EQ(driver->GetFailedAttempts(), 2);
  Steps(10, 0.1f);
  EXPECT_TRUE(Backend().IsRunning());
  EXPECT_EQ(Backend().StartAttempts(), 4);  // the first start, two failures, the success
  EXPECT_EQ(Left(Pull(256), 0), 0) << "the restart fades in";
}

TEST_F(DriverOutputTest, AFailedSetUpIsNotRetriedWhileAnotherProgramPlaysAudio) {
  // The one failure is used up by the start inside Make. The driver is still returned, but
  // inactive, and an inactive driver gives out no sources.
  output_.Settings().failStarts = 1;
  output_.Settings().otherAudioPlaying = true;
  DriverIPhoneRemoteIO* driver = Make();
  EXPECT_FALSE(driver->IsActive());
  EXPECT_EQ(driver->CreateDriverSource(), nullptr);
  // Five seconds, enough for several retries if the other program's audio did not hold them back.
  // The count of failed attempts stays 0 too, since the failure at creation is not counted.
  Steps(20, 0.25f);
  EXPECT_EQ(Backend().Setups(), 1);
  EXPECT_EQ(driver->GetFailedAttempts(), 0);
  Backend().SetOtherAudioPlaying(false);
  Steps(4, 0.25f);
  EXPECT_EQ(Backend().Setups(), 2);
  EXPECT_TRUE(Backend().IsRunning());
  EXPECT_TRUE(driver->IsActive());
}

TEST_F(DriverOutputTest, AfterTheSixthFailedAttemptNothingIsTriedUntilAReset) {
  output_.Settings().failStarts = 1000;
  DriverIPhoneRemoteIO* driver = Make();
  EXPECT_EQ(Backend().StartAttempts(), 1);  // at creation, not counted
  Steps(40, 0.5f);
  EXPECT_EQ(driver->GetFailedAttempts(), 6);
  // One start at creation and six counted retries. Each retry sets the output up again before it
  // starts, hence seven set-ups as well.
  EXPECT_EQ(Backend().StartAttempts(), 7);
  EXPECT_EQ(Backend().Setups(), 7);
  // From here a start would succeed, so the unchanged count shows that nothing was tried, not that
  // a try failed.
  Backend().FailStarts(0);
  Steps(10, 0.5f);
  EXPECT_EQ(Backend().StartAttempts(), 7);
  EXPECT_FALSE(driver->IsActive());

  driver->RequestReset();
  // The update is far shorter than the one second between retries: a requested reset is done on
  // the next update, and its success clears the failure count.
  driver->Update(0.01f);
  EXPECT_EQ(Backend().StartAttempts(), 8);
  EXPECT_TRUE(Backend().IsRunning());
  EXPECT_EQ(driver->GetFailedAttempts(), 0);
}

TEST_F(DriverOutputTest, AResetWaitsForResumeAndRebuildsTheOutputUnderPlayingSources) {
  DriverIPhoneRemoteIO* driver = Make();
  FedSource s(driver, 2, 44100);
  s.Queue(Constant(2 * 44100, 3000));
  s.source->Play();
  Pull(256);
  driver->Suspend();
  // The request is remembered while suspended and carried out on the first update after Resume.
  driver->RequestReset();
  driver->Update(0.1f);
  EXPECT_EQ(Backend().Setups(), 1) << "no reset while suspended";
  driver->Resume();
  driver->Update(0.1f);
  // The same backend disposes its unit and sets up a new one, so its counters run on across the
  // reset. The source is neither made again nor fed again.
  EXPECT_EQ(Backend().Disposes(), 1);
  EXPECT_EQ(Backend().Setups(), 2);
  EXPECT_TRUE(Backend().IsRunning());
  driver->Update(0.1f);
  EXPECT_EQ(Backend().Setups(), 2) << "one reset per request";
  // The source plays on, from a fresh block.
  EXPECT_EQ(Left(Pull(256), 200), 3000);
}

TEST_F(DriverOutputTest, ACallbackWhileTheDriverStartsTheUnitGetsSilenceAtOnce) {
  // The backend calls back from inside Start, while the driver holds its mutex: waiting would
  // never end (a device holding its lock around the callback would deadlock the same way).
  output_.Settings().pullInsideStart = 256;
  DriverIPhoneRemoteIO* driver = Make();
  ASSERT_TRUE(driver->IsActive());
  EXPECT_EQ(Backend().LastPullFrames(), 256);
  EXPECT_EQ(std::vector<std::int16_t>(Backend().LastPull(), Backend().LastPull() + 512),
            std::vector<std::int16_t>(512, 0));
  // The callback got its silence without a single wait. A recorded sleep would mean that it had
  // tried to outwait the mutex its own caller holds.
  EXPECT_TRUE(time_.Sleeps().empty());

  // Without a driver the device still gets its bytes: silence.
  std::vector<std::uint8_t> buffer(66, 0x77);
  // 66 bytes are 16 whole stereo frames and 2 bytes over. The 0x77 fill makes bytes left unwritten
  // show up.
  EXPECT_EQ(DriverIPhoneRemoteIO::RenderCallback(nullptr, buffer.data(), 66), 0);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(66, 0));
  // A trailing partial frame is silence too.
  std::fill(buffer.begin(), buffer.end(), 0x77);
  DriverIPhoneRemoteIO::RenderCallback(static_cast<pell::DriverInterface*>(driver), buffer.data(), 66);
  EXPECT_EQ(buffer[64], 0);
  EXPECT_EQ(buffer[65], 0);
}

TEST_F(DriverOutputTest, ShutdownReleasesTheUnitAndWithoutABackendThereIsNoDriver) {
  DriverIPhoneRemoteIO* driver = Make();
  driver->Shutdown();
  EXPECT_FALSE(driver->IsActive());
  EXPECT_EQ(Backend().Disposes(), 1);
  // After Shutdown the driver object and its backend remain but the unit is gone: a pull delivers
  // no frames.
  EXPECT_EQ(Backend().Pull(256), 0);
  EXPECT_EQ(driver->CreateDriverSource(), nullptr);
  EXPECT_EQ(driver->GetBlockFrames(), 0);
  driver_.reset();
  EXPECT_EQ(output_.Backend(), nullptr) << "the backend went with its driver";

  pell::SetAudioOutputBackendFactory(nullptr, nullptr);
  EXPECT_EQ(pell::CreateDriver(), nullptr);
  // A factory that returns an empty pointer must end like having no factory: no driver.
  pell::SetAudioOutputBackendFactory([](void*) { return pell::PellUnique<pell::AudioOutputBackend>(); }, nullptr);
  EXPECT_EQ(pell::CreateDriver(), nullptr);

  pell::AudioCaptureSlot slot;
  pell::SetAudioOutputBackendFactory(&pell::AudioCaptureBackendFactory, &slot);
  testkit::CountingPellMemory memory;
  // Makes the allocation of the driver itself fail. Whatever was allocated on the way must be
  // given back, and the slot must not be left pointing at a backend.
  memory.FailSite("pell_driver_iphone_remoteio", "CreateDriver");
  EXPECT_EQ(pell::CreateDriver(), nullptr);
  EXPECT_EQ(memory.LiveBlocks(), 0u) << memory.LiveSites();
  EXPECT_EQ(slot.backend, nullptr);
}

TEST_F(DriverOutputTest, PullingByTimeCarriesTheFractionsOfFrames) {
  Make();
  std::int64_t frames = 0;
  for (int k = 0; k < 64; ++k) frames += Backend().PullSeconds(1.0 / 64, 256);
  // The last of the 64 calls is one of those with 690 frames. Pulled in pieces of at most 256, it
  // ends with 690 - 512 = 178.
  EXPECT_EQ(frames, 44100);
  // 689.0625 frames a call: every 16th call takes the 16 sixteenths as one more frame.
  EXPECT_EQ(Backend().LastPullFrames(), 690 - 2 * 256);
}

// ---- End to end ----

TEST_F(DriverOutputTest, ASoxMadeWavQueuedIn250MillisecondBuffersPlaysAsSoxDecodesIt) {
  testkit::FreshPellFileSystem fs;
  testkit::TempDir dir;
  output_.Settings().record = true;
  for (const char* name : {"pcm16_stereo.wav", "ima_stereo.wav"}) {
    SCOPED_TRACE(name);
    const std::string path = testkit::ToolSound(name);
    pell_test::DecoderPlayer player;
    ASSERT_NE(player.OpenFile(pell::DecoderMSWavFactory, path), nullptr);
    const pell::TrackParams track = player.cursor->GetTrackParams();
    ASSERT_EQ(track.channels, 2);
    ASSERT_EQ(track.sampleRate, 44100);
    // A new driver for each file, so that the backend's recording holds this file alone.
    Make();

    // As the engine feeds a source: buffers of 250 ms, refilled whenever a slot is free.
    pell::DriverSourceInterface* source = driver_->CreateDriverSource();
    pell::VoiceSettings settings;
    source->Init(track, settings);
    source->AttachToBus(0, "MASTER");
    source->SetGain(1.0f);
    // 250 ms of 16-bit stereo at 44100 Hz is 44100 bytes. Multiplying before dividing keeps the
    // integer arithmetic exact.
    const std::int32_t bufferBytes = track.channels * track.bitsPerSample / 8 * track.sampleRate * 250 / 1000;
    std::vector<std::vector<std::uint8_t>> buffers(3, std::vector<std::uint8_t>(bufferBytes));
    std::size_t next = 0;
    const auto feed = [&] {
      while (source->CanUpload() && player.cursor->HasData()) {
        const std::int32_t n = player.cursor->Decode(buffers[next].data(), bufferBytes);
        // A cursor that reports data but decodes none would otherwise keep this loop going for
        // ever.
        if (n <= 0) break;
        source->UploadBuffer(buffers[next].data(), n);
        // The three buffers are used in turn, and one is written again only after CanUpload has
        // reported a free slot.
        next = (next + 1) % buffers.size();
      }
    };
    feed();
    source->Play();
    std::int32_t afterEnd = 0;
    for (int guard = 0; guard < 10000 && afterEnd < 8; ++guard) {
      feed();
      Backend().Pull(256);
      // The source can be stopped while part of its last block still waits to be pulled. Counting
      // to eight callbacks, 2048 frames, brings that rest and some silence into the recording.
      if (!player.cursor->HasData() && source->GetState() == pell::kSourceStopped) ++afterEnd;
    }
    const std::vector<std::int16_t> played(Backend().Recorded(), Backend().Recorded() + 2 * Backend().RecordedFrames());

    // Frame for frame sox's decode, up to the fade-out that the end of the data makes in the last
    // block (its last 132 frames); silence after it.
    const std::vector<std::int16_t> reference = pell_test::ReadS16(path + ".s16");
    const std::size_t frames = static_cast<std::size_t>(track.sampleCount);
    ASSERT_GE(reference.size(), 2 * frames);
    ASSERT_GT(played.size(), 2 * frames);
    ASSERT_NE(frames % 1024, 0u) << "the data ends inside a block";
    const std::size_t fade = 132;
    EXPECT_EQ(pell_test::MaxDifference(pell_test::Slice(played, 0, 2 * (frames - fade)),
                                       pell_test::Slice(reference, 0, 2 * (frames - fade))),
              0);
    for (std::size_t i = 2 * (frames - fade); i < 2 * frames; ++i) {
      // The fade can only bring a sample nearer to zero; the 1 allows for rounding.
      ASSERT_LE(std::abs(played[i]), std::abs(reference[i]) + 1) << i;
    }
    EXPECT_LE(std::abs(played[2 * frames - 1]), 300);
    EXPECT_EQ(pell_test::Slice(played, 2 * frames, played.size()),
              std::vector<std::int16_t>(played.size() - 2 * frames, 0));

    // What was recorded reads back from the WAV file the backend writes.
    const std::string written = dir.Str() + "/played.wav";
    ASSERT_TRUE(Backend().WriteWav(written.c_str()));
    pell_test::DecoderPlayer back;
    ASSERT_NE(back.OpenFile(pell::DecoderMSWavFactory, written), nullptr);
    EXPECT_EQ(back.cursor->GetTrackParams().sampleRate, 44100);
    EXPECT_EQ(back.DecodeToEnd(4096), played);

    // The source goes back to the driver that made it, so this must come before the driver is
    // destroyed.
    driver_->DestroyDriverSource(source);
    driver_.reset();
  }
}

}  // namespace
