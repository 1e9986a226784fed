/*
 * Gives decoders their shared defaults: cursors are released through PellDelete, so they must come
 * from the matching PellNew, and DescribeTrack adds its keys to a JSON object that the caller
 * opens and closes.
 */
#include "pell_decoder.h"

namespace pell {

void DecoderInterface::DestroyCursor(DecoderCursorInterface* cursor) { PellDelete(cursor); }

void DecoderCursorInterface::DescribeTrack(JsonDebugWriter* writer, std::uint64_t flags,
                                           const char* compression) const {
  if (flags & kDescribeCompression) writer->KeyValue("compression", compression);
  if (flags & kDescribeChannel) writer->KeyValue("channel", track_.channels);
  if (flags & kDescribeSampleRate) writer->KeyValue("sample_rate", track_.sampleRate);
  if (flags & kDescribeSampleCount) writer->KeyValue("sample_count", static_cast<std::uint32_t>(track_.sampleCount));
  if (flags & kDescribeBitPerSample) writer->KeyValue("bit_per_sample", track_.bitsPerSample);
}

}  // namespace pell
