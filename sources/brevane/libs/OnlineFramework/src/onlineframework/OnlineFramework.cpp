/*
 * Builds the process's single framework object through the sole-instance holder, whose factory
 * lambda passes on the product code and the weak references, and hands the same object out again
 * on request.
 */
#include "onlineframework/OnlineFramework.h"

#include <utility>

#include "core/SoleInstance.h"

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
  return kiv::SoleInstance<OnlineFramework>::Create([&]() -> std::shared_ptr<OnlineFramework> {
    // The constructor is private, so std::make_shared could not reach it, while this lambda can
    // because it sits in a member function. It moves the references out of Create's parameters, so
    // it is good for one call only.
    return std::shared_ptr<OnlineFramework>(
        new OnlineFramework(productCode, std::move(platform), std::move(client), std::move(crm), std::move(tracking)));
  });
}

std::shared_ptr<OnlineFramework> OnlineFramework::GetInstance() { return kiv::SoleInstance<OnlineFramework>::Get(); }
