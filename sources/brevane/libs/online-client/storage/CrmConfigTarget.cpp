/*
 * Keeps one process-wide CrmConfigTarget through SoleInstance: Register offers the target to
 * Create, and GetInstance returns what Get finds.
 */
#include "online-client/storage/CrmConfigTarget.h"

#include "core/SoleInstance.h"

CrmConfigTarget::~CrmConfigTarget() = default;

void CrmConfigTarget::Register(const std::shared_ptr<CrmConfigTarget>& target) {
  kiv::SoleInstance<CrmConfigTarget>::Create([&] { return target; });
}

std::shared_ptr<CrmConfigTarget> CrmConfigTarget::GetInstance() { return kiv::SoleInstance<CrmConfigTarget>::Get(); }
