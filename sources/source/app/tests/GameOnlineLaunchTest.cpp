// The program's own start, online: the host's options (--headless, --online-host, --online-ca and
// temporary folders) and the game's run on the demo data, against the loopback back end. The frames
// run a script of steps: each waits for what the game should reach, then changes the back end. The
// headless clock (--step-us) drives the game's online timers; a clock handed to the online client
// drives its stall limit. Without --online-host the same start sends nothing and retries.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/CloudStorageBackEnd.h"
#include "testkit/MessagingBackEnd.h"
#include "Connectivity/ConnectivityWatcher.h"
#include "Events/EventDispatcher.h"
#include "GO/GameOptions/GameOptions.h"
#include "Game/Game.h"
#include "Game/GameIdentity.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/PopUps/GS_PopUpGift.h"
#include "Inbox/Gifts/CCGiftSave.h"
#include "GameServices/GameServices.h"
#include "Online/CloudAutoSave.h"
#include "Online/CrmConfigMgr.h"
#include "crm/CrmActionData.h"
#include "crm/CrmManager.h"
#include "popupslib/xpromo/XpromoUtils.h"
#include "Online/Leaderboard.h"
#include "Online/OnlineManager.h"
#include "Online/SaveGame/SaveGameManager.h"
#include "Online/VersionUpdateMgr.h"
#include "Profile/CurrencyManager.h"
#include "Profile/LocalSettings.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Screens/ScreenManager.h"
#include "app/GameLaunch.h"
#include "core/PlatformConfig.h"
#include "host/HostConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/storage/UserProfile.h"
#include "stream/StreamManager.h"
#include "testkit/LogCapture.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/SecretsCheck.h"
#include "testkit/TempDir.h"
#include "testkit/TrackingBinary.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/NetworkTimer.h"
#include "tracking/TrackingManager.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"
#include "tracking/WallClock.h"
#include "sdkutils/Compression.h"
#include "vtwebtools/Clock.h"
#include "vtwebtools/Json.h"

namespace {

namespace fs = std::filesystem;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

// Stops the back end's server before the test's services that answer through it go.
struct StopServer {
  OnlineBackEnd& backend;
  ~StopServer() { backend.server.Stop(); }
};

// The program's arguments that point it at the loopback back end and trust its authority.
std::vector<std::string> HostArguments(const OnlineBackEnd& backend) {
  return {"--online-host", "127.0.0.1:" + std::to_string(backend.server.Port()), "--online-ca",
          backend.certificates.CaFile()};
}

constexpr const char* kNvsText = R"({"title": "Update", "body": "A new version is out"})";
constexpr const char* kConfigPath = "/configs/users/me";
constexpr const char* kPublishedConfig =
    R"({"expiry": "2030-01-01T00:00:00Z", "game": {"timer_manager_sync_period": 60000}})";
constexpr const char* kBoard = "weekly";
constexpr std::int64_t kStepUs = 250'000;  // a quarter of a second of game time per frame

// The client identifier as the locator's paths carry it (percent-encoded).
std::string EncodedClientId() {
  std::string encoded;
  for (char c : BuildClientId()) encoded += c == ':' ? std::string("%3A") : std::string(1, c);
  return encoded;
}

// The online client's clock, moved by the test.
class StepClock final : public vtwebtools::Clock {
 public:
  std::uint64_t NowMs() override { return now_.load(); }
  void SleepMs(std::int32_t) override { std::this_thread::yield(); }
  void Advance(std::uint64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::uint64_t> now_{5000};
};

// The network is always there: the machine's routes do not decide the test.
class Reachable final : public ReachabilityProvider {
 public:
  bool ReadFlags(std::uint32_t& flags) override {
    flags = kReachabilityReachable;
    return true;
  }
};

// What the game announced: the configuration applied (event 15) and the boards' events by kind.
struct Announcements : EventListener {
  bool HandleEvent(EventRecord& event) override {
    if (event.type == CrmConfigMgr::kConfigAppliedEvent) ++applied;
    if (event.type == Leaderboard::kEventType && event.name == kBoard) boardKinds.push_back(event.kind);
    return false;
  }
  int applied = 0;
  std::vector<std::int32_t> boardKinds;
};

// One step of the run's script: the frames go on until `reached` holds, then `then` runs.
struct Step {
  std::string name;
  std::function<bool()> reached;
  std::function<void()> then;
};

// The real Game with the always-reachable network; after each frame it runs the script, and once
// the script is over (or a step waited too long) its frames are empty until the run ends.
class ScriptedGame : public Game {
 public:
  ScriptedGame(kiv::FrameTimer::Clock clock, std::vector<Step>* steps, std::string* stuck, std::int64_t* longestFrameUs)
      : Game(std::move(clock)), steps_(steps), stuck_(stuck), longestFrameUs_(longestFrameUs) {
    connectivityWatcher = std::make_unique<ConnectivityWatcher>(std::make_unique<Reachable>());
    connectivityWatcher->Refresh();
    *stuck_ = steps_->empty() ? "" : steps_->front().name;
  }
  void Update() override {
    if (next_ >= steps_->size()) return;
    const auto start = std::chrono::steady_clock::now();
    Game::Update();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    if (took.count() > *longestFrameUs_) *longestFrameUs_ = took.count();
    if (stepStart_ == std::chrono::steady_clock::time_point()) stepStart_ = start;
    Step& step = (*steps_)[next_];
    if (step.reached()) {
      if (step.then) step.then();
      ++next_;
      *stuck_ = next_ < steps_->size() ? (*steps_)[next_].name : "";
      stepStart_ = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - stepStart_ > std::chrono::seconds(30)) {
      next_ = steps_->size();
    }
    // The online workers get the machine between frames.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }

 private:
  std::vector<Step>* steps_;
  std::string* stuck_;
  std::int64_t* longestFrameUs_;
  std::size_t next_ = 0;
  std::chrono::steady_clock::time_point stepStart_;
};

class GameOnlineLaunch : public testkit::TempDirTest {
 protected:
  GameOnlineLaunch() {
    saved_ = kiv::PlatformConfig::Instance();
    previous_ = fs::current_path();
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    kiv::StreamManager::Destroy();
    Nyra::SetClock(&clock_);
  }
  ~GameOnlineLaunch() override {
    UserProfile::Shutdown();
    Nyra::SetInitializedForTesting(false);
    Nyra::SetClock(nullptr);
    kiv::StreamManager::Destroy();
    fs::current_path(previous_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
  }

  // The back end as the game's data centre: the locator, the services at the back end, the texts'
  // asset, the published configuration and the boards.
  static void ServeOnline(OnlineBackEnd& backend, const std::string& publishedConfig = kPublishedConfig) {
    const std::string self = "127.0.0.1:" + std::to_string(backend.server.Port());
    backend.SetDataCenters(
        "XX",
        R"([{"name": "eu", "status": "up", "preferred": true, "country_code": "US", "_datacenter_id": "id-eu"}])");
    backend.SetConfig("/config/" + EncodedClientId() + "/datacenters/eu/urls",
                      R"({"dressin": ")" + backend.server.BaseUrl() + "\"}");
    for (const char* service : {"auth", "asset", "storage", "config", "leaderboard"}) backend.SetAddress(service, self);
    backend.SetDate("Thu, 01 Jan 2026 00:00:00 GMT");
    backend.OnServiceUnder(kConfigPath, "config", [publishedConfig](const HttpRecord&, const OnlineBackEnd::Grant&) {
      HttpReply reply = HttpReply::Text(200, publishedConfig, "application/json");
      reply.headers.push_back({"ETag", "\"v1\""});
      return reply;
    });
    backend.OnOpenUnder("/assets/", [](const HttpRecord& record) {
      if (record.path.size() > 9 && record.path.substr(record.path.size() - 9) == "/NVS.JSON")
        return HttpReply::Text(200, kNvsText, "application/json");
      return HttpReply::Text(404, "no such asset");
    });
    backend.OnServiceUnder("/leaderboards/", "", [](const HttpRecord& record, const OnlineBackEnd::Grant&) {
      if (record.method != "GET") return HttpReply::Text(200, "{}", "application/json");
      return HttpReply::Text(200, R"({"data": [{"rank": 1, "display_name": "A", "score": 900}]})", "application/json");
    });
  }

