/*
 * Checks events on their way into the store and keeps the small pieces of state those checks need.
 * A call with loose values becomes a value list, the list is matched against the descriptor and
 * turned into an event, and AddEvent then judges that event by the launch, session and pause state
 * before pushing it. Failed checks push an error event straight to the store. The list of types
 * accepted in a pause belongs to the process and has its own lock, while consent, delay, session
 * clock and service address belong to one manager.
 */
#include "tracking/TrackingManagerImpl.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "tracking/BuiltInEvents.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Porting.h"

namespace vtotv3 {
namespace {

constexpr int kNotLaunchedError = 5;
constexpr int kNotResumedError = 131765;
constexpr int kAddedInPauseError = 4;
constexpr int kNoSpaceError = 131763;
constexpr int kUnknownTypeError = 3;
constexpr int kTooManyError = 131766;
constexpr int kTooFewError = 131767;
constexpr int kControlCharacterError = 131768;
constexpr std::uint32_t kBufferFlushType = 6;

// Types any library may add while the game is paused, registered at the manager's construction.
constexpr int kPauseTypesOfTheManager[] = {180437, 51852, 51927, 51854, 51853, 51903, 209296, 106282};

// Built on first use, so IgnoreEventType works before a manager exists.
std::mutex& PauseTypesLock() {
  static std::mutex lock;
  return lock;
}
std::vector<int>& PauseTypes() {
  // Allocated once and not freed, so the list outlives the destruction of static objects at exit.
  static auto* types = new std::vector<int>();
  return *types;
}

// Types stored in a pause as they are: the SDK's control events and its own built-in events.
bool AlwaysAcceptedInPause(std::uint32_t type) {
  switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 51856:
    case 51905:
    case 51922:
    case 51933:
    case 51936:
    case 165409:
      return true;
    default:
      return false;
  }
}

// Types 2 to 5 may pass before the first resume. Type 6 and the others of the list above are
// accepted in a pause but not that early.
bool IsQaControlType(std::uint32_t type) { return type >= 2 && type <= 5; }

}  // namespace

// Uses the caller's store and starts no workers; store.manager is left as the caller set it. If
// the caller spawns workers, the store must live until Shutdown has joined them.
TrackingManagerImpl::TrackingManagerImpl(EventStore& store)
    : dataDirectory(store.dataDir),
      resourceDirectory(store.auxDir),
      store(store),
      freeSpaceMB(&Porting::GetFreeSpaceMB) {
  TakeFirstLaunch();
  RegisterPauseTypesOfTheManager();
}

void TrackingManagerImpl::TakeFirstLaunch() {
  // The store makes its queue files when it is built, so a first launch is told by the session
  // record, which only a resume writes.
  std::lock_guard<std::mutex> hold(FileSystemLock());
  // A failure of access for another reason than a missing file counts as a first launch too.
  firstLaunch.store(::access(store.sessionsPath.c_str(), F_OK) != 0);
}

void TrackingManagerImpl::RegisterPauseTypesOfTheManager() {
  for (const int type : kPauseTypesOfTheManager) IgnoreEventType(type);
}

int TrackingManagerImpl::AddEvent(const std::shared_ptr<Event>& event, bool force) {
  if (!event) return kRefused;
  const std::uint32_t type = event->GetType();
  const std::string typeText = std::to_string(type);
  if (!launched.load()) {
    if (type != kBufferFlushType) {
      // Reports go to the store directly, because through AddEvent they would meet the very check
      // they report.
      store.Push(
          MakeErrorEvent(kNotLaunchedError, msg::kManagerTooEarlyForTrackingEventAdded + typeText, kNotAvailable), true,
          true, true);
      return kRefused;
    }
    VTOTv3::Log(msg::kManagerIgnoredDataBufferedEvent, 1);
  }
  // Session number 0 means that no resume has happened yet. Type 3 after the launch skips this
  // branch and also the pause check below, which needs a session, and goes straight to the store.
  if (sessionNumber.load() == 0 && !IsQaControlType(type)) {
    if (type == kBufferFlushType) {
      VTOTv3::Log(msg::kManagerIgnoredDataBufferedEvent, 1);
      return kRefused;
    }
    store.Push(
        MakeErrorEvent(kNotResumedError, msg::kManagerTooEarlyForTrackingInvokeOnResume + typeText, kNotAvailable),
        true, true, true);
    return kRefused;
  }
  // A pause does not refuse an event, it marks and perhaps reports it. In a pause type 51852 is
  // marked and stored silently since it is registered, an unregistered type 777 is marked,
  // reported with error 4 and then stored, and type 8 passes unmarked. OnResume sets resumed at
  // its very end, so events added while it runs are judged here as well.
  if (!resumed.load() && sessionNumber.load() != 0 && !AlwaysAcceptedInPause(type) && !force) {
    event->addedWhilePaused = true;
    if (!IsIgnoredEventType(static_cast<int>(type))) {
      store.Push(MakeErrorEvent(kAddedInPauseError, msg::kManagerEventAddedBetweenOnPauseAndOnResume,
                                "Event UUID: " + event->GetUUID()),
                 true, false, true);
    }
  }
  return store.Push(event, true, true, force) ? kAccepted : kRefused;
}

