#pragma once
// ConnectivityTrackingManager ("OCT", online connectivity tracking): an HTTP-layer instance of its
// own, configured for connectivity tracking, with the table of the online services it covers and
// its level. Created by the framework's Initialize and destroyed with the framework; nothing else
// of it is called, and nothing reads the table or the level yet.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vtwebtools/VtWebTools.h"

class Nyra;
class PlatformLayer;

class ConnectivityTrackingManager {
 public:
  static constexpr std::int64_t kTrackingLevel = 5;
  static constexpr std::uint32_t kTerminateTimeoutMs = 500;

  ConnectivityTrackingManager(std::weak_ptr<Nyra> nyra, std::weak_ptr<PlatformLayer> platform, bool trackConnectivity);
  // Cancels every connection of its instance and terminates it, waiting at most 500 ms.
  ~ConnectivityTrackingManager();
  ConnectivityTrackingManager(const ConnectivityTrackingManager&) = delete;
  ConnectivityTrackingManager& operator=(const ConnectivityTrackingManager&) = delete;

  // The layer's defaults with: no update thread of its own, one worker at most in the default task
  // group, "connectivity_tracker" in the User-Agent and the instance name
  // "connectivity_tracker_instance".
  static vtwebtools::VtWebToolsSettings Settings();

  std::int64_t Level() const { return level_; }
  const std::array<std::string, 10>& ServiceNames() const { return serviceNames_; }
  bool IsWebToolsInitialized() const { return webTools_ && webTools_->IsInitialized(); }

 private:
  std::unique_ptr<vtwebtools::VtWebTools> webTools_;
  std::weak_ptr<Nyra> nyra_;
  std::weak_ptr<PlatformLayer> platform_;
  std::array<std::string, 10> serviceNames_;
  std::int64_t level_;
};
