/*
 * Builds the leaderboard requests and unpacks their answers. The three reads take their common
 * parameters from ReadRequest, and each Execute picks its own service call; once the answer is in
 * responses_ and the task has ended, OnFinished copies the entries out through
 * ExtractLeaderboardData. The score post fills its own request and hands nothing back but its
 * result code.
 */
#include "Online/Tasks/Impl/LeaderboardTasks.h"

#include <utility>

#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Sorvel.h"

// Only the first record is looked at, and data is written only when true is returned, so a
// caller's value survives an answer of the wrong shape. A first record of {"data": null} gives
// true and a null value; {"data": {}} gives false.
bool ExtractLeaderboardData(const std::vector<Json::Value>& responses, Json::Value& data) {
  if (responses.empty()) return false;
  const Json::Value& first = responses.front();
  // JsonCpp's isMember may only be asked of an object or null, so other kinds are turned away
  // first. A null record passes here but fails the next test, having no members.
  if (!first.isObject() && !first.isNull()) return false;
  if (!first.isMember("data")) return false;
  const Json::Value& member = first["data"];
  if (!member.isArray() && !member.isNull()) return false;
  data = member;
  return true;
}

// The output is a plain pointer that is written when the task ends, so a non-null one has to stay
// valid until then.
LeaderboardReadTask::LeaderboardReadTask(const char* nameText, const std::string& board, bool descending,
                                         std::int32_t limit, Json::Value* output)
    : NyraRequestTask(nameText + board, 20), board_(board), descending_(descending), limit_(limit), output_(output) {}

void LeaderboardReadTask::OnFinished() {
  // A 404 also ends as kDone and gets this far; if no "data" member is found, the output keeps its
  // old content.
  if (state_ != kDone || !output_) return;
  Json::Value data;
  if (ExtractLeaderboardData(responses_, data)) *output_ = data;
}

NyraRequest LeaderboardReadTask::ReadRequest() {
  NyraRequest request = MakeRequest();
  Json::Value& params = request.State().params;
  params["accountType"] = accountType_;
  params["name"] = board_;
  // The service's flag runs the other way round: a descending board sends false, an ascending one
  // true.
  params["sort"] = !descending_;
  params["limit"] = limit_;
  return request;
}

TaskGetLeaderboardTop::TaskGetLeaderboardTop(const std::string& board, bool descending, std::int32_t limit,
                                             Json::Value* output)
    : LeaderboardReadTask("GetLeaderboardTop ", board, descending, limit, output) {}

void TaskGetLeaderboardTop::Execute() {
  // Send calls the lambda before it returns, so capturing this raises no question of lifetime.
  Send([this](Nyra& client) {
    NyraRequest request = ReadRequest();
    request.State().params["offset"] = 0;
    return client.GetServices().Get<Nyra_Sorvel>()->HandleGetLeaderboardPage(request);
  });
}

TaskGetLeaderboardFriends::TaskGetLeaderboardFriends(const std::string& board, bool descending, std::int32_t limit,
                                                     Json::Value* output)
    : LeaderboardReadTask("GetLeaderboardFriends ", board, descending, limit, output) {}

void TaskGetLeaderboardFriends::Execute() {
  Send([this](Nyra& client) {
    NyraRequest request = ReadRequest();
    request.State().params["offset"] = 0;
    return client.GetServices().Get<Nyra_Sorvel>()->HandleGetLeaderboardFriends(request);
  });
}

TaskGetLeaderboardAroundMe::TaskGetLeaderboardAroundMe(const std::string& board, bool descending, std::int32_t limit,
                                                       Json::Value* output)
    : LeaderboardReadTask("GetLeaderboardAroundMe ", board, descending, limit, output) {}

void TaskGetLeaderboardAroundMe::Execute() {
  Send([this](Nyra& client) {
    NyraRequest request = ReadRequest();
    // Unlike the other two reads, this one sends no offset.
    return client.GetServices().Get<Nyra_Sorvel>()->HandleGetLeaderboardAroundMe(request);
  });
}

TaskPostLeaderboardScore::TaskPostLeaderboardScore(std::int32_t accountType, const std::string& board, bool descending,
                                                   const std::string& displayName, std::int32_t score,
                                                   std::map<std::string, std::string> customFields)
    : NyraRequestTask("PostLeaderboardScore " + board, accountType),
      board_(board),
      descending_(descending),
      displayName_(displayName),
      score_(score),
      customFields_(std::move(customFields)) {}

void TaskPostLeaderboardScore::Execute() {
  Send([this](Nyra& client) {
    NyraRequest request = MakeRequest();
    Json::Value& params = request.State().params;
    params["accountType"] = accountType_;
    params["name"] = board_;
    params["sort"] = !descending_;
    params["display_name"] = displayName_;
    params["score"] = score_;
    // Has to agree with the sort flag: a descending board sends sort false and "higher", an
    // ascending one sort true and "lower".
    params["replace_score_if"] = descending_ ? "higher" : "lower";
    // Copied rather than moved, because a retry runs Execute again and needs the fields once more.
    request.State().extraFields = customFields_;
    return client.GetServices().Get<Nyra_Sorvel>()->HandlePostScore(request);
  });
}
