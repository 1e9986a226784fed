// Leaderboards against a board service on the loopback back end: what a refresh asks for, the
// waits after success, failure and conflict, the announced kinds, the posted fields, posts kept as
// better scores and posts retried until the back end recovers; and the entry reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Events/EventDispatcher.h"
#include "Online/Leaderboard.h"
#include "testkit/OnlineClientFixture.h"
#include "online-client/core/Nyra.h"
#include "testkit/SecretsCheck.h"
#include "vtwebtools/Json.h"

namespace {

using online_game_test::OnlineClientTest;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

// Records the leaderboard events it sees.
struct BoardListener : EventListener {
  bool HandleEvent(EventRecord& event) override {
    if (event.type == Leaderboard::kEventType) seen.emplace_back(event.name, event.kind);
    return false;
  }
  std::vector<std::pair<std::string, std::int32_t>> seen;
};

// The board service: the test seeds each list's answer and the post's status, and reads what was
// asked and posted.
class BoardService {
 public:
  explicit BoardService(OnlineBackEnd& backend) {
    backend.OnServiceUnder("/leaderboards/", "", [this](const HttpRecord& record, const OnlineBackEnd::Grant&) {
      std::lock_guard<std::mutex> lock(mutex_);
      paths_.push_back(record.method + " " + record.path);
      const std::string base = "/leaderboards/desc/weekly";
      if (record.method == "POST" && record.path == base + "/me") {
        posts_.push_back(OnlineBackEnd::FormFields(record.body));
        return HttpReply::Text(postStatus_, "{}", "application/json");
      }
      Json::Value answer(Json::objectValue);
      if (record.path == base)
        answer["data"] = top_;
      else if (record.path == base + "/me/friends")
        answer["data"] = friends_;
      else if (record.path == base + "/me")
        answer["data"] = me_;
      else
        return HttpReply::Text(404, "no board");
      return HttpReply::Text(200, vtwebtools::JsonWriter::CompactText(answer), "application/json");
    });
  }
  void Seed(const char* top, const char* friends, const char* me) {
    std::lock_guard<std::mutex> lock(mutex_);
    vtwebtools::JsonReader::Parse(top_, top);
    vtwebtools::JsonReader::Parse(friends_, friends);
    vtwebtools::JsonReader::Parse(me_, me);
  }
  void SetPostStatus(int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    postStatus_ = status;
  }
  std::vector<std::string> TakePaths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(paths_, {});
  }
  std::vector<std::vector<std::pair<std::string, std::string>>> Posts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return posts_;
  }

 private:
  std::mutex mutex_;
  Json::Value top_{Json::arrayValue}, friends_{Json::arrayValue}, me_{Json::arrayValue};
  int postStatus_ = 200;
  std::vector<std::string> paths_;
  std::vector<std::vector<std::pair<std::string, std::string>>> posts_;
};

class LeaderboardTest : public OnlineClientTest {
 protected:
  void SetUp() override {
    OnlineClientTest::SetUp();
    backend_.SetAddress("leaderboard", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    EventDispatcher::SetMain(&dispatcher_);
    dispatcher_.AddListener(listener_.get(), listener_, 0);
  }
  void TearDown() override {
    EventDispatcher::SetMain(nullptr);
    OnlineClientTest::TearDown();
  }
  Leaderboard& Board(std::int32_t lists) {
    Leaderboard::Settings settings;
    settings.name = "weekly";
    settings.lists = lists;
    settings.limit = 10;
    return *boards_.Register(settings);
  }
  // Frames (the boards, the job manager, the client's deliveries), each moving the online clock by
  // stepMs, until the condition holds; false after ten seconds of real time.
  template <typename Condition>
  bool Frames(Condition done, std::int64_t stepMs = 0) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      clock_.Advance(stepMs);
      boards_.Update();
      jobs_.Update(16);
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
    return true;
  }
  std::size_t Events() const { return listener_->seen.size(); }
  std::pair<std::string, std::int32_t> LastEvent() const { return listener_->seen.back(); }
  bool Idle() { return jobs_.QueueCount() == 0; }

