// The audio device probe: without a usable sound device it answers false with SDL's reason. A
// driver name SDL does not know stands for a machine without a sound device (SDL's audio does not
// start); SDL's "dummy" driver opens a device that plays nowhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/SdlAudioBackend.h"

namespace {

TEST(SdlAudioProbe, AnUnknownDriverIsNoDeviceWithSdlsReason) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string why;
  EXPECT_FALSE(host::SdlAudioDeviceAvailable(why));
  EXPECT_FALSE(why.empty());
}

TEST(SdlAudioProbe, TheDummyDriverOpensADevice) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string why;
  EXPECT_TRUE(host::SdlAudioDeviceAvailable(why)) << why;
}

}  // namespace
