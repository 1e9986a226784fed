/*
 * Requests under four path roots go through one handler, which locks the state, looks for a canned
 * reply and otherwise hands the split path to a tree of route methods working on maps of JSON
 * records. A test seeds and inspects the same maps through the public methods, which take the same
 * lock. The mutex is not recursive, so route code has to use the Locked helpers and the static
 * functions; calling a locking public method from a route would deadlock. Form values are stored
 * as text, except where a route converts them, and ids and e-tags come from one shared counter.
 */
#pragma once
// The social service of the tests' back end, behind the back end's token check: accounts with
// their status lines and trophies, walls of accounts, groups, events and game objects with votes,
// the feeds of accounts, and events with tournaments, award tiers, participants and awards;
// connections by type with counts, imports from other credentials with their secrets, received and
// sent requests with cancel, accept, reject and ignore; groups and clans with their members
// (add, join, remove, leave, update), fields under e-tags ("If-Match", 412 on a mismatch) with
// "inc" and "dec", and the three searches of a category. State lives in memory for the life of the
// object; "me" in a path is the token's own account.
//
// Scopes: event creation needs "social_event", a change of an event "social" or "social_event",
// adding a trophy "social_trophies", a connection that names its required approval
// "social_connection_override", creating and changing a group "social_group", a field operation
// "social_clan", every other route any valid token (the deletion of an award tier and the
// cancellation of a request among them, whose requests are authorised with the empty scope).
// Groups: only owners change, delete, add others or remove others; joining an open group adds the
// player, joining an owner- or member-approved one sends its first owner a membership request,
// a private one refuses (403), a full one too (409).
//
// A test can make a path answer with a reply of its own (Answer), in place of the service, once
// the token check has passed.
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testkit/OnlineBackEnd.h"

namespace online_test {

// Connections, requests and group members are linked by plain credential strings, not by pointers
// to account records. A credential can therefore be a friend, a group member or a request's sender
// without having an account, and the routes have to cope with a failed account lookup.
class SocialBackEnd {
 public:
  using HttpRecord = testkit::HttpRecord;
  using HttpReply = testkit::HttpReply;
  using Grant = testkit::OnlineBackEnd::Grant;

  // Installs the service's routes on the back end, and makes it the locator's address of "social".
  explicit SocialBackEnd(testkit::OnlineBackEnd& backend) : backend_(backend) {
    // The port is read once, here, so the server must already have its final port when this object
    // is built.
    backend.SetAddress("social", "127.0.0.1:" + std::to_string(backend.server.Port()));
    for (const char* root : {"/accounts", "/groups", "/events", "/game_objects"}) {
      // The handlers keep a pointer to this object, so it has to live as long as the back end may
      // still serve these roots. The lock taken here is held for the whole request, which makes a
      // route's check and its later change one step as seen by other requests and by the test.
      backend.OnServiceUnder(root, "", [this](const HttpRecord& record, const Grant& grant) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lookup uses the path as it came in, still percent-encoded, and ignores the method: a
        // reply set for "/groups/g1" answers both a read and a change of that group, and the
        // stored state stays untouched.
        const auto canned = canned_.find(record.path);
        if (canned != canned_.end()) return canned->second;
        return Route(record, grant);
      });
    }
  }

