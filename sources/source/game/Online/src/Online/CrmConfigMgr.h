#pragma once
// CrmConfigMgr: the CRM configuration manager: the language the CRM content is asked for, and
// whether its start-up task has run (started) or still waits (pending).
#include <string>

class CrmConfigMgr {
 public:
  CrmConfigMgr();
  virtual ~CrmConfigMgr();
  CrmConfigMgr(const CrmConfigMgr&) = delete;
  CrmConfigMgr& operator=(const CrmConfigMgr&) = delete;
  // The manager while it lives; null otherwise.
  static CrmConfigMgr* Instance();

  // The language code the CRM content is asked for ("en", "zt", "la" ...).
  void SetLanguage(const std::string& code) { language_ = code; }
  const std::string& Language() const { return language_; }
  // Releases the start-up task that waits for the device information.
  virtual void ClearPendingTask() { pending = false; }

  bool started = false;
  bool pending = false;

 private:
  std::string language_;
};
