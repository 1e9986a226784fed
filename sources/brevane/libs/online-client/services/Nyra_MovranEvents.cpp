// The social front-end's event, tournament and award operations.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Movran.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_MovranFrame.h"

using NyraMovranFrame::Answer;
using NyraMovranFrame::DocumentRead;
using NyraMovranFrame::Need;
using NyraMovranFrame::Number;
using NyraMovranFrame::Param;
using NyraMovranFrame::PublicRead;
using NyraMovranFrame::ReadOf;
using NyraMovranFrame::Scoped;
using NyraMovranFrame::Text;
using NyraMovranFrame::TextRead;
using NyraMovranFrame::Type;
using NyraMovranFrame::Unsigned;
using NyraMovranFrame::WellFormed;

namespace {

namespace Op = NyraOpCodes;

// "tournament" is required for a new event but optional when one is changed; the group is optional
// in both tables. A field added to one table usually concerns the other, since both operations
// send the same event fields.
constexpr Param kCreateEventParams[] = {{NyraParameterNames::kName, Type::kString, Need::kRequired},
                                        {"description", Type::kString, Need::kRequired},
                                        {"category", Type::kString, Need::kRequired},
                                        {"start_date", Type::kString, Need::kRequired},
                                        {"end_date", Type::kString, Need::kRequired},
                                        {Nyra_Movran::kGroupIdKey, Type::kString, Need::kOptional},
                                        {"tournament", Type::kString, Need::kRequired}};
// The event's own fields are required again, so an update restates name, description, category and
// dates instead of sending only what changed.
constexpr Param kUpdateEventParams[] = {{NyraParameterNames::kName, Type::kString, Need::kRequired},
                                        {"description", Type::kString, Need::kRequired},
                                        {"category", Type::kString, Need::kRequired},
                                        {"start_date", Type::kString, Need::kRequired},
                                        {"end_date", Type::kString, Need::kRequired},
                                        {"event_id", Type::kString, Need::kNamed},
                                        {Nyra_Movran::kGroupIdKey, Type::kString, Need::kOptional},
                                        {"tournament", Type::kString, Need::kOptional}};
// The event id is kNamed in some tables and kRequired in others. The public calls follow the same
// split: where it is kNamed they pass !eventId.empty() as the check, and where it is kRequired, as
// for GetEvent and GetMyEventAwards, they pass none.
constexpr Param kDeleteEventParams[] = {{"event_id", Type::kString, Need::kNamed}};
constexpr Param kGetEventParams[] = {{Nyra_Movran::kEventIdKey, Type::kString, Need::kRequired}};
// All ids arrive in one string, which the handler passes on whole without splitting it.
constexpr Param kGetEventsParams[] = {{"event_ids", Type::kString, Need::kRequired}};
// The limit is required in a search, unlike the optional limits of the connection and request
// lists; the offset may be left out.
constexpr Param kSearchEventsParams[] = {{"category", Type::kString, Need::kRequired},
                                         {NyraParameterNames::kLimit, Type::kUnsigned, Need::kRequired},
                                         {Nyra_Movran::kStatusKey, Type::kString, Need::kOptional},
                                         {"keywords", Type::kString, Need::kOptional},
                                         {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional}};
// The size of the delivery name table bounds the number here, and SetEventTournament tests its
// argument against the same table, so both routes accept the same delivery types.
constexpr Param kTournamentParams[] = {{Nyra_Movran::kEventIdKey, Type::kString, Need::kNamed},
                                       {"event_type", Type::kString, Need::kRequired},
                                       {"leaderboard", Type::kString, Need::kRequired},
                                       {"delivery", Type::kInteger, Need::kOptional, Movran::DeliveryTypeNames.size()}};
// An award tier is addressed by event and start rank. Those two are enough to delete it again, as
// the next table shows, while the end rank, gifts and percentile only describe it.
constexpr Param kSetAwardsParams[] = {{"event_id", Type::kString, Need::kNamed},
                                      {"gifts", Type::kString, Need::kRequired},
                                      {Nyra_Movran::kStartRankKey, Type::kUnsigned, Need::kRequired},
                                      {"end_rank", Type::kUnsigned, Need::kRequired},
                                      {"percentile", Type::kString, Need::kOptional}};
constexpr Param kDeleteAwardsParams[] = {{"event_id", Type::kString, Need::kNamed},
                                         {Nyra_Movran::kStartRankKey, Type::kUnsigned, Need::kRequired}};
// Shared by the adding and the awarding of a participant, so a change here affects both
// operations.
constexpr Param kParticipantParams[] = {{"event_id", Type::kString, Need::kNamed},
                                        {"participant_id", Type::kString, Need::kRequired}};
constexpr Param kMyAwardsParams[] = {{"event_id", Type::kString, Need::kRequired}};

// Used for both routes of a creation but only for the handler of an update. Changing the text
// therefore alters three scopes at once.
constexpr char kSocialEvent[] = "social_event";

// ---- The operations ----

constexpr Nyra_Movran::Operation kCreateEvent =
    Scoped(TextRead(Op::kCreateEvent, &WellFormed<kCreateEventParams>, Nyra_Movran::ResponseKind::kEvents),
           kSocialEvent, kSocialEvent);
// The public change of an event authorises "social", its handler "social_event".
constexpr Nyra_Movran::Operation kUpdateEvent =
    Scoped(TextRead(Op::kUpdateEvent, &WellFormed<kUpdateEventParams>, Nyra_Movran::ResponseKind::kEvents),
           kSocialEvent, NyraParameterNames::kSocial);
// Without a read helper there is no kind of response: a deletion reports a code and nothing else.
constexpr Nyra_Movran::Operation kDeleteEvent{.opCode = Op::kDeleteEvent,
                                              .wellFormed = &WellFormed<kDeleteEventParams>};
// Wrapped by DocumentRead where creation and update use TextRead, though all three give events.
// The helper decides how the answer is treated, so it cannot be exchanged for its neighbours'
// freely.
constexpr Nyra_Movran::Operation kGetEvent =
    DocumentRead(Op::kGetEvent, &WellFormed<kGetEventParams>, Nyra_Movran::ResponseKind::kEvents);
// Set out member by member: the answer is taken as text and the kind is given for the handler's
// side alone.
constexpr Nyra_Movran::Operation kGetEvents{.opCode = Op::kGetEvents,
                                            .wellFormed = &WellFormed<kGetEventsParams>,
                                            .answer = Answer::kText,
                                            .handlerKind = Nyra_Movran::ResponseKind::kEvents};
// The search uses the general ReadOf, because it combines bytes as the answer with its own rule
// for the result of the public read. The other operations here do not state such a rule.
constexpr Nyra_Movran::Operation kSearchEvents =
    ReadOf(Op::kSearchEvents, &WellFormed<kSearchEventsParams>, Answer::kBytes, PublicRead::kServiceResultUnlessEmpty,
           Nyra_Movran::ResponseKind::kEvents);
constexpr Nyra_Movran::Operation kSetEventTournament =
    TextRead(Op::kSetEventTournament, &WellFormed<kTournamentParams>, Nyra_Movran::ResponseKind::kEvents);
// Setting awards yields only a code. Compare kGetMyEventAwards and kAwardEventParticipant, which
// give back entries of the award kind.
constexpr Nyra_Movran::Operation kSetEventAwards{.opCode = Op::kSetEventAwards,
                                                 .wellFormed = &WellFormed<kSetAwardsParams>};
// The handler of an award tier's deletion authorises with the empty scope, its public call "social".
constexpr Nyra_Movran::Operation kDeleteEventAwards{
    .opCode = Op::kDeleteEventAwards, .wellFormed = &WellFormed<kDeleteAwardsParams>, .handlerScope = ""};
constexpr Nyra_Movran::Operation kAddEventParticipant{.opCode = Op::kAddEventParticipant,
                                                      .wellFormed = &WellFormed<kParticipantParams>};
constexpr Nyra_Movran::Operation kGetMyEventAwards =
    TextRead(Op::kGetMyEventAwards, &WellFormed<kMyAwardsParams>, Nyra_Movran::ResponseKind::kEventAwards);
// Takes the same parameters as kAddEventParticipant but has an answer to read, hence the TextRead
// with a kind.
constexpr Nyra_Movran::Operation kAwardEventParticipant =
    TextRead(Op::kAwardEventParticipant, &WellFormed<kParticipantParams>, Nyra_Movran::ResponseKind::kEventAwards);

}  // namespace