  // The program's start: the host's options as main reads them, then the game's run over the
  // scripted game. Answers the run's exit code.
  int Launch(std::vector<std::string> extra, std::vector<Step>& steps) {
    const fs::path home = dir_.Path() / "home";
    fs::create_directories(home);
    std::vector<std::string> args = {"brevane",
                                     "--headless",
                                     "--nosound",
                                     "--frames",
                                     "20000",
                                     "--step-us",
                                     std::to_string(kStepUs),
                                     "--data",
                                     BREVANE_DEMO_DATA_DIR,
                                     "--documents",
                                     (dir_.Path() / "data").string(),
                                     "--caches",
                                     (dir_.Path() / "caches").string(),
                                     "--preferences",
                                     (dir_.Path() / "preferences").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const host::HostOptions options = host::Configure(static_cast<int>(argv.size()), argv.data(), home.c_str());
    EXPECT_TRUE(options.ok) << options.error;
    if (!options.ok) return -1;
    ios::ResetPlatformQueryCache();
    app::GameRunOptions run;
    run.frames = options.frames;
    run.stepUs = options.stepUs;
    run.parameters = options.parameters;
    run.makeGame = [&](kiv::FrameTimer::Clock clock) {
      return std::make_unique<ScriptedGame>(std::move(clock), &steps, &stuck_, &longestFrameUs_);
    };
    return app::RunGame(run, nullptr);
  }

  // The shutdown released the services; the client goes once its last job thread let it go, and
  // its teardown must be over (one left to the next delivery is run here) before a next start can
  // make its own client.
  static bool ClientReleased() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Nyra::Lives() && std::chrono::steady_clock::now() < limit) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
    return !Nyra::Lives();
  }

  // Every file the run left in its folders (documents, keychain, caches, preferences) goes to the
  // secrets check: none may hold a password or token in clear.
  // Every file the run wrote, as it is and as the program's own built-in key deciphers each
  // base64 text in it (the online store key, which an older layout used for the password too):
  // a secret at rest must be readable with neither.
  void CollectWrittenFiles(testkit::SecretsCheck& secrets) const {
    for (const auto& file : fs::recursive_directory_iterator(dir_.Path())) {
      if (!file.is_regular_file()) continue;
      std::ifstream in(file.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      secrets.Collect(text);
      std::string run;
      for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=') {
          run += c;
          continue;
        }
        if (run.size() >= 12)
          if (const std::optional<std::string> plain = NyraDeviceId::DecryptUserIdRecord(run)) secrets.Collect(*plain);
        run.clear();
      }
    }
  }