  EventDispatcher dispatcher_;
  std::shared_ptr<BoardListener> listener_ = std::make_shared<BoardListener>();
  LeaderboardMgr boards_;
  BoardService service_{backend_};
};

TEST_F(LeaderboardTest, ARefreshReadsItsListsAndWaitsEightMinutesAfterSuccess) {
  service_.Seed(R"([{"rank": 1, "index": 0, "credential": "anonymous:a", "display_name": "A", "score": 900,
                     "_emblem": "3", "_carId": "12"},
                    {"rank": 2, "index": 1, "display_name": "B", "score": 800.0}])",
                R"([{"rank": 1, "display_name": "F", "score": 5}])",
                R"([{"rank": 7, "display_name": "Me", "score": 1234, "_stars": "40", "_vipLevel": "2"}])");
  Leaderboard& board = Board(Leaderboard::kTopList | Leaderboard::kFriendsList);
  ASSERT_TRUE(Frames([&] { return Events() == 1; }));
  EXPECT_EQ(LastEvent(), std::make_pair(std::string("weekly"), std::int32_t{Leaderboard::kRefreshed}));
  EXPECT_EQ(service_.TakePaths(),
            (std::vector<std::string>{"GET /leaderboards/desc/weekly", "GET /leaderboards/desc/weekly/me/friends",
                                      "GET /leaderboards/desc/weekly/me"}));
  ASSERT_EQ(board.topEntries.size(), 2u);
  EXPECT_EQ(board.topEntries[0].displayName, "A");
  EXPECT_EQ(board.topEntries[0].score, 900u);
  EXPECT_EQ(board.topEntries[0].emblem, 3);
  EXPECT_EQ(board.topEntries[0].carId, 12);
  EXPECT_EQ(board.topEntries[1].score, 800u);
  ASSERT_EQ(board.friendsEntries.size(), 1u);
  EXPECT_EQ(board.ownEntry.rank, 7);
  EXPECT_EQ(board.ownEntry.score, 1234u);  // an integer score is read as it stands
  EXPECT_EQ(board.ownEntry.stars, 40);
  EXPECT_EQ(board.refreshTimer.duration, Leaderboard::kWaitAfterSuccessMs);
  EXPECT_TRUE(board.topData.isNull());  // the tasks' outputs are emptied after each refresh

  // The next refresh comes 480 s later, not before.
  ASSERT_TRUE(Frames([&] { return Idle(); }));
  clock_.Advance(479'999);
  boards_.Update();
  EXPECT_TRUE(Idle());
  clock_.Advance(1);
  service_.Seed("[]", "[]", "[]");  // an empty own page keeps the own entry
  ASSERT_TRUE(Frames([&] { return Events() == 2; }));
  EXPECT_EQ(board.ownEntry.score, 1234u);
  EXPECT_TRUE(board.topEntries.empty());
}

TEST_F(LeaderboardTest, WithoutListsOnlyTheOwnEntryIsAskedFor) {
  service_.Seed("[]", "[]", R"([{"rank": 3, "score": 10}])");
  Leaderboard& board = Board(0);
  ASSERT_TRUE(Frames([&] { return Events() == 1; }));
  EXPECT_EQ(service_.TakePaths(), (std::vector<std::string>{"GET /leaderboards/desc/weekly/me"}));
  EXPECT_EQ(board.ownEntry.rank, 3);
}

