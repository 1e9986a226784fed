// The built-in events descriptor over its whole text: both JSON libraries read it, the tracking
// SDK's descriptor load takes it, every wire key is its number in base 36, parameters are sorted
// and a parameter name means the same thing in every event.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <rapidjson/document.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "Profile/DefaultEventsDescriptor.h"
#include "testkit/TempDir.h"
#include "tracking/Descriptor.h"
#include "tracking/EventStore.h"

namespace {

// Checks the built-in descriptor text as data. One helper renders a number in base 36 and the
// other parses the text into a JsonCpp tree; the tests build on what these return. The first test
// gives the same text to rapidjson, JsonCpp and the descriptor load, then looks entries up in the
// store that was filled. The second walks every parameter of every event and collects one meaning
// per name, and the third compares chosen events with a table. The helpers share no state, so the
// tests do not depend on their order.
std::string Base36(std::int64_t n) {
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text;
  // The body runs before the test, so 0 gives "0" and not an empty text.
  do {
    // Remainders come lowest digit first, so each is put in front: 71 gives 35 and then 1, hence
    // "1z". A negative n must not be passed, as its remainder would index before the digits.
    text.insert(text.begin(), digits[n % 36]);
    n /= 36;
  } while (n != 0);
  return text;
}

Json::Value Parsed() {
  Json::Value root;
  Json::Reader reader;
  // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void. After
  // a failed parse the caller still goes on with whatever root holds.
  EXPECT_TRUE(reader.parse(DefaultEventsDescriptor(), root, true)) << reader.getFormattedErrorMessages();
  return root;
}

TEST(DefaultEventsDescriptorTest, BothJsonLibrariesAndTheTrackingSdkTakeTheText) {
  const std::string text = DefaultEventsDescriptor();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find("\":\"events"), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("{\"events\":{", 0), 0u) << "no white space before the events";

  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  ASSERT_FALSE(document.HasParseError());
  ASSERT_TRUE(document.IsObject() && document.HasMember("events") && document["events"].IsObject());
  EXPECT_EQ(document["events"].MemberCount(), 50u);

  const Json::Value root = Parsed();
  ASSERT_TRUE(root["events"].isObject());
  // JsonCpp keeps one member per name while rapidjson keeps repeated ones, so 50 from both also
  // means that no event id occurs twice.
  EXPECT_EQ(root["events"].size(), 50u);

  testkit::TempDir dir;
  vtotv3::EventStore store((dir.Path() / "a").string(), (dir.Path() / "b").string());
  ASSERT_TRUE(vtotv3::Descriptor::Load(store, text));
  EXPECT_EQ(store.descriptorIndex.size(), 50u);
  // The store is asked by integer, although the ids are text keys in the JSON.
  EXPECT_EQ(store.GetDescriptorEntry(51856)["prio"].GetInt(), 1);
  EXPECT_EQ(store.GetDescriptorEntry(51903)["batch_size"].GetInt(), 1000);
  EXPECT_EQ(store.GetDescriptorEntry(51909)["batch_size"].GetInt(), 1000);
  EXPECT_EQ(store.GetDescriptorEntry(106282)["batch_size"].GetInt(), 1000);
}

