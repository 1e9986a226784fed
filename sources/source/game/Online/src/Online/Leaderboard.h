#pragma once
// Leaderboards: a Leaderboard mirrors one board of the leaderboard service: its top entries, the
// player's friends on it and the player's own entry, refreshed on a timer (8 minutes after a good
// refresh, 30 seconds after a bad one), and the player's score with custom fields, posted under a
// back-off until a post succeeds. Every outcome is announced as event 9 (the board's name and a
// kind: 0 refreshed, 1 score posted, 2 refresh failed and the board never had data). The
// LeaderboardMgr holds the registered boards and updates them once per frame; the game registers
// none. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "Online/Tasks/Timers.h"

struct LeaderboardEntry {
  // Reads one record; a missing member or one of another type keeps its default. The score is read
  // from any JSON number (an integer 1234 and a real 1234.0 alike), truncated and held to 0 to
  // 4294967295; the custom numbers are read from texts.
  static LeaderboardEntry Parse(const Json::Value& record);

  std::int32_t index = 0;
  std::int32_t rank = 0;
  std::string credential;
  std::string displayName;
  std::string generatedName;
  std::uint32_t score = 0;
  std::int32_t emblem = 0;
  std::int32_t stars = 0;
  std::int32_t vipLevel = 0;
  std::int32_t carId = 0;
  std::int32_t carRank = 0;
  std::int32_t boosters = 0;
};

class Leaderboard {
 public:
  static constexpr std::int32_t kEventType = 9;
  enum Kind : std::int32_t { kRefreshed = 0, kScorePosted = 1, kRefreshFailed = 2 };
  enum Lists : std::int32_t { kTopList = 1, kFriendsList = 2 };
  static constexpr std::uint32_t kWaitAfterSuccessMs = 480000;
  static constexpr std::uint32_t kWaitAfterFailureMs = 30000;

  // What a board is registered with: its first refresh is due firstRefreshMs after registration
  // (0: at once); a failed post waits postInitialMs, doubling up to postMaximumMs.
  struct Settings {
    std::string name;
    bool ascending = false;
    std::int32_t lists = kTopList | kFriendsList;
    std::int32_t limit = 50;
    bool autoRefresh = true;
    std::uint32_t firstRefreshMs = 0;
    std::uint32_t postInitialMs = 10000;
    std::uint32_t postMaximumMs = 300000;
  };

  explicit Leaderboard(const Settings& settings);
  Leaderboard(const Leaderboard&) = delete;
  Leaderboard& operator=(const Leaderboard&) = delete;

  // The frame step: a due refresh, then a requested post or the retry of a failed one.
  void Update();
  void Refresh();
  void OnRefreshed(bool success, std::int32_t code);
  void PostScore();
  void OnScorePosted(bool success, std::int32_t code);
  // Whether a refresh or a post of this board is in flight.
  bool IsBusy() const { return refreshTimer.stopped || postBackoff.busy; }

  std::string name;
  std::int32_t ascending = 0;
  std::int32_t lists = 0;
  std::int32_t limit = 0;
  Timer refreshTimer;
  BackoffTimer postBackoff;
  bool autoRefresh = true;
  std::vector<LeaderboardEntry> topEntries;
  std::vector<LeaderboardEntry> friendsEntries;
  LeaderboardEntry ownEntry;
  Json::Value topData;
  Json::Value friendsData;
  Json::Value aroundMeData;
  bool conflict = false;
  bool postRequested = false;
  // What the next post sends.
  std::string displayName;
  std::string generatedName;
  std::int32_t score = 0;
  std::uint32_t emblem = 0;
  std::uint32_t vipLevel = 0;
  std::uint32_t carRank = 0;
  std::uint32_t boosters = 0;
  std::uint32_t carId = 0;

 private:
  void Announce(std::int32_t kind) const;
};

class LeaderboardMgr {
 public:
  LeaderboardMgr();
  ~LeaderboardMgr();
  LeaderboardMgr(const LeaderboardMgr&) = delete;
  LeaderboardMgr& operator=(const LeaderboardMgr&) = delete;
  // The manager while it lives; null otherwise.
  static LeaderboardMgr* Instance();

  // Registers a board under its name; a board registered under that name before is retired (kept
  // alive until neither its refresh nor its post runs). Null is ignored.
  Leaderboard* Register(const Leaderboard::Settings& settings);
  // Retires the named board; false when there is none.
  bool Unregister(const std::string& name);
  Leaderboard* Find(const std::string& name);
  // Updates every board in name order, then releases the retired boards that are idle.
  void Update();
  std::size_t RetiredCount() const { return retired_.size(); }

 private:
  std::map<std::string, std::shared_ptr<Leaderboard>> boards_;
  std::vector<std::shared_ptr<Leaderboard>> retired_;
};
