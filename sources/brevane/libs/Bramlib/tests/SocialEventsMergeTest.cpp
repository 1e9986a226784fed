// The merge of fetched events, as one table of runs against the back end: each row serves rounds
// of (events configuration, the account's participations, the events answer) and checks what the
// listener heard, which tracking events went out, what is stored and finished, and what cloud
// storage saw of the summary.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "SocialEventsStage.h"
#include "vtwebtools/Json.h"

namespace {

// An event as the social service answers it.
std::string E(const std::string& id, const std::string& status, int version, const char* tags = "") {
  return R"({"id":")" + id + R"(","name":"Event )" + id + R"(","status":")" + status + R"(","_version":)" +
         std::to_string(version) + tags + "}";
}

struct Round {
  std::string lists;                // the "events" member of the configuration
  std::vector<std::string> joined;  // the account's participations
  std::vector<std::string> answer;  // the events answer
};

struct MergeRow {
  const char* name;
  std::vector<Round> rounds;
  std::vector<std::string> calls;    // every listener call, in order
  std::vector<std::string> tracked;  // "id:status:version" of every tracking event
  std::vector<std::string> stored;   // the event ids at the end
  std::set<std::string> finished;
  std::string summaryKey = "";
  std::string summaryStored = "";  // the summary the storage answers from the start
  int faultBeforeLast = 0;         // a status of the storage service in the last round
  int storageCalls = 0;            // requests to cloud storage in all; -1: not counted
  std::string summaryAfter = "";   // the summary uploaded last
};

// Rows print by name.
void PrintTo(const MergeRow& row, std::ostream* out) { *out << row.name; }

constexpr char kKey[] = "social_events_summary";

class SocialEventsMergeTest : public socialtest::SocialEventsStage, public ::testing::WithParamInterface<MergeRow> {};

TEST_P(SocialEventsMergeTest, Run) {
  const MergeRow& row = GetParam();
  if (!row.summaryKey.empty()) Impl().SetSummaryKey(row.summaryKey);
  if (!row.summaryStored.empty()) storage_->PutAnswer(std::string("/data/me/") + kKey, row.summaryStored);
  ASSERT_EQ(Start(), 0);
  for (std::size_t i = 0; i < row.rounds.size(); ++i) {
    const Round& round = row.rounds[i];
    if (i + 1 == row.rounds.size() && row.faultBeforeLast)
      backend_.FailUnder("/data/", testkit::OnlineBackEnd::Fault(row.faultBeforeLast));
    SetParticipations(round.joined);
    std::string answer = "[";
    for (std::size_t j = 0; j < round.answer.size(); ++j) answer += (j ? "," : "") + round.answer[j];
    Json::Value events;
    ASSERT_EQ(vtwebtools::JsonReader::Parse(events, answer + "]"), 0) << answer;
    social_->Answer("/events", online_test::SocialBackEnd::JsonReply(200, events));
    ASSERT_TRUE(ApplyConfig(R"({"round":)" + std::to_string(i) + R"(,"events":)" + round.lists + "}")) << i;
  }
  EXPECT_EQ(listener_->Calls(), row.calls);
  EXPECT_EQ(Tracked(), row.tracked);
  EXPECT_EQ(Impl().EventIds(), row.stored);
  EXPECT_EQ(Impl().FinishedIds(), row.finished);
  if (row.storageCalls >= 0) {
    EXPECT_EQ(RequestsUnder("/data/").size(), static_cast<std::size_t>(row.storageCalls));
  }
  if (!row.summaryAfter.empty()) {
    online_test::CloudStorageBackEnd::Entry entry;
    ASSERT_TRUE(storage_->GetEntry(me_, kKey, entry));
    EXPECT_EQ(entry.value, row.summaryAfter);
    // Visibility 2 is the storage service's "public_write".
    EXPECT_EQ(entry.visibility, "public_write");
  }
}

const char* const kAdvertiseA = R"({"advertisement":[{"id":"a"}]})";

INSTANTIATE_TEST_SUITE_P(
    Cases, SocialEventsMergeTest,
    ::testing::Values(
        MergeRow{"AnAnswerWithoutEventsRemovesEveryStoredEvent",
                 {{kAdvertiseA, {"p"}, {E("a", "unstarted", 1), E("p", "started", 1)}}, {kAdvertiseA, {"p"}, {}}},
                 {"added:a,p", "removed:a,p"},
                 {"a:159047:1"},
                 {},
                 {"p"}},
        MergeRow{"AnEventNeitherOfferedNorJoinedIsNotStoredAndItsRecordGoes",
                 {{R"({"advertisement":[{"id":"q"}]})", {}, {E("q", "unstarted", 1)}},
                  {R"({"advertisement":[{"id":"q"}]})", {"q"}, {E("q", "unstarted", 1)}}},
                 {"added:q", "removed:q"},
                 {"q:159047:1"},
                 {},
                 {}},
        MergeRow{"ZeroToOneIsTrackedOneToTwoIsNot",
                 {{R"({"advertisement":[{"id":"e"}]})", {}, {E("e", "unstarted", 1)}},
                  {R"({"participation":[{"id":"e"}]})", {}, {E("e", "unstarted", 1)}},
                  {R"({})", {"e"}, {E("e", "started", 1)}}},
                 {"added:e", "updated:e", "updated:e"},
                 {"e:159047:1", "e:159048:1"},
                 {"e"},
                 {"e"}},
        MergeRow{"TheSameStateAndMembersAgainIsSilent",
                 {{R"({"advertisement":[{"id":"s"}]})", {}, {E("s", "started", 2)}},
                  {R"({"advertisement":[{"id":"s"}]})", {}, {E("s", "started", 2)}}},
                 {"added:s"},
                 {"s:159047:2"},
                 {"s"},
                 {}},
        MergeRow{"TheSecondOfferOfABatchIsDropped",
                 {{R"({"advertisement":[{"id":"o1"},{"id":"o2"}],"participation":[{"id":"o2"}]})",
                   {},
                   {E("o1", "unstarted", 1, R"(,"_batch_tag":"B")"), E("o2", "unstarted", 1, R"(,"_batch_tag":"B")")}}},
                 {"added:o1"},
                 {"o1:159047:1"},
                 {"o1"},
                 {}},
        MergeRow{"AnOfferSharingAJoinedEventsTagIsNotOffered",
                 {{R"({"advertisement":[{"id":"o"},{"id":"l"}]})",
                   {"j"},
                   {E("j", "started", 1, R"(,"_batch_tag":"B","_link_tag":"L")"),
                    E("o", "unstarted", 1, R"(,"_batch_tag":"B")"), E("l", "unstarted", 1, R"(,"_link_tag":"L")")}}},
                 {"added:j"},
                 {},
                 {"j"},
                 {"j"}},
        MergeRow{"EmptyOrMissingTagsNeverExclude",
                 {{R"({"advertisement":[{"id":"t1"},{"id":"t2"},{"id":"t3"}]})",
                   {},
                   {E("t1", "unstarted", 1, R"(,"_batch_tag":"","_link_tag":"")"), E("t2", "unstarted", 1),
                    E("t3", "unstarted", 1, R"(,"_link_tag":"")")}}},
                 {"added:t1,t2,t3"},
                 {"t1:159047:1", "t2:159047:1", "t3:159047:1"},
                 {"t1", "t2", "t3"},
                 {}},
        MergeRow{"AStartedJoinedEventStaysFinishedAfterItGoes",
                 {{R"({})", {"f"}, {E("f", "started", 1)}}, {R"({"advertisement":[{"id":"z"}]})", {}, {}}},
                 {"added:f", "removed:f"},
                 {},
                 {},
                 {"f"}},
        MergeRow{"AnEndedEventIsStoredAndToldButNeverTracked",
                 {{R"({"advertisement":[{"id":"x"}]})", {}, {E("x", "ended", 3)}}},
                 {"added:x"},
                 {},
                 {"x"},
                 {}},
        MergeRow{"ASummaryEntryNotFetchedIsInsertedAndRemovedAgain",
                 {{R"({"advertisement":[{"id":"n"}]})", {}, {E("n", "unstarted", 1)}}},
                 {"added:n", "removed:old,gone"},
                 {"n:159047:1"},
                 {"n"},
                 {"old"},
                 kKey,
                 R"([{"status":"started","_version":1,"id":"old","event_type":2},)"
                 R"({"status":"unstarted","_version":1,"id":"gone","event_type":0},7,[1]])",
                 0,
                 2},
        MergeRow{"ASummaryReadOf404GoesOnAndTheSummaryIsUploaded",
                 {{kAdvertiseA, {"p"}, {E("a", "unstarted", 4), E("p", "started", 2)}}},
                 {"added:a,p"},
                 {"a:159047:4"},
                 {"a", "p"},
                 {"p"},
                 kKey,
                 "",
                 0,
                 2,
                 R"([{"status":"unstarted","_version":4,"id":"a","event_type":0},)"
                 R"({"status":"started","_version":2,"id":"p","event_type":2}])"},
        MergeRow{"AnyOtherSummaryFailureStopsBeforeAChange",
                 {{kAdvertiseA, {}, {E("a", "unstarted", 1)}}, {kAdvertiseA, {}, {}}},
                 {"added:a"},
                 {"a:159047:1"},
                 {"a"},
                 {},
                 kKey,
                 "",
                 500,
                 -1}),
    [](const ::testing::TestParamInfo<MergeRow>& info) { return std::string(info.param.name); });

}  // namespace
