// The process-wide pointers of the online managers: each constructor publishes its object and
// each destructor clears the pointer when it still names that object.
#include "Online/CloudAutoSave.h"
#include "Online/CrmConfigMgr.h"
#include "Online/MarketingLinks.h"
#include "Online/OnlineTasksMgr.h"
#include "Online/TimerManager.h"

namespace {
TimerManager* g_timer = nullptr;
CrmConfigMgr* g_crmConfig = nullptr;
OnlineTasksMgr* g_tasks = nullptr;
CloudAutoSave* g_cloud = nullptr;
MarketingLinks* g_links = nullptr;

template <class T>
void Clear(T*& slot, T* self) {
  if (slot == self) slot = nullptr;
}
}  // namespace

TimerManager::TimerManager() { g_timer = this; }
TimerManager::~TimerManager() { Clear(g_timer, this); }
TimerManager* TimerManager::Instance() { return g_timer; }

CrmConfigMgr::CrmConfigMgr() { g_crmConfig = this; }
CrmConfigMgr::~CrmConfigMgr() { Clear(g_crmConfig, this); }
CrmConfigMgr* CrmConfigMgr::Instance() { return g_crmConfig; }

OnlineTasksMgr::OnlineTasksMgr() { g_tasks = this; }
OnlineTasksMgr::~OnlineTasksMgr() { Clear(g_tasks, this); }
OnlineTasksMgr* OnlineTasksMgr::Instance() { return g_tasks; }

CloudAutoSave::CloudAutoSave() { g_cloud = this; }
CloudAutoSave::~CloudAutoSave() { Clear(g_cloud, this); }
CloudAutoSave* CloudAutoSave::Instance() { return g_cloud; }

MarketingLinks::MarketingLinks() { g_links = this; }
MarketingLinks::~MarketingLinks() { Clear(g_links, this); }
MarketingLinks* MarketingLinks::Instance() { return g_links; }
