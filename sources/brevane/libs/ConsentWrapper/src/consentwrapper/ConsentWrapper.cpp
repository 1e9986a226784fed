/*
 * Makes the single live facade and passes its calls on to the binding it owns or to the
 * process-wide listener registry. The factory and the destructor share one mutex-guarded record of
 * the last facade, held weakly so that the record never keeps a facade alive. Initialize has to
 * come before the consent queries, since the binding refuses them until then.
 */
#include "consentwrapper/ConsentWrapper.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "consentwrapper/ConsentService.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "consentwrapper/ListenerRegistry.h"

namespace consentwrapper {

namespace {

// The factory's state: the facade it made last, while that lives.
struct Factory {
  std::mutex mutex;
  std::weak_ptr<ConsentWrapper> last;
  const ConsentWrapper* lastAddress = nullptr;  // which facade `last` was, once it has expired
};

Factory& TheFactory() {
  static Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<ConsentWrapper> CreateInstance() {
  std::fputs("ConsentWrapper_LibVersion_", stderr);
  std::fputs(kVersion, stderr);
  Factory& factory = TheFactory();
  // Held across both the check and the creation, so of two threads calling at once just one gets a
  // facade.
  std::lock_guard lock(factory.mutex);
  if (!factory.last.expired()) return nullptr;
  // The constructor is private, so this friend calls new itself; std::make_shared could not reach
  // it.
  std::shared_ptr<ConsentWrapper> wrapper(
      new ConsentWrapper(std::make_unique<LinuxConsentBinding>(ConsentService::Shared())));
  factory.last = wrapper;
  factory.lastAddress = wrapper.get();
  return wrapper;
}

ConsentWrapper::ConsentWrapper(std::unique_ptr<ConsentImpl> impl) : impl_(std::move(impl)) {}

ConsentWrapper::~ConsentWrapper() {
  {
    Factory& factory = TheFactory();
    std::lock_guard lock(factory.mutex);
    // The weak pointer has already expired here, and another thread may have made a newer facade
    // meanwhile. Comparing addresses leaves that newer record alone.
    if (factory.lastAddress == this) {
      factory.last.reset();
      factory.lastAddress = nullptr;
    }
  }
  // Clear waits for the registry's mutex, so no notification is still running in a listener when
  // it returns.
  ListenerRegistry::Instance().Clear();
  impl_.reset();
}

void ConsentWrapper::AddListener(EventListener* listener) { ListenerRegistry::Instance().Add(listener); }

void ConsentWrapper::RemoveListener(EventListener* listener) { ListenerRegistry::Instance().Remove(listener); }

bool ConsentWrapper::IsSupported() { return true; }

BoolResult ConsentWrapper::IsReady() { return impl_->IsReady(); }

BoolResult ConsentWrapper::GetConsentStatus(const std::string& vendorId) { return impl_->GetConsentStatus(vendorId); }

BoolResult ConsentWrapper::GetConsentStatusForPurpose(const std::string& purposeId) {
  return impl_->GetConsentStatusForPurpose(purposeId);
}

StringResult ConsentWrapper::GetIABConsentString() { return impl_->GetIABConsentString(); }

Result ConsentWrapper::Initialize(NativeUIHandle nativeUIHandle, const ApiKey& apiKey, const NoticeId& noticeId) {
  return impl_->Initialize(nativeUIHandle, apiKey, noticeId, CountryCode(), RegionCode());
}

void ConsentWrapper::SetupUI() { impl_->SetupUI(); }

Result ConsentWrapper::ShowPreferences() { return impl_->ShowPreferences(); }

BoolResult ConsentWrapper::ShouldConsentBeCollected() { return impl_->ShouldConsentBeCollected(); }

}  // namespace consentwrapper
