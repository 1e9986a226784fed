#pragma once
// A log sink that keeps every line it receives, for tests that check what was logged.
#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"

namespace testkit {

class LogCapture final : public kiv::LogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  int Write(const char* line, std::size_t length) override;

  std::vector<std::string> Lines();
  // Whether some line contains text.
  bool Contains(const std::string& text);
  std::size_t Count(const std::string& text);
  void Clear();

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testkit
