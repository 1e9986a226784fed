#include "popupslib/PopUpsLib.h"

#include <system_error>
#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/SoleInstance.h"

PopUpsLib::PopUpsLib(std::weak_ptr<vtotv3::TrackingManager> tracking, std::weak_ptr<PlatformLayer> platform,
                     std::weak_ptr<Nyra> client, std::string workDirectory)
    : tracking_(std::move(tracking)),
      platform_(std::move(platform)),
      client_(std::move(client)),
      workDirectory_(std::move(workDirectory)) {}

PopUpsLib::~PopUpsLib() = default;

std::shared_ptr<PopUpsLib> PopUpsLib::Create(std::weak_ptr<vtotv3::TrackingManager> tracking,
                                             std::weak_ptr<PlatformLayer> platform,
                                             std::weak_ptr<void> /*thirdService*/, std::weak_ptr<Nyra> client,
                                             const std::string& workDirectory) {
  return kiv::SoleInstance<PopUpsLib>::Create([&]() -> std::shared_ptr<PopUpsLib> {
    if (tracking.expired() || platform.expired() || client.expired()) return nullptr;
    return std::shared_ptr<PopUpsLib>(new PopUpsLib(std::move(tracking), std::move(platform), std::move(client),
                                                    workDirectory.empty() ? kDefaultWorkDirectory : workDirectory));
  });
}

std::shared_ptr<PopUpsLib> PopUpsLib::GetInstance() { return kiv::SoleInstance<PopUpsLib>::Get(); }

std::filesystem::path PopUpsLib::WorkPath() const {
  return std::filesystem::path(kiv::PlatformConfig::Instance().caches) / workDirectory_;
}

bool PopUpsLib::EnsureDirectories() {
  std::error_code error;
  const std::filesystem::path path = WorkPath();
  std::filesystem::create_directories(path, error);
  if (error) {
    KIV_LOG(kiv::kLogError, "[PopUpsLib] cannot make the work folder %s", path.string().c_str());
    return false;
  }
  return true;
}

void PopUpsLib::ReportInstalls() { ++installReports; }
