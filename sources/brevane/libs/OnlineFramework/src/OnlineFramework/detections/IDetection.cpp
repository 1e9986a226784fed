#include "OnlineFramework/detections/IDetection.h"

#include <utility>

#include "OnlineFramework/OnlineFramework.h"

namespace {
void DetectionLog(std::int32_t level, const char* text) {
  ONLINE_FRAMEWORK_LOG(level, std::string("[Detection] ") + text);
}
}  // namespace

IDetection::IDetection(std::string name) : name_(std::move(name)) {
  DetectionLog(OnlineFramework::kVerbose, "Constructor()");
}

IDetection::~IDetection() { DetectionLog(OnlineFramework::kVerbose, "Destructor()"); }

void IDetection::Initialize() {
  if (initialized_.load()) {
    DetectionLog(OnlineFramework::kVerbose, "Detection already initialized");
  } else {
    DetectionLog(OnlineFramework::kVerbose, "Detection initialized");
  }
  initialized_.store(true);
  running_.store(true);
}

void IDetection::Pause() {
  if (running_.load()) {
    DetectionLog(OnlineFramework::kVerbose, "Detection paused");
  } else {
    DetectionLog(OnlineFramework::kInfo, "Detection already paused");
  }
  running_.store(false);
}

void IDetection::Resume() {
  if (running_.load()) {
    DetectionLog(OnlineFramework::kVerbose, "Detection already running");
  } else {
    DetectionLog(OnlineFramework::kInfo, "Detection resumed");
  }
  running_.store(true);
}

void IDetection::Close() {
  if (closed_.load()) {
    DetectionLog(OnlineFramework::kVerbose, "Detection already closed");
  } else {
    DetectionLog(OnlineFramework::kInfo, "Detection closed");
  }
  running_.store(false);
  closed_.store(true);
}

void IDetection::Run() {
  DetectionLog(OnlineFramework::kVerbose, "Run()");
  if (closed_.load()) DetectionLog(OnlineFramework::kWarning, "Already closed, not running");
}
