// The social events manager: one at a time, initialised only while its three services live; its
// worker's start, pacing and join; the enciphered local store (its name, modes, key, fallback and
// the stores it refuses).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Bramlib/SocialEventsManager.h"
#include "SocialEventsStage.h"
#include "online-client/services/Keld.h"
#include "sdkutils/Xxtea.h"

namespace {

using socialtest::ParseJson;

class SocialEventsManagerTest : public socialtest::SocialEventsStage {
 protected:
  // The store text enciphered with the settings' key, written at the documents-relative name.
  void WriteStore(const std::string& name, const std::string& text) {
    std::string bytes;
    ASSERT_EQ(sdkutils::XxteaEncrypt(text, bytes, kiv::PlatformConfig::Instance().socialEventsStoreKey.data()), 0);
    WriteBytes(name, bytes);
  }
  void WriteBytes(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = Documents() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Store(const std::vector<std::string>& events, const std::string& finished = "[]") {
    std::string text = R"({"events":[)";
    for (std::size_t i = 0; i < events.size(); ++i) text += (i ? "," : "") + events[i];
    return text + R"(],"finishedEvents":)" + finished + "}";
  }
  static std::string Data(const std::string& eventJson) {
    std::string escaped;
    for (const char c : eventJson) {
      if (c == '"') escaped += '\\';
      escaped += c;
    }
    return R"({"data":")" + escaped + "\"}";
  }
  // Lets the worker restore the store and wait: a request that does nothing is served first.
  bool Settle() {
    const std::uint64_t before = Impl().ServedCount();
    Impl().PushRequest(SocialEventsRequest::Make(99, vtotv3::JsonValue(), kAnonymous));
    return WaitServed(before + 1);
  }
};

TEST_F(SocialEventsManagerTest, OneAtATimeAndInitialisedOnlyWithItsServices) {
  EXPECT_EQ(SocialEventsManager::Create(), nullptr);
  EXPECT_EQ(SocialEventsManager::GetInstance(), manager_);
  // A tracking facade already released, or no platform layer: 4 and no thread.
  EXPECT_EQ(manager_->Initialize(platform_, nyra_, std::weak_ptr<vtotv3::TrackingManager>()),
            SocialEventsManager::kServiceGone);
  EXPECT_EQ(manager_->Initialize({}, nyra_, tracking_), SocialEventsManager::kServiceGone);
  EXPECT_FALSE(manager_->IsInitialized());
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(manager_->IsInitialized());
  EXPECT_EQ(Start(), SocialEventsManagerImpl::kAlreadyRunning);
  // No store at all: nothing told, and the first request is served.
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(listener_->Calls().empty());
  manager_.reset();
  EXPECT_NE(SocialEventsManager::Create(), nullptr);
}

TEST_F(SocialEventsManagerTest, AWorkerThatCannotStartGivesACode) {
  Impl().SetThreadStarter([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  EXPECT_EQ(Start(), SocialEventsManagerImpl::kThreadNotStarted);
  EXPECT_FALSE(manager_->IsInitialized());
  // A later start with threads to be had works.
  Impl().SetThreadStarter(nullptr);
  EXPECT_EQ(Start(), 0);
}

TEST_F(SocialEventsManagerTest, DestructionWhileTheWorkerWaitsJoinsAndCancelsTheReusableRequests) {
  ASSERT_EQ(Start(), 0);
  ASSERT_TRUE(Settle());
  const NyraRequest account = Impl().AccountRequest();
  const NyraRequest write = Impl().SummaryWriteRequest();
  const NyraRequest read = Impl().SummaryReadRequest();
  manager_.reset();
  for (const NyraRequest* request : {&account, &write, &read}) {
    EXPECT_TRUE(request->IsCancelled());
    EXPECT_EQ(request->State().error, 606);
  }
}

TEST_F(SocialEventsManagerTest, PushesFromSeveralThreadsAreServedInOrderWithAPauseAfterEach) {
  for (const char* id : {"x", "y", "z"}) AddEvent(id, "started", 1);
  ASSERT_EQ(Start(), 0);
  // Pushed from several threads at once, each thread's pushes in its own order.
  std::vector<std::thread> pushers;
  for (const std::string prefix : {"p", "q"}) {
    pushers.emplace_back([this, prefix] {
      for (int i = 0; i < 3; ++i) {
        vtotv3::JsonValue ids(rapidjson::kArrayType);
        const std::string id = prefix + std::to_string(i);
        ids.PushBack(vtotv3::JsonValue(id.c_str(), vtotv3::JsonAllocator()), vtotv3::JsonAllocator());
        Impl().PushRequest(
            SocialEventsRequest::Make(SocialEventsRequest::kRequestFetchEvents, std::move(ids), kAnonymous));
      }
    });
  }
  for (std::thread& pusher : pushers) pusher.join();
  ASSERT_TRUE(WaitServed(6));
  std::vector<std::string> asked;
  for (const testkit::HttpRecord& record : RequestsUnder("/events"))
    asked.push_back(testkit::OnlineBackEnd::FormValue(record.query, "event_ids"));
  ASSERT_EQ(asked.size(), 6u);
  for (const std::string prefix : {"p", "q"}) {
    std::vector<std::string> own;
    for (const std::string& id : asked)
      if (id[0] == prefix[0]) own.push_back(id);
    EXPECT_EQ(own, (std::vector<std::string>{prefix + "0", prefix + "1", prefix + "2"}));
  }
  // One pause of 100 ms after each request, before the next.
  const auto pauses = pacing_->Pauses();
  ASSERT_GE(pauses.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(pauses[i].ms, 100);
    EXPECT_EQ(pauses[i].servedBefore, i + 1);
  }
}

TEST_F(SocialEventsManagerTest, TheStoreRoundTripsUnderTheSettingsKeyPrivately) {
  kiv::PlatformConfig::Instance().socialEventsStoreKey = {1, 2, 3, 4};
  MakeManager();
  AddEvent("a", "started", 2);
  AddEvent("b", "unstarted", 1);
  SetParticipations({"a"});
  ASSERT_EQ(Start(), 0);
  ASSERT_TRUE(ApplyConfig(R"({"events":{"advertisement":[{"id":"b"}]}})"));
  ASSERT_EQ(listener_->Calls(), (std::vector<std::string>{"added:a,b"}));

  const std::filesystem::path file = Documents() / StoreName();
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(file.parent_path().filename(), "EventConfig");
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
  // Enciphered under the key of the settings.
  const std::string bytes = ReadBytes(file);
  const std::uint32_t key[4] = {1, 2, 3, 4};
  std::string text;
  ASSERT_EQ(sdkutils::XxteaDecrypt(bytes, text, key), 0);
  EXPECT_EQ(text.substr(0, text.find('\0')),
            Store({Data(R"({"_version":2,"id":"a","name":"Event a","status":"started","event_type":2})"),
                   Data(R"({"_version":1,"id":"b","name":"Event b","status":"unstarted","event_type":0})")},
                  R"(["a"])"));

  // A new manager restores both, tells the listener, and knows the finished id.
  listener_->Clear();
  MakeManager();
  ASSERT_EQ(Start(), 0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(listener_->Calls(), (std::vector<std::string>{"added:a,b"}));
  EXPECT_EQ(Impl().EventIds(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Impl().FinishedIds(), (std::set<std::string>{"a"}));
  ASSERT_TRUE(Impl().FindEvent("b"));
  EXPECT_EQ(Impl().FindEvent("b")->GetEventType(), kTypeAdvertisement);

  // Under another key the same file loads nothing.
  listener_->Clear();
  kiv::PlatformConfig::Instance().socialEventsStoreKey = {4, 3, 2, 1};
  MakeManager();
  ASSERT_EQ(Start(), 0);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(listener_->Calls().empty());
  EXPECT_TRUE(Impl().EventIds().empty());
}

TEST_F(SocialEventsManagerTest, TheLegacyFileIsTheFallbackAndBadElementsAreSkipped) {
  WriteStore("EventsConfig",
             Store({Data(R"({"id":"a","_version":1})"), R"({"other":"x"})", R"({"data":7})", Data("not json"),
                    Data(R"([1,2])"), Data(R"({"id":"b"})"), Data(R"({"id":"a","_version":2})"), R"("loose")"},
                   R"(["f1",3,"f2"])"));
  ASSERT_EQ(Start(), 0);
  ASSERT_TRUE(Settle());
  // Both records of "a" are told; the first stays.
  EXPECT_EQ(listener_->Calls(), (std::vector<std::string>{"added:a,b,a"}));
  EXPECT_EQ(Impl().EventIds(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Impl().FindEvent("a")->Version(), 1);
  EXPECT_EQ(Impl().FinishedIds(), (std::set<std::string>{"f1", "f2"}));

  // The per-service file, when there, wins over the legacy one.
  listener_->Clear();
  WriteStore(StoreName(), Store({Data(R"({"id":"c"})")}));
  MakeManager();
  ASSERT_EQ(Start(), 0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(listener_->Calls(), (std::vector<std::string>{"added:c"}));
}

TEST_F(SocialEventsManagerTest, StoresThatAreCutOversizedOrGarbledLoadNothing) {
  const std::string text = Store({Data(R"({"id":"a","name":"a long enough name to span words"})")});
  std::string good;
  ASSERT_EQ(sdkutils::XxteaEncrypt(text, good, kiv::PlatformConfig::Instance().socialEventsStoreKey.data()), 0);
  std::string deep;
  ASSERT_EQ(sdkutils::XxteaEncrypt(std::string(100000, '['), deep,
                                   kiv::PlatformConfig::Instance().socialEventsStoreKey.data()),
            0);
  const struct {
    const char* what;
    std::string bytes;
    std::int64_t cap;
  } cases[] = {
      {"cut inside a word", good.substr(0, good.size() - 3), 1 << 20},
      {"cut by whole words", good.substr(0, good.size() - 8), 1 << 20},
      {"over the cap", good, static_cast<std::int64_t>(good.size()) - 4},
      {"shorter than two words", good.substr(0, 4), 1 << 20},
      {"nested past the limit", deep, 1 << 20},
      {"not enciphered", text + std::string(4 - text.size() % 4, ' '), 1 << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    listener_->Clear();
    kiv::PlatformConfig::Instance().socialEventsStoreCapBytes = c.cap;
    WriteBytes(StoreName(), c.bytes);
    MakeManager();
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(listener_->Calls().empty());
    EXPECT_TRUE(Impl().EventIds().empty());
  }
  // The same bytes whole and within the cap load.
  listener_->Clear();
  kiv::PlatformConfig::Instance().socialEventsStoreCapBytes = 1 << 20;
  WriteBytes(StoreName(), good);
  MakeManager();
  ASSERT_EQ(Start(), 0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(listener_->Calls(), (std::vector<std::string>{"added:a"}));
}

TEST_F(SocialEventsManagerTest, AnAddressWithSlashesAndDotsNamesOneFileInsideTheFolder) {
  const struct {
    const char* address;
    const char* name;
  } cases[] = {
      {"127.0.0.1:4433", "EventConfig/EventsConfig127%2E0%2E0%2E1%3A4433"},
      {"https://a/../../b", "EventConfig/EventsConfighttps%3A%2F%2Fa%2F%2E%2E%2F%2E%2E%2Fb"},
      {"", "EventConfig/EventsConfig"},
  };
  for (const auto& c : cases) EXPECT_EQ(SocialEventsManagerImpl::StoreFileName(c.address), c.name);

  SetParticipations({});
  AddEvent("a", "started", 1);
  ASSERT_EQ(Start(), 0);
  // Authorised first; the address then changes under the client.
  ASSERT_TRUE(Settle());
  nyra_->GetServices().Get<Nyra_Keld>()->KeldClient()->SetBaseUrl("../../x/../y");
  ASSERT_TRUE(ApplyConfig(R"({"events":{"advertisement":[{"id":"a"}]}})"));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path()))
    if (entry.is_regular_file() && entry.path().string().find("EventsConfig") != std::string::npos)
      files.push_back(std::filesystem::relative(entry.path(), Documents()).string());
  EXPECT_EQ(files, (std::vector<std::string>{"EventConfig/EventsConfig%2E%2E%2F%2E%2E%2Fx%2F%2E%2E%2Fy"}));
}

}  // namespace
