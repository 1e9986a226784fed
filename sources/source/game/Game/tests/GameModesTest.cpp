// The application mode computed from the screens' flags, the connectivity queries and the
// deferred-callback queue.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ConnectivityFakes.h"
#include "Game/DeferredCallbacks.h"
#include "Game/Game.h"
#include "GameStates/GameState.h"
#include "testkit/GameStage.h"
#include "Input/InputManager.h"
#include "testkit/LogCapture.h"

namespace {

// The tests work on a `Game` that is not started: they write its flags, mode or watcher directly
// and call the one function under test. Flags go through `UpdateAppMode` to become
// `applicationMode`, which in turn decides the input manager's menu mode and whether CRM runs.
// Connectivity queries read a watcher that a derived fixture fills with scripted readings. The
// callback queue is tested without a game: posts from one or several threads are run by `Drain` on
// the calling thread.
class GameModesTest : public testkit::GameStage {
 protected:
  Game game_;
};

struct ModeCase {
  const char* name;
  AppModeFlags flags;
  std::int32_t mode;
};

// All seven parameters are `bool`, so swapped arguments would still compile. The order must match
// the column header above the table.
AppModeFlags Flags(bool popUp, bool countdown, bool cinematic, bool gameplay, bool loading, bool menu, bool scripted) {
  AppModeFlags f;
  f.popUp = popUp;
  f.countdown = countdown;
  f.cinematic = cinematic;
  f.gameplay = gameplay;
  f.loading = loading;
  f.menu = menu;
  f.scripted = scripted;
  return f;
}

// The rows fix the precedence. A cinematic or countdown beats gameplay and the scripted flag,
// giving 3 or 9, and a pop-up beats a cinematic, giving 6. Gameplay shifts the menu modes: a menu
// is 5 alone and 7 in gameplay, while a pop-up gives 6 outside gameplay and 8 in it, with or
// without the menu flag.
TEST_F(GameModesTest, TheModeFollowsTheScreensFlags) {
  //                                          popUp  count  cine   play   load   menu   script
  const ModeCase cases[] = {
      {"nothing", Flags(false, false, false, false, false, false, false), 0},
      {"scripted", Flags(false, false, false, false, false, false, true), 1},
      {"cinematic over gameplay", Flags(false, false, true, true, false, false, true), 3},
      {"gameplay", Flags(false, false, false, true, false, false, false), 4},
      {"countdown over gameplay", Flags(false, true, false, true, false, false, true), 9},
      {"menu", Flags(false, false, false, false, false, true, false), 5},
      {"menu with pop-up", Flags(true, false, false, false, false, true, false), 6},
      {"pop-up alone", Flags(true, false, false, false, false, false, false), 6},
      {"menu in gameplay", Flags(false, false, false, true, false, true, false), 7},
      {"menu with pop-up in gameplay", Flags(true, false, false, true, false, true, false), 8},
      {"pop-up in gameplay", Flags(true, false, false, true, false, false, false), 8},
      {"pop-up over a cinematic", Flags(true, false, true, false, false, false, false), 6},
  };
  for (const ModeCase& c : cases) {
    // The same game goes through all rows and its flags are replaced as a whole, so a mode that
    // depended on the previous row would show up as a failure.
    game_.appModeFlags = c.flags;
    game_.UpdateAppMode();
    EXPECT_EQ(game_.applicationMode, c.mode) << c.name;
  }
}

// Loading is the one mode that changes its own input: the update erases the six other flags in the
// game, not just their effect on the result.
TEST_F(GameModesTest, LoadingWinsAndClearsTheOtherFlags) {
  game_.appModeFlags = Flags(true, true, true, true, true, true, true);
  game_.UpdateAppMode();
  EXPECT_EQ(game_.applicationMode, Game::kAppModeLoading);
  const AppModeFlags& f = game_.appModeFlags;
  EXPECT_TRUE(f.loading);
  EXPECT_FALSE(f.popUp || f.countdown || f.cinematic || f.gameplay || f.menu || f.scripted);
  // The loading screen ends: nothing of the screens it replaced comes back.
  game_.appModeFlags.loading = false;
  // With only `loading` lowered, the result is `kAppModeNone` because the others were erased. Had
  // they survived, the countdown, pop-up or menu would give another mode here.
  game_.UpdateAppMode();
  EXPECT_EQ(game_.applicationMode, Game::kAppModeNone);
}

TEST_F(GameModesTest, TheInputManagerIsInMenuModeOnlyInModeFive) {
  // The manager is not handed to the game; `UpdateAppMode` finds it by itself. It therefore has to
  // exist before the first update.
  InputManager input;
  game_.appModeFlags.menu = true;
  game_.UpdateAppMode();
  EXPECT_TRUE(input.menuMode);
  // The menu flag stays set, so the mode goes from 5 to 6 and menu mode is switched off although a
  // menu is still present.
  game_.appModeFlags.popUp = true;
  game_.UpdateAppMode();
  EXPECT_FALSE(input.menuMode);
}

TEST_F(GameModesTest, CrmRunsInLoadingAndTheMenuModesOnly) {
  for (std::int32_t mode = 0; mode <= 9; ++mode) {
    // The mode is written directly, without `UpdateAppMode`, so the answer depends on the number
    // alone. Modes 2 and 5 to 8 give true; 0, 1, 3, 4 and 9 give false.
    game_.applicationMode = mode;
    const bool expected = mode == 2 || (mode >= 5 && mode <= 8);
    EXPECT_EQ(game_.AppModeRunsCrm(), expected) << mode;
  }
}

TEST_F(GameModesTest, BackRefusalIsLogged) {
  // The capture has to be in place before the call whose message it should hold.
  testkit::LogCapture log;
  GameState::LogBackNotAllowed();
  EXPECT_TRUE(log.Contains("You cannot go back at this stage."));
}

class GameConnectivityTest : public GameModesTest {
 protected:
  // `ScriptedWatcher` fills in `provider_` while the game takes the watcher. This is done in the
  // constructor body because the member's `nullptr` initializer runs before it and so cannot
  // overwrite the pointer.
  GameConnectivityTest() { game_.connectivityWatcher = ScriptedWatcher(provider_); }
  // Both pointers are dereferenced without a check, so a test that calls this must keep the
  // watcher the constructor installed.
  void Set(bool wifi, bool internet) { SetConnectivity(*game_.connectivityWatcher, *provider_, wifi, internet); }
  ScriptedReachability* provider_ = nullptr;
};

TEST_F(GameConnectivityTest, EachKindReadsItsFlags) {
  struct Case {
    bool wifi, internet;
    // Kind 4 is outside the known kinds and must answer false even when both connections are up.
    bool kinds[5];  // 0 Wi-Fi, 1 internet, 2 either, 3 both, 4 unknown
  };
  const Case cases[] = {
      {false, false, {false, false, false, false, false}},
      {true, false, {true, false, true, false, false}},  // kind 2 answers true, kind 3 false
      {false, true, {false, true, true, false, false}},
      {true, true, {true, true, true, true, false}},
  };
  for (const Case& c : cases) {
    Set(c.wifi, c.internet);
    // The watcher's own flags are checked first, so a wrong answer below points to the game's
    // query and not to the setup.
    ASSERT_EQ(game_.connectivityWatcher->IsWiFi(), c.wifi);
    ASSERT_EQ(game_.connectivityWatcher->IsInternet(), c.internet);
    for (std::int32_t kind = 0; kind < 5; ++kind)
      EXPECT_EQ(game_.IsConnectionAvailable(kind, false), c.kinds[kind]) << c.wifi << c.internet << " kind " << kind;
  }
}

TEST_F(GameConnectivityTest, ForceReadsTheWatcherNowAndSaysItIsSlow) {
  Set(false, false);
  {
    // The readings are replaced under the provider's mutex, and the scope releases it before the
    // queries, since the forced one has to read the provider.
    std::lock_guard<std::mutex> lock(provider_->mutex);
    provider_->readings = {kWiFiReading};
  }
  // Without force the answer comes from the state the watcher already holds, so the new reading is
  // not seen yet. The forced call takes it in, and a `kWiFiReading` is enough to make the internet
  // kind true.
  EXPECT_FALSE(game_.IsConnectionAvailable(Game::kConnectionInternet, false));
  // The capture starts after the unforced query, so the slow-check message can only come from the
  // forced one.
  testkit::LogCapture log;
  EXPECT_TRUE(game_.IsConnectionAvailable(Game::kConnectionInternet, true));
  EXPECT_TRUE(log.Contains("[Game] Game::InternetConnectionForceCheck (do not use in every frame due to low fps!)"));
}

// This uses the plain fixture, which installs no watcher. Even a forced check must then answer
// false instead of reaching for one.
TEST_F(GameModesTest, WithoutAWatcherNoConnectionIsAvailable) {
  for (std::int32_t kind = 0; kind < 4; ++kind) EXPECT_FALSE(game_.IsConnectionAvailable(kind, true)) << kind;
}

// The deferred-callback queue.
struct Calls {
  std::vector<std::string> seen;
  // Needed only by `PostFollower`; tests that post just `Record` leave it null.
  DeferredCallbacks* queue = nullptr;
};

// `Post` takes the context right after the callback, but the callback receives it last. An entry
// posted with 1, "a" and 10 is recorded as "a:1:10".
void Record(std::int32_t first, const std::string& text, std::int32_t second, void* context) {
  static_cast<Calls*>(context)->seen.push_back(text + ":" + std::to_string(first) + ":" + std::to_string(second));
}

// Posts one follower while it runs, through the queue it is run by.
void PostFollower(std::int32_t first, const std::string& text, std::int32_t second, void* context) {
  Calls* calls = static_cast<Calls*>(context);
  Record(first, text, second, context);
  // Started with 1 and "x", the chain posts 2 with "x+" and 3 with "x++", then stops. When the
  // last one runs nothing else is waiting, so a count of at least 1 means the running entry is
  // still counted until it returns.
  if (first < 3) calls->queue->Post(&PostFollower, context, first + 1, text + "+", second);
  // The queue is not locked here: the callback can read its count.
  EXPECT_GE(calls->queue->Outstanding(), 1);
}

TEST(DeferredCallbacksTest, ADrainRunsEntriesInOrderWithTheirArguments) {
  DeferredCallbacks queue;
  Calls calls;
  queue.Post(&Record, &calls, 1, "a", 10);
  // An entry without a callback is dropped when posted, so the count below is 2 and not 3.
  queue.Post(nullptr, &calls, 9, "ignored", 9);
  queue.Post(&Record, &calls, 2, "b", 20);
  EXPECT_EQ(queue.Outstanding(), 2);
  queue.Drain();
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"a:1:10", "b:2:20"}));
  EXPECT_EQ(queue.Outstanding(), 0);
  // A second drain finds nothing: entries run once and are not kept.
  queue.Drain();
  EXPECT_EQ(calls.seen.size(), 2u);
}

