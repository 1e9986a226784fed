// Events, tournaments, award tiers, participants and awards of the social front-end against the
// loopback back end: both entry points, what goes on the wire, what comes back, the scopes, and
// the writes and deletes that refuse an empty event id before anything is sent.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SocialFixture.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Keld.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace {

using online_test::SocialTest;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

class MovranEventsTest : public SocialTest {
 protected:
  static Json::Value EventParams() {
    Json::Value params;
    params["name"] = "Spring Cup";
    params["description"] = "ten laps";
    params["category"] = "race";
    params["start_date"] = "2026-03-01";
    params["end_date"] = "2026-03-08";
    params["tournament"] = R"({"board":"spring"})";
    return params;
  }
  // Creates an event through the handler and answers its id.
  std::string Create(const std::string& name, const std::string& status = "") {
    Json::Value params = EventParams();
    params["name"] = name;
    NyraRequest request = Request(params);
    if (!status.empty()) request.State().extraFields["status"] = status;
    EXPECT_EQ(Social().HandleCreateEvent(request), 0);
    EXPECT_EQ(request.State().responses.size(), 1u);
    return request.State().responses.empty() ? "" : request.State().responses[0].value["id"].asString();
  }
};

TEST_F(MovranEventsTest, AnEventIsCreatedWithItsExtraFieldsInKeyOrderAndReadBack) {
  Json::Value params = EventParams();
  params["group_id"] = "g 1";
  NyraRequest create = Request(params);
  create.State().extraFields["zone"] = "north";
  create.State().extraFields["bonus"] = "";
  create.State().extraFields["a_level"] = "3";
  EXPECT_EQ(Social().HandleCreateEvent(create), 0);
  EXPECT_EQ(Last().method, "POST");
  EXPECT_EQ(Last().path, "/events");
  EXPECT_EQ(ParamsWithoutToken(Last()),
            "access_token=…&name=Spring%20Cup&category=race&description=ten%20laps&start_date=2026-03-01"
            "&end_date=2026-03-08&group_id=g%201&tournament=%7B%22board%22%3A%22spring%22%7D"
            "&a_level=3&&zone=north");
  EXPECT_EQ(create.State().params["scope"].asString(), "social_event");
  ASSERT_EQ(create.State().responses.size(), 1u);
  EXPECT_EQ(create.State().responses[0].tag, Nyra_Movran::kEvents);
  const std::string id = create.State().responses[0].value["id"].asString();
  EXPECT_EQ(social_->Event(id)["zone"].asString(), "north");

  // The handler's read: one record per element; the public read keeps the whole document.
  Json::Value read;
  read["eventId"] = id;
  NyraRequest handled = Request(read);
  EXPECT_EQ(Social().HandleGetEvent(handled), 0);
  EXPECT_EQ(Last().path, "/events/" + id);
  ASSERT_EQ(handled.State().responses.size(), 1u);
  EXPECT_EQ(handled.State().responses[0].value["group_id"].asString(), "g 1");

  std::vector<NyraResponse> list;
  std::map<std::string, std::string> extra{{"b", "2"}, {"a", "1"}};
  EXPECT_EQ(Social().CreateEvent(20, &list, "Summer", "d", "race", "s", "e", "", "t", &extra, false, {}, nullptr), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()),
            "access_token=…&name=Summer&category=race&description=d&start_date=s&end_date=e&tournament=t&a=1&b=2");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value["name"].asString(), "Summer");
}

TEST_F(MovranEventsTest, RequiredEventTextsAreCheckedAsTheyAreListed) {
  for (const char* name : {"name", "description", "category", "start_date", "end_date", "tournament"}) {
    Json::Value params = EventParams();
    params.removeMember(name);
    NyraRequest request = Request(params);
    EXPECT_EQ(Social().HandleCreateEvent(request), NyraResult::kBadParameter) << name;
  }
  // A change leaves the tournament and the group optional.
  const std::string id = Create("Cup");
  Json::Value change = EventParams();
  change.removeMember("tournament");
  change["event_id"] = id;
  change["description"] = "twelve laps";
  NyraRequest request = Request(change);
  EXPECT_EQ(Social().HandleUpdateEvent(request), 0);
  EXPECT_EQ(Last().path, "/events/" + id);
  EXPECT_EQ(request.State().params["scope"].asString(), "social_event");
  EXPECT_EQ(social_->Event(id)["description"].asString(), "twelve laps");

  // The public change authorises "social".
  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().UpdateEvent(20, &list, id, "Cup", "d", "race", "s", "e", "", "", nullptr, false, {}, nullptr), 0);
  EXPECT_EQ(Keld::SplitScopes(LastGrantScope()).count("social"), 1u) << "asked for once the public change came";
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value["description"].asString(), "d");
}