void TrackingManagerImpl::SetConsentGiven(bool given) {
  const bool wasRefused = store.consentRefused.exchange(!given, std::memory_order_acq_rel);
  // Equal means no change: given true with wasRefused false compares false to false and returns,
  // so a repeated answer neither logs nor erases again.
  if (wasRefused == !given) return;
  if (given) {
    VTOTv3::Log("[Manager]: the player agreed to tracking: events are taken from now on", 1);
    return;
  }
  VTOTv3::Log("[Manager]: the player refused tracking: no event is taken and the stored ones are erased", 1);
  // The storing worker erases the queue files in turn, after what it was handed before.
  auto erase = std::make_shared<Event>(true);
  erase->SetType(EventStore::kEraseQueuesType);
  // Pushed past AddEvent, so a refusal erases the queues before the launch and during a pause too.
  store.Push(erase, false, true, false);
}

bool TrackingManagerImpl::ConsentGiven() const { return !store.consentRefused.load(std::memory_order_acquire); }

int TrackingManagerImpl::AddEventWithValueList(const std::shared_ptr<EventValueList>& list) {
  if (!list) return kRefused;
  const std::string typeText = std::to_string(list->type);
  if (notEnoughSpace.load()) {
    // The report must be pushed first, as the next line closes the store's intake.
    store.Push(MakeErrorEvent(kNoSpaceError, msg::kManagerNotEnoughSpaceOnDevice, kNotAvailable), true, true, true);
    store.trackingEnabled.store(false);
    return kRefused;
  }
  const JsonValue& entry = store.GetDescriptorEntry(list->type);
  if (!entry.IsObject()) {
    store.Push(
        MakeErrorEvent(kUnknownTypeError, msg::kManagerCannotFindInDescriptorEventsJson + typeText, kNotAvailable),
        true, false, true);
    return kRefused;
  }
  // An entry without a params array yields no names, so such a type takes no values at all.
  std::vector<std::string> names;
  const JsonValue* params = FindMemberValue(entry, "params");
  if (params != nullptr && params->IsArray()) {
    for (const JsonValue& param : params->GetArray()) names.push_back(StringMember(param, "k"));
  }
  // The counts must match exactly, since values carry no names of their own. With three names, two
  // values give 131767 and four give 131766.
  if (list->values.size() != names.size()) {
    const bool few = list->values.size() < names.size();
    store.Push(
        MakeErrorEvent(
            few ? kTooFewError : kTooManyError,
            (few ? msg::kManagerTooFewParametersForEventType : msg::kManagerTooManyParametersForEventType) + typeText,
            kNotAvailable),
        true, false, true);
    return 0;
  }
  for (const Value& value : list->values) {
    const char* text = value.GetText();
    // Values without text return null and have nothing to check.
    if (text != nullptr && HasControlCharacters(text)) {
      store.Push(MakeErrorEvent(kControlCharacterError, msg::kManagerParameterWithControlCharactersForEvent + typeText,
                                kNotAvailable),
                 true, false, true);
      return kRefused;
    }
  }
  auto event = std::make_shared<Event>(false);
  Value type(static_cast<std::uint32_t>(list->type));
  event->SetMember(kTypeKey, type.ToJson());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A copy is converted, so the list the caller shares stays as it was.
    Value copy(list->values[i]);
    event->SetParameter(names[i], copy.ToJson());
  }
  return AddEvent(event, false);
}

