/*
 * Turns game events into fixed-width rows for the tracking SDK and keeps the state that must
 * outlive a session. Construction parses the descriptor and wires the hub; Init then takes the
 * facade and loads the record before it fires the launch signal. From then on a purchase result
 * waits for the next active frame, and AddEvent gets its row from MakeRow and passes it to the
 * facade if that is still alive. Going to the background and a consent change both write the
 * record. The stored parameters are held as one JSON text, parsed and rewritten at each change.
 */
#include "Profile/AppTrackingManager.h"

#include <json/value.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <utility>

#include "Profile/DefaultEventsDescriptor.h"
#include "Profile/TrackingSubscription.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "mirel/RecordStorage.h"
#include "platform/PlatformLayer.h"
#include "stream/AtomicFile.h"
#include "tracking/TrackingManager.h"
#include "tracking/Value.h"
#include "vtwebtools/Json.h"

namespace {
AppTrackingManager* g_instance = nullptr;

// The descriptor is text built into the program: it has no file name to point at.
constexpr char kDescriptorName[] = "DefaultEventsDescriptor";

// The manager's messages: formatted into a 1024-byte line, as the C library cuts it; errors and
// warnings at their levels, notes at the informational one.
void Report(std::int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Report(std::int32_t level, const char* format, ...) {
  // vsnprintf ends the text with a zero inside the buffer, so a longer message keeps its first
  // 1023 characters.
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (level <= kiv::kLogError) {
    // The finished line goes in as an argument, not as the format, so a percent sign in a key or
    // parameter name is printed as it stands.
    KIV_LOG(kiv::kLogError, "%s", line);
  } else if (level <= kiv::kLogWarning) {
    KIV_LOG(kiv::kLogWarning, "%s", line);
  } else {
    KIV_LOG(kiv::kLogInfo72, "%s", line);
  }
}

// The parameter storage as JSON: null for an empty text; null with a log line for a text that is
// not a JSON object of objects (the storage is outside bytes, read back from the record).
Json::Value ParseStorage(const std::string& text) {
  if (text.empty()) return Json::Value();
  Json::Value root;
  if (vtwebtools::JsonReader::Parse(root, text) != 0 || !root.isObject()) {
    Report(kiv::kLogWarning, "[AppTrackingManager][W] The stored parameters are not a JSON object; they are dropped.");
    return Json::Value();
  }
  for (const std::string& key : root.getMemberNames()) {
    if (!root[key].isObject()) {
      Report(kiv::kLogWarning,
             "[AppTrackingManager][W] The stored parameters of '%s' are not an object; the storage is dropped.",
             key.c_str());
      return Json::Value();
    }
    // The game's keys are plain names: one holding a zero byte would be cut short by the next reading
    // and fall together with another set.
    if (key.find('\0') != std::string::npos) {
      Report(kiv::kLogWarning,
             "[AppTrackingManager][W] The stored parameters name a set with a zero byte; the storage is dropped.");
      return Json::Value();
    }
  }
  return root;
}

std::string WriteStorage(const Json::Value& root) { return vtwebtools::JsonWriter::StyledText(root); }
}  // namespace

AppTrackingManager::AppTrackingManager() : AppTrackingManager(DefaultEventsDescriptor()) {}

// The pointer is set first, so Instance() already answers while the hub is being built, though
// LiveHub() stays null until hub_ is assigned. The hub must exist before the loop, because each
// subscription attaches to one of its events.
AppTrackingManager::AppTrackingManager(const std::string& descriptorText) {
  g_instance = this;
  ReadDescriptor(descriptorText);
  hub_ = std::make_shared<TrackingMgr>();
  for (const std::int32_t id : kSubscribedEvents) {
    auto subscription = std::make_shared<TrackingSubscription>(*this, id);
    subscription->Attach(hub_->GetEvent(id));
    subscriptions_.insert(std::move(subscription));
  }
}

// Leaves the store's listeners first, so the store keeps no pointer to a dead manager, and drops
// the subscriptions before the hub they attached to. The process-wide pointer is cleared only if
// it is still this object's: when B was built after A, destroying A leaves B reachable.
AppTrackingManager::~AppTrackingManager() {
  if (StoreManager* store = StoreManager::Instance()) store->RemovePurchaseListener(this);
  subscriptions_.clear();
  hub_.reset();
  if (g_instance == this) g_instance = nullptr;
}

AppTrackingManager* AppTrackingManager::Instance() { return g_instance; }

TrackingMgr* AppTrackingManager::LiveHub() { return g_instance ? g_instance->hub_.get() : nullptr; }

void AppTrackingManager::ReadDescriptor(const std::string& text) {
  descriptor_.clear();
  Json::Value root;
  if (vtwebtools::JsonReader::Parse(root, text) != 0) {
    Report(kiv::kLogError,
           "[AppTrackingManager][E] EventsJson has incorrect format. Please add setup file or tracking will not work!");
    return;
  }
  if (!root.isObject() || !root.isMember("events") || !root["events"].isObject()) {
    Report(
        kiv::kLogError,
        "[AppTrackingManager][E] EventsJson has incorrect format. Please add correct setup file or tracking will not "
        "work!");
    return;
  }
  const Json::Value& events = root["events"];
  for (const std::string& member : events.getMemberNames()) {
    // Event ids are decimal; a member that is not one is left out.
    char* end = nullptr;
    const long id = std::strtol(member.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12a" leaves end at 'a' and is
    // refused. The range test comes before the cast to 32 bits, which would otherwise turn a large
    // id into a different one.
    if (member.empty() || *end != '\0' || id < INT32_MIN || id > INT32_MAX) {
      Report(kiv::kLogWarning, "[AppTrackingManager][W] Event id '%s' is not a number; it is left out.",
             member.c_str());
      continue;
    }
    std::vector<kiv::String> names;
    const Json::Value& params = events[member]["params"];
    if (params.isArray()) {
      for (const Json::Value& param : params) {
        // An entry without a text under "p" still adds an empty name. Dropping it would move every
        // later name one place forward and pair the values with the wrong columns.
        const Json::Value& name = param.isObject() ? param["p"] : Json::Value::null;
        names.emplace_back(name.isString() ? std::string_view(name.asString()) : std::string_view());
      }
    }
    // emplace keeps the entry already there, so of two members that read as the same number, such
    // as "7" and "07", the first one visited stays. An event without a parameter array is stored
    // with no names, which still makes it a known id.
    descriptor_.emplace(static_cast<std::int32_t>(id), std::move(names));
  }
}

const std::vector<kiv::String>* AppTrackingManager::DescriptorNames(std::int32_t eventId) const {
  const auto found = descriptor_.find(eventId);
  return found == descriptor_.end() ? nullptr : &found->second;
}

void AppTrackingManager::Init(const Identity& identity, std::shared_ptr<vtotv3::TrackingManager> facade) {
  // Only a weak reference is kept; the by-value parameter holds the facade alive until Init
  // returns.
  facade_ = facade;
  if (facade) {
    facade->Initialize(identity.vgi, identity.version, DefaultEventsDescriptor(), identity.clientId,
                       PlatformLayer::GetInstance().lock());
    facade->OnResume();
  }
  if (StoreManager* store = StoreManager::Instance()) store->AddPurchaseListener(this);
  // The record must be loaded before the launch signal: the signal carries the first-launch flag,
  // and its receivers may ask for stored parameters or the purchase count.
  LoadRecord();
  KIV_LOG(kiv::kLogInfo, "Initialized tracking events");
  hub_->sigLaunch.Emit(static_cast<std::int64_t>(std::time(nullptr)), firstLaunch_);
  firstLaunch_ = false;
}

void AppTrackingManager::ConfigureRecord() {
  record_.storageType = RecordDB::kStorageBinary;
  record_.cipherMode = RecordDB::kCipherXtea;
  record_.cipherKey = kiv::String(std::string_view(kiv::PlatformConfig::Instance().trackingRecordKey));
  record_.name = "tracking";
  record_.directory = ios::GetDocumentsDirectory();
}

// Each field is accepted only with the type SaveRecord gives it; any other type falls back to a
// default, here 0 purchases, an empty storage and status 0.
void AppTrackingManager::LoadRecord() {
  ConfigureRecord();
  record_.Clear();
  record_.GetStorage().Load(record_);
  const RecordDB::Record& count = record_.Find("purchase_count");
  purchaseCount_ = count.type == RecordDB::kInt32 ? count.AsInt32() : 0;
  const RecordDB::Record& first = record_.Find("first_launch");
  // Only a stored false means that the game has run before; anything else counts as a first
  // launch.
  firstLaunch_ = !(first.type == RecordDB::kBool && !first.AsBool());
  const RecordDB::Record& storage = record_.Find("params_storage");
  SetParamsStorage(storage.type == RecordDB::kString ? storage.text : std::string());
  const RecordDB::Record& authorized = record_.Find("tracking_authorized");
  trackingAuthorized_ = authorized.type == RecordDB::kInt32 ? authorized.AsInt32() : 0;
}

void AppTrackingManager::SetParamsStorage(const std::string& text) {
  paramsStorage_.clear();
  if (!ParseStorage(text).isNull()) paramsStorage_ = text;
}

// The fields are set before the disk checks, so the record in memory is current even when nothing
// is written. The settings are applied again here because a save, for instance from a consent
// change, may come before any load.
void AppTrackingManager::SaveRecord() {
  ConfigureRecord();
  record_.Set("purchase_count", RecordDB::Record::Int32(purchaseCount_));
  record_.Set("first_launch", RecordDB::Record::Bool(firstLaunch_));
  record_.Set("transactions", RecordDB::Record::String(std::string()));
  record_.Set("params_storage", RecordDB::Record::String(paramsStorage_));
  record_.Set("tracking_authorized", RecordDB::Record::Int32(trackingAuthorized_));
  // Exactly kMinFreeSpace bytes free is still too little; the file is written only above it.
  if (ios::GetFreeDiskSpace() <= kMinFreeSpace) return;
  // The record says what the player consented to: its folder is kept private (the file is 0600).
  if (!kiv::stream::MakePrivateFolder(std::string(record_.directory.View()))) {
    Report(kiv::kLogError, "[AppTrackingManager][E] The folder of the record 'tracking' cannot be made private.");
    return;
  }
  record_.GetStorage().Save(record_);
}

void AppTrackingManager::Update(std::uint32_t frameMs) {
  for (auto& [name, timer] : timers_) {
    // Timers count seconds: a frame of 16 ms adds 0.016.
    if (!timer->paused) timer->seconds += frameMs / 1000.0;
  }
  if (active_ && purchasePending_) {
    // The flag is cleared before the signal, so a purchase reported from inside a receiver sets it
    // again and is signalled in the next active frame.
    purchasePending_ = false;
    hub_->sigPurchase.Emit(lastPurchase_, purchaseCount_);
  }
}

// The hub comes first, so events its receivers add still reach the SDK before it pauses, and
// parameters they store are part of the record saved at the end.
void AppTrackingManager::OnPause() {
  hub_->sigPause.Emit();
  if (const std::shared_ptr<vtotv3::TrackingManager> facade = facade_.lock()) facade->OnPause();
  active_ = false;
  SaveRecord();
}

void AppTrackingManager::OnResume() {
  hub_->sigResume.Emit();
  if (const std::shared_ptr<vtotv3::TrackingManager> facade = facade_.lock()) facade->OnResume();
  active_ = true;
}

// Builds the row by walking the descriptor's names, so position alone ties a value to its name.
// With names a, b, c and an event holding a=5, c=7, d=1, the row is 5, "0", 7 and 32 sentinels,
// the note is "[b = 0 ]", and one extra parameter (3 given less 2 listed) is logged.
std::vector<vtotv3::Value> AppTrackingManager::MakeRow(const TrackingParams& event, std::string& note) const {
  static const std::vector<kiv::String> kNoNames;
  const std::vector<kiv::String>* names = DescriptorNames(event.eventId);
  if (!names) {
    Report(kiv::kLogWarning,
           "[AppTrackingManager][W] Event '%d' was not found and cannot be tracked. Please check that it is present in "
           "file '%s'.",
           event.eventId, kDescriptorName);
    names = &kNoNames;
  }
  std::vector<vtotv3::Value> row;
  row.reserve(std::max(names->size(), kRowSize));
  std::size_t listed = 0;
  for (const kiv::String& name : *names) {
    const auto found = event.params.find(std::string(name.View()));
    // A parameter that is present but holds no value counts as listed, so it is not reported as
    // extra, yet it still gets the "0" below.
    if (found != event.params.end()) ++listed;
    if (found != event.params.end() && found->second) {
      row.push_back(*found->second);
      continue;
    }
    // A value in its place keeps every later value paired with its own name.
    row.push_back(vtotv3::Value::FromCString("0"));
    note += "[";
    note += name.View();
    note += " = 0 ]";
    Report(kiv::kLogWarning, "[AppTrackingManager][E] Parameter '%s' not tracked for event '%d'.", name.CStr(),
           event.eventId);
  }
  const std::size_t extra = event.params.size() - listed;
  if (extra != 0)
    Report(kiv::kLogWarning,
           "[AppTrackingManager][W] Were found '%d' unnecessary parameters for event '%d'. Please check and remove "
           "these.",
           static_cast<int>(extra), event.eventId);
  // Sentinels only as padding at the end: the SDK drops them before pairing values with names.
  if (row.size() > kRowSize) row.erase(row.begin() + kRowSize, row.end());
  while (row.size() < kRowSize) row.push_back(vtotv3::Value::Empty());
  return row;
}

void AppTrackingManager::AddEvent(const TrackingParams& event) {
  std::string note;
  const std::vector<vtotv3::Value> row = MakeRow(event, note);
  Report(kiv::kLogInfo72, "[AppTrackingManager][N] Add event: %d { %s }", event.eventId, note.c_str());
  // The oldest event goes before the new one is added, so the queue never exceeds kKeptEvents,
  // while the total goes on counting. Both are updated before the facade is looked up, so events
  // are recorded even without an SDK.
  if (addedEvents_.size() >= kKeptEvents) addedEvents_.pop_front();
  addedEvents_.push_back(event);
  ++addedEventCount_;
  const std::shared_ptr<vtotv3::TrackingManager> facade = facade_.lock();
  if (!facade) return;
  const vtotv3::Value& e = vtotv3::Value::Empty();
  // The fixed indexes 0 to 34 rely on MakeRow returning exactly kRowSize values; five more empty
  // sentinels fill the call's remaining parameters.
  facade->AddEventWithParameters(event.eventId, row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8],
                                 row[9], row[10], row[11], row[12], row[13], row[14], row[15], row[16], row[17],
                                 row[18], row[19], row[20], row[21], row[22], row[23], row[24], row[25], row[26],
                                 row[27], row[28], row[29], row[30], row[31], row[32], row[33], row[34], e, e, e, e, e);
}

void AppTrackingManager::TrackConsentStatus(std::int32_t status) {
  trackingAuthorized_ = status;
  // The status is saved before the event is sent, so the stored choice does not depend on the
  // facade being there.
  SaveRecord();
  TrackingParams params;
  params.eventId = kConsentEvent;
  // The starting value covers status 0 and any number outside 1 to 3; status 2, for example, sends
  // 401631.
  std::int32_t value = 404994;
  if (status == 1) value = 401630;
  if (status == 2) value = 401631;
  if (status == 3) value = 404993;
  params.SetInt("consent_status", value);
  AddEvent(params);
}

// Replaces the whole set under the key: names stored earlier and absent from the new parameters
// are gone.
void AppTrackingManager::StoreParams(const std::string& key, const TrackingParams& params) {
  Json::Value root = ParseStorage(paramsStorage_);
  // Starting as an object matters when nothing can be kept: the set is then written as {}. A null
  // in its place would make ParseStorage reject the entire storage at the next reading, with the
  // other keys in it.
  Json::Value set(Json::objectValue);
  for (const auto& [name, value] : params.params) {
    if (!value) continue;
    switch (value->GetTag()) {
      case vtotv3::Value::kFloat:
        set[name] = static_cast<double>(value->GetFloat());
        break;
      case vtotv3::Value::kInt32:
        set[name] = value->GetInt32();
        break;
      case vtotv3::Value::kText:
        if (value->GetText()) set[name] = value->GetText();
        break;
      default:
        break;  // booleans and wider numbers are not kept
    }
  }
  // With an empty storage root is null here, and indexing it by key turns it into an object.
  root[key] = set;
  paramsStorage_ = WriteStorage(root);
}

// Stored names overwrite the same names in the target; its other parameters stay, so sets under
// several keys can be loaded into one target.
void AppTrackingManager::LoadStoredParams(const std::string& key, TrackingParams& target) const {
  const Json::Value root = ParseStorage(paramsStorage_);
  if (!root.isObject() || !root.isMember(key) || !root[key].isObject()) return;
  const Json::Value& set = root[key];
  for (const std::string& name : set.getMemberNames()) {
    const Json::Value& value = set[name];
    // An integer out of the 32-bit range is taken as a signed 32-bit number, as the CRM reads them.
    if (value.type() == Json::intValue) {
      // The cast keeps the low 32 bits: 4294967295 becomes -1 and 4294967297 becomes 1.
      target.SetInt(name, static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asInt64())));
    } else if (value.type() == Json::uintValue) {
      target.SetInt(name, static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asUInt64())));
    } else if (value.type() == Json::realValue) {
      // A number beyond the float range would come back as an infinity, which stored JSON cannot hold.
      const auto number = static_cast<float>(value.asDouble());
      if (std::isfinite(number)) target.SetValue(name, number);
    } else if (value.isString()) {
      target.SetString(name, value.asString());
    }
  }
}

