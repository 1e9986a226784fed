#pragma once
// Fills the platform configuration from XDG defaults under the user's home and the command line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct HostOptions {
  bool headless = false;
  int frames = 0;  // headless runs step this many frames (0: the default)
  std::string pngOut;
  bool showcase = false;        // --showcase: the engine showcase instead of the game
  std::string eventsFile;       // --events FILE: headless life-cycle and touch events
  std::int64_t stepUs = 16666;  // --step-us N: the headless clock's step per frame
  std::uint32_t width = 0;      // --size WxH: the screen in points (0: the default)
  std::uint32_t height = 0;
  bool tablet = false;  // --tablet: the device is a tablet
  // --open-url URL: the link the application is opened with (http or https only); it reaches the
  // online side's launch record as a web link, as text only.
  std::string openUrl;
  // The application parameters: --editor ("editor"), --level NAME ("level"), --nosound ("nosound").
  std::vector<std::pair<std::string, std::string>> parameters;
  bool ok = true;
  std::string error;
};

// Reads the command line and fills kiv::PlatformConfig (creating the writable folders). Relative
// paths (--png, --events, --data, --documents, --caches, --preferences, --online-ca) are made
// absolute from the current directory, the one the user started the program in.
HostOptions Configure(int argc, char** argv, const char* home);

// Whether the text is a link --open-url accepts: "http://" or "https://" (any case) and more, at
// most 8192 bytes, without control characters or blanks.
bool IsLaunchLink(const std::string& text);

// Fills kiv::PlatformConfig's locale country and language from the POSIX locale variables, the
// first one set winning (LC_ALL, LC_MESSAGES, LANG): "pt_BR.UTF-8" gives "BR" and "pt". "C",
// "POSIX" and texts of another shape leave the fields empty.
void ApplyLocale(const char* lcAll, const char* lcMessages, const char* lang);

}  // namespace host
