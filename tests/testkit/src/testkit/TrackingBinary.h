#pragma once
// A reader of the tracking service's tagged binary form, written from its documented rules
// alone, to check what the tracking SDK sends: a package (0x9B and the root map, "events" holding
// the array of 0x13 elements) or an envelope record (0xA3 and a map with unsigned integer keys).
// The result is compact JSON text: integers as decimal numbers (the most negative ones too),
// doubles in their shortest round-trip form, texts as JSON strings, integer keys as their decimal
// text. Anything malformed, truncated or nested deeper than 16 levels gives nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace testkit {

struct TrackingBinaryRead {
  std::string json;
  // The bytes the package or envelope took from the front of the input.
  std::size_t consumed = 0;
};

std::optional<TrackingBinaryRead> ReadTrackingBinary(std::span<const std::uint8_t> bytes);

}  // namespace testkit
