// The engine's output driver on the SDL2 backend, played on SDL's "disk" audio driver, which writes
// what the device plays to a file in real time. CTest runs this suite once more with
// SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE set (the ".disk" entries); without them it skips.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/SdlAudioBackend.h"
#include "pell_driver_iphone_remoteio.h"
#include "pell_minibus_system.h"

namespace {

using std::chrono::seconds;

// The backend the factory made last.
host::SdlAudioBackend* g_backend = nullptr;

pell::PellUnique<pell::AudioOutputBackend> RememberingFactory(void* context) {
  pell::PellUnique<pell::AudioOutputBackend> backend = host::SdlAudioBackendFactory(context);
  g_backend = static_cast<host::SdlAudioBackend*>(backend.get());
  return backend;
}

class SdlAudioDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const char* file = std::getenv("SDL_DISKAUDIOFILE");
    if (!driver || std::string(driver) != "disk" || !file) {
      GTEST_SKIP() << "plays on SDL's disk driver: the .disk CTest entries set SDL_AUDIODRIVER and SDL_DISKAUDIOFILE";
    }
    file_ = file;
    pell::MiniBusManager::DestroyInstance();
    pell::SetAudioOutputBackendFactory(&RememberingFactory, nullptr);
  }
  void TearDown() override {
    driver_.reset();
    g_backend = nullptr;
    pell::SetAudioOutputBackendFactory(nullptr, nullptr);
    pell::MiniBusManager::DestroyInstance();
  }

  std::string file_;
  pell::PellUnique<pell::DriverInterface> driver_;
};

// 441 Hz, starting at its peak (so its first sample is not 0), on both channels.
std::vector<std::int16_t> Tone(std::int32_t frames) {
  std::vector<std::int16_t> out;
  for (std::int32_t i = 0; i < frames; ++i) {
    const auto v =
        static_cast<std::int16_t>(std::lround(12000.0 * std::cos(2.0 * 3.14159265358979 * 441.0 * i / 44100.0)));
    out.push_back(v);
    out.push_back(static_cast<std::int16_t>(-v));
  }
  return out;
}

std::vector<std::int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                       static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return out;
}

TEST_F(SdlAudioDisk, TheFileTheDeviceWroteHoldsTheQueuedTone) {
  driver_ = pell::CreateDriver();
  auto* driver = static_cast<pell::DriverIPhoneRemoteIO*>(driver_.get());
  ASSERT_NE(driver, nullptr);
  ASSERT_TRUE(driver->IsActive()) << SDL_GetError();
  ASSERT_NE(g_backend, nullptr);
  // SDL reports the buffer it obtained: 1024 frames at 44 100 Hz.
  float ioSeconds = 0;
  ASSERT_TRUE(g_backend->GetIOBufferDuration(&ioSeconds));
  EXPECT_EQ(driver->GetBlockFrames(), static_cast<std::int32_t>(std::ceil(ioSeconds * 44100 / 16)) * 16);

  // 0.3 s of tone in a 250 ms buffer and the rest, queued before the source joins the mix, so it
  // starts whole at the start of a block.
  const std::vector<std::int16_t> tone = Tone(13230);
  const std::vector<std::int16_t> first(tone.begin(), tone.begin() + 2 * 11025);
  const std::vector<std::int16_t> second(tone.begin() + 2 * 11025, tone.end());
  pell::DriverSourceInterface* source = driver->CreateDriverSource();
  ASSERT_NE(source, nullptr);
  source->Init(pell::TrackParams{2, 44100, 16, 13230}, pell::VoiceSettings{});
  source->UploadBuffer(first.data(), static_cast<std::int32_t>(first.size() * 2));
  source->UploadBuffer(second.data(), static_cast<std::int32_t>(second.size() * 2));
  source->Play();
  source->AttachToBus(0, "MASTER");

  // Half a second of output, bounded; then the device is closed, which writes out what it played.
  const std::int64_t start = g_backend->FramesRendered();
  ASSERT_TRUE(g_backend->WaitForFrames(start + 22050, seconds(10)));
  EXPECT_EQ(source->GetState(), pell::kSourceStopped);
  driver->DestroyDriverSource(source);
  driver_.reset();

  const std::vector<std::int16_t> written = ReadSamples(file_);
  ASSERT_GE(written.size(), 2u * 22050);
  std::size_t at = 0;
  while (at < written.size() && written[at] == 0) ++at;
  ASSERT_LT(at, written.size()) << "the file holds only silence";
  ASSERT_EQ(at % 2, 0u);
  ASSERT_GE(written.size(), at + tone.size());
  // The tone as queued, up to the fade the end of its data makes (the last 132 frames); then
  // silence.
  const std::size_t exact = tone.size() - 2 * 132;
  EXPECT_TRUE(std::equal(tone.begin(), tone.begin() + static_cast<std::ptrdiff_t>(exact),
                         written.begin() + static_cast<std::ptrdiff_t>(at)));
  for (std::size_t i = exact; i < tone.size(); ++i) ASSERT_LE(std::abs(written[at + i]), std::abs(tone[i]) + 1) << i;
  for (std::size_t i = at + tone.size(); i < written.size(); ++i) ASSERT_EQ(written[i], 0) << i;
}

TEST_F(SdlAudioDisk, ARemovedDeviceAsksForAResetThatOpensTheDefaultDeviceAgain) {
  driver_ = pell::CreateDriver();
  ASSERT_NE(driver_, nullptr);
  ASSERT_NE(g_backend, nullptr);
  const std::uint32_t device = g_backend->DeviceId();
  ASSERT_NE(device, 0u) << SDL_GetError();
  ASSERT_TRUE(g_backend->WaitForFrames(g_backend->FramesRendered() + 1024, seconds(10)));

  SDL_Event removed;
  SDL_zero(removed);
  removed.type = SDL_AUDIODEVICEREMOVED;
  removed.adevice.which = device + 1000;  // another device: nothing happens
  SDL_PushEvent(&removed);
  driver_->Update(0.01f);
  EXPECT_EQ(g_backend->DeviceId(), device);
  EXPECT_EQ(g_backend->DevicesOpened(), 1);

  removed.adevice.which = device;
  SDL_PushEvent(&removed);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // The reset closes the device while its thread is calling back, then opens the default one.
  driver_->Update(0.01f);
  EXPECT_EQ(g_backend->DevicesOpened(), 2);
  EXPECT_NE(g_backend->DeviceId(), 0u);
  EXPECT_TRUE(static_cast<pell::DriverIPhoneRemoteIO*>(driver_.get())->IsActive());
  EXPECT_TRUE(g_backend->WaitForFrames(g_backend->FramesRendered() + 1024, seconds(10)));
  // Suspend, resume and shut down while the device runs: no call waits for a callback.
  driver_->Suspend();
  EXPECT_TRUE(g_backend->WaitForFrames(g_backend->FramesRendered() + 2048, seconds(10)));
  driver_->Resume();
  driver_->Shutdown();
  EXPECT_EQ(g_backend->DeviceId(), 0u);
}

}  // namespace
