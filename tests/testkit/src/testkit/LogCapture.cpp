#include "testkit/LogCapture.h"

#include <thread>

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

bool LogCapture::WaitForCount(const std::string& text, std::size_t count, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (Count(text) < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

}  // namespace testkit