  StepClock clock_;
  std::string stuck_;
  std::int64_t longestFrameUs_ = 0;
  kiv::PlatformConfig saved_;
  fs::path previous_;
};

// The player's credential ("anonymous:user"), the back end's key of the player's data.
std::string Credential() {
  std::string text;
  if (!GameServices::Instance() ||
      GameServices::Instance()->GetNyra()->GetCredentialInfo(20, NyraContext::kCredentialText, text) != 0)
    return "";
  return text;
}

// The steps of every online run: the listener on the game's events once the managers exist, then,
// once online, the storage quota, a progress save with the cloud flag and a registered board.
std::vector<Step> OnlineSteps(online_test::CloudStorageBackEnd& storage, const std::shared_ptr<Announcements>& heard,
                              std::string& me) {
  return {
      {"the game's managers", [] { return EventDispatcher::Main() && LeaderboardMgr::Instance(); },
       [heard] { EventDispatcher::Main()->AddListener(heard.get(), heard, 0); }},
      {"online", [] { return OnlineManager::Instance() && OnlineManager::Instance()->onlineReady; },
       [&storage, &me] {
         // The storage profile tells the save-game library its room, as the service always does.
         me = Credential();
         storage.SetQuota(me, 5, 5, 0);
         // A finished level saves the progress with the cloud flag.
         ProfileManager::Instance()->SaveProgress(true, kiv::String("LevelComplete"));
         // A board the game registers once online.
         Leaderboard::Settings board;
         board.name = kBoard;
         board.lists = Leaderboard::kTopList;
         board.limit = 10;
         ASSERT_NE(LeaderboardMgr::Instance()->Register(board), nullptr);
       }},
  };
}

TEST_F(GameOnlineLaunch, TheProgramGoesOnlineSavesToTheCloudAndRefreshesABoard) {
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  online_test::CloudStorageBackEnd storage(backend);
  const StopServer stopServer{backend};
  testkit::SecretsCheck secrets;
  secrets.Watch(backend);

  auto heard = std::make_shared<Announcements>();
  std::string me;
  online_test::CloudStorageBackEnd::Entry entry;
  std::vector<Step> steps = OnlineSteps(storage, heard, me);
  steps.insert(steps.end(),
               {
                   {"the texts fetched", [] { return VersionUpdateMgr::Instance()->nvsTexts.Length() > 0; }, nullptr},
                   {"the progress saved to the cloud",
                    [&] { return storage.GetEntry(me, SaveGameManager::kTocKey, entry); }, nullptr},
                   {"the board refreshed", [&] { return !heard->boardKinds.empty(); }, nullptr},
                   // The server's time is asked again after 300 s of game time; the published configuration
                   // then comes through the config store and is applied.
                   {"the configuration fetched and applied",
                    [&] { return backend.Hits(kConfigPath) > 0 && heard->applied > 1; }, nullptr},
               });
  const int status = Launch(HostArguments(backend), steps);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(stuck_, "") << "the run never reached this step";

  EXPECT_EQ(backend.Hits("/config/" + EncodedClientId() + "/datacenters/eu/urls"), 1u);
  // One anonymous authorisation carries the start-up's scopes. The device-info update of the CRM's
  // start runs on its own queue and may come first under load; it then authorises the accounts
  // scope alone, for the same anonymous account, before the start-up's own authorisation. The
  // tracking library asks for its own token (scope "tracking_bi") once its sending cycle runs.
  std::size_t startUpGrants = 0, trackingGrants = 0;
  for (const auto& request : backend.RequestsTo("/authorize")) {
    const std::string scope = OnlineBackEnd::FormValue(request.body, "scope");
    EXPECT_EQ(OnlineBackEnd::FormValue(request.body, "username").rfind("anonymous:", 0), 0u);
    if (scope.find("storage") != std::string::npos) {
      ++startUpGrants;
    } else if (scope == "tracking_bi") {
      ++trackingGrants;
    } else {
      EXPECT_EQ(scope, "auth");
    }
  }
  EXPECT_EQ(startUpGrants, 1u);
  EXPECT_LE(trackingGrants, 1u);
  EXPECT_LE(backend.Hits("/authorize"), 3u);
  EXPECT_EQ(backend.Hits("/assets/" + EncodedClientId() + "/NVS.JSON"), 1u);
  // The save itself under key1, and the table of contents naming it.
  EXPECT_TRUE(storage.GetEntry(me, std::string(SaveGameManager::kSaveKeyPrefix) + "1", entry));
  ASSERT_TRUE(storage.GetEntry(me, SaveGameManager::kTocKey, entry));
  Json::Value toc;
  ASSERT_EQ(vtwebtools::JsonReader::Parse(toc, entry.value), 0) << entry.value;
  const Json::Value& saved = toc["TOC"][std::string(SaveGameManager::kSaveKeyPrefix) + "1"];
  ASSERT_TRUE(saved.isObject()) << entry.value;
  const std::string description = saved["Description"].asString();
  EXPECT_NE(description.find("_LevelComplete"), std::string::npos) << description;
  ASSERT_FALSE(heard->boardKinds.empty());
  EXPECT_EQ(heard->boardKinds.front(), Leaderboard::kRefreshed);
  EXPECT_GE(heard->applied, 2);
  // No frame waited on the network. This back end answers at once, so a frame that waited would
  // hang only on a stalled exchange; the bound leaves room for the first start on a fresh machine,
  // whose cold caches made a frame take over 2 s. The fault rows below, whose drip makes a waiting
  // frame last seconds, keep the tight bound.
  EXPECT_LT(longestFrameUs_, 10'000'000);
  EXPECT_EQ(GameServices::Instance(), nullptr);
  EXPECT_TRUE(ClientReleased());
  CollectWrittenFiles(secrets);
  EXPECT_EQ(secrets.Leaks(), std::vector<std::string>());
}

// The gift pop-ups the screen group lists on the pop-up layer, each counted once however many
// frames it stays.
struct GiftPopUpsSeen {
  void Look() {
    const ScreenGroup* group = ScreenGroup::Instance();
    const ScreenList* list = group ? group->List(GS_PopUp::kPopUpLayer) : nullptr;
    if (!list) return;
    for (const auto& [screen, priority] : list->Entries()) {
      if (screen->groupKind != GS_PopUpGift::kPopUpKind) continue;
      if (std::find(seen.begin(), seen.end(), screen.get()) == seen.end()) seen.push_back(screen.get());
    }
  }
  std::vector<const ScreenBase*> seen;
};

std::int64_t SoftBalance() {
  const CurrencyManager* currencies = CurrencyManager::Instance();
  return currencies ? currencies->GetAmount(CurrencyManager::kSoftCurrency) : -1;
}

TEST_F(GameOnlineLaunch, AGiftFromTheTrustedSenderShowsItsPopUpOnceOnTheLobbyAndIsGrantedOnce) {
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  backend.SetAddress("message", "127.0.0.1:" + std::to_string(backend.server.Port()));
  online_test::CloudStorageBackEnd storage(backend);
  online_test::MessagingBackEnd messaging(backend);
  const StopServer stopServer{backend};
  kiv::PlatformConfig::Instance().onlineTrustedMessageSenders = {online_test::MessagingBackEnd::kSystemSender};
  const std::vector<std::string> host = HostArguments(backend);

  auto heard = std::make_shared<Announcements>();
  std::string me;
  std::int64_t before = -1, after = -1;
  GiftPopUpsSeen popUps;
  int framesAfter = 0;
  std::vector<Step> steps = {
      {"the game's managers", [] { return ProfileManager::Instance() && EventDispatcher::Main(); },
       [heard] {
         EventDispatcher::Main()->AddListener(heard.get(), heard, 0);
         // Past the basic tutorial: gifts are handed out.
         ProfileManager::Instance()->GetProfile()->SetTutorialChapterCompleted(
             kiv::String(CCGiftSave::kTutorialChapter), true);
       }},
      {"online, the configuration applied and the level select up",
       [&] {
         return OnlineManager::Instance() && OnlineManager::Instance()->onlineReady && heard->applied > 0 &&
                GS_LevelSelect::Instance();
       },
       [&] {
         me = Credential();
         before = SoftBalance();
         Json::Value gift(Json::objectValue);
         gift["type"] = "gift";
         gift["gift_type"] = "customer_care";
         gift["body"] = R"({"gifts":[{"name":"soft","value":"50"}]})";
         gift["created"] = "Thu, 01 Jan 2026 00:00:00 GMT";
         messaging.PostAsSystem("secured", me, gift, "care-gift");
       }},
      {"the gift's pop-up on the lobby",
       [&] {
         popUps.Look();
         return !popUps.seen.empty();
       },
       nullptr},
      // More frames: the pop-up stays the only one and the gift is not granted again.
      {"more frames",
       [&] {
         popUps.Look();
         return ++framesAfter > 80;
       },
       [&] { after = SoftBalance(); }},
  };
  EXPECT_EQ(Launch(host, steps), 0);
  ASSERT_EQ(stuck_, "") << "the run never reached this step";
  EXPECT_EQ(popUps.seen.size(), 1u);
  EXPECT_EQ(after, before + 50);
  EXPECT_TRUE(messaging.Box("secured", me).empty());
  ASSERT_TRUE(ClientReleased());

  // A second start over the same folders: nothing is pending, no gift pop-up, the same balance.
  ios::ResetPlatformQueryCache();
  kiv::StreamManager::Destroy();
  auto heardAgain = std::make_shared<Announcements>();
  GiftPopUpsSeen again;
  std::int64_t restarted = -1;
  int settled = 0;
  std::vector<Step> second = {
      {"the game's managers", [] { return ProfileManager::Instance() && EventDispatcher::Main(); },
       [heardAgain] { EventDispatcher::Main()->AddListener(heardAgain.get(), heardAgain, 0); }},
      {"online and the level select up",
       [&] {
         again.Look();
         return OnlineManager::Instance() && OnlineManager::Instance()->onlineReady && heardAgain->applied > 0 &&
                GS_LevelSelect::Instance();
       },
       nullptr},
      {"frames on the lobby",
       [&] {
         again.Look();
         return ++settled > 80;
       },
       [&] {
         restarted = SoftBalance();
         EXPECT_EQ(ProfileManager::Instance()->GetLocalSettings()->PendingGiftCount(), 0u);
         EXPECT_TRUE(ProfileManager::Instance()->GetProfile()->IsGiftApplied(kiv::String("care-gift")));
       }},
  };
  EXPECT_EQ(Launch(host, second), 0);
  ASSERT_EQ(stuck_, "") << "the second run never reached this step";
  EXPECT_TRUE(again.seen.empty());
  EXPECT_EQ(restarted, after);
  EXPECT_TRUE(ClientReleased());
}

// The network tick of the tracking library, moved on by the run's frames instead of the wall clock.
class FrameTicks final : public vtotv3::TickClock::Source {
 public:
  FrameTicks() { vtotv3::TickClock::Install(this); }
  ~FrameTicks() override { vtotv3::TickClock::Install(nullptr); }
  FrameTicks(const FrameTicks&) = delete;
  FrameTicks& operator=(const FrameTicks&) = delete;
  vtotv3::TickClock::duration Now() override { return vtotv3::TickClock::duration(nanoseconds_.load()); }
  void Advance(std::chrono::nanoseconds by) { nanoseconds_ += by.count(); }