TEST_F(MovranEventsTest, TheAnswersOfEventReadsByEntryPoint) {
  struct Case {
    const char* body;
    std::int32_t handler;
    std::size_t handlerRecords;
    std::int32_t publicCall;
  };
  const Case cases[] = {
      {R"([{"id":"a"},{"id":"b"}])", 0, 2, 0},
      {"null", 0, 0, 0},
      {"", NyraResult::kBadParameter, 0, -12},
      {"nope", -12, 0, -12},
  };
  for (const Case& c : cases) {
    social_->Answer("/events/x", HttpReply::Text(200, c.body, "application/json"));
    Json::Value params;
    params["eventId"] = "x";
    NyraRequest request = Request(params);
    EXPECT_EQ(Social().HandleGetEvent(request), c.handler) << c.body;
    EXPECT_EQ(request.State().responses.size(), c.handlerRecords) << c.body;
    std::vector<NyraResponse> list;
    EXPECT_EQ(Social().GetEvent(20, &list, "x", false, {}, nullptr), c.publicCall) << c.body;
    ASSERT_EQ(list.size(), c.publicCall == 0 ? 1u : 0u) << c.body;
    if (c.publicCall == 0) {
      Json::Value whole;
      ASSERT_EQ(vtwebtools::JsonReader::Parse(whole, c.body), 0);
      EXPECT_EQ(list[0].value, whole) << c.body;
      EXPECT_EQ(list[0].tag, Nyra_Movran::kEvents);
    }
  }
}

