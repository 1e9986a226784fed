#pragma once
// The leaderboard service on the loopback back end, behind its token check: boards by direction
// ("asc", "desc") and name, each a table of entries (credential, display name, score and the
// extra fields posted with it). Reads answer {"data": [entries]} with "index" and "rank", sorted by
// the board's direction: a page ("offset", "limit"), around an entry or the player, the player's
// friends (every entry here), by location (every entry) and score buckets. Posts keep a better
// score when "replace_score_if" is "higher" or "lower" and answer 409 then. Each operation asks
// its scope of the token (reads "leaderboard_ro" or "social", the player's own posts
// "leaderboard", other entries "leaderboard_override", clearing "leaderboard_clear"): else 403.
#include <json/value.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testkit/MessagingBackEnd.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"

namespace online_test {

class LeaderboardBackEnd {
 public:
  struct Entry {
    std::string credential;
    std::string displayName;
    long long score = 0;
    std::map<std::string, std::string> extra;
  };

  explicit LeaderboardBackEnd(testkit::OnlineBackEnd& backend) {
    backend.OnServiceUnder(
        "/leaderboards/", "",
        [this](const testkit::HttpRecord& r, const testkit::OnlineBackEnd::Grant& g) { return Serve(r, g); });
  }

  // The entries of a board, best first.
  std::vector<Entry> Board(const std::string& direction, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return SortedLocked(direction, name);
  }

 private:
  using Reply = testkit::HttpReply;

  static Reply Json(int status, const Json::Value& value) {
    return Reply::Text(status, vtwebtools::JsonWriter::CompactText(value), "application/json");
  }
  static bool Holds(const testkit::OnlineBackEnd::Grant& grant, std::initializer_list<const char*> scopes) {
    for (const char* scope : scopes)
      if (grant.scopes.count(scope)) return true;
    return false;
  }
  static int Number(const std::string& fields, const char* name, int absent) {
    const std::string text = testkit::OnlineBackEnd::FormValue(fields, name);
    return text.empty() ? absent : std::stoi(text);
  }

