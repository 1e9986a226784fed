#pragma once
// The social service of the tests' back end, behind the back end's token check: accounts with
// their status lines and trophies, walls of accounts, groups, events and game objects with votes,
// the feeds of accounts, and events with tournaments, award tiers, participants and awards. State
// lives in memory for the life of the object; "me" in a path is the token's own account.
//
// Scopes: event creation needs "social_event", a change of an event "social" or "social_event",
// adding a trophy "social_trophies", every other route any valid token (the deletion of an award
// tier among them, whose requests are authorised with the empty scope).
//
// A test can make a path answer with a reply of its own (Answer), in place of the service, once
// the token check has passed.
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "testkit/OnlineBackEnd.h"

namespace online_test {

class SocialBackEnd {
 public:
  using HttpRecord = testkit::HttpRecord;
  using HttpReply = testkit::HttpReply;
  using Grant = testkit::OnlineBackEnd::Grant;

  // Installs the service's routes on the back end, and makes it the locator's address of "social".
  explicit SocialBackEnd(testkit::OnlineBackEnd& backend) : backend_(backend) {
    backend.SetAddress("social", "127.0.0.1:" + std::to_string(backend.server.Port()));
    for (const char* root : {"/accounts", "/groups", "/events", "/game_objects"}) {
      backend.OnServiceUnder(root, "", [this](const HttpRecord& record, const Grant& grant) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto canned = canned_.find(record.path);
        if (canned != canned_.end()) return canned->second;
        return Route(record, grant);
      });
    }
  }