TEST_F(LeaderboardTest, FailuresAndConflictsWaitThirtySecondsAndAnnounceByTheBoardsHistory) {
  // Never refreshed, the service failing: the refresh's task is retried, then the board says 2.
  backend_.FailUnder("/leaderboards/", OnlineBackEnd::Fault(503));
  Leaderboard& board = Board(0);
  ASSERT_TRUE(Frames([&] { return Events() == 1; }, 500));
  EXPECT_EQ(LastEvent().second, Leaderboard::kRefreshFailed);
  EXPECT_EQ(board.refreshTimer.duration, Leaderboard::kWaitAfterFailureMs);
  EXPECT_FALSE(board.conflict);
  // A conflict counts as data: kind 0, the board in conflict, still 30 s.
  backend_.ClearFault("/leaderboards/");
  backend_.FailUnder("/leaderboards/", OnlineBackEnd::Fault(409));
  clock_.Advance(30'000);
  ASSERT_TRUE(Frames([&] { return Events() == 2; }));
  EXPECT_EQ(LastEvent().second, Leaderboard::kRefreshed);
  EXPECT_TRUE(board.conflict);
  EXPECT_EQ(board.refreshTimer.duration, Leaderboard::kWaitAfterFailureMs);
  // Once the board had data, a later failure still announces 0.
  backend_.ClearFault("/leaderboards/");
  backend_.FailUnder("/leaderboards/", OnlineBackEnd::Fault(503));
  clock_.Advance(30'000);
  ASSERT_TRUE(Frames([&] { return Events() == 3; }, 500));
  EXPECT_EQ(LastEvent().second, Leaderboard::kRefreshed);
  EXPECT_FALSE(board.conflict);
}

TEST_F(LeaderboardTest, PostsSendTheirFieldsCountAKeptScoreAsPostedAndRetryUntilTheBackEndRecovers) {
  Leaderboard::Settings settings;
  settings.name = "weekly";
  settings.autoRefresh = false;
  settings.postInitialMs = 10'000;
  settings.postMaximumMs = 20'000;
  Leaderboard& board = *boards_.Register(settings);
  board.displayName = "Runner";
  board.generatedName = "Runner#12";
  board.score = 4321;
  board.emblem = 7;
  board.vipLevel = 0;
  board.postRequested = true;
  ASSERT_TRUE(Frames([&] { return Events() == 1; }));
  EXPECT_EQ(LastEvent().second, Leaderboard::kScorePosted);
  auto posts = service_.Posts();
  ASSERT_EQ(posts.size(), 1u);
  std::map<std::string, std::string> fields(posts[0].begin(), posts[0].end());
  EXPECT_EQ(fields["score"], "4321");
  EXPECT_EQ(fields["display_name"], "Runner");
  EXPECT_EQ(fields["replace_score_if"], "higher");
  EXPECT_EQ(fields["_emblem"], "7");
  EXPECT_EQ(fields["_generatedName"], "Runner#12");
  EXPECT_EQ(fields["_vipLevel"], "0");
  EXPECT_EQ(fields.count("_carRank") + fields.count("_boosters") + fields.count("_carId"), 0u);

  // The service keeps a better score (409): posted all the same.
  service_.SetPostStatus(409);
  board.carId = 5;
  board.postRequested = true;
  ASSERT_TRUE(Frames([&] { return Events() == 2; }));
  EXPECT_EQ(LastEvent().second, Leaderboard::kScorePosted);
  posts = service_.Posts();
  ASSERT_EQ(posts.size(), 2u);
  fields = std::map<std::string, std::string>(posts[1].begin(), posts[1].end());
  EXPECT_EQ(fields["_carId"], "5");

  // A failing service: the post's task gives up after its retries, the board waits its back-off
  // and posts again, until the back end recovers.
  service_.SetPostStatus(200);
  backend_.FailUnder("/leaderboards/", OnlineBackEnd::Fault(503));
  board.postRequested = true;
  ASSERT_TRUE(Frames([&] { return board.postBackoff.armed; }, 500));
  const std::size_t failedAttempts = backend_.Hits("/leaderboards/desc/weekly/me");
  EXPECT_GE(failedAttempts, 4u);
  ASSERT_TRUE(Frames([&] { return backend_.Hits("/leaderboards/desc/weekly/me") > failedAttempts; }, 500));
  backend_.ClearFault("/leaderboards/");
  ASSERT_TRUE(Frames([&] { return Events() == 3; }, 500));
  EXPECT_EQ(LastEvent().second, Leaderboard::kScorePosted);
  EXPECT_EQ(board.postBackoff.attempt, 0);
  EXPECT_FALSE(board.postBackoff.armed);
}

TEST_F(LeaderboardTest, UnderTheFaultPlanEveryQueueEndsAndNoSecretShows) {
  testkit::SecretsCheck secrets;
  secrets.Watch(backend_);
  service_.Seed(R"([{"rank": 1, "score": 900}])", "[]", R"([{"rank": 1, "score": 900}])");
  Leaderboard::Settings settings;
  settings.name = "weekly";
  settings.postInitialMs = 2000;
  settings.postMaximumMs = 4000;
  Leaderboard& board = *boards_.Register(settings);
  board.displayName = "Runner";
  board.score = 900;
  ASSERT_TRUE(Frames([&] { return Events() == 1 && Idle(); }));  // a first good refresh
  struct Case {
    const char* what;
    OnlineBackEnd::Fault fault;
    bool recovers;  // a retry of the task gets through
  };
  const Case cases[] = {
      {"a token expired mid-run", OnlineBackEnd::Fault::ExpiredToken().Times(1), true},
      {"a cut JSON answer", OnlineBackEnd::Fault::MalformedJson().Times(1), true},
      {"an answer that is no object", OnlineBackEnd::Fault::NotObject().Times(1), true},
      {"two failures", OnlineBackEnd::Fault(503).Times(2), true},
      {"a server named otherwise", OnlineBackEnd::Fault::WrongName().Times(1), true},
      {"a held answer", OnlineBackEnd::Fault::Hold().Times(1), true},
      {"a service that stays down", OnlineBackEnd::Fault(503), false},
  };
  for (const Case& c : cases) {
    const std::size_t grants = backend_.Grants().size();
    backend_.FailUnder("/leaderboards/", c.fault);
    const std::size_t before = Events();
    board.refreshTimer.Expire();
    board.postRequested = true;
    int frames = 0;
    // Every queue ends: the refresh announces itself, the post is posted or waits its back-off.
    // While the service stays down both go round for good, each on its own timer: the refresh
    // every 30 s, the post after a back-off of a few seconds. Here the online clock moves 500 ms a
    // frame while a transfer takes real time (a tick of the HTTP layer), so those waits last only a
    // few frames and the two are idle together only when their last transfers happen to end in
    // the same tick; once one runs a tick behind the other they can alternate for good. Such a
    // row waits for each queue's own end instead: the refresh announced, the post under its
    // back-off.
    const auto queuesEnded = [&] {
      if (!c.recovers) return Events() > before && !board.postBackoff.busy && board.postBackoff.armed;
      return Idle() && !board.IsBusy() && Events() > before;
    };
    ASSERT_TRUE(Frames(
        [&] {
          if (++frames == 20) backend_.ReleaseHeld();
          return frames > 1 && queuesEnded();
        },
        500))
        << c.what;
    const auto kindsSince = [&] {
      std::vector<std::int32_t> kinds;
      for (std::size_t i = before; i < Events(); ++i) kinds.push_back(listener_->seen[i].second);
      std::sort(kinds.begin(), kinds.end());
      return kinds;
    };
    if (c.recovers) {
      ASSERT_TRUE(Frames([&] { return Events() >= before + 2 && Idle(); }, 500)) << c.what;
      // The post is posted once. The refresh announces itself at least once: when the fault took
      // the refresh rather than the post, and a whole failed refresh came round again after its
      // 30 s (60 frames, a few seconds on a loaded machine) before the post ended, it announced
      // twice.
      const std::vector<std::int32_t> kinds = kindsSince();
      EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Leaderboard::kScorePosted), 1) << c.what;
      EXPECT_GE(std::count(kinds.begin(), kinds.end(), Leaderboard::kRefreshed), 1) << c.what;
      EXPECT_TRUE(std::all_of(kinds.begin(), kinds.end(), [](std::int32_t k) {
        return k == Leaderboard::kRefreshed || k == Leaderboard::kScorePosted;
      })) << c.what;
      EXPECT_FALSE(board.postBackoff.armed) << c.what;
    } else {
      // The owner's failure paths: the board (which had data) announces its refresh as 0 and its
      // post waits under the back-off (the refresh may have come round again in the meantime).
      const std::vector<std::int32_t> kinds = kindsSince();
      EXPECT_FALSE(kinds.empty()) << c.what;
      EXPECT_TRUE(std::all_of(kinds.begin(), kinds.end(), [](std::int32_t k) { return k == Leaderboard::kRefreshed; }))
          << c.what;
      EXPECT_TRUE(board.postBackoff.armed) << c.what;
    }
    if (std::string(c.what) == "a token expired mid-run") {
      EXPECT_GT(backend_.Grants().size(), grants);  // the retry authorised anew
    }
    backend_.ClearFault("/leaderboards/");
    ASSERT_TRUE(Frames([&] { return Idle() && !board.IsBusy() && !board.postBackoff.armed; }, 500)) << c.what;
  }
  EXPECT_TRUE(secrets.Leaks().empty());
}

