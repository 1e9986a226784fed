#pragma once
// consentwrapper::EventListener: what a user of the wrapper hears of the consent service. The
// operations are called by the listener registry, one listener at a time, on the thread on which
// the service reports the event, with the registry's mutex held: a listener must not add or remove
// listeners or destroy the wrapper from inside a call.
#include <string>

namespace consentwrapper {

class EventListener {
 public:
  virtual void OnReady() = 0;
  virtual void OnError(const std::string& message) = 0;
  virtual void OnConsentChanged() = 0;
  virtual void OnShowNotice() = 0;
  virtual void OnHideNotice() = 0;
  virtual void OnShowPreferences() = 0;
  virtual void OnHidePreferences() = 0;
  virtual void OnPreferencesClickSaveChoices() = 0;
  virtual void OnPreferencesClickAgreeToAll() = 0;
  virtual void OnPreferencesClickDisagreeToAll() = 0;
  virtual void OnNoticeClickAgree() = 0;
  virtual void OnNoticeClickMoreInfo() = 0;
  virtual void OnNoticeClickDisagree() = 0;
  virtual ~EventListener() = default;
};

}  // namespace consentwrapper