 private:
  std::atomic<std::int64_t> nanoseconds_{std::int64_t{1} << 40};
};

// The JSON text of the package a tracking upload carries: the envelope first, then the payload, a
// zlib stream of the package's binary form. Empty when the upload does not decode.
std::string UploadedPackage(const HttpRecord& request) {
  const std::vector<std::uint8_t> body(request.body.begin(), request.body.end());
  const auto envelope = testkit::ReadTrackingBinary(body);
  if (!envelope) return {};
  const std::vector<std::uint8_t> payload(body.begin() + static_cast<std::ptrdiff_t>(envelope->consumed), body.end());
  std::vector<std::uint8_t> binary;
  if (sdkutils::Inflate(payload, binary) != sdkutils::kZlibDone) return {};
  const auto package = testkit::ReadTrackingBinary(binary);
  return package ? package->json : std::string();
}

// A step whose frames each move the tracking library's tick on by a second, until it holds.
Step Ticking(std::string name, FrameTicks& ticks, std::function<bool()> reached, std::function<void()> then = nullptr) {
  return {std::move(name),
          [&ticks, reached = std::move(reached)] {
            ticks.Advance(std::chrono::seconds(1));
            return reached();
          },
          std::move(then)};
}

// The tracking library's wall clock: the system's, moved on by the test.
class ShiftedWallClock final : public vtotv3::WallClock {
 public:
  ShiftedWallClock() { vtotv3::WallClock::Install(this); }
  ~ShiftedWallClock() override { vtotv3::WallClock::Install(nullptr); }
  ShiftedWallClock(const ShiftedWallClock&) = delete;
  ShiftedWallClock& operator=(const ShiftedWallClock&) = delete;
  std::int64_t NowSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)) + shift_.load(); }
  void Shift(std::int64_t seconds) { shift_ += seconds; }

 private:
  std::atomic<std::int64_t> shift_{0};
};

