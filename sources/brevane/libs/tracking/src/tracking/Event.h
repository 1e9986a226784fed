#pragma once
// vtotv3::Event: one tracking event. Its JSON document holds {"rapidEventRoot": root}; the root of a
// new event is {"data":{},"ts":T,"ts_local":L,"uuid":"U"}: the parameters in "data", the creation
// time in seconds (UTC and shifted by the device's UTC offset) and a fresh UUID, with "type" added
// by SetType. Members keep their insertion order; replacing one moves the last member into its
// place and appends the new one. Besides the document the event carries the few plain fields that
// the manager and the store set while it travels through their queues.
//
// Events are held by shared pointers and handed between threads; an event is not synchronised.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tracking/TrackingJson.h"

namespace vtotv3 {

// The JSON keys of events and packages.
inline constexpr char kEventRootKey[] = "rapidEventRoot";
inline constexpr char kDataKey[] = "data";
inline constexpr char kTypeKey[] = "type";
inline constexpr char kUuidKey[] = "uuid";
inline constexpr char kTsKey[] = "ts";
inline constexpr char kTsLocalKey[] = "ts_local";
inline constexpr char kTokenKey[] = "token";
inline constexpr char kVerKey[] = "ver";
inline constexpr char kFatKey[] = "fat";
inline constexpr char kSesIdKey[] = "ses_id";
inline constexpr char kCountKey[] = "count";
inline constexpr char kCountSbKey[] = "count_sb";

// The type an event reads as when it has none.
inline constexpr std::uint32_t kNoEventType = 7;

// Validation codes of an event root; the first failing test decides.
enum EventValidation : int {
  kEventValid = 0,
  kEventNoType = 1,            // not an object, or no "type" that fits 32 unsigned bits
  kEventNoUuid = 2,            // no string "uuid"
  kEventNoTimestamp = 3,       // no "ts" that fits 32 unsigned bits
  kEventBadUuid = 4,           // "uuid" not of the 8-4-4-4-12 form
  kEventControlCharacter = 5,  // a byte below 32 or 127 in the compact text
};

// Queue kinds the store files an event under.
enum EventQueueKind : std::uint32_t {
  kQueuePriority = 0,
  kQueueNormal = 1,
  kQueueBatching = 2,
  kQueuePointcutPriority = 4,
  kQueuePointcutBatching = 5,
  kQueuePointcutNormal = 6,
};

class Event {
 public:
  // A new event: {"data":{}} stamped by SetTimestamps. isInternal marks the SDK's own events.
  explicit Event(bool isInternal = false);
  virtual ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Root members. A JSON string is copied; any other value is taken over (left null).
  void SetMember(const std::string& name, JsonValue& value);
  // Stores the type as unsigned 32 bits (-1 becomes 4294967295).
  void SetType(int type);
  std::uint32_t GetType() const;
  bool HasType() const;
  std::string GetUUID() const;
  bool HasUUID() const;
  bool HasMember(const std::string& name) const;
  // "ts" now, "ts_local" now shifted by the local UTC offset, and a fresh "uuid".
  void SetTimestamps();
  // Replaces the root by the value, which is taken over.
  void SetRoot(JsonValue& root);
  // The root (the value of "rapidEventRoot"); a null value when the document has none.
  const JsonValue& GetRoot() const;
  JsonValue& GetRoot();

  // Parameters, in "data". Setting follows the root members' rules; an empty text is "N/A".
  void SetParameter(const std::string& name, JsonValue& value);
  void SetStringParameter(const std::string& name, const std::string& text);
  void RemoveParameter(const std::string& name);
  bool HasParameter(const std::string& name) const;
  std::string GetStringParameter(const std::string& name) const;
  // A number that fits 32 unsigned bits; 0 for anything else (negative, larger, a real).
  std::uint32_t GetIntParameter(const std::string& name) const;
  double GetDoubleParameter(const std::string& name) const;
  std::string GetVersion() const { return GetStringParameter(kVerKey); }
  std::string GetTokenParameter() const { return GetStringParameter(kFatKey); }
  std::uint32_t GetSessionId() const { return GetIntParameter(kSesIdKey); }
  std::uint32_t GetCount() const { return GetIntParameter(kCountKey); }
  std::uint32_t GetBatchMarker() const { return GetIntParameter(kCountSbKey); }

  // The compact JSON text of the root replaces the buffer's content (no final NUL).
  void Serialize(std::vector<std::uint8_t>& buffer) const;
  // Parses the buffer's text, up to its first NUL, as the new root; a NUL is appended first when
  // the buffer does not end in one. On failure the event stays as it was, parsedOk is false and
  // the refusal is logged. Any bytes are accepted.
  void Deserialize(std::vector<std::uint8_t>& buffer);

  int Validate() const;

  std::deque<std::string> paramKeys;
  std::deque<std::string> batchingParamKeys;
  std::deque<std::string> encryptedParamKeys;
  bool parsedOk = true;
  bool isInternal = false;
  bool addedWhilePaused = false;
  // Set once the storing worker enciphered the marked parameters: an event handled again after a
  // failed write is not enciphered twice.
  bool parametersEncrypted = false;
  // Failed writes of the event on the storing worker's path.
  int failedWrites = 0;
  std::uint32_t queueKind = kQueueNormal;
  // Set when queueKind was chosen already (an event put back from a package): the store then
  // leaves the descriptor out and only the promotion and pointcut parameters move it.
  bool kindFixed = false;

 private:
  JsonValue* Data();
  const JsonValue* Data() const;
  const JsonValue* Parameter(const std::string& name) const;

  JsonDocument eventDocument_;
};

// Operations on an event root (the root of an event, or an element of a package's "events").
std::uint32_t EventRoot_GetType(const JsonValue& root);
std::string EventRoot_GetUUID(const JsonValue& root);
bool EventRoot_HasType(const JsonValue& root);
bool EventRoot_HasUUID(const JsonValue& root);
bool EventRoot_HasTimestamp(const JsonValue& root);
bool EventRoot_HasControlCharacters(const JsonValue& root);
int EventRoot_Validate(const JsonValue& root);

// Whether a text holds a byte below 32 or the byte 127.
bool HasControlCharacters(const std::string& text);

}  // namespace vtotv3
