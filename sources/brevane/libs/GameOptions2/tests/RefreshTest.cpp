// The per-frame refresh against the loopback back end's asset service, in a scripted frame loop as
// the Game runs it (the client's deliveries, then the options' update): the e-tag query, the
// download and its saved copy, the answers that end the pass, and the tracking events that follow
// it one per frame.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "KivSystem/System.h"
#include "OptionsFixture.h"
#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Quen.h"
#include "platform/PlatformLayer.h"
#include "testkit/AssetService.h"
#include "testkit/FakeVideo.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/OnlineClientRelease.h"

namespace {

// The client's clock, moved by hand (the HTTP layer measures its stall limit on it).
class HandClock final : public vtwebtools::Clock {
 public:
  // The time stands still until a test calls Advance. Code that measures a limit on this clock can
  // therefore never time out just because the machine is slow.
  std::uint64_t NowMs() override { return now_.load(); }
  // A sleep gives up the processor and returns at once without moving the time, so a loop in the
  // client that sleeps between polls keeps turning while the test decides when time passes.
  void SleepMs(std::int32_t) override { std::this_thread::yield(); }
  void Advance(std::uint64_t ms) { now_.fetch_add(ms); }

 private:
  // Atomic because the test moves the time while the client, which SetUp starts with a thread of
  // its own, may be reading it.
  std::atomic<std::uint64_t> now_{5000};
};

// What the tracking callback was handed.
std::vector<std::pair<std::int32_t, std::string>> g_delivered;
// A plain function has no test object to write to, so the deliveries land in a global; SetUp
// empties it, and tests that restart the options clear it themselves.
void Track(std::int32_t id, const char* body) { g_delivered.emplace_back(id, body); }

// CPU, GPU and MEM with one profile each; GPU has a lower one for the slider.
constexpr const char* kShipped = R"({"header": {"library_version": 1, "file_version": 7}, "profiles": {
  "CPU": {"selection": [{"CpuA": []}]},
  "GPU": {"selection": [{"GpuHigh": []}], "priority": {"GpuHigh": ["", "GpuLow"], "GpuLow": [""]}},
  "MEM": {"selection": [{"MemA": []}]}}})";

// Each test gets its own loopback server, client and platform layer, but no options yet. A test
// first arranges the asset, the stored defaults and the debug file, then calls StartOptions,
// because the refresh begins with the first frames after that.
class Refresh : public OptionsFixture {
 protected:
  void SetUp() override {
    g_delivered.clear();
    ASSERT_TRUE(backend_.Ok());
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.keychain = (dir_.Path() / "keychain").string();
    config.caches = (dir_.Path() / "caches").string();
    std::filesystem::create_directories(config.caches);
    NyraDeviceId::ForgetUserIdForTesting();
    // The clock is installed before the client is created, so no part of a request is ever timed
    // on the real one.
    Nyra::SetClock(&hand_);
    kiv::System::SetSubsystem(0, std::make_unique<testkit::FakeDisplay>(1280, 720));
    platform_ = PlatformLayer::Create();
    ASSERT_TRUE(platform_);
    nyra_ = Nyra::CreateInstance("game", platform_);
    ASSERT_TRUE(nyra_);
    const std::string host = "127.0.0.1:" + std::to_string(backend_.server.Port());
    // The configuration answer names the loopback server's own address, so whatever the client
    // looks up in it leads back here. It and the service addresses must be in place before
    // Initialize.
    backend_.SetConfig("/config/game",
                       R"({"dressin": ")" + backend_.server.BaseUrl() + R"(", "ndid": ")" + host + R"("})");
    for (const char* service : {"auth", "config", "asset"}) backend_.SetAddress(service, host);
    ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
    std::string answer;
    ASSERT_EQ(nyra_->Initialize(answer), 0);
    GameOptions::UserDefaults::SetString(GameOptions::kGameVersionKey, "1_game_1.0");
  }
  // The order matters. The options go first, so no completion can reach them; then the client's
  // thread stops and the last references to the client are waited for. Only then does the server
  // stop, and the dispatch empties the callback queue so that nothing runs in the next test. The
  // clock is taken out because hand_ dies with the fixture.
  void TearDown() override {
    options_.reset();
    // GoogleTest runs TearDown even when an assertion ended SetUp early, so the client may not
    // exist yet.
    if (nyra_) nyra_->StopThread();
    nyra_.reset();
    testkit::WaitForOnlineClientRelease();
    backend_.server.Stop();
    Nyra::DispatchPendingCallbacks();
    Nyra::SetInitializedForTesting(false);
    Nyra::SetClock(nullptr);
    platform_.reset();
    kiv::System::SetSubsystem(0, nullptr);
    NyraDeviceId::ForgetUserIdForTesting();
  }

