#pragma once
// Shared by the compliance library's tests: a log listener that keeps the lines, installed for
// one test, a calendar clock and a monotonic clock the test sets, and a storage in memory.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Legal/Log.h"
#include "Legal/Storage.h"
#include "Legal/Time.h"

namespace legaltest {

class LineSink {
 public:
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock_);
    lines_.push_back(line);
  }
  bool Contains(const std::string& piece) {
    for (const std::string& line : Lines()) {
      if (line.find(piece) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// Installs a listener writing into the sink for the object's life; the listener is removed after.
class CapturedLog {
 public:
  CapturedLog() {
    class Listener final : public Legal::LogListener {
     public:
      explicit Listener(std::shared_ptr<LineSink> sink) : sink_(std::move(sink)) {}
      void OnLog(const std::string& text) override { sink_->Add(text); }

     private:
      std::shared_ptr<LineSink> sink_;
    };
    Legal::Log::SetListener(std::make_unique<Listener>(sink_));
  }
  ~CapturedLog() { Legal::Log::SetListener(nullptr); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  LineSink& Sink() { return *sink_; }

 private:
  std::shared_ptr<LineSink> sink_ = std::make_shared<LineSink>();
};

// The calendar clock at a fixed second for the object's life.
class FixedNow {
 public:
  explicit FixedNow(std::int64_t seconds) {
    Value().store(seconds);
    Legal::Time::SetNowFunction([] { return Value().load(); });
  }
  ~FixedNow() { Legal::Time::SetNowFunction(nullptr); }
  FixedNow(const FixedNow&) = delete;
  FixedNow& operator=(const FixedNow&) = delete;
  void Set(std::int64_t seconds) { Value().store(seconds); }

 private:
  static std::atomic<std::int64_t>& Value() {
    static std::atomic<std::int64_t> value{0};
    return value;
  }
};

// The monotonic clock at a fixed reading for the object's life.
class FixedMonotonic {
 public:
  explicit FixedMonotonic(double seconds) {
    Value().store(seconds);
    Legal::Time::SetMonotonicFunction([] { return Value().load(); });
  }
  ~FixedMonotonic() { Legal::Time::SetMonotonicFunction(nullptr); }
  FixedMonotonic(const FixedMonotonic&) = delete;
  FixedMonotonic& operator=(const FixedMonotonic&) = delete;
  void Set(double seconds) { Value().store(seconds); }

 private:
  static std::atomic<double>& Value() {
    static std::atomic<double> value{0};
    return value;
  }
};

// A storage whose files live in memory (for tests that need many fresh configuration caches).
class MemoryStorage final : public Legal::FileStorage {
 public:
  MemoryStorage() : Legal::FileStorage("") {}
  std::string RootPath() const override { return "/memory"; }
  Legal::StorageText Read(const std::string& path) override {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = files_.find(path);
    if (found == files_.end()) return Legal::StorageText{};
    return Legal::StorageText{found->second, Legal::SUCCESS};
  }
  Legal::StorageResult Write(const std::string& path, const std::string& text) override {
    std::lock_guard<std::mutex> hold(lock_);
    files_[path] = text;
    return Legal::StorageResult{true, Legal::SUCCESS};
  }
  Legal::StorageResult Remove(const std::string& path) override {
    std::lock_guard<std::mutex> hold(lock_);
    return files_.erase(path) != 0 ? Legal::StorageResult{true, Legal::SUCCESS} : Legal::StorageResult{};
  }
  bool Exists(const std::string& path) override {
    std::lock_guard<std::mutex> hold(lock_);
    return files_.count(path) != 0;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::string> files_;
};

}  // namespace legaltest