// One `Drain` runs until the queue is empty, including what its callbacks add. Running "x" posts
// "x+" behind the waiting "y", and "x+" then posts "x++", which gives the order expected below.
TEST(DeferredCallbacksTest, ADrainRunsCallbacksPostedDuringIt) {
  DeferredCallbacks queue;
  Calls calls;
  calls.queue = &queue;
  queue.Post(&PostFollower, &calls, 1, "x", 7);
  queue.Post(&Record, &calls, 0, "y", 8);
  queue.Drain();
  // The follower is queued behind the entries already waiting.
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"x:1:7", "y:0:8", "x+:2:7", "x++:3:7"}));
  EXPECT_EQ(queue.Outstanding(), 0);
}

TEST(DeferredCallbacksTest, PostsFromOtherThreadsAllRunOnTheDrainingThread) {
  DeferredCallbacks queue;
  struct Count {
    // A plain `int` is enough, because the callbacks run one after another on the draining thread
    // and not on the threads that post them.
    int runs = 0;
    std::thread::id where;
  } count;
  // The lambda captures nothing, so it can be used as a plain function pointer; its state comes
  // through `context`.
  auto callback = [](std::int32_t, const std::string&, std::int32_t, void* context) {
    Count* c = static_cast<Count*>(context);
    ++c->runs;
    EXPECT_EQ(std::this_thread::get_id(), c->where);
  };
  count.where = std::this_thread::get_id();
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&queue, &count, callback, t] {
      for (int i = 0; i < 100; ++i) queue.Post(callback, &count, i, "t", t);
    });
  // Joining first means all 4 x 100 posts are in the queue before the drain, so one drain must
  // give exactly 400 runs.
  for (std::thread& t : posters) t.join();
  queue.Drain();
  EXPECT_EQ(count.runs, 400);
  EXPECT_EQ(queue.Outstanding(), 0);
}

}  // namespace