  void StartOptions(bool withClient = true, const std::string& shipped = kShipped) {
    options_ = Start(shipped);
    ASSERT_TRUE(options_->IsInitialized());
    // Without this call the refresh has no client to ask and stays in state 3.
    if (withClient) options_->SetNyra(nyra_);
  }
  // Deliveries come before the update, so an answer that has arrived is acted on in the same
  // frame.
  void Frame() {
    Nyra::DispatchPendingCallbacks();
    options_->Update();
  }
  // Frames until the refresh reaches the state; false after ten seconds. Each frame moves the
  // client's clock by stepMs.
  bool FramesUntil(std::int32_t state, std::uint64_t stepMs = 0) {
    // The limit runs on the real clock, since the client's clock does not move at all when stepMs
    // is 0.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The state is looked at only between whole frames. One that is set by a delivery and left by
    // the update of the same frame, as 5 is, cannot be waited for here.
    while (options_->RefreshState() != state) {
      if (std::chrono::steady_clock::now() > limit) return false;
      hand_.Advance(stepMs);
      Frame();
      std::this_thread::yield();
    }
    return true;
  }
  std::string SavedText() const {
    // Binary mode keeps line ends as they are in the file. A missing file reads as empty text.
    std::ifstream in(SavedFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> AssetMethods() const {
    // The server's record covers the whole test, across restarts of the options, so callers
    // compare the full history or cut off what was there before.
    std::vector<std::string> out;
    for (const testkit::HttpRecord& record : backend_.RequestsTo("/assets/game/GameOptions"))
      out.push_back(record.method);
    return out;
  }

  HandClock hand_;
  // Members are destroyed in reverse order: assets_ refers to backend_ and has to follow it, and
  // options_ comes last so that it goes before everything it uses.
  testkit::OnlineBackEnd backend_;
  online_test::AssetService assets_{backend_};
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  std::unique_ptr<GameOptions> options_;
};

TEST_F(Refresh, ANewEtagSavesTheBodyByteForByteAndTheSameEtagDownloadsNothing) {
  // The CR LF, the tab, the two-byte character and the final line feed would not all survive
  // parsing and writing the JSON again, so equality shows that the received bytes themselves were
  // saved.
  const std::string remote =
      "{\"header\": {\"library_version\": 1, \"file_version\": 8},\r\n\t\"note\": \"\xc3\xa9\", \"profiles\": {}}\n";
  assets_.Set("GameOptions", {remote, "\"v8\""});
  StartOptions();
  ASSERT_TRUE(FramesUntil(9));
  EXPECT_EQ(AssetMethods(), (std::vector<std::string>{"HEAD", "GET"}));
  EXPECT_EQ(SavedText(), remote);
  EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kEtagKey), "\"v8\"");
  // The running game is unchanged; the next start reads the saved copy.
  EXPECT_EQ(options_->ConfigurationVersion(), 7);
  options_.reset();
  ResetProcessObjects();
  StartOptions();
  // The shipped text still says 7, so 8 can only come from the saved copy.
  EXPECT_EQ(options_->ConfigurationVersion(), 8);

  // The same e-tag: 5 -> 9 without a download (the completion sets 5 before the frame's update).
  std::vector<std::int32_t> states;
  // Notes a state only when it differs from the last one noted. It is called on both sides of
  // Update because 5 exists only in between: the delivery sets 5, which is noted, and the update
  // then moves on to 9.
  const auto record = [&] {
    if (states.empty() || states.back() != options_->RefreshState()) states.push_back(options_->RefreshState());
  };
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (options_->RefreshState() != 9 && std::chrono::steady_clock::now() < limit) {
    Nyra::DispatchPendingCallbacks();
    record();
    options_->Update();
    record();
  }
  EXPECT_EQ(states, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 9}));
  // The history is cumulative: HEAD and GET belong to the first start, and the last HEAD is all
  // that the second one sent.
  EXPECT_EQ(AssetMethods(), (std::vector<std::string>{"HEAD", "GET", "HEAD"}));
  EXPECT_EQ(SavedText(), remote);
}

