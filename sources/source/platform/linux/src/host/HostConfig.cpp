/*
 * Turns the command line and the home folder into the run's options and fills the process-wide
 * platform configuration. Configure starts from default folders under the home, applies the
 * options from left to right and stops at the first bad one with an error text. Some settings go
 * into the configuration as their option is read, but the documents, cache, preferences and
 * keychain folders are set and created only once the whole line has been accepted. ApplyLocale
 * works on its own and changes just the two locale fields.
 */
#include "host/HostConfig.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "core/PlatformConfig.h"
#include "stream/AtomicFile.h"

namespace host {
namespace {
const char* kAppFolder = "brevane";
// The maker's folder beside the game's: the keychain's shared scope serves every game of the maker.
const char* kMakerFolder = "vantorel";
// What the program calls itself towards servers (the HTTP layer's User-Agent).
const char* kApplicationName = "Brevane";
const char* kApplicationVersion = "1.0";

// The second part must be relative: joining an absolute path would discard the base.
std::string Under(const std::string& base, const char* sub) { return (std::filesystem::path(base) / sub).string(); }

// A path of the command line, taken from the directory the program was started in: the program
// later makes the data folder current, and a relative name must not move there with it.
std::string FromStartDirectory(const std::string& path) {
  // An empty path stays empty, so it does not turn into the start directory.
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // Normalising works on the text alone: "/a/run/../x" becomes "/a/x" without looking at the disk
  // or following links. If the absolute path cannot be found, the name is kept as given.
  return ec ? path : absolute.lexically_normal().string();
}

// A whole decimal number from min to max; false for anything else.
bool ParseNumber(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& out) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On failure the output keeps its old value, so a refused option leaves the default in place.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
  out = value;
  return true;
}

// "WxH" with each side from 1 to 16384.
bool ParseSize(std::string_view text, std::uint32_t& width, std::uint32_t& height) {
  const std::size_t x = text.find('x');
  std::int64_t w = 0, h = 0;
  // The split is at the first 'x'; in "640x480x2" the rest, "480x2", is not a whole number and the
  // size is refused.
  if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), 1, 16384, w) ||
      !ParseNumber(text.substr(x + 1), 1, 16384, h))
    return false;
  width = static_cast<std::uint32_t>(w);
  height = static_cast<std::uint32_t>(h);
  return true;
}

// "LAT,LON" in degrees: a latitude from -90 to 90 and a longitude from -180 to 180, decimal numbers
// (no infinity, no NaN, nothing after them).
bool ParseLocation(std::string_view text, double& latitude, double& longitude) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  auto parse = [](std::string_view part, double limit, double& out) {
    double value = 0;
    // The fixed format takes no exponent: in "1e1" the "e1" stays unread, and the end test refuses
    // it.
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, std::chars_format::fixed);
    // The range test is written as a negated "inside" because a NaN fails both comparisons and so
    // is refused as well.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size() || !(value >= -limit && value <= limit))
      return false;
    out = value;
    return true;
  };
  double lat = 0, lon = 0;
  // "48.2,16.4" gives latitude 48.2 and longitude 16.4. A second comma would fall into the
  // longitude part and fail there. The caller's values change only when both halves are good.
  if (!parse(text.substr(0, comma), 90, lat) || !parse(text.substr(comma + 1), 180, lon)) return false;
  latitude = lat;
  longitude = lon;
  return true;
}

// "HOST" or "HOST:PORT": a name or an address of letters, digits, '.', '-' and '_' (the host part of
// an HTTPS address, nothing that could add a path, a user or a query), a port from 1 to 65535.
bool ParseHostPort(std::string_view text) {
  // Only the last colon separates a port. Earlier ones stay in the name and fail the character
  // test, so a bare IPv6 address is refused.
  const std::size_t colon = text.rfind(':');
  const std::string_view name = colon == std::string_view::npos ? text : text.substr(0, colon);
  if (name.empty()) return false;
  for (char ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-' && ch != '_') return false;
  }
  std::int64_t port = 0;
  // A trailing colon with nothing after it is refused, because an empty port is not a number.
  return colon == std::string_view::npos || ParseNumber(text.substr(colon + 1), 1, 65535, port);
}
}  // namespace