TEST_F(MovranEventsTest, SearchesSendTheOffsetBeforeTheLimitAndPageTheEvents) {
  const std::string first = Create("Cup one", "open");
  Create("Cup two", "open");
  Create("Cup three", "closed");
  Create("Cup four", "open");

  Json::Value params;
  params["category"] = "race";
  params["limit"] = 10u;
  params["offset"] = 20u;
  NyraRequest paged = Request(params);
  EXPECT_EQ(Social().HandleSearchEvents(paged), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&category=race&offset=20&limit=10");
  EXPECT_TRUE(paged.State().responses.empty());

  params["limit"] = 0u;
  params.removeMember("offset");
  NyraRequest unlimited = Request(params);
  EXPECT_EQ(Social().HandleSearchEvents(unlimited), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&category=race");
  EXPECT_EQ(unlimited.State().responses.size(), 4u);

  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().SearchEvents(20, &list, "race", "open", "Cup", 2, 1, false, {}, nullptr), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&category=race&status=open&keywords=Cup&offset=1&limit=2");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_NE(list[0].value["id"].asString(), first);

  // An empty answer is no answer for both entry points; one that does not read adds nothing.
  social_->Answer("/events", HttpReply::Text(200, "", "application/json"));
  NyraRequest empty = Request(params);
  EXPECT_EQ(Social().HandleSearchEvents(empty), NyraResult::kBadParameter);
  std::vector<NyraResponse> none;
  EXPECT_EQ(Social().SearchEvents(20, &none, "race", "", "", 5, 0, false, {}, nullptr), NyraResult::kBadParameter);
  social_->Answer("/events", HttpReply::Text(200, "[{", "application/json"));
  EXPECT_EQ(Social().SearchEvents(20, &none, "race", "", "", 5, 0, false, {}, nullptr), 0);
  EXPECT_TRUE(none.empty());
}

TEST_F(MovranEventsTest, TournamentsSendTheDeliveryByName) {
  const std::string id = Create("Cup");
  struct Case {
    Json::Value delivery;  // null: absent
    std::int32_t result;
    const char* sent;
  };
  const Case cases[] = {
      {Json::Value(), 0, "pilvo"},
      {Json::Value(1), 0, "on_demand"},
      {Json::Value(2), NyraResult::kBadParameter, nullptr},
      {Json::Value(-1), NyraResult::kBadParameter, nullptr},
      {Json::Value(1u), NyraResult::kBadParameter, nullptr},
  };
  for (const Case& c : cases) {
    Json::Value params;
    params["eventId"] = id;
    params["event_type"] = "weekly";
    params["leaderboard"] = "spring board";
    if (!c.delivery.isNull()) params["delivery"] = c.delivery;
    const std::size_t before = SocialRequests().size();
    NyraRequest request = Request(params);
    EXPECT_EQ(Social().HandleSetEventTournament(request), c.result) << c.delivery.toStyledString();
    if (!c.sent) {
      EXPECT_EQ(SocialRequests().size(), before);
      continue;
    }
    EXPECT_EQ(Last().path, "/events/" + id + "/tournament");
    EXPECT_EQ(ParamsWithoutToken(Last()),
              std::string("access_token=…&type=weekly&leaderboard=spring%20board&delivery=") + c.sent);
    ASSERT_EQ(request.State().responses.size(), 1u);
    EXPECT_EQ(request.State().responses[0].value["tournament_setup"]["delivery"].asString(), c.sent);
  }
  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().SetEventTournament(20, &list, id, "t", "lb", 1, false, {}, nullptr), 0);
  EXPECT_EQ(OnlineBackEnd::FormValue(Last().body, "delivery"), "on_demand");
  EXPECT_EQ(Social().SetEventTournament(20, &list, id, "t", "lb", 2, false, {}, nullptr), NyraResult::kBadParameter);
}

TEST_F(MovranEventsTest, AwardTiersAreSetAndDeletedByTheirStartRank) {
  const std::string id = Create("Cup");
  Json::Value tier;
  tier["event_id"] = id;
  tier["gifts"] = "rings:100";
  tier["start_rank"] = 0u;
  tier["end_rank"] = 10u;
  NyraRequest first = Request(tier);
  EXPECT_EQ(Social().HandleSetEventAwards(first), 0);
  EXPECT_EQ(Last().path, "/events/" + id + "/awards");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&end_rank=10&gifts=rings%3A100");
  EXPECT_EQ(Social().SetEventAwards(20, id, 11, 20, "rings:50", "50", false, {}, nullptr), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&start_rank=11&end_rank=20&gifts=rings%3A50&percentile=50");

  // The start rank is part of the path, in the form the service takes.
  Json::Value removal;
  removal["event_id"] = id;
  removal["start_rank"] = 11u;
  NyraRequest removed = Request(removal);
  EXPECT_EQ(Social().HandleDeleteEventAwards(removed), 0);
  EXPECT_EQ(Last().path, "/events/" + id + "/awards&start_rank=11/delete");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…");
  EXPECT_EQ(removed.State().params["scope"].asString(), "") << "the handler authorises with the empty scope";
  ASSERT_EQ(social_->Event(id)["awards"].size(), 1u);
  EXPECT_EQ(Social().DeleteEventAwards(20, id, 11, false, {}, nullptr), 404) << "already gone";
}

TEST_F(MovranEventsTest, ParticipantsAreAddedAwardedAndSeeTheirAwards) {
  const std::string id = Create("Cup");
  ASSERT_EQ(Social().SetEventAwards(20, id, 1, 3, "rings:100", "", false, {}, nullptr), 0);
  Json::Value params;
  params["event_id"] = id;
  params["participant_id"] = Me();
  NyraRequest add = Request(params);
  EXPECT_EQ(Social().HandleAddEventParticipant(add), 0);
  EXPECT_EQ(Last().method, "POST");
  std::string participantSegment;
  vtwebtools::Codec::EncodeUrlRFC3986(Me(), participantSegment);
  EXPECT_EQ(Last().path, "/events/" + id + "/participants/" + participantSegment);

  NyraRequest award = Request(params);
  EXPECT_EQ(Social().HandleAwardEventParticipant(award), 0);
  EXPECT_EQ(Last().path.substr(Last().path.size() - 6), "/award");
  ASSERT_EQ(award.State().responses.size(), 1u);
  EXPECT_EQ(award.State().responses[0].tag, Nyra_Movran::kEventAwards);
  EXPECT_EQ(award.State().responses[0].value["gifts"].asString(), "rings:100");

  std::vector<NyraResponse> mine;
  EXPECT_EQ(Social().GetMyEventAwards(20, &mine, id, false, {}, nullptr), 0);
  EXPECT_EQ(Last().method, "POST");
  EXPECT_EQ(Last().path, "/events/" + id + "/awards/me");
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].value["event"].asString(), id);

  std::vector<NyraResponse> unknown;
  EXPECT_EQ(Social().AwardEventParticipant(20, &unknown, id, "nobody", false, {}, nullptr), 404);
  EXPECT_TRUE(unknown.empty());
}

