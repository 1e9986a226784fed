// The program's sound output choice: a window on a machine without a sound device plays on the
// silent capture output and says so once, instead of the engine failing to start its output and
// every sound failing after it. A driver name SDL does not know stands for such a machine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/SoundStart.h"
#include "testkit/LogCapture.h"

namespace {

TEST(SoundStart, AWindowWithoutASoundDevicePlaysSilentlyAndSaysSoOnce) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testkit::LogCapture log;
  app::SoundStart sound(false);
  EXPECT_TRUE(sound.Silent());
  EXPECT_EQ(log.Count("[Host] no audio device"), 1u);
  // The frames step the silent output as a headless run does.
  sound.Frame(1.0 / 60.0);
  sound.Frame(1.0 / 60.0);
  EXPECT_EQ(log.Count("[Host] no audio device"), 1u);
}

TEST(SoundStart, AWindowWithASoundDeviceUsesIt) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  testkit::LogCapture log;
  app::SoundStart sound(false);
  EXPECT_FALSE(sound.Silent());
  EXPECT_EQ(log.Count("[Host] no audio device"), 0u);
}

TEST(SoundStart, AHeadlessRunIsNeverCalledSilent) {
  app::SoundStart sound(true);
  EXPECT_FALSE(sound.Silent());
}

}  // namespace
