/*
 * Builds, reads, changes, parses and checks the JSON document behind one event. The Event methods
 * reach root members through GetRoot and parameters through Data, which answers null unless "data"
 * is an object, so on a root of another shape parameter setters do nothing and getters fall back.
 * Serialize writes the root without its "rapidEventRoot" name, and Deserialize puts such a text
 * back as the root. The EventRoot_ functions take a bare root, so the same checks serve an event
 * and the elements of a package.
 */
#include "tracking/Event.h"

#include <cstring>
#include <string_view>

#include "sdkutils/Uuid.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/Uuid.h"
#include "tracking/Value.h"
#include "tracking/WallClock.h"

namespace vtotv3 {
namespace {

// A function-local static gives the const accessors a null value whose reference stays valid after
// they return.
const JsonValue& NullJson() {
  static const JsonValue null;
  return null;
}

}  // namespace

// AddMember moves its value and leaves the local null, so "data" must go into the root before the
// root goes into the document. SetTimestamps comes last because it writes through GetRoot, which
// needs the finished document.
Event::Event(bool isInternal) : isInternal(isInternal) {
  eventDocument_.SetObject();
  JsonValue root(rapidjson::kObjectType);
  JsonValue data(rapidjson::kObjectType);
  root.AddMember(kDataKey, data, JsonAllocator());
  eventDocument_.AddMember(kEventRootKey, root, JsonAllocator());
  SetTimestamps();
}

Event::~Event() = default;

const JsonValue& Event::GetRoot() const {
  const JsonValue* root = FindMemberValue(eventDocument_, kEventRootKey);
  return root != nullptr ? *root : NullJson();
}

JsonValue& Event::GetRoot() {
  if (JsonValue* root = FindMemberValue(eventDocument_, kEventRootKey)) return *root;
  eventDocument_.AddMember(kEventRootKey, JsonValue(), JsonAllocator());
  // The value is looked up again because AddMember moved it into the document, whose member array
  // may have been reallocated by the insertion.
  return *FindMemberValue(eventDocument_, kEventRootKey);
}

void Event::SetMember(const std::string& name, JsonValue& value) { ReplaceMember(GetRoot(), name, value); }

void Event::SetType(int type) {
  Value value(static_cast<std::uint32_t>(type));
  SetMember(kTypeKey, value.ToJson());
}

std::uint32_t Event::GetType() const { return EventRoot_GetType(GetRoot()); }

bool Event::HasType() const { return EventRoot_HasType(GetRoot()); }

std::string Event::GetUUID() const { return EventRoot_GetUUID(GetRoot()); }

bool Event::HasUUID() const { return EventRoot_HasUUID(GetRoot()); }

bool Event::HasMember(const std::string& name) const { return FindMemberValue(GetRoot(), name) != nullptr; }

void Event::SetTimestamps() {
  WallClock& clock = WallClock::Current();
  Value ts(static_cast<std::uint32_t>(clock.NowSeconds()));
  SetMember(kTsKey, ts.ToJson());
  const std::int64_t now = clock.NowSeconds();
  // The offset is looked up for the same reading it is added to: 1700000000 with an offset of
  // -18000 gives 1699982000. Both times are narrowed to unsigned 32 bits, the form
  // EventRoot_HasTimestamp demands of "ts".
  Value local(static_cast<std::uint32_t>(now + LocalUtcOffset(now)));
  SetMember(kTsLocalKey, local.ToJson());
  Value uuid = Value::FromString(Uuid::Generate());
  SetMember(kUuidKey, uuid.ToJson());
}

void Event::SetRoot(JsonValue& root) { GetRoot() = root; }

JsonValue* Event::Data() {
  JsonValue* data = FindMemberValue(GetRoot(), kDataKey);
  // Deserialize accepts any JSON value as a root, so "data" may be missing or be something else;
  // member operations on a value that is not an object are invalid in RapidJSON.
  return data != nullptr && data->IsObject() ? data : nullptr;
}

const JsonValue* Event::Data() const {
  const JsonValue* data = FindMemberValue(GetRoot(), kDataKey);
  return data != nullptr && data->IsObject() ? data : nullptr;
}

const JsonValue* Event::Parameter(const std::string& name) const {
  const JsonValue* data = Data();
  return data != nullptr ? FindMemberValue(*data, name.c_str()) : nullptr;
}

void Event::SetParameter(const std::string& name, JsonValue& value) {
  // Without a "data" object the parameter is dropped silently and the caller's value is left
  // untouched.
  if (JsonValue* data = Data()) ReplaceMember(*data, name, value);
}

void Event::SetStringParameter(const std::string& name, const std::string& text) {
  Value value = Value::FromString(text);
  SetParameter(name, value.ToJson());
}

void Event::RemoveParameter(const std::string& name) {
  // RapidJSON fills the gap with the last member, so removing a parameter can change the order of
  // those that remain.
  if (JsonValue* data = Data()) data->RemoveMember(name.c_str());
}

bool Event::HasParameter(const std::string& name) const { return Parameter(name) != nullptr; }

std::string Event::GetStringParameter(const std::string& name) const {
  const JsonValue* data = Data();
  return data != nullptr ? StringMember(*data, name.c_str()) : std::string();
}

std::uint32_t Event::GetIntParameter(const std::string& name) const {
  const JsonValue* value = Parameter(name);
  return value != nullptr && value->IsUint() ? value->GetUint() : 0;
}

double Event::GetDoubleParameter(const std::string& name) const {
  const JsonValue* value = Parameter(name);
  return value != nullptr ? Value::AsDouble(*value) : 0.0;
}

void Event::Serialize(std::vector<std::uint8_t>& buffer) const { WriteCompactJson(GetRoot(), buffer); }

void Event::Deserialize(std::vector<std::uint8_t>& buffer) {
  // The emptiness test must come first, since back() on an empty vector is undefined. The NUL is
  // appended before data() is taken, because growing the buffer may move it. For the 11 bytes
  // {"type":12} the buffer grows to 12 and the content stays 11 long; an empty buffer yields empty
  // content, which fails to parse.
  if (buffer.empty() || buffer.back() != 0) buffer.push_back(0);
  const char* text = reinterpret_cast<const char*>(buffer.data());
  const std::string_view content(text, strnlen(text, buffer.size()));
  JsonDocument parsed;
  // Depth is measured on the raw text before parsing, because the parser recurses once per nesting
  // level by default and very deep input could exhaust the stack.
  const bool tooDeep = kiv::json::NestsDeeperThan(content, kiv::json::kMaxDepth);
  if (!tooDeep) parsed.Parse(content.data(), content.size());
  // tooDeep has to be tested as well: a document that was not parsed reports no error and would
  // otherwise be taken for a good one.
  if (tooDeep || parsed.HasParseError()) {
    parsedOk = false;
    VTOTv3::Log(msg::kDeserializerCannotParsePreSerializedZLibData, 3);
    if (VTOTv3::IsLogSwitchOn()) VTOTv3::Log(msg::kEventDeserializedContent + VTOTv3::LoggableText(content), 3);
    return;
  }
  parsedOk = true;
  // Success means only that the text was JSON. A text such as 5 becomes the root with parsedOk
  // true, and Validate then answers kEventNoType.
  SetRoot(parsed);
}

int Event::Validate() const { return EventRoot_Validate(GetRoot()); }

std::uint32_t EventRoot_GetType(const JsonValue& root) {
  const JsonValue* type = FindMemberValue(root, kTypeKey);
  // A missing, negative or real "type" reads as kNoEventType, the same as a stored 7;
  // EventRoot_HasType tells the two apart.
  return type != nullptr && type->IsUint() ? type->GetUint() : kNoEventType;
}

std::string EventRoot_GetUUID(const JsonValue& root) { return StringMember(root, kUuidKey); }

bool EventRoot_HasType(const JsonValue& root) {
  const JsonValue* type = FindMemberValue(root, kTypeKey);
  return type != nullptr && type->IsUint();
}

bool EventRoot_HasUUID(const JsonValue& root) {
  const JsonValue* uuid = FindMemberValue(root, kUuidKey);
  return uuid != nullptr && uuid->IsString();
}

bool EventRoot_HasTimestamp(const JsonValue& root) {
  const JsonValue* ts = FindMemberValue(root, kTsKey);
  return ts != nullptr && ts->IsUint();
}

bool HasControlCharacters(const std::string& text) {
  for (const char c : text) {
    // Plain char may be signed, and then a UTF-8 byte such as 0xC3 would be negative and count as
    // below 32.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

bool EventRoot_HasControlCharacters(const JsonValue& root) { return HasControlCharacters(CompactJson(root)); }

int EventRoot_Validate(const JsonValue& root) {
  // The order fixes which code wins: a root with a type but neither "uuid" nor "ts" gives
  // kEventNoUuid. It also makes the later dereference of the "uuid" lookup valid, and leaves the
  // serialising control-character scan until the cheap tests have passed.
  if (!root.IsObject() || !EventRoot_HasType(root)) return kEventNoType;
  if (!EventRoot_HasUUID(root)) return kEventNoUuid;
  if (!EventRoot_HasTimestamp(root)) return kEventNoTimestamp;
  const JsonValue& uuid = *FindMemberValue(root, kUuidKey);
  if (!sdkutils::IsUuidText(std::string_view(uuid.GetString(), uuid.GetStringLength()))) return kEventBadUuid;
  if (EventRoot_HasControlCharacters(root)) return kEventControlCharacter;
  return kEventValid;
}

}  // namespace vtotv3