// ---- Events and tournaments ----

std::int32_t Nyra_Movran::HandleCreateEvent(NyraRequest& request) {
  return Serve(request, kCreateEvent, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // Seven strings follow the token, and their order is the only thing that tells them apart.
    // extraFields is passed by address from the request's own state, so Movran works on the
    // request's map and not on a copy made here.
    return m.CreateEvent(a, token, Text(p, NyraParameterNames::kName), Text(p, "description"), Text(p, "category"),
                         Text(p, "start_date"), Text(p, "end_date"), Text(p, kGroupIdKey), Text(p, "tournament"),
                         &request.State().extraFields, &request);
  });
}

// extraFields is the caller's map and may be used until the call is done. It is given twice, in
// the frame for Call and directly to Movran in the lambda, and both have to be the same map.
std::int32_t Nyra_Movran::CreateEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      const std::string& eventName, const std::string& eventDescription,
                                      const std::string& eventCategory, const std::string& startDate,
                                      const std::string& endDate, const std::string& groupId,
                                      const std::string& tournamentObj, std::map<std::string, std::string>* extraFields,
                                      bool async, const NyraCallback& callback, void* userData) {
  // The list stops after the extra fields and adds no check of its own. An empty name or date is
  // therefore not turned down by this method.
  return Call(
      {kCreateEvent, async, callback, userData, resultList, extraFields},
      EventArgs{accountType, eventName, eventDescription, eventCategory, startDate, endDate, groupId, tournamentObj},
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.CreateEvent(a, token, eventName, eventDescription, eventCategory, startDate, endDate, groupId,
                             tournamentObj, extraFields, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleUpdateEvent(NyraRequest& request) {
  return Serve(request, kUpdateEvent, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // The event id comes first, ahead of the fields shared with CreateEvent. Leaving it out of
    // place would shift each string by one and still compile.
    return m.UpdateEvent(a, token, Text(p, "event_id"), Text(p, NyraParameterNames::kName), Text(p, "description"),
                         Text(p, "category"), Text(p, "start_date"), Text(p, "end_date"), Text(p, kGroupIdKey),
                         Text(p, "tournament"), &request.State().extraFields, &request);
  });
}

std::int32_t Nyra_Movran::UpdateEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      const std::string& eventId, const std::string& eventName,
                                      const std::string& eventDescription, const std::string& eventCategory,
                                      const std::string& startDate, const std::string& endDate,
                                      const std::string& groupId, const std::string& tournamentObj,
                                      std::map<std::string, std::string>* extraFields, bool async,
                                      const NyraCallback& callback, void* userData) {
  // An empty event id makes the check false, since an update without one would not say which event
  // to change. The remaining strings are not tested here.
  return Call({kUpdateEvent, async, callback, userData, resultList, extraFields, !eventId.empty()},
              UpdateEventArgs{
                  {accountType, eventName, eventDescription, eventCategory, startDate, endDate, groupId, tournamentObj},
                  eventId},
              [&](Movran& m, const std::string& token, std::string& a) {
                // Called with the caller's strings and a null request. The references stay valid
                // because the lambda borrows them from this call and must not be kept beyond it.
                return m.UpdateEvent(a, token, eventId, eventName, eventDescription, eventCategory, startDate, endDate,
                                     groupId, tournamentObj, extraFields, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleDeleteEvent(NyraRequest& request) {
  return Serve(request, kDeleteEvent, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    // The last lambda parameter has no name, as a deletion writes no answer.
    return m.DeleteEvent(token, Text(p, "event_id"), &request);
  });
}

std::int32_t Nyra_Movran::DeleteEvent(std::int32_t accountType, const std::string& eventId, bool async,
                                      const NyraCallback& callback, void* userData) {
  // The same id and account block as for GetEvent and GetMyEventAwards, but here with a check: an
  // empty id must not reach a deletion.
  return Call(
      {kDeleteEvent, async, callback, userData, nullptr, nullptr, !eventId.empty()}, EventIdArgs{accountType, eventId},
      [&](Movran& m, const std::string& token, std::string&) { return m.DeleteEvent(token, eventId, nullptr); });
}

std::int32_t Nyra_Movran::HandleGetEvent(NyraRequest& request) {
  return Serve(request, kGetEvent, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // The id is read under kEventIdKey, the same constant as in kGetEventParams. A handler has to
    // read the key its table checks, or the check would cover a different parameter.
    return m.GetEvent(a, token, Text(p, kEventIdKey), &request);
  });
}

std::int32_t Nyra_Movran::GetEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   const std::string& eventId, bool async, const NyraCallback& callback,
                                   void* userData) {
  // The list ends with resultList: reading an event has neither extra fields nor a check of the
  // id.
  return Call(
      {kGetEvent, async, callback, userData, resultList}, EventIdArgs{accountType, eventId},
      [&](Movran& m, const std::string& token, std::string& a) { return m.GetEvent(a, token, eventId, nullptr); });
}

std::int32_t Nyra_Movran::HandleGetEvents(NyraRequest& request) {
  return Serve(request, kGetEvents, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // The one string with all ids goes through unchanged, so its format is a matter between the
    // caller and the service.
    return m.GetEvents(a, token, Text(p, "event_ids"), &request);
  });
}

std::int32_t Nyra_Movran::HandleSearchEvents(NyraRequest& request) {
  return Serve(request, kSearchEvents, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // Status and keywords are optional and stand between the category and the two numbers. The
    // table lists them in another order, which has no effect because values are looked up by key.
    return m.SearchEvents(a, token, Text(p, "category"), Text(p, kStatusKey), Text(p, "keywords"),
                          Unsigned(p, NyraParameterNames::kLimit), Unsigned(p, NyraParameterNames::kOffset), &request);
  });
}

