/*
 * Checks how command-line arguments and locale variables become host settings. Most tests pass an
 * argument list through the fixture's runner to host::Configure, which reports in two places: the
 * returned HostOptions, with ok and error, and the process-wide PlatformConfig. Because that
 * singleton outlives a call, a test can run several command lines in a row and see what a refused
 * one left untouched. The fixture puts the singleton back after each test, so order between tests
 * does not matter. A temporary directory stands in for the user's home.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/PlatformConfig.h"
#include "host/HostConfig.h"
#include "ios/GameBridge.h"
#include "testkit/TempDir.h"

namespace {

// Keeps a full copy of the singleton for the length of one test. Within a test nothing is reset: a
// second Run starts from the settings the first one left, and several tests rely on that.
class HostConfigOptions : public testkit::TempDirTest {
 protected:
  void SetUp() override { saved_ = kiv::PlatformConfig::Instance(); }
  void TearDown() override { kiv::PlatformConfig::Instance() = saved_; }
  // Takes the arguments by value because Configure wants writable char pointers; the strings have
  // to stay alive and unmoved until it returns. There is no null entry after the last argument, so
  // argc alone marks the end.
  host::HostOptions Run(std::vector<std::string> args) {
    args.insert(args.begin(), "brevane");
    std::vector<char*> argv;
    // Pointers are collected only after the program name is inserted, since the insert moves the
    // strings, and by reference, since pointers into a loop copy would dangle.
    for (std::string& a : args) argv.push_back(a.data());
    return host::Configure(static_cast<int>(argv.size()), argv.data(), dir_.Str().c_str());
  }
  kiv::PlatformConfig saved_;
};

TEST_F(HostConfigOptions, EditorLinkNetworkAndFontFolders) {
  const host::HostOptions o =
      Run({"--headless", "--editor-link", "--editor-host", "10.0.0.2:7000", "--net-interface", "wlan0"});
  ASSERT_TRUE(o.ok) << o.error;
  const kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  EXPECT_TRUE(c.editorLink);
  EXPECT_EQ(c.editorHost, "10.0.0.2:7000");
  EXPECT_EQ(c.editorBindAddress, "127.0.0.1");  // listening stays on loopback unless asked
  EXPECT_EQ(c.networkInterface, "wlan0");
  // The expected folder hangs under the directory Run passed in, not under the home of whoever
  // runs the test.
  const std::string userFonts = dir_.Str() + "/.local/share/fonts";
  EXPECT_NE(std::find(c.fontFolders.begin(), c.fontFolders.end(), userFonts), c.fontFolders.end());
  EXPECT_NE(std::find(c.fontFolders.begin(), c.fontFolders.end(), "/usr/share/fonts"), c.fontFolders.end());
  // The application names itself (servers see it in the User-Agent).
  EXPECT_FALSE(c.applicationName.empty());
  EXPECT_FALSE(c.applicationVersion.empty());
}

TEST_F(HostConfigOptions, GameRunOptionsAndTheirBadValues) {
  const host::HostOptions o =
      Run({"--headless", "--size", "320x200", "--step-us", "40000", "--events", "e.txt", "--tablet", "--notched",
           "--editor", "--level", "mvl.bmirel", "--nosound", "--showcase", "--frames", "120"});
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.width, 320u);
  EXPECT_EQ(o.height, 200u);
  EXPECT_EQ(o.stepUs, 40000);
  // A relative file name comes back absolute, joined to the directory that was current during the
  // call.
  EXPECT_EQ(o.eventsFile, (std::filesystem::current_path() / "e.txt").string());
  EXPECT_TRUE(o.tablet);
  EXPECT_TRUE(kiv::PlatformConfig::Instance().notchedPhone);
  EXPECT_TRUE(GameBridge::IsNotchedPhone());
  EXPECT_TRUE(o.showcase);
  using Parameters = std::vector<std::pair<std::string, std::string>>;
  // Game options are handed on in command-line order without their dashes. A plain switch such as
  // --nosound gets an empty value, while --level consumes the argument after it.
  EXPECT_EQ(o.parameters, (Parameters{{"editor", ""}, {"level", "mvl.bmirel"}, {"nosound", ""}}));
  // The first entry spells out its type because the element type of the braced list is deduced
  // from it. The numbers cover both ends: 0 and -5 are too low for a step, and 4000000000 is above
  // 2147483647, the largest signed 32-bit value, though it would fit an unsigned one.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--size", "320"},
                                              {"--size", "0x200"},
                                              {"--size", "320x"},
                                              {"--size", "99999x2"},
                                              {"--size", "32ox200"},
                                              {"--step-us", "0"},
                                              {"--step-us", "-5"},
                                              {"--step-us", "12ms"},
                                              {"--step-us", "99999999999"},
                                              {"--frames", "ten"},
                                              {"--frames", "-1"},
                                              {"--frames", "4000000000"},
                                              {"--level"}}) {
    const host::HostOptions r = Run(bad);
    // An entry like --level has no second element, so the message checks the size before reading
    // bad[1].
    EXPECT_FALSE(r.ok) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
    EXPECT_NE(r.error.find(bad[0]), std::string::npos) << r.error;
  }
}

// The program makes the data folder current later: every path of the command line is taken from the
// directory the user started in, so "--png frame.png" lands there.
TEST_F(HostConfigOptions, RelativePathsAreTakenFromTheStartDirectory) {
  // The current directory belongs to the whole process. It is put back right after Run and before
  // the first ASSERT, which would leave the function early and strand later tests in the temporary
  // folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::filesystem::path start = dir_.Path() / "start";
  std::filesystem::create_directories(start / "sub");
  std::filesystem::current_path(start / "sub");
  const host::HostOptions o = Run({"--png", "frame.png", "--events", "../play.events", "--data", "demo", "--documents",
                                   "mine", "--caches", "./cache", "--preferences", "prefs", "--online-ca", "ca.pem"});
  std::filesystem::current_path(previous);
  ASSERT_TRUE(o.ok) << o.error;
  const kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  const std::string at = (start / "sub").string();
  EXPECT_EQ(o.pngOut, at + "/frame.png");
  // The ".." is resolved, not just appended: start/sub plus ../play.events gives
  // start/play.events.
  EXPECT_EQ(o.eventsFile, start.string() + "/play.events");
  EXPECT_EQ(c.applicationRoot, at + "/demo");
  // --documents names a parent folder; the documents and the keychain each get a subfolder in it.
  EXPECT_EQ(c.documents, at + "/mine/documents");
  EXPECT_EQ(c.keychain, at + "/mine/keychain");
  EXPECT_EQ(c.caches, at + "/cache");
  EXPECT_EQ(c.preferences, at + "/prefs");
  EXPECT_EQ(c.onlineCaCertificatePath, at + "/ca.pem");
  // Absolute paths stay as they are.
  const host::HostOptions absolute = Run({"--png", "/tmp/x/frame.png", "--data", dir_.Str()});
  ASSERT_TRUE(absolute.ok) << absolute.error;
  EXPECT_EQ(absolute.pngOut, "/tmp/x/frame.png");
  // c refers to the singleton itself, so it shows the second run's value without being fetched
  // again.
  EXPECT_EQ(c.applicationRoot, dir_.Str());
}

// The keychain is the maker's, beside the game's folder (its shared scope serves the maker's other
// games), kept by the desktop's Secret Service unless the files are asked for; a stage of its own
// (--documents) has its own.
TEST_F(HostConfigOptions, TheKeychainIsTheMakersAndTheDesktopsUnlessFilesAreAsked) {
  ASSERT_TRUE(Run({"--headless"}).ok);
  const kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  EXPECT_EQ(c.keychain, dir_.Str() + "/.local/share/vantorel/keychain");
  EXPECT_EQ(c.documents, dir_.Str() + "/.local/share/brevane/documents");
  EXPECT_TRUE(c.keychainSecretService);
  ASSERT_TRUE(Run({"--keychain-files", "--documents", dir_.Str() + "/stage"}).ok);
  EXPECT_FALSE(c.keychainSecretService);
  EXPECT_EQ(c.keychain, dir_.Str() + "/stage/keychain");
}

TEST_F(HostConfigOptions, FoldersOfSecretsAreTheUsersAlone) {
  // With mask 022 a plainly created folder gets 0777 less 022, which is 0755. A result of 0700
  // therefore has to come from Configure and not from a strict mask inherited from the shell.
  const mode_t savedMask = ::umask(022);
  // An earlier run left the documents folder open to others; the others are made here.
  std::filesystem::create_directories(dir_.Path() / "data/documents");
  std::filesystem::permissions(dir_.Path() / "data/documents", std::filesystem::perms(0755));
  const host::HostOptions o = Run({"--documents", dir_.Str() + "/data", "--preferences", dir_.Str() + "/prefs",
                                   "--caches", dir_.Str() + "/caches"});
  ::umask(savedMask);
  ASSERT_TRUE(o.ok) << o.error;
  // Masks off the file type bits so only permissions are compared. It uses EXPECT because ASSERT
  // cannot be used in a function that returns a value; if stat fails, the zeroed struct yields
  // mode 0, which matches none of the expectations.
  auto modeOf = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
  };
  const kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  EXPECT_EQ(modeOf(c.documents), 0700u);
  EXPECT_EQ(modeOf(c.keychain), 0700u);
  EXPECT_EQ(modeOf(c.preferences), 0700u);
  EXPECT_EQ(modeOf(c.caches), 0755u);  // nothing private lives there
}

TEST_F(HostConfigOptions, MissingValueIsAnError) {
  const host::HostOptions o = Run({"--net-interface"});
  EXPECT_FALSE(o.ok);
  EXPECT_NE(o.error.find("--net-interface"), std::string::npos);
}

TEST_F(HostConfigOptions, LocaleFromTheFirstVariableSet) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* country;
    const char* language;
  };
  // Variables rank from left to right, and an empty one counts as unset: "" then de_AT gives AT
  // and de. Encoding and @ suffixes are dropped. C and POSIX name no place, and the three-letter
  // USA is discarded while its language en stays.
  const Case cases[] = {
      {nullptr, nullptr, "pt_BR.UTF-8", "BR", "pt"},
      {"fr_FR@euro", "de_DE.UTF-8", "en_US", "FR", "fr"},
      {"", "de_AT", "en_US", "AT", "de"},
      {nullptr, nullptr, "fil_PH", "PH", "fil"},
      {nullptr, nullptr, "en", "", "en"},
      {nullptr, nullptr, "C.UTF-8", "", ""},
      {nullptr, nullptr, "POSIX", "", ""},
      {nullptr, nullptr, "en_USA", "", "en"},
      {nullptr, nullptr, nullptr, "", ""},
  };
  kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  for (const Case& k : cases) {
    // Stale text goes in first, so a row expecting empty strings passes only if ApplyLocale clears
    // the fields, even when no variable is set.
    c.localeCountry = "stale";
    c.localeLanguage = "stale";
    host::ApplyLocale(k.lcAll, k.lcMessages, k.lang);
    EXPECT_EQ(c.localeCountry, k.country) << (k.lang ? k.lang : "(unset)");
    EXPECT_EQ(c.localeLanguage, k.language) << (k.lang ? k.lang : "(unset)");
  }
}

TEST_F(HostConfigOptions, OpenUrlTakesOnlyWebLinks) {
  const host::HostOptions o = Run({"--headless", "--open-url", "https://example.org/play?level=3#x"});
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.openUrl, "https://example.org/play?level=3#x");
  // The scheme is matched without regard to case.
  EXPECT_TRUE(Run({"--open-url", "HTTP://example.org"}).ok);
  EXPECT_TRUE(Run({}).openUrl.empty());
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "/tmp/x", "https://", "http://a b",
                          "https://a\nb", "ftp://example.org", ""}) {
    const host::HostOptions refused = Run({"--open-url", bad});
    EXPECT_FALSE(refused.ok) << bad;
    EXPECT_EQ(refused.error, "--open-url takes an http or https link") << bad;
  }
  // The form is the same as the accepted link, so it is the length, 20 + 8200 = 8220 characters,
  // that gets it refused.
  EXPECT_FALSE(host::IsLaunchLink("https://example.org/" + std::string(8200, 'a')));
}

}  // namespace

// Looks at freshly built PlatformConfig objects, not the singleton, so no earlier Run can
// influence the defaults.
TEST(HostConfigOnline, TheOnlineServicesHaveNoHostUnlessOneIsNamed) {
  // There is no maker's back end for this platform: the game runs offline by default.
  EXPECT_TRUE(kiv::PlatformConfig().onlineDatacenterHost.empty());
  EXPECT_TRUE(kiv::PlatformConfig().onlineCaCertificatePath.empty());
}

// The fixture sits in an unnamed namespace but is still visible here, within the same source file.
// Its suite name must keep meaning this one class, as GoogleTest fails tests that share a suite
// name across different fixtures.
TEST_F(HostConfigOptions, OnlineHostAndCertificateFillTheSettings) {
  const host::HostOptions o = Run({"--online-host", "dc.example.test:8443", "--online-ca", "/etc/brevane/ca.pem"});
  ASSERT_TRUE(o.ok) << o.error;
  const kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  EXPECT_EQ(c.onlineDatacenterHost, "dc.example.test:8443");
  EXPECT_EQ(c.onlineCaCertificatePath, "/etc/brevane/ca.pem");
  ASSERT_TRUE(Run({"--online-host", "127.0.0.1"}).ok);
  EXPECT_EQ(kiv::PlatformConfig::Instance().onlineDatacenterHost, "127.0.0.1");

  // A missing value, or a host that would change the address's path, user or port, is refused and
  // leaves the setting as it was.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--online-host"},
                                              {"--online-ca"},
                                              {"--online-host", ""},
                                              {"--online-host", ":443"},
                                              {"--online-host", "dc.test:0"},
                                              {"--online-host", "dc.test:70000"},
                                              {"--online-host", "dc.test:port"},
                                              {"--online-host", "evil.test/x?"},
                                              {"--online-host", "user@dc.test"},
                                              {"--online-ca", ""}}) {
    const host::HostOptions r = Run(bad);
    EXPECT_FALSE(r.ok) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
    EXPECT_NE(r.error.find(bad[0]), std::string::npos) << r.error;
    // The host accepted just before the loop must survive every refusal, so a bad value may not be
    // stored before it is checked. Port 70000, for one, is past the limit of 65535.
    EXPECT_EQ(kiv::PlatformConfig::Instance().onlineDatacenterHost, "127.0.0.1");
  }
}

namespace {

TEST_F(HostConfigOptions, LocationGivesTheFixedModeAndBadPlacesAreRefused) {
  // Holds only while no earlier test leaves a location behind in the singleton.
  EXPECT_EQ(kiv::PlatformConfig::Instance().locationMode, "disabled");
  const host::HostOptions o = Run({"--location", "52.52,-13.405"});
  ASSERT_TRUE(o.ok) << o.error;
  const kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  EXPECT_EQ(c.locationMode, "fixed");
  EXPECT_DOUBLE_EQ(c.fixedLatitude, 52.52);
  EXPECT_DOUBLE_EQ(c.fixedLongitude, -13.405);
  // Both limits are inclusive: latitude -90 and longitude 180 are accepted, while 90.5 and -180.01
  // are refused below.
  ASSERT_TRUE(Run({"--location", "-90,180"}).ok);
  EXPECT_DOUBLE_EQ(c.fixedLatitude, -90);
  EXPECT_DOUBLE_EQ(c.fixedLongitude, 180);

  // Each refusal names the option and leaves the last place as it was.
  for (const char* bad : {"", "52.5", "52.5,", ",13.4", "90.5,0", "0,-180.01", "nan,0", "0,inf", "1e2,0", "52.5;13.4",
                          "52.5,13.4,0", "52.5 ,13.4", "0x10,0"}) {
    // Range alone does not decide: 0x10 would be latitude 16, yet it is refused for its notation,
    // as are a space before the comma and a third number.
    const host::HostOptions r = Run({"--location", bad});
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_NE(r.error.find("--location"), std::string::npos) << r.error;
    EXPECT_DOUBLE_EQ(c.fixedLatitude, -90) << bad;
    EXPECT_EQ(c.locationMode, "fixed");
  }
  EXPECT_FALSE(Run({"--location"}).ok);
}

}  // namespace
