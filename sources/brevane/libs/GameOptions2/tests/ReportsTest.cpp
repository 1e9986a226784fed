// The device reports: the profile dump's text, the device-spec lines, and the posts to the options
// service (a loopback HTTP server): well-formed HTTP/1.0 with an exact length and a JSON that
// decodes, and a host that cannot be reached.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "OptionsFixture.h"
#include "testkit/HttpServer.h"

namespace {

// The defaults hold integers, fractions and a text but no Boolean, and "b" stands before "a", so
// the dump has to sort by name and also show a section with no effects.
constexpr const char* kShipped = R"({"header": {"library_version": 1, "file_version": 12}, "profiles": {"GPU": {
  "selection": [{"High": []}],
  "defaults": [{"Default": [["b", 2], ["a", 1], ["f", 0.1], ["g", 2.5], ["t", "text"]]}]}}})";

// The "%XX" escapes of a form value read back.
std::string Decoded(const std::string& text) {
  // A '%' with fewer than two characters after it is copied as it stands. In "%7Bx" the digits
  // "7B" become '{', i skips them, and 'x' is copied. Two characters that are no hexadecimal
  // number make std::stoi throw, which fails the test.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A port on loopback that nobody listens on.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks a free one at bind and getsockname tells which. After
  // the close nothing listens there, and a connection to it is refused.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

class Reports : public OptionsFixture {
 protected:
  std::string ReadFile(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(Reports, TheProfileDumpText) {
  // The dump is written while the options start, so the flag has to be in the debug file before
  // that.
  WriteDebugFile("go.txt", R"({"d": {"enable_profile_logging": true}})");
  std::unique_ptr<GameOptions> options = Start(kShipped);
  const std::filesystem::path dump = DebugFolder() / "ProfileEffects_1700000000.log";
  ASSERT_TRUE(std::filesystem::exists(dump));
  // Written out in full because spacing and section order are part of the result. Only the device
  // part is taken from CollectDeviceSpecs; the next test checks its lines.
  const std::string expected = std::string(
                                   "Game Options File Version: 12\n"
                                   "Was downloaded from Quen: No\n"
                                   "\n"
                                   "Profiles loaded:\n"
                                   "----------------\n"
                                   "GPU:\n"
                                   " loaded: High (optimal)\n"
                                   " slider: NONE <-> High (optimal) <-> NONE (Better Quality)\n"
                                   "\n"
                                   "INT Effects:\n"
                                   "------------\n"
                                   "2 effects\n"
                                   " a: 1\n"
                                   " b: 2\n"
                                   "\n"
                                   "BOOL Effects:\n"
                                   "-------------\n"
                                   "0 effects\n"
                                   "\n"
                                   "FLOAT Effects:\n"
                                   "--------------\n"
                                   "2 effects\n"
                                   " f: 0.1\n"
                                   " g: 2.5\n"
                                   "\n"
                                   "STRING Effects:\n"
                                   "---------------\n"
                                   "1 effects\n"
                                   " t: text\n"
                                   "\n"
                                   "Device Specs:\n"
                                   "---------------\n") +
                               options->CollectDeviceSpecs(options->GetDeviceSpecs());
  EXPECT_EQ(ReadFile(dump), expected);
  // With a saved copy the dump says so.
  dir_.Write("documents/GameOptions_saved.json", "{}");
  // The options were started before this file existed and still report version 12: the line
  // depends on a saved copy being there when the text is made, not on where the loaded profiles
  // came from.
  EXPECT_EQ(options->ProfileDumpText().rfind("Game Options File Version: 12\nWas downloaded from Quen: Yes\n", 0), 0u);
}

TEST_F(Reports, TheDeviceSpecLines) {
  std::unique_ptr<GameOptions> options = Start(kShipped);
  CDeviceSpecs& specs = options->GetDeviceSpecs();
  EXPECT_EQ(specs.GetEntry("OTHER_GPUS").kind, SpecValue::kNone);
  const std::string text = options->CollectDeviceSpecs(specs);
  // Collecting changes the specs it is given: an entry that was missing before the call is in the
  // map after it.
  EXPECT_EQ(specs.Specs().count("OTHER_GPUS"), 1u);  // added, empty
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
    lines.push_back(text.substr(start, at - start));
    // Moves past the line feed. If the text ends with one, start finishes at the text's length,
    // which the check below uses to show that no unfinished line is left over.
    start = at + 1;
  }
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(start, text.size());
  // Labels are padded on the left so that the equals signs line up; the longest one sticks out,
  // and an unknown value leaves nothing after the "= ".
  EXPECT_EQ(lines[1], "    client ID = 1:game:1.0");
  EXPECT_EQ(lines[2], " manufacturer = Maker");
  EXPECT_EQ(lines[6], "     cpuCores = 4");
  EXPECT_EQ(lines[15], "        width = 1334");
  EXPECT_EQ(lines[17], "  user_folder = " + Documents().string());
  EXPECT_EQ(lines[18], "graphics_feature_level = ");
}

TEST_F(Reports, PostsAreWellFormedHttp10WithAnExactLengthAndDecodableJson) {
  testkit::LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  server.On("/track/registerdevice/track.php", testkit::HttpReply::Text(200, "registered"));
  // The connection goes to this address, while the Host header carries the server_host of the
  // debug file. The different names show that the two are not mixed up.
  kiv::PlatformConfig::Instance().gameOptionsServiceHost = "127.0.0.1";
  kiv::PlatformConfig::Instance().gameOptionsServicePort = server.Port();
  WriteDebugFile(
      "go.txt",
      R"({"d": {"enable_data_tracking": true, "enable_debug_output": true}, "e": {"server_host": "tools.example"}})");
  std::unique_ptr<GameOptions> options = Start(kShipped);
  // The address report at the start.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  // An FPS report when a measurement stops.
  ASSERT_TRUE(options->FpsStart("level"));
  // The first tick only sets the starting point, so 21 ticks count 20 frames over 20 * 25 = 500
  // ms, which makes 40 frames per second.
  for (int frame = 0; frame < 21; ++frame) {
    nowMs_ += 25.0;
    options->FpsTick();
  }
  EXPECT_FLOAT_EQ(options->FpsStop("level"), 40.0f);
  // The count includes the report made at the start, so 2 means that the FPS report has arrived
  // too.
  ASSERT_TRUE(server.WaitForRequests(2, std::chrono::seconds(5)));

  const std::vector<testkit::HttpRecord> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // In the order of arrival: the address report belongs to the start, the FPS report to FpsStop.
  const char* types[] = {"deviceip", "fps"};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(types[i]);
    const testkit::HttpRecord& record = requests[i];
    EXPECT_EQ(record.method, "POST");
    EXPECT_EQ(record.Header("Host"), "tools.example");
    EXPECT_EQ(record.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(record.Header("Content-Length"), std::to_string(record.body.size()));
    // The six characters of "&json=" are cut off below; everything after them is the escaped
    // value.
    ASSERT_EQ(record.body.rfind("&json=", 0), 0u);
    const std::string encoded = record.body.substr(6);
    // Each of these characters must appear only as an escape: a bare '&' would end the form value
    // early, and blanks, line ends, quotes and braces do not belong in one.
    EXPECT_EQ(encoded.find_first_of(" \r\n{}\"&"), std::string::npos);
    Json::Value json;
    ASSERT_TRUE(Json::Reader().parse(Decoded(encoded), json)) << record.body;
    EXPECT_EQ(json["type"].asString(), types[i]);
    EXPECT_EQ(json["platform"].asString(), "ios");
    EXPECT_EQ(json["version"].asInt(), 12);
    EXPECT_EQ(json["gpuprofile"].asString(), "High");
    // The shipped file has no CPU profiles, and a type without a loaded profile is reported as
    // "0".
    EXPECT_EQ(json["cpuprofile"].asString(), "0");
    EXPECT_EQ(json["width"].asString(), "1334");
  }
  Json::Value fps;
  ASSERT_TRUE(Json::Reader().parse(Decoded(requests[1].body.substr(6)), fps));
  EXPECT_DOUBLE_EQ(fps["average_fps"].asDouble(), 40.0);
  EXPECT_EQ(fps["fpscheckpoint"].asString(), "level");
  // Asking JsonCpp for a missing member gives a null value, so this holds when the FPS report
  // carries no address.
  EXPECT_EQ(fps["device_ip"], Json::Value());
  Json::Value address;
  ASSERT_TRUE(Json::Reader().parse(Decoded(requests[0].body.substr(6)), address));
  EXPECT_EQ(address["device_ip"].asString(), "0.0.0.0");
  EXPECT_TRUE(Logged("[Debug] sent post data to host: tools.example url: /track/registerdevice/track.php"));
  EXPECT_TRUE(Logged("[Debug] Packet received: registered"));
  server.Stop();
}

TEST_F(Reports, WithoutTheirFlagsNothingIsPostedAndAnUnreachableHostIsLogged) {
  testkit::LoopbackHttpServer server;
  ASSERT_TRUE(server.Ok());
  kiv::PlatformConfig::Instance().gameOptionsServiceHost = "127.0.0.1";
  kiv::PlatformConfig::Instance().gameOptionsServicePort = server.Port();
  // Debug output only: no report.
  WriteDebugFile("go.txt", R"({"d": {"enable_debug_output": true}})");
  std::unique_ptr<GameOptions> options = Start(kShipped);
  // Called directly, the report still sends nothing, so the tracking flag is checked on the way to
  // the post and not only at the start.
  options->PostDebugReport(0, nullptr);
  EXPECT_TRUE(server.Requests().empty());
  server.Stop();

  // A host that refuses: logged, the start goes on.
  ResetProcessObjects();
  // The port and the debug file are set before the start because the start itself already tries to
  // post.
  kiv::PlatformConfig::Instance().gameOptionsServicePort = ClosedPort();
  WriteDebugFile("go.txt", R"({"d": {"enable_debug_output": true, "enable_data_tracking": true}})");
  log_.clear();
  options = Start(kShipped);
  EXPECT_TRUE(options->IsInitialized());
  options->PostDebugReport(0, nullptr);
  EXPECT_TRUE(Logged("[Debug] Connetion to Http server failed!"));
  // An FPS result that is not complete is reported without its numbers.
  const std::string text = options->DebugReportText(2, nullptr);
  EXPECT_EQ(text.find("average_fps"), std::string::npos);
  EXPECT_TRUE(Logged("[Debug] Cannot track fps because of wrong data. "));
}

}  // namespace
