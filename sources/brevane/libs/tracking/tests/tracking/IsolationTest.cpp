// The split of an invalid package: valid events back into their queue file under the package's
// token, invalid ones into an isolated package led by its announcement and capped at the package
// limit (the rest back), each reported unless it is a report itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "TrackingStoreSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/EventList.h"

namespace {

using trackingtest::EventsIn;
using vtotv3::Event;

class IsolationTest : public trackingtest::StoreTest {};

TEST_F(IsolationTest, SplitsTheInvalidEventsOff) {
  struct Row {
    const char* name;
    int events;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> invalid;
    std::uint32_t limit;
    std::string token;  // empty: the package has none
    std::set<int> rejected;
    // Indexes expected in the isolated package after its announcement, and put back.
    std::vector<int> isolated;
    std::vector<int> back;
    std::string backToken;
  };
  const Row rows[] = {
      {"one invalid of five", 5, {{2, 3}}, 100, "tok-p", {}, {2}, {0, 1, 3, 4}, "tok-p"},
      {"nothing invalid", 3, {}, 100, "tok-p", {}, {}, {0, 1, 2}, "tok-p"},
      {"no token", 2, {{0, 1}}, 100, "", {}, {0}, {1}, "N/A"},
      {"the isolated package is full", 3, {{0, 1}, {1, 1}, {2, 1}}, 2, "tok-p", {}, {0}, {1, 2}, "tok-p"},
      {"a report is not reported again", 2, {{1, 1}}, 100, "tok-p", {1}, {1}, {0}, "tok-p"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    store_.reset();
    std::filesystem::remove_all(dataDir_);
    vtotv3::EventStore& store = Store();
    store.packagesLimit = row.limit;
    vtotv3::EventList package;
    package.AssignUUID();
    if (!row.token.empty()) package.SetHbrAccessToken(row.token);
    std::vector<std::string> uuids;
    for (int i = 0; i < row.events; ++i) {
      auto event = trackingtest::MakeEvent(trackingtest::kPlainType);
      event->SetStringParameter("fat", "own-token");
      if (row.rejected.count(i) != 0) event->SetStringParameter(vtotv3::kRejectedEventKey, "x");
      uuids.push_back(event->GetUUID());
      package.AddEvent(event);
    }

    std::shared_ptr<Event> announcement;
    const std::shared_ptr<vtotv3::EventList> isolated = store.ValidatePackage(package, row.invalid, announcement);

    EXPECT_EQ(package.GetEventCount(), static_cast<unsigned>(row.events));
    std::vector<std::string> backUuids;
    for (const auto& event : EventsIn(store.streamPath)) backUuids.push_back(event->GetUUID());
    std::vector<std::string> expectedBack;
    for (int i : row.back) expectedBack.push_back(uuids[static_cast<std::size_t>(i)]);
    EXPECT_EQ(backUuids, expectedBack);

    // Valid events carry the package's token; invalid ones put back keep their own.
    for (const auto& event : EventsIn(store.streamPath)) {
      const auto at = std::find(uuids.begin(), uuids.end(), event->GetUUID()) - uuids.begin();
      const bool wasInvalid =
          std::any_of(row.invalid.begin(), row.invalid.end(), [at](const auto& entry) { return entry.first == at; });
      EXPECT_EQ(event->GetTokenParameter(), wasInvalid ? "own-token" : row.backToken);
    }

    std::vector<std::string> reports;
    for (const auto& event : EventsIn(store.priorityPath)) {
      if (event->GetIntParameter(vtotv3::kErrorTrackerIdKey) == 162000) {
        reports.push_back(event->GetStringParameter(vtotv3::kEventOrPackageUuidKey) + " / " +
                          event->GetStringParameter(vtotv3::kErrorReasonKey));
      }
    }
    std::vector<std::string> expectedReports;
    for (const auto& [index, status] : row.invalid) {
      if (row.rejected.count(static_cast<int>(index)) != 0) continue;
      expectedReports.push_back("Event UUID: " + uuids[index] +
                                " / [Manager]: (!) Invalid event detected in package before sending over the "
                                "network! # ValidationStatus: " +
                                std::to_string(status));
    }
    EXPECT_EQ(reports, expectedReports);

    if (row.invalid.empty()) {
      EXPECT_FALSE(isolated);
      EXPECT_FALSE(announcement);
      continue;
    }
    ASSERT_TRUE(isolated);
    ASSERT_TRUE(announcement);
    EXPECT_EQ(isolated->GetHbrAccessToken(), "N/A");
    const vtotv3::JsonValue& sent = isolated->GetEvents();
    ASSERT_EQ(sent.Size(), row.isolated.size() + 1);
    EXPECT_EQ(vtotv3::EventRoot_GetType(sent[0]), vtotv3::kErrorsEventType);
    EXPECT_EQ(vtotv3::StringMember(sent[0]["data"], vtotv3::kEventOrPackageUuidKey),
              "Package UUID: " + isolated->GetUUID());
    for (std::size_t i = 0; i < row.isolated.size(); ++i) {
      EXPECT_EQ(vtotv3::EventRoot_GetUUID(sent[static_cast<rapidjson::SizeType>(i + 1)]),
                uuids[static_cast<std::size_t>(row.isolated[i])]);
    }
  }
}

}  // namespace
