// The worker's requests (configuration, participations, events, dismissal), the merge of fetched
// events with the summary kept in cloud storage, and the tracking event of a new or changed event.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <utility>

#include "Bramlib/SocialEventsLog.h"
#include "Bramlib/SocialEventsManagerImpl.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraContext.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_Tavik.h"
#include "sdkutils/Sha1.h"
#include "tracking/Event.h"
#include "tracking/TrackingManager.h"
#include "vtwebtools/Format.h"
#include "vtwebtools/Json.h"

namespace {

// Builds the string from pointer and length, so a value holding a zero byte isn't cut short. The
// value must already be known to be a string; the callers test IsString first.
std::string StringOf(const vtotv3::JsonValue& value) { return std::string(value.GetString(), value.GetStringLength()); }

// The wording used for the summary's "status" member. A status outside the three named ones is
// written as an empty string rather than making the upload fail.
const char* StatusText(SocialEventStatus status) {
  switch (status) {
    case kStatusUnstarted:
      return "unstarted";
    case kStatusStarted:
      return "started";
    case kStatusEnded:
      return "ended";
    default:
      return "";
  }
}

constexpr char kSummaryCredential[] = "me";
constexpr std::int32_t kSummaryVisibility = 2;
constexpr std::int32_t kTrackingAction = 159049;
// Indexed directly by event type, so TrackEvent's range check has to stay in front of the lookup.
// A further event type needs an entry here as well as a wider check there.
constexpr std::int32_t kTrackingStatusOfType[] = {159047, 159048, 236826};

}  // namespace

// Dispatches one request on the worker. A null request is dropped without being counted, while an
// unknown kind does nothing and still counts. The counter rises after the handler returns, so
// whoever sees it rise also finds the handler's effects in place, including a follow-up request it
// pushed: a new configuration object leads to a participations request, and that one, if its read
// succeeds, to an events request.
void SocialEventsManagerImpl::ProcessRequest(const std::shared_ptr<SocialEventsRequest>& request) {
  if (!request) return;
  switch (request->kind) {
    case SocialEventsRequest::kRequestApplyConfig:
      ApplyConfig(request->data, request->accountType);
      break;
    case SocialEventsRequest::kRequestFetchEvents:
      FetchEvents(request->data, request->accountType);
      break;
    case SocialEventsRequest::kRequestFetchParticipations:
      FetchParticipations(request->accountType);
      break;
    case SocialEventsRequest::kRequestDismissEvent:
      DismissEvent(request->data);
      break;
    default:
      break;
  }
  served_.fetch_add(1);
}

void SocialEventsManagerImpl::ApplyConfig(const vtotv3::JsonValue& config, std::int32_t accountType) {
  // The digest is taken over the compact text, so whitespace doesn't make a configuration new. A
  // repeat of the last one ends here: no set is touched and no participations request is queued.
  const std::string digest = sdkutils::Sha1Hex(vtotv3::CompactJson(config));
  if (digest == lastConfigDigest_) return;
  lastConfigDigest_ = digest;
  if (!config.IsObject()) return;
  // The ids to fetch start over with each new configuration. The two offer sets are only added to
  // here; ids leave them in MergeEvents.
  fetchIds_.clear();
  if (const vtotv3::JsonValue* events = vtotv3::FindMemberValue(config, "events"); events && events->IsObject()) {
    const std::pair<const char*, std::set<std::string>*> lists[] = {{"advertisement", &advertisementIds_},
                                                                    {"participation", &participationIds_}};
    for (const auto& [name, ids] : lists) {
      const vtotv3::JsonValue* list = vtotv3::FindMemberValue(*events, name);
      if (!list || !list->IsArray()) continue;
      for (const vtotv3::JsonValue& element : list->GetArray()) {
        const vtotv3::JsonValue* id = vtotv3::FindMemberValue(element, "id");
        // An element without a string "id" is skipped alone; the rest of its list still counts.
        if (!id || !id->IsString()) continue;
        ids->insert(StringOf(*id));
        fetchIds_.insert(StringOf(*id));
      }
    }
  }
  // Queued even when the configuration names no events, because the account's participations bring
  // ids of their own. The events themselves are requested from there, once both sources are in
  // fetchIds_.
  PushRequest(
      SocialEventsRequest::Make(SocialEventsRequest::kRequestFetchParticipations, vtotv3::JsonValue(), accountType));
}

