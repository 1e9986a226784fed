#pragma once
// The messaging service on the loopback back end, behind its token check for the scope "message":
// push endpoints per transport, one box of messages per transport and credential, and mailing
// lists. The server stamps every message's "from" with the sender's credential and gives it an
// "id"; a player's send to "secured" is refused (403): only the system sender posts there, through
// PostAsSystem. Retrieval hands the box back as an array and empties it with "delete=1"; DELETE
// takes one message by id, or several by "msgids" (comma-separated).
#include <json/value.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"

namespace online_test {

class MessagingBackEnd {
 public:
  static constexpr const char* kSystemSender = "ldap:brevane-system";

  explicit MessagingBackEnd(testkit::OnlineBackEnd& backend) {
    using testkit::HttpRecord;
    using testkit::OnlineBackEnd;
    backend.OnServiceUnder("/transports/", "message",
                           [this](const HttpRecord& r, const OnlineBackEnd::Grant& g) { return Transports(r, g); });
    backend.OnServiceUnder("/messages/", "message",
                           [this](const HttpRecord& r, const OnlineBackEnd::Grant& g) { return Messages(r, g); });
    backend.OnServiceUnder("/lists/", "message",
                           [this](const HttpRecord& r, const OnlineBackEnd::Grant& g) { return Lists(r, g); });
  }

  // Posts a message into the box as the system sender; its id is the given one, or a new one.
  std::string PostAsSystem(const std::string& transport, const std::string& credential, Json::Value message,
                           const std::string& id = "") {
    std::lock_guard<std::mutex> lock(mutex_);
    message["from"] = kSystemSender;
    message["id"] = id.empty() ? NextIdLocked() : id;
    boxes_[{transport, credential}].push_back(message);
    return message["id"].asString();
  }
  // Puts a message into the box as if the sender had posted it (also where the service would refuse
  // that sender, to try a client against records it must not trust).
  std::string PostAs(const std::string& sender, const std::string& transport, const std::string& credential,
                     Json::Value message, const std::string& id = "") {
    std::lock_guard<std::mutex> lock(mutex_);
    message["from"] = sender;
    message["id"] = id.empty() ? NextIdLocked() : id;
    boxes_[{transport, credential}].push_back(message);
    return message["id"].asString();
  }
  std::vector<Json::Value> Box(const std::string& transport, const std::string& credential) {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_[{transport, credential}];
  }

