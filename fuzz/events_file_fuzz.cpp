// The headless events file on arbitrary bytes: a parse either refuses the file with a line number
// and no events, or gives events in frame order within the limits, each of a known kind.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/EventsFile.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::EventsFile file = host::EventsFile::Parse(text);
  if (!file.ok) {
    fuzz::Check(file.events.empty() && file.error.rfind("line ", 0) == 0);
    return 0;
  }
  std::int64_t last = 0;
  for (const host::ScriptedEvent& e : file.events) {
    fuzz::Check(e.frame >= last && e.frame <= host::EventsFile::kMaxFrame);
    last = e.frame;
    fuzz::Check(e.kind <= host::ScriptedEventKind::kBack);
    if (e.kind == host::ScriptedEventKind::kTouch) {
      fuzz::Check(std::isfinite(e.touch.x) && std::isfinite(e.touch.y));
      fuzz::Check(std::fabs(e.touch.x) <= host::EventsFile::kMaxCoordinate);
      fuzz::Check(e.touch.phase != ios::TouchPhase::kStationary);
    }
  }
  std::size_t next = 0;
  std::size_t seen = 0;
  for (std::int64_t frame = 0; frame < 64; ++frame)
    file.ForFrame(frame, next, [&](const host::ScriptedEvent&) { ++seen; });
  fuzz::Check(seen <= file.events.size());
  return 0;
}