// Returns false only for text that can't be parsed. A document without a "participations" array is
// a valid answer meaning none, and entries lacking a string "event_id" are passed over.
bool SocialEventsManagerImpl::ReadParticipations(const std::string& joined, std::vector<std::string>& ids) {
  vtotv3::JsonDocument document;
  if (!SocialEvent::ParseOutside(joined, document)) return false;
  const vtotv3::JsonValue* list = vtotv3::FindMemberValue(document, "participations");
  if (!list || !list->IsArray()) return true;
  for (const vtotv3::JsonValue& element : list->GetArray()) {
    const vtotv3::JsonValue* id = vtotv3::FindMemberValue(element, "event_id");
    if (id && id->IsString()) ids.push_back(StringOf(*id));
  }
  return true;
}

// Reads the account's participations, adds their ids to the configured ones and queues the events
// read for the union. Any failure up to the account read returns early, so no events request
// follows and the known events stay as they are.
void SocialEventsManagerImpl::FetchParticipations(std::int32_t accountType) {
  // The locked pointer is held to the end of the method because the service pointers taken from
  // the client are raw and don't keep it alive.
  const std::shared_ptr<Nyra> client = client_.lock();
  Nyra_Keld* auth = client ? client->GetServices().Get<Nyra_Keld>() : nullptr;
  Nyra_Movran* social = client ? client->GetServices().Get<Nyra_Movran>() : nullptr;
  if (!auth || !social) {
    SOCIAL_EVENTS_LOG(2, "participations not read: no online client");
    return;
  }
  std::string token;
  if (const std::int32_t result = auth->GetAccessToken(accountType, token); result != 0) {
    SOCIAL_EVENTS_LOG(2, vtwebtools::FormatArgs_UInt("participations not read: no access token ({})", result));
    return;
  }
  std::string credential;
  if (const std::int32_t result =
          client->GetCredentialInfo(kAccountAnonymous, NyraContext::kCredentialText, credential);
      result != 0) {
    SOCIAL_EVENTS_LOG(2, vtwebtools::FormatArgs_UInt("participations not read: no credential ({})", result));
    return;
  }
  // The request object is a reused member, so its parameters are replaced as a whole; nothing from
  // an earlier read can slip into this one.
  accountRequest_.State().params = Json::Value(Json::objectValue);
  accountRequest_.State().params["credential"] = credential;
  accountRequest_.State().accessToken = token;
  if (const std::int32_t result = social->HandleGetAccount(accountRequest_); result != 0) {
    SOCIAL_EVENTS_LOG(2, vtwebtools::FormatArgs_UInt("account read failed: {}", result));
    return;
  }
  std::vector<NyraResponse> records;
  accountRequest_.GetResponses(records);
  std::string joined;
  for (const NyraResponse& record : records) joined += vtwebtools::JsonWriter::CompactText(record.value);
  std::vector<std::string> ids;
  // An unreadable answer is logged but doesn't stop the method: ids is then empty and the
  // configured events are still requested.
  if (!ReadParticipations(joined, ids)) SOCIAL_EVENTS_LOG(2, "account answer is no JSON document");
  for (const std::string& id : ids) {
    participatingIds_.insert(id);
    fetchIds_.insert(id);
  }
  vtotv3::JsonValue list(rapidjson::kArrayType);
  // The constructor taking an allocator copies the text, so the list stays valid after fetchIds_
  // changes. Since fetchIds_ is a set, an id both configured and joined appears once.
  for (const std::string& id : fetchIds_)
    list.PushBack(vtotv3::JsonValue(id.c_str(), static_cast<rapidjson::SizeType>(id.size()), vtotv3::JsonAllocator()),
                  vtotv3::JsonAllocator());
  PushRequest(SocialEventsRequest::Make(SocialEventsRequest::kRequestFetchEvents, std::move(list), accountType));
}

