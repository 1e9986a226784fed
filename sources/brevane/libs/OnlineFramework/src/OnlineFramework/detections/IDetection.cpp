/*
 * Supplies the shared part of a monitor's life cycle: three atomic flags and the log lines around
 * them. The four state-changing operations first log according to the state they find and then
 * store the new one, so repeating a call changes nothing but the log. Derived monitors reach these
 * bodies by qualified calls from their overrides.
 */
#include "OnlineFramework/detections/IDetection.h"

#include <utility>

#include "OnlineFramework/OnlineFramework.h"

// Every base behaviour's message, from its own line.
#define DETECTION_LOG(level, text) ONLINE_FRAMEWORK_LOG((level), std::string("[Detection] ") + (text))

IDetection::IDetection(std::string name) : name_(std::move(name)) {
  DETECTION_LOG(OnlineFramework::kVerbose, "Constructor()");
}

// A pure virtual destructor still needs this body, because the destructor of each derived class
// calls it.
IDetection::~IDetection() { DETECTION_LOG(OnlineFramework::kVerbose, "Destructor()"); }

void IDetection::Initialize() {
  if (initialized_.load()) {
    DETECTION_LOG(OnlineFramework::kVerbose, "Detection already initialized");
  } else {
    DETECTION_LOG(OnlineFramework::kVerbose, "Detection initialized");
  }
  // Both stores are unconditional, so initialising a paused monitor sets it running again.
  initialized_.store(true);
  running_.store(true);
}

void IDetection::Pause() {
  if (running_.load()) {
    DETECTION_LOG(OnlineFramework::kVerbose, "Detection paused");
  } else {
    DETECTION_LOG(OnlineFramework::kInfo, "Detection already paused");
  }
  running_.store(false);
}

void IDetection::Resume() {
  if (running_.load()) {
    DETECTION_LOG(OnlineFramework::kVerbose, "Detection already running");
  } else {
    DETECTION_LOG(OnlineFramework::kInfo, "Detection resumed");
  }
  running_.store(true);
}

void IDetection::Close() {
  if (closed_.load()) {
    DETECTION_LOG(OnlineFramework::kVerbose, "Detection already closed");
  } else {
    DETECTION_LOG(OnlineFramework::kInfo, "Detection closed");
  }
  running_.store(false);
  closed_.store(true);
}

void IDetection::Run() {
  DETECTION_LOG(OnlineFramework::kVerbose, "Run()");
  // This warns and returns normally; a derived Run has to test IsClosed itself before its own
  // work.
  if (closed_.load()) DETECTION_LOG(OnlineFramework::kWarning, "Already closed, not running");
}