TEST_F(Refresh, ErrorsStallsAndRefusalsEndThePassAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    // Added to the client's clock in each frame. It is 0 except for the stalled answer, so only
    // that case can run into the time limit.
    std::uint64_t clockStepMs;
    std::vector<std::string> methods;
  };
  // A file that would be accepted if it were fetched. In the case of the empty e-tag, only the
  // comparison of the tags keeps it from being saved.
  const std::string valid = R"({"header": {"library_version": 1, "file_version": 9}, "profiles": {}})";
  const Case cases[] = {
      {"404 for the e-tag", [] {}, 0, {"HEAD"}},
      {"500 for the e-tag",
       [this] {
         assets_.Set("GameOptions", {"x", "\"e\""});
         backend_.FailUnder("/assets/game/GameOptions", 500);
       },
       0,
       {"HEAD"}},
      {"an empty e-tag equals none stored",
       [this, valid] {
         // The loop removes the stored e-tag, which then reads as "". The server's empty tag
         // equals it, so the pass ends without a GET.
         assets_.Set("GameOptions", {valid, ""});
       },
       0,
       {"HEAD"}},
      {"a download that is no profile file",
       [this] {
         // The tag is new, so the body is fetched, but it is no JSON. Neither the file nor the
         // e-tag may be kept: a stored tag would make the next start believe it already had this
         // version.
         assets_.Set("GameOptions", {"<html>", "\"e\""});
       },
       0,
       {"HEAD", "GET"}},
      {"a stalled answer",
       [this] { backend_.FailUnder("/assets/game/GameOptions", testkit::OnlineBackEnd::Fault::Hold()); },
       60000,
       {"HEAD"}},
      // Last: its route stays.
      {"500 for the download",
       [this] {
         // The answer depends on the method: the HEAD must succeed with a new tag for the GET to
         // be sent at all. A fault set on the path would stop the pass at the HEAD.
         backend_.OnOpenUnder("/assets/game/GameOptions", [](const testkit::HttpRecord& record) {
           if (record.method == "GET") return testkit::HttpReply::Text(500, "down");
           testkit::HttpReply reply = testkit::HttpReply::Text(200, "");
           reply.headers.push_back({"ETag", "\"e\""});
           return reply;
         });
       },
       0,
       {"HEAD", "GET"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case before arranging the next: its fault, any answer still held, and
    // its asset. The first case arranges nothing and gets its answer from this reset alone.
    backend_.ClearFault("/assets/game/GameOptions");
    backend_.ReleaseHeld();
    assets_.Set("GameOptions", {});
    c.arrange();
    const std::size_t before = AssetMethods().size();
    // With no stored tag and no saved file at the start, finding neither at the end shows that the
    // pass wrote nothing.
    GameOptions::UserDefaults::Remove(GameOptions::kEtagKey);
    std::filesystem::remove(SavedFile());
    options_.reset();
    ResetProcessObjects();
    StartOptions();
    if (c.clockStepMs != 0) {
      // The clock moves only once the request has reached the server: on a loaded machine a
      // time-out could otherwise end it before it was sent, and the stall would not be shown.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (AssetMethods().size() == before && std::chrono::steady_clock::now() < limit) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    ASSERT_TRUE(FramesUntil(9, c.clockStepMs));
    std::vector<std::string> methods = AssetMethods();
    // Drops the requests of the earlier cases. With 3 recorded before this one and 5 now, the last
    // 2 are compared.
    methods.erase(methods.begin(), methods.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(methods, c.methods);
    EXPECT_FALSE(std::filesystem::exists(SavedFile()));
    EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kEtagKey), "");
  }
  backend_.ClearFault("/assets/game/GameOptions");
  backend_.ReleaseHeld();
}

TEST_F(Refresh, WithoutAReadyClientTheRefreshWaitsInState3) {
  StartOptions(false);
  // Twenty frames are far more than the steps 0 to 3 need, so the state seen afterwards is one
  // where the refresh waits, not one it is passing through.
  for (int frame = 0; frame < 20; ++frame) Frame();
  EXPECT_EQ(options_->RefreshState(), 3);
  // A client that is not initialised is not asked either.
  Nyra::SetInitializedForTesting(false);
  // Now the client is there and its thread runs; the cleared flag is the only thing that holds the
  // refresh back.
  options_->SetNyra(nyra_);
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(options_->RefreshState(), 3);
  // A client that is gone.
  Nyra::SetInitializedForTesting(true);
  // The flag is set again and the reference is empty, so this part fails if only the flag is
  // checked.
  options_->SetNyra(std::weak_ptr<Nyra>());
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(options_->RefreshState(), 3);
  EXPECT_TRUE(AssetMethods().empty());
}

// An asset front-end that refuses every start.
class RefusingQuen : public Nyra_Quen {
 public:
  using Nyra_Quen::Nyra_Quen;
  // A result other than 0 means that the task was not started. No request is sent, so no
  // completion will ever come to move the refresh on.
  std::int32_t HandleGetAssetETag(NyraRequest&) override { return -21; }
};

TEST_F(Refresh, ARefusedStartEndsThePass) {
  // Stored under the base type, so a lookup of Nyra_Quen finds the refusing one. This has to
  // happen before the options run their first frame.
  nyra_->GetServices().Set<Nyra_Quen>(std::make_unique<RefusingQuen>(nyra_));
  WriteDebugFile("go.txt", R"({"d": {"enable_debug_output": true}})");
  StartOptions();
  ASSERT_TRUE(FramesUntil(9));
  EXPECT_TRUE(Logged("ERROR: [Update] Error starting GetAssetETag task for GameOptions"));
  EXPECT_TRUE(AssetMethods().empty());
}

TEST_F(Refresh, ACompletionAfterTheOptionsWentReachesNothing) {
  backend_.FailUnder("/assets/game/GameOptions", testkit::OnlineBackEnd::Fault::Hold());
  StartOptions();
  ASSERT_TRUE(FramesUntil(4));
  // State 4 can be reached before the client's thread has sent anything, so the test waits for the
  // HEAD to arrive. The client's clock stands still, so the held request cannot time out
  // meanwhile.
  const auto sent = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (AssetMethods().empty() && std::chrono::steady_clock::now() < sent) std::this_thread::yield();
  ASSERT_EQ(AssetMethods(), std::vector<std::string>{"HEAD"});
  options_.reset();
  backend_.ClearFault("/assets/game/GameOptions");
  backend_.ReleaseHeld();
  // The answer comes and is delivered with no options to take it; a later manager is not disturbed.
  options_ = MakeOptions();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // Only the deliveries are run, not Frame: an Update would move the new object out of state 0 by
  // itself and hide whether the late completion had touched it.
  while (std::chrono::steady_clock::now() < limit) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(options_->RefreshState(), 0);
  EXPECT_FALSE(std::filesystem::exists(SavedFile()));
}

TEST_F(Refresh, TheDeviceSpecEventGoesOnceAndOnlyWithACallback) {
  // The empty tag equals the stored one, so the refresh ends after the HEAD and the tests of the
  // events need no download.
  assets_.Set("GameOptions", {"", ""});
  StartOptions();
  Frame();  // 0 -> 1
  EXPECT_TRUE(options_->PendingEvents().empty());
  Frame();  // the device specs
  ASSERT_EQ(options_->PendingEvents().size(), 1u);
  EXPECT_EQ(options_->PendingEvents().front().id, GameOptions::kDeviceSpecsEvent);
  ASSERT_TRUE(FramesUntil(9));
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(options_->PendingEvents().size(), 1u);  // no callback: kept
  EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kDynamicSpecsKey), "");

  options_->SetTrackingCallback(&Track);
  Frame();
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(g_delivered[0].first, GameOptions::kDeviceSpecsEvent);
  EXPECT_EQ(g_delivered[0].second, options_->DeviceSpecsEventBody());
  // The mark is written when the event is handed over, not when it is queued; before the callback
  // was set it was still empty.
  EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kDynamicSpecsKey), "sent");

  // The next start of the same version queues nothing.
  options_.reset();
  ResetProcessObjects();
  StartOptions();
  ASSERT_TRUE(FramesUntil(9));
  // No callback is set on this second start, so an event that had been queued would still be here.
  EXPECT_TRUE(options_->PendingEvents().empty());
}