std::vector<std::shared_ptr<SocialEvent>> SocialEventsManagerImpl::ReadEventRecords(
    const std::vector<std::string>& records) {
  std::vector<std::shared_ptr<SocialEvent>> events;
  for (const std::string& text : records) {
    vtotv3::JsonDocument document;
    // A record that can't be parsed or is no object is dropped, so the result can be shorter than
    // the input. MergeEvents treats the dropped event as not fetched: if it was known, it is
    // removed.
    if (!SocialEvent::ParseOutside(text, document) || !document.IsObject()) continue;
    events.push_back(std::make_shared<SocialEvent>(std::move(document)));
  }
  return events;
}

// Reads the requested events in one online call and hands them to MergeEvents. Every early return
// here skips the merge, which matters because the merge removes known events that are absent from
// what it is given; a failed read must not look like an empty answer.
void SocialEventsManagerImpl::FetchEvents(const vtotv3::JsonValue& ids, std::int32_t accountType) {
  // The array test has to come first, as Empty() may only be asked of an array.
  if (!ids.IsArray() || ids.Empty()) return;
  std::set<std::string> wanted;
  for (const vtotv3::JsonValue& id : ids.GetArray()) {
    if (id.IsString()) wanted.insert(StringOf(id));
  }
  if (wanted.empty()) return;
  std::string joined;
  // Joins the ids with commas in set order: "b" and "a" become "a,b".
  for (const std::string& id : wanted) joined += (joined.empty() ? "" : ",") + id;
  const std::shared_ptr<Nyra> client = client_.lock();
  Nyra_Keld* auth = client ? client->GetServices().Get<Nyra_Keld>() : nullptr;
  Nyra_Movran* social = client ? client->GetServices().Get<Nyra_Movran>() : nullptr;
  if (!auth || !social) {
    SOCIAL_EVENTS_LOG(2, "events not read: no online client");
    return;
  }
  std::string token;
  if (const std::int32_t result = auth->GetAccessToken(accountType, token); result != 0) {
    SOCIAL_EVENTS_LOG(2, vtwebtools::FormatArgs_UInt("events not read: no access token ({})", result));
    return;
  }
  NyraRequest request;
  request.State().accessToken = token;
  request.State().params["event_ids"] = joined;
  if (const std::int32_t result = social->HandleGetEvents(request); result != 0) {
    SOCIAL_EVENTS_LOG(2, vtwebtools::FormatArgs_UInt("events read failed: {}", result));
    return;
  }
  std::vector<NyraResponse> records;
  request.GetResponses(records);
  std::vector<std::string> texts;
  texts.reserve(records.size());
  for (const NyraResponse& record : records) texts.push_back(vtwebtools::JsonWriter::CompactText(record.value));
  MergeEvents(ReadEventRecords(texts), accountType);
}

void SocialEventsManagerImpl::DismissEvent(const vtotv3::JsonValue& id) {
  if (!id.IsString()) return;
  if (finishedIds_.empty()) return;
  const std::string eventId = StringOf(id);
  // The id must leave both sets, because MergeEvents copies finishedIds_ over participatingIds_
  // and would bring back an id left in the former.
  finishedIds_.erase(eventId);
  participatingIds_.erase(eventId);
  SocialEventList removed;
  if (const auto found = events_.find(eventId); found != events_.end()) {
    // The event is put in the list before it is erased from the map, so it is still alive when the
    // listeners are told of its removal.
    removed.push_back(found->second);
    events_.erase(found);
    // Erasing the result of find unchecked relies on eventOrder_ holding exactly the ids of
    // events_. Whoever changes one must change the other.
    eventOrder_.erase(std::find(eventOrder_.begin(), eventOrder_.end(), eventId));
  }
  SaveLocalState();
  UploadSummary();
  NotifyListeners(Notice::kRemoved, removed);
}