// The loopback tracking service: it answers every upload and keeps the JSON text of each package.
class TrackingService {
 public:
  explicit TrackingService(OnlineBackEnd& backend) {
    backend.SetAddress("trsv2", "https://127.0.0.1:" + std::to_string(backend.server.Port()));
    backend.server.On("/binary", [this](const HttpRecord& request) {
      std::string json = UploadedPackage(request);
      std::lock_guard<std::mutex> hold(lock_);
      packages_.push_back(std::move(json));
      return HttpReply::Text(200, "");
    });
  }
  // Whether some package holds the text.
  bool Seen(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    return std::any_of(packages_.begin(), packages_.end(),
                       [&](const std::string& json) { return json.find(text) != std::string::npos; });
  }
  // Every package decoded, none reports an unreadable token, and each names the device.
  void ExpectSoundPackages() {
    std::lock_guard<std::mutex> hold(lock_);
    for (const std::string& json : packages_) {
      EXPECT_FALSE(json.empty()) << "every upload decodes";
      EXPECT_EQ(json.find("Unable to parse"), std::string::npos) << json;
      EXPECT_NE(json.find("\"vgid\":"), std::string::npos) << json;
    }
  }

 private:
  std::mutex lock_;
  std::vector<std::string> packages_;
};

// The tokens of the tracking library's scope the back end issued.
std::size_t TrackingTokens(const OnlineBackEnd& backend) {
  const std::vector<OnlineBackEnd::Grant> grants = backend.Grants();
  return static_cast<std::size_t>(std::count_if(grants.begin(), grants.end(), [](const OnlineBackEnd::Grant& grant) {
    return grant.scopes == std::set<std::string>{"tracking_bi"};
  }));
}

const std::string kLaunchEvent = "\"type\":" + std::to_string(vtotv3::kLaunchResumeEventType);

// From the online client's locator entry "trsv2" to an upload: the game's own events (the launch's
// Launch/Resume event among them) reach the loopback tracking service and decode there, with the
// tracking library's token in the service's form (no "Unable to parse" report about it).
TEST_F(GameOnlineLaunch, TheGamesEventsReachTheTrackingServiceTheLocatorNames) {
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  TrackingService service(backend);
  const StopServer stopServer{backend};
  FrameTicks ticks;
  std::vector<Step> steps = {
      {"online", [] { return OnlineManager::Instance() && OnlineManager::Instance()->onlineReady; }, nullptr},
      // A second of the tracking library's tick per frame: its send interval passes in a few
      // dozen frames.
      Ticking("the launch event decoded at the tracking service", ticks, [&] { return service.Seen(kLaunchEvent); }),
  };
  EXPECT_EQ(Launch(HostArguments(backend), steps), 0);
  ASSERT_EQ(stuck_, "") << "the run never reached this step";
  EXPECT_GE(backend.Hits("/binary"), 1u);
  service.ExpectSoundPackages();
  EXPECT_TRUE(ClientReleased());
}