int TrackingManagerImpl::AddEventWithParameters(
    int type, const Value& v0, const Value& v1, const Value& v2, const Value& v3, const Value& v4, const Value& v5,
    const Value& v6, const Value& v7, const Value& v8, const Value& v9, const Value& v10, const Value& v11,
    const Value& v12, const Value& v13, const Value& v14, const Value& v15, const Value& v16, const Value& v17,
    const Value& v18, const Value& v19, const Value& v20, const Value& v21, const Value& v22, const Value& v23,
    const Value& v24, const Value& v25, const Value& v26, const Value& v27, const Value& v28, const Value& v29,
    const Value& v30, const Value& v31, const Value& v32, const Value& v33, const Value& v34, const Value& v35,
    const Value& v36, const Value& v37, const Value& v38, const Value& v39) {
  auto list = std::make_shared<EventValueList>();
  list->type = type;
  for (const Value* value : {&v0,  &v1,  &v2,  &v3,  &v4,  &v5,  &v6,  &v7,  &v8,  &v9,  &v10, &v11, &v12, &v13,
                             &v14, &v15, &v16, &v17, &v18, &v19, &v20, &v21, &v22, &v23, &v24, &v25, &v26, &v27,
                             &v28, &v29, &v30, &v31, &v32, &v33, &v34, &v35, &v36, &v37, &v38, &v39}) {
    // Leaving out a sentinel closes the gap: 7, empty, 9 becomes the list 7, 9, and 9 is paired
    // with the second name. Only trailing arguments can therefore be omitted without shifting the
    // others.
    if (!value->IsEmptySentinel()) list->values.push_back(*value);
  }
  return AddEventWithValueList(list);
}

void TrackingManagerImpl::IgnoreEventType(int type) {
  std::lock_guard<std::mutex> hold(PauseTypesLock());
  std::vector<int>& types = PauseTypes();
  // A type already present is neither stored nor logged again, so a second manager in the process
  // can register the same types.
  if (std::find(types.begin(), types.end(), type) != types.end()) return;
  types.push_back(type);
  VTOTv3::Log(msg::kManagerGameAddedAnEventTypeWhich + std::to_string(type), 1);
}

bool TrackingManagerImpl::IsIgnoredEventType(int type) {
  std::lock_guard<std::mutex> hold(PauseTypesLock());
  const std::vector<int>& types = PauseTypes();
  return std::find(types.begin(), types.end(), type) != types.end();
}

void TrackingManagerImpl::ClearIgnoredEventTypes() {
  std::lock_guard<std::mutex> hold(PauseTypesLock());
  PauseTypes().clear();
}

void TrackingManagerImpl::SetDelay(unsigned seconds) {
  if (seconds == 0) return;
  // The counter is set before the flag, so a thread that sees sendDelayed finds the new number of
  // seconds.
  store.delayCounter.store(seconds);
  store.sendDelayed.store(true);
  store.sendingEnabled.store(false);
  VTOTv3::Log(msg::kManagerTRSHasDelayedSendingFor + std::to_string(seconds) + " seconds", 0);
}

double TrackingManagerImpl::SessionElapsed() const {
  // A stopped clock reads 0 and not its last value, which is why OnPause takes its reading before
  // stopping it.
  if (!sessionClockRunning.load()) return 0;
  const std::chrono::steady_clock::time_point start{std::chrono::steady_clock::duration(sessionClockStart.load())};
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TrackingManagerImpl::StartSessionClock() {
  // The start is stored before the running flag, so a reader that sees the clock running has a
  // start to subtract.
  sessionClockStart.store(std::chrono::steady_clock::now().time_since_epoch().count());
  sessionClockRunning.store(true);
}

void TrackingManagerImpl::StopSessionClock() { sessionClockRunning.store(false); }

std::shared_ptr<const TrackingService> TrackingManagerImpl::GetTrackingService() const {
  // The lock covers only the copying of the pointer; the caller keeps its copy of the address
  // alive even when a new one is published meanwhile.
  std::lock_guard<std::mutex> hold(serviceLock_);
  return service_;
}

void TrackingManagerImpl::SetTrackingService(const std::string& host, const bool* useTls) {
  std::lock_guard<std::mutex> hold(serviceLock_);
  // Changes a copy and then swaps the pointer, since readers may still hold the old object. With a
  // null useTls the copy keeps the former setting.
  auto next = std::make_shared<TrackingService>(*service_);
  next->trackingHost = host;
  if (useTls != nullptr) next->useTls = *useTls;
  service_ = std::move(next);
}

}  // namespace vtotv3
