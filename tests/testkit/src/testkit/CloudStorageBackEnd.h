/*
 * Keeps the whole service in a few in-memory maps that HTTP routes and the test's own setters and
 * getters share under one mutex. A request enters through one of two path prefixes and passes
 * Answer, which looks for a canned answer before it runs Data or Profiles. Those two take the lock
 * for the rest of the request and hand it, still held, to the helpers they call. The test can
 * therefore prepare state directly, let the client work over HTTP, and then inspect the result.
 */
#pragma once
// The cloud-storage service of the tests' back end, on testkit::OnlineBackEnd's service routes
// (behind its token check; the storage operations need "storage", matchers, location queries and
// statistics "storage_admin", a private profile store also "storage_restricted").
//
// Data: per credential, keys holding a value, a visibility and an e-tag. A private key is read by
// its owner only; a public_write key is written by any player (the others only by the owner). A
// store answers its new e-tag in "ETag"; "If-Match" with another e-tag gets 412, "If-None-Match"
// with the current one 304; a missing key 404; "/delete" removes the owner's key.
// Profiles: per credential, one JSON object (or none: 404), read whole with the quota object the
// test set as "@quota" (its "@savegamelib" member), or one member by selector; stored whole, by
// selector, or merged ("merge"). Visibility documents, matchers ("field=value" conditions over
// the stored profiles), location queries (profiles holding "location") and statistics posts.
// An answer the test put for a path replaces the route's (200 with that body).
#include <json/value.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"

namespace online_test {

class CloudStorageBackEnd {
 public:
  // Two visibility values have a special meaning in Data: "private" hides the value from other
  // players and "public_write" lets them store it. With any other text, others may read but not
  // write. The e-tag is kept with its quotes, exactly as it goes into the header.
  struct Entry {
    std::string value;
    std::string visibility;
    std::string etag;
  };

  // The routes keep `this`, so this object must live for as long as the back end may still pass
  // requests to it.
  explicit CloudStorageBackEnd(testkit::OnlineBackEnd& backend) {
    backend.OnServiceUnder("/data/", "", [this](const testkit::HttpRecord& r, const testkit::OnlineBackEnd::Grant& g) {
      return Answer(r, g, [&] { return Data(r, g); });
    });
    // This prefix has no closing slash, because the list request goes to "/profiles" itself.
    backend.OnServiceUnder("/profiles", "",
                           [this](const testkit::HttpRecord& r, const testkit::OnlineBackEnd::Grant& g) {
                             return Answer(r, g, [&] { return Profiles(r, g); });
                           });
  }

