#include "vtwebtools/Log.h"

#include <atomic>
#include <utility>

namespace vtwebtools {
namespace {

std::atomic<LogSink*> g_sink{nullptr};

}  // namespace

void SetLogSink(LogSink* sink) { g_sink.store(sink); }

bool LogListened() { return g_sink.load() != nullptr; }

void Log(std::int32_t level, const char* unit, std::int32_t line, std::string message) {
  // The record's two location texts carry the layer's tag and the source unit.
  const sdkutils::FailureRecord record(level, kLogTag, unit ? unit : "", line, std::move(message));
  if (LogSink* sink = g_sink.load()) {
    sink->Write(record);
  } else {
    sdkutils::ReportFailure(record);
  }
}

}  // namespace vtwebtools