TEST_F(MovranEventsTest, WritesAndDeletesWithAnEmptyEventIdSendNothing) {
  const std::string id = Create("Keep me");
  const std::size_t before = SocialRequests().size();
  Json::Value update = EventParams();
  update["event_id"] = "";
  Json::Value named;
  named["event_id"] = "";
  Json::Value tournament;
  tournament["eventId"] = "";
  tournament["event_type"] = "t";
  tournament["leaderboard"] = "l";
  Json::Value awards;
  awards["event_id"] = "";
  awards["gifts"] = "g";
  awards["start_rank"] = 1u;
  awards["end_rank"] = 2u;
  Json::Value removal;
  removal["event_id"] = "";
  removal["start_rank"] = 1u;
  Json::Value participant;
  participant["event_id"] = "";
  participant["participant_id"] = "p";
  struct Case {
    const char* what;
    std::int32_t (Nyra_Movran::*handler)(NyraRequest&);
    Json::Value params;
  };
  const Case cases[] = {
      {"4027", &Nyra_Movran::HandleUpdateEvent, update},
      {"4028", &Nyra_Movran::HandleDeleteEvent, named},
      {"4032", &Nyra_Movran::HandleSetEventTournament, tournament},
      {"4033", &Nyra_Movran::HandleSetEventAwards, awards},
      {"4034", &Nyra_Movran::HandleDeleteEventAwards, removal},
      {"4045", &Nyra_Movran::HandleAddEventParticipant, participant},
      {"4047", &Nyra_Movran::HandleAwardEventParticipant, participant},
  };
  for (const Case& c : cases) {
    NyraRequest request = Request(c.params);
    EXPECT_EQ((Social().*c.handler)(request), NyraResult::kBadParameter) << c.what;
  }
  std::vector<NyraResponse> list;
  const std::function<std::int32_t()> calls[] = {
      [&] { return Social().UpdateEvent(20, &list, "", "n", "d", "c", "s", "e", "", "", nullptr, false, {}, nullptr); },
      [&] { return Social().DeleteEvent(20, "", true, {}, nullptr); },
      [&] { return Social().SetEventTournament(20, &list, "", "t", "l", 0, false, {}, nullptr); },
      [&] { return Social().SetEventAwards(20, "", 1, 2, "g", "", false, {}, nullptr); },
      [&] { return Social().DeleteEventAwards(20, "", 1, false, {}, nullptr); },
      [&] { return Social().AwardEventParticipant(20, &list, "", "p", false, {}, nullptr); },
  };
  for (const auto& call : calls) EXPECT_EQ(call(), NyraResult::kBadParameter);
  EXPECT_EQ(SocialRequests().size(), before);
  EXPECT_EQ(backend_.Hits("/events/delete"), 0u);

  // A named event is deleted.
  EXPECT_EQ(Social().DeleteEvent(20, id, false, {}, nullptr), 0);
  EXPECT_EQ(Last().path, "/events/" + id + "/delete");
  EXPECT_TRUE(social_->Event(id).isNull());
}

}  // namespace

namespace {

// Queued public calls reach the same call through the task dispatcher with every argument read back
// under its task name: the caller's list and extra fields, the unsigned ranks, the delivery type.
TEST_F(MovranEventsTest, QueuedPublicCallsCarryEveryArgumentToTheSentRequest) {
  std::vector<std::pair<std::int32_t, std::int32_t>> delivered;
  const NyraCallback callback = [&](std::int32_t opCode, const std::string&, std::int32_t error, void*) {
    delivered.emplace_back(opCode, error);
  };
  const auto wait = [&](std::size_t count) {
    while (delivered.size() < count) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
  };

  std::vector<NyraResponse> created;
  std::map<std::string, std::string> extra{{"zone", "north"}, {"level", ""}};
  ASSERT_EQ(Social().CreateEvent(20, &created, "Cup", "d", "race", "s", "e", "g", "t", &extra, true, callback, nullptr),
            0);
  wait(1);
  EXPECT_EQ(delivered.back(), std::make_pair(std::int32_t{NyraOpCodes::kCreateEvent}, 0));
  EXPECT_EQ(ParamsWithoutToken(Last()),
            "access_token=…&name=Cup&category=race&description=d&start_date=s&end_date=e&group_id=g&tournament=t"
            "&&zone=north");
  ASSERT_EQ(created.size(), 1u);
  const std::string id = created[0].value["id"].asString();

  std::vector<NyraResponse> tournament;
  ASSERT_EQ(Social().SetEventTournament(20, &tournament, id, "weekly", "lb", 1, true, callback, nullptr), 0);
  ASSERT_EQ(Social().SetEventAwards(20, id, 4, 9, "rings", "10", true, callback, nullptr), 0);
  wait(3);
  EXPECT_EQ(tournament.size(), 1u);
  EXPECT_EQ(social_->Event(id)["tournament_setup"]["delivery"].asString(), "on_demand");
  ASSERT_EQ(social_->Event(id)["awards"].size(), 1u);
  EXPECT_EQ(social_->Event(id)["awards"][0]["start_rank"].asString(), "4");
  EXPECT_EQ(social_->Event(id)["awards"][0]["end_rank"].asString(), "9");
  EXPECT_EQ(social_->Event(id)["awards"][0]["percentile"].asString(), "10");

  ASSERT_EQ(Social().DeleteEventAwards(20, id, 4, true, callback, nullptr), 0);
  std::vector<NyraResponse> found;
  ASSERT_EQ(Social().SearchEvents(20, &found, "race", "", "Cup", 5, 0, true, callback, nullptr), 0);
  wait(5);
  EXPECT_EQ(backend_.Hits("/events/" + id + "/awards&start_rank=4/delete"), 1u);
  EXPECT_EQ(found.size(), 1u);
  for (const auto& [op, error] : delivered) EXPECT_EQ(error, 0) << op;
}

}  // namespace
