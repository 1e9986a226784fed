#pragma once
// Fills the platform configuration from XDG defaults under the user's home and the command line.
#include <string>
#include <vector>

namespace host {

struct HostOptions {
  bool headless = false;
  int frames = 0;  // headless runs step this many frames (0: the default)
  std::string png_out;
  bool ok = true;
  std::string error;
};

// Reads the command line and fills kiv::PlatformConfig (creating the writable folders).
HostOptions Configure(int argc, char** argv, const char* home);

}  // namespace host
