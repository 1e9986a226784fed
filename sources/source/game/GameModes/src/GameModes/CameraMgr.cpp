#include "GameModes/CameraMgr.h"

CameraMgr::CameraMgr() { dummyTemplate_.name = kiv::String("DummyCameraEntity"); }

CameraMgr::~CameraMgr() = default;

void CameraMgr::Update(std::uint32_t) { ++updates; }

bool CameraMgr::GetTrackedTargetX(float&) const { return false; }

void CameraMgr::CreateCameraBody() {
  if (!dummy_) dummy_ = std::make_unique<DummyCameraEntity>(dummyTemplate_);
}

void CameraMgr::DestroyCameraBody() { dummy_.reset(); }