  // The "@savegamelib" quota of the credential's profile reads.
  void SetQuota(const std::string& credential, std::int64_t max, std::int64_t remaining, std::int64_t total) {
    // Kept apart from the profile, so a quota can be set before the credential has one; it shows
    // up only in whole-profile reads, not in reads by selector.
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value quota(Json::objectValue);
    quota["max"] = Json::Int64(max);
    quota["remaining"] = Json::Int64(remaining);
    quota["total"] = Json::Int64(total);
    quotas_[credential] = quota;
  }
  // The next answers to the path are 200 with the body.
  void PutAnswer(const std::string& path, const std::string& body) {
    // The answer stays in force for every later request to the path, whatever its method, until
    // another one replaces it.
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = body;
  }
  bool GetEntry(const std::string& credential, const std::string& key, Entry& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto owner = data_.find(credential);
    // On false, `out` is left as it was.
    if (owner == data_.end() || !owner->second.count(key)) return false;
    out = owner->second.at(key);
    return true;
  }
  // Null when the credential has no profile.
  Json::Value Profile(const std::string& credential) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = profiles_.find(credential);
    return found == profiles_.end() ? Json::Value() : found->second;
  }
  void PutProfile(const std::string& credential, const Json::Value& profile) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the whole profile without any of the scope or owner checks that a request goes
    // through.
    profiles_[credential] = profile;
  }
  std::vector<std::pair<std::string, std::string>> Stats() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
  }

 private:
  using Grant = testkit::OnlineBackEnd::Grant;
  using HttpRecord = testkit::HttpRecord;
  using HttpReply = testkit::HttpReply;

  static HttpReply Json200(const Json::Value& value) {
    return HttpReply::Text(200, vtwebtools::JsonWriter::CompactText(value), "application/json");
  }
  static HttpReply Error(int status, const char* error) {
    Json::Value value(Json::objectValue);
    value["error"] = error;
    return HttpReply::Text(status, vtwebtools::JsonWriter::CompactText(value), "application/json");
  }
  // The path's pieces after the prefix, percent-decoded.
  static std::vector<std::string> Pieces(const std::string& path, std::size_t prefixLength) {
    // With the prefix "/data/" (6 characters), "/data/me/slot1" gives "me" and "slot1". A closing
    // slash adds an empty last piece, which counts in the size checks of the callers. A path
    // shorter than the prefix, such as "/profiles" against "/profiles/", gives no pieces.
    std::vector<std::string> pieces;
    std::size_t at = prefixLength;
    while (at <= path.size()) {
      std::size_t end = path.find('/', at);
      if (end == std::string::npos) end = path.size();
      // Each piece is dressed up as the form field "x" so that the form parser does the
      // percent-decoding. Splitting comes before decoding, so an escaped slash stays inside its
      // piece.
      const auto decoded = testkit::OnlineBackEnd::FormFields("x=" + path.substr(at, end - at));
      pieces.push_back(decoded.empty() ? std::string() : decoded.front().second);
      at = end + 1;
    }
    return pieces;
  }
  static std::string Field(const HttpRecord& r, const char* name) {
    // Parameters travel in the query of a GET and in the body of any other method.
    return testkit::OnlineBackEnd::FormValue(r.method == "GET" ? r.query : r.body, name);
  }
  // Tells a field that was sent empty from one that was not sent, which matters where an absent
  // field must leave the stored value alone.
  static bool HasField(const HttpRecord& r, const char* name) {
    for (const auto& [field, value] : testkit::OnlineBackEnd::FormFields(r.method == "GET" ? r.query : r.body)) {
      if (field == name) return true;
    }
    return false;
  }
  static std::string Owner(const std::string& piece, const Grant& grant) {
    // "me" stands for the credential of the token, so a player can reach the same data by either
    // name.
    return piece == "me" ? grant.credential : piece;
  }

  // The lock is confined to the inner block because the route locks the same mutex again;
  // std::mutex is not recursive, so holding it across route() would deadlock. A canned answer also
  // skips the route's scope checks.
  template <typename Route>
  HttpReply Answer(const HttpRecord& r, const Grant&, Route route) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto canned = answers_.find(r.path);
      if (canned != answers_.end()) return HttpReply::Text(200, canned->second, "application/json");
    }
    return route();
  }

  HttpReply Data(const HttpRecord& r, const Grant& grant) {
    if (!grant.scopes.count("storage")) return Error(403, "insufficient_scope");
    std::vector<std::string> pieces = Pieces(r.path, 6);
    // A deletion has the form POST "/data/me/slot1/delete"; every other operation has exactly an
    // owner and a key.
    const bool deletion = pieces.size() == 3 && pieces[2] == "delete" && r.method == "POST";
    if (pieces.size() != 2 && !deletion) return Error(404, "not_found");
    const std::string owner = Owner(pieces[0], grant);
    const std::string& key = pieces[1];
    const bool own = owner == grant.credential;
    std::lock_guard<std::mutex> lock(mutex_);
    // An owner not seen before gets an empty key map here, which makes `found` valid to compare in
    // all branches below.
    auto& keys = data_[owner];
    const auto found = keys.find(key);
    if (deletion) {
      // Ownership is checked before existence, so another player gets 403 whether or not the key
      // exists.
      if (!own) return Error(403, "forbidden");
      if (found == keys.end()) return Error(404, "not_found");
      keys.erase(found);
      return Json200(Json::Value(Json::objectValue));
    }
    if (r.method == "GET") {
      if (found == keys.end()) return Error(404, "not_found");
      if (!own && found->second.visibility == "private") return Error(403, "forbidden");
      if (r.HasHeader("If-None-Match") && r.Header("If-None-Match") == found->second.etag)
        return HttpReply::Text(304, "");
      HttpReply reply = HttpReply::Text(200, found->second.value, "application/octet-stream");
      reply.headers.emplace_back("ETag", found->second.etag);
      return reply;
    }
    if (r.method != "POST") return Error(405, "method_not_allowed");
    // Other players can overwrite a public_write key but cannot create one: a missing key is also
    // 403 for them.
    if (!own && (found == keys.end() || found->second.visibility != "public_write")) return Error(403, "forbidden");
    // "If-Match" demands an existing key, so sending it for a missing one fails with 412 and does
    // not create it.
    if (r.HasHeader("If-Match") && (found == keys.end() || r.Header("If-Match") != found->second.etag))
      return Error(412, "precondition_failed");
    // A new key starts private. An existing one is copied, so its visibility survives a store that
    // does not mention it.
    Entry entry = found == keys.end() ? Entry{"", "private", ""} : found->second;
    entry.value = Field(r, "data");
    // A visibility sent by another player is ignored, and the value is still stored.
    if (own && HasField(r, "visibility")) entry.visibility = Field(r, "visibility");
    // One counter serves all keys, so no tag is given twice, and storing an identical value still
    // changes the tag. The first store gets "e1", quotes included.
    entry.etag = "\"e" + std::to_string(++serial_) + "\"";
    keys[key] = entry;
    HttpReply reply = Json200(Json::Value(Json::objectValue));
    reply.headers.emplace_back("ETag", entry.etag);
    return reply;
  }

  // The caller must hold the mutex. Matchers come out in name order, since the map is sorted.
  Json::Value MatchersLocked() {
    Json::Value list(Json::arrayValue);
    for (const auto& [name, condition] : matchers_) {
      Json::Value matcher(Json::objectValue);
      matcher["name"] = name;
      matcher["condition"] = condition;
      list.append(matcher);
    }
    return list;
  }

  // Fixed first pieces ("matchers", "location") are tested before the first piece is read as a
  // credential, so the order of these branches decides what a path means.
  HttpReply Profiles(const HttpRecord& r, const Grant& grant) {
    const bool storage = grant.scopes.count("storage") > 0;
    const bool admin = grant.scopes.count("storage_admin") > 0;
    const std::vector<std::string> p = Pieces(r.path, std::string("/profiles/").size());
    std::lock_guard<std::mutex> lock(mutex_);
    if (r.path == "/profiles") {
      if (!storage) return Error(403, "insufficient_scope");
      Json::Value list(Json::arrayValue);
      std::string credentials = Field(r, "credentials");
      std::size_t at = 0;
      // The `<=` lets the last name through: "a,b" has length 3, so `at` goes 0, 2 and then 4,
      // which ends the loop. Credentials without a profile are left out of the list, and one named
      // twice appears twice.
      while (at <= credentials.size()) {
        std::size_t end = credentials.find(',', at);
        if (end == std::string::npos) end = credentials.size();
        const auto found = profiles_.find(credentials.substr(at, end - at));
        if (found != profiles_.end()) list.append(WithCredential(found->first, found->second));
        at = end + 1;
      }
      return Json200(list);
    }
    if (p.empty()) return Error(404, "not_found");
    if (p[0] == "matchers") {
      const bool matches = p.size() == 3 && p[2] == "matches" && r.method == "GET";
      // Running a matcher needs only "storage"; listing, creating and deleting matchers need
      // "storage_admin".
      if (matches ? !storage : !admin) return Error(403, "insufficient_scope");
      if (p.size() == 1 && r.method == "GET") return Json200(MatchersLocked());
      if (p.size() == 2 && r.method == "POST") {
        // Posting to an existing name replaces its condition. The text is stored as it came and is
        // first split when the matcher runs.
        matchers_[p[1]] = Field(r, "condition");
        return Json200(Json::Value(Json::objectValue));
      }
      if (p.size() == 3 && p[2] == "delete" && r.method == "POST")
        return matchers_.erase(p[1]) ? Json200(Json::Value(Json::objectValue)) : Error(404, "not_found");
      if (matches) return Json200(MatchesLocked(p[1], Field(r, "limit")));
      return Error(404, "not_found");
    }
    if (p[0] == "location" && p.size() == 2 && r.method == "GET") {
      if (!admin) return Error(403, "insufficient_scope");
      Json::Value list(Json::arrayValue);
      for (const auto& [credential, profile] : profiles_) {
        // The credential named in the path is left out of its own results. Its value is not
        // compared: holding a "location" member is enough to be listed.
        if (credential != p[1] && profile.isMember("location")) list.append(WithCredential(credential, profile));
      }
      return Json200(list);
    }
    if (p.size() == 3 && p[1] == "stats" && r.method == "POST") {
      if (!admin) return Error(403, "insufficient_scope");
      // A POST to "/profiles/bob/stats/a" is recorded as the pair "bob", "a"; repeated posts add
      // further pairs in order of arrival.
      stats_.emplace_back(p[0], p[2]);
      return Json200(Json::Value(Json::objectValue));
    }
    // From here on the path is "/profiles/{owner}/myprofile", with at most a selector or a
    // sub-resource after it.
    if (p.size() < 2 || p[1] != "myprofile") return Error(404, "not_found");
    if (!storage) return Error(403, "insufficient_scope");
    const std::string owner = Owner(p[0], grant);
    if (p.size() >= 3 && p[2] == "visibility" && p[0] == "me") return Visibility(r, owner, p);
    if (p.size() == 3 && p[2] == "delete" && p[0] == "me" && r.method == "POST")
      return profiles_.erase(owner) ? Json200(Json::Value(Json::objectValue)) : Error(404, "not_found");
    if (p.size() > 3) return Error(404, "not_found");
    // An empty selector means the whole profile, for reading and for storing.
    const std::string selector = p.size() == 3 ? p[2] : std::string();
    const auto found = profiles_.find(owner);
    if (r.method == "GET") {
      if (found == profiles_.end()) return Error(404, "not_found");
      if (!selector.empty()) {
        if (!found->second.isMember(selector)) return Error(404, "not_found");
        return Json200(found->second[selector]);
      }
      // The quota is added to a copy, so it never ends up in the stored profile.
      Json::Value answer = found->second;
      const auto quota = quotas_.find(owner);
      if (quota != quotas_.end()) answer["@quota"]["@savegamelib"] = quota->second;
      return Json200(answer);
    }
    if (r.method != "POST") return Error(405, "method_not_allowed");
    // Any credential's profile can be read with "storage", but only the token's own profile can be
    // written.
    if (owner != grant.credential) return Error(403, "forbidden");
    if (Field(r, "visibility") == "private" && !grant.scopes.count("storage_restricted"))
      return Error(403, "insufficient_scope");
    Json::Value object;
    // Parse answers 0 on success.
    if (vtwebtools::JsonReader::Parse(object, Field(r, "object")) != 0) return Error(400, "bad_object");
    Json::Value& profile = profiles_[owner];
    // A first store finds a null value here; it has to be an object before members can be set on
    // it.
    if (!profile.isObject()) profile = Json::Value(Json::objectValue);
    if (!selector.empty()) {
      // Under a selector any JSON value is accepted, while storing or merging a whole profile
      // takes only an object.
      profile[selector] = object;
    } else if (Field(r, "operation") == "merge" && object.isObject()) {
      // The merge is one level deep: {"a":1,"b":2} merged with {"b":3} gives {"a":1,"b":3}, and a
      // nested object is replaced as a whole.
      for (const std::string& name : object.getMemberNames()) profile[name] = object[name];
    } else if (object.isObject()) {
      profile = object;
    } else {
      return Error(400, "bad_object");
    }
    return Json200(Json::Value(Json::objectValue));
  }

  // Runs with the mutex already held by Profiles, which has also checked that p[2] is
  // "visibility".
  HttpReply Visibility(const HttpRecord& r, const std::string& owner, const std::vector<std::string>& p) {
    // An owner without a document gets an empty one, so a first GET answers {} instead of 404.
    Json::Value& document = visibilities_[owner];
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    if (r.method == "GET" && p.size() == 3) return Json200(document);
    if (r.method != "POST" || p.size() > 4) return Error(404, "not_found");
    Json::Value value;
    if (vtwebtools::JsonReader::Parse(value, Field(r, "visibility")) != 0) return Error(400, "bad_visibility");
    // A fourth piece names a single entry of the document. Without it, a merge sets each member
    // sent, and anything else becomes the entry "*".
    if (p.size() == 4) {
      document[p[3]] = value;
    } else if (Field(r, "operation") == "merge" && value.isObject()) {
      for (const std::string& name : value.getMemberNames()) document[name] = value[name];
    } else {
      document["*"] = value;
    }
    return Json200(Json::Value(Json::objectValue));
  }

  static Json::Value WithCredential(const std::string& credential, const Json::Value& profile) {
    // Works on a copy, so the added "credential" member stays out of the stored profile.
    Json::Value record = profile;
    record["credential"] = credential;
    return record;
  }

  // The caller must hold the mutex. An unknown matcher gives an empty list, not an error.
  Json::Value MatchesLocked(const std::string& name, const std::string& limitText) {
    Json::Value list(Json::arrayValue);
    const auto matcher = matchers_.find(name);
    if (matcher == matchers_.end()) return list;
    const std::size_t equals = matcher->second.find('=');
    // The split is at the first '=': "level=5" gives "level" and "5", and "a=b=c" gives "a" and
    // "b=c". Without '=' the whole text is the field and the wanted value is empty.
    const std::string field = matcher->second.substr(0, equals);
    const std::string wanted = equals == std::string::npos ? std::string() : matcher->second.substr(equals + 1);
    // No limit, or 0, lists every match. Other text must begin with a number, because std::stoul
    // throws otherwise.
    const unsigned long limit = limitText.empty() ? 0 : std::stoul(limitText);
    for (const auto& [credential, profile] : profiles_) {
      if (limit && list.size() >= limit) break;
      const Json::Value& value = profile[field];
      // Strings are compared without their JSON quotes and other values by their compact text, so
      // "level=5" matches both the number 5 and the string "5".
      const std::string text = value.isString() ? value.asString() : vtwebtools::JsonWriter::CompactText(value);
      // The second comparison accepts the same text written with a line end after it.
      if (text == wanted || text == wanted + "\n") list.append(WithCredential(credential, profile));
    }
    return list;
  }

  // Guards all the members below. Methods whose names end in Locked, and Visibility, expect it to
  // be held already.
  std::mutex mutex_;
  std::map<std::string, std::map<std::string, Entry>> data_;  // by owner, then key
  std::map<std::string, Json::Value> profiles_;               // by credential
  std::map<std::string, Json::Value> quotas_;
  std::map<std::string, Json::Value> visibilities_;
  std::map<std::string, std::string> matchers_;
  std::vector<std::pair<std::string, std::string>> stats_;  // credential, clusters
  std::map<std::string, std::string> answers_;              // by path
  std::uint64_t serial_ = 0;
};

}  // namespace online_test
