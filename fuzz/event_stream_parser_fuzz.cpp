// The event-stream parser over arbitrary bytes, pushed one at a time: every queued event has data,
// and the same bytes give the same events when the parser is reset and fed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vtwebtools/ServerSideEventStreamParser.h"
#include "fuzz_check.h"

namespace {
std::string Run(vtwebtools::ServerSideEventStreamParser& parser, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) fuzz::Check(parser.Push(static_cast<char>(data[i])) == 0);
  std::string all;
  for (const auto& event : parser.Events()) {
    fuzz::Check(event.hasData);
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
  const std::string first = Run(parser, data, size);
  parser.Reset();
  fuzz::Check(parser.Events().empty());
  // A leading line break makes no difference to the events.
  const std::uint8_t lf = '\n';
  Run(parser, &lf, 1);
  fuzz::Check(Run(parser, data, size) == first);
  return 0;
}
