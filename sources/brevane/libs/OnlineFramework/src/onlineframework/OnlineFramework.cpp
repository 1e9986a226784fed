#include "onlineframework/OnlineFramework.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::weak_ptr<OnlineFramework>& Instance() {
  static std::weak_ptr<OnlineFramework> instance;
  return instance;
}

}  // namespace

OnlineFramework::OnlineFramework(std::string productCode, std::weak_ptr<PlatformLayer> platform,
                                 std::weak_ptr<Nyra> client, std::weak_ptr<CrmManager> crm,
                                 std::weak_ptr<vtotv3::TrackingManager> tracking)
    : productCode_(std::move(productCode)),
      platform_(std::move(platform)),
      client_(std::move(client)),
      crm_(std::move(crm)),
      tracking_(std::move(tracking)) {}

OnlineFramework::~OnlineFramework() = default;

std::shared_ptr<OnlineFramework> OnlineFramework::Create(const std::string& productCode,
                                                         std::weak_ptr<PlatformLayer> platform,
                                                         std::weak_ptr<Nyra> client, std::weak_ptr<CrmManager> crm,
                                                         std::weak_ptr<vtotv3::TrackingManager> tracking) {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  if (!Instance().expired()) return nullptr;
  std::shared_ptr<OnlineFramework> made(
      new OnlineFramework(productCode, std::move(platform), std::move(client), std::move(crm), std::move(tracking)));
  Instance() = made;
  return made;
}

std::shared_ptr<OnlineFramework> OnlineFramework::GetInstance() {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  return Instance().lock();
}