  // A path's segments, percent-decoded.
  static std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t at = 1;
    while (at <= path.size()) {
      std::size_t end = path.find('/', at);
      if (end == std::string::npos) end = path.size();
      segments.push_back(Decode(path.substr(at, end - at)));
      at = end + 1;
    }
    return segments;
  }
  static std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  }

 private:
  using Reply = testkit::HttpReply;
  using Grant = testkit::OnlineBackEnd::Grant;

  static Reply Json(int status, const Json::Value& value) {
    return Reply::Text(status, vtwebtools::JsonWriter::CompactText(value), "application/json");
  }
  static Reply Empty() { return Reply::Text(200, "{}", "application/json"); }
  static bool KnownTransport(const std::string& name) {
    static const std::set<std::string> names = {"c2dm", "apns", "inbox", "secured", "wns", "mpns", "gcm", "adm"};
    return names.count(name) > 0;
  }
  static std::string Fields(const testkit::HttpRecord& record) {
    return record.method == "POST" ? record.body : record.query;
  }
  std::string NextIdLocked() { return "m" + std::to_string(++serial_); }

  Reply Transports(const testkit::HttpRecord& record, const Grant& grant) {
    const std::vector<std::string> s = Segments(record.path);
    if (s.size() < 3 || !KnownTransport(s[1]) || s[2] != "endpoints") return Reply::Text(404, "no route");
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string>& mine = endpoints_[{s[1], grant.credential}];
    if (record.method == "GET" && s.size() == 3) {
      Json::Value list(Json::arrayValue);
      for (const std::string& endpoint : mine) list.append(Json::Value(Json::objectValue))["endpoint"] = endpoint;
      return Json(200, list);
    }
    if (record.method != "POST" || s.size() != 4) return Reply::Text(405, "method");
    if (s[3] == "delete") {
      mine.clear();
    } else {
      mine.push_back(s[3]);
    }
    return Empty();
  }

  Reply Messages(const testkit::HttpRecord& record, const Grant& grant) {
    const std::vector<std::string> s = Segments(record.path);
    const auto fields = testkit::OnlineBackEnd::FormFields(Fields(record));
    const std::string text = Fields(record);
    if (s.size() == 4 && s[1] == "inbox" && s[2] == "multicast" && record.method == "POST") {
      Json::Value credentials;
      if (vtwebtools::JsonReader::Parse(credentials, testkit::OnlineBackEnd::FormValue(text, "credentials")) != 0 ||
          !credentials.isArray())
        return Reply::Text(400, "credentials");
      std::lock_guard<std::mutex> lock(mutex_);
      for (const Json::Value& to : credentials) Deliver("inbox", to.asString(), fields, grant);
      return Empty();
    }
    if (s.size() < 3 || !KnownTransport(s[1])) return Reply::Text(404, "no route");
    std::lock_guard<std::mutex> lock(mutex_);
    if (s[2] != "me") {
      if (record.method != "POST" || s.size() != 3) return Reply::Text(405, "method");
      // Only the system sender posts to the secured transport.
      if (s[1] == "secured") return Reply::Text(403, "secured");
      Deliver(s[1], s[2], fields, grant);
      return Empty();
    }
    std::vector<Json::Value>& box = boxes_[{s[1], grant.credential}];
    auto byId = [&box](const std::string& id) {
      return std::find_if(box.begin(), box.end(), [&](const Json::Value& m) { return m["id"].asString() == id; });
    };
    if (s.size() == 3 && record.method == "GET") {
      Json::Value list(Json::arrayValue);
      for (const Json::Value& message : box) list.append(message);
      if (testkit::OnlineBackEnd::FormValue(text, "delete") == "1") box.clear();
      return Json(200, list);
    }
    if (s.size() == 3 && record.method == "DELETE") {
      const std::string ids = testkit::OnlineBackEnd::FormValue(text, "msgids");
      if (ids.empty()) return Reply::Text(400, "msgids");
      std::size_t at = 0;
      while (at <= ids.size()) {
        std::size_t end = ids.find(',', at);
        if (end == std::string::npos) end = ids.size();
        const auto found = byId(ids.substr(at, end - at));
        if (found != box.end()) box.erase(found);
        at = end + 1;
      }
      return Empty();
    }
    if (s.size() != 4) return Reply::Text(404, "no route");
    const auto found = byId(s[3]);
    if (found == box.end()) return Reply::Text(404, "no message");
    if (record.method == "GET") return Json(200, *found);
    if (record.method != "DELETE") return Reply::Text(405, "method");
    box.erase(found);
    return Empty();
  }

  void Deliver(const std::string& transport, const std::string& to,
               const std::vector<std::pair<std::string, std::string>>& fields, const Grant& grant) {
    Json::Value message(Json::objectValue);
    for (const auto& [name, value] : fields) {
      if (name != "access_token" && name != "credentials") message[name] = value;
    }
    // Whatever the sender wrote, the server says who sent it.
    message["from"] = grant.credential;
    message["id"] = NextIdLocked();
    boxes_[{transport, to}].push_back(message);
  }

  Reply Lists(const testkit::HttpRecord& record, const Grant& grant) {
    const std::vector<std::string> s = Segments(record.path);
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<std::string>& mine = lists_[grant.credential];
    if (s.size() == 2 && s[1] == "me" && record.method == "GET") {
      Json::Value list(Json::arrayValue);
      for (const std::string& name : mine) list.append(Json::Value(Json::objectValue))["name"] = name;
      return Json(200, list);
    }
    if (record.method != "POST" || s.size() < 3 || s[2] != "me") return Reply::Text(404, "no route");
    if (s.size() == 4 && s[3] == "unsubscribe") {
      mine.erase(s[1]);
    } else if (s.size() == 3) {
      mine.insert(s[1]);
    } else {
      return Reply::Text(404, "no route");
    }
    return Empty();
  }

  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::vector<Json::Value>> boxes_;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> endpoints_;
  std::map<std::string, std::set<std::string>> lists_;
  int serial_ = 0;
};

}  // namespace online_test
