// The asset cache stopped at any point: a child process (this test program, running the disabled
// child test below) downloads three assets into its cache over and over while the back end moves
// each asset on to a new version with every GET, and is killed at a chosen point. Every data file
// left is then whole and holds the version its e-tag file names, or has no e-tag file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Quen.h"
#include "platform/PlatformLayer.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr const char* kAssets[] = {"K0", "K1", "K2"};

// The bytes of an asset's version: a header naming it, then a fill that differs by version, of a
// length that differs too, so a cut or a mix of versions shows.
std::string Content(const std::string& name, int version) {
  std::string text = name + ":" + std::to_string(version) + "|";
  const std::size_t size = (2 << 20) + static_cast<std::size_t>(version % 11) * 1500;
  while (text.size() < size) text.push_back(static_cast<char>('a' + (text.size() * 7 + version) % 26));
  return text;
}
std::string Etag(const std::string& name, int version) { return name + "-" + std::to_string(version); }

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The child: started by the parent with its folders and the back end in the environment.
TEST(QuenKillChild, DISABLED_DownloadsUntilKilled) {
  const std::string root = Env("BREVANE_KILL_ROOT");
  if (root.empty()) GTEST_SKIP() << "run by QuenKillTest only";
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  config.keychain = root + "/keychain";
  config.preferences = root + "/preferences";
  config.caches = root + "/caches";
  config.documents = root + "/documents";
  config.networkInterface = "brv-none0";
  config.onlineCaCertificatePath = Env("BREVANE_KILL_CA");
  config.onlineDatacenterHost = Env("BREVANE_KILL_HOST");
  config.onlineLoopPeriodMs = 1;
  ios::ResetPlatformQueryCache();
  std::shared_ptr<PlatformLayer> platform = PlatformLayer::Create();
  std::shared_ptr<Nyra> nyra = Nyra::CreateInstance("game", platform);
  ASSERT_TRUE(nyra);
  ASSERT_EQ(nyra->StartThread(true, {}, nullptr, ""), 0);
  std::string answer;
  ASSERT_EQ(nyra->Initialize(answer), 0);
  Nyra_Quen& asset = *nyra->GetServices().Get<Nyra_Quen>();
  // Bounded, should the parent never kill it.
  for (int round = 0; round < 3000; ++round) {
    NyraRequest request;
    request.State().params["asset_name"] = kAssets[round % 3];
    asset.HandleDownloadAssetToFile(request);
  }
  nyra->StopThread();
}

class QuenKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(backend_.Ok());
    backend_.SetConfig("/config/game", R"({"dressin": ")" + backend_.server.BaseUrl() + R"("})");
    backend_.SetAddress("asset", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    backend_.OnOpenUnder("/assets/game/", [this](const testkit::HttpRecord& record) {
      const std::string name = record.path.substr(std::string("/assets/game/").size());
      testkit::HttpReply reply;
      reply.contentType = "application/octet-stream";
      std::lock_guard<std::mutex> lock(mutex_);
      int& version = versions_[name];
      reply.headers.push_back({"ETag", Etag(name, version)});
      if (record.Header("If-None-Match") == Etag(name, version)) {
        reply.status = 304;
      } else if (record.method == "GET") {
        reply.body = Content(name, version);
      }
      if (record.method == "GET") {
        ++version;
        ++gets_;
      }
      return reply;
    });
  }

  // Starts the child over the folder: its process id, or -1.
  pid_t StartChild(const fs::path& root) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--gtest_filter=QuenKillChild.DISABLED_DownloadsUntilKilled",
                                     "--gtest_also_run_disabled_tests"};
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
    env.push_back("BREVANE_KILL_ROOT=" + root.string());
    env.push_back("BREVANE_KILL_CA=" + kiv::PlatformConfig::Instance().onlineCaCertificatePath);
    env.push_back("BREVANE_KILL_HOST=" + kiv::PlatformConfig::Instance().onlineDatacenterHost);
    std::vector<char*> argv, envp;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  int Gets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return gets_;
  }

  testkit::OnlineBackEnd backend_;
  std::mutex mutex_;
  std::map<std::string, int> versions_;
  int gets_ = 0;
};

TEST_F(QuenKillTest, EveryDataFileLeftIsWholeAndMatchesItsEtagFileOrHasNone) {
  std::mt19937 random(20261215);
  int checked = 0;
  int withEtag = 0;
  for (int round = 0; round < 16; ++round) {
    testkit::TempDir dir;
    fs::create_directories(dir.Path() / "caches");
    const pid_t child = StartChild(dir.Path());
    ASSERT_GT(child, 0);
    // The kill comes after a chosen number of GETs, a chosen moment later, while the child writes
    // what it received.
    const int start = Gets();
    const int waitFor = std::uniform_int_distribution<int>(1, 6)(random);
    int status = 0;
    bool exited = false;
    while (Gets() < start + waitFor) {
      if (waitpid(child, &status, WNOHANG) == child) {
        exited = true;
        break;
      }
      std::this_thread::yield();
    }
    ASSERT_FALSE(exited) << "the child stopped by itself: " << status;
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);

    for (const char* name : kAssets) {
      const fs::path data = dir.Path() / "caches" / name / (std::string(name) + ".data");
      const fs::path etagFile = dir.Path() / "caches" / name / (std::string(name) + "_etag.data");
      if (!fs::exists(data)) {
        EXPECT_FALSE(fs::exists(etagFile)) << name << " round " << round;
        continue;
      }
      std::ifstream in(data, std::ios::binary);
      const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const std::size_t colon = content.find(':');
      const std::size_t bar = content.find('|');
      ASSERT_NE(bar, std::string::npos) << name << " round " << round;
      const int version = std::stoi(content.substr(colon + 1, bar - colon - 1));
      EXPECT_EQ(content, Content(name, version)) << name << " round " << round;
      ++checked;
      if (!fs::exists(etagFile)) continue;
      std::ifstream etagIn(etagFile, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(etagIn), std::istreambuf_iterator<char>()};
      std::string etag, storedVersion;
      EXPECT_EQ(Nyra_Quen::DecodeCachedAssetEtag(bytes, etag, storedVersion), 0) << name << " round " << round;
      EXPECT_EQ(etag, Etag(name, version)) << name << " round " << round;
      ++withEtag;
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(withEtag, 0);
}

}  // namespace
