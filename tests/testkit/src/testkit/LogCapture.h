#pragma once
// A log sink that keeps every line it receives, for tests that check what was logged.
#include <chrono>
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
  // Waits (yielding, at most the bound of real time) until that many lines contain text, for lines
  // another thread writes; whether they came.
  bool WaitForCount(const std::string& text, std::size_t count,
                    std::chrono::milliseconds bound = std::chrono::seconds(10));
  void Clear();

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testkit
