#pragma once
// The leaderboard tasks: the board's top page, the player's friends on it and the page around the
// player's own entry (404 is an empty board, not a failure; a success hands the first answer's
// "data" array over), and the post of a score with custom fields (409, the service kept a better
// score, counts as posted).
#include <cstdint>
#include <map>
#include <string>

#include <json/value.h>

#include "Online/Tasks/OnlineTask.h"

// The answer's entries: the "data" member of the first record when that record is an object (or
// null) and the member an array (or null); false and nothing when the answer has no such member.
bool ExtractLeaderboardData(const std::vector<Json::Value>& responses, Json::Value& data);

class LeaderboardReadTask : public NyraRequestTask {
 public:
  bool IsSucceeded() const override { return resultCode_ == 0 || resultCode_ == NyraResult::kNotFound; }
  void OnFinished() override;

 protected:
  LeaderboardReadTask(const char* nameText, const std::string& board, bool descending, std::int32_t limit,
                      Json::Value* output);
  // The parameters every read sends.
  NyraRequest ReadRequest();

  std::string board_;
  bool descending_;
  std::int32_t limit_;
  Json::Value* output_;
};

class TaskGetLeaderboardTop : public LeaderboardReadTask {
 public:
  TaskGetLeaderboardTop(const std::string& board, bool descending, std::int32_t limit, Json::Value* output);
  void Execute() override;
};

class TaskGetLeaderboardFriends : public LeaderboardReadTask {
 public:
  TaskGetLeaderboardFriends(const std::string& board, bool descending, std::int32_t limit, Json::Value* output);
  void Execute() override;
};

class TaskGetLeaderboardAroundMe : public LeaderboardReadTask {
 public:
  TaskGetLeaderboardAroundMe(const std::string& board, bool descending, std::int32_t limit, Json::Value* output);
  void Execute() override;
};

class TaskPostLeaderboardScore : public NyraRequestTask {
 public:
  TaskPostLeaderboardScore(std::int32_t accountType, const std::string& board, bool descending,
                           const std::string& displayName, std::int32_t score,
                           std::map<std::string, std::string> customFields);
  void Execute() override;
  void OnFinished() override {}
  bool IsSucceeded() const override { return resultCode_ == 0 || resultCode_ == 409; }

 private:
  std::string board_;
  bool descending_;
  std::string displayName_;
  std::int32_t score_;
  std::map<std::string, std::string> customFields_;
};
