// The process-wide pointers of the online managers: each constructor publishes its object and
// each destructor clears the pointer when it still names that object.
#include "Online/CloudAutoSave.h"
#include "Online/CrmConfigMgr.h"
#include "Online/CrmManager.h"
#include "Online/OnlineTasksMgr.h"
#include "Online/TimerManager.h"

namespace {
TimerManager* g_timer = nullptr;
CrmManager* g_crm = nullptr;
CrmConfigMgr* g_crmConfig = nullptr;
OnlineTasksMgr* g_tasks = nullptr;
CloudAutoSave* g_cloud = nullptr;

template <class T>
void Clear(T*& slot, T* self) {
  if (slot == self) slot = nullptr;
}
}  // namespace

TimerManager::TimerManager() { g_timer = this; }
TimerManager::~TimerManager() { Clear(g_timer, this); }
TimerManager* TimerManager::Instance() { return g_timer; }

CrmManager::CrmManager() { g_crm = this; }
CrmManager::~CrmManager() { Clear(g_crm, this); }
CrmManager* CrmManager::Instance() { return g_crm; }

CrmConfigMgr::CrmConfigMgr() { g_crmConfig = this; }
CrmConfigMgr::~CrmConfigMgr() { Clear(g_crmConfig, this); }
CrmConfigMgr* CrmConfigMgr::Instance() { return g_crmConfig; }

OnlineTasksMgr::OnlineTasksMgr() { g_tasks = this; }
OnlineTasksMgr::~OnlineTasksMgr() { Clear(g_tasks, this); }
OnlineTasksMgr* OnlineTasksMgr::Instance() { return g_tasks; }

CloudAutoSave::CloudAutoSave() { g_cloud = this; }
CloudAutoSave::~CloudAutoSave() { Clear(g_cloud, this); }
CloudAutoSave* CloudAutoSave::Instance() { return g_cloud; }
