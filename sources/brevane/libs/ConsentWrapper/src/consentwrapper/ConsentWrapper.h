#pragma once
// consentwrapper::ConsentWrapper: the facade the game holds, through a shared pointer, in front of
// the platform binding that owns the consent work. Its forwarders pass arguments and results
// unchanged and check nothing themselves. consentwrapper::CreateInstance makes it: at most one
// facade lives at a time; while it does, the factory answers an empty pointer, and after it is
// gone the next call makes a fresh, uninitialised one. Destroying the facade empties the listener
// registry (its listeners and its memory of ready and the last error).
#include <memory>
#include <string>

#include "consentwrapper/ConsentImpl.h"
#include "consentwrapper/EventListener.h"
#include "consentwrapper/Results.h"

namespace consentwrapper {

class ConsentWrapper;

// Writes "ConsentWrapper_LibVersion_1.2.2" to the standard error stream (every call), then makes
// the facade over the Linux binding and the process's consent service, or answers an empty pointer
// while a facade made earlier still lives.
std::shared_ptr<ConsentWrapper> CreateInstance();

class ConsentWrapper {
 public:
  ConsentWrapper(const ConsentWrapper&) = delete;
  ConsentWrapper& operator=(const ConsentWrapper&) = delete;

  virtual void AddListener(EventListener* listener);
  virtual void RemoveListener(EventListener* listener);
  virtual bool IsSupported();
  virtual BoolResult IsReady();
  virtual BoolResult GetConsentStatus(const std::string& vendorId);
  virtual BoolResult GetConsentStatusForPurpose(const std::string& purposeId);
  virtual StringResult GetIABConsentString();
  virtual ~ConsentWrapper();

  // Initializes the binding with empty country and region codes.
  Result Initialize(NativeUIHandle nativeUIHandle, const ApiKey& apiKey, const NoticeId& noticeId);
  void SetupUI();
  Result ShowPreferences();
  BoolResult ShouldConsentBeCollected();

 private:
  friend std::shared_ptr<ConsentWrapper> CreateInstance();
  explicit ConsentWrapper(std::unique_ptr<ConsentImpl> impl);

  std::unique_ptr<ConsentImpl> impl_;
};

}  // namespace consentwrapper
