/*
 * Turns the advertising platform's answer into a compact JSON document or a fixed error text and
 * passes it to one process-wide callback. SetCallback has to come before Request, which otherwise
 * logs and gives up. OnAttributionAnswer checks in a set order: platform error, default data,
 * missing members, then a negative attribution; only an answer that passes them all is delivered
 * as JSON.
 */
#include "attribution/SearchAdsAttribution.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cstdint>
#include <mutex>
#include <utility>

#include "ios/PlatformQueries.h"

namespace {

std::mutex& CallbackLock() {
  static std::mutex lock;
  return lock;
}

SearchAdsAttribution::Callback& CallbackSlot() {
  static SearchAdsAttribution::Callback callback;
  return callback;
}

// Copies the callback under the lock and calls it after the release. Calling it while locked would
// deadlock a callback that itself uses SetCallback.
void Answer(const std::string& json, const std::string& error) {
  SearchAdsAttribution::Callback callback;
  {
    std::lock_guard<std::mutex> lock(CallbackLock());
    callback = CallbackSlot();
  }
  if (callback) callback(json, error);
}

// The answer's entries and the document's members; the ids become numbers.
struct Member {
  const char* member;
  const char* entry;
  bool integer;
};
// The table sets the order of members in the document, and its size is the number of members a
// complete answer needs.
constexpr Member kMembers[] = {
    {"ad_group_name", "iad-adgroup-name", false}, {"attribution", "iad-attribution", false},
    {"campaign_id", "iad-campaign-id", true},     {"campaign_name", "iad-campaign-name", false},
    {"click_date", "iad-click-date", false},      {"conversion_date", "iad-conversion-date", false},
    {"ad_group_id", "iad-adgroup-id", true},      {"keyword", "iad-keyword", false},
};

std::optional<std::int64_t> Integer(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be one number: "1234" gives 1234, while "12a" stops early and a value
  // beyond int64 reports an error, and both give none.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

void SearchAdsAttribution::SetCallback(Callback callback) {
  std::lock_guard<std::mutex> lock(CallbackLock());
  CallbackSlot() = std::move(callback);
}

bool SearchAdsAttribution::Request() {
  {
    std::lock_guard<std::mutex> lock(CallbackLock());
    if (!CallbackSlot()) {
      ios::NSLogText("[ERROR]There is no callback for sending the attribution data!");
      return false;
    }
  }
  // No advertising client exists on this platform.
  ios::NSLogText("[ERROR] attribution client API is missing from device SDK!");
  return false;
}

void SearchAdsAttribution::OnAttributionAnswer(const std::optional<Details>& details,
                                               const std::optional<std::string>& error) {
  if (error) {
    ios::NSLogText(("Error: " + *error).c_str());
    Answer("", *error);
    return;
  }
  static const std::map<std::string, std::string> kNone;
  const auto version = details ? details->find("Version3.1") : Details::const_iterator{};
  // Without details the iterator above is only a default value; testing details first keeps it
  // from being compared. A missing version falls back to the empty map and so ends as a bad
  // format.
  const std::map<std::string, std::string>& entries = details && version != details->end() ? version->second : kNone;
  const auto groupName = entries.find("iad-adgroup-name");
  // A group name equal to this text marks default data, so it is reported as an error before any
  // document is built.
  if (groupName != entries.end() && groupName->second == "AdGroupName") {
    Answer("", kDefaultData);
    return;
  }
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  writer.StartObject();
  int members = 0;
  bool attributed = true;
  for (const Member& m : kMembers) {
    const auto found = entries.find(m.entry);
    if (found == entries.end()) continue;
    if (m.integer) {
      const std::optional<std::int64_t> number = Integer(found->second);
      // Skipping also bypasses the count below, so one bad id makes the whole answer incomplete.
      if (!number) continue;  // not a number: the member is missing
      writer.Key(m.member);
      writer.Int64(*number);
    } else {
      writer.Key(m.member);
      writer.String(found->second.c_str(), static_cast<rapidjson::SizeType>(found->second.size()));
    }
    // Only "false" and "0" count as not attributed; any other text leaves it true.
    if (std::string(m.member) == "attribution") attributed = found->second != "false" && found->second != "0";
    ++members;
  }
  writer.EndObject();
  // All eight members are required. If "iad-keyword" is absent or "iad-campaign-id" reads "12a",
  // the count is 7 and the text built so far is dropped. This precedes the attribution test, so an
  // incomplete answer is a bad format even when its attribution is "false".
  if (members < static_cast<int>(std::size(kMembers))) {
    Answer("", kBadFormat);
    return;
  }
  if (!attributed) {
    Answer("", kNotAttributed);
    return;
  }
  Answer(text.GetString(), "");
}