// The numbers are signed in this signature and in the argument block, and converted to unsigned
// only for the direct call. The handler reads the same values with Unsigned, so a queued search
// has to carry numbers that pass as unsigned there.
std::int32_t Nyra_Movran::SearchEvents(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                       const std::string& eventCategory, const std::string& status,
                                       const std::string& keywords, std::int32_t limit, std::int32_t offset, bool async,
                                       const NyraCallback& callback, void* userData) {
  // No check is passed, so an empty category, status or keywords text does not stop the search in
  // this method.
  return Call({kSearchEvents, async, callback, userData, resultList},
              SearchEventsArgs{accountType, eventCategory, status, keywords, limit, offset},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.SearchEvents(a, token, eventCategory, status, keywords, static_cast<std::uint32_t>(limit),
                                      static_cast<std::uint32_t>(offset), nullptr);
              });
}

std::int32_t Nyra_Movran::HandleSetEventTournament(NyraRequest& request) {
  return Serve(request, kSetEventTournament,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // "delivery" is read with Number and not NumberOr, so this handler names no
                 // default of its own for a request that leaves it out.
                 return m.SetEventTournament(a, token, Text(p, kEventIdKey), Text(p, "event_type"),
                                             Text(p, "leaderboard"), Number(p, "delivery"), &request);
               });
}