TEST(LeaderboardEntryTest, FieldsAreReadOnlyFromTheirTypes) {
  struct Case {
    const char* json;
    std::uint32_t score;
    std::int32_t rank;
    std::int32_t boosters;
  };
  const Case cases[] = {
      {R"({"score": 1234})", 1234, 0, 0},
      {R"({"score": 1234.0})", 1234, 0, 0},
      {R"({"score": 1234.9, "rank": 2.5})", 1234, 0, 0},
      {R"({"score": "1234", "rank": "3"})", 0, 0, 0},
      {R"({"score": -5, "rank": -1})", 0, -1, 0},
      {R"({"score": 1e12})", 4294967295u, 0, 0},
      {R"({"score": true, "_boosters": 3})", 0, 0, 0},
      {R"({"_boosters": "17x"})", 0, 0, 17},
      {R"({"_boosters": "99999999999"})", 0, 0, 2147483647},
      {R"([1, 2])", 0, 0, 0},
  };
  for (const Case& c : cases) {
    Json::Value record;
    ASSERT_EQ(vtwebtools::JsonReader::Parse(record, c.json), 0) << c.json;
    const LeaderboardEntry entry = LeaderboardEntry::Parse(record);
    EXPECT_EQ(entry.score, c.score) << c.json;
    EXPECT_EQ(entry.rank, c.rank) << c.json;
    EXPECT_EQ(entry.boosters, c.boosters) << c.json;
  }
}

TEST(LeaderboardMgrTest, AReplacedBoardStaysAliveUntilItsWorkEnds) {
  OnlineJobMgr jobs;
  LeaderboardMgr boards;
  Leaderboard::Settings settings;
  settings.name = "weekly";
  Leaderboard* first = boards.Register(settings);
  boards.Update();  // its first refresh starts (no client: it fails at its first attempt, later)
  EXPECT_TRUE(first->IsBusy());
  Leaderboard* second = boards.Register(settings);
  EXPECT_NE(first, second);
  EXPECT_EQ(boards.Find("weekly"), second);
  boards.Update();
  EXPECT_EQ(boards.RetiredCount(), 1u);  // the first's refresh still runs
  first->OnRefreshed(false, 811);        // its queue's end
  boards.Update();
  EXPECT_EQ(boards.RetiredCount(), 0u);
  EXPECT_TRUE(boards.Unregister("weekly"));
  EXPECT_FALSE(boards.Unregister("weekly"));
}

}  // namespace