TEST_F(Refresh, SliderChangesGiveOneEventPerChangedTypeAndOneEventLeavesPerFrame) {
  assets_.Set("GameOptions", {"", ""});
  // The stored level -1 moves GPU one step down from its selected profile, from GpuHigh to GpuLow,
  // which the event then names as the profile used.
  GameOptions::UserDefaults::SetString(GameOptions::kGpuProfileKey, "-1");
  StartOptions();
  options_->SetTrackingCallback(&Track);
  ASSERT_TRUE(FramesUntil(9));
  // Queued: the device specs and one slider event, for GPU.
  EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kSliderUpdatesKey), "0 -1 0 ");
  EXPECT_TRUE(g_delivered.empty());  // the frame that reached 9 delivers nothing
  // Two events are waiting: this frame hands over the device specs, the next one the slider event,
  // and the third finds nothing left.
  Frame();
  EXPECT_EQ(g_delivered.size(), 1u);
  Frame();
  ASSERT_EQ(g_delivered.size(), 2u);
  Frame();
  EXPECT_EQ(g_delivered.size(), 2u);
  EXPECT_EQ(g_delivered[0].first, GameOptions::kDeviceSpecsEvent);
  EXPECT_EQ(g_delivered[1].first, GameOptions::kSliderUpdateEvent);
  const std::string clientId = options_->GetDeviceSpecs().GetEntry("CLIENT_ID").text;
  const std::string deviceId = options_->GetDeviceSpecs().GetEntry("DEVICE_ID").text;
  EXPECT_EQ(g_delivered[1].second, "{\n   \"client_id\" : \"" + clientId + "\",\n   \"config_version\" : 7,\n" +
                                       "   \"device_id\" : \"" + deviceId + "\",\n" +
                                       "   \"manufacturer\" : \"Maker\",\n   \"model\" : \"iPad5,3\",\n" +
                                       "   \"profile_used\" : \"GpuLow\"\n}\n");

  // The same values at the next start: no event, the text stays; a changed one is reported.
  for (const char* gpu : {"-1", "0"}) {
    SCOPED_TRACE(gpu);
    g_delivered.clear();
    // The passes build on each other. With "-1" the levels equal the stored "0 -1 0 ", so nothing
    // is queued; with "0" the middle one differs, which gives one event and the new text "0 0 0 ".
    // The device specs do not count here, as they were marked as sent earlier.
    GameOptions::UserDefaults::SetString(GameOptions::kGpuProfileKey, gpu);
    options_.reset();
    ResetProcessObjects();
    StartOptions();
    options_->SetTrackingCallback(&Track);
    ASSERT_TRUE(FramesUntil(9));
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(g_delivered.size(), std::string(gpu) == "-1" ? 0u : 1u);
    EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kSliderUpdatesKey),
              std::string(gpu) == "-1" ? "0 -1 0 " : "0 0 0 ");
  }
}

