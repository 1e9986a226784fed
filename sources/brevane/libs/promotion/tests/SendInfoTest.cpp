// The game-information report against a loopback promotion server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/PlatformConfig.h"
#include "promotion/SendInfo.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/PromotionQueries.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SendInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    saved_ = config;
    std::filesystem::create_directories(dir_.Path() / "documents");
    std::filesystem::create_directories(dir_.Path() / "keychain");
    config.documents = (dir_.Path() / "documents").string();
    config.keychain = (dir_.Path() / "keychain").string();
    config.localeCountry = "FR";
    ASSERT_TRUE(server_.Ok());
    server_.OnOpenUnder("/redir/", [](const testkit::HttpRecord&) { return testkit::HttpReply{}; });
  }
  void TearDown() override {
    kiv::MainThreadQueue::Instance().Clear();
    kiv::PlatformConfig::Instance() = saved_;
  }

  std::filesystem::path Doc(const char* name) const { return dir_.Path() / "documents" / name; }

  // Drains the main-thread queue until the report has finished (and its connection has ended).
  static void RunUntilFinished(const std::shared_ptr<SendInfo>& report, std::chrono::milliseconds longest) {
    const auto end = std::chrono::steady_clock::now() + longest;
    while (!(report->Finished() && report.use_count() == 1) && std::chrono::steady_clock::now() < end) {
      kiv::MainThreadQueue::Instance().Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::shared_ptr<SendInfo> Send(bool resume, const std::string& gameCode = "ZRQN", const std::string& base = "") {
    auto report =
        SendInfo::Start("sp", "1.0 .10", gameCode, resume, 61523, base.empty() ? server_.server.BaseUrl() : base);
    RunUntilFinished(report, std::chrono::seconds(10));
    EXPECT_TRUE(report->Finished());
    return report;
  }

  // A loopback port that was just free: connections to it are refused.
  static std::string ClosedPortBase() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  }

  kiv::PlatformConfig saved_;
  testkit::TempDir dir_;
  testkit::OnlineBackEnd server_;
};

const std::regex kDate(R"(\d{4}-\d\d-\d\d_\d\d:\d\d:\d\d)");

