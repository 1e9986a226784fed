// Tracking events from arbitrary bytes (an embedded NUL, no final NUL, broken UTF-8, any root):
// Deserialize grows the buffer by at most its final NUL; a refusal leaves the event as it was; an
// accepted text writes back to a text that parses to the same text again; validation answers one of
// its codes, agrees with the getters, and a package holding the event lists it exactly when the
// event is invalid; the log's view of the bytes is one line without control bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "sdkutils/Uuid.h"
#include "tracking/Event.h"
#include "tracking/EventList.h"
#include "tracking/Log.h"
#include "tracking/Value.h"

namespace {

std::string Serialized(const vtotv3::Event& event) {
  std::vector<std::uint8_t> buffer;
  event.Serialize(buffer);
  return std::string(buffer.begin(), buffer.end());
}

// Whether a value holds a real anywhere: the library's default parsing may read the shortest text
// of a real back as its neighbour, so only texts without reals must come back byte for byte.
bool HasReal(const vtotv3::JsonValue& value) {
  if (value.IsDouble()) return true;
  if (value.IsArray()) {
    for (const vtotv3::JsonValue& element : value.GetArray()) {
      if (HasReal(element)) return true;
    }
  }
  if (value.IsObject()) {
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m) {
      if (HasReal(m->value)) return true;
    }
  }
  return false;
}

void CheckPackage(const std::shared_ptr<vtotv3::Event>& event, int code) {
  vtotv3::EventList package;
  vtotv3::Value anonId = vtotv3::Value::FromCString("anon");
  package.SetMember("anon_id", anonId.ToJson());
  vtotv3::Value vgid(std::uint32_t{1});
  package.SetMember("vgid", vgid.ToJson());
  vtotv3::Value idfv = vtotv3::Value::FromCString("6b1c4f0e-2d7a-4e59-9c3b-8a0f5d2e71c4");
  package.SetMember("idfv", idfv.ToJson());
  package.AssignUUID();
  package.AddEvent(event);
  fuzz::Check(package.GetEventCount() == 1);
  const vtotv3::EventList::ValidationReport report = package.Validate();
  if (code == vtotv3::kEventValid) {
    fuzz::Check(report.status == vtotv3::kPackageValid && report.invalidEvents.empty());
  } else {
    fuzz::Check(report.status == vtotv3::kPackageInvalidEvents && report.invalidEvents.size() == 1);
    fuzz::Check(report.invalidEvents[0].first == 0 &&
                report.invalidEvents[0].second == static_cast<std::uint32_t>(code));
  }
  std::vector<std::uint8_t> text;
  package.Serialize(text);
  fuzz::Check(!text.empty() && text.front() == '{');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto event = std::make_shared<vtotv3::Event>();
  event->SetType(51856);
  const std::string before = Serialized(*event);
  std::vector<std::uint8_t> buffer(data, data + size);
  event->Deserialize(buffer);
  fuzz::Check(buffer.size() == size + (size == 0 || data[size - 1] != 0 ? 1u : 0u));
  fuzz::Check(buffer.back() == 0);
  const std::string after = Serialized(*event);
  if (!event->parsedOk) {
    fuzz::Check(after == before);
  } else {
    vtotv3::Event again;
    std::vector<std::uint8_t> written(after.begin(), after.end());
    again.Deserialize(written);
    fuzz::Check(again.parsedOk && again.Validate() == event->Validate());
    if (!HasReal(event->GetRoot())) fuzz::Check(Serialized(again) == after);
  }

  const int code = event->Validate();
  fuzz::Check(code >= vtotv3::kEventValid && code <= vtotv3::kEventControlCharacter);
  if (code == vtotv3::kEventValid) {
    fuzz::Check(event->HasType() && event->HasUUID() && sdkutils::IsUuidText(event->GetUUID()));
  }
  if (!event->HasType()) fuzz::Check(code == vtotv3::kEventNoType && event->GetType() == vtotv3::kNoEventType);
  // The getters never fail on what the text gave.
  (void)event->GetStringParameter("ver");
  (void)event->GetDoubleParameter("count");
  (void)event->GetIntParameter("ses_id");
  // A parameter the text did not have is added (when there is a "data" object) and reads back.
  const bool had = event->HasParameter("count");
  vtotv3::Value stamp(std::uint32_t{7});
  event->SetParameter("count", stamp.ToJson());
  if (!had) fuzz::Check(!event->HasParameter("count") || event->GetCount() == 7);
  CheckPackage(event, event->Validate());

  const std::string shown = VTOTv3::LoggableText(std::string(data, data + size));
  for (char c : shown) fuzz::Check(static_cast<unsigned char>(c) >= 32 && c != 127);
  return 0;
}