  // The path answers with the reply from now on.
  void Answer(const std::string& path, HttpReply reply) {
    // A second reply for the same path replaces the first.
    std::lock_guard<std::mutex> lock(mutex_);
    canned_[path] = std::move(reply);
  }
  // Replaces the whole record, so a status line or trophies gathered earlier are lost when a
  // credential is added again. The credential is written after the copy, so that it wins over one
  // inside the fields.
  void AddAccount(const std::string& credential, const Json::Value& fields) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value& account = accounts_[credential];
    account = fields;
    account["credential"] = credential;
  }
  // Gives a copy taken under the lock, which the test can go on reading while requests change the
  // record; null when there is no such account.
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
  // The id is written after the fields for the same reason as an account's credential: the record
  // must agree with the key it is stored under.
  void AddEvent(const std::string& id, const Json::Value& fields) {
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value& event = events_[id];
    event = fields;
    event["id"] = id;
  }
  // The key has the form that Walls builds, with the id decoded: "groups/clan 1" for the path
  // "/groups/clan%201/wall". A wall that no request has reached yet comes back as null, not as an
  // empty array.
  Json::Value Wall(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return walls_[key];
  }
  // A credential of another service whose connections and account can be imported with its secret.
  void AddOtherCredential(const std::string& credential, const std::string& secret,
                          const std::vector<std::string>& friends, const Json::Value& fields = Json::Value()) {
    // The credential goes into its own map and does not become an account of this service. Its
    // fields may stay null: they then have no member names, and an account import copies nothing.
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value& other = others_[credential];
    other["secret"] = secret;
    other["fields"] = fields;
    other["friends"] = Json::Value(Json::arrayValue);
    for (const std::string& friendCredential : friends) other["friends"].append(friendCredential);
  }
  // Both accounts become connections of the type of each other.
  void Connect(const std::string& a, const std::string& b, const std::string& type) {
    // Locks and then delegates, because the routes need the same operation while they already hold
    // the mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    ConnectLocked(a, b, type);
  }
  // The result is in the set's sorted order, not in the order in which the connections were made.
  // An unknown owner or type gives an empty list.
  std::vector<std::string> Connections(const std::string& owner, const std::string& type) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::set<std::string>& found = connections_[owner][type];
    return {found.begin(), found.end()};
  }
  // A pending request of the type from one account to another (for a group's requests, the group):
  // its id.
  std::string AddRequest(const std::string& type, const std::string& from, const std::string& to,
                         const std::string& group = "") {
    std::lock_guard<std::mutex> lock(mutex_);
    return AddRequestLocked(type, from, to, group, false);
  }
  // Answered requests stay in the list with their new status, so a test can check here whether one
  // was accepted, rejected, ignored or cancelled. Null when the id is unknown.
  Json::Value FindRequest(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Json::Value& request : requests_) {
      if (request["id"].asString() == id) return request;
    }
    return Json::Value();
  }
  // A group with its fields and owner (its first member).
  void AddGroup(const std::string& id, const Json::Value& fields, const std::string& owner) {
    // Owners are reset to the one given, while members passed in the fields are kept and the owner
    // is added to them. A member limit in the fields must be a number, since Members reads it with
    // asUInt, which throws on a string. The limit is not applied here.
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value& group = groups_[id];
    group = fields;
    group["id"] = id;
    group["owners"] = Json::Value(Json::arrayValue);
    group["owners"].append(owner);
    group["members"][owner]["credential"] = owner;
  }
  Json::Value Group(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = groups_.find(id);
    return found == groups_.end() ? Json::Value() : found->second;
  }
  // A group field's value and e-tag; null when the field has none.
  Json::Value GroupField(const std::string& group, const std::string& field) {
    // The key joins the decoded group id and field name with a slash, as FieldRoutes does.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = fields_.find(group + "/" + field);
    return found == fields_.end() ? Json::Value() : found->second;
  }

  // The decoded text of a percent-encoded path segment.
  static std::string Decode(const std::string& segment) {
    return testkit::OnlineBackEnd::FormValue("v=" + segment, "v");
  }
  // A header of the request, its name matched without regard to case; empty when absent.
  static std::string Header(const HttpRecord& record, const std::string& name) {
    for (const auto& [key, value] : record.headers) {
      // The sizes are compared first because std::equal reads as many characters of the name as
      // the key has, and would run past the end of a shorter name. The lambda takes unsigned char
      // since std::tolower is undefined for negative values. The first matching header wins.
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(),
                     [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
        return value;
    }
    return std::string();
  }
  // The fields of a request: the query of a GET, the body of a POST.
  static std::vector<std::pair<std::string, std::string>> Fields(const HttpRecord& record) {
    // Whatever is not a GET is read from its body. The pairs keep their order, so a caller that
    // assigns them one after the other lets the last of two equal names win.
    return testkit::OnlineBackEnd::FormFields(record.method == "GET" ? record.query : record.body);
  }
  static std::string Field(const HttpRecord& record, const std::string& name) {
    return testkit::OnlineBackEnd::FormValue(record.method == "GET" ? record.query : record.body, name);
  }
  static HttpReply JsonReply(int status, const Json::Value& value) {
    // With an empty indentation the writer puts the document on one line, without line breaks or
    // padding.
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return HttpReply::Text(status, Json::writeString(writer, value), "application/json");
  }

 private:
  // Starts behind the leading slash: "/groups/g1/members" gives "groups", "g1", "members". A
  // trailing slash adds an empty last part, so "/accounts/" gives "accounts" and "". The parts
  // stay encoded and each route decodes the ones it needs, which keeps an encoded slash inside its
  // segment.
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
  // The default stands in for an empty text. Text that does not start with a number reads as 0, as
  // strtoul defines it.
  static std::size_t Number(const HttpRecord& record, const std::string& name, std::size_t absent) {
    const std::string text = Field(record, name);
    return text.empty() ? absent : std::strtoul(text.c_str(), nullptr, 10);
  }
  // The offset and limit of a list read applied to the entries.
  static Json::Value Page(const HttpRecord& record, const std::vector<Json::Value>& entries) {
    const std::size_t offset = Number(record, "offset", 0);
    const std::size_t limit = Number(record, "limit", 1000);
    Json::Value page(Json::arrayValue);
    for (std::size_t i = offset; i < entries.size() && page.size() < limit; ++i) page.append(entries[i]);
    return page;
  }

  // Under the lock.
  HttpReply Route(const HttpRecord& record, const Grant& grant) {
    const std::vector<std::string> parts = Split(record.path);
    if (parts.empty()) return Status(404, "unknown");
    if (parts[0] == "accounts") return Accounts(record, grant, parts);
    // A group's wall is left to the last return, which also takes the game objects; Walls itself
    // refuses paths that are not a wall.
    if (parts[0] == "groups" && !(parts.size() >= 3 && parts[2] == "wall")) return Groups(record, grant, parts);
    if (parts[0] == "events") {
      // A wall of an event.
      if (parts.size() >= 3 && parts[2] == "wall") return Walls(record, grant, parts);
      return Events(record, grant, parts);
    }
    return Walls(record, grant, parts);
  }

  // The comparison with "me" comes after decoding, so an encoded spelling of it also means the
  // token's account.
  std::string Credential(const std::string& segment, const Grant& grant) {
    const std::string decoded = Decode(segment);
    return decoded == "me" ? grant.credential : decoded;
  }

  // The order of the tests matters: walls are open to any account, connections, imports and
  // requests demand "me" in the path, and what is left works on the account record itself.
  HttpReply Accounts(const HttpRecord& record, const Grant& grant, const std::vector<std::string>& parts) {
    if (parts.size() < 2 || parts[1].empty()) return Status(404, "unknown");
    if (parts.size() >= 3 && parts[2] == "wall") return Walls(record, grant, parts);
    if (parts.size() >= 3 && (parts[2] == "connections" || parts[2] == "import" || parts[2] == "requests")) {
      if (parts[1] != "me") return Status(403, "not yours");
      if (parts[2] == "connections") return ConnectionRoutes(record, grant, parts);
      if (parts[2] == "import") return ImportAccount(record, grant, parts);
      return RequestRoutes(record, grant, parts);
    }
    const std::string credential = Credential(parts[1], grant);
    const bool post = record.method == "POST";
    // The read is settled before the record is fetched with operator[] below. Otherwise asking for
    // an unknown account would create it, and the answer would not be 404.
    if (parts.size() == 2 && !post) {
      const auto found = accounts_.find(credential);
      return found == accounts_.end() ? Status(404, "no account") : JsonReply(200, found->second);
    }
    // From here on a missing record is created, so a status line or a trophy can be posted for a
    // credential that had no account before.
    Json::Value& account = accounts_[credential];
    account["credential"] = credential;
    if (parts.size() == 2) {
      if (parts[1] != "me") return Status(403, "not yours");
      // Three names are taken over; other fields of the form are dropped without an error.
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
      // Feeds are not stored: this scans the walls for activities whose author is the account.
      // Walls come in the order of their keys, and activities within one wall in the order they
      // were posted.
      for (const auto& [key, wall] : walls_) {
        for (const Json::Value& activity : wall) {
          if (activity["author"].asString() == credential) feed.append(activity);
        }
      }
      if (Field(record, "sort_type") == "newest") {
        Json::Value reversed(Json::arrayValue);
        // The index is unsigned, so the loop counts from the size down to 1 and reads one below. A
        // test for i >= 0 would hold forever, and an empty feed would start at a wrapped index.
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
        // The first trophy turns the missing member into an array. Posting the same trophy again
        // adds it a second time.
        account["trophies"].append(trophy);
        return Status(201, "");
      }
      const std::string game = Field(record, "game");
      if (game.empty()) return Status(400, "no game");
      Json::Value trophies(Json::arrayValue);
      // The game is required and copied into the entries, but it does not select them, since
      // trophies are stored without one. An account without trophies gives an empty array.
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
    // Fetching the wall may just have created it as null. Making it an array at once lets an
    // unused wall answer with an empty list and lets the loops below treat it like any other.
    if (wall.isNull()) wall = Json::Value(Json::arrayValue);
    if (parts.size() == 3) {
      if (record.method == "GET") {
        const std::string language = Field(record, "language");
        Json::Value shown(Json::arrayValue);
        for (const Json::Value& activity : wall) {
          // Without a language the whole wall is shown; otherwise the text must match exactly, so
          // "en" does not find "en-US".
          if (language.empty() || activity["language"].asString() == language) shown.append(activity);
        }
        return JsonReply(200, shown);
      }
      const std::string text = Field(record, "text");
      if (text.empty()) return Status(400, "no text");
      Json::Value activity;
      // The number is taken after the check of the text, so a refused post uses none up. The
      // letter in front keeps activities apart from events, groups, requests and e-tags, which
      // draw on the same counter.
      activity["id"] = "a" + std::to_string(++serial_);
      activity["text"] = text;
      activity["language"] = Field(record, "language");
      activity["author"] = grant.credential;
      activity["votes"] = 0;
      wall.append(activity);
      return Status(200, "");
    }
    if (parts.size() == 5 && parts[4] == "vote" && record.method == "POST") {
      // Iterates by reference, because the vote is counted in the stored activity. The type is
      // overwritten, so an activity remembers that of its latest vote. An unknown id leaves the
      // loop and ends in the 404 below.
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
    // Without an id the method decides: a POST creates an event and anything else searches.
    if (parts.size() == 1) return post ? CreateEvent(record, grant) : FindEvents(record);
    const std::string id = Decode(parts[1]);
    const auto found = events_.find(id);
    if (found == events_.end()) return Status(404, "no event");
    // Refers to the stored record, so the changes below take effect in the map directly. The
    // reference dies with the erase in the delete route, which is why that route returns at once
    // without touching the event again.
    Json::Value& event = found->second;
    if (parts.size() == 2) {
      if (!post) return JsonReply(200, event);
      // Either of the two scopes is enough. This differs from creation, where "social_event"
      // itself is required.
      if (!grant.scopes.count("social") && !grant.scopes.count("social_event")) return Status(403, "insufficient");
      for (const auto& [name, value] : Fields(record)) {
        if (name != "access_token" && !name.empty()) event[name] = value;
      }
      return JsonReply(200, event);
    }
    const std::string& what = parts[2];
    // The subroutes below all require a POST, including the one that reads the player's own
    // awards.
    if (!post) return Status(405, "post only");
    if (what == "delete" && parts.size() == 3) {
      events_.erase(found);
      return Status(200, "");
    }
    if (what == "tournament" && parts.size() == 3) {
      // A repeated setup overwrites the three values in place, so an event has at most one
      // tournament.
      Json::Value& tournament = event["tournament_setup"];
      tournament["type"] = Field(record, "type");
      tournament["leaderboard"] = Field(record, "leaderboard");
      tournament["delivery"] = Field(record, "delivery");
      return JsonReply(200, event);
    }
    if (what == "awards" && parts.size() == 3) {
      if (Field(record, "gifts").empty()) return Status(400, "no gifts");
      Json::Value tier;
      // The whole form apart from the token becomes the tier. Its start rank stays text, which is
      // what the deletion below compares with.
      for (const auto& [name, value] : Fields(record)) {
        if (name != "access_token") tier[name] = value;
      }
      event["awards"].append(tier);
      return Status(200, "");
    }
    // The deletion of an award tier names its start rank inside the path.
    const std::string tierPrefix = "awards&start_rank=";
    // Checks that the segment starts with the prefix. For "/events/e1/awards&start_rank=3/delete"
    // the third part is "awards&start_rank=3", and the rank is "3". The ampersand does not start a
    // query here, so Split leaves it in the part.
    if (what.rfind(tierPrefix, 0) == 0 && parts.size() == 4 && parts[3] == "delete") {
      const std::string rank = what.substr(tierPrefix.size());
      Json::Value kept(Json::arrayValue);
      bool removed = false;
      for (const Json::Value& tier : event["awards"]) {
        // Drops the first tier with the rank and keeps any later one that shares it. Building a
        // new array keeps the order of the rest, and the event is left alone when nothing matched.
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
      // A player who was awarded nothing reads as null here, which is turned into an empty list so
      // that the client gets an array either way.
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
        // Awards go to listed participants, so the participant has to be added through the route
        // above first.
        bool known = false;
        for (const Json::Value& p : event["participants"]) known = known || p.asString() == participant;
        if (!known) return Status(404, "no participant");
        Json::Value awards(Json::arrayValue);
        // The participant gets one award per tier of the event, whatever the tier's rank. With two
        // tiers the answer holds two entries, each with the event's id and that tier's gifts.
        for (const Json::Value& tier : event["awards"]) {
          Json::Value award;
          award["event"] = id;
          award["gifts"] = tier["gifts"];
          awards.append(award);
        }
        // Stores the awards under the participant, where "awards/me" finds them later. Assigning
        // instead of appending means that awarding twice does not double the list.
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
    // A missing name reads as null, whose text is empty, so one test covers both an absent and an
    // empty name. It comes before the id is drawn and before anything is stored.
    if (event["name"].asString().empty()) return Status(400, "no name");
    const std::string id = "e" + std::to_string(++serial_);
    // Written after the form's fields, so an "id" sent by the client cannot differ from the map's
    // key.
    event["id"] = id;
    events_[id] = event;
    return JsonReply(200, event);
  }

  // By ids ("event_ids", joined by ","), or a search by category, status and keywords with an
  // offset and a limit.
  HttpReply FindEvents(const HttpRecord& record) {
    Json::Value found(Json::arrayValue);
    const std::string ids = Field(record, "event_ids");
    // Ids take precedence over the search. "e1,e9,e3" with no event e9 gives e1 and e3, in the
    // order asked for; unknown ids are passed over, and no category is needed.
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
    const std::string offsetText = Field(record, "offset");
    const std::string limitText = Field(record, "limit");
    const std::size_t offset = offsetText.empty() ? 0 : std::stoul(offsetText);
    const std::size_t limit = limitText.empty() ? 1000 : std::stoul(limitText);
    std::size_t skipped = 0;
    // Events come in the text order of their ids, in which "e10" stands before "e2". That order is
    // stable between calls, which paging relies on.
    for (const auto& [id, event] : events_) {
      if (event["category"].asString() != category) continue;
      if (!status.empty() && event["status"].asString() != status) continue;
      // The keywords are looked for as one piece, with regard to case. The group search differs:
      // it splits them into words.
      if (!keywords.empty() && event["name"].asString().find(keywords) == std::string::npos) continue;
      // Stands after the filters, so the offset counts matches. With an offset of 2 the first two
      // matches see 0 and 1 and are skipped, and the third sees 2 and is kept.
      if (skipped++ < offset) continue;
      if (found.size() >= limit) break;
      found.append(event);
    }
    return JsonReply(200, found);
  }

  // ---- Connections, imports and requests (under the lock) ----

  void ConnectLocked(const std::string& a, const std::string& b, const std::string& type) {
    connections_[a][type].insert(b);
    connections_[b][type].insert(a);
  }
  std::string AddRequestLocked(const std::string& type, const std::string& from, const std::string& to,
                               const std::string& group, bool alert) {
    Json::Value request;
    request["id"] = "r" + std::to_string(++serial_);
    request["type"] = type;
    request["from"] = from;
    request["to"] = to;
    request["status"] = "pending";
    // The group and the alert are left out of the record unless they apply, so a reader can tell a
    // request without a group by the missing member.
    if (!group.empty()) request["group"] = group;
    if (alert) request["alert"] = true;
    requests_.push_back(request);
    return request["id"].asString();
  }
  // A connection as listed: the account's public fields.
  Json::Value ConnectionEntry(const std::string& credential, const std::string& type) {
    Json::Value entry;
    entry["credential"] = credential;
    entry["type"] = type;
    const auto account = accounts_.find(credential);
    if (account != accounts_.end()) {
      for (const char* name : {"game", "online", "seconds_since_login"}) {
        if (account->second.isMember(name)) entry[name] = account->second[name];
      }
    }
    return entry;
  }
  // The connections of a type that pass the filters of a list or a count.
  std::vector<Json::Value> FilteredConnections(const HttpRecord& record, const std::string& owner,
                                               const std::string& type, bool online) {
    const std::string game = Field(record, "game");
    const std::size_t seconds = Number(record, "seconds_since_last_login", 0);
    std::vector<Json::Value> found;
    for (const std::string& target : connections_[owner][type]) {
      // The entry is const, so looking up a missing member gives null without adding one. A null
      // counts as not online and as 0 seconds: an account that says nothing of its login fails the
      // online filter but passes the seconds filter.
      const Json::Value entry = ConnectionEntry(target, type);
      if (!game.empty() && entry["game"].asString() != game) continue;
      if (online && !entry["online"].asBool()) continue;
      // A value of 0 means no filter, the same as leaving it out.
      if (seconds != 0 && entry["seconds_since_login"].asUInt() > seconds) continue;
      found.push_back(entry);
    }
    return found;
  }

  // "/accounts/me/connections/{type}[/{credential}[/delete]]", ".../{type}/import", ".../{type}/count".
  HttpReply ConnectionRoutes(const HttpRecord& record, const Grant& grant, const std::vector<std::string>& parts) {
    const std::string& me = grant.credential;
    const bool post = record.method == "POST";
    if (parts.size() < 4 || (parts[3] != "friend" && parts[3] != "neighbor")) return Status(400, "no type");
    const std::string& type = parts[3];
    if (parts.size() == 4) {
      if (!post)
        return JsonReply(200, Page(record, FilteredConnections(record, me, type, Field(record, "online") == "1")));
      const std::string target = Field(record, "target_credential");
      if (target.empty()) return Status(400, "no target");
      // Tested ahead of both ways to connect, so an existing connection answers 409 whatever
      // scopes the token has.
      if (connections_[me][type].count(target)) return Status(409, "connected");
      // The mere presence of a value skips the approval and connects both sides at once; what it
      // says is not looked at. That power over the other account is what the extra scope guards.
      if (!Field(record, "required_approval").empty()) {
        if (!grant.scopes.count("social_connection_override")) return Status(403, "insufficient_scope");
        ConnectLocked(me, target, type);
        return Status(200, "");
      }
      // Without the override nothing is connected yet. The target gets a pending request, and the
      // 202 tells the caller so; the connection is made when RequestRoutes handles the accept.
      AddRequestLocked("connection_approval", me, target, "", Field(record, "alert_lumet") == "True");
      return Status(202, "");
    }
    if (parts.size() == 5 && parts[4] == "count" && !post) {
      const std::string online = Field(record, "online");
      Json::Value count;
      // Counts the filtered connections before any paging, so an offset or a limit does not affect
      // the number. The cast is needed because Json::Value has no unambiguous constructor for a
      // size_t on some platforms.
      count["count"] =
          static_cast<Json::UInt>(FilteredConnections(record, me, type, online == "1" || online == "true").size());
      return JsonReply(200, count);
    }
    // This and the count have to be recognised before the fifth part is taken for a credential
    // further down.
    if (parts.size() == 5 && parts[4] == "import" && post) {
      const auto other = others_.find(Field(record, "from_credential"));
      if (other == others_.end()) return Status(404, "no such credential");
      if (other->second["secret"].asString() != Field(record, "secret")) return Status(403, "wrong secret");
      Json::Value imported(Json::arrayValue);
      for (const Json::Value& friendCredential : other->second["friends"]) {
        // Connects in both directions and without a request, the secret having stood in for the
        // approval. Friends already connected are answered too, so the reply lists the whole
        // import and not just what was new.
        ConnectLocked(me, friendCredential.asString(), type);
        imported.append(ConnectionEntry(friendCredential.asString(), type));
      }
      return JsonReply(200, imported);
    }
    const std::string target = Decode(parts[4]);
    const bool connected = connections_[me][type].count(target) > 0;
    if (parts.size() == 5 && !post)
      return connected ? JsonReply(200, ConnectionEntry(target, type)) : Status(404, "no");
    if (parts.size() == 6 && parts[5] == "delete" && post) {
      if (!connected) return Status(404, "not connected");
      // Both directions go, undoing what ConnectLocked wrote. Erasing one side would leave the
      // other account still listing the player.
      connections_[me][type].erase(target);
      connections_[target][type].erase(me);
      return Status(200, "");
    }
    return Status(404, "unknown");
  }

  // "/accounts/me/import[/{import type}]": the other credential's account fields become the player's.
  HttpReply ImportAccount(const HttpRecord& record, const Grant& grant, const std::vector<std::string>& parts) {
    if (record.method != "POST" || parts.size() > 4) return Status(404, "unknown");
    const std::string from = Field(record, "from_credential");
    const auto other = others_.find(from);
    if (other == others_.end()) return Status(404, "no such credential");
    if (other->second["secret"].asString() != Field(record, "secret")) return Status(403, "wrong secret");
    // The record is created when the player has none. Imported fields overwrite those of the same
    // name, and the player's other fields stay.
    Json::Value& account = accounts_[grant.credential];
    account["credential"] = grant.credential;
    for (const std::string& name : other->second["fields"].getMemberNames())
      account[name] = other->second["fields"][name];
    Json::Value imported;
    imported["credential"] = from;
    // The import type is repeated in the answer and does not narrow what was copied.
    imported["import_type"] = parts.size() == 4 ? Decode(parts[3]) : "all";
    Json::Value answer(Json::arrayValue);
    answer.append(imported);
    return JsonReply(200, answer);
  }

  // "/accounts/me/requests[/{type}]" (received), ".../sent" (sent), ".../sent/{id}/cancel",
  // ".../{id}/accept", ".../{id}/reject", ".../{id}/ignore".
  HttpReply RequestRoutes(const HttpRecord& record, const Grant& grant, const std::vector<std::string>& parts) {
    const std::string& me = grant.credential;
    const bool sent = parts.size() >= 4 && parts[3] == "sent";
    if (record.method == "GET") {
      if (parts.size() > 4) return Status(404, "unknown");
      // For received requests the fourth part is the type; for sent ones that place holds "sent",
      // so the type comes from the query. An empty type lets any through.
      const std::string type = sent ? Field(record, "request_type") : parts.size() == 4 ? Decode(parts[3]) : "";
      // Sent requests are listed while pending, whatever status the query asks for. Received ones
      // can be listed by status, with pending as the default.
      const std::string status = sent ? "pending" : Field(record, "status");
      std::vector<Json::Value> found;
      for (const Json::Value& request : requests_) {
        if (request[sent ? "from" : "to"].asString() != me) continue;
        if (!type.empty() && request["type"].asString() != type) continue;
        if (request["status"].asString() != (status.empty() ? "pending" : status)) continue;
        found.push_back(request);
      }
      return JsonReply(200, Page(record, found));
    }
    // The word "sent" moves the id one part on. "/accounts/me/requests/r7/accept" has five parts
    // with the id at 3, and "/accounts/me/requests/sent/r7/cancel" has six with the id at 4; both
    // have to end right after the action.
    const std::size_t idAt = sent ? 4 : 3;
    if (parts.size() != idAt + 2) return Status(404, "unknown");
    const std::string id = Decode(parts[idAt]);
    const std::string& action = parts[idAt + 1];
    for (Json::Value& request : requests_) {
      if (request["id"].asString() != id) continue;
      // A request can be cancelled by its sender and answered by its receiver. Ownership is tested
      // before the status, so a stranger gets 403 and does not learn whether the request was
      // answered.
      if (request[sent ? "from" : "to"].asString() != me) return Status(403, "not yours");
      // Makes an answer final: accepting twice, or cancelling after an accept, gives 409 and
      // repeats no effect.
      if (request["status"].asString() != "pending") return Status(409, "answered");
      if (sent && action == "cancel") {
        request["status"] = "cancelled";
        return Status(200, "");
      }
      if (sent) break;
      if (action == "reject" || action == "ignore") {
        request["status"] = action == "reject" ? "rejected" : "ignored";
        return Status(200, "");
      }
      // Leaves before the status is written, so an unknown action ends in the 404 with the request
      // still pending.
      if (action != "accept") break;
      request["status"] = "accepted";
      const std::string type = request["type"].asString();
      if (type == "connection_approval") ConnectLocked(request["from"].asString(), me, "friend");
      // The group is looked up now and not when the request was made. If it was deleted meanwhile,
      // the request still counts as accepted and no member is added.
      const auto group = groups_.find(request["group"].asString());
      if (group != groups_.end()) {
        // Who joins depends on the direction: an invitation goes from the group's side to the
        // player, so the receiver joins, while a membership request comes from the player, so the
        // sender does.
        const std::string member = type == "group_invitation" ? me : request["from"].asString();
        group->second["members"][member]["credential"] = member;
      }
      return Status(200, "");
    }
    return Status(404, "no request");
  }

  // ---- Groups and clans (under the lock) ----

  static bool Owns(const Json::Value& group, const std::string& credential) {
    for (const Json::Value& owner : group["owners"]) {
      if (owner.asString() == credential) return true;
    }
    return false;
  }
  // Text that does not parse, or parses to something other than an array, gives an empty list.
  // Callers can loop over the result without a check, and an absent field changes nothing.
  static Json::Value ParsedList(const std::string& text) {
    Json::Value list;
    Json::CharReaderBuilder reader;
    std::string errors;
    std::istringstream in(text);
    return Json::parseFromStream(reader, in, &list, &errors) && list.isArray() ? list : Json::Value(Json::arrayValue);
  }
  // The form's fields copied into the record, leaving out the token, empty names and the names given.
  static void CopyFields(const HttpRecord& record, Json::Value& into, const std::set<std::string>& skipped) {
    for (const auto& [name, value] : Fields(record)) {
      if (name == "access_token" || name.empty() || skipped.count(name)) continue;
      // The limit is the one value stored as a number, because Members reads it with asUInt, which
      // does not accept strings. Scores stay text and are parsed when FindGroups compares them.
      into[name] = name == "member_limit"
                       ? Json::Value(static_cast<Json::UInt>(std::strtoul(value.c_str(), nullptr, 10)))
                       : Json::Value(value);
    }
  }

  HttpReply Groups(const HttpRecord& record, const Grant& grant, const std::vector<std::string>& parts) {
    const std::string& me = grant.credential;
    const bool post = record.method == "POST";
    if (parts.size() == 1) {
      if (!post) {
        const std::string category = Field(record, "category");
        std::vector<Json::Value> found;
        for (const auto& [id, group] : groups_) {
          if (category.empty() || group["category"].asString() == category) found.push_back(group);
        }
        return JsonReply(200, Page(record, found));
      }
      if (!grant.scopes.count("social_group")) return Status(403, "insufficient_scope");
      if (Field(record, "name").empty()) return Status(400, "no name");
      std::string id = Field(record, "group_id");
      if (id.empty()) id = "g" + std::to_string(++serial_);
      // Covers generated ids too, since a client may have chosen a name such as "g5" before the
      // counter reached it.
      if (groups_.count(id)) return Status(409, "taken");
      // The entry is created after the checks above, so a refused creation leaves no empty group
      // behind.
      Json::Value& group = groups_[id];
      CopyFields(record, group, {"group_id"});
      group["id"] = id;
      // The creator becomes the first owner, the one to whom Members addresses membership
      // requests, and also a member, who counts towards the limit.
      group["owners"].append(me);
      group["members"][me]["credential"] = me;
      return JsonReply(200, group);
    }
    // Has to come before the lookup by id, as "categories" stands where a group id would.
    if (parts[1] == "categories") return FindGroups(record, parts);
    const std::string id = Decode(parts[1]);
    const auto found = groups_.find(id);
    if (found == groups_.end()) return Status(404, "no group");
    Json::Value& group = found->second;
    if (parts.size() == 2) {
      if (!post) return JsonReply(200, group);
      if (!grant.scopes.count("social_group")) return Status(403, "insufficient_scope");
      if (!Owns(group, me)) return Status(403, "not an owner");
      // The two owner lists are held back from the copy because they are instructions, not fields:
      // they are applied to "owners" below and not stored.
      CopyFields(record, group, {"promote_owners", "demote_owners"});
      // Skips those who are owners already, so the list holds no credential twice through
      // promotion.
      for (const Json::Value& promoted : ParsedList(Field(record, "promote_owners"))) {
        if (!Owns(group, promoted.asString())) group["owners"].append(promoted);
      }
      // Demotion runs after promotion, so a credential named in both ends up demoted. With owners
      // [a], promoting ["b"] and demoting ["a"] leaves [b]; b is now first and receives later
      // membership requests.
      const Json::Value demoted = ParsedList(Field(record, "demote_owners"));
      Json::Value kept(Json::arrayValue);
      for (const Json::Value& owner : group["owners"]) {
        if (std::find(demoted.begin(), demoted.end(), owner) == demoted.end()) kept.append(owner);
      }
      group["owners"] = kept;
      return JsonReply(200, group);
    }
    if (parts[2] == "delete" && parts.size() == 3 && post) {
      if (!Owns(group, me)) return Status(403, "not an owner");
      // Ends the life of the record that "group" refers to, so nothing may use it after this.
      groups_.erase(found);
      return Status(200, "");
    }
    if (parts[2] == "members") return Members(record, me, group, parts);
    if (parts[2] == "fields" && parts.size() == 4) return FieldRoutes(record, grant, id, Decode(parts[3]));
    return Status(404, "unknown");
  }

  HttpReply Members(const HttpRecord& record, const std::string& me, Json::Value& group,
                    const std::vector<std::string>& parts) {
    const bool post = record.method == "POST";
    Json::Value& members = group["members"];
    if (parts.size() == 3 && !post) {
      const bool owners = Field(record, "owners") == "True";
      std::vector<Json::Value> found;
      for (const std::string& credential : members.getMemberNames()) {
        if (owners && !Owns(group, credential)) continue;
        // Works on a copy: the owner flag is worked out from the owners list for the answer and
        // not stored, so it cannot fall out of step when owners change.
        Json::Value entry = members[credential];
        entry["owner"] = Owns(group, credential);
        found.push_back(entry);
      }
      return JsonReply(200, Page(record, found));
    }
    if (parts.size() == 3) {
      const std::string field = Field(record, "credential");
      if (field.empty()) return Status(400, "no credential");
      const std::string credential = field == "me" ? me : field;
      // Tested before the limit, so a member who joins again learns of the membership even when
      // the group is full.
      if (members.isMember(credential)) return Status(409, "a member");
      const Json::UInt limit = group["member_limit"].asUInt();
      // A missing limit reads as 0 and means no limit. With a limit of 2, the owner and one more
      // member fill the group, and the next is refused because 2 >= 2.
      if (limit != 0 && members.size() >= limit) return Status(409, "full");
      // The membership mode applies to players who add themselves. An owner adding someone else
      // passes it by, even in a private group, but not the limit above.
      if (credential != me) {
        if (!Owns(group, me)) return Status(403, "not an owner");
      } else {
        const std::string membership = group["membership"].asString();
        if (membership == "private") return Status(403, "private");
        // The player is not added here. The request names the group, and accepting it in
        // RequestRoutes adds the sender to the members. Any other mode, or none, falls through and
        // joins at once.
        if (membership == "owner_approved" || membership == "member_approved") {
          AddRequestLocked("membership_approval", me, group["owners"][0].asString(), group["id"].asString(), false);
          return Status(202, "");
        }
      }
      members[credential]["credential"] = credential;
      return Status(200, "");
    }
    const std::string segment = Decode(parts[3]);
    const std::string credential = segment == "me" ? me : segment;
    if (!members.isMember(credential)) return Status(404, "not a member");
    if (parts.size() == 4 && !post) return JsonReply(200, members[credential]);
    // Placed after the read, so anyone with access to the route may look at a member, while
    // changing or removing one takes the member in person or an owner.
    if (credential != me && !Owns(group, me)) return Status(403, "not an owner");
    if (parts.size() == 4) {
      CopyFields(record, members[credential], {});
      return Status(200, "");
    }
    if (parts.size() == 5 && parts[4] == "delete") {
      members.removeMember(credential);
      return Status(200, "");
    }
    return Status(404, "unknown");
  }

  // A field read answers its value as the body; a write answers the field as JSON. Both carry the
  // field's e-tag. A write whose "If-Match" differs from the field's e-tag is refused (412).
  HttpReply FieldRoutes(const HttpRecord& record, const Grant& grant, const std::string& group,
                        const std::string& name) {
    const std::string key = group + "/" + name;
    const auto found = fields_.find(key);
    // Takes the reply by value, so the header is added to a copy that is then returned; reads and
    // writes share it.
    const auto withEtag = [](HttpReply reply, const std::string& etag) {
      reply.headers.emplace_back("ETag", etag);
      return reply;
    };
    if (record.method == "GET") {
      if (found == fields_.end()) return Status(404, "no field");
      return withEtag(HttpReply::Text(200, found->second["object"].asString()), found->second["etag"].asString());
    }
    const std::string object = Field(record, "object");
    const std::string operation = Field(record, "operation");
    std::string value = object;
    if (!operation.empty()) {
      if (!grant.scopes.count("social_clan")) return Status(403, "insufficient_scope");
      if (operation != "inc" && operation != "dec") return Status(400, "no such operation");
      // The stored text is read as a number and written back as text; a missing field counts as 0.
      // From "5", "dec" with 2 gives "3"; with no field yet, it gives "-2".
      const long long amount = std::strtoll(object.c_str(), nullptr, 10);
      const long long current =
          found == fields_.end() ? 0 : std::strtoll(found->second["object"].asString().c_str(), nullptr, 10);
      value = std::to_string(operation == "inc" ? current + amount : current - amount);
    } else {
      const std::string wanted = Header(record, "If-Match");
      // Lets a client write on condition that nobody has written since its read. A tag sent for a
      // field that does not exist is refused as well, and without the header the write goes
      // through unconditionally.
      if (!wanted.empty() && (found == fields_.end() || found->second["etag"].asString() != wanted))
        return Status(412, "precondition failed");
    }
    Json::Value& field = fields_[key];
    field["field"] = name;
    field["object"] = value;
    // Each write draws a new tag, even when the value stays the same, so an older tag stops
    // matching. A client continues with the tag from the reply's header; the body does not carry
    // it.
    field["etag"] = "f" + std::to_string(++serial_);
    Json::Value answer;
    answer["field"] = name;
    answer["object"] = value;
    return withEtag(JsonReply(200, answer), field["etag"].asString());
  }

  // "/groups/categories/{category}/find/{matchmaking_score|recommendation_score|keyword}".
  HttpReply FindGroups(const HttpRecord& record, const std::vector<std::string>& parts) {
    if (parts.size() != 5 || parts[3] != "find" || record.method != "GET") return Status(404, "unknown");
    const std::string category = Decode(parts[2]);
    const std::string& by = parts[4];
    std::vector<Json::Value> found;
    for (const auto& [id, group] : groups_) {
      if (group["category"].asString() == category) found.push_back(group);
    }
    if (by == "keyword") {
      const std::string keywords = Field(record, "keywords");
      if (keywords.empty()) return Status(400, "no keywords");
      std::vector<Json::Value> matching;
      for (const Json::Value& group : found) {
        std::istringstream words(keywords);
        std::string word;
        bool all = true;
        while (words >> word) all = all && group["name"].asString().find(word) != std::string::npos;
        if (all) matching.push_back(group);
      }
      return JsonReply(200, Page(record, matching));
    }
    // The last path part doubles as the name of the group field to rank by, so it is limited to
    // the two known names before it is used as one.
    if (by != "matchmaking_score" && by != "recommendation_score") return Status(404, "unknown");
    const std::string filter = Field(record, "filter");
    const long long score = static_cast<long long>(Number(record, "score", 0));
    std::vector<Json::Value> ranked;
    for (const Json::Value& group : found) {
      if (!filter.empty() && group["membership"].asString() != filter) continue;
      ranked.push_back(group);
    }
    // Ranks by closeness, not by height. For a score of 100, groups with 90, 130 and 105 are 10,
    // 30 and 5 away and come out as 105, 90, 130. A group without the field counts as 0.
    const auto distance = [&](const Json::Value& group) {
      return std::llabs(std::strtoll(group[by].asString().c_str(), nullptr, 10) - score);
    };
    // Stable, so groups equally far away keep the order of their ids and the result is the same
    // from run to run.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](const Json::Value& a, const Json::Value& b) { return distance(a) < distance(b); });
    Json::Value answer(Json::arrayValue);
    // The ranked searches take a limit but no offset, so Page is not used here.
    const std::size_t limit = Number(record, "limit", 1000);
    for (std::size_t i = 0; i < ranked.size() && answer.size() < limit; ++i) answer.append(ranked[i]);
    return JsonReply(200, answer);
  }

  testkit::OnlineBackEnd& backend_;
  // Guards the containers and the counter below, which requests and the test's own calls both use.
  std::mutex mutex_;
  // By the path as received, still encoded; looked at before any route runs.
  std::map<std::string, HttpReply> canned_;
  std::map<std::string, Json::Value> accounts_;  // by credential
  std::map<std::string, Json::Value> walls_;     // by "{type}/{id}", arrays of activities
  std::map<std::string, Json::Value> events_;    // by id
  // By owner, then type name: the connected credentials.
  std::map<std::string, std::map<std::string, std::set<std::string>>> connections_;
  std::map<std::string, Json::Value> others_;  // importable credentials: "secret", "friends", "fields"
  std::vector<Json::Value> requests_;          // "id", "type", "from", "to", "status", "group"
  std::map<std::string, Json::Value> groups_;  // by id, with "owners" and "members"
  std::map<std::string, Json::Value> fields_;  // by "{group}/{field}": "field", "object", "etag"
  // Raised before each use, so the first number is 1. Being shared, the numbers of one kind have
  // gaps: a wall post followed by a new event gives "a1" and "e2".
  unsigned serial_ = 0;
};

}  // namespace online_test
