/*
 * Holds one event's JSON document and reads single members out of it on demand, with nothing
 * cached. Outside text goes through ParseOutside first, and the resulting document can be moved
 * into an event; a value already in memory is copied instead. The typed getters turn missing or
 * mistyped members into fixed fallbacks, and StateDiffers compares events through those same
 * getters, so two differently malformed members can count as equal.
 */
#include "Bramlib/SocialEvent.h"

#include <cmath>
#include <sstream>
#include <string_view>
#include <utility>

namespace {
constexpr char kStatusKey[] = "status";
constexpr char kVersionKey[] = "_version";
constexpr char kEventTypeKey[] = "event_type";

// Whether every real in the value is finite (the depth is bounded by the caller's check).
bool FiniteNumbers(const vtotv3::JsonValue& value) {
  if (value.IsDouble()) return std::isfinite(value.GetDouble());
  if (value.IsArray()) {
    for (const vtotv3::JsonValue& element : value.GetArray())
      if (!FiniteNumbers(element)) return false;
  } else if (value.IsObject()) {
    for (const auto& member : value.GetObject())
      if (!FiniteNumbers(member.value)) return false;
  }
  return true;
}
}  // namespace

SocialEvent::SocialEvent(const vtotv3::JsonValue& value) { document_.CopyFrom(value, document_.GetAllocator()); }

SocialEvent::SocialEvent(vtotv3::JsonDocument&& document) { document_.Swap(document); }

std::int32_t SocialEvent::GetString(const char* key, std::string& out) const {
  const vtotv3::JsonValue* member = vtotv3::FindMemberValue(document_, key);
  if (!member || !member->IsString()) return kMemberMissing;
  out.assign(member->GetString(), member->GetStringLength());
  return 0;
}

SocialEventStatus SocialEvent::GetStatus() const {
  std::string text;
  if (GetString(kStatusKey, text) != 0) return kStatusOther;
  if (text == "started") return kStatusStarted;
  if (text == "unstarted") return kStatusUnstarted;
  if (text == "ended") return kStatusEnded;
  return kStatusOther;
}

std::int32_t SocialEvent::GetVersion(std::int32_t& out) const {
  const vtotv3::JsonValue* member = vtotv3::FindMemberValue(document_, kVersionKey);
  if (!member) return kMemberMissing;
  if (member->IsInt()) {
    out = member->GetInt();
    return 0;
  }
  // A number outside 32 bits is refused here, while the same digits as text are clamped:
  // 3000000000 gives kMemberMissing, "3000000000" gives 2147483647, and "12b" gives 12.
  if (!member->IsString()) return kMemberMissing;
  // Formatted input: a failed read leaves 0, an overflow the nearest limit.
  std::istringstream stream(std::string(member->GetString(), member->GetStringLength()));
  std::int32_t read = 0;
  stream >> read;
  out = read;
  return 0;
}

std::int32_t SocialEvent::Version() const {
  std::int32_t version = 0;
  GetVersion(version);
  return version;
}

std::int32_t SocialEvent::GetEventType() const {
  const vtotv3::JsonValue* member = vtotv3::FindMemberValue(document_, kEventTypeKey);
  return member && member->IsInt() ? member->GetInt() : kTypeNone;
}

void SocialEvent::SetEventType(std::int32_t type, rapidjson::CrtAllocator& allocator) {
  if (!document_.IsObject()) return;
  // JSON may repeat a name and RemoveMember takes out one match per call, so the loop runs until
  // none is left; a leftover would sit ahead of the appended member and could be found first.
  while (document_.RemoveMember(kEventTypeKey)) {
  }
  document_.AddMember(vtotv3::JsonValue(kEventTypeKey, allocator), vtotv3::JsonValue(type), allocator);
}

std::string SocialEvent::ToJson() const { return vtotv3::CompactJson(document_); }

std::size_t SocialEvent::MemberCount() const { return document_.IsObject() ? document_.MemberCount() : 0; }

bool SocialEvent::StateDiffers(const SocialEvent& a, const SocialEvent& b) {
  if (a.GetStatus() != b.GetStatus()) return true;
  if (a.Version() != b.Version()) return true;
  return a.GetEventType() != b.GetEventType();
}

bool SocialEvent::ParseOutside(const std::string& text, vtotv3::JsonDocument& document) {
  // The depth check must come first, because FiniteNumbers calls itself once per nesting level.
  // The check and the parser both get c_str(), so they judge the same text.
  if (kiv::json::RefusesNesting(std::string_view(text.c_str()), "A community event")) return false;
  document.Parse(text.c_str());
  return !document.HasParseError() && FiniteNumbers(document);
}