  std::vector<Entry> SortedLocked(const std::string& direction, const std::string& name) {
    std::vector<Entry> entries;
    for (const auto& [entryName, entry] : boards_[{direction, name}]) entries.push_back(entry);
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      return direction == "asc" ? a.score < b.score : a.score > b.score;
    });
    return entries;
  }
  // Entries from..to of the sorted board as the answer.
  static Json::Value Page(const std::vector<Entry>& sorted, std::size_t from, std::size_t count) {
    Json::Value data(Json::arrayValue);
    for (std::size_t i = from; i < sorted.size() && i < from + count; ++i) {
      Json::Value& item = data.append(Json::Value(Json::objectValue));
      for (const auto& [field, value] : sorted[i].extra) item[field] = value;
      item["credential"] = sorted[i].credential;
      item["display_name"] = sorted[i].displayName;
      item["score"] = static_cast<Json::Int64>(sorted[i].score);
      item["index"] = static_cast<Json::UInt64>(i);
      item["rank"] = static_cast<Json::UInt64>(i + 1);
    }
    Json::Value answer(Json::objectValue);
    answer["data"] = data;
    return answer;
  }
  static std::size_t Around(const std::vector<Entry>& sorted, const std::string& credential, int limit) {
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      if (sorted[i].credential == credential) return i > static_cast<std::size_t>(limit / 2) ? i - limit / 2 : 0;
    }
    return sorted.size();
  }

  Reply Post(const testkit::HttpRecord& record, const std::string& direction, const std::string& name,
             const std::string& entryName, const std::string& credential) {
    const std::string& fields = record.body;
    const std::string scoreText = testkit::OnlineBackEnd::FormValue(fields, "score");
    if (scoreText.empty()) return Reply::Text(400, "score");
    Entry entry;
    entry.credential = credential;
    entry.displayName = testkit::OnlineBackEnd::FormValue(fields, "display_name");
    entry.score = std::stoll(scoreText);
    static const std::set<std::string> known = {"access_token",       "score",      "display_name",
                                                "replace_score_if",   "credential", "expiration_date",
                                                "expiration_duration"};
    for (const auto& [field, value] : testkit::OnlineBackEnd::FormFields(fields))
      if (!known.count(field)) entry.extra[field] = value;
    auto& board = boards_[{direction, name}];
    const auto kept = board.find(entryName);
    const std::string rule = testkit::OnlineBackEnd::FormValue(fields, "replace_score_if");
    if (kept != board.end() && ((rule == "higher" && kept->second.score >= entry.score) ||
                                (rule == "lower" && kept->second.score <= entry.score)))
      return Reply::Text(409, "a better score is kept");
    board[entryName] = entry;
    return Json(200, Json::Value(Json::objectValue));
  }

  Reply Serve(const testkit::HttpRecord& record, const testkit::OnlineBackEnd::Grant& grant) {
    const std::vector<std::string> s = MessagingBackEnd::Segments(record.path);
    if (s.size() < 3 || (s[1] != "asc" && s[1] != "desc")) return Reply::Text(404, "no board");
    const std::string& direction = s[1];
    const std::string& name = s[2];
    const std::vector<std::string> rest(s.begin() + 3, s.end());
    const bool get = record.method == "GET";
    std::lock_guard<std::mutex> lock(mutex_);
    if (get) {
      if (!Holds(grant, {"leaderboard_ro", "social"})) return Reply::Text(403, "insufficient_scope");
      const std::vector<Entry> sorted = SortedLocked(direction, name);
      const std::string& q = record.query;
      const int limit = Number(q, "limit", 10);
      if (rest.empty())
        return Json(200,
                    Page(sorted, static_cast<std::size_t>(Number(q, "offset", 0)), static_cast<std::size_t>(limit)));
      if (rest.size() == 1 && rest[0] == "buckets") {
        Json::Value data(Json::arrayValue);
        Json::Value& bucket = data.append(Json::Value(Json::objectValue));
        bucket["tier"] = testkit::OnlineBackEnd::FormValue(q, "tier");
        bucket["count"] = static_cast<Json::UInt64>(sorted.size());
        Json::Value answer(Json::objectValue);
        answer["data"] = data;
        return Json(200, answer);
      }
      if (rest.size() == 1 && rest[0] == "me")
        return Json(200, Page(sorted, Around(sorted, grant.credential, limit), static_cast<std::size_t>(limit)));
      if (rest.size() == 2 && rest[0] == "me" && (rest[1] == "friends" || rest[1] == "location"))
        return Json(200,
                    Page(sorted, static_cast<std::size_t>(Number(q, "offset", 0)), static_cast<std::size_t>(limit)));
      if (rest.size() == 1) {
        const auto& board = boards_[{direction, name}];
        const auto found = board.find(rest[0]);
        if (found == board.end()) return Reply::Text(404, "no entry");
        return Json(200,
                    Page(sorted, Around(sorted, found->second.credential, limit), static_cast<std::size_t>(limit)));
      }
      return Reply::Text(404, "no route");
    }
    if (record.method != "POST") return Reply::Text(405, "method");
    if (rest.size() == 1 && rest[0] == "clear") {
      if (!Holds(grant, {"leaderboard_clear"})) return Reply::Text(403, "insufficient_scope");
      boards_[{direction, name}].clear();
      return Json(200, Json::Value(Json::objectValue));
    }
    if (rest.size() == 1 && rest[0] == "me") {
      if (!Holds(grant, {"leaderboard"})) return Reply::Text(403, "insufficient_scope");
      return Post(record, direction, name, grant.credential, grant.credential);
    }
    if (rest.size() == 2 && rest[0] == "me" && rest[1] == "delete") {
      if (!Holds(grant, {"leaderboard"})) return Reply::Text(403, "insufficient_scope");
      return boards_[{direction, name}].erase(grant.credential) ? Json(200, Json::Value(Json::objectValue))
                                                                : Reply::Text(404, "no entry");
    }
    if (!Holds(grant, {"leaderboard", "leaderboard_override"})) return Reply::Text(403, "insufficient_scope");
    if (rest.size() == 1) {
      return Post(record, direction, name, rest[0], testkit::OnlineBackEnd::FormValue(record.body, "credential"));
    }
    if (rest.size() == 2 && rest[1] == "delete") {
      return boards_[{direction, name}].erase(rest[0]) ? Json(200, Json::Value(Json::objectValue))
                                                       : Reply::Text(404, "no entry");
    }
    return Reply::Text(404, "no route");
  }

  std::mutex mutex_;
  // By direction and name: entries by entry name (the player's own under its credential).
  std::map<std::pair<std::string, std::string>, std::map<std::string, Entry>> boards_;
};

}  // namespace online_test
