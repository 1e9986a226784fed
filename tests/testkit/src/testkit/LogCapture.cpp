#include "testkit/LogCapture.h"

namespace testkit {

LogCapture::LogCapture() {
  kiv::Logging::Init();
  Connect();
}

LogCapture::~LogCapture() { Disconnect(); }

int LogCapture::Write(const char* line, std::size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.emplace_back(line, length);
  return 0;
}

std::vector<std::string> LogCapture::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(const std::string& text) { return Count(text) > 0; }

std::size_t LogCapture::Count(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.find(text) != std::string::npos;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

}  // namespace testkit
