#pragma once
// SocialEvent: one community event as the social service delivers it (a JSON object), with the
// classification the library writes into it. The record owns a deep copy of its JSON, allocated
// value by value from the C heap, and is shared by the manager's event map and the lists handed to
// listeners. Once stored it is never written again, so any thread may read it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tracking/TrackingJson.h"

// The event's life-cycle state, read from "status" by exact comparison.
enum SocialEventStatus : std::int32_t {
  kStatusOther = 0,  // missing, not a string, or another text
  kStatusUnstarted = 1,
  kStatusStarted = 2,
  kStatusEnded = 3,
};

// The classification the library keeps in "event_type".
enum SocialEventType : std::int32_t {
  kTypeAdvertisement = 0,  // listed under "advertisement" in the events configuration
  kTypeParticipation = 1,  // listed under "participation"; the account does not take part yet
  kTypeParticipating = 2,  // the player's account takes part in it
  kTypeNone = 3,           // not classified (never kept); also a missing or mistyped "event_type"
};

class SocialEvent {
 public:
  // Result of the accessors that can fail: the member is missing or of another JSON type.
  static constexpr std::int32_t kMemberMissing = 3;

  // A deep copy of the value (strings included), so the source may go at once.
  explicit SocialEvent(const vtotv3::JsonValue& value);
  // Takes the parsed document over without copying it.
  explicit SocialEvent(vtotv3::JsonDocument&& document);

  // A string member: copied to out and 0; otherwise kMemberMissing with out as it was.
  std::int32_t GetString(const char* key, std::string& out) const;
  SocialEventStatus GetStatus() const;
  // "_version" as an integer that fits 32 bits, or a string read as a stream reads a signed 32-bit
  // integer (leading blanks skipped, stops at the first character that cannot go on, no number
  // gives 0, beyond the range gives the nearest limit): 0. Otherwise kMemberMissing, out unchanged.
  std::int32_t GetVersion(std::int32_t& out) const;
  // The version where one is needed without a result: an unreadable "_version" counts as 0 in the
  // comparison, the summary and the tracking event alike.
  std::int32_t Version() const;
  // "event_type" when it is an integer that fits 32 bits, else kTypeNone.
  std::int32_t GetEventType() const;
  // Removes any "event_type" (the object's last member moves into its place) and appends the new
  // one at the end. Nothing when the root is not an object.
  void SetEventType(std::int32_t type, rapidjson::CrtAllocator& allocator);
  // The root as compact JSON text.
  std::string ToJson() const;
  // The number of members of the root object (0 when the root is no object).
  std::size_t MemberCount() const;
  const vtotv3::JsonValue& Root() const { return document_; }

  // Different status codes, else different versions, else different classifications; no other
  // member takes part.
  static bool StateDiffers(const SocialEvent& a, const SocialEvent& b);

  // Reads outside text (a store, a server's answer) as JSON up to its first NUL: false when it nests
  // deeper than the library's writers and release can take, is no JSON, or holds a number that JSON
  // cannot write back (a real beyond the double range reads as infinite), so that whatever is kept
  // can be stored again whole.
  static bool ParseOutside(const std::string& text, vtotv3::JsonDocument& document);

 private:
  vtotv3::JsonDocument document_;
};
