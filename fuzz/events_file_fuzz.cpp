// The headless events file on arbitrary bytes: a parse either refuses the file with a line number
// and no events, or gives events in frame order within each wait's stage and the limits, each of a
// known kind, and waits with a text; a player delivers each event at most once.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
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
  // Within a stage (the events between two waits) the frames rise; stages follow the file.
  std::int64_t last = 0;
  std::size_t stage = 0;
  for (const host::ScriptedEvent& e : file.events) {
    fuzz::Check(e.stage >= stage && e.stage <= file.waits.size());
    if (e.stage != stage) last = 0;
    stage = e.stage;
    fuzz::Check(e.frame >= last && e.frame <= host::EventsFile::kMaxFrame);
    last = e.frame;
    fuzz::Check(e.kind <= host::ScriptedEventKind::kMainButton);
    if (e.kind == host::ScriptedEventKind::kTouch) {
      fuzz::Check(std::isfinite(e.touch.x) && std::isfinite(e.touch.y));
      fuzz::Check(std::fabs(e.touch.x) <= host::EventsFile::kMaxCoordinate);
      fuzz::Check(e.touch.phase != ios::TouchPhase::kStationary);
    }
  }
  for (const std::string& wait : file.waits)
    fuzz::Check(!wait.empty() && wait.size() <= host::EventsFile::kMaxWaitText);
  // Played over a short run whose log says each awaited text in turn: nothing is delivered twice.
  std::size_t seen = 0;
  host::EventsPlayer player(file);
  for (std::int64_t frame = 0; frame < 64; ++frame) {
    player.ForFrame(frame, [&](const host::ScriptedEvent&) { ++seen; });
    const std::string waiting = player.WaitingFor();
    if (!waiting.empty() && frame % 3 == 0) player.Logged("logged: " + waiting);
  }
  fuzz::Check(seen <= file.events.size());
  return 0;
}
