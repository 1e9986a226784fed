// The event-stream parser over arbitrary bytes, pushed one at a time, with limits small enough for
// inputs to reach: a refused byte (only ever -100005) ends the feeding as it ends a transfer; the
// queue and every event stay within the limits, every queued event has data, and the same bytes
// give the same events when the parser is reset and fed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vtwebtools/Result.h"
#include "vtwebtools/ServerSideEventStreamParser.h"
#include "fuzz_check.h"

namespace {
constexpr std::uint64_t kMaxEventBytes = 256;
constexpr std::uint32_t kMaxEvents = 16;

std::string Run(vtwebtools::ServerSideEventStreamParser& parser, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const int pushed = parser.Push(static_cast<char>(data[i]));
    if (pushed != 0) {
      fuzz::Check(pushed == vtwebtools::kErrorOutOfMemory);
      break;
    }
  }
  fuzz::Check(parser.Events().size() <= kMaxEvents);
  std::string all;
  for (const auto& event : parser.Events()) {
    fuzz::Check(event.hasData);
    fuzz::Check(event.data.size() <= kMaxEventBytes);
    std::string text;
    event.ToString(text);
    all += text;
    all += '\0';
  }
  return all;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vtwebtools::ServerSideEventStreamParser parser;
  parser.SetLimits(kMaxEventBytes, kMaxEvents);
  const std::string first = Run(parser, data, size);
  parser.Reset();
  fuzz::Check(parser.Events().empty());
  // A leading line break makes no difference to the events.
  const std::uint8_t lf = '\n';
  Run(parser, &lf, 1);
  fuzz::Check(Run(parser, data, size) == first);
  return 0;
}