void AppTrackingManager::RemoveStoredParams(const std::string& key) {
  Json::Value root = ParseStorage(paramsStorage_);
  // An empty storage parses to null and is left as it is. Removing the last key leaves the text of
  // an empty object, which later readings accept.
  if (!root.isObject()) return;
  root.removeMember(key);
  paramsStorage_ = WriteStorage(root);
}

void AppTrackingManager::ResetTimer(const std::string& name) { timers_[name] = std::make_shared<PlayTimer>(); }

// For an unknown name the caller gets a timer that Update never advances; call ResetTimer first
// when the time must count.
std::shared_ptr<PlayTimer> AppTrackingManager::GetTimer(const std::string& name) const {
  const auto found = timers_.find(name);
  return found == timers_.end() ? std::make_shared<PlayTimer>() : found->second;
}

// Only result 0 is taken. The count rises before the signal, so the fifth counted purchase is
// signalled with 5; one flagged notCounted is signalled too, with the count unchanged. The signal
// itself waits for Update, which holds it back while the game is inactive.
void AppTrackingManager::OnPurchaseResult(const PurchaseRecord& record, std::int32_t result,
                                          const kiv::String& /*message*/, std::int64_t /*extra*/) {
  if (result != 0) return;
  if (!record.notCounted) ++purchaseCount_;
  lastPurchase_ = record;
  purchasePending_ = true;
}