std::int32_t Nyra_Movran::SetEventTournament(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                             const std::string& eventId, const std::string& eventType,
                                             const std::string& leaderboard, std::int32_t deliveryType, bool async,
                                             const NyraCallback& callback, void* userData) {
  // Both conditions have to hold: an event id, and a delivery type found in the table. The id is
  // tested first, and the table lookup is skipped when the id is empty. Event type and leaderboard
  // are passed on untested.
  return Call({kSetEventTournament, async, callback, userData, resultList, nullptr,
               !eventId.empty() && Movran::InTable(Movran::DeliveryTypeNames, deliveryType)},
              TournamentArgs{{accountType, eventId}, eventType, leaderboard, deliveryType},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.SetEventTournament(a, token, eventId, eventType, leaderboard, deliveryType, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleSetEventAwards(NyraRequest& request) {
  return Serve(request, kSetEventAwards, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    // The call wants the two ranks before the gifts, while the table has the gifts first. Both
    // ranks are unsigned neighbours, so swapping them would go unnoticed by the compiler.
    return m.SetEventAwards(token, Text(p, "event_id"), Unsigned(p, kStartRankKey), Unsigned(p, "end_rank"),
                            Text(p, "gifts"), Text(p, "percentile"), &request);
  });
}

// Returns nothing but a code, so there is no result list in the signature. The gift argument is
// the value the handler finds under "gifts".
std::int32_t Nyra_Movran::SetEventAwards(std::int32_t accountType, const std::string& eventId, std::int32_t startRank,
                                         std::int32_t endRank, const std::string& gift, const std::string& percentile,
                                         bool async, const NyraCallback& callback, void* userData) {
  return Call({kSetEventAwards, async, callback, userData, nullptr, nullptr, !eventId.empty()},
              AwardsArgs{{{accountType, eventId}, startRank}, endRank, gift, percentile},
              [&](Movran& m, const std::string& token, std::string&) {
                return m.SetEventAwards(token, eventId, static_cast<std::uint32_t>(startRank),
                                        static_cast<std::uint32_t>(endRank), gift, percentile, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleDeleteEventAwards(NyraRequest& request) {
  return Serve(request, kDeleteEventAwards,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 // The start rank alone picks the tier within the event; no end rank is asked for.
                 // To remove a tier set for ranks 1 to 10, a caller sends 1.
                 return m.DeleteEventAwards(token, Text(p, "event_id"), Unsigned(p, kStartRankKey), &request);
               });
}

std::int32_t Nyra_Movran::DeleteEventAwards(std::int32_t accountType, const std::string& eventId,
                                            std::int32_t startRank, bool async, const NyraCallback& callback,
                                            void* userData) {
  // Only the event id is checked here. The operation carries an empty scope for the handler, so
  // the direct and the handled deletion authorise differently although the Movran call is the
  // same.
  return Call({kDeleteEventAwards, async, callback, userData, nullptr, nullptr, !eventId.empty()},
              AwardTierArgs{{accountType, eventId}, startRank}, [&](Movran& m, const std::string& token, std::string&) {
                return m.DeleteEventAwards(token, eventId, static_cast<std::uint32_t>(startRank), nullptr);
              });
}

std::int32_t Nyra_Movran::HandleAddEventParticipant(NyraRequest& request) {
  return Serve(request, kAddEventParticipant,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 // Nothing is read back from adding a participant, in contrast to awarding one,
                 // whose handler below passes an answer string.
                 return m.AddEventParticipant(token, Text(p, "event_id"), Text(p, "participant_id"), &request);
               });
}

std::int32_t Nyra_Movran::HandleGetMyEventAwards(NyraRequest& request) {
  return Serve(request, kGetMyEventAwards,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // The participant is not a parameter: the awards asked for belong to the account
                 // behind the token.
                 return m.GetMyEventAwards(a, token, Text(p, "event_id"), &request);
               });
}

std::int32_t Nyra_Movran::GetMyEventAwards(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                           const std::string& eventId, bool async, const NyraCallback& callback,
                                           void* userData) {
  // EventIdArgs holds just the account and the event. As with GetEvent, an empty id is not refused
  // by this method.
  return Call({kGetMyEventAwards, async, callback, userData, resultList}, EventIdArgs{accountType, eventId},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.GetMyEventAwards(a, token, eventId, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleAwardEventParticipant(NyraRequest& request) {
  return Serve(request, kAwardEventParticipant,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // Event and participant are both strings next to each other, so their order needs
                 // care; it is the same in the public call.
                 return m.AwardEventParticipant(a, token, Text(p, "event_id"), Text(p, "participant_id"), &request);
               });
}

std::int32_t Nyra_Movran::AwardEventParticipant(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                                const std::string& eventId, const std::string& participantId,
                                                bool async, const NyraCallback& callback, void* userData) {
  // The check covers the event id and not the participant id. This matches kParticipantParams,
  // where the event is kNamed and the participant is kRequired.
  return Call({kAwardEventParticipant, async, callback, userData, resultList, nullptr, !eventId.empty()},
              ParticipantArgs{{accountType, eventId}, participantId},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.AwardEventParticipant(a, token, eventId, participantId, nullptr);
              });
}
