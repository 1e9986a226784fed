#include "Profile/ProfileManager.h"

#include "Profile/ProfileAccess.h"
#include "mirel/RecordDB.h"

namespace {
ProfileManager* g_profiles = nullptr;
}  // namespace

ProfileManager::ProfileManager() : profileRecords_(std::make_shared<RecordDB>()) {
  g_profiles = this;
  access_ = NewCloudAccess(*this);
}

ProfileManager::~ProfileManager() {
  ForgetCloudAccess();
  if (g_profiles == this) g_profiles = nullptr;
}

ProfileManager* ProfileManager::Instance() { return g_profiles; }

void ProfileManager::Load(RecordDB& settings) {
  HandCloudAccessOver();
  const kiv::String key(kDeviceNotSupportedKey);
  const RecordDB::Record& mark = settings.Find(key);
  if (mark.type != RecordDB::kBool || !mark.AsBool()) return;
  profile_->deviceNotSupported = true;
  settings.Remove(key);
}