// Text that is no JSON array yields no entries, which MergeEvents handles like an empty summary.
// Elements that are no objects are skipped.
std::vector<std::shared_ptr<SocialEvent>> SocialEventsManagerImpl::ReadSummary(const std::string& text) {
  std::vector<std::shared_ptr<SocialEvent>> entries;
  vtotv3::JsonDocument document;
  if (!SocialEvent::ParseOutside(text, document) || !document.IsArray()) return entries;
  for (const vtotv3::JsonValue& element : document.GetArray()) {
    if (element.IsObject()) entries.push_back(std::make_shared<SocialEvent>(element));
  }
  return entries;
}

// Writes a reduced form of each event, for example
// [{"status":"started","_version":3,"id":"e1","event_type":1}]. ReadSummary takes this text back,
// and MergeEvents depends on "id" and "event_type" in it. The pointers must not be null.
std::string SocialEventsManagerImpl::SummaryText(const std::vector<std::shared_ptr<SocialEvent>>& events) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartArray();
  for (const std::shared_ptr<SocialEvent>& event : events) {
    const std::string id = IdOf(*event);
    writer.StartObject();
    writer.Key("status");
    writer.String(StatusText(event->GetStatus()));
    writer.Key("_version");
    writer.Int(event->Version());
    writer.Key("id");
    writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
    writer.Key("event_type");
    writer.Int(event->GetEventType());
    writer.EndObject();
  }
  writer.EndArray();
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Brings the worker's state in line with a complete events answer. It takes in the cloud summary,
// settles which events are joined, prunes offers that exclude each other, then compares the result
// with the known events to find added, updated and removed ones. The order matters: each step
// reads the sets left by the one before. Saving, listener calls and the upload come last.
void SocialEventsManagerImpl::MergeEvents(const std::vector<std::shared_ptr<SocialEvent>>& fetched,
                                          std::int32_t accountType) {
  if (accountType != accountType_) {
    SOCIAL_EVENTS_LOG(2, vtwebtools::FormatArgs_UInt("merge for another account type dropped: {}", accountType));
    return;
  }
  if (!summaryKey_.empty()) {
    const std::shared_ptr<Nyra> client = client_.lock();
    Nyra_Tavik* storage = client ? client->GetServices().Get<Nyra_Tavik>() : nullptr;
    if (!storage) {
      SOCIAL_EVENTS_LOG(2, "merge abandoned: no online client for the summary");
      return;
    }
    summaryReadRequest_.State().params = Json::Value(Json::objectValue);
    summaryReadRequest_.State().params["key"] = summaryKey_;
    summaryReadRequest_.State().params["credential"] = kSummaryCredential;
    summaryReadRequest_.State().params["accountType"] = kAccountAnonymous;
    const std::int32_t result = storage->HandleGetDataWithToken(summaryReadRequest_);
    // A summary that isn't found is no failure: the merge goes on with what the device knows. Any
    // other error abandons it before an event or id set has changed.
    if (result != 0 && result != NyraResult::kNotFound) {
      SOCIAL_EVENTS_LOG(2, vtwebtools::FormatArgs_UInt("merge abandoned: summary read failed: {}", result));
      return;
    }
    if (result == 0) {
      std::string text;
      summaryReadRequest_.GetResponseAsString(text);
      for (const std::shared_ptr<SocialEvent>& entry : ReadSummary(text)) {
        // InsertEvent keeps a record already present, so the summary only fills in events this
        // device doesn't know and never overwrites a local one.
        InsertEvent(IdOf(*entry), entry);
        if (entry->GetEventType() == kTypeParticipating) finishedIds_.insert(IdOf(*entry));
      }
    }
  }

  // A joined event is no longer an offer, so it leaves both offer sets. Only a started one is
  // entered in finishedIds_.
  for (const std::shared_ptr<SocialEvent>& event : fetched) {
    const std::string id = IdOf(*event);
    if (!participatingIds_.count(id)) continue;
    advertisementIds_.erase(id);
    participationIds_.erase(id);
    if (event->GetStatus() == kStatusStarted) finishedIds_.insert(id);
  }
  // From here on both sets are equal. A joined id that finishedIds_ lacks drops out, and having
  // just left the offer sets too, it gets no type below.
  participatingIds_ = finishedIds_;

  // Offers that exclude each other: events sharing a non-empty batch or link tag with one the
  // account takes part in, or with an earlier offer, are no longer offered.
  std::set<std::string> batchTags;
  std::set<std::string> linkTags;
  const auto tags = [](const SocialEvent& event) {
    std::pair<std::string, std::string> found;
    event.GetString("_batch_tag", found.first);
    event.GetString("_link_tag", found.second);
    return found;
  };
  // Joined events claim their tags before any offer is looked at, so they win over offers wherever
  // they stand in the answer.
  for (const std::shared_ptr<SocialEvent>& event : fetched) {
    if (!participatingIds_.count(IdOf(*event))) continue;
    const auto [batch, link] = tags(*event);
    if (batchTags.count(batch)) continue;
    if (!batch.empty()) batchTags.insert(batch);
    if (!linkTags.count(link) && !link.empty()) linkTags.insert(link);
  }
  // Tests an offer against the tags claimed so far, then claims its own. If a joined event holds
  // batch "a", an offer with batch "a" is erased; an offer with no batch and link "x" stays and
  // claims "x", so a later one with link "x" is erased. Empty tags are never stored, so offers
  // without tags never exclude each other.
  const auto prune = [&](std::set<std::string>& ids, const std::string& id, const std::string& batch,
                         const std::string& link) {
    if (batchTags.count(batch)) {
      ids.erase(id);
      return;
    }
    if (!batch.empty()) batchTags.insert(batch);
    if (linkTags.count(link)) {
      ids.erase(id);
    } else if (!link.empty()) {
      linkTags.insert(link);
    }
  };
  // Follows the order of the answer, so of two competing offers the earlier one stays. An id in
  // both offer sets is tried as a participation first; if that claims a tag, the advertisement
  // entry then meets the same tag and is erased.
  for (const std::shared_ptr<SocialEvent>& event : fetched) {
    const std::string id = IdOf(*event);
    const auto [batch, link] = tags(*event);
    if (participationIds_.count(id)) prune(participationIds_, id, batch, link);
    if (advertisementIds_.count(id)) prune(advertisementIds_, id, batch, link);
  }

  // Copied after the summary was taken in, so events known only from the summary count as old too.
  // Ids still in this copy after the loop below are the removed ones.
  std::vector<std::string> oldIds = eventOrder_;
  SocialEventList added;
  SocialEventList updated;
  SocialEventList removed;
  for (const std::shared_ptr<SocialEvent>& event : fetched) {
    const std::string id = IdOf(*event);
    std::int32_t type = kTypeNone;
    // The order of the tests is the precedence when an id is in several sets: joined first, then
    // participation, then advertisement.
    if (participatingIds_.count(id)) {
      type = kTypeParticipating;
    } else if (participationIds_.count(id)) {
      type = kTypeParticipation;
    } else if (advertisementIds_.count(id)) {
      type = kTypeAdvertisement;
    }
    if (type == kTypeNone) {
      SOCIAL_EVENTS_LOG(0, vtwebtools::FormatArgs_CStr("event {} is neither offered nor joined", id.c_str()));
      // Skipping here leaves the id in oldIds, so a known event that is now neither offered nor
      // joined is removed below although the answer contained it.
      continue;
    }
    // The type must be set before the tracking calls below, since TrackEvent reads it from the
    // event.
    event->SetEventType(type, scratch_.GetAllocator());
    if (const auto old = std::find(oldIds.begin(), oldIds.end(), id); old != oldIds.end()) oldIds.erase(old);
    const auto previous = events_.find(id);
    if (previous != events_.end()) {
      const SocialEvent& before = *previous->second;
      if (SocialEvent::StateDiffers(before, *event)) {
        updated.push_back(event);
        // Going from offered participation to joined is reported to listeners as an update but
        // sends no tracking event.
        if (!(before.GetEventType() == kTypeParticipation && type == kTypeParticipating)) TrackEvent(id, *event);
      } else if (before.MemberCount() != event->MemberCount()) {
        added.push_back(event);
        if (type != kTypeParticipating) TrackEvent(id, *event);
      }
      // Must follow the comparison, because "before" refers to the record this assignment
      // releases. The event keeps its place in eventOrder_.
      previous->second = event;
    } else {
      added.push_back(event);
      if (type != kTypeParticipating) TrackEvent(id, *event);
      InsertEvent(id, event);
    }
  }
  for (const std::string& id : oldIds) {
    if (const auto found = events_.find(id); found != events_.end()) removed.push_back(found->second);
  }
  // The removed list shares ownership of the events, so they outlast their erasure from the map
  // and can still be given to the listeners.
  for (const std::shared_ptr<SocialEvent>& event : removed) {
    const std::string id = IdOf(*event);
    advertisementIds_.erase(id);
    participationIds_.erase(id);
    participatingIds_.erase(id);
    if (events_.erase(id) != 0) eventOrder_.erase(std::find(eventOrder_.begin(), eventOrder_.end(), id));
  }
  SaveLocalState();

  // The returned pointers keep the listeners alive during the calls. Each one gets its own copy of
  // a list, and an empty list causes no call. The state has been saved by then, and the slower
  // online upload waits until they have been told.
  for (const std::shared_ptr<SocialEventsListener>& listener : LiveListeners()) {
    if (!added.empty()) listener->OnEventsAdded(SocialEventList(added));
    if (!updated.empty()) listener->OnEventsUpdated(SocialEventList(updated));
    if (!removed.empty()) listener->OnEventsRemoved(SocialEventList(removed));
  }
  UploadSummary();
}