TEST_F(SendInfoTest, AFreshInstallWritesTheInstallDateAndSendsAnEmptyFailureLog) {
  Send(false);
  const std::string installDate = ReadFile(Doc("dateI"));
  EXPECT_TRUE(std::regex_match(installDate, kDate)) << installDate;
  const auto requests = server_.RequestsTo("/redir/iphoneloading.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "&data=");
  const std::string data = testkit::DataParameter(requests[0].query);
  EXPECT_NE(requests[0].query.find("&enc=2"), std::string::npos);
  const auto fields = testkit::PromotionQueryFields(data);
  std::vector<std::string> names;
  for (const auto& field : fields) names.push_back(field.first);
  EXPECT_EQ(names, (std::vector<std::string>{"game", "country", "lg", "ver", "d", "f", "udid", "date_r", "g_ver",
                                             "ddate", "idfa_optout", "idfa", "idfv", "fbId"}));
  EXPECT_EQ(testkit::PromotionQueryValue(data, "game"), "ZRQN");
  EXPECT_EQ(testkit::PromotionQueryValue(data, "country"), "FR");
  EXPECT_EQ(testkit::PromotionQueryValue(data, "lg"), "SP");
  EXPECT_EQ(testkit::PromotionQueryValue(data, "ver"), "1.7.0");
  EXPECT_EQ(testkit::PromotionQueryValue(data, "udid"), "02:00:00:00:00:00");
  EXPECT_EQ(testkit::PromotionQueryValue(data, "date_r"), installDate);
  EXPECT_EQ(testkit::PromotionQueryValue(data, "g_ver"), "1.0.10");
  EXPECT_EQ(testkit::PromotionQueryValue(data, "idfa"), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(testkit::PromotionQueryValue(data, "idfa_optout"), "1");

  // The install date stays; a resume report says so.
  Send(true);
  EXPECT_EQ(ReadFile(Doc("dateI")), installDate);
  const auto later = server_.RequestsTo("/redir/iphoneloading.php");
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(testkit::PromotionQueryValue(testkit::DataParameter(later[1].query), "resume"), "1");
}

TEST_F(SendInfoTest, ARefusedConnectionAddsTwoRecordsMarkedByTheReportKind) {
  const std::string base = ClosedPortBase();
  const struct {
    bool resume;
    const char* mark;
  } cases[] = {{false, "#"}, {true, "F#"}};
  for (const auto& c : cases) {
    std::filesystem::remove(Doc("dateS"));
    Send(c.resume, "ZRQN", base);
    const std::string log = ReadFile(Doc("dateS"));
    const std::string record = std::string(R"(\d{4}-\d\d-\d\d_\d\d:\d\d:\d\d)") + c.mark;
    EXPECT_TRUE(std::regex_match(log, std::regex(record + record))) << log;
    EXPECT_TRUE(SendInfo::IsFailedSendLog(log));
  }
  // The next report that gets through carries the records and empties the log.
  const std::string records = ReadFile(Doc("dateS"));
  Send(false);
  const auto requests = server_.RequestsTo("/redir/iphoneloading.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "&data=" + records);
  EXPECT_TRUE(std::filesystem::exists(Doc("dateS")));
  EXPECT_EQ(ReadFile(Doc("dateS")), "");
}

TEST_F(SendInfoTest, AFullFailureLogGrowsNoMoreAndADamagedOneIsNotSent) {
  std::string full;
  while (full.size() < SendInfo::kFailedSendLogCap) full += "2026-01-02_03:04:05#";
  ASSERT_EQ(full.size(), 5000u);
  WriteFile(Doc("dateS"), full);
  Send(false, "ZRQN", ClosedPortBase());
  EXPECT_EQ(ReadFile(Doc("dateS")), full);

  // One record under the cap, the report's first record fills it and its second is not added.
  WriteFile(Doc("dateS"), full.substr(20));
  Send(false, "ZRQN", ClosedPortBase());
  EXPECT_EQ(ReadFile(Doc("dateS")).size(), 5000u);

  // A log that is no run of records is not sent, and a failure starts it anew.
  WriteFile(Doc("dateS"), "2026-01-02_03:04:05#&secret=1");
  Send(false);
  EXPECT_EQ(server_.RequestsTo("/redir/iphoneloading.php").at(0).body, "&data=");
  WriteFile(Doc("dateS"), "garbage");
  Send(false, "ZRQN", ClosedPortBase());
  EXPECT_EQ(ReadFile(Doc("dateS")).size(), 40u);
}

TEST_F(SendInfoTest, ATimeOutAddsOneRecordAndTheLateAnswerIsStillHandled) {
  kiv::PlatformConfig::Instance().promotionSendTimeoutMs = 100;
  server_.FailUnder("/redir/", testkit::OnlineBackEnd::Fault::Hold());
  auto report = SendInfo::Start("EN", "1.0", "ZRQN", true, 1, server_.server.BaseUrl());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!report->Finished() && std::chrono::steady_clock::now() < end) {
    kiv::MainThreadQueue::Instance().Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(report->Finished());
  EXPECT_TRUE(std::regex_match(ReadFile(Doc("dateS")), std::regex(R"(\d{4}-\d\d-\d\d_\d\d:\d\d:\d\dF#)")));
  // The connection was not cancelled: its answer arrives and empties the log.
  server_.ReleaseHeld();
  RunUntilFinished(report, std::chrono::seconds(10));
  EXPECT_EQ(report.use_count(), 1);
  EXPECT_EQ(ReadFile(Doc("dateS")), "");
}

TEST_F(SendInfoTest, AShortGameCodeSendsAnEmptyGameAndABadBaseSendsNothing) {
  Send(false, "ZR");
  const auto requests = server_.RequestsTo("/redir/iphoneloading.php");
  ASSERT_EQ(requests.size(), 1u);
  const std::string data = testkit::DataParameter(requests[0].query);
  EXPECT_EQ(testkit::PromotionQueryValue(data, "game"), "");
  EXPECT_EQ(testkit::PromotionQueryValue(data, "lg"), "SP");

  // Plain http beyond loopback is never used: nothing is sent and nothing is recorded.
  auto report = SendInfo::Start("EN", "1.0", "ZRQN", false, 1, "http://portal.example.test/");
  EXPECT_TRUE(report->Finished());
  EXPECT_EQ(report->LinkToSend(), "");
  EXPECT_FALSE(std::filesystem::exists(Doc("dateS")));
}

}  // namespace