// Checks the form only: length, scheme and characters. Nothing is looked up and the host is not
// examined.
bool IsLaunchLink(const std::string& text) {
  if (text.size() > 8192) return false;
  auto startsWith = [&text](const char* scheme) {
    const std::size_t n = std::strlen(scheme);
    if (text.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  // Read as unsigned, so bytes from 0x80 up, as in UTF-8 text, pass; as negative values they would
  // be refused along with the spaces and control characters.
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

// When an option is given twice the later one wins. The caller must look at ok before using the
// result, since a failed call returns early with the folders not set up.
HostOptions Configure(int argc, char** argv, const char* home) {
  HostOptions options;
  kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  // A missing or empty home falls back to /tmp, and the default folders below are then built
  // there.
  const std::string h = home && *home ? home : "/tmp";
  std::string data = Under(Under(Under(h, ".local"), "share"), kAppFolder);
  std::string cache = Under(Under(h, ".cache"), kAppFolder);
  std::string config = Under(Under(h, ".config"), kAppFolder);
  std::string keychain = Under(Under(Under(Under(h, ".local"), "share"), kMakerFolder), "keychain");
  // The desktop's keychain (the Secret Service) keeps the secrets while one runs.
  c.keychainSecretService = true;
  c.applicationRoot = std::filesystem::current_path().string();
  c.applicationName = kApplicationName;
  c.applicationVersion = kApplicationVersion;

  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes the following argument and moves the loop past it, whatever it looks like, even when
    // it starts with dashes. When there is none, the output is left alone and the error is set.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        options.ok = false;
        options.error = std::string("missing value after ") + argv[i];
        return;
      }
      out = argv[++i];
    };
    if (a == "--headless") {
      options.headless = true;
    } else if (a == "--frames") {
      std::string n;
      value(n);
      std::int64_t frames = 0;
      // The ok test comes first so that a missing value keeps its own message and is not reported
      // as a bad number.
      if (options.ok && !ParseNumber(n, 0, 1'000'000'000, frames)) {
        options.ok = false;
        options.error = "--frames takes a number of frames from 0 to 1000000000";
      }
      // The upper limit fits an int, so the cast loses nothing.
      options.frames = static_cast<int>(frames);
    } else if (a == "--png") {
      value(options.pngOut);
      options.pngOut = FromStartDirectory(options.pngOut);
    } else if (a == "--showcase") {
      options.showcase = true;
    } else if (a == "--events") {
      value(options.eventsFile);
      options.eventsFile = FromStartDirectory(options.eventsFile);
    } else if (a == "--step-us") {
      std::string n;
      value(n);
      if (options.ok && !ParseNumber(n, 1, 10'000'000, options.stepUs)) {
        options.ok = false;
        options.error = "--step-us takes a number of microseconds from 1 to 10000000";
      }
    } else if (a == "--size") {
      std::string n;
      value(n);
      if (options.ok && !ParseSize(n, options.width, options.height)) {
        options.ok = false;
        options.error = "--size takes WIDTHxHEIGHT in points (1 to 16384 each)";
      }
    } else if (a == "--tablet") {
      options.tablet = true;
    } else if (a == "--notched") {
      c.notchedPhone = true;
    } else if (a == "--editor") {
      // Passed on as a name with an empty value, where --level carries its name as the value.
      options.parameters.emplace_back("editor", "");
    } else if (a == "--level") {
      std::string name;
      value(name);
      if (options.ok) options.parameters.emplace_back("level", name);
    } else if (a == "--nosound") {
      options.parameters.emplace_back("nosound", "");
    } else if (a == "--data") {
      value(c.applicationRoot);
      c.applicationRoot = FromStartDirectory(c.applicationRoot);
    } else if (a == "--documents") {
      value(data);
      data = FromStartDirectory(data);
      // A stage of its own: its keychain folder too.
      keychain = Under(data, "keychain");
    } else if (a == "--keychain-files") {
      // Only the choice of store changes here; the keychain folder stays as worked out from the
      // other options.
      c.keychainSecretService = false;
    } else if (a == "--caches") {
      value(cache);
      cache = FromStartDirectory(cache);
    } else if (a == "--preferences") {
      value(config);
      config = FromStartDirectory(config);
    } else if (a == "--editor-link") {
      c.editorLink = true;
    } else if (a == "--editor-host") {
      value(c.editorHost);
    } else if (a == "--editor-bind") {
      value(c.editorBindAddress);
    } else if (a == "--net-interface") {
      value(c.networkInterface);
    } else if (a == "--online-host") {
      std::string host;
      value(host);
      if (options.ok && !ParseHostPort(host)) {
        options.ok = false;
        options.error = "--online-host takes HOST or HOST:PORT (a port from 1 to 65535)";
      }
      // Written only after the check, so a refused host never reaches the configuration.
      if (options.ok) c.onlineDatacenterHost = host;
    } else if (a == "--location") {
      std::string place;
      value(place);
      double latitude = 0, longitude = 0;
      if (options.ok && !ParseLocation(place, latitude, longitude)) {
        options.ok = false;
        options.error = "--location takes LATITUDE,LONGITUDE in degrees (-90 to 90, -180 to 180)";
      }
      if (options.ok) {
        // The mode and both coordinates are set together, so the fixed mode is not switched on by
        // a place that failed to parse.
        c.locationMode = "fixed";
        c.fixedLatitude = latitude;
        c.fixedLongitude = longitude;
      }
    } else if (a == "--open-url") {
      value(options.openUrl);
      if (options.ok && !IsLaunchLink(options.openUrl)) {
        options.ok = false;
        options.error = "--open-url takes an http or https link";
      }
    } else if (a == "--online-ca") {
      std::string file;
      value(file);
      if (options.ok && file.empty()) {
        options.ok = false;
        options.error = "--online-ca takes a certificate file";
      }
      if (options.ok) c.onlineCaCertificatePath = FromStartDirectory(file);
    } else {
      options.ok = false;
      options.error = std::string("unknown option ") + argv[i];
    }
    // One test after the whole chain serves every branch, which is why a branch may set the error
    // and simply fall through.
    if (!options.ok) return options;
  }
  // With --documents /tmp/s the documents go to /tmp/s/documents and the keychain to
  // /tmp/s/keychain.
  c.documents = Under(data, "documents");
  c.caches = cache;
  c.preferences = config;
  c.keychain = keychain;
  // System fonts, then the user's own (XDG data folder).
  c.fontFolders = {"/usr/share/fonts", "/usr/local/share/fonts", Under(Under(Under(h, ".local"), "share"), "fonts")};
  std::error_code ec;
  // The form with an error code does not throw, so a cache folder that cannot be made does not end
  // the start here.
  std::filesystem::create_directories(c.caches, ec);
  // The folders that hold identities, secrets and personal data are the user's alone; an earlier
  // run that left them open to others is narrowed here.
  for (const std::string* dir : {&c.documents, &c.preferences, &c.keychain}) kiv::stream::MakePrivateFolder(*dir);
  return options;
}

// The first of the three that is set and not empty decides alone, in the usual order of the POSIX
// locale variables; a later one is not tried when the first turns out unusable.
void ApplyLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  // Cleared first, so that every early return leaves both fields empty and nothing remains from a
  // previous call.
  c.localeCountry.clear();
  c.localeLanguage.clear();
  const char* name = nullptr;
  for (const char* candidate : {lcAll, lcMessages, lang}) {
    if (candidate && *candidate) {
      name = candidate;
      break;
    }
  }
  if (!name) return;
  // language[_territory][.codeset][@modifier]
  std::string_view text(name);
  // "de_AT.UTF-8@euro" is cut to "de_AT", which splits into "de" and "AT". Without a dot or an at
  // sign the whole name is kept.
  text = text.substr(0, text.find_first_of(".@"));
  const std::size_t underscore = text.find('_');
  const std::string_view language = text.substr(0, underscore);
  const std::string_view territory =
      underscore == std::string_view::npos ? std::string_view() : text.substr(underscore + 1);
  auto letters = [](std::string_view t) {
    for (char ch : t)
      if (!std::isalpha(static_cast<unsigned char>(ch))) return false;
    // An empty part does not count as letters, though the loop finds nothing wrong with it.
    return !t.empty();
  };
  if (language.size() < 2 || language.size() > 3 || !letters(language)) return;  // "C", "POSIX", ...
  for (char ch : language) c.localeLanguage += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Any other territory is left out while the language stays: "es_419" gives "es" and no country.
  if (territory.size() == 2 && letters(territory))
    for (char ch : territory) c.localeCountry += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

}  // namespace host