TEST(DefaultEventsDescriptorTest, KeysAreBase36SortedAndOneNameKeepsOneMeaning) {
  // The events are copied out because the tree that Parsed returns dies at the end of this
  // statement; a reference into it would dangle.
  const Json::Value events = Parsed()["events"];
  // name -> (n, k, type) as first seen
  std::map<std::string, std::tuple<std::int64_t, std::string, std::string, std::string>> seen;
  for (const std::string& id : events.getMemberNames()) {
    SCOPED_TRACE(id);
    const Json::Value& event = events[id];
    EXPECT_TRUE(event["name"].isString());
    const Json::Value& params = event["params"];
    ASSERT_TRUE(params.isArray());
    EXPECT_LE(params.size(), 35u);
    // Starts empty for each event, so the order check begins anew and an empty parameter name
    // fails it.
    std::string previous;
    for (const Json::Value& param : params) {
      const std::string p = param["p"].asString();
      SCOPED_TRACE(p);
      ASSERT_TRUE(param["n"].isInt());
      EXPECT_EQ(param["k"].asString(), Base36(param["n"].asInt64()));
      // Strictly less, so two equal neighbours fail as well. Strings compare by character code,
      // which puts capitals before small letters.
      EXPECT_LT(previous, p) << "sorted by name, each once";
      previous = p;
      std::string type = param["type"].asString();
      EXPECT_TRUE(type == "dimension" || type == "stringDimension" || type == "metric" || type == "metricBatchable");
      if (type.rfind("metric", 0) == 0) {
        const std::string metric = param["metric_type"].asString();
        EXPECT_TRUE(metric == "int" || metric == "float" || metric == "long") << metric;
      }
      // "time_spent" is batchable in "Loading Times" alone.
      if (p == "time_spent" && type == "metricBatchable") {
        EXPECT_EQ(id, "51903");
        EXPECT_EQ(param["batching"].asString(), "yes");
        // Folding the type lets the comparison below match a plain metric of the same name in
        // another event.
        type = "metric";
      }
      EXPECT_FALSE(param.isMember("encrypt"));
      // A dimension without "metric_type" reads as an empty text here, so that absence is part of
      // the meaning too.
      const auto meaning =
          std::make_tuple(param["n"].asInt64(), param["k"].asString(), type, param["metric_type"].asString());
      // emplace leaves an existing entry alone, so "at" holds the meaning first seen; for a new
      // name the check compares the meaning with itself.
      const auto [at, added] = seen.emplace(p, meaning);
      EXPECT_EQ(at->second, meaning) << "the same name with another meaning";
    }
  }
  // Numbers are not shared by two names either.
  std::set<std::int64_t> numbers;
  for (const auto& [name, meaning] : seen) EXPECT_TRUE(numbers.insert(std::get<0>(meaning)).second) << name;
}

TEST(DefaultEventsDescriptorTest, TheGameEventsAreListedAsTheTrackersSendThem) {
  const Json::Value events = Parsed()["events"];
  struct Row {
    const char* id;
    const char* name;
    std::vector<std::string> params;
  };
  const Row rows[] = {
      {"51817",
       "Pilvo Message Received",
       {"gift_source", "item_amount01", "item_name01", "soft_currency1_balance", "soft_currency1_earned"}},
      {"51903", "Loading Times", {"action_name", "time_spent"}},
      {"51909", "Visit Screen", {"screen_from", "screen_to"}},
      {"106282", "Connect to Hbr services", {"interaction_result"}},
      {"399023", "Didomi CMP Actions", {"interaction_type"}},
      {"401629", "Tracking Authorization Status", {"consent_status"}},
      {"51933", "[VTOT] Reinstall Event", {}},
      // Two names end in a blank, which the text keeps.
      {"171435", "[Pop-Up Lib] CRM Cross Promo Install ", {}},
      {"193597", "[Nyra] CRM Pointcut Event Stats ", {"pointcut_batch_size", "stats_name"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const Json::Value& event = events[row.id];
    EXPECT_EQ(event["name"].asString(), row.name);
    // An empty list means that only the name is compared, except for 51933, whose parameters must
    // really be empty.
    if (row.params.empty() && std::string(row.id) != "51933") continue;
    std::vector<std::string> names;
    for (const Json::Value& param : event["params"]) names.push_back(param["p"].asString());
    EXPECT_EQ(names, row.params);
  }
  // Read from the event object itself, which has a member named like one of its parameters.
  EXPECT_EQ(events["193597"]["pointcut_batch_size"].asInt(), 1000);
  EXPECT_EQ(events["51906"]["params"].size(), 21u);
  EXPECT_EQ(events["167868"]["params"].size(), 33u) << "the longest event";
  const Json::Value& consent = events["401629"]["params"][0];
  EXPECT_EQ(consent["n"].asInt(), 13315);
  // 10 * 1296 + 9 * 36 + 31 = 13315, and the digits for 10, 9 and 31 are a, 9 and v.
  EXPECT_EQ(consent["k"].asString(), "a9v");
}

}  // namespace
