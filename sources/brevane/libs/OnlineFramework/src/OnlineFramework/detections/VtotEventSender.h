#pragma once
// The framework's two producers of tracking events, over the shared conversion
// OnlineFramework::AddTrackingEvent:
// - VtotEventSender installs the framework's tracking callback in the remote game options, which
//   hand it the events they queue (the device specs among them) as a type and a JSON text;
// - InstalledFromAdDetection sends the device's search-ads attribution once per installation as
//   event 258948 and remembers with the flag file "attribution_check.bin" in the documents folder
//   that it did.
#include <cstdint>
#include <memory>
#include <string>

namespace vtotv3 {
class TrackingManager;
}

class VtotEventSender {
 public:
  // Sets the framework's tracking reference (enabled or not).
  VtotEventSender(std::weak_ptr<vtotv3::TrackingManager> tracking, bool enabled);
  // Removes the callback from the game options when it was enabled.
  ~VtotEventSender();
  VtotEventSender(const VtotEventSender&) = delete;
  VtotEventSender& operator=(const VtotEventSender&) = delete;

  // When enabled, installs the callback in the live game options (an error line when none lives).
  void Start();
  bool IsEnabled() const { return enabled_; }

  // The game options' tracking callback (their update's thread): the event added, the status
  // dropped.
  static void TrackingEventCallback(std::int32_t type, const char* body);

 private:
  bool enabled_;
};

class InstalledFromAdDetection {
 public:
  static constexpr std::int32_t kAttributionEvent = 258948;
  static constexpr const char* kFlagFileName = "attribution_check.bin";

  // With the flag file present, nothing but a line; otherwise asks for the attribution.
  static void Check();
  // The attribution's answer (any thread): the event queued and the flag file written; an error
  // or a refusal only logs, so the next start asks again.
  static void OnAttribution(const std::string& attribution, const std::string& error);
  // The flag file in the documents folder.
  static std::string GetFlagPath();
};
