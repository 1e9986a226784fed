#include "vtwebtools/Log.h"

#include <utility>

#include "sdkutils/Diagnostics.h"

namespace vtwebtools {

void Log(std::int32_t level, const char* unit, std::int32_t line, std::string message) {
  // The record's two location texts carry the layer's tag and the source unit.
  const sdkutils::FailureRecord record(level, kLogTag, unit ? unit : "", line, std::move(message));
  sdkutils::ReportFailure(record);
}

}  // namespace vtwebtools