// A second token within one run: two hours after its last request the tracking library asks the
// back end again and gets a new token of the same account. The storing side compares the two
// tokens' account parts; a token it cannot read raises an error event with "Unable to parse", which
// would reach the service before the marker event the test adds once the new token was delivered.
TEST_F(GameOnlineLaunch, TheTrackingTokenRenewedWithinTheRunRaisesNoParseReport) {
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  TrackingService service(backend);
  const StopServer stopServer{backend};
  FrameTicks ticks;
  ShiftedWallClock wall;
  constexpr std::int64_t kPastTheTokensLife = 2 * 3600 + 60;
  // An error event of an id of the test's own, as a marker.
  constexpr int kMarkerError = 990001;
  const std::string marker = "marker after the renewed token";
  std::chrono::steady_clock::time_point renewed;
  std::vector<Step> steps = {
      {"online", [] { return OnlineManager::Instance() && OnlineManager::Instance()->onlineReady; }, nullptr},
      Ticking(
          "the first token issued and the launch event decoded", ticks,
          [&] { return TrackingTokens(backend) == 1 && service.Seen(kLaunchEvent); },
          [&] { wall.Shift(kPastTheTokensLife); }),
      Ticking(
          "a second token issued", ticks, [&] { return TrackingTokens(backend) == 2; },
          [&] { renewed = std::chrono::steady_clock::now(); }),
      // The answer comes back over loopback and its completion is delivered on a game frame; two
      // seconds of frames leave it ample time before the marker goes in behind it.
      Ticking(
          "the second token delivered", ticks,
          [&] { return std::chrono::steady_clock::now() - renewed > std::chrono::seconds(2); },
          [&] {
            EXPECT_EQ(vtotv3::TrackingManager::GetInstance()->AddEvent(
                          vtotv3::MakeErrorEvent(kMarkerError, marker, vtotv3::kNotAvailable)),
                      vtotv3::TrackingManagerImpl::kAccepted);
          }),
      Ticking("the marker decoded at the tracking service", ticks, [&] { return service.Seen(marker); }),
  };
  EXPECT_EQ(Launch(HostArguments(backend), steps), 0);
  ASSERT_EQ(stuck_, "") << "the run never reached this step";
  EXPECT_EQ(TrackingTokens(backend), 2u);
  service.ExpectSoundPackages();
  EXPECT_TRUE(ClientReleased());
}

TEST_F(GameOnlineLaunch, WithoutAnOnlineHostTheProgramSendsNothingRunsItsFramesAndRetries) {
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  // The back end made itself the data-centre host; the program's own options decide here.
  kiv::PlatformConfig::Instance().onlineDatacenterHost.clear();
  int frames = 0;
  std::int64_t firstFailure = 0;
  std::vector<Step> steps = {
      {"the start-up failed",
       [] { return OnlineManager::Instance() && OnlineManager::Instance()->onlineInitializer.finished; },
       [&] {
         const OnlineInitializer& start = OnlineManager::Instance()->onlineInitializer;
         EXPECT_FALSE(start.initialised);
         EXPECT_TRUE(start.retryAllowed);
         firstFailure = start.failedAt.start;
       }},
      // 30 s of game time later the start-up runs again, and again sends nothing.
      {"the start-up retried",
       [&] {
         ++frames;
         return OnlineManager::Instance()->onlineInitializer.failedAt.start != firstFailure;
       },
       [&] {
         EXPECT_EQ(OnlineManager::Instance()->onlineInitializer.attempts, 2);
         EXPECT_FALSE(OnlineManager::Instance()->onlineReady);
       }},
  };
  EXPECT_EQ(Launch({}, steps), 0);
  ASSERT_EQ(stuck_, "") << "the run never reached this step";
  EXPECT_GE(frames, static_cast<int>(30'000'000 / kStepUs) - 1);
  EXPECT_TRUE(backend.server.Requests().empty());
  EXPECT_TRUE(ClientReleased());
}

// The remote game options online: the online framework hands them the client at the managers'
// start, so the run fetches the "GameOptions" asset whose e-tag is new, saves it for the next start
// (which chooses its profiles from it), and the options' device-specs event 119453 reaches the
// tracking facade through the framework's callback.
TEST_F(GameOnlineLaunch, TheGameOptionsFetchTheirAssetAndTheDeviceSpecsReachTracking) {
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  online_test::CloudStorageBackEnd storage(backend);
  std::string profiles;
  {
    std::ifstream in(fs::path(BREVANE_DEMO_DATA_DIR) / "gameprofiles" / "gameprofiles.json", std::ios::binary);
    profiles.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::size_t version = profiles.find("\"file_version\": 2");
  ASSERT_NE(version, std::string::npos);
  profiles.replace(version, std::strlen("\"file_version\": 2"), "\"file_version\": 7");
  backend.OnOpenUnder("/assets/", [profiles](const HttpRecord& record) {
    const auto endsWith = [&record](const std::string& name) {
      return record.path.size() > name.size() &&
             record.path.compare(record.path.size() - name.size(), name.size(), name) == 0;
    };
    if (endsWith("/NVS.JSON")) return HttpReply::Text(200, kNvsText, "application/json");
    if (!endsWith("/GameOptions")) return HttpReply::Text(404, "no such asset");
    HttpReply reply = HttpReply::Text(200, record.method == "HEAD" ? std::string() : profiles, "application/json");
    reply.headers.push_back({"ETag", "\"go7\""});
    return reply;
  });
  const StopServer stopServer{backend};
  const std::vector<std::string> host = HostArguments(backend);
  testkit::LogCapture log;
  std::string saved;
  std::vector<Step> first = {
      {"the game options", [] { return GameOptions::Instance() != nullptr; },
       [] { EXPECT_EQ(GameOptions::Instance()->ConfigurationVersion(), 2); }},
      {"the new configuration saved",
       [&saved] {
         const GameOptions* options = GameOptions::Instance();
         saved = options ? options->UserFolder() + "/" + GameOptions::kSavedFile : std::string();
         return options && options->RefreshState() == 9 && fs::exists(saved);
       },
       nullptr},
      {"the device specs queued for tracking",
       [&log] { return log.Contains("[AddTrackingEvent] Add event of type 119453 with status: 1"); }, nullptr},
  };
  EXPECT_EQ(Launch(host, first), 0);
  ASSERT_EQ(stuck_, "") << "the run never reached this step";
  EXPECT_EQ(backend.Hits("/assets/" + EncodedClientId() + "/GameOptions"), 2u);  // the e-tag, the download
  std::ifstream in(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), profiles);
  EXPECT_TRUE(ClientReleased());

  // The next start chooses its profiles from the saved copy, and sends the device specs no more.
  log.Clear();
  std::vector<Step> second = {
      {"the game options", [] { return GameOptions::Instance() != nullptr; },
       [] { EXPECT_EQ(GameOptions::Instance()->ConfigurationVersion(), 7); }},
      {"the refresh over", [] { return GameOptions::Instance() && GameOptions::Instance()->RefreshState() == 9; },
       nullptr},
  };
  EXPECT_EQ(Launch(host, second), 0);
  ASSERT_EQ(stuck_, "") << "the run never reached this step";
  EXPECT_FALSE(log.Contains("Add event of type 119453"));
  EXPECT_TRUE(ClientReleased());
}