TEST_F(Refresh, TheDeviceSpecBodyIsStyledInNameOrder) {
  StartOptions(false);
  const std::string body = options_->DeviceSpecsEventBody();
  Json::Value parsed;
  ASSERT_TRUE(Json::Reader().parse(body, parsed));
  // JsonCpp hands the names out sorted whatever their order in the text, so this checks which
  // members exist. The order in the text is checked by its first lines below.
  std::vector<std::string> names = parsed.getMemberNames();
  EXPECT_EQ(names, (std::vector<std::string>{"architecture", "build_device", "build_name", "chipset", "device_id",
                                             "gpu", "graphics_level", "height_px", "manufacturer", "max_cpu_freq",
                                             "micro_architecture", "model", "no_cores", "other_gpus", "soc_name",
                                             "total_mem", "total_storage_size", "width_px"}));
  EXPECT_EQ(body.rfind("{\n   \"architecture\" : \"0\",\n   \"build_device\" : \"0\",\n", 0), 0u) << body;
  // Sizes and the core count are numbers without quotes, while an unknown text value stays in the
  // body as "" instead of being left out.
  EXPECT_NE(body.find("\n   \"height_px\" : 750,\n"), std::string::npos) << body;
  EXPECT_NE(body.find("\n   \"graphics_level\" : \"\",\n"), std::string::npos) << body;
  EXPECT_NE(body.find("\n   \"no_cores\" : 4,\n"), std::string::npos) << body;
  EXPECT_EQ(body.substr(body.size() - 3), "\n}\n");
}

TEST_F(Refresh, InternalDebugRestartsEvery30SecondsOfFrameTime) {
  assets_.Set("GameOptions", {"", ""});
  WriteDebugFile("go.txt", R"({"d": {"enable_debug_performance": true, "enable_debug_output": true}})");
  StartOptions();
  ASSERT_TRUE(FramesUntil(9));
  Frame();
  ASSERT_EQ(FpsTracker::Instance()->measurements.count(GameOptions::kInternalDebugLabel), 1u);
  // From here on the log holds only what the counted frames write.
  log_.clear();
  // 1500 frames of 20 ms: 30 000 ms counted after the first, which counts nothing.
  for (int frame = 0; frame < 1501; ++frame) {
    nowMs_ += 20.0;
    Frame();
  }
  EXPECT_FALSE(Logged("[Fps] \"InternalDebug\": avg"));
  nowMs_ += 20.0;
  Frame();
  EXPECT_TRUE(Logged("[Fps] \"InternalDebug\": avg = 50.0, deviation = 0.00%, min = 50.0, max = 50.0, frames = 1500"));
  // Started again at once; its first tick counts nothing.
  EXPECT_EQ(FpsTracker::Instance()->measurements.at(GameOptions::kInternalDebugLabel)->frames, -1);
  // The periodic result goes to the log alone; no report file is written for it.
  EXPECT_FALSE(std::filesystem::exists(DebugFolder() / "fpsReport.txt"));
}

}  // namespace
