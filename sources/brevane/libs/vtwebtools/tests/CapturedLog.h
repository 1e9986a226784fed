#pragma once
// Keeps every entry of the HTTP layer's log while it is installed.
#include <mutex>
#include <string>
#include <vector>

#include "vtwebtools/Log.h"

namespace vtwebtools_test {

class CapturedLog final : public vtwebtools::LogSink {
 public:
  CapturedLog() { vtwebtools::SetLogSink(this); }
  ~CapturedLog() override { vtwebtools::SetLogSink(nullptr); }
  void Write(const sdkutils::FailureRecord& record) override {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(record.location + " " + record.function + " " + record.message);
  }
  std::vector<std::string> Entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

}  // namespace vtwebtools_test
