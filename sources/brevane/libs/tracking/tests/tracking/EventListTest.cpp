// Event packages: member replacement and its order, the access token, moving events in, re-use by
// clearing and re-stamping, the root-only text and the validation statuses with their details and
// per-event list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TrackingTestSupport.h"
#include "core/PlatformConfig.h"
#include "sdkutils/Uuid.h"
#include "testkit/TempDir.h"
#include "tracking/Event.h"
#include "tracking/EventList.h"
#include "tracking/Log.h"
#include "tracking/Value.h"

namespace {

using trackingtest::MemberNames;
using trackingtest::Text;
using vtotv3::Event;
using vtotv3::EventList;
using vtotv3::Value;

// Starts from one standard package, changes it through its setters and compares what the getters,
// the written text or the validation report then give. The text is parsed into a document of its
// own, so member order and untouched members are judged on what Serialize writes. The standard
// members are a shared baseline: the expected name lists, the member counts and the validation
// table all build on them, so a member added there has to be carried into those. The fixture's
// hand-set clock decides the time stamp that AssignUUID stores along with a new UUID.
constexpr char kIdfv[] = "6b1c4f0e-2d7a-4e59-9c3b-8a0f5d2e71c4";

// Converts through Value first. Validation rows that need a null or a zero-length string build a
// JsonValue themselves and call SetMember directly.
void Set(EventList& package, const std::string& key, Value value) { package.SetMember(key, value.ToJson()); }

// A package with an envelope in the order the constructor's automatic parameters take.
std::unique_ptr<EventList> Package() {
  // A new package already holds "events", which is why that name leads the expected lists although
  // nothing here adds it.
  auto package = std::make_unique<EventList>();
  Set(*package, "anon_id", Value::FromString("keld:anon-user"));
  Set(*package, "vgid", Value(std::uint32_t{52001}));
  Set(*package, "ver", Value::FromString("1.0.3"));
  Set(*package, "client_id", Value::FromString("brevane:52001:1.0.3:linux:store"));
  Set(*package, "platform", Value::FromString("ios"));
  package->AssignUUID();
  // The AssignUUID call just above adds "ts" and "uuid", so they sit between "platform" and
  // "install_id". Moving the call changes the order the tests expect.
  Set(*package, "install_id", Value(std::uint32_t{424242}));
  Set(*package, "idfv", Value::FromString(kIdfv));
  Set(*package, "mac", Value::FromString("02:42:ac:11:00:02"));
  return package;
}

// The type is the one thing an event needs from the caller to pass validation: the time stamp and
// UUID are there without further calls.
std::shared_ptr<Event> TypedEvent(int type) {
  auto event = std::make_shared<Event>();
  event->SetType(type);
  return event;
}

std::string Serialized(const EventList& package) {
  std::vector<std::uint8_t> buffer;
  package.Serialize(buffer);
  return Text(buffer);
}

// The package's text read back, to look at its members.
struct ReadBack {
  // A snapshot: later changes to the package do not show in it, so the tests build a new ReadBack
  // after a change.
  explicit ReadBack(const EventList& package) { document.Parse(Serialized(package).c_str()); }
  std::vector<std::string> Names() const { return MemberNames(document); }
  // Every member but the ones named, as "name=value" texts (sorted: replacing members moves others).
  std::vector<std::string> Others(const std::vector<std::string>& left) const {
    std::vector<std::string> texts;
    for (auto m = document.MemberBegin(); m != document.MemberEnd(); ++m) {
      const std::string name = m->name.GetString();
      if (std::find(left.begin(), left.end(), name) == left.end()) {
        // Name and value go into one text, so a changed value shows in a comparison just as a lost
        // or added member does.
        texts.push_back(name + "=" + vtotv3::CompactJson(m->value));
      }
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  vtotv3::JsonDocument document;
};

class TrackingEventListTest : public ::testing::Test {
 protected:
  // As a fixture member the clock is in place before a test body builds its package, so the first
  // "ts" is 1700000000.
  trackingtest::HandClock clock_{1700000000};
};

// Replacing takes the old member out by moving the last one into its place, then appends the new
// one. "ver" starts at index 3 of 0 to 10, so "mac" goes from 10 to 3 and "ver" ends up at 10.
// Readers of a package must therefore not count on a fixed member order.
TEST_F(TrackingEventListTest, ReplacingVerMovesTheLastMemberIntoItsSlot) {
  auto package = Package();
  ASSERT_EQ(ReadBack(*package).Names(),
            (std::vector<std::string>{"events", "anon_id", "vgid", "ver", "client_id", "platform", "ts", "uuid",
                                      "install_id", "idfv", "mac"}));
  Set(*package, "ver", Value::FromString("1.0.4"));
  EXPECT_EQ(ReadBack(*package).Names(),
            (std::vector<std::string>{"events", "anon_id", "vgid", "mac", "client_id", "platform", "ts", "uuid",
                                      "install_id", "idfv", "ver"}));
  EXPECT_EQ(package->GetVersion(), "1.0.4");
  // Replacing the last member keeps every place.
  Set(*package, "ver", Value::FromString("1.0.5"));
  EXPECT_EQ(ReadBack(*package).Names().back(), "ver");
  // Still eleven names, so "ver" was replaced and not added a second time.
  EXPECT_EQ(ReadBack(*package).Names().size(), 11u);
  EXPECT_TRUE(package->HasMember("mac"));
  EXPECT_FALSE(package->HasMember("hdidfv"));
}

TEST_F(TrackingEventListTest, StringGettersAndTheAccessToken) {
  auto package = Package();
  EXPECT_EQ(package->GetAnonId(), "keld:anon-user");
  EXPECT_EQ(package->GetIdfv(), kIdfv);
  EXPECT_TRUE(package->HasAnonId());
  EXPECT_TRUE(package->HasIdfv());
  EXPECT_FALSE(package->HasHdidfv());
  EXPECT_EQ(package->GetHdidfv(), "");
  // The member stays present but is a number now. The Has and Get methods look for a string, so
  // both treat it as missing.
  Set(*package, "anon_id", Value(std::int32_t{5}));
  EXPECT_FALSE(package->HasAnonId());
  EXPECT_EQ(package->GetAnonId(), "");

  EXPECT_FALSE(package->HasHbrAccessToken());
  EXPECT_EQ(package->GetHbrAccessToken(), "");
  package->SetHbrAccessToken("");
  EXPECT_TRUE(package->HasHbrAccessToken());
  EXPECT_EQ(package->GetHbrAccessToken(), "N/A");
  package->SetHbrAccessToken("c2WlhhK3ZRDbk6Kd");
  EXPECT_EQ(package->GetHbrAccessToken(), "c2WlhhK3ZRDbk6Kd");
  // A name that was not there before goes to the end, and setting the token a second time leaves
  // it there.
  EXPECT_EQ(ReadBack(*package).Names().back(), "hbr_access_token");
}

TEST_F(TrackingEventListTest, AddedEventsMoveIntoThePackage) {
  auto package = Package();
  auto event = TypedEvent(51856);
  // Read before AddEvent, because the move leaves the event nothing to read the UUID from.
  const std::string uuid = event->GetUUID();
  package->AddEvent(event);
  package->AddEvent(TypedEvent(51857));
  package->AddEvent(nullptr);
  // Three calls, two events: the null pointer is passed over.
  EXPECT_EQ(package->GetEventCount(), 2u);
  EXPECT_EQ(vtotv3::EventRoot_GetUUID(package->GetEvents()[0]), uuid);
  EXPECT_EQ(vtotv3::EventRoot_GetType(package->GetEvents()[1]), 51857u);
  std::vector<std::uint8_t> text;
  event->Serialize(text);
  EXPECT_EQ(Text(text), "null") << "the event's own document is empty now";
  EXPECT_EQ(event->GetUUID(), "");

  // "events" that is not an array counts nothing and takes nothing.
  vtotv3::JsonValue number(5);
  package->SetMember("events", number);
  EXPECT_EQ(package->GetEventCount(), 0u);
  auto kept = TypedEvent(3);
  package->AddEvent(kept);
  // The type is still readable, so an event the package cannot take stays whole with its caller.
  EXPECT_EQ(kept->GetType(), 3u);
  // This status means that "events" is no array. An empty array is valid, as the table rows that
  // add no event and still expect 0 show.
  EXPECT_EQ(package->Validate().status, vtotv3::kPackageNoEvents);
}

TEST_F(TrackingEventListTest, ClearingAndRestampingChangesOnlyEventsTsAndUuid) {
  auto package = Package();
  package->SetHbrAccessToken("stored");
  package->AddEvent(TypedEvent(51856));
  const std::string uuid = package->GetUUID();
  // The package has twelve members with the token. Leaving out the three that re-stamping may
  // change keeps nine to compare.
  const std::vector<std::string> others = ReadBack(*package).Others({"events", "ts", "uuid"});
  ASSERT_EQ(others.size(), 9u);
  // The clock must move before AssignUUID runs. With the same second, a "ts" that was not
  // rewritten would look right.
  clock_.Set(1700000500);
  package->ClearEvents();
  package->AssignUUID();
  EXPECT_EQ(package->GetEventCount(), 0u);
  EXPECT_TRUE(package->GetEvents().IsArray());
  EXPECT_NE(package->GetUUID(), uuid);
  EXPECT_TRUE(sdkutils::IsUuidText(package->GetUUID()));
  EXPECT_EQ(ReadBack(*package).document["ts"].GetUint(), 1700000500u);
  // Replacing "ts" and "uuid" shifts other members about, so this comparison holds only because
  // Others sorts its texts.
  EXPECT_EQ(ReadBack(*package).Others({"events", "ts", "uuid"}), others);
}

TEST_F(TrackingEventListTest, SerializeWritesTheRootOnly) {
  auto package = Package();
  package->AddEvent(TypedEvent(51856));
  const std::string text = Serialized(*package);
  EXPECT_TRUE(text.starts_with("{\"events\":[{\"data\":{},")) << text;
  EXPECT_EQ(text.find("rapidEventListRoot"), std::string::npos);
  EXPECT_EQ(text.find("rapidEventRoot"), std::string::npos);
  // Works as a check for compact output because no value that Package sets contains a space. A new
  // value with one would break it.
  EXPECT_EQ(text.find(' '), std::string::npos) << "compact";
}

TEST_F(TrackingEventListTest, ValidationStatusesDetailsAndInvalidEvents) {
  using Change = std::function<void(EventList&)>;
  // The valid event at index 0 is there on purpose: the report must name index 1, the event
  // without a type, and leave its neighbour out.
  auto badEvent = [](EventList& p) {
    p.AddEvent(TypedEvent(1));
    auto noType = std::make_shared<Event>();
    p.AddEvent(noType);
  };
  struct Case {
    const char* what;
    Change change;
    int status;
    // The offending value for some statuses, "name : value" for a control character in the
    // envelope, with "?" in place of a value that is a number.
    std::string detail;
    // Pairs of an event's index in the package and the reason it was refused.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> invalid;
  };
  const std::vector<Case> cases = {
      {"valid", [](EventList& p) { p.AddEvent(TypedEvent(1)); }, vtotv3::kPackageValid, "", {}},
      {"no vgid", [](EventList& p) { p.SetMember("vgid", Value::FromString("52001").ToJson()); }, 2, "", {}},
      {"negative vgid", [](EventList& p) { Set(p, "vgid", Value(std::int32_t{-1})); }, 2, "", {}},
      {"large ts", [](EventList& p) { Set(p, "ts", Value(std::int64_t{5000000000})); }, 3, "", {}},
      {"anon_id number", [](EventList& p) { Set(p, "anon_id", Value(std::int32_t{1})); }, 4, "", {}},
      {"empty anon_id, invalid event",
       [&](EventList& p) {
         // The length 0 is given outright, so this is still a string. It passes the check that
         // gives 4 for a number and is then refused with 5.
         vtotv3::JsonValue empty("", 0, vtotv3::JsonAllocator());
         p.SetMember("anon_id", empty);
         // The envelope's problem decides the status, 5 and not 12, yet the bad event is still
         // listed: a failed envelope does not stop the events from being looked at.
         badEvent(p);
       },
       5,
       "",
       {{1, vtotv3::kEventNoType}}},
      {"uuid number", [](EventList& p) { Set(p, "uuid", Value(true)); }, 6, "", {}},
      {"no vendor id",
       [](EventList& p) {
         // A null "idfv" counts as having none. With no "hdidfv" beside it the package lacks a
         // vendor id, status 8.
         vtotv3::JsonValue null;
         p.SetMember("idfv", null);
       },
       8,
       "",
       {}},
      {"bad uuid",
       [](EventList& p) { Set(p, "uuid", Value::FromString("FAILED-TO-GENERATE")); },
       7,
       "FAILED-TO-GENERATE",
       {}},
      {"idfv N/A", [](EventList& p) { Set(p, "idfv", Value::FromString("")); }, 9, "N/A", {}},
      {"valid hdidfv alone",
       [](EventList& p) {
         // The same null, but here a well-formed "hdidfv" is enough to make the package valid.
         vtotv3::JsonValue null;
         p.SetMember("idfv", null);
         Set(p, "hdidfv", Value::FromString(kIdfv));
       },
       0,
       "",
       {}},
      {"bad hdidfv", [](EventList& p) { Set(p, "hdidfv", Value::FromString("00000000")); }, 10, "00000000", {}},
      {"DEL in ver", [](EventList& p) { Set(p, "ver", Value::FromString("1.0\x7f")); }, 11, "ver : 1.0\x7f", {}},
      {"DEL in a name", [](EventList& p) { Set(p, "k\x7f", Value(std::int32_t{1})); }, 11, "k\x7f : ?", {}},
      {"line feed in a value", [](EventList& p) { Set(p, "note", Value::FromString("a\nb")); }, 0, "", {}},
      {"DEL inside an event only",
       [](EventList& p) {
         auto event = TypedEvent(1);
         // The envelope's control-character check leaves "events" out, so this gives 12 with the
         // event's index and not 11 with a name.
         event->SetStringParameter("p", "\x7f");
         p.AddEvent(event);
       },
       12,
       "",
       {{0, vtotv3::kEventControlCharacter}}},
      {"invalid events", badEvent, 12, "", {{1, vtotv3::kEventNoType}}},
      // An array holding a name twice differs from itself by deep comparison; "events" is skipped still.
      {"DEL inside an event that holds a name twice",
       [](EventList& p) {
         auto event = std::make_shared<Event>();
         // Parsed from text to get "x" in twice. Type, time stamp and UUID are well-formed, which
         // leaves the DEL in the name "k\x7f" as the reason expected.
         std::vector<std::uint8_t> text = trackingtest::Bytes(std::string("{\"data\":{\"x\":0,\"x\":1,\"k\x7f\":1},") +
                                                              "\"type\":1,\"ts\":5,\"uuid\":\"" + kIdfv + "\"}");
         event->Deserialize(text);
         p.AddEvent(event);
       },
       12,
       "",
       {{0, vtotv3::kEventControlCharacter}}},
  };
  for (const Case& c : cases) {
    // A new package for every row, so no change leaks into the next one.
    auto package = Package();
    c.change(*package);
    // Taken after the row's change and before Validate, so the last check sees just what
    // validation itself might alter.
    const std::string before = Serialized(*package);
    const EventList::ValidationReport report = package->Validate();
    EXPECT_EQ(report.status, c.status) << c.what;
    EXPECT_EQ(report.detail, c.detail) << c.what;
    EXPECT_EQ(report.invalidEvents, c.invalid) << c.what;
    EXPECT_EQ(Serialized(*package), before) << "validation changes nothing: " << c.what;
  }
}

TEST_F(TrackingEventListTest, AControlByteInTheTokenIsLoggedMasked) {
  testkit::TempDir documents;
  // The configuration is one shared instance, so the old path is kept and put back for the tests
  // that follow.
  const std::string saved = kiv::PlatformConfig::Instance().documents;
  kiv::PlatformConfig::Instance().documents = documents.Str();
  auto package = Package();
  package->SetHbrAccessToken("clearTokenValue-8841\x7f");
  // Logging is on only around Validate, so the captured output holds nothing from building the
  // package.
  VTOTv3::SetLogSwitch(true);
  testing::internal::CaptureStdout();
  const EventList::ValidationReport report = package->Validate();
  const std::string out = testing::internal::GetCapturedStdout();
  VTOTv3::SetLogSwitch(false);
  // The switch and the path are restored before the first check, so no outcome of the checks can
  // leave them changed.
  kiv::PlatformConfig::Instance().documents = saved;
  EXPECT_EQ(report.status, vtotv3::kPackageControlCharacter);
  EXPECT_EQ(out.find("clearTokenValue"), std::string::npos) << out;
  // The log shows the first four characters and the full length: 15 for "clearTokenValue", 5 for
  // "-8841" and 1 for the DEL make 21.
  EXPECT_NE(out.find("[EventList]: (!) Validation failed for key # value: hbr_access_token # clea... (21 characters)"),
            std::string::npos)
      << out;
}

}  // namespace