// The CRM's memory across starts: a campaign allowed once a day fires in the first run, which saves
// "CRMActionData.dat" in the documents folder (at the impression, at every pause and at the exit);
// the second run over the same folders reads it back at its start, so the campaign stays quiet.
TEST_F(GameOnlineLaunch, TheSecondRunReadsTheCrmActionFileTheFirstSaved) {
  const std::string config =
      R"({"expiry": "2030-01-01T00:00:00Z", "game": {"timer_manager_sync_period": 60000}, "pointcut_actions": [
         {"id": "daily", "frequency": 1, "type": "launch_store", "limit": [{"max": 1, "interval": 86400}],
          "pointcuts": [{"name": "test_point"}]}]})";
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend, config);
  online_test::CloudStorageBackEnd storage(backend);
  const StopServer stopServer{backend};
  const std::vector<std::string> host = HostArguments(backend);
  // Fires the campaign's pointcut once the configuration holds it: whether it fired.
  const auto fire = [] {
    bool fired = false;
    EXPECT_EQ(CrmManager::GetInstance()->Trigger("test_point", fired, true, Json::Value(), 0), 0);
    return fired;
  };
  const auto configured = [] {
    return CrmManager::IsInitialized() && OnlineManager::Instance() && OnlineManager::Instance()->onlineReady;
  };
  bool firstFired = false;
  // The impression saves the file at once; the exit saves it again.
  std::vector<Step> first = {{"the campaign configured", configured, [&] { firstFired = fire(); }}};
  EXPECT_EQ(Launch(host, first), 0);
  ASSERT_EQ(stuck_, "") << "the first run never reached this step";
  EXPECT_TRUE(firstFired);
  ASSERT_TRUE(ClientReleased());
  // The documents folder the host made of --documents.
  const fs::path actionFile = fs::path(kiv::PlatformConfig::Instance().documents) / CrmManager::kActionFileName;
  std::ifstream in(actionFile, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json::Value document;
  ASSERT_TRUE(DecryptActionData(saved, document)) << saved;
  ASSERT_EQ(document["data"].size(), 1u) << document.toStyledString();
  EXPECT_EQ(document["data"][0]["id"].asString(), "daily");
  EXPECT_EQ(fs::status(actionFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  ios::ResetPlatformQueryCache();
  kiv::StreamManager::Destroy();
  bool secondFired = true;
  std::vector<std::string> restored;
  std::set<std::string> installed;
  std::vector<Step> second = {{"the campaign configured again", configured, [&] {
                                 restored = CrmManager::GetInstance()->SavedStateIds();
                                 installed = XpromoUtils().GetInstalledGames();
                                 secondFired = fire();
                               }}};
  EXPECT_EQ(Launch(host, second), 0);
  ASSERT_EQ(stuck_, "") << "the second run never reached this step";
  EXPECT_EQ(restored, std::vector<std::string>{"daily"});
  // The online starts registered this game among the maker's installed games, once.
  EXPECT_EQ(installed, (std::set<std::string>{"", BuildClientId()}));
  EXPECT_FALSE(secondFired);
  EXPECT_TRUE(ClientReleased());
}

// The back end failing in turn: the board's and the cloud storage's routes answer with the fault
// until the test clears it. Frames keep coming, the board announces its failed refresh and the
// auto-save's upload ends failed; once the back end recovers, the board's next refresh and the
// auto-save's next upload succeed.
struct FaultRow {
  const char* name;
  OnlineBackEnd::Fault fault;
  // The online client's clock moves this much per frame while the fault holds (past the stall
  // limit within a few frames), so a held reply stalls.
  std::uint64_t clockStepMs = 0;
  // When set, the answer caps of the run (JSON answers and save objects) are this many bytes.
  std::uint64_t capBytes = 0;
};

// The bytes of a file in the folder; "<none>" when there is none.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The row's name stands for it in the test's output.
void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

class GameOnlineLaunchFaults : public GameOnlineLaunch, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(GameOnlineLaunchFaults, EachManagerFailsAndItsNextRetrySucceedsOnceTheBackEndRecovers) {
  const FaultRow& row = GetParam();
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  online_test::CloudStorageBackEnd storage(backend);
  const StopServer stopServer{backend};
  testkit::SecretsCheck secrets;
  secrets.Watch(backend);

  if (row.capBytes != 0) {
    kiv::PlatformConfig::Instance().online_max_answer_bytes = row.capBytes;
    kiv::PlatformConfig::Instance().online_max_save_object_bytes = row.capBytes;
  }
  auto heard = std::make_shared<Announcements>();
  std::string me;
  online_test::CloudStorageBackEnd::Entry entry;
  const std::string secondKey = std::string(SaveGameManager::kSaveKeyPrefix) + "2";
  std::size_t boardEventsBefore = 0;
  const fs::path documents = dir_.Path() / "data";
  std::string save, backup;
  std::vector<Step> steps = OnlineSteps(storage, heard, me);
  steps.insert(steps.end(),
               {
                   {"the first save and refresh",
                    [&] {
                      // A finished upload stops the auto-save's retry stopwatch.
                      const CloudAutoSave& cloud = *CloudAutoSave::Instance();
                      return storage.GetEntry(me, SaveGameManager::kTocKey, entry) && !heard->boardKinds.empty() &&
                             cloud.state != CloudAutoSave::kUploading && !cloud.StopwatchRunning();
                    },
                    [&] {
                      ASSERT_EQ(heard->boardKinds.back(), Leaderboard::kRefreshed);
                      backend.FailUnder("/leaderboards/", row.fault);
                      backend.FailUnder("/data/", row.fault);
                      boardEventsBefore = heard->boardKinds.size();
                      ProfileManager::Instance()->SaveProgress(true, kiv::String("LevelComplete"));
                      EXPECT_EQ(CloudAutoSave::Instance()->state, CloudAutoSave::kUploading);
                      // The save is committed before its upload starts: these are the files the fault
                      // must leave alone.
                      save = FileBytes(documents / CloudAutoSave::kSaveFile);
                      backup = FileBytes(documents / SaveGameManager::kBackupFile);
                    }},
                   // A failed upload leaves the uploading state with its retry stopwatch running.
                   {"the upload failed",
                    [&] {
                      clock_.Advance(row.clockStepMs);
                      const CloudAutoSave& cloud = *CloudAutoSave::Instance();
                      return cloud.state != CloudAutoSave::kUploading && cloud.StopwatchRunning();
                    },
                    // The auto-save lists the cloud saves again, and would restore the newest over the
                    // save file, under the same fault.
                    [] { CloudAutoSave::Instance()->listingRequested = true; }},
                   {"the listing under the fault ended",
                    [&] {
                      clock_.Advance(row.clockStepMs);
                      const CloudAutoSave& cloud = *CloudAutoSave::Instance();
                      return !cloud.listingRequested && !cloud.restoreRequested &&
                             cloud.state != CloudAutoSave::kListing && cloud.state != CloudAutoSave::kListingRetry &&
                             cloud.state != CloudAutoSave::kRestoring && cloud.state != CloudAutoSave::kRestoreRetry;
                    },
                    [&] {
                      EXPECT_EQ(FileBytes(documents / CloudAutoSave::kSaveFile), save);
                      EXPECT_EQ(FileBytes(documents / SaveGameManager::kBackupFile), backup);
                    }},
                   // The board's next refresh is due eight minutes of game time after its success.
                   {"the board's refresh failed",
                    [&] {
                      clock_.Advance(row.clockStepMs);
                      return heard->boardKinds.size() > boardEventsBefore;
                    },
                    [&] {
                      // A board that refreshed once announces kind 0 even for a failed refresh (its
                      // entries stay); the failure shows in the short wait before the next one.
                      EXPECT_EQ(LeaderboardMgr::Instance()->Find(kBoard)->refreshTimer.duration,
                                Leaderboard::kWaitAfterFailureMs);
                      EXPECT_FALSE(storage.GetEntry(me, secondKey, entry));
                      backend.ClearFault("/leaderboards/");
                      backend.ClearFault("/data/");
                      backend.ReleaseHeld();
                      boardEventsBefore = heard->boardKinds.size();
                    }},
                   // The auto-save tries again two minutes after its failure, the board 30 s after its own.
                   {"the upload retried", [&] { return storage.GetEntry(me, secondKey, entry); }, nullptr},
                   {"the board's refresh retried", [&] { return heard->boardKinds.size() > boardEventsBefore; },
                    [&] {
                      EXPECT_EQ(heard->boardKinds.back(), Leaderboard::kRefreshed);
                      EXPECT_EQ(LeaderboardMgr::Instance()->Find(kBoard)->refreshTimer.duration,
                                Leaderboard::kWaitAfterSuccessMs);
                    }},
               });
  EXPECT_EQ(Launch(HostArguments(backend), steps), 0);
  EXPECT_EQ(stuck_, "") << "the run never reached this step";
  // No frame waited on the network, the failing requests included.
  EXPECT_LT(longestFrameUs_, 2'000'000);
  // Nothing that carried a token went to another host.
  EXPECT_TRUE(backend.OtherHostRequests().empty());
  EXPECT_TRUE(ClientReleased());
  CollectWrittenFiles(secrets);
  EXPECT_EQ(secrets.Leaks(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    BackEndFaults, GameOnlineLaunchFaults,
    ::testing::Values(FaultRow{"ServerError", OnlineBackEnd::Fault(500)},
                      FaultRow{"StallPastTheLimit", OnlineBackEnd::Fault::Hold(), 60'000},
                      FaultRow{"MalformedJson", OnlineBackEnd::Fault::MalformedJson()},
                      FaultRow{"ExpiredTokens", OnlineBackEnd::Fault::ExpiredToken()},
                      FaultRow{"WrongNameCertificate", OnlineBackEnd::Fault::WrongName()},
                      FaultRow{"BodyOverTheCap", OnlineBackEnd::Fault::OverCap(65537), 0, 65536},
                      // A byte every few frames of 5 s each: under the stall limit, under
                      // the low-speed limit.
                      FaultRow{"Drip", OnlineBackEnd::Fault::Drip(std::chrono::milliseconds(20)), 5'000},
                      FaultRow{"BodyCutShort", OnlineBackEnd::Fault::CutShort()},
                      FaultRow{"ResetMidBody", OnlineBackEnd::Fault::ResetMidBody()},
                      FaultRow{"WrongNameOnNewConnections", OnlineBackEnd::Fault::WrongNameHandshake()},
                      FaultRow{"RedirectToAnotherHost", OnlineBackEnd::Fault::RedirectElsewhere()}),
    [](const ::testing::TestParamInfo<FaultRow>& info) { return std::string(info.param.name); });

}  // namespace
