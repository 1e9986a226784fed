/*
 * Sets up a web-tools instance reserved for connectivity tracking and shuts it down again: the
 * constructor starts it from Settings(), and the destructor cancels its work before terminating
 * it. The weak references, the service names and the level are only stored here.
 */
#include "OnlineFramework/ConnectivityTracker/ConnectivityTrackingManager.h"

#include <utility>

#include "OnlineFramework/OnlineFramework.h"
#include "vtwebtools/Result.h"

ConnectivityTrackingManager::ConnectivityTrackingManager(std::weak_ptr<Nyra> nyra,
                                                         std::weak_ptr<PlatformLayer> platform, bool trackConnectivity)
    : nyra_(std::move(nyra)),
      platform_(std::move(platform)),
      serviceNames_{"auth", "sp", "gs", "chat", "shop", "matchmaking", "lobby", "data", "mpmatch", ""},
      level_(trackConnectivity ? kTrackingLevel : 0) {
  webTools_ = std::make_unique<vtwebtools::VtWebTools>();
  // A failed start is logged and nothing more: the constructor neither throws nor reports it, so
  // the object exists either way and the destructor still finds webTools_ set.
  if (!vtwebtools::IsOperationSuccess(webTools_->Initialize(Settings())))
    ONLINE_FRAMEWORK_LOG(OnlineFramework::kError,
                         std::string("OCT: ") + "Failed to initialize online connectivity tracking vtwebtools!");
}

ConnectivityTrackingManager::~ConnectivityTrackingManager() {
  webTools_->CancelAll();
  webTools_->TerminateWithTimeout(kTerminateTimeoutMs);
  webTools_.reset();
}

vtwebtools::VtWebToolsSettings ConnectivityTrackingManager::Settings() {
  vtwebtools::VtWebToolsSettings settings;
  settings.useUpdateThread = false;
  settings.defaultTaskGroup.maxWorkers = 1;
  settings.productName = "connectivity_tracker";
  settings.instanceName = "connectivity_tracker_instance";
  return settings;
}