void SocialEventsManagerImpl::UploadSummary() {
  if (summaryKey_.empty()) return;
  const std::shared_ptr<Nyra> client = client_.lock();
  Nyra_Tavik* storage = client ? client->GetServices().Get<Nyra_Tavik>() : nullptr;
  if (!storage) {
    SOCIAL_EVENTS_LOG(2, "summary not uploaded: no online client");
    return;
  }
  std::vector<std::shared_ptr<SocialEvent>> events;
  events.reserve(eventOrder_.size());
  // at() throws if eventOrder_ names an id missing from events_, so the two must be in step before
  // an upload. Following eventOrder_ gives the summary a stable order.
  for (const std::string& id : eventOrder_) events.push_back(events_.at(id));
  summaryWriteRequest_.State().params = Json::Value(Json::objectValue);
  summaryWriteRequest_.State().params["key"] = summaryKey_;
  summaryWriteRequest_.State().params["credential"] = kSummaryCredential;
  summaryWriteRequest_.State().params["accountType"] = kAccountAnonymous;
  summaryWriteRequest_.State().params["data"] = SummaryText(events);
  summaryWriteRequest_.State().params["visibility"] = kSummaryVisibility;
  if (const std::int32_t result = storage->HandleSetData(summaryWriteRequest_); result != 0)
    SOCIAL_EVENTS_LOG(2, vtwebtools::FormatArgs_UInt("summary upload failed: {}", result));
}

void SocialEventsManagerImpl::TrackEvent(const std::string& eventId, const SocialEvent& event) {
  const std::int32_t type = event.GetEventType();
  // Events without a type and ended ones aren't tracked. The type check also keeps the table
  // lookup below within its three entries.
  if (type < kTypeAdvertisement || type > kTypeParticipating || event.GetStatus() == kStatusEnded) return;
  auto tracked = std::make_shared<vtotv3::Event>(false);
  tracked->SetType(kTrackingEventType);
  vtotv3::JsonValue action(kTrackingAction);
  tracked->SetParameter("tle_actions", action);
  tracked->SetStringParameter("tle_event_id", eventId);
  vtotv3::JsonValue status(kTrackingStatusOfType[type]);
  tracked->SetParameter("tle_event_status", status);
  vtotv3::JsonValue version(event.Version());
  tracked->SetParameter("tle_event_version", version);
  const std::shared_ptr<vtotv3::TrackingManager> tracking = tracking_.lock();
  if (!tracking) return;
  if (trackingSink_) {
    trackingSink_(tracked);
  } else {
    tracking->AddEvent(tracked);
  }
}
