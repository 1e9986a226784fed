/*
 * Forwards the public calls to OnlineFrameworkImpl, which holds the state and does the work.
 * Create builds the implementation and its wrapper inside the factory given to the sole-instance
 * holder, and GetInstance asks the same holder for the object.
 */
#include "OnlineFramework/OnlineFramework.h"

#include <utility>

#include "OnlineFramework/OnlineFrameworkImpl.h"
#include "core/SoleInstance.h"

OnlineFramework::OnlineFramework(std::unique_ptr<OnlineFrameworkImpl> impl) : impl_(std::move(impl)) {}

// Defaulted here and not in the header, where OnlineFrameworkImpl is only declared: deleting it
// through unique_ptr needs the complete type.
OnlineFramework::~OnlineFramework() = default;

std::shared_ptr<OnlineFramework> OnlineFramework::Create(const std::string& identifier,
                                                         std::weak_ptr<PlatformLayer> platform,
                                                         std::weak_ptr<Nyra> nyra, std::weak_ptr<CrmManager> crmManager,
                                                         std::weak_ptr<vtotv3::TrackingManager> trackingManager) {
  return kiv::SoleInstance<OnlineFramework>::Create([&]() -> std::shared_ptr<OnlineFramework> {
    auto impl = std::make_unique<OnlineFrameworkImpl>(identifier, std::move(platform), std::move(nyra),
                                                      std::move(crmManager), std::move(trackingManager));
    // The constructor is private, so make_shared could not reach it; the member's own `new` can.
    return std::shared_ptr<OnlineFramework>(new OnlineFramework(std::move(impl)));
  });
}

std::shared_ptr<OnlineFramework> OnlineFramework::GetInstance() { return kiv::SoleInstance<OnlineFramework>::Get(); }

OnlineFrameworkResult OnlineFramework::Initialize(std::unique_ptr<InitParams> params) {
  return impl_->Initialize(std::move(params));
}

OnlineFrameworkResult OnlineFramework::OnPause() { return impl_->OnPause(); }

OnlineFrameworkResult OnlineFramework::OnResume() { return impl_->OnResume(); }

const std::string& OnlineFramework::ProductCode() const { return impl_->Identifier(); }