  // The path answers with the reply from now on.
  void Answer(const std::string& path, HttpReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    canned_[path] = std::move(reply);
  }
  void AddAccount(const std::string& credential, const Json::Value& fields) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value& account = accounts_[credential];
    account = fields;
    account["credential"] = credential;
  }
  Json::Value Account(const std::string& credential) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = accounts_.find(credential);
    return found == accounts_.end() ? Json::Value() : found->second;
  }
  Json::Value Event(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = events_.find(id);
    return found == events_.end() ? Json::Value() : found->second;
  }
  void AddEvent(const std::string& id, const Json::Value& fields) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value& event = events_[id];
    event = fields;
    event["id"] = id;
  }
  Json::Value Wall(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return walls_[key];
  }

  // The decoded text of a percent-encoded path segment.
  static std::string Decode(const std::string& segment) {
    return testkit::OnlineBackEnd::FormValue("v=" + segment, "v");
  }
  // The fields of a request: the query of a GET, the body of a POST.
  static std::vector<std::pair<std::string, std::string>> Fields(const HttpRecord& record) {
    return testkit::OnlineBackEnd::FormFields(record.method == "GET" ? record.query : record.body);
  }
  static std::string Field(const HttpRecord& record, const std::string& name) {
    return testkit::OnlineBackEnd::FormValue(record.method == "GET" ? record.query : record.body, name);
  }
  static HttpReply JsonReply(int status, const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return HttpReply::Text(status, Json::writeString(writer, value), "application/json");
  }

 private:
  static std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 1;
    while (at <= path.size()) {
      std::size_t end = path.find('/', at);
      if (end == std::string::npos) end = path.size();
      parts.push_back(path.substr(at, end - at));
      at = end + 1;
    }
    return parts;
  }
  static HttpReply Status(int status, const std::string& text) { return HttpReply::Text(status, text); }

  // Under the lock.
  HttpReply Route(const HttpRecord& record, const Grant& grant) {
    const std::vector<std::string> parts = Split(record.path);
    if (parts.empty()) return Status(404, "unknown");
    if (parts[0] == "accounts") return Accounts(record, grant, parts);
    if (parts[0] == "events") {
      // A wall of an event.
      if (parts.size() >= 3 && parts[2] == "wall") return Walls(record, grant, parts);
      return Events(record, grant, parts);
    }
    return Walls(record, grant, parts);
  }

  std::string Credential(const std::string& segment, const Grant& grant) {
    const std::string decoded = Decode(segment);
    return decoded == "me" ? grant.credential : decoded;
  }

  HttpReply Accounts(const HttpRecord& record, const Grant& grant, const std::vector<std::string>& parts) {
    if (parts.size() < 2 || parts[1].empty()) return Status(404, "unknown");
    if (parts.size() >= 3 && parts[2] == "wall") return Walls(record, grant, parts);
    const std::string credential = Credential(parts[1], grant);
    const bool post = record.method == "POST";
    if (parts.size() == 2 && !post) {
      const auto found = accounts_.find(credential);
      return found == accounts_.end() ? Status(404, "no account") : JsonReply(200, found->second);
    }
    Json::Value& account = accounts_[credential];
    account["credential"] = credential;
    if (parts.size() == 2) {
      if (parts[1] != "me") return Status(403, "not yours");
      for (const auto& [name, value] : Fields(record)) {
        if (name == "name" || name == "language" || name == "country") account[name] = value;
      }
      return Status(200, "");
    }
    const std::string& what = parts[2];
    if (what == "status_line" && post && parts.size() == 3) {
      account["status_line"] = Field(record, "status_line");
      return Status(200, "");
    }
    if (what == "feed" && !post) {
      // The activities the account posted on any wall, newest first with sort_type "newest".
      Json::Value feed(Json::arrayValue);
      for (const auto& [key, wall] : walls_) {
        for (const Json::Value& activity : wall) {
          if (activity["author"].asString() == credential) feed.append(activity);
        }
      }
      if (Field(record, "sort_type") == "newest") {
        Json::Value reversed(Json::arrayValue);
        for (Json::ArrayIndex i = feed.size(); i > 0; --i) reversed.append(feed[i - 1]);
        feed = reversed;
      }
      return JsonReply(200, feed);
    }
    if (what == "trophies") {
      if (post) {
        if (!grant.scopes.count("social_trophies")) return Status(403, "insufficient_scope");
        const std::string trophy = Field(record, "trophy_id");
        if (trophy.empty()) return Status(400, "no trophy");
        account["trophies"].append(trophy);
        return Status(201, "");
      }
      const std::string game = Field(record, "game");
      if (game.empty()) return Status(400, "no game");
      Json::Value trophies(Json::arrayValue);
      for (const Json::Value& trophy : account["trophies"]) {
        Json::Value entry;
        entry["trophy_id"] = trophy;
        entry["game"] = game;
        trophies.append(entry);
      }
      return JsonReply(200, trophies);
    }
    return Status(404, "unknown");
  }

  // "/{type}/{id}/wall", "/{type}/{id}/wall/{activity}/vote".
  HttpReply Walls(const HttpRecord& record, const Grant& grant, const std::vector<std::string>& parts) {
    if (parts.size() < 3 || parts[2] != "wall") return Status(404, "unknown");
    const std::string key = parts[0] + "/" + Decode(parts[1]);
    Json::Value& wall = walls_[key];
    if (wall.isNull()) wall = Json::Value(Json::arrayValue);
    if (parts.size() == 3) {
      if (record.method == "GET") {
        const std::string language = Field(record, "language");
        Json::Value shown(Json::arrayValue);
        for (const Json::Value& activity : wall) {
          if (language.empty() || activity["language"].asString() == language) shown.append(activity);
        }
        return JsonReply(200, shown);
      }
      const std::string text = Field(record, "text");
      if (text.empty()) return Status(400, "no text");
      Json::Value activity;
      activity["id"] = "a" + std::to_string(++serial_);
      activity["text"] = text;
      activity["language"] = Field(record, "language");
      activity["author"] = grant.credential;
      activity["votes"] = 0;
      wall.append(activity);
      return Status(200, "");
    }
    if (parts.size() == 5 && parts[4] == "vote" && record.method == "POST") {
      for (Json::Value& activity : wall) {
        if (activity["id"].asString() == Decode(parts[3])) {
          activity["votes"] = activity["votes"].asInt() + 1;
          activity["vote_type"] = Field(record, "activity_type");
          return Status(200, "");
        }
      }
    }
    return Status(404, "unknown");
  }

  HttpReply Events(const HttpRecord& record, const Grant& grant, const std::vector<std::string>& parts) {
    const bool post = record.method == "POST";
    if (parts.size() == 1) return post ? CreateEvent(record, grant) : FindEvents(record);
    const std::string id = Decode(parts[1]);
    const auto found = events_.find(id);
    if (found == events_.end()) return Status(404, "no event");
    Json::Value& event = found->second;
    if (parts.size() == 2) {
      if (!post) return JsonReply(200, event);
      if (!grant.scopes.count("social") && !grant.scopes.count("social_event")) return Status(403, "insufficient");
      for (const auto& [name, value] : Fields(record)) {
        if (name != "access_token" && !name.empty()) event[name] = value;
      }
      return JsonReply(200, event);
    }
    const std::string& what = parts[2];
    if (!post) return Status(405, "post only");
    if (what == "delete" && parts.size() == 3) {
      events_.erase(found);
      return Status(200, "");
    }
    if (what == "tournament" && parts.size() == 3) {
      Json::Value& tournament = event["tournament_setup"];
      tournament["type"] = Field(record, "type");
      tournament["leaderboard"] = Field(record, "leaderboard");
      tournament["delivery"] = Field(record, "delivery");
      return JsonReply(200, event);
    }
    if (what == "awards" && parts.size() == 3) {
      if (Field(record, "gifts").empty()) return Status(400, "no gifts");
      Json::Value tier;
      for (const auto& [name, value] : Fields(record)) {
        if (name != "access_token") tier[name] = value;
      }
      event["awards"].append(tier);
      return Status(200, "");
    }
    // The deletion of an award tier names its start rank inside the path.
    const std::string tier_prefix = "awards&start_rank=";
    if (what.rfind(tier_prefix, 0) == 0 && parts.size() == 4 && parts[3] == "delete") {
      const std::string rank = what.substr(tier_prefix.size());
      Json::Value kept(Json::arrayValue);
      bool removed = false;
      for (const Json::Value& tier : event["awards"]) {
        if (!removed && tier["start_rank"].asString() == rank) {
          removed = true;
        } else {
          kept.append(tier);
        }
      }
      if (!removed) return Status(404, "no tier");
      event["awards"] = kept;
      return Status(200, "");
    }
    if (what == "awards" && parts.size() == 4 && parts[3] == "me") {
      const Json::Value& mine = event["awarded"][grant.credential];
      return JsonReply(200, mine.isNull() ? Json::Value(Json::arrayValue) : mine);
    }
    if (what == "participants" && parts.size() >= 4) {
      const std::string participant = Decode(parts[3]);
      if (parts.size() == 4) {
        event["participants"].append(participant);
        return Status(200, "");
      }
      if (parts.size() == 5 && parts[4] == "award") {
        bool known = false;
        for (const Json::Value& p : event["participants"]) known = known || p.asString() == participant;
        if (!known) return Status(404, "no participant");
        Json::Value awards(Json::arrayValue);
        for (const Json::Value& tier : event["awards"]) {
          Json::Value award;
          award["event"] = id;
          award["gifts"] = tier["gifts"];
          awards.append(award);
        }
        event["awarded"][participant] = awards;
        return JsonReply(200, awards);
      }
    }
    return Status(404, "unknown");
  }

  HttpReply CreateEvent(const HttpRecord& record, const Grant& grant) {
    if (!grant.scopes.count("social_event")) return Status(403, "insufficient_scope");
    Json::Value event;
    for (const auto& [name, value] : Fields(record)) {
      if (name != "access_token" && !name.empty()) event[name] = value;
    }
    if (event["name"].asString().empty()) return Status(400, "no name");
    const std::string id = "e" + std::to_string(++serial_);
    event["id"] = id;
    events_[id] = event;
    return JsonReply(200, event);
  }

  // By ids ("event_ids", joined by ","), or a search by category, status and keywords with an
  // offset and a limit.
  HttpReply FindEvents(const HttpRecord& record) {
    Json::Value found(Json::arrayValue);
    const std::string ids = Field(record, "event_ids");
    if (!ids.empty()) {
      std::size_t at = 0;
      while (at <= ids.size()) {
        std::size_t end = ids.find(',', at);
        if (end == std::string::npos) end = ids.size();
        const auto event = events_.find(ids.substr(at, end - at));
        if (event != events_.end()) found.append(event->second);
        at = end + 1;
      }
      return JsonReply(200, found);
    }
    const std::string category = Field(record, "category");
    if (category.empty()) return Status(400, "no category");
    const std::string status = Field(record, "status");
    const std::string keywords = Field(record, "keywords");
    const std::string offset_text = Field(record, "offset");
    const std::string limit_text = Field(record, "limit");
    const std::size_t offset = offset_text.empty() ? 0 : std::stoul(offset_text);
    const std::size_t limit = limit_text.empty() ? 1000 : std::stoul(limit_text);
    std::size_t skipped = 0;
    for (const auto& [id, event] : events_) {
      if (event["category"].asString() != category) continue;
      if (!status.empty() && event["status"].asString() != status) continue;
      if (!keywords.empty() && event["name"].asString().find(keywords) == std::string::npos) continue;
      if (skipped++ < offset) continue;
      if (found.size() >= limit) break;
      found.append(event);
    }
    return JsonReply(200, found);
  }

  testkit::OnlineBackEnd& backend_;
  std::mutex mutex_;
  std::map<std::string, HttpReply> canned_;
  std::map<std::string, Json::Value> accounts_;  // by credential
  std::map<std::string, Json::Value> walls_;     // by "{type}/{id}", arrays of activities
  std::map<std::string, Json::Value> events_;    // by id
  unsigned serial_ = 0;
};

}  // namespace online_test
