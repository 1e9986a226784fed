/*
 * Assembles a package and writes it as compact JSON or in a tagged binary form. AddEvent moves
 * event roots into "events", SetMember and its callers fill the envelope beside it, Validate
 * reports on both, and the binary writer walks the same root in member order. Serialize replaces
 * the buffer's content while SerializeBinary appends to it. GetEvents answers a null value when
 * the member is missing, and its callers here test for an array before they touch it.
 */
#include "tracking/EventList.h"

#include <string_view>

#include "sdkutils/Uuid.h"
#include "tracking/BinaryWriter.h"
#include "tracking/Event.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/Uuid.h"
#include "tracking/Value.h"
#include "tracking/WallClock.h"

namespace vtotv3 {
namespace {

const JsonValue& NullJson() {
  static const JsonValue null;
  return null;
}

// The value must be a string, since GetString is invalid on other types; Validate tests IsString
// before each call.
bool IsUuidString(const JsonValue& value) {
  return sdkutils::IsUuidText(std::string_view(value.GetString(), value.GetStringLength()));
}

// Numbers, objects and other non-strings become "?" in reports, so a faulty member can be named
// without its value being written out.
std::string StringOrMark(const JsonValue& value) {
  return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : std::string("?");
}

// The view points into the JSON name and is valid only while that member stays in place; the
// length is taken along, so a NUL inside a name does not cut it short.
std::string_view NameOf(const JsonValue& name) { return {name.GetString(), name.GetStringLength()}; }

// A map of leaf values; anything but an object is a leaf itself ("N/A").
void WriteLeafMap(const JsonValue& map, std::vector<std::uint8_t>& out) {
  if (!map.IsObject()) {
    BinaryWriter::WriteValue(map, out);
    return;
  }
  // The count is written ahead of the entries, so the loop must write exactly one name and one
  // value for each member.
  BinaryWriter::WriteMapOpening(map.MemberCount(), out);
  for (auto m = map.MemberBegin(); m != map.MemberEnd(); ++m) {
    BinaryWriter::WriteString(NameOf(m->name), out);
    BinaryWriter::WriteValue(m->value, out);
  }
}

void WriteEventMap(const JsonValue& event, std::vector<std::uint8_t>& out) {
  if (!event.IsObject()) {
    BinaryWriter::WriteValue(event, out);
    return;
  }
  BinaryWriter::WriteMapOpening(event.MemberCount(), out);
  for (auto m = event.MemberBegin(); m != event.MemberEnd(); ++m) {
    BinaryWriter::WriteString(NameOf(m->name), out);
    // Only "data" is opened as a nested map; the other members of an event go to WriteValue as
    // single values.
    if (NameOf(m->name) == kDataKey) {
      WriteLeafMap(m->value, out);
    } else {
      BinaryWriter::WriteValue(m->value, out);
    }
  }
}

}  // namespace

// The inner values are added first because AddMember moves them and leaves the locals null. This
// puts "events" first in the root, and it creates the root member that the non-const Root later
// looks up.
EventList::EventList() {
  document_.SetObject();
  JsonValue root(rapidjson::kObjectType);
  JsonValue events(rapidjson::kArrayType);
  root.AddMember(kEventsKey, events, JsonAllocator());
  document_.AddMember(kEventListRootKey, root, JsonAllocator());
}

EventList::~EventList() = default;

const JsonValue& EventList::Root() const {
  const JsonValue* root = FindMemberValue(document_, kEventListRootKey);
  return root != nullptr ? *root : NullJson();
}

// Dereferenced without a test: the constructor adds this member and the methods here change only
// what lies below it.
JsonValue& EventList::Root() { return *FindMemberValue(document_, kEventListRootKey); }

void EventList::SetMember(const std::string& key, JsonValue& value) { ReplaceMember(Root(), key, value); }

bool EventList::HasMember(const std::string& key) const { return FindMemberValue(Root(), key) != nullptr; }

void EventList::RemoveMember(const std::string& key) {
  JsonValue& root = Root();
  // RemoveMember needs an object, hence the test. The name is only referenced, not copied, which
  // is enough for the length of the call.
  if (root.IsObject()) root.RemoveMember(rapidjson::StringRef(key.data(), key.size()));
}

const JsonValue& EventList::GetEvents() const {
  const JsonValue* events = FindMemberValue(Root(), kEventsKey);
  return events != nullptr ? *events : NullJson();
}

JsonValue& EventList::GetEvents() {
  if (JsonValue* events = FindMemberValue(Root(), kEventsKey)) return *events;
  // The fallback is reset on every call because an earlier caller holds a writable reference to it
  // and may have stored something there.
  noEvents_.SetNull();
  return noEvents_;
}

void EventList::AddEvent(const std::shared_ptr<Event>& event) {
  if (!event) return;
  JsonValue& events = GetEvents();
  if (!events.IsArray()) return;
  // PushBack moves the root, so the event should not be used as an event afterwards: its root is
  // null and it would validate as kEventNoType. When "events" is missing or not an array the
  // method returned earlier and the event kept its content.
  events.PushBack(event->GetRoot(), JsonAllocator());
}

void EventList::ClearEvents() {
  JsonValue& events = GetEvents();
  // Clear empties the array but leaves the "events" member where it is, so the serialised order
  // stays the same.
  if (events.IsArray()) events.Clear();
}

void EventList::SerializeBinary(std::vector<std::uint8_t>& buffer) const {
  buffer.push_back(BinaryWriter::kPackageTag);
  const JsonValue& root = Root();
  if (!root.IsObject()) {
    BinaryWriter::WriteMapOpening(0, buffer);
    return;
  }
  // For a root of "events" with two elements and "ver", the output is the package tag, an opening
  // for 2, the name "events", an opening for 2, two element tags each followed by an event map,
  // then "ver" and its value.
  BinaryWriter::WriteMapOpening(root.MemberCount(), buffer);
  for (auto m = root.MemberBegin(); m != root.MemberEnd(); ++m) {
    BinaryWriter::WriteString(NameOf(m->name), buffer);
    if (NameOf(m->name) == kEventsKey && m->value.IsArray()) {
      BinaryWriter::WriteMapOpening(m->value.Size(), buffer);
      for (const JsonValue& event : m->value.GetArray()) {
        // The array borrows the map opening for its count, and each element carries this tag where
        // a map entry would have its name.
        buffer.push_back(BinaryWriter::kElementTag);
        WriteEventMap(event, buffer);
      }
    } else {
      BinaryWriter::WriteValue(m->value, buffer);
    }
  }
}

// Each replacement also reorders the root: from "events", "uuid", "ver", "ts" the new "ts" is
// appended last, then replacing "uuid" moves it forward, which ends in "events", "ts", "ver",
// "uuid".
void EventList::AssignUUID() {
  Value ts(static_cast<std::uint32_t>(WallClock::Current().NowSeconds()));
  SetMember(kTsKey, ts.ToJson());
  Value uuid = Value::FromString(Uuid::Generate());
  SetMember(kUuidKey, uuid.ToJson());
}

unsigned EventList::GetEventCount() const {
  const JsonValue& events = GetEvents();
  return events.IsArray() ? events.Size() : 0u;
}

std::string EventList::GetUUID() const { return StringMember(Root(), kUuidKey); }
std::string EventList::GetVersion() const { return StringMember(Root(), kVerKey); }
std::string EventList::GetAnonId() const { return StringMember(Root(), kAnonIdKey); }
std::string EventList::GetIdfv() const { return StringMember(Root(), kIdfvKey); }
std::string EventList::GetHdidfv() const { return StringMember(Root(), kHdidfvKey); }

bool EventList::HasStringMember(const char* key) const {
  const JsonValue* value = FindMemberValue(Root(), key);
  // An empty string counts as present; a number or null under the key does not.
  return value != nullptr && value->IsString();
}

bool EventList::HasAnonId() const { return HasStringMember(kAnonIdKey); }
bool EventList::HasIdfv() const { return HasStringMember(kIdfvKey); }
bool EventList::HasHdidfv() const { return HasStringMember(kHdidfvKey); }
bool EventList::HasHbrAccessToken() const { return HasStringMember(kHbrAccessTokenKey); }
std::string EventList::GetHbrAccessToken() const { return StringMember(Root(), kHbrAccessTokenKey); }

void EventList::SetHbrAccessToken(const std::string& token) {
  Value value = Value::FromString(token);
  SetMember(kHbrAccessTokenKey, value.ToJson());
}

void EventList::Serialize(std::vector<std::uint8_t>& buffer) const { WriteCompactJson(Root(), buffer); }

EventList::ValidationReport EventList::Validate() const {
  ValidationReport report;
  const JsonValue& root = Root();
  const JsonValue* events = FindMemberValue(root, kEventsKey);
  if (events == nullptr || !events->IsArray()) {
    report.status = kPackageNoEvents;
    return report;
  }
  // All events are checked before the envelope, so the list is filled even when an envelope rule
  // decides the status. A third event without a "uuid" adds the pair (2, 2).
  for (rapidjson::SizeType i = 0; i < events->Size(); ++i) {
    const int code = EventRoot_Validate((*events)[i]);
    if (code != kEventValid) report.invalidEvents.emplace_back(i, static_cast<std::uint32_t>(code));
  }
  // Writes into the shared report and returns a copy of it, so every early exit keeps the invalid
  // events collected so far.
  auto fail = [&report](int status, std::string detail = std::string()) {
    report.status = status;
    report.detail = std::move(detail);
    return report;
  };
  const JsonValue* vgid = FindMemberValue(root, kVgidKey);
  if (vgid == nullptr || !vgid->IsUint()) return fail(kPackageNoVgid);
  const JsonValue* ts = FindMemberValue(root, kTsKey);
  if (ts == nullptr || !ts->IsUint()) return fail(kPackageNoTimestamp);
  const JsonValue* anonId = FindMemberValue(root, kAnonIdKey);
  if (anonId == nullptr || !anonId->IsString()) return fail(kPackageNoAnonId);
  if (anonId->GetStringLength() == 0) return fail(kPackageEmptyAnonId, std::string());
  const JsonValue* uuid = FindMemberValue(root, kUuidKey);
  if (uuid == nullptr || !uuid->IsString()) return fail(kPackageNoUuid);
  const JsonValue* idfv = FindMemberValue(root, kIdfvKey);
  const JsonValue* hdidfv = FindMemberValue(root, kHdidfvKey);
  const bool hasIdfv = idfv != nullptr && idfv->IsString();
  const bool hasHdidfv = hdidfv != nullptr && hdidfv->IsString();
  // One string identifier is enough. A non-string "idfv" beside a good "hdidfv" is passed over,
  // here and in the form checks below.
  if (!hasIdfv && !hasHdidfv) return fail(kPackageNoVendorId);
  // Form is checked only after presence: a package with a malformed "uuid" and no vendor
  // identifier reports kPackageNoVendorId, not kPackageBadUuid.
  if (!IsUuidString(*uuid)) return fail(kPackageBadUuid, StringOrMark(*uuid));
  if (hasIdfv && !IsUuidString(*idfv)) return fail(kPackageBadIdfv, StringOrMark(*idfv));
  if (hasHdidfv && !IsUuidString(*hdidfv)) return fail(kPackageBadHdidfv, StringOrMark(*hdidfv));
  for (JsonValue::ConstMemberIterator m = root.MemberBegin(); m != root.MemberEnd(); ++m) {
    // "events" itself is skipped by identity too: an array whose objects hold a name twice
    // differs from itself by deep comparison.
    if (&m->value == events || m->value == *events) continue;
    // Names and values are tested as JSON text, which covers nested values and numbers as well as
    // strings.
    if (HasControlCharacters(CompactJson(m->name)) || HasControlCharacters(CompactJson(m->value))) {
      const std::string name = StringOrMark(m->name);
      const std::string value = StringOrMark(m->value);
      // The access token takes a logging path of its own, with the name as plain text and the
      // value passed separately, so it must not be merged into the general message.
      if (name == kHbrAccessTokenKey) {
        VTOTv3::LogSecret(std::string(msg::kEventListValidationFailedForKeyValue) + name + " # ", value, 3);
      } else {
        VTOTv3::Log(msg::kEventListValidationFailedForKeyValue + VTOTv3::LoggableText(name + " # " + value), 3);
      }
      return fail(kPackageControlCharacter, name + " : " + value);
    }
  }
  // Reached only when the envelope passed, so kPackageInvalidEvents means that the events alone
  // are at fault.
  report.status = report.invalidEvents.empty() ? kPackageValid : kPackageInvalidEvents;
  return report;
}

}  // namespace vtotv3
